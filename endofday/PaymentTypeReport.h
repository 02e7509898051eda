#pragma once
// The payment type reports of "By Payment type" over one day or a date
// range: the one-page summary for an 80 mm page (TBankingSummaryForm: one
// total per tender, cash out, change, the total to bank) and the A4
// landscape detail (TSalesTypeRptForm: the till float rows, the dockets per
// tender with section totals, and a closing block of payment totals).
//
//   PaymentPeriod p = PaymentPeriod::oneDay(day);          // or ::between(from, to)
//   PaymentSummaryData s = readPaymentSummary(db, dataFolder, 1, p);
//   report::PageList pages = layOutPaymentSummary(s);
//   PaymentDetailData d = readPaymentDetail(db, dataFolder, 1, p);
//   pages = layOutPaymentDetail(d);
//
// Every total of the detail is summed from the rows read, before anything
// is laid out.  A cash docket's net takes off that docket's own refund, and
// the cash section's net the section's refunds once.  A card payment whose
// RECEIPTNO is not a whole number, or has no docket, prints a blank
// cashier.
// Every statement carries the same date line (periodDateLine): "=:BegDate"
// for one day, "BETWEEN :BegDate AND :EndDate" for a range, on the table's
// own date column, and the sale types it compares come from the sale-type
// table (SaleTypes.h), so this report and the banking screen count a docket
// alike.  Banked rows are counted too: the report covers what was sold, not
// what is still to bank.  The statements are listed once
// (paymentSummaryStatements) so the benchmark runs the same texts on SQLite.
// Reading only; a table that cannot be read throws data::DataError.
#include "endofday/AuditReport.h"
#include "endofday/DayTotals.h"
#include "report/PageList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace brindle::data::sql {
class Connection;
}

namespace brindle::endofday {

// One day, or a range of days (both included).
struct PaymentPeriod {
    QDate from;
    QDate to;            // equals from for one day
    bool range = false;

    static PaymentPeriod oneDay(const QDate& day) { return {day, day, false}; }
    static PaymentPeriod between(const QDate& from, const QDate& to) { return {from, to, true}; }
};

// The date condition on a table's date column ("SLIPDATE", "RECDATE",
// "SALEDATE", "FLOATDATE") and the parameters it takes.
QString periodDateLine(const QString& column, const PaymentPeriod& period);
void addPeriodParams(std::vector<std::pair<QString, QVariant>>& params, const PaymentPeriod& period);
// "Cash sales on : 15 March 2024" or "Cash sales between : 8 March 2024  and  15 March 2024".
QString periodHeading(const PaymentPeriod& period);

struct PaymentSummaryData {
    QString busName;
    PaymentPeriod period;
    QDateTime printed;
    double dCashin = 0, dCheques = 0, dTravChq = 0, dCashOut = 0, dChange = 0;
    double dCouponAmt = 0;
    double dOffline = 0;      // CC3 of the offline card payments, as the banking screen takes it
    double dTotEFTPOS = 0, dTotCrCard = 0;
    double payOuts = 0;       // the pay-out lines the counter writes

    double dTotCash() const { return dCashin + dCheques + dTravChq - (dCashOut + dChange); }
    double dTotEFT() const { return dTotEFTPOS + dTotCrCard; }
    double dTotBanking() const { return dTotEFT() + dTotCash(); }
};

std::vector<DayStatement> paymentSummaryStatements(int coyCode, const PaymentPeriod& period);

PaymentSummaryData readPaymentSummary(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                      const PaymentPeriod& period);

report::PageList layOutPaymentSummary(const PaymentSummaryData& data);

// One docket (or card payment) of a docket section.
struct PaymentDetailRow {
    QString number;
    QDate date;
    QString cashier;
    double tendered = 0, cashOut = 0, change = 0, refund = 0, net = 0;
};

enum class PaymentSectionKind { Cash, Cheques, Travellers, Eftpos, CreditCards, Coupons };

struct PaymentDetailSection {
    PaymentSectionKind kind;
    QString key;        // band names: key + "Row", "Heading", "Footer"
    QString heading;
    std::vector<PaymentDetailRow> rows;
    double tendered = 0, cashOut = 0, change = 0, refunds = 0;
    std::optional<double> net;   // coupons have none
    bool hasChange = true;       // the card section prints no change
};

struct PaymentDetailData {
    QString busName;
    PaymentPeriod period;
    QDateTime printed;
    std::vector<AuditFloatRow> floats;
    std::vector<AuditFloatFooter> floatBalances;  // after each cashier's run; sums never restart
    std::vector<PaymentDetailSection> sections;    // only those with rows, in printing order
    double dTotRefunds = 0;
    double dTotCheq = 0, dTotTC = 0, dTotEFT = 0, dTotCC = 0;
    double cashNet = 0;                            // the cash section's net total

    const PaymentDetailSection* section(PaymentSectionKind kind) const;
    double floatAmounts() const;   // the float amount sum
    double floatNet() const;       // the float net sum
    double cashInclFloats() const { return floatAmounts() + floatNet(); }
    double totalExclFloat() const { return cashNet + dTotCheq + dTotTC - dTotRefunds + dTotEFT + dTotCC; }
    double totalInclFloat() const { return floatAmounts() + totalExclFloat(); }
};

std::vector<DayStatement> paymentDetailStatements(int coyCode, const PaymentPeriod& period);

PaymentDetailData readPaymentDetail(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                    const PaymentPeriod& period);

report::PageList layOutPaymentDetail(const PaymentDetailData& data);

namespace PaymentTypeText {
inline const QString DetailTitle = QStringLiteral("Brindle Kestrin sales type report for : ");
inline const QString FloatHeading = QStringLiteral("Float :");
inline const QString FloatBalances = QStringLiteral("Float balances :");
inline const QString SummaryTitle = QStringLiteral("Payment types summary for :  ");
inline const QString SalesOn = QStringLiteral("Cash sales on : ");
inline const QString SalesBetween = QStringLiteral("Cash sales between : ");
} // namespace PaymentTypeText

} // namespace brindle::endofday
