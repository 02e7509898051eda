// Supplier order receiving at shop scale.
//
// A company of 200,000 items.  Timed:
// 1. 1,000 line saves of the line screen on one order, each receiving part
//    of what it orders: OrderPosting::saveLine locks and re-reads the order
//    row, locks and re-reads the item, appends the line, posts the item's
//    new on hand and on order and the order's value (the three writes of
//    one save);
// 2. "Fullfilled" of that 1,000-line order: each line locked and re-read,
//    its item found by the identity the line keeps (one look-up of the
//    item's key) and locked, the line and the item posted, then the order
//    closed.
// Baseline: the same reads and writes in a native SQLite database (WAL,
// synchronous=NORMAL: like our writes, a commit reaches the file at once
// but not the disk), one BEGIN IMMEDIATE ... COMMIT per save and per
// received line, with indexes on the keys our tags give.
//
// Prints the times, the slowest save, the ratios (ours / SQLite) and whether
// each save stays within 20 ms and each ratio within 2; exits 2 when one of
// those goals is missed (1 when a step fails).  Run it pinned:
//
//   taskset -c 2,3 order_receiving_bench [items] [lines]
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "purchasing/OrderContext.h"
#include "purchasing/OrderPosting.h"
#include "purchasing/SupplierOrders.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "item_bench_common.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace brindle;
using Clock = std::chrono::steady_clock;

namespace {

using itembench::check;
using itembench::codeOf;
using itembench::descOf;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The item the n-th line orders: spread over the whole file.
int itemOfLine(int n, int items) { return int((qint64(n) * 7919) % items); }

struct OrderBenchShop {
    QTemporaryDir dir;
    QString data;
    sqlite3* db = nullptr;

    explicit OrderBenchShop(int items)
    {
        data = dir.path() + "/data";
        QDir().mkpath(data);
        for (const char* t : {"JXCntrl.DBF", "Materials.DBF", "JXSupp.DBF", "StkOrder.DBF", "OrdDetail.dbf"})
            data::createCatalogueTable(data, *data::schema::findTable(t), false);
        itembench::addCompanyRow(data, 1, "Big Shop");
        {
            data::Table t;
            t.open(data, "Materials.DBF", data::OpenMode::Exclusive);
            for (int i = 0; i < items; ++i) {
                t.append();
                t.field("COYCODE").setInteger(1);
                t.field("MATCODE").setString(codeOf(i));
                t.field("MATCODECOY").setString(codeOf(i) + "-1");
                t.field("MATDESC").setString(descOf(i));
                t.field("SUPPCODE").setString("ACME");
                t.field("NOITEMS").setFloat(i % 20);
                t.field("MATBUY").setFloat(2.0);
                t.field("MATPRICE").setFloat(4.0);
                t.field("MATACTIVE").setInteger(1);
                t.post();
            }
        }
        data::cdx::reindexTable(data, "Materials", {"BARCODE", "COYCODE", "MATCODE", "MATCODECOY", "SUPPCODE"});
        purchasing::SupplierOrder o;
        o.coyCode = "1";
        o.orderNo = "7";
        o.ordCoyNo = "7-1";
        o.suppCode = "ACME";
        purchasing::SupplierOrders(data, 1).appendOrder(o);

        check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
        check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db,
              "pragma");
        check(sqlite3_exec(db,
                           "CREATE TABLE materials(coycode INTEGER, matcode TEXT, matcodecoy TEXT, barcode TEXT,"
                           " matdesc TEXT, suppcode TEXT, noitems REAL, itemstock REAL, matbuy REAL,"
                           " matprice REAL, matactive INTEGER);"
                           "CREATE TABLE stkorder(coycode TEXT, orderno TEXT, ordcoyno TEXT, suppcode TEXT,"
                           " ordamount REAL, sent INTEGER, status INTEGER);"
                           "CREATE TABLE orddetail(coycode REAL, ordnum TEXT, ordnocoy TEXT, suppcode TEXT,"
                           " stockno TEXT, linedesc TEXT, lineunits REAL, ordprov REAL, unitchar REAL,"
                           " lineamt REAL, netamt REAL, lineitem TEXT);"
                           "INSERT INTO stkorder VALUES('1', '7', '7-1', 'ACME', 0, 0, 0);",
                           nullptr, nullptr, nullptr),
              db, "create");
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_stmt* ins = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO materials VALUES(1, ?1, ?2, '', ?3, 'ACME', ?4, 0, 2.0, 4.0, 1)", -1,
                                 &ins, nullptr),
              db, "prepare");
        for (int i = 0; i < items; ++i) {
            const QByteArray code = codeOf(i).toUtf8(), key = (codeOf(i) + "-1").toUtf8(),
                             desc = descOf(i).toUtf8();
            sqlite3_bind_text(ins, 1, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, key.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, desc.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 4, i % 20);
            check(sqlite3_step(ins), db, "insert");
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        for (const char* s : {"CREATE INDEX m_matcode ON materials(matcode)",
                              "CREATE INDEX m_barcode ON materials(barcode)",
                              "CREATE INDEX m_coycode ON materials(coycode)",
                              "CREATE UNIQUE INDEX m_key ON materials(matcodecoy)",
                              "CREATE INDEX o_key ON stkorder(ordcoyno)",
                              "CREATE INDEX d_key ON orddetail(ordnocoy)"})
            check(sqlite3_exec(db, s, nullptr, nullptr, nullptr), db, "index");
    }
    ~OrderBenchShop() { sqlite3_close(db); }
};

struct Prepared {
    sqlite3* db;
    sqlite3_stmt* s = nullptr;
    Prepared(sqlite3* d, const char* sql) : db(d) { check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, sql); }
    ~Prepared() { sqlite3_finalize(s); }
    void text(int i, const QByteArray& v) { sqlite3_bind_text(s, i, v.constData(), -1, SQLITE_TRANSIENT); }
    void number(int i, double v) { sqlite3_bind_double(s, i, v); }
    bool row() { return sqlite3_step(s) == SQLITE_ROW; }
    void run()
    {
        check(sqlite3_step(s), db, "step");
        sqlite3_reset(s);
    }
    void done() { sqlite3_reset(s); }
};

void exec(sqlite3* db, const char* sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// The native saves; returns the slowest save's seconds.
double sqliteSaves(sqlite3* db, int lines, int items)
{
    Prepared order(db, "SELECT ordamount, sent, status FROM stkorder WHERE ordcoyno = '7-1'");
    Prepared item(db, "SELECT noitems, itemstock FROM materials WHERE matcodecoy = ?1");
    Prepared line(db, "INSERT INTO orddetail VALUES(1, '7', '7-1', 'ACME', ?1, ?2, 10, 4, 2.0, 20.0, 4.0, 'S')");
    Prepared setItem(db, "UPDATE materials SET noitems = ?1, itemstock = ?2 WHERE matcodecoy = ?3");
    Prepared setOrder(db, "UPDATE stkorder SET ordamount = ?1 WHERE ordcoyno = '7-1'");
    double slowest = 0;
    for (int n = 0; n < lines; ++n) {
        const auto start = Clock::now();
        const int i = itemOfLine(n, items);
        const QByteArray key = (codeOf(i) + "-1").toUtf8(), code = codeOf(i).toUtf8();
        exec(db, "BEGIN IMMEDIATE");
        order.row();
        const double amount = sqlite3_column_double(order.s, 0);
        order.done();
        item.text(1, key);
        item.row();
        const double onHand = sqlite3_column_double(item.s, 0), onOrder = sqlite3_column_double(item.s, 1);
        item.done();
        line.text(1, code);
        line.text(2, descOf(i).toUtf8());
        line.run();
        setItem.number(1, onHand + 4);
        setItem.number(2, onOrder + 6);
        setItem.text(3, key);
        setItem.run();
        setOrder.number(1, amount + 20);
        setOrder.run();
        exec(db, "COMMIT");
        slowest = std::max(slowest, secondsSince(start));
    }
    return slowest;
}

void sqliteFulfil(sqlite3* db)
{
    Prepared lines(db, "SELECT rowid FROM orddetail WHERE ordnocoy = '7-1'");
    Prepared line(db, "SELECT stockno, lineunits, ordprov FROM orddetail WHERE rowid = ?1");
    // "+coycode": the item is found through the code's index, as our MATCODE
    // tag finds it (without statistics SQLite would walk the company's index).
    Prepared item(db, "SELECT noitems, itemstock, rowid FROM materials WHERE matcode = ?1 AND +coycode = 1");
    Prepared setLine(db, "UPDATE orddetail SET ordprov = lineunits WHERE rowid = ?1");
    Prepared setItem(db, "UPDATE materials SET noitems = ?1, itemstock = ?2 WHERE rowid = ?3");
    std::vector<sqlite3_int64> rows;
    while (lines.row())
        rows.push_back(sqlite3_column_int64(lines.s, 0));
    lines.done();
    for (sqlite3_int64 r : rows) {
        exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int64(line.s, 1, r);
        line.row();
        const QByteArray code(reinterpret_cast<const char*>(sqlite3_column_text(line.s, 0)));
        const double outstanding = sqlite3_column_double(line.s, 1) - sqlite3_column_double(line.s, 2);
        line.done();
        item.text(1, code);
        item.row();
        const double onHand = sqlite3_column_double(item.s, 0), onOrder = sqlite3_column_double(item.s, 1);
        const sqlite3_int64 itemRow = sqlite3_column_int64(item.s, 2);
        item.done();
        sqlite3_bind_int64(setLine.s, 1, r);
        setLine.run();
        setItem.number(1, onHand + outstanding);
        setItem.number(2, std::max(onOrder - outstanding, 0.0));
        sqlite3_bind_int64(setItem.s, 3, itemRow);
        setItem.run();
        exec(db, "COMMIT");
    }
    exec(db, "UPDATE stkorder SET sent = 1, status = 1 WHERE ordcoyno = '7-1'");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 1000;
    std::printf("setting up %d items ...\n", items);
    OrderBenchShop shop(items);

    purchasing::OrderContext ctx = purchasing::loadOrderContext(shop.data, 1, QString());
    ctx.ordCoyNo = "7-1";
    ctx.orderNo = "7";
    ctx.suppCode = "ACME";
    purchasing::OrderPosting posting(ctx);

    double slowest = 0;
    auto start = Clock::now();
    for (int n = 0; n < lines; ++n) {
        const auto one = Clock::now();
        const int i = itemOfLine(n, items);
        purchasing::LineSave s;
        s.itemKey = codeOf(i) + "-1";
        s.stockNo = codeOf(i);
        s.lineDesc = descOf(i);
        s.ordered = 10;
        s.provided = 4;
        s.unitChar = 2;
        s.lineAmtCents = 2000;
        s.netAmt = 4;
        const purchasing::PostingOutcome r = posting.saveLine(s);
        if (!r.ok) {
            std::fprintf(stderr, "save %d failed: %s\n", n, qPrintable(r.failure));
            return 1;
        }
        slowest = std::max(slowest, secondsSince(one));
    }
    const double oursSaves = secondsSince(start);

    start = Clock::now();
    const purchasing::FulfilmentOutcome f = posting.fulfilOrder();
    const double oursFulfil = secondsSince(start);
    if (!f.ok || f.linesReceived != lines) {
        std::fprintf(stderr, "fulfilment failed: %s\n", qPrintable(f.failure));
        return 1;
    }

    start = Clock::now();
    const double sqliteSlowest = sqliteSaves(shop.db, lines, items);
    const double nativeSaves = secondsSince(start);
    start = Clock::now();
    sqliteFulfil(shop.db);
    const double nativeFulfil = secondsSince(start);

    const double saveRatio = oursSaves / nativeSaves;
    const double fulfilRatio = oursFulfil / nativeFulfil;
    std::printf("%d line saves:   ours %.3f s (%.2f ms each, slowest %.2f ms)   SQLite %.3f s (slowest %.2f ms)"
                "   ratio %.2f\n",
                lines, oursSaves, 1000 * oursSaves / lines, 1000 * slowest, nativeSaves, 1000 * sqliteSlowest,
                saveRatio);
    std::printf("Fullfilled of %d lines: ours %.3f s   SQLite %.3f s   ratio %.2f\n", lines, oursFulfil, nativeFulfil,
                fulfilRatio);
    const bool savesMet = slowest <= 0.020;
    const bool ratiosMet = saveRatio <= 2 && fulfilRatio <= 2;
    std::printf("each save within 20 ms: %s;  ratios within 2: %s\n", savesMet ? "yes" : "NO",
                ratiosMet ? "yes" : "NO");
    // A goal missed is a failure of the run, so that a regression shows in
    // the exit status of one command.
    return bench::benchGoal(savesMet && ratiosMet) ? 0 : 2;
}
