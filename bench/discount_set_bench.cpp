// "Save discount" of a multi-item discount set of 20 members among 200,000
// items of one company: the set row edited under its record lock, the
// set's member rows read, each member's item and price row looked up and
// the price row rewritten under its record lock, the set tables flushed to
// the disk.  Baseline: the same reads and writes in one SQLite transaction
// with synchronous=FULL (WAL) in native tables with an index on each
// looked-up column, run in the same process and taking turns with ours (each
// side first in every other round), once the set-up is on the disk
// (BENCH_NO_SETTLE=1 leaves that out).  Prints the medians, their ratio and
// whether ours stays within 200 ms.
//
//   discount_set_bench [items] [rounds]
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "platform/Paths.h"
#include "stock/DiscountSets.h"
#include "stock_bench_common.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace brindle;
using namespace stockbench;

namespace {

constexpr int kMembers = 20;

QString setItemCode(int row) { return QString("S%1").arg(row, 7, 10, QChar('0')); }

struct SetShop {
    QTemporaryDir dir;
    QString data;
    sqlite3* db = nullptr;

    explicit SetShop(int rows)
    {
        data = dir.path() + "/data";
        QDir().mkpath(data);
        createShopTables(data, {"JXCntrl.DBF", "Materials.DBF", "rizavaspl.DBF", "WZBuckPr.dbf", "WZBuckCode.dbf"});
        {
            data::Table t;
            t.open(data, "Materials.DBF", data::OpenMode::Exclusive);
            for (int i = 0; i < rows; ++i) {
                t.append();
                t.field("COYCODE").setInteger(1);
                t.field("MATCODE").setString(setItemCode(i));
                t.field("MATCODECOY").setString(setItemCode(i) + "-1");
                t.field("MATDESC").setString(QString("Item %1").arg(i));
                t.field("BARCODE").setString(QString("94%1").arg(i, 11, 10, QChar('0')));
                t.field("MATPRICE").setFloat(1 + i % 100);
                t.field("MATACTIVE").setInteger(1);
                t.post();
            }
            // Every tenth item has volume breaks.
            data::Table p;
            p.open(data, "rizavaspl.DBF", data::OpenMode::Exclusive);
            for (int i = 5; i < rows; i += 10) {
                p.append();
                p.field("COYCODE").setInteger(1);
                p.field("PRODCODE").setString(setItemCode(i));
                p.field("PRICE1").setFloat(1);
                p.field("BREAK1").setFloat(10);
                p.post();
            }
        }
        data::cdx::reindexTable(data, "Materials", {"BARCODE", "COYCODE", "MATCODE", "MATCODECOY"});
        data::cdx::reindexTable(data, "rizavaspl", {"COYCODE", "PRODCODE"});
        data::cdx::reindexTable(data, "WZBuckPr", {"BUCKETCODE"});
        data::cdx::reindexTable(data, "WZBuckCode", {"BUCKETCODE"});

        check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
        check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db,
              "wal");
        buildNativeItems(db, rows, [](int i) {
            return NativeItem{1, setItemCode(i), QString("94%1").arg(i, 11, 10, QChar('0')), QString("Item %1").arg(i),
                              {}, double(1 + i % 100), 0, 0};
        });
        check(sqlite3_exec(db,
                           "CREATE TABLE prices(coycode INTEGER, prodcode TEXT, rrp REAL, price1 REAL, break1 REAL,"
                           " minstock REAL, autoorder INTEGER);"
                           "CREATE INDEX p_code ON prices(prodcode);"
                           "CREATE TABLE sets(coycode TEXT, bucketcode INTEGER PRIMARY KEY, quantity REAL, price REAL);"
                           "CREATE TABLE members(coycode INTEGER, bucketcode INTEGER, matcode TEXT);"
                           "CREATE INDEX m_bucket ON members(bucketcode);",
                           nullptr, nullptr, nullptr),
              db, "native tables");
    }
    ~SetShop() { sqlite3_close(db); }
};

// The native set of the round: one set and its 20 members and price rows.
sqlite3_int64 nativeSetUp(sqlite3* db, int first)
{
    check(sqlite3_exec(db, "INSERT INTO sets(coycode, quantity, price) VALUES('1', 3, 2.0)", nullptr, nullptr, nullptr),
          db, "set");
    const sqlite3_int64 bucket = sqlite3_last_insert_rowid(db);
    for (int m = 0; m < kMembers; ++m) {
        const QByteArray code = setItemCode(first + m * 10).toUtf8();
        const QByteArray sql = "INSERT INTO prices VALUES(1, '" + code + "', 1, 2.0, 3, " + QByteArray::number(bucket)
                               + ", 1); INSERT INTO members VALUES(1, " + QByteArray::number(bucket) + ", '" + code
                               + "')";
        check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db, "member");
    }
    return bucket;
}

// "Save discount" of the changed set: the set row, then each member's item
// and price row, in one transaction.
double nativeSave(sqlite3* db, sqlite3_int64 bucket, double units, double price)
{
    const auto t0 = Clock::now();
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *set = nullptr, *members = nullptr, *item = nullptr, *update = nullptr;
    check(sqlite3_prepare_v2(db, "UPDATE sets SET quantity=?1, price=?2 WHERE bucketcode=?3 AND coycode='1'", -1, &set,
                             nullptr),
          db, "p1");
    check(sqlite3_prepare_v2(db, "SELECT matcode FROM members WHERE bucketcode=?1 AND coycode=1", -1, &members,
                             nullptr),
          db, "p2");
    check(sqlite3_prepare_v2(db, "SELECT matprice FROM materials WHERE matcodecoy=?1", -1, &item, nullptr), db, "p3");
    check(sqlite3_prepare_v2(db,
                             "UPDATE prices SET rrp=?1, price1=?2, break1=?3, minstock=?4, autoorder=1"
                             " WHERE prodcode=?5 AND coycode=1",
                             -1, &update, nullptr),
          db, "p4");
    sqlite3_bind_double(set, 1, units);
    sqlite3_bind_double(set, 2, price);
    sqlite3_bind_int64(set, 3, bucket);
    check(sqlite3_step(set), db, "set");
    sqlite3_bind_int64(members, 1, bucket);
    int n = 0;
    while (sqlite3_step(members) == SQLITE_ROW) {
        const QByteArray code(reinterpret_cast<const char*>(sqlite3_column_text(members, 0)));
        const QByteArray key = code + "-1";
        sqlite3_bind_text(item, 1, key.constData(), -1, SQLITE_STATIC);
        const double rrp = sqlite3_step(item) == SQLITE_ROW ? sqlite3_column_double(item, 0) : 0;
        sqlite3_reset(item);
        sqlite3_bind_double(update, 1, rrp);
        sqlite3_bind_double(update, 2, price);
        sqlite3_bind_double(update, 3, units);
        sqlite3_bind_int64(update, 4, bucket);
        sqlite3_bind_text(update, 5, code.constData(), -1, SQLITE_STATIC);
        check(sqlite3_step(update), db, "update");
        sqlite3_reset(update);
        ++n;
    }
    for (sqlite3_stmt* s : {set, members, item, update})
        sqlite3_finalize(s);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    if (n != kMembers) {
        std::fprintf(stderr, "native set has %d members\n", n);
        std::exit(1);
    }
    return millisSince(t0);
}

int oursSetUp(stock::DiscountSets& sets, int first)
{
    const stock::SetWrite w = sets.saveSet(std::nullopt, "3", "2.00");
    if (!w.ok()) {
        std::fprintf(stderr, "set not saved: %s\n", qPrintable(w.message));
        std::exit(1);
    }
    for (int m = 0; m < kMembers; ++m) {
        const stock::SetWrite l = sets.link(w.bucketCode, setItemCode(first + m * 10));
        if (!l.ok()) {
            std::fprintf(stderr, "member not linked: %s\n", qPrintable(l.refusal ? l.refusal->message : l.message));
            std::exit(1);
        }
    }
    return w.bucketCode;
}

double oursSave(stock::DiscountSets& sets, int bucket, double units, double price)
{
    const auto t0 = Clock::now();
    const stock::SetWrite c = sets.saveSet(bucket, QString::number(units), QString::number(price, 'f', 2));
    if (!c.ok()) {
        std::fprintf(stderr, "set not changed: %s\n", qPrintable(c.message));
        std::exit(1);
    }
    return millisSince(t0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    auto start = Clock::now();
    SetShop shop(rows);
    std::printf("%d items of company 1 made in %.1f s\n", rows, millisSince(start) / 1000);
    platform::Paths paths(shop.dir.path(), shop.data);
    platform::setPaths(&paths);
    stock::DiscountSets sets(shop.data, 1);

    // One set of 20 members, items 10 apart (none with volume breaks).
    const int bucket = oursSetUp(sets, 1);
    const sqlite3_int64 nativeBucket = nativeSetUp(shop.db, 1);
    // What the set-up wrote (some hundred megabytes, most of it not yet on
    // the disk) goes there before the rounds: a sync in the first rounds
    // would otherwise wait for the file system to write it out, and the
    // side that syncs first in a round would pay for both.
    if (std::getenv("BENCH_NO_SETTLE") == nullptr) {
        const int fd = ::open(shop.dir.path().toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::syncfs(fd) != 0) {
            std::fprintf(stderr, "the set-up could not be synced\n");
            std::exit(1);
        }
        ::close(fd);
    }
    std::vector<double> ours, native;
    for (int r = 0; r < rounds; ++r) {
        const double units = 3 + r % 2, price = r % 2 ? 1.80 : 2.00;
        // The sides take turns at going first.
        if (r % 2 == 0)
            ours.push_back(oursSave(sets, bucket, units, price));
        native.push_back(nativeSave(shop.db, nativeBucket, units, price));
        if (r % 2 == 1)
            ours.push_back(oursSave(sets, bucket, units, price));
    }
    const double o = median(ours), n = median(native);
    std::printf("set of %d members: ours %.1f ms, SQLite (one transaction, synchronous=FULL) %.1f ms, ratio %.2f\n",
                kMembers, o, n, n > 0 ? o / n : 0);
    std::printf("within 200 ms: %s; ratio at most 2: %s\n", bench::goal(o <= 200) ? "yes" : "no",
                bench::goal(n > 0 && o / n <= 2) ? "yes" : "no");
    return bench::goalsExit();
}
