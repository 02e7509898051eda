#pragma once
// Shared parts of the stock benchmarks: timing, quiet dialogs, and the
// native SQLite twin of the item table (every column of MATERIALS, an
// index on each tagged column) that the baselines run their statements on.
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "platform/Dialogs.h"

#include <QString>

#include <sqlite3.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace stockbench {

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What one keystroke's thread did while it took its time, for the
// breakdown BENCH_BREAKDOWN=1 prints: its own processor time, the times it
// waited (for another thread, a lock, a sleep) and was put aside for
// another runnable thread, and the processor time of the whole process
// (the thread's own and that of the threads it started).
struct KeystrokeCost {
    double wallMs = 0, threadMs = 0, processMs = 0;
    long waits = 0, preempted = 0;

    static KeystrokeCost now()
    {
        KeystrokeCost c;
        c.wallMs = std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
        rusage own {}, all {};
        ::getrusage(RUSAGE_THREAD, &own);
        ::getrusage(RUSAGE_SELF, &all);
        const auto ms = [](const rusage& u) {
            return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
        };
        c.threadMs = ms(own);
        c.processMs = ms(all);
        c.waits = own.ru_nvcsw;
        c.preempted = own.ru_nivcsw;
        return c;
    }
    KeystrokeCost since(const KeystrokeCost& start) const
    {
        return {wallMs - start.wallMs, threadMs - start.threadMs, processMs - start.processMs,
                waits - start.waits, preempted - start.preempted};
    }
};

// The slowest keystrokes of a row and what each did (BENCH_BREAKDOWN=1).
class Breakdown {
public:
    void add(const QString& typed, const KeystrokeCost& c) { costs_.push_back({typed, c}); }
    void print(const char* what) const
    {
        if (!std::getenv("BENCH_BREAKDOWN") || costs_.empty())
            return;
        auto slowest = costs_;
        std::sort(slowest.begin(), slowest.end(),
                  [](const auto& a, const auto& b) { return a.second.wallMs > b.second.wallMs; });
        slowest.resize(std::min<size_t>(slowest.size(), 3));
        for (const auto& [typed, c] : slowest)
            std::printf("  slow in %s: %-14s %6.1f ms: own processor %6.1f ms, process %6.1f ms, %ld waits,"
                        " %ld times put aside\n",
                        what, qPrintable(typed), c.wallMs, c.threadMs, c.processMs, c.waits, c.preempted);
    }

private:
    std::vector<std::pair<QString, KeystrokeCost>> costs_;
};

inline void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Creates the catalogue's tables in folder and company 1, "Big Shop", in
// JXCntrl.DBF (which must be among them).
inline void createShopTables(const QString& folder, std::initializer_list<const char*> tables)
{
    for (const char* t : tables)
        brindle::data::createCatalogueTable(folder, *brindle::data::schema::findTable(t), false);
    brindle::data::Table c;
    c.open(folder, "JXCntrl.DBF");
    c.append();
    c.field("COYCODE").setInteger(1);
    c.field("BUSNAME").setString("Big Shop");
    c.post();
}

// Quiet dialogs: a screen's messages would stop the run.
class NoDialogs : public brindle::platform::Dialogs {
public:
    brindle::platform::Answer message(const brindle::platform::Message& m) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return brindle::platform::Answer::Ok;
    }
    int runModal(QDialog&) override { return 0; }
    void beep() override {}
};

// Steps a prepared native statement to its end and returns the row ids in
// its last column (the lists keep record numbers the same way).
inline std::vector<sqlite3_int64> stepRowIds(sqlite3* db, sqlite3_stmt* s)
{
    std::vector<sqlite3_int64> ids;
    const int last = sqlite3_column_count(s) - 1;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(s, last));
    check(rc, db, "step");
    sqlite3_finalize(s);
    return ids;
}

// Reads the first count rows of ids whole, as a grid draws them.
inline void readRowsById(sqlite3* db, const char* table, const std::vector<sqlite3_int64>& ids, size_t count)
{
    sqlite3_stmt* row = nullptr;
    const std::string sql = std::string("SELECT * FROM ") + table + " WHERE rowid = ?";
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &row, nullptr), db, "prepare");
    for (size_t i = 0; i < std::min(count, ids.size()); ++i) {
        sqlite3_bind_int64(row, 1, ids[i]);
        while (sqlite3_step(row) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(row); ++c)
                (void)sqlite3_column_text(row, c);
        sqlite3_reset(row);
    }
    sqlite3_finalize(row);
}

// The times of a search typed key by key, ours beside the native twin's.
struct Keystrokes {
    std::vector<double> ours, theirs;
    double slowest = 0;
    long listedOurs = 0, listedTheirs = 0;
    Breakdown costs;

    // Times one keystroke of each; each returns the rows it listed.
    void time(const QString& typed, const std::function<int()>& runOurs, const std::function<int()>& runTheirs)
    {
        const KeystrokeCost c0 = KeystrokeCost::now();
        auto t0 = Clock::now();
        const int a = runOurs();
        const double ms = millisSince(t0);
        costs.add(typed, KeystrokeCost::now().since(c0));
        t0 = Clock::now();
        const int b = runTheirs();
        theirs.push_back(millisSince(t0));
        ours.push_back(ms);
        slowest = std::max(slowest, ms);
        listedOurs += a;
        listedTheirs += b;
        if (std::getenv("BENCH_VERBOSE"))
            std::printf("  %-16s %7d rows  ours %7.1f ms  native %7.1f ms\n", qPrintable(typed), a, ms,
                        theirs.back());
    }

    void print(const char* what, int rows, const char* of) const
    {
        const double a = median(ours), b = median(theirs);
        std::printf("rows listed: ours %ld, native %ld%s\n", listedOurs, listedTheirs,
                    listedOurs == listedTheirs ? "" : "  (MISMATCH)");
        std::printf("%s, %zu keystrokes over %d %s: median ours %.1f ms, native SQLite %.1f ms, ratio %.2f"
                    " (target <= 1.50)\n",
                    what, ours.size(), rows, of, a, b, a / b);
        std::printf("slowest keystroke %.1f ms; each within 100 ms: %s\n", slowest, bench::goal(slowest <= 100) ? "yes" : "no");
        costs.print(what);
    }
};

// One item of the native twin; the other columns are blank or 0.
struct NativeItem {
    int coy = 1;
    QString code, bar, desc, alt;
    double price = 0, buy = 0, stock = 0;
};

// Creates the native item table in db with count items and the indexes.
inline void buildNativeItems(sqlite3* db, int count, const std::function<NativeItem(int)>& itemOf)
{
    check(sqlite3_exec(db,
                       "CREATE TABLE materials(coycode INTEGER, buscode TEXT, linkcode TEXT, matcodecoy TEXT,"
                       " stkline TEXT, stkgroup TEXT, subgroup TEXT, matcode TEXT, suppcode TEXT, barcode TEXT,"
                       " matactive INTEGER, matdesc TEXT, matcost REAL, matprice REAL, matnum REAL, matbuy REAL,"
                       " openstk REAL, lineno REAL, noitems REAL, itemsold REAL, itemwarn REAL, itemdate TEXT,"
                       " itemlife REAL, itemstock REAL, replace TEXT, stockcode TEXT, autoload INTEGER,"
                       " units TEXT, warnper REAL, hasitems INTEGER, author TEXT, publisher TEXT, edition TEXT,"
                       " srchname TEXT, totalsold REAL, returned REAL, ret_date TEXT, last_ord TEXT,"
                       " total_ord REAL, last_sold TEXT, no_sold REAL, imageloc TEXT, disclimit REAL,"
                       " nonstock INTEGER, prompt INTEGER, noloyalty INTEGER, fdesc TEXT, disptext INTEGER)",
                       nullptr, nullptr, nullptr),
          db, "create");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO materials VALUES(?1, '', '', ?2, '', '', '', ?3, '', ?4, 1, ?5, 0, ?6,"
                             " 0, ?7, 0, 0, ?8, 0, 0, NULL, 0, 0, NULL, '', 0, '', 0, 0, '', '', '', ?9, 0, 0,"
                             " NULL, NULL, 0, NULL, 0, '', 0, 0, 0, 0, '', 0)",
                             -1, &ins, nullptr),
          db, "prepare");
    for (int i = 0; i < count; ++i) {
        const NativeItem it = itemOf(i);
        const QByteArray key = (it.code + "-" + QString::number(it.coy)).toUtf8(), code = it.code.toUtf8(),
                         bar = it.bar.toUtf8(), desc = it.desc.toUtf8(), alt = it.alt.toUtf8();
        sqlite3_bind_int(ins, 1, it.coy);
        sqlite3_bind_text(ins, 2, key.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, bar.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 5, desc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 6, it.price);
        sqlite3_bind_double(ins, 7, it.buy);
        sqlite3_bind_double(ins, 8, it.stock);
        sqlite3_bind_text(ins, 9, alt.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(ins), db, "insert");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    for (const char* c : {"barcode", "coycode", "linkcode", "matcode", "matcodecoy", "stkgroup", "stockcode",
                          "suppcode"}) {
        const std::string s = std::string("CREATE INDEX i_") + c + " ON materials(" + c + ")";
        check(sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr), db, "index");
    }
}

} // namespace stockbench
