// The item sales summary and the detailed item sales report over a year of
// sales: 1,000,000 docket lines of 5,000 items in our tables (catalogue
// columns and index tags), read and laid out to the page list.
// Baseline: the reports' statements as the report forms run them (the main
// statement ordered by code and date, then per item the header look-up and,
// for the summary, the item's lines and their sum), run by SQLite on native
// tables holding the same rows with indexes on the same columns, in the same
// run; ours reads the year once through the date tag.  Prints each time and
// the ratio ours/native; the goal is the summary within 3 s (run it on two
// cores: taskset -c 2,3); the detailed report, some 20,000 pages, is shown
// beside it.  Then the sales graphs' item and stock line charts redrawn over
// 60 days against the charts' statements natively; goal: each redraw within
// 100 ms.
//
//   item_sales_bench [lines] [items] [charts]   (default 1000000 5000; "charts": the graphs alone)
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/sql/Connection.h"
#include "endofday/ItemSalesReports.h"
#include "endofday/ReportFrame.h"
#include "endofday/SalesCharts.h"
#include "sale_year_common.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>

using namespace brindle;

namespace {

using namespace saleyear;
using Clock = std::chrono::steady_clock;
const QDate kBenchFirstDay(2024, 1, 1);

double benchMs(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

QString itemCodeOf(int i) { return QStringLiteral("ITEM%1").arg(i); }
// The items stand in 20 stock lines.
QString lineCodeOf(int i) { return QStringLiteral("LINE%1").arg(i % 20); }

sqlite3* buildSales(const QString& folder, int lineCount, int itemCount)
{
    sqlite3* db = nullptr;
    check(sqlite3_open((folder + "/native.db").toUtf8().constData(), &db), db, "open");
    exec(db, "CREATE TABLE SALESDET(COYCODE INTEGER, SLIPCOY TEXT, MATCODE TEXT, NOITEMS REAL, NETPRICE REAL, "
             "SALEDATE TEXT, CASHOUT REAL, SALEDESC TEXT, PACKITEMS REAL, GSTAMT REAL, SLIPNO INTEGER, PACKID TEXT)");
    exec(db, "CREATE TABLE MATERIALS(COYCODE INTEGER, MATCODE TEXT, MATDESC TEXT, SUPPCODE TEXT, MATACTIVE INTEGER, "
             "BARCODE TEXT, MATCODECOY TEXT, STKLINE TEXT)");
    exec(db, "CREATE TABLE JXCNTRL(COYCODE INTEGER, BUSNAME TEXT, GSTENABLED INTEGER, GSTPERCENT REAL)");
    exec(db, "INSERT INTO JXCNTRL VALUES(1, 'Corner Shop', 1, 15)");
    for (const char* file : {"SalesDet.dbf", "Materials.DBF", "JXCntrl.DBF"})
        data::createCatalogueTable(folder, *data::schema::findTable(file), false);
    exec(db, "BEGIN");
    {
        data::Table coy;
        coy.open(folder, "JXCntrl.DBF");
        coy.append();
        coy.field("COYCODE").setInteger(1);
        coy.field("BUSNAME").setString("Corner Shop");
        coy.post();
    }
    sqlite3_stmt* insItem = prepareInsert(db, "MATERIALS", 8);
    data::Table items;
    items.open(folder, "Materials.DBF", data::OpenMode::Exclusive);
    for (int i = 0; i < itemCount; ++i) {
        const QString code = itemCodeOf(i);
        const QString coyKey = code + QStringLiteral("-1");
        const QString desc = QStringLiteral("Item number %1").arg(i);
        items.append();
        items.field("COYCODE").setInteger(1);
        items.field("MATCODE").setString(code);
        items.field("MATCODECOY").setString(coyKey);
        items.field("MATDESC").setString(desc);
        items.field("SUPPCODE").setString("SUP");
        items.field("MATACTIVE").setInteger(i % 10 ? 1 : 0);
        items.field("STKLINE").setString(lineCodeOf(i));
        items.post();
        bindRow(insItem, [&](auto&& c) {
            c("COYCODE", qint64(1));
            c("MATCODE", code);
            c("MATDESC", desc);
            c("SUPPCODE", QStringLiteral("SUP"));
            c("MATACTIVE", qint64(i % 10 ? 1 : 0));
            c("BARCODE", QString());
            c("MATCODECOY", coyKey);
            c("STKLINE", lineCodeOf(i));
        });
        step(db, insItem);
    }
    items.close();
    sqlite3_stmt* insLine = prepareInsert(db, "SALESDET", 12);
    data::Table lines;
    lines.open(folder, "SalesDet.dbf", data::OpenMode::Exclusive);
    for (int n = 0; n < lineCount; ++n) {
        const QString code = itemCodeOf(int((qint64(n) * 7919) % itemCount));
        const QString slipCoy = QStringLiteral("%1-1").arg(1000 + n / 20);
        const QDate date = kBenchFirstDay.addDays(int(qint64(n) * 365 / lineCount));
        const double net = n % 53 == 0 ? -2.5 : n % 61 == 0 ? 0 : 1 + (n % 40) / 4.0;
        lines.append();
        lines.field("COYCODE").setInteger(1);
        lines.field("SLIPCOY").setString(slipCoy);
        lines.field("MATCODE").setString(code);
        lines.field("NOITEMS").setFloat(1);
        lines.field("NETPRICE").setFloat(net);
        lines.field("SALEDATE").setDate(date);
        lines.field("SLIPNO").setInteger(1000 + n / 20);
        lines.post();
        bindRow(insLine, [&](auto&& c) {
            c("COYCODE", qint64(1));
            c("SLIPCOY", slipCoy);
            c("MATCODE", code);
            c("NOITEMS", 1.0);
            c("NETPRICE", net);
            c("SALEDATE", date);
            c("CASHOUT", 0.0);
            c("SALEDESC", QString());
            c("PACKITEMS", 0.0);
            c("GSTAMT", 0.0);
            c("SLIPNO", qint64(1000 + n / 20));
            c("PACKID", QString());
        });
        step(db, insLine);
    }
    lines.close();
    sqlite3_finalize(insItem);
    sqlite3_finalize(insLine);
    exec(db, "COMMIT");
    for (const char* file : {"SalesDet.dbf", "Materials.DBF", "JXCntrl.DBF"})
        data::cdx::reindexTable(folder, QString::fromLatin1(file), tagsOf(QString::fromLatin1(file)));
    // The tags on the columns the reports read.
    indexLikeTags(db, {{"SALESDET", "SalesDet.dbf"}, {"MATERIALS", "Materials.DBF"}, {"JXCNTRL", "JXCntrl.DBF"}},
                  {"COYCODE", "SLIPCOY", "MATCODE", "SALEDATE", "MATCODECOY", "BARCODE", "STKLINE"});
    // Our MATCODE tag also answers the case-blind code conditions; SQLite's
    // twin of that is an index on the upper-cased code.
    exec(db, "CREATE INDEX SALESDET_UPPER_MATCODE ON SALESDET(UPPER(MATCODE))");
    exec(db, "ANALYZE");
    return db;
}

// The member's statements as the report form runs them, natively: the main
// statement, then per item code the header look-up (code, then contains)
// and, for the summary, the item's lines and their sum.
double runMemberNative(sqlite3* db, const endofday::ItemSalesMember& m, const endofday::ItemSalesRequest& q)
{
    const bool summary = m.totals == endofday::ItemTotals::Summary;
    const endofday::DayStatement main{
        "main",
        {"SELECT * FROM SALESDET S", "WHERE S.COYCODE =:iCoyCode", "AND (S.SALEDATE BETWEEN :StartDate AND :EndDate)",
         "ORDER BY S.MATCODE, S.SALEDATE"},
        {{"iCoyCode", q.coyCode}, {"StartDate", q.from.value_or(QDate(1900, 1, 1))}, {"EndDate", q.to}}};
    const QString lookupCodeLine = summary ? "AND MATCODE =:sMatCode" : "AND upper(MATCODE) = upper(:sMatCode)";
    QStringList codes;
    double sum = 0;
    runNativeStatement<endofday::DayStatement>(db, main, [&](sqlite3_stmt* st) {
        const QString code = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        if (codes.isEmpty() || codes.back() != code)
            codes << code;
        sum += sqlite3_column_double(st, 4);
    });
    const std::vector<std::pair<QString, QVariant>> base = {
        {"iCoyCode", q.coyCode}, {"BegDate", q.from.value_or(QDate(1900, 1, 1))}, {"EndDate", q.to}};
    for (const QString& code : codes) {
        auto params = base;
        params.emplace_back("sMatCode", code);
        int found = 0;
        runNativeStatement<endofday::DayStatement>(db,
                       {"item",
                        {"SELECT MATDESC, SUPPCODE, MATACTIVE FROM MATERIALS", "WHERE COYCODE =:iCoyCode",
                         lookupCodeLine},
                        params},
                       [&](sqlite3_stmt*) { ++found; });
        if (!found) {
            auto like = base;
            like.emplace_back("sMatCode", "%" + code + "%");
            runNativeStatement<endofday::DayStatement>(db,
                           {"item",
                            {"SELECT MATDESC, SUPPCODE, MATACTIVE FROM MATERIALS", "WHERE COYCODE =:iCoyCode",
                             "AND UPPER(MATCODE) LIKE UPPER(:sMatCode)"},
                            like},
                           [&](sqlite3_stmt*) { ++found; });
        }
        if (!summary)
            continue;
        const QStringList where = {"WHERE COYCODE =:iCoyCode", "AND UPPER(MATCODE) = UPPER(:sMatCode)",
                                   "AND (SALEDATE BETWEEN :BegDate AND :EndDate)"};
        runNativeStatement<endofday::DayStatement>(db, {"rows", QStringList{"SELECT MATCODE, NETPRICE, NOITEMS FROM SALESDET"} + where, params},
                       [&](sqlite3_stmt* st) { sum += sqlite3_column_double(st, 2); });
        runNativeStatement<endofday::DayStatement>(db, {"sum", QStringList{"SELECT SUM(NETPRICE) FROM SALESDET"} + where, params},
                       [&](sqlite3_stmt* st) { sum += sqlite3_column_double(st, 0); });
    }
    return sum + codes.size();
}

} // namespace

int main(int argc, char** argv)
{
    // The layout measures text: a GUI application without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int lineCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int itemCount = argc > 2 ? std::atoi(argv[2]) : 5000;
    QTemporaryDir dir;
    const QString folder = dir.path();
    std::printf("building %d lines of %d items...\n", lineCount, itemCount);
    auto built = Clock::now();
    sqlite3* db = buildSales(folder, lineCount, itemCount);
    std::printf("built in %.1f s\n", benchMs(built) / 1000);
    data::sql::Connection conn(folder);
    const endofday::ItemSalesRequest q{1, std::nullopt, QDate(2024, 12, 31), std::nullopt};
    bool met = true;
    double check = 0;
    // "charts" as the third argument measures the sales graphs alone.
    const bool chartsOnly = argc > 3 && QLatin1String(argv[3]) == QLatin1String("charts");
    for (const char* form : {"TSaleSummaryReportForm", "TSaleReportForm"}) {
        if (chartsOnly)
            break;
        const endofday::ItemSalesMember& m = endofday::itemSalesMember(form);
        auto a = Clock::now();
        const endofday::ItemSalesData d = endofday::readItemSales(conn, folder, m, q);
        const double read = benchMs(a);
        const report::PageList pages = endofday::layOutItemSales(d);
        const double ours = benchMs(a);
        a = Clock::now();
        check += runMemberNative(db, m, q);
        const double native = benchMs(a);
        check += d.value + pages.pageCount();
        const bool summary = m.totals == endofday::ItemTotals::Summary;
        std::printf("%s: %zu items, %d pages: ours %.1f ms (reading %.1f ms), native SQLite %.1f ms, ratio %.2f%s\n",
                    form, d.groups.size(), pages.pageCount(), ours, read, native, ours / native,
                    summary ? " (goal: within 3000 ms)" : "");
        if (summary)
            met = met && ours <= 3000;
    }
    // The sales graphs: the item chart and the stock line chart redrawn over
    // 60 days, as typing a code or moving the navigator does, against the
    // same statement run natively (the fold per day is ours alone).
    endofday::SalesChartModel charts(folder, 1);
    // The graphs' navigators also step through the cashiers and the lines.
    for (const char* file : {"Vuxpword.DBF", "StkLine.dbf"})
        data::createCatalogueTable(folder, *data::schema::findTable(file), false);
    {
        data::Table lines;
        lines.open(folder, "StkLine.dbf");
        for (int l = 0; l < 20; ++l)
            lines.appendRow([&](data::Table& t) {
                t.field("COYCODE").setInteger(1);
                t.field("CNTRLCODE").setString(lineCodeOf(l));
                t.field("STKCOY").setString(lineCodeOf(l) + QStringLiteral("-1"));
            });
    }
    charts.start(QDate(2024, 7, 1));
    const struct {
        endofday::SalesChart chart;
        const char* name;
    } chartRuns[] = {{endofday::SalesChart::Item, "Item chart"}, {endofday::SalesChart::Line, "Stock line chart"}};
    for (const auto& run : chartRuns) {
        std::vector<double> ours, native;
        for (int k = 0; k < 9; ++k) {
            const QString code = run.chart == endofday::SalesChart::Item ? itemCodeOf(k * 37 % itemCount)
                                                                           : lineCodeOf(k);
            auto a = Clock::now();
            charts.select(run.chart, code);
            ours.push_back(benchMs(a));
            check += double(charts.series(run.chart).size());
            a = Clock::now();
            runNativeStatement<endofday::DayStatement>(db, endofday::salesChartStatement(run.chart, 1, code, charts.from(), charts.to()),
                           [&](sqlite3_stmt* st) { check += sqlite3_column_double(st, 1); });
            native.push_back(benchMs(a));
        }
        const double o = median(ours), n = median(native);
        std::printf("%s, 60 days redrawn: ours %.1f ms, native SQLite %.1f ms, ratio %.2f (goal: within 100 ms)\n",
                    run.name, o, n, o / n);
        met = met && o <= 100;
    }
    sqlite3_close(db);
    std::printf("(checksum %.0f)\n", check);
    return bench::benchGoal(met) ? 0 : 1;
}
