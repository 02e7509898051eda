// Price-list parsing speed, format by format.
//
// For each supplier, accounting-product and publisher's list format, a file
// of 1,000,000 data lines is built from the format's fixture lines (cycled)
// and parsed whole: split into lines and decoded from Windows-1252
// (splitListLines), then every line cut into its typed row (readListRow).
// Baseline, in the same run on the same bytes: QByteArray::split on line
// ends, then each line split on commas.
//
// Each is timed three times in turn and the best time of each is kept.
// Prints, per format, both times, the ratio (ours / baseline) and whether
// the goals hold: a ratio of at most 3 and the 1,000,000 lines within 4 s.
// Run it from a release build, pinned to one core:
//
//   taskset -c 2 list_parse_bench [lines]
#include "bench_smoke.h"
#include "pricelists/LineCursor.h"
#include "pricelists/ListRows.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace brindle::pricelists;
using ParseClock = std::chrono::steady_clock;

namespace {

struct BenchFormat {
    const char* fixture;
    ListSource source;
    int header;
};

const BenchFormat kBenchFormats[] = {
    {"placemakers", ListSource::Placemakers, 0},
    {"carters_groups", ListSource::CartersGroups, 0},
    {"carters_plain", ListSource::CartersPlain, 0},
    {"mastertrade", ListSource::MasterTrade, 0},
    {"mico", ListSource::Mico, 0},
    {"jarussell", ListSource::JARussell, 0},
    {"telfers", ListSource::Telfers, 1},
    {"ideal", ListSource::IdealElectrical, 1},
    {"rizava_breaks", ListSource::RizavaPriceBreaks, 1},
    {"silvercore", ListSource::RizavaSilverCore, 3},
    {"orvanel", ListSource::OrvanelComplete, 1},
    {"myob", ListSource::Myob, 1},
    {"quickbooks", ListSource::QuickBooks, 1},
    {"edl", ListSource::EducationalDistributors, 12},
    {"harpercollins", ListSource::HarperCollins, 0},
    {"davidbateman", ListSource::DavidBateman, 0},
    {"reeds", ListSource::Reeds, 1},
    {"craigpotton", ListSource::CraigPotton, 1},
};

double benchSeconds(ParseClock::time_point t0)
{
    return std::chrono::duration<double>(ParseClock::now() - t0).count();
}

QByteArray benchFile(const BenchFormat& f, int lines)
{
    QFile file(QStringLiteral(BRINDLE_SOURCE_DIR "/tests/fixtures/pricelists/") + f.fixture + ".txt");
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "missing fixture %s\n", f.fixture);
        std::exit(1);
    }
    QList<QByteArray> all = file.readAll().split('\n');
    QList<QByteArray> data;
    for (qsizetype i = f.header; i < all.size(); ++i) {
        QByteArray l = all[i];
        if (l.endsWith('\r'))
            l.chop(1);
        if (!l.isEmpty())
            data << l;
    }
    QByteArray out;
    out.reserve(lines * (data.front().size() + 2));
    for (int i = 0; i < lines; ++i)
        out += data[i % data.size()] + "\r\n";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    bool allMet = true;
    std::printf("%-16s %10s %10s %7s  %s\n", "format", "ours s", "split s", "ratio", "goals (ratio <= 3, <= 4 s)");
    for (const BenchFormat& f : kBenchFormats) {
        const QByteArray bytes = benchFile(f, lines);

        // The best of three runs of each, taken in turn, so that other work
        // on the machine weighs on both alike.
        double baseline = 1e9, ours = 1e9;
        qsizetype fields = 0;
        int rows = 0, problems = 0;
        for (int round = 0; round < 3; ++round) {
            auto t0 = ParseClock::now();
            fields = 0;
            for (const QByteArray& line : bytes.split('\n'))
                fields += line.split(',').size();
            baseline = std::min(baseline, benchSeconds(t0));

            t0 = ParseClock::now();
            rows = problems = 0;
            for (const QString& line : splitListLines(bytes)) {
                const ListRowRead r = readListRow(f.source, line);
                rows += r.row ? 1 : 0;
                problems += r.row ? 0 : 1;
            }
            ours = std::min(ours, benchSeconds(t0));
        }

        const double ratio = ours / baseline;
        const bool met = ratio <= 3.0 && ours <= 4.0;
        allMet = bench::goal(met) && allMet;
        std::printf("%-16s %10.3f %10.3f %7.2f  %s  (%d rows, %d refused, %lld fields)\n", f.fixture, ours, baseline,
                    ratio, met ? "met" : "NOT MET", rows, problems, static_cast<long long>(fields));
    }
    std::printf("%s\n", allMet ? "every format meets its goals" : "some format misses its goals");
    return bench::goalsExit();
}
