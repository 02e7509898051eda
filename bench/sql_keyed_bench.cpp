// The lines of one docket, SELECT * FROM SALESDET WHERE SLIPCOY = :s, every
// column of every line read, through the SQL layer on our table files (the
// SLIPCOY tag) and in a native SQLite table with the same rows and an index
// on SLIPCOY, measured in one run.  The query is opened again for each
// docket, as a screen does when it shows another docket.  Prints the median
// time per docket of each and their ratio.
#include "bench_smoke.h"
#include "sql_bench_common.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <random>

using namespace brindle::data;
using namespace sqlbench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int kRows = bench::benchSize(1000000, 2000);
    const int kLookups = bench::benchSize(5000, 50);
    QTemporaryDir dir;
    const QString folder = dir.path();
    std::printf("building %d rows...\n", kRows);
    sqlite3* db = build(folder, kRows);

    std::mt19937 rng(7);
    std::vector<QString> keys;
    for (int i = 0; i < kLookups; ++i)
        keys.push_back(slipKey(int(rng() % kRows)));

    sqlite3_stmt* native = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM salesdet WHERE slipcoy = ?", -1, &native, nullptr), db, "prepare");
    sql::Connection conn(folder);
    sql::Query q(conn);
    q.setSql("SELECT * FROM SALESDET WHERE SLIPCOY = :s");

    std::vector<double> ours, theirs;
    long linesOurs = 0, linesTheirs = 0;
    double checksumOurs = 0, checksumTheirs = 0;
    for (int pass = 0; pass < 2; ++pass) {   // the first pass warms the caches
        ours.clear();
        theirs.clear();
        linesOurs = linesTheirs = 0;
        checksumOurs = checksumTheirs = 0;
        for (const QString& key : keys) {
            auto a = Clock::now();
            q.setParam("s", key);
            q.open();
            const int n = q.fieldCount();
            for (q.first(); !q.eof(); q.next()) {
                for (int i = 0; i < n; ++i) {
                    const QVariant v = q.field(i).value();
                    if (v.typeId() == QMetaType::Double)
                        checksumOurs += v.toDouble();
                }
                ++linesOurs;
            }
            const double t1 = microsSince(a);
            auto b = Clock::now();
            const QByteArray bytes = key.toUtf8();
            sqlite3_bind_text(native, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(native) == SQLITE_ROW) {
                const int cols = sqlite3_column_count(native);
                for (int i = 0; i < cols; ++i) {
                    switch (sqlite3_column_type(native, i)) {
                    case SQLITE_FLOAT:
                        checksumTheirs += sqlite3_column_double(native, i);
                        break;
                    case SQLITE_TEXT: {
                        const QString s = QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(native, i)), sqlite3_column_bytes(native, i));
                        (void)s;
                        break;
                    }
                    default:
                        (void)sqlite3_column_int64(native, i);
                    }
                }
                ++linesTheirs;
            }
            sqlite3_reset(native);
            const double t2 = microsSince(b);
            ours.push_back(t1);
            theirs.push_back(t2);
        }
    }
    q.close();
    sqlite3_finalize(native);
    sqlite3_close(db);
    if (linesOurs != linesTheirs || std::abs(checksumOurs - checksumTheirs) > 1e-6 * std::abs(checksumTheirs)) {
        std::fprintf(stderr, "results differ: %ld lines vs %ld, checksum %f vs %f\n", linesOurs, linesTheirs,
                     checksumOurs, checksumTheirs);
        return 1;
    }
    const double m1 = median(ours), m2 = median(theirs);
    std::printf("one docket's lines (%ld lines in %d dockets): ours %.1f us, native SQLite %.1f us per docket\n",
                linesOurs, kLookups, m1, m2);
    std::printf("ratio ours/native %.2f (target < 1.50)\n", m1 / m2);
    return 0;
}
