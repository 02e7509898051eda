// Full scan of a 1,000,000-row docket-line table, decoding every field,
// against the same rows in SQLite read through sqlite3_step.  Prints the
// ratio of our time to SQLite's (target: at most 1.0).
#include "dbf_bench_common.h"

#include <QTemporaryDir>

using namespace brindle::data;
using namespace bench;

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    std::printf("building %d rows in %s ...\n", rows, qPrintable(dir.path()));
    createTable(dir.path(), "SalesDet", salesLineColumns());
    {
        Table t;
        t.open(dir.path(), "SalesDet", OpenMode::Exclusive);
        for (int i = 0; i < rows; ++i) {
            t.append();
            fill(t, makeLine(i));
            t.post();
        }
    }
    sqlite3* db = nullptr;
    const QByteArray dbPath = (dir.path() + "/sales.sqlite").toUtf8();
    check(sqlite3_open(dbPath.constData(), &db), db, "open");
    check(sqlite3_exec(db, kSqliteSchema, nullptr, nullptr, nullptr), db, "schema");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, kSqliteInsert, -1, &ins, nullptr), db, "prepare");
    for (int i = 0; i < rows; ++i) {
        bindLine(ins, makeLine(i));
        check(sqlite3_step(ins), db, "insert");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");

    // Both are read once before timing so each starts from a warm page cache.
    double ourTime = 1e30, sqliteTime = 1e30;
    double ourSum = 0, sqliteSum = 0;
    for (int round = 0; round < 3; ++round) {
        {
            auto start = Clock::now();
            Table t;
            t.open(dir.path(), "SalesDet", OpenMode::Shared);
            Field coy = t.field("COYCODE"), slip = t.field("SLIPNO"), mat = t.field("MATCODE"),
                  desc = t.field("SALEDESC"), net = t.field("NETPRICE"), qty = t.field("NOITEMS"),
                  unit = t.field("UNITPRICE"), cli = t.field("CLICODE"), cash = t.field("CASHOUT"),
                  link = t.field("LINKCODE"), date = t.field("SALEDATE"), tc = t.field("TRANCOUNT");
            double sum = 0;
            for (t.first(); !t.eof(); t.next()) {
                sum += double(coy.asInteger()) + slip.asFloat() + net.asFloat() + qty.asFloat() + unit.asFloat()
                    + cash.asFloat() + double(tc.asInteger());
                sum += double(mat.asString().size() + desc.asString().size() + cli.asString().size()
                    + link.asString().size());
                sum += double(date.asDate().toJulianDay());
            }
            ourTime = std::min(ourTime, secondsSince(start));
            ourSum = sum;
        }
        {
            auto start = Clock::now();
            sqlite3_stmt* st = nullptr;
            check(sqlite3_prepare_v2(db,
                      "SELECT coycode, slipno, matcode, saledesc, netprice, noitems, unitprice, clicode, cashout,"
                      " linkcode, saledate, trancount FROM salesdet",
                      -1, &st, nullptr),
                db, "select");
            double sum = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                auto text = [&](int c) {
                    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                        sqlite3_column_bytes(st, c));
                };
                sum += double(sqlite3_column_int(st, 0)) + sqlite3_column_double(st, 1) + sqlite3_column_double(st, 4)
                    + sqlite3_column_double(st, 5) + sqlite3_column_double(st, 6) + sqlite3_column_double(st, 8)
                    + double(sqlite3_column_int64(st, 11));
                sum += double(text(2).size() + text(3).size() + text(7).size() + text(9).size());
                sum += double(QDate::fromJulianDay(sqlite3_column_int64(st, 10)).toJulianDay());
            }
            sqlite3_finalize(st);
            sqliteTime = std::min(sqliteTime, secondsSince(start));
            sqliteSum = sum;
        }
    }
    sqlite3_close(db);
    std::printf("rows %d  table scan %.3f s  sqlite scan %.3f s  checksums %s\n", rows, ourTime, sqliteTime,
        ourSum == sqliteSum ? "equal" : "DIFFER");
    std::printf("scan ratio (table / sqlite): %.2f  (target <= 1.0)\n", ourTime / sqliteTime);
    return ourSum == sqliteSum ? 0 : 1;
}
