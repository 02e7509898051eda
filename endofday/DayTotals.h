#pragma once
// The sale rows of one company over a day (or a period) as end of day reads
// them, the one rule for the money each row moved, and the day's totals
// behind the banking screen, the cash-up summary and the reports.
//
//   sql::Connection db(dataFolder);
//   DayRows rows = readDayRows(db, 1, DayRange::unbanked(QDate(2024, 3, 10)));
//   DayTotals t = totalsOf(rows);                 // or readDayTotals(db, 1, day)
//   BankingFigures f = BankingFigures::of(t, floatAmt);
//
// Which day a sale's money belongs to.  A sale belongs to the day it is
// paid: storing it dates its header (SLIPDATE), its lines (SALEDATE), its
// payment row (RECDATE) and the till float row that takes its cash
// (FLOATDATE) with that day (pos/SaleJournal.h, SaleRecords::payingFloat).
// So every figure selects a day by the row's own date, and a docket held
// overnight counts once, on the morning it is paid.  A docket not yet paid
// (open or held: no SALETYPE) holds no money, and its lines count in no
// figure, whatever they are dated.
//
// What a row moved (the money rule, used by every figure and report):
//   - a docket's cash taken is its CASHIN, and for a cash refund the cash
//     handed back, its TENDERED (the payment-method screen writes no CASHIN
//     for it); below 0 for a refund;
//   - a docket's change and cash-out (a "CASH OUT" line's amount and the
//     cash-out of a card payment) leave the drawer whatever the tender, so
//     its part of the drawer is cash taken - change - cash-out, and a docket
//     that moved cash either way is a sale "with a cash component";
//   - a card docket's card money is TENDERED - CASHIN: what the bank
//     receives, cash-out included (the drawer paid the cash-out);
//   - the payment row gives EFTPOS (credit cards included), credit cards
//     (CC1), offline cards (CC3 under the offline name) and coupons;
//   - cheques are the TENDERED of the cheque dockets;
//   - a pay-out is its "EXPENSE" line's NETPRICE, out of the drawer;
//   - the refunded value is the negative lines' NETPRICE (docket discounts
//     left out).
// Banked rows (BANKED, and DEPOSITED of the float rows, 1) are left out of
// a banking read; a docket's lines go with their docket.
//
// Reading only: nothing is locked or written, and other lanes may go on
// selling meanwhile.  The rows are read once, and every total is summed from
// them, so the totals are those of exactly the rows returned (the banking
// screen marks those rows banked, and no other, when it posts).  A table
// that is missing or cannot be read throws data::DataError naming it.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace brindle::data::sql {
class Connection;
class Query;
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
// "SALEDATE", "FLOATDATE") and the parameters it takes: "=:BegDate" for one
// day, "BETWEEN :BegDate AND :EndDate" for a range.
QString periodDateLine(const QString& column, const PaymentPeriod& period);
void addPeriodParams(std::vector<std::pair<QString, QVariant>>& params, const PaymentPeriod& period);

// What a read takes: the days, and whether banked rows are left out.
struct DayRange {
    PaymentPeriod period;
    bool unbankedOnly = true;

    // The banking screen's read: one day, rows not yet banked.
    static DayRange unbanked(const QDate& day) { return {PaymentPeriod::oneDay(day), true}; }
    // The reports' read: every row of the days, banked or not.
    static DayRange everything(const PaymentPeriod& period) { return {period, false}; }
};

// A paid docket (CshSales.dbf).
struct DayDocket {
    uint32_t recNo = 0;
    QString slipCoy;
    double slipNo = 0;
    QDate slipDate;
    QString cashier;
    QString saleType;
    double netAmt = 0, tendered = 0, cashIn = 0, cashOut = 0, change = 0;
    int banked = 0;

    // The money rule (see above).
    double cashTaken() const;
    double drawerCash() const { return cashTaken() - change - cashOut; }
    bool hasCashComponent() const;
    double cardMoney() const { return tendered - cashIn; }
    double refunded() const { return netAmt < 0 ? -netAmt : 0; }
};

// A payment row (Receipt.dbf).
struct DayPayment {
    uint32_t recNo = 0;
    QString receiptNo;
    QDate recDate;
    double eftpos = 0, cc1 = 0, offline = 0, coupon = 0, cashOut = 0;
    int banked = 0;
};

// A docket line that enters a figure: a pay-out or a negative line.
struct DayLine {
    QString slipCoy;
    int slipNo = 0;
    QDate saleDate;
    QString matCode;
    double netPrice = 0;

    bool isPayOut() const;
    bool isRefund() const;
};

// A till float row (JXFloat.dbf).
struct DayFloat {
    uint32_t recNo = 0;
    QDate floatDate;
    QString cashier;
    double cashFloat = 0, cashIn = 0, tendered = 0, cashOut = 0, change = 0, totRefunds = 0;
    int deposited = 0;

    // What the row says its till took, as cash: TENDERED (refunds taken
    // off) less change and cash-out.
    double inTill() const { return tendered - (change + cashOut); }
};

struct DayRows {
    int coyCode = 0;
    DayRange range;
    std::vector<DayDocket> dockets;    // paid dockets, in SLIPNO order
    std::vector<DayPayment> payments;  // in RECEIPTNO order as numbers
    std::vector<DayLine> lines;        // lines of those dockets only
    std::vector<DayFloat> floats;      // in cashier, then date order
};

// The sums of one day.  Refund amounts are as stored (negative).
struct DayTotals {
    double cashIn = 0;        // cash taken, cash refunds left out
    double refundCash = 0;    // cash handed back on cash refunds (0 or below)
    double refundLines = 0;   // NETPRICE of the refund lines (0 or below), discount lines left out
    double cheques = 0;       // TENDERED of the cheque dockets
    double travCheques = 0;   // TENDERED of the travellers cheque dockets
    double eftpos = 0;        // Receipt EFTPOS, credit cards included
    double creditCards = 0;   // Receipt CC1
    double offline = 0;       // Receipt CC3 of offline card payments
    double coupons = 0;       // Receipt COUPON
    double cashOut = 0;       // CASHOUT of the dockets
    double payOuts = 0;       // NETPRICE of the pay-out lines
    double change = 0;        // CHANGE of the dockets
};

// One statement of a read: its lines as built and its parameter values.
struct DayStatement {
    QString name;
    QStringList lines;
    std::vector<std::pair<QString, QVariant>> params;
};

// The statements of a read, once each: the dockets, the payment rows, the
// lines and the float rows.  A read over a range of days takes the lines
// statement's rows through the lines' date tag (PeriodLines.h), the same
// rows in the same order.
std::vector<DayStatement> dayStatements(int coyCode, const DayRange& range);
// The banking screen's statements ("Refresh").
std::vector<DayStatement> bankingStatements(int coyCode, const QDate& day);

// Sets the statement and its parameters on the query and opens it;
// data::DataError when it cannot run.  A query that already holds the same
// statement keeps it prepared and runs it again with the new values.
void openStatement(data::sql::Query& query, const DayStatement& statement);

// Adds an amount to a total to the cent: a report's footer summed from its
// rows prints the sum of the amounts printed above it.
void addToTotal(double& total, double amount);

DayRows readDayRows(data::sql::Connection& db, int coyCode, const DayRange& range);
DayTotals totalsOf(const DayRows& rows);
DayTotals readDayTotals(data::sql::Connection& db, int coyCode, const QDate& day);

// A docket's sales value: its goods, that is its NETAMT less the cash its
// "CASH OUT" lines handed over (in NETAMT, but no sale).  Every report and
// chart of a docket's sales value reads it here (the cashier report and the
// cashier chart).  The company's cash-out lines of the live tables are read
// once, when it is made.
class DocketSalesValues {
public:
    DocketSalesValues(data::sql::Connection& db, int coyCode);
    double of(double slipNo, double netAmt) const;

private:
    QHash<qint64, double> cashOut_;
};

} // namespace brindle::endofday
