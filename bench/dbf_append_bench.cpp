// Appending docket lines one by one to a table opened shared (with the
// header lock of every append), each made durable by Table::flush() before
// the next, against SQLite inserting them with one transaction per row in
// WAL mode with synchronous=FULL (a commit survives a power cut), the same
// promise.  Prints the ratio of our time to SQLite's (target: below 1).
// Every row waits for the disk, so the default is 5,000 rows.
#include "dbf_bench_common.h"

#include <QTemporaryDir>

using namespace brindle::data;
using namespace bench;

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir dir;
    std::vector<SalesLine> lines;
    lines.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
        lines.push_back(makeLine(i));

    createTable(dir.path(), "SalesDet", salesLineColumns());
    sqlite3* db = nullptr;
    const QByteArray dbPath = (dir.path() + "/sales.sqlite").toUtf8();
    check(sqlite3_open(dbPath.constData(), &db), db, "open");
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db, "wal");
    check(sqlite3_exec(db, kSqliteSchema, nullptr, nullptr, nullptr), db, "schema");
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    check(sqlite3_prepare_v2(db, kSqliteInsert, -1, &ins, nullptr), db, "prepare");
    check(sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr), db, "prepare");
    check(sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr), db, "prepare");

    // The two take turns, a short run of rows each, so that both meet the
    // same load on the disk (which other programs share) in the same run.
    constexpr size_t kTurn = 50;
    double ourTime = 0, sqliteTime = 0;
    {
        Table t;
        t.open(dir.path(), "SalesDet", OpenMode::Shared);
        for (size_t from = 0; from < lines.size(); from += kTurn) {
            const size_t to = std::min(lines.size(), from + kTurn);
            auto start = Clock::now();
            for (size_t i = from; i < to; ++i) {
                t.append();
                fill(t, lines[i]);
                t.post();
                t.flush();
            }
            ourTime += secondsSince(start);
            start = Clock::now();
            for (size_t i = from; i < to; ++i) {
                check(sqlite3_step(begin), db, "begin");
                sqlite3_reset(begin);
                bindLine(ins, lines[i]);
                check(sqlite3_step(ins), db, "insert");
                sqlite3_reset(ins);
                check(sqlite3_step(commit), db, "commit");
                sqlite3_reset(commit);
            }
            sqliteTime += secondsSince(start);
        }
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(begin);
    sqlite3_finalize(commit);
    sqlite3_close(db);

    Table t;
    t.open(dir.path(), "SalesDet");
    const bool complete = t.recordCount() == uint32_t(rows);
    std::printf("rows %d  table append %.3f s  sqlite insert %.3f s  rows complete: %s\n", rows, ourTime, sqliteTime,
        complete ? "yes" : "NO");
    std::printf("append ratio (table / sqlite): %.2f  (target < 1)\n", ourTime / sqliteTime);
    return complete ? 0 : 1;
}
