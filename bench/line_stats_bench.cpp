// The stock line and group sales report and the cash sales statistics
// summary over a year of sales: 1,000,000 docket lines of 5,000 items filed
// in 20 stock lines of 10 groups each, in our tables (catalogue columns and
// index tags), read and laid out to the page list.
// Baseline: the very same statements, run by SQLite on native tables holding
// the same rows with indexes on the same columns, in the same run, and the
// same per-item work on their rows.  The report's two sums per item (value
// and items, then the items of the lines below zero) are taken from one
// read of the period on both sides (endofday/LineSalesReports.h says why);
// the figures equal the per-item statements', which the tests check.
// Prints each time and the ratio ours/native; the goal is each within 2 s
// and within 1.5 times the native time.
//
//   line_stats_bench [lines] [items]      (default 1000000 5000)
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/sql/Connection.h"
#include "endofday/LineSalesReports.h"
#include "endofday/SalesStatistics.h"
#include "sale_year_common.h"

#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>

using namespace brindle;

namespace {

using namespace saleyear;
using BenchClock = std::chrono::steady_clock;
// 2024 is a leap year, so the first day plus 365 is 31 December, the end date main passes to both
// reports.
const QDate kLineBenchFirstDay(2024, 1, 1);
constexpr int kBenchLines = 20;
constexpr int kGroupsPerLine = 10;

double lineBenchMs(BenchClock::time_point from)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - from).count();
}

// Together with groupOf this spreads the items evenly: item 247 goes to LINE7 (247 % 20) and G2
// (247 / 20 = 12, 12 % 10). The pair repeats every 200 items, so 5,000 items put 25 in each group.
QString lineOf(int i) { return QStringLiteral("LINE%1").arg(i % kBenchLines); }
QString groupOf(int i) { return QStringLiteral("G%1").arg((i / kBenchLines) % kGroupsPerLine); }

// Writes each row twice, once through our table classes and once into SQLite, from the same
// computed values, so both sides read equal data. A change to a value must reach both writes. The
// caller owns the returned handle and must close it.
sqlite3* buildLineYear(const QString& folder, int lineCount, int itemCount)
{
    sqlite3* db = nullptr;
    check(sqlite3_open((folder + "/native.db").toUtf8().constData(), &db), db, "open");
    exec(db, "CREATE TABLE SALESDET(COYCODE INTEGER, SLIPCOY TEXT, SLIPNO INTEGER, MATCODE TEXT, NOITEMS REAL, "
             "NETPRICE REAL, SALEDATE TEXT, CLICODE TEXT, PACKID TEXT, PACKITEMS REAL)");
    exec(db, "CREATE TABLE MATERIALS(COYCODE INTEGER, MATCODE TEXT, MATDESC TEXT, MATACTIVE INTEGER, STKLINE TEXT, "
             "STKGROUP TEXT)");
    exec(db, "CREATE TABLE STKLINE(COYCODE INTEGER, CNTRLCODE TEXT, STKDESC TEXT)");
    exec(db, "CREATE TABLE STCKGRP(COYCODE INTEGER, CNTRLCODE TEXT, STKGRP TEXT, GRPDESC TEXT)");
    exec(db, "CREATE TABLE JXCNTRL(COYCODE INTEGER, BUSNAME TEXT)");
    exec(db, "INSERT INTO JXCNTRL VALUES(1, 'Corner Shop')");
    // Used twice, to create the tables before loading and to reindex them afterwards. The names
    // must be ones the schema knows, since the lookup's result is dereferenced directly.
    const char* files[] = {"SalesDet.dbf", "Materials.DBF", "JXCntrl.DBF", "StkLine.dbf", "StckGrp.DBF"};
    for (const char* file : files)
        data::createCatalogueTable(folder, *data::schema::findTable(file), false);
    // One transaction spans all the native inserts; otherwise SQLite would commit each row on its
    // own, which would make the build far slower.
    exec(db, "BEGIN");
    {
        // The enclosing block ends the lives of these three small tables before the reindexing
        // further down.
        data::Table coy;
        coy.open(folder, "JXCntrl.DBF");
        coy.append();
        coy.field("COYCODE").setInteger(1);
        coy.field("BUSNAME").setString("Corner Shop");
        coy.post();
        data::Table lines, groups;
        lines.open(folder, "StkLine.dbf");
        groups.open(folder, "StckGrp.DBF");
        for (int l = 0; l < kBenchLines; ++l) {
            const QString code = lineOf(l);
            lines.append();
            lines.field("COYCODE").setInteger(1);
            lines.field("CNTRLCODE").setString(code);
            lines.field("STKDESC").setString("Line " + code);
            lines.post();
            exec(db, QStringLiteral("INSERT INTO STKLINE VALUES(1, '%1', 'Line %1')").arg(code));
            for (int g = 0; g < kGroupsPerLine; ++g) {
                const QString grp = QStringLiteral("G%1").arg(g);
                groups.append();
                groups.field("COYCODE").setInteger(1);
                groups.field("CNTRLCODE").setString(code);
                groups.field("STKGRP").setString(grp);
                groups.field("GRPDESC").setString("Group " + grp);
                groups.post();
                exec(db, QStringLiteral("INSERT INTO STCKGRP VALUES(1, '%1', '%2', 'Group %2')").arg(code, grp));
            }
        }
    }
    sqlite3_stmt* insItem = prepareInsert(db, "MATERIALS", 6);
    data::Table items;
    items.open(folder, "Materials.DBF", data::OpenMode::Exclusive);
    for (int i = 0; i < itemCount; ++i) {
        const QString code = QStringLiteral("ITEM%1").arg(i);
        const QString desc = QStringLiteral("Item number %1").arg(i);
        items.append();
        items.field("COYCODE").setInteger(1);
        items.field("MATCODE").setString(code);
        // Set on our side alone: the native MATERIALS table has no such column.
        items.field("MATCODECOY").setString(code + "-1");
        items.field("MATDESC").setString(desc);
        // Every tenth item is inactive. As 10 divides the 20 stock lines, the inactive items all
        // fall in LINE0 and LINE10, and LINE0 holds no active item.
        items.field("MATACTIVE").setInteger(i % 10 ? 1 : 0);
        items.field("STKLINE").setString(lineOf(i));
        items.field("STKGROUP").setString(groupOf(i));
        items.post();
        bindRow(insItem, [&](auto&& c) {
            c("COYCODE", qint64(1));
            c("MATCODE", code);
            c("MATDESC", desc);
            c("MATACTIVE", qint64(i % 10 ? 1 : 0));
            c("STKLINE", lineOf(i));
            c("STKGROUP", groupOf(i));
        });
        step(db, insItem);
    }
    items.close();
    sqlite3_stmt* insLine = prepareInsert(db, "SALESDET", 10);
    data::Table sales;
    sales.open(folder, "SalesDet.dbf", data::OpenMode::Exclusive);
    for (int n = 0; n < lineCount; ++n) {
        const QString code = QStringLiteral("ITEM%1").arg(int((qint64(n) * 7919) % itemCount));
        const QString slipCoy = QStringLiteral("%1-1").arg(1000 + n / 20);
        // Dates rise with the line number and spread over the year. The largest offset is 364,
        // which is 30 December, so every line lies inside the reported period.
        const QDate date = kLineBenchFirstDay.addDays(int(qint64(n) * 365 / lineCount));
        const double net = n % 53 == 0 ? -2.5 : n % 61 == 0 ? 0 : 1 + (n % 40) / 4.0;
        const QString cli = n % 97 == 0 ? QStringLiteral("SMITH") : QString();
        sales.append();
        sales.field("COYCODE").setInteger(1);
        sales.field("SLIPCOY").setString(slipCoy);
        sales.field("SLIPNO").setInteger(1000 + n / 20);
        sales.field("MATCODE").setString(code);
        sales.field("NOITEMS").setFloat(1);
        sales.field("NETPRICE").setFloat(net);
        sales.field("SALEDATE").setDate(date);
        sales.field("CLICODE").setString(cli);
        sales.post();
        bindRow(insLine, [&](auto&& c) {
            c("COYCODE", qint64(1));
            c("SLIPCOY", slipCoy);
            c("SLIPNO", qint64(1000 + n / 20));
            c("MATCODE", code);
            c("NOITEMS", 1.0);
            c("NETPRICE", net);
            c("SALEDATE", date);
            c("CLICODE", cli);
            c("PACKID", QString());
            c("PACKITEMS", 0.0);
        });
        step(db, insLine);
    }
    sales.close();
    // Both statements must be finalized before main closes the database, as sqlite3_close refuses
    // while a statement is still open.
    sqlite3_finalize(insItem);
    sqlite3_finalize(insLine);
    exec(db, "COMMIT");
    // The tags are built once all the rows are in and the tables have been closed.
    for (const char* file : files)
        data::cdx::reindexTable(folder, QString::fromLatin1(file), tagsOf(QString::fromLatin1(file)));
    indexLikeTags(db,
                  {{"SALESDET", "SalesDet.dbf"},
                   {"MATERIALS", "Materials.DBF"},
                   {"JXCNTRL", "JXCntrl.DBF"},
                   {"STKLINE", "StkLine.dbf"},
                   {"STCKGRP", "StckGrp.DBF"}},
                  {"COYCODE", "SLIPCOY", "MATCODE", "SALEDATE", "CNTRLCODE", "STKGROUP"});
    // Gathers the statistics SQLite's planner uses to choose among indexes, so it has to follow
    // both the load and the indexing.
    exec(db, "ANALYZE");
    return db;
}

// A NULL column comes back as a null pointer, which fromUtf8 turns into a null QString. The text
// is copied, so it outlives the next step of the statement.
QString columnText(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
}

// The line and group report's statements natively: the lines, the items
// once, the period's sums once, then each line's groups.
double lineGroupsNative(sqlite3* db, const QDate& from, const QDate& to)
{
    struct Sums {
        // refunds counts items, not money: it adds up the item numbers of lines with a net price
        // below zero, which are also included in items.
        double value = 0, items = 0, refunds = 0;
    };
    QHash<QString, Sums> sums;
    runNativeStatement<endofday::DayStatement>(db, endofday::PeriodItemSales::statement("SALESDET", 1, from, to), [&](sqlite3_stmt* st) {
        // Keyed in upper case to match the lookup below, so codes differing only in case share one
        // entry. A first sight of a code starts from zeros.
        Sums& s = sums[columnText(st, 0).toUpper()];
        const double net = sqlite3_column_double(st, 1), no = sqlite3_column_double(st, 2);
        s.value += net;
        s.items += no;
        if (net < 0)
            s.refunds += no;
    });
    struct Item {
        QString code, line, group;
    };
    std::vector<Item> items;
    runNativeStatement<endofday::DayStatement>(db, {"items", {"SELECT MATCODE, MATDESC, STKLINE, STKGROUP FROM MATERIALS", "WHERE COYCODE =:iCoyCode"}, {{"iCoyCode", 1}}},
                  [&](sqlite3_stmt* st) { items.push_back({columnText(st, 0), columnText(st, 2), columnText(st, 3)}); });
    // The stock lines are collected first, so this statement has finished before the group queries
    // run.
    QStringList lines;
    runNativeStatement<endofday::DayStatement>(db, {"lines", {"SELECT CNTRLCODE, STKDESC FROM STKLINE", "WHERE COYCODE =:iCoyCode"}, {{"iCoyCode", 1}}},
                  [&](sqlite3_stmt* st) { lines << columnText(st, 0); });
    double total = 0;
    for (const QString& line : lines)
        runNativeStatement<endofday::DayStatement>(db,
                      {"groups", {"SELECT STKGRP, GRPDESC FROM STCKGRP", "WHERE COYCODE =:iCoyCode", "AND CNTRLCODE =:sCntrlCode"},
                       {{"iCoyCode", 1}, {"sCntrlCode", line}}},
                      [&](sqlite3_stmt* st) {
                          const QString grp = columnText(st, 0);
                          for (const Item& it : items)
                              if (it.line.toUpper() == line.toUpper() && it.group.toUpper() == grp.toUpper()) {
                                  // value() returns zero sums for an item without sales and adds
                                  // no entry to the hash.
                                  const Sums s = sums.value(it.code.toUpper());
                                  // Skips items whose value rounds to zero cents, even if some
                                  // were sold: 0.004 becomes 0.4 and rounds to 0. An item with
                                  // value 12.5, 4 items and 1 refunded adds 15.5.
                                  if (qRound64(s.value * 100) != 0)
                                      total += s.value + s.items - s.refunds;
                              }
                      });
    return total;
}

// The cash statistics summary's statements natively: the period's
// counter-sale lines grouped by item, then the items' headings.
double statsSummaryNative(sqlite3* db, const endofday::SalesStatsRequest& q)
{
    QHash<QString, double> values;
    double total = 0;
    runNativeStatement<endofday::DayStatement>(db, endofday::salesStatsStatement(endofday::salesStatsForm("TSalesStatsAllSumForm"), q),
                  [&](sqlite3_stmt* st) { values[columnText(st, 1)] += sqlite3_column_double(st, 5); });
    QStringList codes = values.keys();
    // QHash keeps no order, so the codes are sorted to visit the items in code order.
    codes.sort();
    QHash<QString, int> active;
    runNativeStatement<endofday::DayStatement>(db, {"items", {"SELECT MATCODE, MATDESC, MATACTIVE FROM MATERIALS", "WHERE COYCODE =:iCoyCode"}, {{"iCoyCode", 1}}},
                  [&](sqlite3_stmt* st) { active.insert(columnText(st, 0), sqlite3_column_int(st, 2)); });
    for (const QString& code : codes)
        total += active.value(code) + values.value(code);
    return total + codes.size();
}

} // namespace

int main(int argc, char** argv)
{
    // The layout measures text: a GUI application without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable must be set
    // before it.
    QGuiApplication app(argc, argv);
    const int lineCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int itemCount = argc > 2 ? std::atoi(argv[2]) : 5000;
    // Declared before the connection, so it is destroyed after it: the folder is deleted only once
    // the connection is gone.
    QTemporaryDir dir;
    const QString folder = dir.path();
    std::printf("building %d lines of %d items in %d lines of %d groups...\n", lineCount, itemCount, kBenchLines,
                kGroupsPerLine);
    auto built = BenchClock::now();
    sqlite3* db = buildLineYear(folder, lineCount, itemCount);
    std::printf("built in %.1f s\n", lineBenchMs(built) / 1000);
    data::sql::Connection conn(folder);
    const QDate from = kLineBenchFirstDay, to(2024, 12, 31);
    bool met = true;
    // Hides the check function used while building, within main. It gathers results from both
    // sides so that the timed work has a visible use; the two sides are not compared here.
    double check = 0;
    // Both limits must hold, and one miss keeps met false for the rest of the run. 900 ms against
    // a native 500 ms fails, since 1.5 times native is 750 ms, though it is well within two
    // seconds.
    const auto report = [&](const char* name, double ours, double read, double native, int pages) {
        std::printf("%s: %d pages: ours %.1f ms (reading %.1f ms), native SQLite %.1f ms, ratio %.2f "
                    "(goal: within 2000 ms and a ratio within 1.5)\n",
                    name, pages, ours, read, native, ours / native);
        met = met && ours <= 2000 && ours <= 1.5 * native;
    };
    {
        auto a = BenchClock::now();
        const endofday::LineGroupData d =
            endofday::readLineGroupSales(conn, endofday::lineGroupMember(false), {1, from, to, {}, {}});
        const double read = lineBenchMs(a);
        const report::PageList pages = endofday::layOutLineGroupSales(d);
        // Measured from the same start as the reading time, so it covers reading and layout
        // together. The native time has no layout in it, so the ratio charges that work to our
        // side.
        const double ours = lineBenchMs(a);
        a = BenchClock::now();
        check += lineGroupsNative(db, from, to);
        report("line and group report", ours, read, lineBenchMs(a), pages.pageCount());
        for (const auto& l : d.lines)
            check += l.value;
    }
    {
        // One request serves both sides, so they cover the same company and dates.
        const endofday::SalesStatsRequest q{1, from, to};
        auto a = BenchClock::now();
        const endofday::SalesStatsData d =
            endofday::readSalesStats(conn, endofday::salesStatsForm("TSalesStatsAllSumForm"), q);
        const double read = lineBenchMs(a);
        const report::PageList pages = endofday::layOutSalesStats(d);
        const double ours = lineBenchMs(a);
        a = BenchClock::now();
        check += statsSummaryNative(db, q);
        report("cash statistics summary", ours, read, lineBenchMs(a), pages.pageCount());
        check += d.totalValue;
    }
    // Comes before the temporary folder, which holds native.db, is removed at the end of main.
    sqlite3_close(db);
    std::printf("(checksum %.0f)\n", check);
    // The exit code follows what benchGoal makes of the result: 0 when it returns true, otherwise
    // 1.
    return bench::benchGoal(met) ? 0 : 1;
}
