// Stock take and the order counter at shop scale.
//
// 1. A stock take of a company of 200,000 items beside 50,000 of another
//    company: the load ("Create": the company's stocked items read, one
//    work row written per item, made durable, the grid read in code order)
//    and "Update stock" (every counted item read, each item written in its
//    own locked step on a fresh read where its count differs -- half of
//    them here --, made durable, the work rows deleted one by one).
//    Baseline: the same inserts, updates and deletes in a native SQLite
//    database in one transaction each, WAL with synchronous=FULL, in the
//    same process: the items selected and each work row inserted; each
//    count read and its item updated by its key, then the work rows
//    deleted.
// 2. Four lanes, each a process of its own, raising the order counter
//    LASTSTKORD 2,000 times each at the same moment, through the locked
//    counter step on a kept-open table.  Baseline: the same raise in SQLite
//    (WAL, synchronous=NORMAL: like our raise, a commit reaches the file at
//    once and survives a lane that dies, not a power cut), each raise one
//    BEGIN IMMEDIATE ... COMMIT with the lanes waiting on the busy timeout.
//    Every number drawn is checked to be drawn once.
//
// Prints the times, their ratios (ours / SQLite) and whether the load and
// the update each stay within 10 s.  Run it pinned to two cores:
//
//   taskset -c 2,3 stock_take_bench [items of company 1] [items of company 2] [raises per lane]
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "platform/Dialogs.h"
#include "purchasing/StockTake.h"
#include "stock/StockControlCounter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "item_bench_common.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using Clock = std::chrono::steady_clock;

namespace {

using itembench::barOf;
using itembench::check;
using itembench::codeOf;
using itembench::companyOf;
using itembench::descOf;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every question answered Yes, nothing shown.
class YesDialogs : public platform::Dialogs {
public:
    platform::Answer message(const platform::Message& m) override
    {
        if (m.buttons == platform::MessageButtons::YesNo)
            return platform::Answer::Yes;
        if (m.kind == platform::MessageKind::Error)
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return platform::Answer::Ok;
    }
    int runModal(QDialog&) override { return 0; }
    void beep() override {}
};

double stockOf(int row) { return row % 20 - 3; }
// Every 25th item is a non-stock item, left out of the stock take.
int nonStockOf(int row) { return row % 25 == 0 ? 1 : 0; }
// The count: half of the counted items differ from their stock.
double countOf(double stock, int n) { return n % 2 ? stock + 1 : stock; }

struct Shop {
    QTemporaryDir dir;
    QString data;
    sqlite3* db = nullptr;

    Shop(int rows1, int rows2)
    {
        data = dir.path() + "/data";
        QDir().mkpath(data);
        for (const char* t : {"JXCntrl.DBF", "Materials.DBF", "StkLine.dbf", "StkCntrl.DBF", "StkTake.DBF"})
            data::createCatalogueTable(data, *data::schema::findTable(t), false);
        itembench::addCompanyRow(data, 1, "Big Shop");
        const int total = rows1 + rows2;
        {
            data::Table t;
            t.open(data, "Materials.DBF", data::OpenMode::Exclusive);
            for (int i = 0; i < total; ++i) {
                const int coy = companyOf(i, rows1, rows2);
                itembench::appendItemKeys(t, i, coy);
                t.field("LINKCODE").setString("NO");
                t.field("NOITEMS").setFloat(stockOf(i));
                t.field("NONSTOCK").setInteger(nonStockOf(i));
                t.field("MATACTIVE").setInteger(1);
                t.post();
            }
        }
        data::cdx::reindexTable(data, "Materials", {"BARCODE", "COYCODE", "LINKCODE", "MATCODE", "MATCODECOY",
                                                    "STKGROUP", "STOCKCODE", "SUPPCODE"});

        check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
        check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db,
              "pragma");
        check(sqlite3_exec(db,
                           "CREATE TABLE materials(coycode INTEGER, linkcode TEXT, matcode TEXT, matcodecoy TEXT,"
                           " barcode TEXT, matdesc TEXT, noitems REAL, itemsold REAL, author TEXT, stkline TEXT,"
                           " subgroup TEXT, nonstock INTEGER, matactive INTEGER);"
                           "CREATE TABLE stktake(coycode INTEGER, linkcode TEXT, matcode TEXT, barcode TEXT,"
                           " matdesc TEXT, noitems REAL, author TEXT, stkamount REAL);",
                           nullptr, nullptr, nullptr),
              db, "create");
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_stmt* ins = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO materials VALUES(?1, 'NO', ?2, ?3, ?4, ?5, ?6, 0, '', '', '', ?7, 1)",
                                 -1, &ins, nullptr),
              db, "prepare");
        for (int i = 0; i < total; ++i) {
            const int coy = companyOf(i, rows1, rows2);
            const QByteArray code = codeOf(i).toUtf8(), key = (codeOf(i) + "-" + QString::number(coy)).toUtf8(),
                             bar = barOf(i).toUtf8(), desc = descOf(i).toUtf8();
            sqlite3_bind_int(ins, 1, coy);
            sqlite3_bind_text(ins, 2, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, key.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 4, bar.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 5, desc.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 6, stockOf(i));
            sqlite3_bind_int(ins, 7, nonStockOf(i));
            check(sqlite3_step(ins), db, "insert");
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        // The tags the two tables have.
        for (const char* c : {"barcode", "coycode", "linkcode", "matcode", "matcodecoy"}) {
            const std::string s = std::string("CREATE INDEX m_") + c + " ON materials(" + c + ")";
            check(sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr), db, "index");
        }
        check(sqlite3_exec(db, "CREATE INDEX s_coycode ON stktake(coycode)", nullptr, nullptr, nullptr), db, "index");
    }
    ~Shop() { sqlite3_close(db); }
};

// The native load: the company's stocked items, one work row each, in one transaction.
qint64 sqliteLoad(sqlite3* db)
{
    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT linkcode, matcode, barcode, matdesc, noitems, author FROM materials"
                             " WHERE coycode = ?1 AND nonstock = 0",
                             -1, &sel, nullptr),
          db, "prepare");
    check(sqlite3_prepare_v2(db, "INSERT INTO stktake VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)", -1, &ins, nullptr),
          db, "prepare");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_bind_int(sel, 1, 1);
    qint64 rows = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
        sqlite3_bind_int(ins, 1, 1);
        for (int c = 0; c < 6; ++c)
            sqlite3_bind_value(ins, c + 2, sqlite3_column_value(sel, c));
        check(sqlite3_step(ins), db, "insert");
        sqlite3_reset(ins);
        ++rows;
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    return rows;
}

// The native update: each count read, its item written by key where it
// differs, then the work rows deleted, in one transaction.
void sqliteUpdate(sqlite3* db)
{
    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* upd = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT matcode, stkamount FROM stktake WHERE coycode = ?1", -1, &sel, nullptr), db,
          "prepare");
    check(sqlite3_prepare_v2(db,
                             "UPDATE materials SET noitems = ?1 WHERE matcodecoy = ?2 AND noitems <> ?1",
                             -1, &upd, nullptr),
          db, "prepare");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_bind_int(sel, 1, 1);
    while (sqlite3_step(sel) == SQLITE_ROW) {
        const QByteArray key = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(sel, 0))) + "-1";
        sqlite3_bind_double(upd, 1, sqlite3_column_double(sel, 1));
        sqlite3_bind_text(upd, 2, key.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(upd), db, "update");
        sqlite3_reset(upd);
    }
    check(sqlite3_exec(db, "DELETE FROM stktake WHERE coycode = 1", nullptr, nullptr, nullptr), db, "delete");
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_finalize(sel);
    sqlite3_finalize(upd);
}

// Sets the counts of the company's work rows in both stores (not timed).
void countEverything(Shop& shop)
{
    data::Table t;
    t.open(shop.data, "StkTake.DBF");
    int n = 0;
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.field("STKAMOUNT").setFloat(countOf(t.field("NOITEMS").asFloat(), n++));
        t.post();
    }
    check(sqlite3_exec(shop.db, "UPDATE stktake SET stkamount = CASE WHEN (rowid - 1) % 2 = 1 THEN noitems + 1"
                                " ELSE noitems END",
                       nullptr, nullptr, nullptr),
          shop.db, "counts");
}

// Four lanes raising a counter; returns the seconds from the go to the
// last lane done, and whether every number was drawn once.
struct LaneRun {
    double seconds = 0;
    bool distinct = false;
};

template <class Raise>
LaneRun runLanes(const QString& folder, int lanes, int raises, Raise raise)
{
    std::vector<pid_t> pids;
    int ready[2], go[2];
    (void)!pipe(ready);
    (void)!pipe(go);
    for (int lane = 0; lane < lanes; ++lane) {
        const QString out = folder + QStringLiteral("/lane%1.txt").arg(lane);
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<qint64> drawn;
            drawn.reserve(size_t(raises));
            auto step = raise();   // opens what the lane keeps open
            (void)!write(ready[1], "r", 1);
            char c;
            (void)!read(go[0], &c, 1);
            for (int i = 0; i < raises; ++i)
                drawn.push_back(step());
            QFile f(out);
            if (!f.open(QIODevice::WriteOnly))
                _exit(1);
            for (qint64 v : drawn)
                f.write(QByteArray::number(v) + '\n');
            f.close();
            _exit(0);
        }
        pids.push_back(pid);
    }
    for (int lane = 0; lane < lanes; ++lane) {
        char c;
        (void)!read(ready[0], &c, 1);
    }
    const auto start = Clock::now();
    for (int lane = 0; lane < lanes; ++lane)
        (void)!write(go[1], "g", 1);
    bool ok = true;
    for (pid_t p : pids) {
        int status = 0;
        waitpid(p, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    LaneRun run;
    run.seconds = secondsSince(start);
    QSet<qint64> all;
    int count = 0;
    for (int lane = 0; lane < lanes; ++lane) {
        QFile f(folder + QStringLiteral("/lane%1.txt").arg(lane));
        if (!f.open(QIODevice::ReadOnly))
            ok = false;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) {
                all.insert(line.toLongLong());
                ++count;
            }
    }
    run.distinct = ok && count == lanes * raises && all.size() == count;
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows1 = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rows2 = argc > 2 ? std::atoi(argv[2]) : 50000;
    const int raises = argc > 3 ? std::atoi(argv[3]) : 2000;
    constexpr int kLanes = 4;
    YesDialogs dialogs;
    platform::setDialogs(&dialogs);

    std::printf("setting up %d + %d items ...\n", rows1, rows2);
    Shop shop(rows1, rows2);

    // The load.
    purchasing::StockTake take(shop.data, 1);
    if (!take.FormActivate())
        return 1;
    qint64 progressCalls = 0;
    qint64 lastDone = 0;
    const auto progress = [&](const purchasing::StockTakeProgress& p) {
        ++progressCalls;
        lastDone = p.done;
    };
    auto start = Clock::now();
    const bool loaded = take.load(purchasing::StockTakeSelection::All, {}, progress);
    const double ourLoad = secondsSince(start);
    start = Clock::now();
    const qint64 nativeRows = sqliteLoad(shop.db);
    const double nativeLoad = secondsSince(start);
    std::printf("load: %d work rows (%lld progress reports, last %lld done)  table %.3f s  sqlite %.3f s  (%lld rows)\n",
                take.rowCount(), progressCalls, lastDone, ourLoad, nativeLoad, nativeRows);
    const bool sameRows = loaded && take.rowCount() == nativeRows;

    // "Update stock".
    countEverything(shop);
    take.refreshGrid();
    progressCalls = 0;
    start = Clock::now();
    const bool updated = take.UpdateStock(progress);
    const double ourUpdate = secondsSince(start);
    start = Clock::now();
    sqliteUpdate(shop.db);
    const double nativeUpdate = secondsSince(start);
    std::printf("update: %lld progress reports  table %.3f s  sqlite %.3f s\n", progressCalls, ourUpdate,
                nativeUpdate);

    // Both stores now hold the same stock.
    bool sameStock = updated && take.isEmpty();
    {
        data::Table t;
        t.open(shop.data, "Materials.DBF");
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(shop.db, "SELECT noitems FROM materials ORDER BY rowid", -1, &s, nullptr), shop.db,
              "prepare");
        for (t.first(); !t.eof() && sameStock; t.next()) {
            sameStock = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_double(s, 0) == t.field("NOITEMS").asFloat();
        }
        sqlite3_finalize(s);
    }

    // The order counter.
    {
        data::Table c;
        c.open(shop.data, stock::kStockControlTable);
        c.append();
        c.field("COYCODE").setInteger(1);
        c.field("LASTSTKORD").setFloat(0);
        c.post();
    }
    const LaneRun ours = runLanes(shop.dir.path(), kLanes, raises, [&] {
        auto control = std::make_shared<data::Table>();
        control->open(shop.data, stock::kStockControlTable);
        control->setLockWait(30000);
        return [control] {
            return qint64(stock::raiseStockControlCounter(*control, 1, stock::StockCounter::LastStockOrder));
        };
    });
    const QString counterDb = shop.dir.path() + "/counter.db";
    {
        sqlite3* db = nullptr;
        check(sqlite3_open(counterDb.toUtf8().constData(), &db), db, "open");
        check(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE stkcntrl(coycode INTEGER PRIMARY KEY, laststkord REAL);"
                           " INSERT INTO stkcntrl VALUES(1, 0)",
                           nullptr, nullptr, nullptr),
              db, "counter");
        sqlite3_close(db);
    }
    const LaneRun native = runLanes(shop.dir.path(), kLanes, raises, [&] {
        sqlite3* db = nullptr;
        check(sqlite3_open(counterDb.toUtf8().constData(), &db), db, "open");
        check(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db, "pragma");
        sqlite3_busy_timeout(db, 30000);
        sqlite3_stmt* upd = nullptr;
        sqlite3_stmt* sel = nullptr;
        check(sqlite3_prepare_v2(db, "UPDATE stkcntrl SET laststkord = laststkord + 1 WHERE coycode = 1", -1, &upd,
                                 nullptr),
              db, "prepare");
        check(sqlite3_prepare_v2(db, "SELECT laststkord FROM stkcntrl WHERE coycode = 1", -1, &sel, nullptr), db,
              "prepare");
        return [db, upd, sel] {
            check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
            check(sqlite3_step(upd), db, "raise");
            sqlite3_reset(upd);
            check(sqlite3_step(sel), db, "read");
            const qint64 v = sqlite3_column_int64(sel, 0);
            sqlite3_reset(sel);
            check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
            return v;
        };
    });
    std::printf("counter: %d lanes x %d raises  table %.3f s (every number once: %s)  sqlite %.3f s (%s)\n", kLanes,
                raises, ours.seconds, ours.distinct ? "yes" : "NO", native.seconds, native.distinct ? "yes" : "NO");

    std::printf("load ratio (table / sqlite): %.2f   update ratio: %.2f   counter ratio: %.2f   (goal: at most 2: %s)\n",
                ourLoad / nativeLoad, ourUpdate / nativeUpdate, ours.seconds / native.seconds,
                bench::goal(ourLoad <= 2 * nativeLoad && ourUpdate <= 2 * nativeUpdate
                            && ours.seconds <= 2 * native.seconds)
                    ? "met"
                    : "MISSED");
    std::printf("load within 10 s: %s   update within 10 s: %s   same rows and stock as sqlite: %s\n",
                bench::goal(ourLoad <= 10) ? "yes" : "NO", bench::goal(ourUpdate <= 10) ? "yes" : "NO", sameRows && sameStock ? "yes" : "NO");
    platform::setDialogs(nullptr);
    return sameRows && sameStock && ours.distinct && native.distinct && !bench::goalMissed() ? 0 : 1;
}
