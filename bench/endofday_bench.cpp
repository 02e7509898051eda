// End of day over a year of sales: 50,000 dockets of 20 lines each
// (1,000,000 docket lines), a payment row per paid docket and three lanes'
// float rows a day, in our tables (catalogue columns and index tags).
// Measured for one day in the middle of the year:
//   - "Refresh" of the banking screen: the day's totals (readDayTotals);
//   - the audit's preparation: its sections and sums (readAudit).
//   - the payment type detail report for one month, laid out (readPaymentDetail,
//     layOutPaymentDetail), and the cashier sales report for the same month
//     with its docket and line bands (readCashierReport, layOutCashierReport).
// Baseline: the very same statements, run by SQLite on native tables holding
// the same rows with indexes on the same columns, in the same run.  Prints
// the median of each and the ratio ours/native; the goal is each within 2 s.
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/AuditReport.h"
#include "endofday/CashierReport.h"
#include "endofday/PaymentTypeReport.h"
#include "endofday/DayTotals.h"
#include "pos/SaleColumns.h"
#include "pos/SaleRecords.h"
#include "sale_year_common.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace brindle;

namespace {

using namespace saleyear;
using Clock = std::chrono::steady_clock;

// Every size below follows from this count: kLinesPerDocket times as many lines, and a payment row
// for each docket that is not a payout. At 50,000 dockets, 1,000 are payouts, so 49,000 payment
// rows are written.
const int kDockets = bench::benchSize(50000, 100);
constexpr int kLinesPerDocket = 20;
constexpr int kDays = 365;
constexpr int kLanes = 3;
// 2024 is a leap year, so kDays days from here end on 30 December, not on the 31st.
const QDate kFirstDay(2024, 1, 1);

// One docket of the year: its tender by its number.
struct Sale {
    // The order of the fields is part of the contract: saleOf fills them by position, nine amounts
    // and then payout, so a field moved or inserted here shifts the money silently into another
    // column.
    QString type;
    double net, tendered, cashIn, change, cashOut, eftpos, cc1, coupon, cc3;
    bool payout = false;
};

// The mix repeats every 50 dockets: one payout, one refund, one coupon, one manual card, two split
// cash and EFTPOS, and from the default branch 20 cash, 14 EFTPOS with cash out and 10 credit
// card. Being a pure function of n, it gives the same year on each build.
Sale saleOf(int n)
{
    // Net runs from 5.00 to 104.75 in steps of 0.25 and starts over every 400 dockets. Docket 10
    // gives 5 + 10 / 4.0 = 7.50; dividing by 4.0 rather than 4 keeps the quarters.
    const double net = 5 + (n % 400) / 4.0;
    switch (n % 50) {
    case 0: return {pos::SaleType::Payout, 0, 0, 0, 0, 0, 0, 0, 0, 0, true};
    case 1: return {pos::SaleType::Refund, -net, -net, -net, 0, 0, 0, 0, 0, 0};
    case 2: return {QStringLiteral("Coupon"), net, net + 2.5, 0, 2.5, 0, 0, 0, net + 2.5, 0};
    case 3: return {QStringLiteral("MANEFTCC"), net, net, 0, 0, 0, 0, 0, 0, net};
    case 4:
    case 5: return {pos::SaleType::CashEftpos, net, net, 10, 0, 0, net - 10, 0, 0, 0};
    default:
        // Docket 10 ends in 0, so it is a cash sale of 7.50: 10.80 tendered and taken in, 3.30
        // given back as change.
        if (n % 10 < 5)
            return {pos::SaleType::Cash, net, net + 3.3, net + 3.3, 3.3, 0, 0, 0, 0, 0};
        // The 20 of cash out is added to both the tendered amount and the EFTPOS amount, so those
        // two exceed net by 20 while cashIn stays 0.
        if (n % 10 < 8)
            return {pos::SaleType::Eftpos, net, net + 20, 0, 0, 20, net + 20, 0, 0, 0};
        // The card amount goes into eftpos as well as cc1, so a sum over both columns counts it
        // twice.
        return {pos::SaleType::CreditCard, net, net, 0, 0, 0, net, net, 0, 0};
    }
}

// Spreads the dockets evenly over the year in ascending date order, by integer division after the
// multiplication. Of 50,000 dockets, number 25,000 gives 25000 * 365 / 50000 = 182, which is 1
// July; the last gives 364, so no date falls outside the year. A day gets about 137 dockets.
QDate dayOf(int docket) { return kFirstDay.addDays(docket * kDays / kDockets); }

// Builds the year in our tables and in SQLite; returns the database.
sqlite3* buildYear(const QString& folder)
{
    // Each record is built once and written to both stores, first to our table and then through a
    // bound insert to SQLite, so that the later timings compare the same rows. The caller owns the
    // returned handle and must close it.
    sqlite3* db = nullptr;
    check(sqlite3_open((folder + "/native.db").toUtf8().constData(), &db), db, "open");
    // These empty records only lend their column lists to the CREATE TABLE texts and the parameter
    // counts; no row is written from them.
    pos::DocketHeader h0;
    pos::DocketLine l0;
    pos::PaymentRow p0;
    pos::TillFloat f0;
    // Each of these four wraps a record into a callable that passes its columns one by one to a
    // visitor. Table definition, parameter count and binding all use the same list, so they cannot
    // disagree on the order. The callable holds a reference, so the record must outlive it.
    const auto headerCols = [&](pos::DocketHeader& h) { return [&h](auto&& c) { pos::headerColumns(h, c); }; };
    const auto lineCols = [&](pos::DocketLine& l) { return [&l](auto&& c) { pos::lineColumns(l, c); }; };
    const auto payCols = [&](pos::PaymentRow& p) { return [&p](auto&& c) { pos::paymentColumns(p, c); }; };
    const auto floatCols = [&](pos::TillFloat& f) { return [&f](auto&& c) { pos::floatColumns(f, c); }; };
    // Docket numbers are whole numbers: the native SLIPNO is an integer, so
    // SQLite's CAST to text gives the text the counter writes.
    QString headerSql = nativeColumns(headerCols(h0)).replace("SLIPNO REAL", "SLIPNO INTEGER");
    exec(db, "CREATE TABLE CSHSALES(" + headerSql + ")");
    exec(db, "CREATE TABLE SALESDET(" + nativeColumns(lineCols(l0)) + ")");
    // BANKED is not part of the payment record's column list, so it is declared by hand in first
    // place. The insert therefore needs one parameter more than payCols counts, and the binding
    // below starts one position later.
    exec(db, "CREATE TABLE RECEIPT(BANKED INTEGER, " + nativeColumns(payCols(p0)) + ")");
    exec(db, "CREATE TABLE JXFLOAT(" + nativeColumns(floatCols(f0)) + ")");
    sqlite3_stmt* insHeader = prepareInsert(db, "CSHSALES", columnCount(headerCols(h0)));
    sqlite3_stmt* insLine = prepareInsert(db, "SALESDET", columnCount(lineCols(l0)));
    sqlite3_stmt* insPay = prepareInsert(db, "RECEIPT", columnCount(payCols(p0)) + 1);
    sqlite3_stmt* insFloat = prepareInsert(db, "JXFLOAT", columnCount(floatCols(f0)));
    // One transaction spans all the inserts up to the COMMIT below; without it SQLite would commit
    // every single row on its own.
    exec(db, "BEGIN");

    // Our tables take their columns from the catalogue, not from the record column lists that
    // define the native ones.
    for (const char* file : {"CshSales.dbf", "SalesDet.dbf", "Receipt.dbf", "JXFloat.dbf"}) {
        const auto* def = data::schema::findTable(file);
        std::vector<data::ColumnDef> cols;
        for (const auto& c : def->columns)
            cols.push_back(data::toTableColumn(c));
        data::createTable(folder, QString::fromLatin1(file), cols);
    }
    data::Table headers, lines, payments, floats;
    headers.open(folder, pos::kDocketHeaderTable, data::OpenMode::Exclusive);
    lines.open(folder, pos::kDocketLineTable, data::OpenMode::Exclusive);
    payments.open(folder, pos::kPaymentTable, data::OpenMode::Exclusive);
    floats.open(folder, pos::kFloatTable, data::OpenMode::Exclusive);
    // One float row per lane and day, 365 * 3 = 1,095 in all.
    for (int day = 0; day < kDays; ++day) {
        for (int lane = 0; lane < kLanes; ++lane) {
            pos::TillFloat f;
            f.coyCode = 1;
            // Cashiers 101 to 103, the same numbers that the dockets and the user table get below.
            f.cashier = QString::number(101 + lane);
            f.cashFloat = 150;
            f.cashIn = 400 + day;
            f.tendered = 420 + day;
            f.change = 30;
            f.cashOut = 60;
            // Float plus cash in, less the 30 of change and 60 of cash out. On day 0 that is 150 +
            // 400 - 90 = 460.
            f.totInTill = 150 + 400 + day - 90;
            f.floatDate = kFirstDay.addDays(day);
            floats.append();
            pos::writeTillFloat(floats, f);
            floats.post();
            bindRow(insFloat, floatCols(f));
            step(db, insFloat);
        }
    }
    for (int d = 0; d < kDockets; ++d) {
        const double slip = 1000 + d;
        const QDate date = dayOf(d);
        const Sale s = saleOf(d);
        // Dockets go round the lanes in turn: 0 to cashier 101, 1 to 102, 2 to 103, 3 to 101
        // again.
        pos::DocketHeader h = pos::DocketHeader::opened(1, slip, QString::number(101 + d % kLanes), date);
        h.saleType = s.type;
        h.netAmt = s.net;
        h.tendered = s.tendered;
        h.cashIn = s.cashIn;
        h.change = s.change;
        h.cashOut = s.cashOut;
        headers.append();
        pos::writeDocketHeader(headers, h);
        headers.post();
        bindRow(insHeader, headerCols(h));
        step(db, insHeader);
        for (int i = 0; i < kLinesPerDocket; ++i) {
            pos::DocketLine l;
            l.coyCode = 1;
            l.slipNo = int(slip);
            // Copied from the header so that lines and docket share one key; the native look-up of
            // a docket's lines in main selects on SLIPCOY.
            l.slipCoy = h.slipCoy;
            l.saleDate = date;
            l.noItems = 1;
            // A payout carries its value in a single expense line of 12.50; its other lines are
            // items priced at 0.
            if (s.payout && i == 0) {
                l.matCode = pos::LineCode::Expense;
                l.saleDesc = QStringLiteral("Milk");
                l.netPrice = 12.5;
            } else {
                // Codes advance by 7 per docket and wrap at 5,000, so docket 1000 gets ITEM2000 to
                // ITEM2019 and neighbouring dockets share 13 of their 20 codes.
                l.matCode = QStringLiteral("ITEM%1").arg((d * 7 + i) % 5000);
                l.saleDesc = QStringLiteral("Item %1").arg(l.matCode);
                // The net is split evenly, so a docket of 7.50 gets 20 lines of 0.375. A refund's
                // net is already negative, which makes its lines negative too.
                l.netPrice = s.payout ? 0 : s.net / kLinesPerDocket;
            }
            l.unitPrice = l.netPrice;
            // A number unique across all lines, starting at 1: docket 2 begins at 2 * 20 + 1 = 41.
            // The cast makes the product 64 bits wide before it is multiplied.
            l.tranCount = qint64(d) * kLinesPerDocket + i + 1;
            lines.append();
            pos::writeDocketLine(lines, l);
            lines.post();
            bindRow(insLine, lineCols(l));
            step(db, insLine);
        }
        // A payout takes no payment, so it leaves header and lines but no payment row in either
        // store.
        if (s.payout)
            continue;
        pos::PaymentRow p = pos::PaymentRow::forDocket(1, slip, date);
        p.cash = s.cashIn;
        p.eftpos = s.eftpos;
        p.cc1 = s.cc1;
        p.coupon = s.coupon;
        p.cc3 = s.cc3;
        p.cc3Name = s.cc3 != 0 ? QStringLiteral("Manual EFT/Credit ca") : QString();
        p.cashOut = s.cashOut;
        payments.append();
        pos::writePaymentRow(payments, p);
        // writePaymentRow is given a record without BANKED, so the flag is set separately, between
        // append and post, to match the 0 bound natively below.
        payments.field("BANKED").setInteger(0);
        payments.post();
        sqlite3_bind_int(insPay, 1, 0);
        // SQLite numbers parameters from 1 and BANKED holds that place. i is raised before each
        // bind, so the first payment column lands on parameter 2.
        int i = 1;
        payCols(p)([&](const char*, const auto& field) {
            using T = std::decay_t<decltype(field)>;
            ++i;
            if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QDate>) {
                // Dates are bound as ISO text such as 2024-05-30, which sorts and compares as text
                // in date order.
                const QByteArray b =
                    [&] { if constexpr (std::is_same_v<T, QDate>) return field.toString(Qt::ISODate).toUtf8(); else return field.toUtf8(); }();
                // The bytes belong to b, which is gone before the statement is stepped, so SQLite
                // must be told to take its own copy.
                sqlite3_bind_text(insPay, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_double(insPay, i, double(field));
            }
        });
        step(db, insPay);
    }
    // The exclusive opens end here, before reindexTable is called on the same files.
    for (data::Table* t : {&headers, &lines, &payments, &floats})
        t->close();
    // The lanes' cashiers, whose names the cashier report prints.
    data::createCatalogueTable(folder, *data::schema::findTable("Vuxpword.DBF"), false);
    data::Table users;
    users.open(folder, QStringLiteral("Vuxpword.DBF"), data::OpenMode::Exclusive);
    // USERNO repeats the cashier numbers 101 to 103 of the dockets and floats, which ties the
    // names to them. This table has no native counterpart.
    for (int lane = 0; lane < kLanes; ++lane) {
        users.append();
        users.field("USERNO").setString(QString::number(101 + lane));
        users.field("FNAME").setString(QStringLiteral("Lane"));
        users.field("LNAME").setString(QString::number(lane + 1));
        users.post();
    }
    users.close();
    // The tags are built once over the filled tables, as the native indexes are below, so neither
    // load pays for index upkeep row by row.
    for (const char* file : {"CshSales.dbf", "SalesDet.dbf", "Receipt.dbf", "JXFloat.dbf"})
        data::cdx::reindexTable(folder, QString::fromLatin1(file), tagsOf(QString::fromLatin1(file)));
    // Statements left unfinalized would make sqlite3_close in main refuse to close the database.
    for (sqlite3_stmt* s : {insHeader, insLine, insPay, insFloat})
        sqlite3_finalize(s);
    exec(db, "COMMIT");
    // The same indexes as the tags.
    indexLikeTags(db, {{"CSHSALES", "CshSales.dbf"},
                       {"SALESDET", "SalesDet.dbf"},
                       {"RECEIPT", "Receipt.dbf"},
                       {"JXFLOAT", "JXFloat.dbf"}});
    // Gathers the statistics SQLite's planner chooses indexes by. It has to follow both the load
    // and the creation of the indexes, since it describes what they hold at this moment.
    exec(db, "ANALYZE");
    return db;
}

// Runs statements natively, reading every column of every row; returns a
// checksum of the numbers read.
double runNative(sqlite3* db, const std::vector<endofday::DayStatement>& statements)
{
    // Fetching every column makes SQLite decode the row instead of merely stepping past it. Text
    // adds its length times 0.0, so it is read but leaves the sum alone, and a NULL counts as 0.
    double sum = 0;
    for (const endofday::DayStatement& s : statements) {
        sqlite3_stmt* st = prepareNativeStatement(db, s);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sum += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c) * 0.0
                                                                 : sqlite3_column_double(st, c);
        // The loop ends on any code other than SQLITE_ROW, so this is where a failed step is told
        // apart from the normal end.
        check(rc, db, "step");
        sqlite3_finalize(st);
    }
    return sum;
}

// The per-row statements the two month reports run after their main ones,
// run natively on the rows the main statement gave.
double runNativeEach(sqlite3* db, const endofday::DayStatement& main, const char* column,
                     const std::function<endofday::DayStatement(const QString&)>& each)
{
    // Runs in two phases: the main statement is read to its end while one follow-up statement is
    // collected per row, then runNative executes them all. The result is the sum over both phases.
    sqlite3_stmt* st = prepareNativeStatement(db, main);
    // The column is found by its name in the result, and the last match wins. The caller must name
    // a column that the main statement returns, because col is used unchecked below.
    int col = -1;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (QLatin1String(sqlite3_column_name(st, c)) == QLatin1String(column))
            col = c;
    std::vector<endofday::DayStatement> rows;
    double sum = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sum += sqlite3_column_type(st, c) == SQLITE_TEXT ? 0.0 : sqlite3_column_double(st, c);
        // Comes after the sum on purpose: sqlite3_column_text may convert the value in place,
        // after which its reported type is no longer defined. An integer SLIPNO of 1000 arrives
        // here as the text 1000.
        rows.push_back(each(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)))));
    }
    check(rc, db, "step");
    sqlite3_finalize(st);
    return sum + runNative(db, rows);
}

// Milliseconds since from, without restarting it. Calling it twice on one start gives a part and
// the whole, as the month reports do for reading and reading plus layout.
double ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

} // namespace

int main(int argc, char** argv)
{
    // The month reports are laid out, which measures text: a GUI
    // application on the offscreen platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Holds both stores and is deleted when main returns. conn is declared later, so it is
    // destroyed before the folder goes.
    QTemporaryDir dir;
    const QString folder = dir.path();
    std::printf("building a year: %d dockets, %d lines...\n", kDockets, kDockets * kLinesPerDocket);
    auto built = Clock::now();
    sqlite3* db = buildYear(folder);
    std::printf("built in %.1f s\n", ms(built) / 1000);
    const int kRuns = bench::benchSize(5, 1);
    data::sql::Connection conn(folder);
    std::vector<double> refreshOurs, refreshNative, auditOurs, auditNative;
    double total = 0;
    // Runs kRuns + 1 passes; pass 0 is left out of the medians, so five measured runs take six
    // passes.
    for (int run = 0; run <= kRuns; ++run) {   // the first run warms the caches
        // Each pass takes another day, from 30 May in pass 0 to 4 June in pass 5, so a measured
        // pass does not simply repeat the day read before it.
        const QDate day = kFirstDay.addDays(150 + run);
        auto a = Clock::now();
        const endofday::DayTotals t = endofday::readDayTotals(conn, 1, day);
        // r1, r2, a1 and a2 are times in milliseconds, while n1 and n2 are checksums. The start a
        // is reset before each part, so no part includes the one before.
        const double r1 = ms(a);
        a = Clock::now();
        const double n1 = runNative(db, endofday::bankingStatements(1, day));
        const double r2 = ms(a);
        a = Clock::now();
        const endofday::AuditData audit = endofday::readAudit(conn, folder, 1, day);
        const double a1 = ms(a);
        a = Clock::now();
        const double n2 = runNative(db, endofday::auditStatements(1, day));
        const double a2 = ms(a);
        // Feeds a result of each part into the checksum printed at the end, so that none of the
        // measured work is without use.
        total += t.cashIn + audit.summary.dTotCash + n1 + n2;
        // Confined to the warm-up pass, and after its timings are taken, so the extra queries do
        // not count in any median.
        if (run == 0 && qEnvironmentVariableIsSet("BRINDLE_BENCH_DETAIL")) {
            // Each statement on its own: where the time goes.
            std::vector<endofday::DayStatement> all = endofday::bankingStatements(1, day);
            for (const auto& st : endofday::auditStatements(1, day))
                all.push_back(st);
            for (const auto& st : all) {
                data::sql::Query q(conn);
                q.setSql(st.lines);
                for (const auto& [name, value] : st.params)
                    q.setParam(name, value);
                auto b = Clock::now();
                q.open();
                int rows = 0;
                for (q.first(); !q.eof(); q.next())
                    ++rows;
                // Covers opening the query and walking all its rows; b is then restarted for the
                // native run.
                const double o = ms(b);
                b = Clock::now();
                runNative(db, {st});
                std::printf("  %-12s %5d rows: ours %7.1f ms, native %6.1f ms\n", qPrintable(st.name), rows, o, ms(b));
            }
        }
        if (run == 0) {
            std::printf("day %s: cash in %.2f, %zu audit sections, %zu coupon rows\n",
                        qPrintable(day.toString(Qt::ISODate)), t.cashIn, audit.sections.size(), audit.coupons.size());
            continue;
        }
        refreshOurs.push_back(r1);
        refreshNative.push_back(r2);
        auditOurs.push_back(a1);
        auditNative.push_back(a2);
    }
    // One month: the payment type detail and the cashier report with both
    // bands, laid out; natively the same statements, the per-row look-ups
    // included (the card rows' cashier, each docket's lines).
    std::vector<double> detailOurs, detailNative, cashierOurs, cashierNative, detailRead, cashierRead;
    // Day offsets 150 to 180, that is 30 May to 29 June 2024.
    const endofday::PaymentPeriod month = endofday::PaymentPeriod::between(kFirstDay.addDays(150), kFirstDay.addDays(180));
    endofday::CashierChoice choice;
    choice.from = month.from;
    choice.to = month.to;
    // Both bands are switched on, which is what the per-docket line look-ups in the native run
    // below correspond to.
    choice.dockets = choice.details = true;
    int pages = 0;
    for (int run = 0; run <= kRuns; ++run) {
        auto a = Clock::now();
        const endofday::PaymentDetailData detail = endofday::readPaymentDetail(conn, folder, 1, month);
        // Taken without resetting a, so d0 is reading alone and d1 below is reading plus layout.
        // c0 and c1 work the same way.
        const double d0 = ms(a);
        pages += endofday::layOutPaymentDetail(detail).pageCount();
        const double d1 = ms(a);
        a = Clock::now();
        // The detail reads the period's rows once (the card rows' cashier
        // comes from their docket among them).
        double n = runNative(db, endofday::paymentDetailStatements(1, month));
        const double d2 = ms(a);
        a = Clock::now();
        const endofday::CashierReportData cashier = endofday::readCashierReport(conn, folder, 1, choice);
        const double c0 = ms(a);
        pages += endofday::layOutCashierReport(cashier).pageCount();
        const double c1 = ms(a);
        a = Clock::now();
        // The last of the cashier statements supplies the dockets, and each SLIPNO it returns
        // becomes one query for that docket's lines. The slip number is turned into the SLIPCOY
        // key by docketKey, with company 1.
        n += runNativeEach(db, endofday::cashierStatements(1, choice).back(), "SLIPNO", [](const QString& slip) {
            return endofday::DayStatement{
                "lines",
                {"SELECT * FROM SALESDET", "WHERE COYCODE =:iCoyCode", "AND SLIPCOY =:sSlipCoy", "ORDER BY MATCODE"},
                {{"iCoyCode", 1}, {"sSlipCoy", pos::docketKey(slip.toDouble(), 1)}}};
        });
        const double c2 = ms(a);
        total += n + detail.cashNet;
        if (run == 0) {
            // pages grows over all passes, but it is printed only in pass 0, so the figure covers
            // one layout of each report.
            std::printf("month: %zu sections, %zu cashiers, %d pages laid out\n", detail.sections.size(),
                        cashier.cashiers.size(), pages);
            continue;
        }
        detailOurs.push_back(d1);
        detailRead.push_back(d0);
        cashierRead.push_back(c0);
        detailNative.push_back(d2);
        cashierOurs.push_back(c1);
        cashierNative.push_back(c2);
    }
    sqlite3_close(db);
    // The ratio held against the goal includes our layout time, although the native side only
    // reads; the reading ratio printed beside it compares like with like.
    const double dOurs = median(detailOurs), dNative = median(detailNative), cOurs = median(cashierOurs),
                 cNative = median(cashierNative);
    const double dRead = median(detailRead), cRead = median(cashierRead);
    std::printf("Payment type detail, one month, laid out: ours %.1f ms (reading %.1f ms, ratio %.2f), native SQLite "
                "%.1f ms, ratio %.2f (goal: within 2000 ms, ratio at most 1.5)\n",
                dOurs, dRead, dRead / dNative, dNative, dOurs / dNative);
    std::printf("Cashier sales with dockets and lines, one month, laid out: ours %.1f ms (reading %.1f ms, ratio "
                "%.2f), native SQLite %.1f ms, ratio %.2f (goal: within 2000 ms, ratio at most 1.5)\n",
                cOurs, cRead, cRead / cNative, cNative, cOurs / cNative);
    const double ro = median(refreshOurs), rn = median(refreshNative), ao = median(auditOurs), an = median(auditNative);
    std::printf("Refresh (one day's totals): ours %.1f ms, native SQLite %.1f ms, ratio %.2f (goal: within 2000 ms)\n",
                ro, rn, ro / rn);
    std::printf("Audit preparation: ours %.1f ms, native SQLite %.1f ms, ratio %.2f (goal: within 2000 ms)\n", ao,
                an, ao / an);
    std::printf("(checksum %.0f)\n", total);
    // Both limits must hold: 900 ms against a native 500 ms is within 2,000 ms but above 1.5 * 500
    // = 750, so it misses.
    bench::goal(dOurs <= 2000 && dOurs <= 1.5 * dNative);
    bench::goal(cOurs <= 2000 && cOurs <= 1.5 * cNative);
    // Refresh and audit are held to the time limit only; their ratios are printed for information.
    // The goal calls must come before goalMissed and goalsExit, which report on them.
    bench::goal(ro <= 2000 && ao <= 2000);
    std::printf("goals: %s\n", bench::goalMissed() ? "MISSED" : "met");
    return bench::goalsExit();
}
