// A walk over rows another lane holds in a batch: a table of 1,000 rows is
// walked from end to end, first alone (the baseline), then while another
// lane (a process of its own) holds 400 of them in a RowBatch, as a price
// change or a stock take does.  A row held in a batch is read without
// waiting for the batch, so the second walk should take about as long as
// the first (goal: under 50 ms).
//
//   batch_walk_bench [--rows N] [--held N] [--walks N]
//
// Prints the slowest walk of each kind and their ratio.
#include "data/DataError.h"
#include "data/RowBatch.h"
#include "data/Table.h"
#include "bench_smoke.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

using namespace brindle::data;

namespace {

double walkMs(const QString& folder, int rows)
{
    Table t;
    t.open(folder, "Materials");
    const auto start = std::chrono::steady_clock::now();
    int seen = 0;
    for (t.first(); !t.eof(); t.next())
        seen += t.field("QTY").asInteger() > 0;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (seen != rows)
        std::fprintf(stderr, "the walk saw %d of %d rows\n", seen, rows);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rows = 1000, held = 400, walks = 5;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--rows")
            rows = args[i + 1].toInt();
        else if (args[i] == "--held")
            held = args[i + 1].toInt();
        else if (args[i] == "--walks")
            walks = args[i + 1].toInt();
    }
    held = std::clamp(held, 1, std::min<int>(rows, int(RowBatch::kMostRecords)));
    QTemporaryDir dir;
    const QString folder = dir.path();
    try {
        createTable(folder, "Materials", {ColumnDef::character("MATCODE", 10), ColumnDef::integer("QTY")});
        Table t;
        t.open(folder, "Materials");
        for (int i = 1; i <= rows; ++i)
            t.appendRow([&](Table& r) {
                r.field("MATCODE").setString(QStringLiteral("C%1").arg(i));
                r.field("QTY").setInteger(i);
            });
        t.flush();
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    double alone = 0;
    for (int w = 0; w < walks; ++w)
        alone = std::max(alone, walkMs(folder, rows));

    // The other lane holds rows first..first+held-1 until told to let go.
    const uint32_t first = uint32_t((rows - held) / 2 + 1);
    int holding[2], letGo[2];
    if (pipe(holding) != 0 || pipe(letGo) != 0)
        return 2;
    const pid_t lane = fork();
    if (lane == 0) {
        Table t;
        t.open(folder, "Materials");
        RowBatch batch(t);
        RowSpan span{first, first + uint32_t(held) - 1, {}};
        for (uint32_t r = span.first; r <= span.last; ++r)
            span.rows.push_back(r);
        const char c = batch.hold(span) ? 'y' : 'n';
        (void)!write(holding[1], &c, 1);
        char done;
        (void)!read(letGo[0], &done, 1);
        _exit(0);
    }
    char c = 0;
    if (read(holding[0], &c, 1) != 1 || c != 'y') {
        std::fprintf(stderr, "the other lane could not hold its batch\n");
        return 2;
    }
    double beside = 0;
    for (int w = 0; w < walks; ++w)
        beside = std::max(beside, walkMs(folder, rows));
    (void)!write(letGo[1], "x", 1);
    waitpid(lane, nullptr, 0);

    std::printf("a walk over %d rows: %.2f ms alone, %.2f ms while another lane holds %d of them in a batch "
                "(goal under 50 ms); ratio %.1f\n",
                rows, alone, beside, held, beside / std::max(alone, 0.001));
    return bench::benchGoal(beside < 50) ? 0 : 1;
}
