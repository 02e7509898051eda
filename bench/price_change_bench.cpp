// The percentage price change over one company's 200,000 items (beside
// 50,000 of another company): every row changed in its own locked step
// (lock, fresh read, four price columns, write), the table flushed at the
// end.  Baseline: the same change as one UPDATE over the company's rows of
// a native SQLite table (WAL, synchronous=FULL, an index on each tagged
// column) in one transaction, in the same process.  Prints both times, the
// ratio (ours / baseline) and whether ours stays within 10 s.
//
//   taskset -c 2,3 price_change_bench [items of company 1] [items of company 2]
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "stock/PriceChange.h"
#include "stock_bench_common.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "item_bench_common.h"

using namespace brindle;
using namespace stockbench;
using itembench::barOf;
using itembench::codeOf;
using itembench::companyOf;
using itembench::descOf;

namespace {

double benchPrice(int i) { return 1 + (i % 997) / 10.0; }
double benchBuy(int i) { return i % 5 == 0 ? 0 : 0.5 + (i % 331) / 10.0; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows1 = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rows2 = argc > 2 ? std::atoi(argv[2]) : 50000;
    const int total = rows1 + rows2;
    QTemporaryDir dir;
    const QString data = dir.path() + "/data";
    QDir().mkpath(data);
    createShopTables(data, {"JXCntrl.DBF", "Materials.DBF"});
    {
        data::Table t;
        t.open(data, "Materials.DBF", data::OpenMode::Exclusive);
        for (int i = 0; i < total; ++i) {
            const int coy = companyOf(i, rows1, rows2);
            itembench::appendItemKeys(t, i, coy);
            t.field("MATPRICE").setFloat(benchPrice(i));
            t.field("MATCOST").setFloat(benchPrice(i) * 0.8);
            t.field("MATBUY").setFloat(benchBuy(i));
            t.field("RETURNED").setFloat(benchPrice(i) * 0.9);
            t.field("MATACTIVE").setInteger(1);
            t.post();
        }
    }
    data::cdx::reindexTable(data, "Materials", {"BARCODE", "COYCODE", "LINKCODE", "MATCODE", "MATCODECOY",
                                                "STKGROUP", "STOCKCODE", "SUPPCODE"});

    sqlite3* db = nullptr;
    check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db,
          "pragma");
    buildNativeItems(db, total, [rows1, rows2](int i) {
        return NativeItem{companyOf(i, rows1, rows2), codeOf(i), barOf(i), descOf(i), {}, benchPrice(i),
                          benchBuy(i), 0};
    });
    check(sqlite3_exec(db, "UPDATE materials SET matcost = matprice * 0.8, returned = matprice * 0.9", nullptr,
                       nullptr, nullptr),
          db, "fill");

    auto t0 = Clock::now();
    const stock::PriceChangeResult r = stock::changePrices(data, 1, 12.5, stock::PriceCoverage::AllPrices);
    const double ours = millisSince(t0);
    if (!r.ok) {
        std::fprintf(stderr, "price change failed: %s\n", qPrintable(r.error));
        return 1;
    }

    t0 = Clock::now();
    check(sqlite3_exec(db,
                       "BEGIN; UPDATE materials SET"
                       " matbuy = CASE WHEN matbuy = 0 THEN 0 ELSE matbuy + matbuy * 12.5 / 100 END,"
                       " matcost = CASE WHEN matcost = 0 THEN 0 ELSE matcost + matcost * 12.5 / 100 END,"
                       " matprice = CASE WHEN matprice = 0 THEN 0 ELSE matprice + matprice * 12.5 / 100 END,"
                       " returned = CASE WHEN returned = 0 THEN 0 ELSE returned + returned * 12.5 / 100 END"
                       " WHERE coycode = 1; COMMIT",
                       nullptr, nullptr, nullptr),
          db, "update");
    const double native = millisSince(t0);
    const int nativeRows = sqlite3_changes(db);
    sqlite3_close(db);

    std::printf("rows changed: ours %d, native %d%s\n", r.rowsChanged, nativeRows,
                r.rowsChanged == nativeRows ? "" : "  (MISMATCH)");
    std::printf("percentage change over %d items of one company (%d of another): ours %.0f ms, native SQLite"
                " %.0f ms, ratio %.2f (target <= 2.00)\n",
                rows1, rows2, ours, native, ours / native);
    std::printf("within 10 s: %s\n", bench::goal(ours <= 10000) ? "yes" : "no");
    return bench::goalsExit();
}
