// Posting 1,000 sales of 20 lines each through the counter session: the
// docket counter raised and the header written for each sale, then every
// line looked up, written, its item's stock counters moved and the header's
// totals moved, each a locked step of the table layer.  Baseline: the same
// rows written to SQLite in WAL mode with synchronous=FULL, one transaction
// per sale (counter, header, per line the item read, the line inserted,
// the item's counters and the header's totals updated).  Prints the ratio
// of our time to SQLite's (target: at most 1.5).  The two take turns of 100
// sales each.
//
//   posting_bench [SALES] [--counter-only] [--flush]
//
// --counter-only posts the sales through the counter alone (no SQLite), for
// counting the system calls of a sale: the difference between the counts of
// two runs (strace -c -f) divided by the difference of their sales.
// --flush also flushes the tables a sale wrote to disk after each sale (the
// commit point a completed sale reaches), as SQLite's commit syncs.
#include "counter_bench_common.h"
#include "pos/SaleEntry.h"

#include <QCoreApplication>

#include <cstring>

#include <sqlite3.h>

using namespace counterbench;
using namespace brindle;

namespace {

constexpr int kItems = 5000;

int lineItem(int sale, int line) { return (sale * 37 + line * 101) % kItems; }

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
                 *totals = nullptr;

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
             "CREATE INDEX sd_slipcoy ON salesdet(slipcoy);");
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
        for (int l = 0; l < lines; ++l) {
            const QByteArray code = itemCode(lineItem(s, l)).toUtf8();
            sqlite3_bind_text(item, 1, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(item);
            const QByteArray desc(reinterpret_cast<const char*>(sqlite3_column_text(item, 0)));
            const double price = sqlite3_column_double(item, 1);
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
            sqlite3_bind_text(counters, 1, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(counters);
            sqlite3_reset(counters);
            sqlite3_bind_double(totals, 1, price);
            sqlite3_bind_double(totals, 2, gst);
            sqlite3_bind_text(totals, 3, key.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(totals);
            sqlite3_reset(totals);
        }
        exec(db, "COMMIT");
    }
    return millisSince(start);
}

SqliteShop::~SqliteShop()
{
    for (sqlite3_stmt* s : {raise, header, item, line, counters, totals})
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
    const int lines = 20;
    Lane lane(kItems);
    pos::CounterSeams seams = lane.seams();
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
            for (int l = 0; l < lines; ++l)
                entry.MatCodeEditChange(itemCode(lineItem(s, l)));
            if (!written.empty())
                data::Table::flushTogether(written);
        }
        ours += millisSince(start);
        if (sqliteShop)
            sqlite += sqliteShop->run(first, count, lines);
    }
    const auto check = counter.records().lines(counter.dCurrSlipNo);
    if (int(check.size()) != lines) {
        std::printf("the last sale has %d lines, not %d\n", int(check.size()), lines);
        return 1;
    }
    std::printf("%d sales of %d lines through the counter session: %.0f ms\n", sales, lines, ours);
    if (!sqliteShop)
        return 0;
    std::printf("the same rows in SQLite (WAL, synchronous=FULL, one transaction a sale): %.0f ms\n", sqlite);
    std::printf("ratio counter / SQLite: %.2f (target at most 1.5)%s\n", ours / sqlite,
                flush ? ", each sale flushed to disk" : "");
    return 0;
}
