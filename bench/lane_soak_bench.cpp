// The long run of the lane stress test (tests/data/lane_stress_test.cpp):
// eight lanes selling dockets on one folder for a while, lane 0 killed many
// times, a lane that stays open reading meanwhile.  Prints dockets per
// second against the same lanes with no kills and no reader (measured in the
// same run), the kills survived, and every fault found.
//
//   lane_soak_bench [DOCKETS-PER-LANE [KILLS]]
#include "lane_stress_common.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

lanestress::Outcome soak(const lanestress::Settings& s, bool check)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/data";
    lanestress::createFolder(folder);
    lanestress::Outcome out = lanestress::run(folder, s);
    if (check)
        lanestress::checkFolder(folder, s.lanes, out);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    lanestress::Settings s;
    s.lanes = 8;
    s.docketsPerLane = argc > 1 ? std::atoi(argv[1]) : 2000;
    s.victimDockets = s.docketsPerLane * 5;   // long enough to be killed often
    s.kills = argc > 2 ? std::atoi(argv[2]) : 40;
    s.killMinMs = 20;
    s.killMaxMs = 250;
    s.timeoutSeconds = 1800;
    s.seed = unsigned(std::time(nullptr));

    // The baseline: the same lanes, nobody killed.
    lanestress::Settings quiet = s;
    quiet.kills = 0;
    std::printf("%d lanes x %d dockets (lane 0: %d), no kills...\n", s.lanes, s.docketsPerLane, s.victimDockets);
    std::fflush(stdout);
    const lanestress::Outcome base = soak(quiet, false);
    std::printf("the same with up to %d kills of lane 0 and a reader...\n", s.kills);
    std::fflush(stdout);
    const lanestress::Outcome out = soak(s, true);

    const double rate = out.dockets / out.seconds, baseRate = base.dockets / base.seconds;
    std::printf("no kills: %d dockets in %.1f s, %.0f dockets/s\n", base.dockets, base.seconds, baseRate);
    std::printf("with kills: %d dockets in %.1f s, %.0f dockets/s (ratio %.2f of no kills)\n", out.dockets,
                out.seconds, rate, rate / baseRate);
    std::printf("lane 0 killed %d times, %d starts failed; %d kills survived before the first failed start\n",
                out.kills, out.failedStarts, out.killsSurvived);
    std::printf("reader: %d rounds, %d dockets asked for\n", out.readerRounds, out.readerLookups);
    for (const std::string& f : out.failures)
        std::printf("FAULT: %s\n", f.c_str());
    for (const std::string& f : out.readerFailures)
        std::printf("READER FAULT: %s\n", f.c_str());
    const size_t faults = out.failures.size() + out.readerFailures.size() + base.failures.size();
    std::printf("%zu faults (seed %u)\n", faults, s.seed);
    return faults == 0 ? 0 : 1;
}
