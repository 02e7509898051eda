// The stock report by lines and groups over 200,000 items: our read of the
// company's items (with the line and group headings, ordered and totalled)
// and the whole report laid out, against the same statement on a native
// SQLite twin of the item table with indexes on the tagged columns, read
// row by row and totalled the same way.  Prints the median of each and the
// ratio ours / native for the read.
#include "data/cdx/CdxTableIndex.h"
#include "report/ReportLayout.h"
#include "stockreports/StockListReport.h"

#include "stock_bench_common.h"

#include <QGuiApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace brindle;
using namespace stockbench;

namespace {

// Fills a temporary Materials table and a SQLite copy with the same computed items, then times the
// ordered, totalled list from each, and after that the whole report with its page layout. The
// generators depend on the row number alone, so the two stores are filled separately and still
// agree. Both stores must be filled and indexed before the timed loops start. The retail totals
// printed in the first run show whether both sides did the same work.
QString stockReportCode(int row) { return QString("C%1").arg((qint64(row) * 7919) % 1000003, 7, 10, QChar('0')); }
QString stockReportLine(int row) { return QString("L%1").arg((row + 1) % 20); }
QString stockReportGroup(int row) { return QString("G%1").arg((row + 1) % 7); }

// Walks the ordered rows once and adds up the retail value on the way, so the timing covers the
// sort, the reading of the columns and the total.
double nativeStockList(sqlite3* db)
{
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT * FROM materials WHERE coycode = ?1 ORDER BY stkline, stkgroup, matcode", -1, &s,
                             nullptr),
          db, "prepare");
    sqlite3_bind_int(s, 1, 1);
    double retail = 0;
    int rc;
    const int cols = sqlite3_column_count(s);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // Asks for each column as text and drops the result, so the native time includes fetching
        // whole rows and not just the two columns the total needs.
        for (int c = 0; c < cols; ++c)
            sqlite3_column_text(s, c);
        // Columns 18 and 13 are positions in SELECT *, so a changed column order in materials
        // would alter the total without raising an error.
        const double n = sqlite3_column_double(s, 18);
        // Zero and negative quantities add nothing to the total; with quantities of i % 20 - 3,
        // that leaves out four rows in twenty.
        if (n > 0)
            retail += n * sqlite3_column_double(s, 13);
    }
    sqlite3_finalize(s);
    return retail;
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to be set
    // first; offscreen lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    NoDialogs quiet;
    platform::setDialogs(&quiet);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    QTemporaryDir dir;
    const QString data = dir.path() + "/data";
    QDir().mkpath(data);
    createShopTables(data, {"JXCntrl.DBF", "Materials.DBF", "StkLine.dbf", "StckGrp.DBF"});
    {
        // The inner block ends the life of the exclusively opened table before reindexTable works
        // on the same files.
        data::Table t;
        t.open(data, "Materials.DBF", data::OpenMode::Exclusive);
        for (int i = 0; i < rows; ++i) {
            t.append();
            t.field("COYCODE").setInteger(1);
            t.field("MATCODE").setString(stockReportCode(i));
            t.field("MATCODECOY").setString(stockReportCode(i) + "-1");
            t.field("MATDESC").setString(QString("Item number %1 of the shop").arg(i));
            t.field("STKLINE").setString(stockReportLine(i));
            t.field("STKGROUP").setString(stockReportGroup(i));
            t.field("MATPRICE").setFloat(1 + i % 100);
            // Quantities run from -3 to 16 and prices from 1 to 100: row 5 has 2 items at 6 and
            // adds 12 to the retail total, while row 2 has -1 and adds nothing.
            t.field("NOITEMS").setFloat(i % 20 - 3);
            t.field("MATACTIVE").setInteger(1);
            t.post();
        }
    }
    data::cdx::reindexTable(data, "Materials", {"BARCODE", "COYCODE", "LINKCODE", "MATCODE", "MATCODECOY", "STKGROUP",
                                                "STOCKCODE", "SUPPCODE"});
    sqlite3* db = nullptr;
    check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
    // Must repeat the formulas of the fill loop above, or the two sides would time different data.
    buildNativeItems(db, rows, [](int i) {
        return NativeItem{1, stockReportCode(i), {}, QString("Item number %1 of the shop").arg(i), {},
                          double(1 + i % 100), 0, double(i % 20 - 3)};
    });
    // Matches stockReportLine and stockReportGroup as long as row i has rowid i + 1: row 19 gives
    // L0 there, and rowid 20 gives L0 here.
    check(sqlite3_exec(db, "UPDATE materials SET stkline = 'L' || (rowid % 20), stkgroup = 'G' || (rowid % 7)",
                       nullptr, nullptr, nullptr),
          db, "update");

    std::vector<double> ours, native, whole, layoutOnly;
    // Both reads alternate within each run, so a slow spell of the machine tends to touch both,
    // and the medians damp a single outlier such as a cold first run.
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        const stockreports::StockList list =
            stockreports::stockListRows(data, {1, stockreports::StockListLayout::ByLinesAndGroups, false, true});
        ours.push_back(millisSince(start));
        start = Clock::now();
        const double retail = nativeStockList(db);
        native.push_back(millisSince(start));
        if (run == 0)
            std::printf("rows %zu, retail %.2f (native %.2f)\n", list.rows.size(),
                        double(list.totals.retailCents) / 100.0, retail);
    }
    for (int run = 0; run < 2; ++run) {
        // Two clocks share one end point: start also covers building the report from the data,
        // while layoutStart leaves only the page layout.
        const auto start = Clock::now();
        report::Report r =
            stockreports::stockListReport(data, {1, stockreports::StockListLayout::ByLinesAndGroups, false, true});
        const auto layoutStart = Clock::now();
        const report::PageList pages = report::layoutReport(r);
        whole.push_back(millisSince(start));
        layoutOnly.push_back(millisSince(layoutStart));
        if (run == 0)
            std::printf("pages %d\n", pages.pageCount());
    }
    std::printf("stock report rows of %d items: ours %.1f ms, native %.1f ms, ratio %.2f; whole report laid out %.1f ms "
                "(of which laying out the pages %.1f ms)\n",
                rows, median(ours), median(native), median(ours) / median(native), median(whole), median(layoutOnly));
    sqlite3_close(db);
    // Unregisters quiet while it still exists, as it is a local of main.
    platform::setDialogs(nullptr);
    return 0;
}
