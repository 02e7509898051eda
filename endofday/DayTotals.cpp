/*
 * Reads one company's dockets, payment rows, lines and till floats for a day or a period, and sums
 * them into one set of totals. dayStatements() builds the four statements, readDayRows() turns
 * their results into sorted rows, and totalsOf() adds those rows up in whole cents without going
 * back to the database. The dockets must be read before the lines, because the slip keys collected
 * from them decide which lines are kept. A one-day read takes the lines by SQL, while a period
 * reads them from SalesDet.dbf through PeriodLines. openStatement() is the shared way to run a
 * statement, and DocketSalesValues is a separate lookup of cash-out amounts by docket.
 */
#include "endofday/DayTotals.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/PeriodLines.h"
#include "endofday/ReportFrame.h"
#include "endofday/SaleTypes.h"
#include "pos/Money.h"
#include "pos/SaleRecords.h"

#include <QSet>

#include <algorithm>

namespace brindle::endofday {

// Must stay in step with addPeriodParams(): both branch on period.range, so the text names
// :EndDate exactly when a value for it is added. For one day SLIPDATE gives "AND SLIPDATE
// =:BegDate". The leading AND means a WHERE line has to come before it.
QString periodDateLine(const QString& column, const PaymentPeriod& period)
{
    if (period.range)
        return QStringLiteral("AND (%1 BETWEEN :BegDate AND :EndDate)").arg(column);
    return QStringLiteral("AND %1 =:BegDate").arg(column);
}

void addPeriodParams(std::vector<std::pair<QString, QVariant>>& params, const PaymentPeriod& period)
{
    params.emplace_back(QStringLiteral("BegDate"), reportDate(period.from));
    if (period.range)
        params.emplace_back(QStringLiteral("EndDate"), reportDate(period.to));
}

// The sign is kept as stored, so a cash refund with TENDERED -20.00 gives -20.00, while any other
// sale type gives its CASHIN, whatever was tendered.
double DayDocket::cashTaken() const
{
    return saleType == refundSaleType() ? tendered : cashIn;
}

// Tests the three amounts one by one and not their sum, since they can cancel out: 20.00 taken and
// 20.00 paid out leaves the drawer as it was, yet cash moved. Comparing cents keeps a tiny
// remainder of double arithmetic from counting as cash.
bool DayDocket::hasCashComponent() const
{
    using pos::Money::cents;
    return cents(cashTaken()) != 0 || cents(change) != 0 || cents(cashOut) != 0;
}

bool DayLine::isPayOut() const
{
    return matCode == payOutLineCode();
}

// Pay-outs are excluded so that a negative pay-out line does not enter both the pay-outs and the
// refunds. Voucher lines are below 0 too, but are not goods handed back.
bool DayLine::isRefund() const
{
    return netPrice < 0 && matCode != pos::LineCode::Voucher && !isPayOut();
}

namespace {

using Params = std::vector<std::pair<QString, QVariant>>;

// Puts a statement together in a fixed order: company, the caller's conditions, then the date. The
// company argument is the parameter's name and serves both the text and the value list, so the two
// cannot differ.
DayStatement statement(const char* name, const QString& select, const QString& company, const QVariant& coy,
                       const QStringList& conditions, const QString& dateColumn, const DayRange& r,
                       Params params = {})
{
    DayStatement s{QString::fromLatin1(name), {select, QStringLiteral("WHERE COYCODE =:") + company}, {}};
    s.params.emplace_back(company, coy);
    s.lines << conditions << periodDateLine(dateColumn, r.period);
    for (auto& p : params)
        s.params.push_back(std::move(p));
    addPeriodParams(s.params, r.period);
    return s;
}

} // namespace

std::vector<DayStatement> dayStatements(int coyCode, const DayRange& r)
{
    // The company is needed in two types: RECEIPT keeps it as text, the other three tables as a
    // number.
    const QVariant iCoy(coyCode), sCoy(QString::number(coyCode));
    const QString banked = QStringLiteral("AND BANKED =:iBanked");
    QStringList docketConditions = {QStringLiteral("AND SALETYPE <>:sOpen")};
    QStringList paymentConditions;
    QStringList floatConditions;
    Params docketParams = {{QStringLiteral("sOpen"), QString()}};
    Params paymentParams, floatParams;
    // A banking read adds the banked test to dockets, payments and floats, the last under the name
    // DEPOSITED. The lines get no such test; they drop out with their docket in readDayRows().
    if (r.unbankedOnly) {
        docketConditions << banked;
        docketParams.emplace_back(QStringLiteral("iBanked"), 0);
        paymentConditions << banked;
        paymentParams.emplace_back(QStringLiteral("iBanked"), 0);
        floatConditions << QStringLiteral("AND DEPOSITED =:iDeposited");
        floatParams.emplace_back(QStringLiteral("iDeposited"), 0);
    }
    // readDayRows() tells these statements apart by name, and its last branch takes whatever is
    // not "dockets", "payments" or "lines" as a float row. A renamed or added statement therefore
    // needs a change there too, and "dockets" must stay ahead of "lines".
    return {
        statement("dockets",
                  QStringLiteral("SELECT SLIPCOY, SLIPNO, SLIPDATE, CASHIER, SALETYPE, NETAMT, TENDERED, CASHIN, "
                                 "CASHOUT, CHANGE, BANKED FROM CSHSALES"),
                  QStringLiteral("iCoyCode"), iCoy, docketConditions, QStringLiteral("SLIPDATE"), r, docketParams),
        statement("payments",
                  QStringLiteral("SELECT RECEIPTNO, RECDATE, EFTPOS, CC1, CC3, CC3NAME, COUPON, CASHOUT, BANKED "
                                 "FROM RECEIPT"),
                  QStringLiteral("sCoyCode"), sCoy, paymentConditions, QStringLiteral("RECDATE"), r, paymentParams),
        // The lines that enter a figure; those of dockets not read (not paid,
        // or banked) are dropped once the dockets are known.
        statement("lines", QStringLiteral("SELECT SLIPCOY, SLIPNO, SALEDATE, MATCODE, NETPRICE FROM SALESDET"),
                  QStringLiteral("iCoyCode"), iCoy,
                  {QStringLiteral("AND (NETPRICE <:dAmt OR MATCODE =:sMatCode)")}, QStringLiteral("SALEDATE"), r,
                  {{QStringLiteral("dAmt"), 0.0}, {QStringLiteral("sMatCode"), payOutLineCode()}}),
        statement("floats", QStringLiteral("SELECT * FROM JXFLOAT"), QStringLiteral("iCoyCode"), iCoy, floatConditions,
                  QStringLiteral("FLOATDATE"), r, floatParams),
    };
}

std::vector<DayStatement> bankingStatements(int coyCode, const QDate& day)
{
    // The same statements that readDayTotals() runs, so what is shown for the banking screen
    // matches what it sums.
    return dayStatements(coyCode, DayRange::unbanked(day));
}

// The lines are joined with line breaks, which also keep their words apart, so a line needs no
// blank at its end. Values are set by name, so their order in params does not matter.
void openStatement(data::sql::Query& q, const DayStatement& s)
{
    // A query run again with the same statement (once per item or group)
    // keeps it prepared; only the values change.
    const QString text = s.lines.join(QLatin1Char('\n'));
    if (q.sql() != text)
        q.setSql(text);
    for (const auto& [name, value] : s.params)
        q.setParam(name, value);
    q.open();
}

namespace {

double num(data::sql::Query& q, const QString& field)
{
    return q.field(field).asFloat();
}

// The values in the order of their keys (equal keys as they came), each key
// worked out once rather than at every comparison.
template <typename Key, typename T>
std::vector<T> inKeyOrder(std::vector<std::pair<Key, T>> keyed)
{
    // Compares the keys alone, so T needs no ordering of its own. The sort must be stable to keep
    // equal keys in the order they came.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> out;
    out.reserve(keyed.size());
    for (auto& [key, value] : keyed)
        out.push_back(std::move(value));
    return out;
}

QString text(data::sql::Query& q, const QString& field)
{
    return q.field(field).asString().trimmed();
}

// The lines statement's rows over a range of days, read through the date
// tag (PeriodLines.h) rather than by the statement, whose company condition
// would walk every line of the table: the company's lines of the days below
// 0 or paying out, of the paid dockets, in record order as the statement
// gives them.
std::vector<DayLine> periodLines(data::sql::Connection& db, int coyCode, const PaymentPeriod& period,
                                 const QSet<QString>& paid)
{
    PeriodLines table(db.folder(), QStringLiteral("SalesDet.dbf"));
    // The column positions are looked up once here, so that the callback below can read fields by
    // number for every record it is given.
    const int slipCoy = table.column(QStringLiteral("SLIPCOY"));
    const int slipNo = table.column(QStringLiteral("SLIPNO"));
    const int date = table.column(QStringLiteral("SALEDATE"));
    const int code = table.column(QStringLiteral("MATCODE"));
    const int net = table.column(QStringLiteral("NETPRICE"));
    if (slipCoy < 0 || slipNo < 0 || code < 0 || net < 0)
        throw data::DataError("The table SalesDet.dbf has no SLIPCOY, SLIPNO, MATCODE or NETPRICE.");
    const QString payOut = payOutLineCode();
    std::vector<std::pair<uint32_t, DayLine>> found;
    table.forEach(coyCode, period.from, period.to, [&](const data::Table& t) {
        const double price = t.field(net).asFloat();
        const QString matCode = t.field(code).asString();
        // The same condition as the "lines" statement in dayStatements(); change both together, or
        // a period would count different lines from its single days. It is tested before the slip
        // key is read, so a line that enters no figure is dropped early.
        if (!(price < 0 || matCode == payOut))
            return;
        DayLine l;
        l.slipCoy = t.field(slipCoy).asString().trimmed();
        // The set holds trimmed keys, so the key is trimmed before the lookup.
        if (!paid.contains(l.slipCoy))
            return;
        l.slipNo = int(t.field(slipNo).asInteger());
        l.saleDate = t.field(date).asDate();
        l.matCode = matCode.trimmed();
        l.netPrice = price;
        // The walk goes by date, so the record number is kept as the sort key to bring the lines
        // back into record order.
        found.emplace_back(t.recNo(), std::move(l));
    });
    return inKeyOrder(std::move(found));
}

} // namespace

// Fills the rows statement by statement, then sorts them. Dockets and lines of the same slip
// number, and payments of the same receipt number, keep the order in which they were read.
DayRows readDayRows(data::sql::Connection& db, int coyCode, const DayRange& range)
{
    DayRows rows;
    rows.coyCode = coyCode;
    rows.range = range;
    data::sql::Query q(db);
    QSet<QString> paid;
    // Trimmed because it is compared with CC3NAME as text() returns it, without outer blanks.
    const QString offlineName = offlineCardName().trimmed();
    for (const DayStatement& s : dayStatements(coyCode, range)) {
        // By this point the "dockets" statement has run, so paid is complete. The SQL form of the
        // lines statement is skipped for a period.
        if (range.period.range && s.name == QLatin1String("lines")) {
            rows.lines = periodLines(db, coyCode, range.period, paid);
            continue;
        }
        openStatement(q, s);
        for (q.first(); !q.eof(); q.next()) {
            if (s.name == QLatin1String("dockets")) {
                DayDocket d;
                d.recNo = q.recNo();
                d.slipCoy = text(q, QStringLiteral("SLIPCOY"));
                d.slipNo = num(q, QStringLiteral("SLIPNO"));
                d.slipDate = q.field(QStringLiteral("SLIPDATE")).asDate();
                d.cashier = text(q, QStringLiteral("CASHIER"));
                d.saleType = text(q, QStringLiteral("SALETYPE"));
                d.netAmt = num(q, QStringLiteral("NETAMT"));
                d.tendered = num(q, QStringLiteral("TENDERED"));
                d.cashIn = num(q, QStringLiteral("CASHIN"));
                d.cashOut = num(q, QStringLiteral("CASHOUT"));
                d.change = num(q, QStringLiteral("CHANGE"));
                d.banked = int(q.field(QStringLiteral("BANKED")).asInteger());
                // Only dockets that met the sale type and banked conditions get here, so a line
                // whose key is missing from the set belongs to a docket left out of this read.
                paid.insert(d.slipCoy);
                rows.dockets.push_back(d);
            } else if (s.name == QLatin1String("payments")) {
                DayPayment p;
                p.recNo = q.recNo();
                p.receiptNo = text(q, QStringLiteral("RECEIPTNO"));
                p.recDate = q.field(QStringLiteral("RECDATE")).asDate();
                p.eftpos = num(q, QStringLiteral("EFTPOS"));
                p.cc1 = num(q, QStringLiteral("CC1"));
                // CC3 counts only under the offline name; under another name the amount is ignored
                // and offline stays 0.
                if (text(q, QStringLiteral("CC3NAME")) == offlineName)
                    p.offline = num(q, QStringLiteral("CC3"));
                p.coupon = num(q, QStringLiteral("COUPON"));
                p.cashOut = num(q, QStringLiteral("CASHOUT"));
                p.banked = int(q.field(QStringLiteral("BANKED")).asInteger());
                rows.payments.push_back(p);
            } else if (s.name == QLatin1String("lines")) {
                DayLine l;
                l.slipCoy = text(q, QStringLiteral("SLIPCOY"));
                if (!paid.contains(l.slipCoy))
                    continue;
                l.slipNo = int(q.field(QStringLiteral("SLIPNO")).asInteger());
                l.saleDate = q.field(QStringLiteral("SALEDATE")).asDate();
                l.matCode = text(q, QStringLiteral("MATCODE"));
                l.netPrice = num(q, QStringLiteral("NETPRICE"));
                rows.lines.push_back(l);
            } else {
                DayFloat f;
                f.recNo = q.recNo();
                f.floatDate = q.field(QStringLiteral("FLOATDATE")).asDate();
                f.cashier = text(q, QStringLiteral("CASHIER"));
                f.cashFloat = num(q, QStringLiteral("CASHFLOAT"));
                f.cashIn = num(q, QStringLiteral("CASHIN"));
                f.tendered = num(q, QStringLiteral("TENDERED"));
                f.cashOut = num(q, QStringLiteral("CASHOUT"));
                f.change = num(q, QStringLiteral("CHANGE"));
                f.totRefunds = num(q, QStringLiteral("TOTREFUNDS"));
                f.deposited = int(q.field(QStringLiteral("DEPOSITED")).asInteger());
                rows.floats.push_back(f);
            }
        }
        q.close();
    }
    std::stable_sort(rows.dockets.begin(), rows.dockets.end(),
                     [](const DayDocket& a, const DayDocket& b) { return a.slipNo < b.slipNo; });
    {
        // By the receipt number as a number.
        std::vector<std::pair<double, DayPayment>> byNumber;
        byNumber.reserve(rows.payments.size());
        // The numeric key puts "9" before "10", which text order would reverse. A receipt number
        // that is not a number gives 0 and sorts with the zeros. The key is worked out before the
        // payment is moved, as the move happens inside emplace_back().
        for (DayPayment& p : rows.payments)
            byNumber.emplace_back(p.receiptNo.toDouble(), std::move(p));
        rows.payments = inKeyOrder(std::move(byNumber));
    }
    std::stable_sort(rows.lines.begin(), rows.lines.end(),
                     [](const DayLine& a, const DayLine& b) { return a.slipNo < b.slipNo; });
    // Groups the floats by cashier, with each cashier's rows in date order.
    std::stable_sort(rows.floats.begin(), rows.floats.end(), [](const DayFloat& a, const DayFloat& b) {
        return a.cashier != b.cashier ? a.cashier < b.cashier : a.floatDate < b.floatDate;
    });
    return rows;
}

void addToTotal(double& total, double amount)
{
    total = pos::Money::dollars(pos::Money::cents(total) + pos::Money::cents(amount));
}

// Sums in integer cents and converts once at the end, so the result does not depend on the order
// of the rows. No rows give totals of 0.
DayTotals totalsOf(const DayRows& rows)
{
    using pos::Money::cents;
    qint64 cashIn = 0, refundCash = 0, refundLines = 0, cheques = 0, trav = 0, eftpos = 0, cards = 0, offline = 0,
           coupons = 0, cashOut = 0, payOuts = 0, change = 0;
    // The conditional chooses the sum that is added to: a cash refund of -20.00 puts -2000 into
    // refundCash and leaves cashIn alone. A cheque docket adds its TENDERED to the cheques and its
    // CASHIN, if it has one, to cashIn.
    for (const DayDocket& d : rows.dockets) {
        (d.saleType == refundSaleType() ? refundCash : cashIn) += cents(d.cashTaken());
        if (d.saleType == chequeSaleType())
            cheques += cents(d.tendered);
        else if (d.saleType == travellersChequeSaleType())
            trav += cents(d.tendered);
        // Cash-out and change are taken from the docket whatever its sale type. The payment row
        // has a CASHOUT of its own, which is not added below, since that would count a card's
        // cash-out twice.
        cashOut += cents(d.cashOut);
        change += cents(d.change);
    }
    // The card amounts are already part of EFTPOS, so a caller must not add the two totals
    // together.
    for (const DayPayment& p : rows.payments) {
        eftpos += cents(p.eftpos);
        cards += cents(p.cc1);
        offline += cents(p.offline);
        coupons += cents(p.coupon);
    }
    // A line that is neither a pay-out nor a refund, such as a negative voucher line, enters no
    // sum.
    for (const DayLine& l : rows.lines) {
        if (l.isPayOut())
            payOuts += cents(l.netPrice);
        else if (l.isRefund())
            refundLines += cents(l.netPrice);
    }
    const auto d = [](qint64 c) { return pos::Money::dollars(c); };
    DayTotals t;
    t.cashIn = d(cashIn);
    t.refundCash = d(refundCash);
    t.refundLines = d(refundLines);
    t.cheques = d(cheques);
    t.travCheques = d(trav);
    t.eftpos = d(eftpos);
    t.creditCards = d(cards);
    t.offline = d(offline);
    t.coupons = d(coupons);
    t.cashOut = d(cashOut);
    t.payOuts = d(payOuts);
    t.change = d(change);
    return t;
}

// Covers unbanked rows only. A caller that also needs the rows should call readDayRows() and
// totalsOf() itself, so that rows and totals come from the same read.
DayTotals readDayTotals(data::sql::Connection& db, int coyCode, const QDate& day)
{
    return totalsOf(readDayRows(db, coyCode, DayRange::unbanked(day)));
}

// Reads the company's cash-out lines of all dates in one go, so that of() needs no query per
// docket. Lines stored after this point are not seen.
DocketSalesValues::DocketSalesValues(data::sql::Connection& db, int coyCode)
{
    data::sql::Query q(db);
    openStatement(q, {QStringLiteral("cash-out lines"),
                      {QStringLiteral("SELECT SLIPNO, NETPRICE FROM SALESDET"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
                       QStringLiteral("AND MATCODE =:sCashOut")},
                      {{QStringLiteral("iCoyCode"), coyCode}, {QStringLiteral("sCashOut"), pos::LineCode::CashOut}}});
    // operator[] starts a new slip at 0, so several cash-out lines on one docket add up.
    for (q.first(); !q.eof(); q.next())
        cashOut_[qint64(q.field(QStringLiteral("SLIPNO")).asFloat())] += q.field(QStringLiteral("NETPRICE")).asFloat();
}

// A docket without cash-out lines is not in the hash, and value() then gives 0, leaving netAmt as
// it is. With NETAMT 70.00 and a cash-out line of 20.00 the sales value is 50.00. The slip number
// is cut to a whole number just as in the constructor, so the keys match.
double DocketSalesValues::of(double slipNo, double netAmt) const
{
    return netAmt - cashOut_.value(qint64(slipNo));
}

} // namespace brindle::endofday
