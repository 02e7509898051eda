// Posting 1,000 sales of 20 entries each through the counter session: the
// docket counter raised and the header written for each sale, then every
// entry looked up, written, its item's stock counters moved and the header's
// totals moved, each a locked step of the table layer.  Of the 20 entries,
// 17 are plain items, two are the two members of a multi-item set (the
// second completes the set and re-prices the first line) and one is a
// package of two components (confirmed; its components' counters moved and
// their lines written), so a sale is 22 lines.  Baseline: the same rows
// written to SQLite in WAL mode with synchronous=FULL, one transaction per
// sale (counter, header, per entry the item read, the line inserted, the
// item's counters and the header's totals updated; the set's price rows
// read and its first line re-priced; the package's components read, their
// counters moved and their lines inserted).  Prints the ratio of our time
// to SQLite's (target: at most 5; exits 1 when missed).  The two take turns
// of 100 sales each.
//
//   posting_bench [SALES] [--counter-only] [--flush]
//
// --counter-only posts the sales through the counter alone (no SQLite), for
// counting the system calls of a sale: the difference between the counts of
// two runs (strace -c -f) divided by the difference of their sales.
// --flush also flushes the tables a sale wrote to disk after each sale (the
// commit point a completed sale reaches), as SQLite's commit syncs.
#include "bench_smoke.h"
#include "counter_bench_common.h"
#include "pos/SaleEntry.h"

#include <QCoreApplication>

#include <cstring>

#include <sqlite3.h>

using namespace counterbench;
using namespace brindle;

namespace {

constexpr int kItems = 5000;
constexpr int kPlain = 17;   // plain entries of a sale; then SETA, SETB, PKG
constexpr double kTargetRatio = 5;   // our time over SQLite's, at most

int lineItem(int sale, int line) { return (sale * 37 + line * 101) % kItems; }

// The set: SETA and SETB, set 7 of 2 at 1.50 each, normal price 2.00.  The
// package PKG (6.00) holds CMPA × 2 and CMPB × 1.
const char* const kSetItems[] = {"SETA", "SETB"};
const char* const kComponents[] = {"CMPA", "CMPB"};
const double kComponentUnits[] = {2, 1};

// The package list answered "Confirm".
class ConfirmingDocuments : public pos::UnbuiltSaleDocuments {
public:
    bool showPackageList(const pos::PackageListRequest&) override { return true; }
};

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
}

struct SqliteShop {
    sqlite3* db = nullptr;
    sqlite3_stmt *raise = nullptr, *header = nullptr, *item = nullptr, *line = nullptr, *counters = nullptr,
                 *totals = nullptr, *priceRow = nullptr, *reprice = nullptr, *components = nullptr,
                 *component = nullptr;

    explicit SqliteShop(const QString& folder);
    ~SqliteShop();
    double run(int firstSale, int sales, int lines);
};

SqliteShop::SqliteShop(const QString& folder)
{
    sqlite3_open((folder + "/bench.sqlite").toUtf8().constData(), &db);
    exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    exec(db, "CREATE TABLE stkcntrl(coycode INTEGER, lastslipno REAL);"
             "INSERT INTO stkcntrl VALUES(1, 0);"
             "CREATE TABLE materials(coycode INTEGER, matcode TEXT, barcode TEXT, matdesc TEXT, matprice REAL,"
             " noitems REAL, itemsold REAL);"
             "CREATE INDEX mat_code ON materials(matcode); CREATE INDEX mat_bar ON materials(barcode);"
             "CREATE TABLE cshsales(coycode INTEGER, slipno REAL, slipcoy TEXT, slipdate TEXT, netamt REAL,"
             " gstamt REAL, cashier TEXT);"
             "CREATE INDEX cs_slipcoy ON cshsales(slipcoy);"
             "CREATE TABLE salesdet(trancount INTEGER PRIMARY KEY AUTOINCREMENT, coycode INTEGER, slipcoy TEXT,"
             " slipno INTEGER, matcode TEXT, saledesc TEXT, netprice REAL, gstamt REAL, noitems REAL,"
             " saledate TEXT, unitprice REAL, timestr TEXT);"
             "CREATE INDEX sd_slipcoy ON salesdet(slipcoy);"
             "CREATE TABLE rizavaspl(coycode INTEGER, prodcode TEXT, price1 REAL, break1 REAL, minstock REAL,"
             " autoorder INTEGER, rrp REAL);"
             "CREATE INDEX rz_prodcode ON rizavaspl(prodcode);"
             "CREATE TABLE stkitems(coycode INTEGER, stkcode TEXT, itemcode TEXT, itemcoy TEXT, itemdesc TEXT,"
             " itemstkd REAL, itemprice REAL);"
             "CREATE INDEX si_stkcode ON stkitems(stkcode);"
             "INSERT INTO materials VALUES(1, 'SETA', 'SETA', 'Set item A', 2.0, 1000, 0);"
             "INSERT INTO materials VALUES(1, 'SETB', 'SETB', 'Set item B', 2.0, 1000, 0);"
             "INSERT INTO materials VALUES(1, 'PKG', 'PKG', 'Package', 6.0, 1000, 0);"
             "INSERT INTO materials VALUES(1, 'CMPA', 'CMPA', 'Component A', 2.0, 1000, 0);"
             "INSERT INTO materials VALUES(1, 'CMPB', 'CMPB', 'Component B', 2.0, 1000, 0);"
             "INSERT INTO rizavaspl VALUES(1, 'SETA', 1.5, 2, 7, 1, 2.0);"
             "INSERT INTO rizavaspl VALUES(1, 'SETB', 1.5, 2, 7, 1, 2.0);"
             "INSERT INTO stkitems VALUES(1, 'PKG', 'CMPA', 'PACKAGE', 'Component A', 2, 3.0);"
             "INSERT INTO stkitems VALUES(1, 'PKG', 'CMPB', 'PACKAGE', 'Component B', 1, 3.0);");
    exec(db, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO materials VALUES(1, ?, ?, ?, ?, 1000, 0)", -1, &ins, nullptr);
    for (int i = 0; i < kItems; ++i) {
        sqlite3_bind_text(ins, 1, itemCode(i).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, barCode(i).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, QStringLiteral("Bench item %1").arg(i).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 4, itemPrice(i));
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(db, "COMMIT");

    auto prepare = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        return s;
    };
    raise = prepare("UPDATE stkcntrl SET lastslipno = lastslipno + 1 WHERE coycode = 1 RETURNING lastslipno");
    header = prepare("INSERT INTO cshsales VALUES(1, ?, ?, '2024-03-10', 0, 0, '101')");
    item = prepare("SELECT matdesc, matprice FROM materials WHERE matcode = ?");
    line = prepare("INSERT INTO salesdet(coycode, slipcoy, slipno, matcode, saledesc, netprice, gstamt,"
                                 " noitems, saledate, unitprice, timestr) VALUES(1, ?, ?, ?, ?, ?, ?, 1,"
                                 " '2024-03-10', ?, '9:00:00')");
    counters = prepare("UPDATE materials SET itemsold = itemsold + 1, noitems = noitems - 1"
                                     " WHERE matcode = ?");
    totals = prepare("UPDATE cshsales SET netamt = netamt + ?, gstamt = gstamt + ? WHERE slipcoy = ?");
    priceRow = prepare("SELECT price1, break1, minstock FROM rizavaspl WHERE prodcode = ?");
    reprice = prepare("UPDATE salesdet SET netprice = ?, gstamt = ? WHERE trancount = ?");
    components = prepare("SELECT itemcode, itemdesc, itemstkd, itemprice FROM stkitems WHERE stkcode = ?"
                         " AND itemcoy = 'PACKAGE'");
    component = prepare("INSERT INTO salesdet(coycode, slipcoy, slipno, matcode, saledesc, netprice, gstamt,"
                        " noitems, saledate, unitprice, timestr) VALUES(1, ?, ?, ?, ?, 0, 0, ?, '2024-03-10', ?, '')");
}

double SqliteShop::run(int firstSale, int sales, int lines)
{
    const auto start = Clock::now();
    for (int s = firstSale; s < firstSale + sales; ++s) {
        exec(db, "BEGIN");
        sqlite3_step(raise);
        const double slip = sqlite3_column_double(raise, 0);
        sqlite3_reset(raise);
        const QByteArray key = (QString::number(slip) + "-1").toUtf8();
        sqlite3_bind_double(header, 1, slip);
        sqlite3_bind_text(header, 2, key.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(header);
        sqlite3_reset(header);
        auto moveTotals = [&](double net, double gst) {
            sqlite3_bind_double(totals, 1, net);
            sqlite3_bind_double(totals, 2, gst);
            sqlite3_bind_text(totals, 3, key.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(totals);
            sqlite3_reset(totals);
        };
        auto moveCounters = [&](const QByteArray& code) {
            sqlite3_bind_text(counters, 1, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(counters);
            sqlite3_reset(counters);
        };
        // One entry: the item read, its line inserted (at the price given,
        // else its own), its counters and the header moved; the line's row.
        auto post = [&](const QByteArray& code, double priced) {
            sqlite3_bind_text(item, 1, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(item);
            const QByteArray desc(reinterpret_cast<const char*>(sqlite3_column_text(item, 0)));
            const double price = priced >= 0 ? priced : sqlite3_column_double(item, 1);
            sqlite3_reset(item);
            const double gst = price * 15 / 115;
            sqlite3_bind_text(line, 1, key.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(line, 2, slip);
            sqlite3_bind_text(line, 3, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 4, desc.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(line, 5, price);
            sqlite3_bind_double(line, 6, gst);
            sqlite3_bind_double(line, 7, price);
            sqlite3_step(line);
            sqlite3_reset(line);
            const sqlite3_int64 row = sqlite3_last_insert_rowid(db);
            moveCounters(code);
            moveTotals(price, gst);
            return row;
        };
        auto setPrice = [&](const QByteArray& code) {
            sqlite3_bind_text(priceRow, 1, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(priceRow);
            const double price = sqlite3_column_double(priceRow, 0);
            sqlite3_reset(priceRow);
            return price;
        };
        for (int l = 0; l < std::min(lines, kPlain); ++l)
            post(itemCode(lineItem(s, l)).toUtf8(), -1);
        // The set: the first member alone at its price; the second completes
        // the set, at the set price, and the first line is re-priced.
        setPrice(kSetItems[0]);
        const sqlite3_int64 first = post(kSetItems[0], -1);
        const double setUnit = setPrice(kSetItems[1]);
        sqlite3_bind_double(reprice, 1, setUnit);
        sqlite3_bind_double(reprice, 2, setUnit * 15 / 115);
        sqlite3_bind_int64(reprice, 3, first);
        sqlite3_step(reprice);
        sqlite3_reset(reprice);
        moveTotals(setUnit - 2.0, (setUnit - 2.0) * 15 / 115);
        post(kSetItems[1], setUnit);
        // The package, then its components' counters and lines.
        post("PKG", -1);
        sqlite3_bind_text(components, 1, "PKG", -1, SQLITE_STATIC);
        while (sqlite3_step(components) == SQLITE_ROW) {
            const QByteArray code(reinterpret_cast<const char*>(sqlite3_column_text(components, 0)));
            const QByteArray desc = "." + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(components, 1)));
            const double units = sqlite3_column_double(components, 2);
            const double price = sqlite3_column_double(components, 3);
            sqlite3_bind_text(item, 1, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(item);
            sqlite3_reset(item);
            moveCounters(code);
            sqlite3_bind_text(component, 1, key.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(component, 2, slip);
            sqlite3_bind_text(component, 3, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(component, 4, desc.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(component, 5, units);
            sqlite3_bind_double(component, 6, price / units);
            sqlite3_step(component);
            sqlite3_reset(component);
        }
        sqlite3_reset(components);
        exec(db, "COMMIT");
    }
    return millisSince(start);
}

SqliteShop::~SqliteShop()
{
    for (sqlite3_stmt* s : {raise, header, item, line, counters, totals, priceRow, reprice, components, component})
        sqlite3_finalize(s);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int sales = 1000;
    bool counterOnly = false;
    bool flush = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--counter-only") == 0)
            counterOnly = true;
        else if (std::strcmp(argv[i], "--flush") == 0)
            flush = true;
        else
            sales = std::atoi(argv[i]);
    }
    const int lines = kPlain + 3;
    Lane lane(kItems, true);
    for (const char* code : {"SETA", "SETB", "PKG", "CMPA", "CMPB"})
        lane.insert("Materials.DBF", {"COYCODE", "MATCODE", "MATCODECOY", "MATDESC", "MATPRICE", "MATACTIVE", "NOITEMS",
                                      "SUBGROUP"},
                    {1, code, QString(code) + "-1", code, QString(code) == "PKG" ? 6.0 : 2.0, 1, 1000.0,
                     QString(code) == "PKG" ? "PACKAGE" : ""});
    for (const char* code : kSetItems)
        lane.insert("rizavaspl.DBF", {"COYCODE", "PRODCODE", "AUTOORDER", "PRICE1", "BREAK1", "MINSTOCK", "RRP"},
                    {1, code, 1, 1.50, 2.0, 7.0, 2.0});
    for (int c = 0; c < 2; ++c)
        lane.insert("StkItems.dbf", {"COYCODE", "STKCODE", "ITEMCODE", "ITEMCOY", "EDITION", "ITEMDESC", "ITEMSTKD",
                                     "ITEMPRICE"},
                    {1, "PKG", kComponents[c], "PACKAGE", "PACK", kComponents[c], kComponentUnits[c], 3.0});
    ConfirmingDocuments confirming;
    pos::CounterSeams seams{lane.prompts, lane.display, lane.tenders, confirming, lane.stock};
    pos::CounterSession counter(*lane.paths, 1, false, seams);
    counter.FormActivate();
    if (!counter.bLoggedOn) {
        std::printf("the bench cashier could not log on\n");
        return 1;
    }
    pos::SaleEntry& entry = counter.entry();

    // The two run in turns of 100 sales, so a change in the machine's load
    // during the run falls on both alike.
    std::unique_ptr<SqliteShop> sqliteShop = counterOnly ? nullptr : std::make_unique<SqliteShop>(lane.dataDir);
    std::vector<std::unique_ptr<data::Table>> open;
    std::vector<data::Table*> written;
    if (flush)
        for (const QString& name : {pos::kDocketLineTable, pos::kDocketHeaderTable, pos::kStockControlTable,
                                    QStringLiteral("Materials.DBF")}) {
            open.push_back(std::make_unique<data::Table>());
            open.back()->open(lane.dataDir, name);
            written.push_back(open.back().get());
        }
    double ours = 0;
    double sqlite = 0;
    const int turn = 100;
    for (int first = 0; first < sales; first += turn) {
        const int count = std::min(turn, sales - first);
        const auto start = Clock::now();
        for (int s = first; s < first + count; ++s) {
            if (s > 0 && !counter.CreateNewSalesSlip())
                return 1;
            for (int l = 0; l < kPlain; ++l)
                entry.MatCodeEditChange(itemCode(lineItem(s, l)));
            for (const char* code : {"SETA", "SETB", "PKG"})
                entry.MatCodeEditChange(code);
            if (!written.empty())
                data::Table::flushTogether(written);
        }
        ours += millisSince(start);
        if (sqliteShop)
            sqlite += sqliteShop->run(first, count, lines);
    }
    // 17 plain lines, the two set lines at the set price, the package and
    // its two components.
    const auto check = counter.records().lines(counter.dCurrSlipNo);
    const int rows = lines + 2;
    if (int(check.size()) != rows || check[kPlain].netPrice != 1.50 || check[kPlain + 3].packId != "PKG") {
        std::printf("the last sale has %d lines, not %d as priced\n", int(check.size()), rows);
        return 1;
    }
    std::printf("%d sales of %d entries (%d lines: set members and a package among them) through the counter "
                "session: %.0f ms\n", sales, lines, rows, ours);
    if (!sqliteShop)
        return 0;
    std::printf("the same rows in SQLite (WAL, synchronous=FULL, one transaction a sale): %.0f ms\n", sqlite);
    const double ratio = ours / sqlite;
    std::printf("ratio counter / SQLite: %.2f (target at most %.0f: %s)%s\n", ratio, kTargetRatio,
                ratio <= kTargetRatio ? "met" : "MISSED", flush ? ", each sale flushed to disk" : "");
    return bench::benchGoal(ratio <= kTargetRatio) ? 0 : 1;
}
