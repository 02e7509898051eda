// SELECT SUM(NETPRICE) FROM SALESDET WHERE COYCODE = :c over 1,000,000 docket
// lines, through the SQL layer on our table files and in a native SQLite
// table with the same rows and an index on COYCODE, measured in one run.
// Prints the median time of each and their ratio.
#include "bench_smoke.h"
#include "sql_bench_common.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>

using namespace brindle::data;
using namespace sqlbench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int kRows = bench::benchSize(1000000, 2000);
    const int kRuns = bench::benchSize(7, 1);
    QTemporaryDir dir;
    const QString folder = dir.path();
    std::printf("building %d rows...\n", kRows);
    sqlite3* db = build(folder, kRows);

    sqlite3_stmt* native = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT SUM(netprice) FROM salesdet WHERE coycode = ?", -1, &native, nullptr), db,
          "prepare");
    sql::Connection conn(folder);
    sql::Query q(conn);
    q.setSql("SELECT SUM(NETPRICE) FROM SALESDET WHERE COYCODE = :c");

    std::vector<double> ours, theirs;
    double sumOurs = 0, sumTheirs = 0;
    for (int run = 0; run < kRuns + 1; ++run) {   // the first run warms the caches
        const int company = 1 + run % 3;
        auto a = Clock::now();
        q.setParam("c", company);
        q.open();
        sumOurs = q.field(0).asFloat();
        const double t1 = microsSince(a);
        auto b = Clock::now();
        sqlite3_bind_int(native, 1, company);
        check(sqlite3_step(native), db, "step");
        sumTheirs = sqlite3_column_double(native, 0);
        sqlite3_reset(native);
        const double t2 = microsSince(b);
        if (std::fabs(sumOurs - sumTheirs) > 1e-6 * std::fabs(sumTheirs)) {
            std::fprintf(stderr, "sums differ: %f vs %f\n", sumOurs, sumTheirs);
            return 1;
        }
        if (run > 0) {
            ours.push_back(t1);
            theirs.push_back(t2);
        }
    }
    q.close();
    sqlite3_finalize(native);
    sqlite3_close(db);
    const double m1 = median(ours) / 1000, m2 = median(theirs) / 1000;
    std::printf("SUM(NETPRICE) by company over %d rows: ours %.1f ms, native SQLite %.1f ms\n", kRows, m1, m2);
    std::printf("ratio ours/native %.2f (target <= 2.00)\n", m1 / m2);
    return 0;
}
