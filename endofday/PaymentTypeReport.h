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
// Both read the rows of the days, banked or not (the report covers what was
// sold, not what is still to bank), through the banking screen's read and
// its money rule (DayTotals.h), so that on a day not yet banked every
// figure equals the screen's.  The summary's "Total cash payments :" is
// what stays in the drawer (cash taken less cash out, change and
// pay-outs, cheques added) and "Total banking :" adds the cards, offline
// cards included.  The detail lists every docket that moved cash (its
// drawer part, refunds below 0), the pay-outs under "Cash pay outs", and each
// payment row's card money under "EFTPOS payments" and "Credit Cards:";
// every section footer is the sum of its rows, and the closing block is
// made of the footers.  A card payment without a docket prints a blank
// cashier.  Reading only; a table that cannot be read throws
// data::DataError.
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

    // The cash that stays to bank: the pay-outs left the drawer too.
    double dTotCash() const { return dCashin + dCheques + dTravChq - (dCashOut + dChange + payOuts); }
    double dTotEFT() const { return dTotEFTPOS + dTotCrCard; }
    // Everything to bank, offline cards included, as the banking screen's
    // "Total banking from sales".
    double dTotBanking() const { return dTotEFT() + dTotCash() + dOffline; }
};

std::vector<DayStatement> paymentSummaryStatements(int coyCode, const PaymentPeriod& period);

PaymentSummaryData paymentSummaryOf(const DayRows& rows, const QString& busName, const QDateTime& printed);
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

enum class PaymentSectionKind { Cash, Cheques, Travellers, PayOuts, Eftpos, CreditCards, Coupons };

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
    std::vector<AuditFloatFooter> floatBalances;  // after each cashier's run: the sums of that run
    std::vector<PaymentDetailSection> sections;    // only those with rows, in printing order
    double dTotCheq = 0, dTotTC = 0, dTotEFT = 0, dTotCC = 0;
    double cashNet = 0;                            // the cash and pay-out sections' net: the drawer, float left out

    const PaymentDetailSection* section(PaymentSectionKind kind) const;
    double floatAmounts() const;   // the float amount sum
    double cashInclFloats() const { return floatAmounts() + cashNet; }
    double totalExclFloat() const { return cashNet + dTotCheq + dTotTC + dTotEFT + dTotCC; }
    double totalInclFloat() const { return floatAmounts() + totalExclFloat(); }
};

std::vector<DayStatement> paymentDetailStatements(int coyCode, const PaymentPeriod& period);

PaymentDetailData paymentDetailOf(const DayRows& rows, const QString& busName, const QDateTime& printed);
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
