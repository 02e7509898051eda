// The long run of the docket soak (tests/pos/docket_soak_test.cpp): four
// lanes selling, holding, releasing and reviewing dockets at random, killed
// at random moments, the payment table away now and then; with cards, whose
// approval now and then finds the data folder taking no writes (and the
// lane dying before it takes them again), files planted under the paid-docket journals' names,
// and lanes started without marks (their lock calls failing).  Prints the
// dockets stored per second against the same lanes with no kills and no
// outages (measured in the same run), the kills survived, and every fault
// found: a docket paid twice or not as its TENDERED says, money that does
// not add up between payment rows, dockets and floats, a docket open on two
// lanes.
//
//   docket_soak [STEPS-PER-LANE [KILLS [SEED]]]
#include "docket_soak_common.h"

#include <QCoreApplication>

#include <cstdlib>
#include <ctime>

namespace {

docketsoak::Outcome soak(const docketsoak::Settings& s)
{
    counterbench::Lane shop(40);
    return docketsoak::run(shop, s);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    docketsoak::Settings s;
    s.lanes = 4;
    s.stepsPerLane = argc > 1 ? std::atoi(argv[1]) : 400;
    s.kills = argc > 2 ? std::atoi(argv[2]) : 60;
    s.seed = argc > 3 ? unsigned(std::atol(argv[3])) : unsigned(std::time(nullptr));
    s.killMinMs = 30;
    s.killMaxMs = 400;
    s.timeoutSeconds = 1800;
    s.cardPercent = 40;
    s.folderOutagePercent = 10;
    s.plantPercent = 30;
    s.unmarkedPercent = 10;

    docketsoak::Settings quiet = s;
    quiet.kills = 0;
    quiet.folderOutagePercent = quiet.plantPercent = quiet.unmarkedPercent = 0;
    std::printf("%d lanes x %d steps, no kills...\n", s.lanes, s.stepsPerLane);
    std::fflush(stdout);
    const docketsoak::Outcome base = soak(quiet);
    std::printf("the same with %d kills, payment-table and data-folder outages, planted files and lanes without "
                "marks...\n",
                s.kills);
    std::fflush(stdout);
    const docketsoak::Outcome out = soak(s);

    const double rate = out.stored / out.seconds, baseRate = base.stored / base.seconds;
    std::printf("no kills: %d dockets stored in %.1f s, %.1f dockets/s\n", base.stored, base.seconds, baseRate);
    std::printf("with kills: %d dockets stored (%d left interrupted) in %.1f s, %.1f dockets/s (ratio %.2f of no "
                "kills)\n",
                out.stored, out.interrupted, out.seconds, rate, baseRate > 0 ? rate / baseRate : 0.0);
    std::printf("%d kills, %d payment-table outages, %d notes of open dockets checked\n", out.kills, out.outages,
                out.notes);
    std::printf("%d dockets stored by card, %d approvals with the data folder closed to writes, %d files planted "
                "under journal names, %d lane starts without marks\n",
                out.cardSales, out.folderOutages, out.plants, out.unmarkedStarts);
    for (const std::string& f : base.failures)
        std::printf("FAULT (no kills): %s\n", f.c_str());
    for (const std::string& f : out.failures)
        std::printf("FAULT: %s\n", f.c_str());
    const size_t faults = out.failures.size() + base.failures.size();
    std::printf("%zu faults (seed %u)\n", faults, s.seed);
    return faults == 0 ? 0 : 1;
}
