// A line scanned onto a long docket: the item looked up, its line written,
// its counters and the header moved, and the docket's lines priced again
// by the one rule, through the counter session.  The docket already holds
// LINES lines of distinct items (set members among them, so the pricing
// reads the price table); each timed entry is a further distinct item.
// Baseline, in the same run: the same entries keyed onto a docket holding
// one line.  Prints both medians and their ratio, and whether a line on the
// long docket stays under 5 ms.  Goal: a ratio of at most 3, the growth of
// reading the docket's lines once and pricing them in memory (the items'
// facts are read once a docket, pos/DocketItemFacts.h).
//
//   long_docket_bench [LINES] [ENTRIES] [ROUNDS]
//
// The two take turns, ROUNDS times each, so a change in the machine's load
// falls on both alike.
#include "bench_smoke.h"
#include "counter_bench_common.h"
#include "pos/SaleEntry.h"

#include <QCoreApplication>

#include <cstdlib>

using namespace counterbench;
using namespace brindle;

namespace {

constexpr int kItems = 5000;
// Every 25th item is a member of one set of 3: the pricing reads their
// price-table rows (and looks for every other item's).
bool setItem(int i) { return i % 25 == 11; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 20;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    if (lines < 1 || entries < 1 || rounds < 1 || lines + entries > kItems / 2) {
        std::printf("usage: long_docket_bench [LINES] [ENTRIES] [ROUNDS]\n");
        return 2;
    }
    Lane lane(kItems, true);
    for (int i = 0; i < kItems; ++i)
        if (setItem(i))
            lane.insert("rizavaspl.DBF", {"COYCODE", "PRODCODE", "AUTOORDER", "PRICE1", "BREAK1", "MINSTOCK", "RRP"},
                        {1, itemCode(i), 1, 1.50, 3.0, 9.0, itemPrice(i)});
    pos::CounterSession counter(*lane.paths, 1, false, lane.seams());
    counter.FormActivate();
    if (!counter.bLoggedOn) {
        std::printf("the bench cashier could not log on\n");
        return 1;
    }
    pos::SaleEntry& entry = counter.entry();

    // Each round takes items of its own, so no entry joins a line.
    int next = 0;
    auto keyLines = [&](int count) {
        for (int l = 0; l < count; ++l)
            entry.MatCodeEditChange(itemCode(next++));
    };
    // Times `entries` entries on a new docket that first gets `held` lines.
    auto timeEntries = [&](int held, std::vector<double>& times) {
        if (!counter.CreateNewSalesSlip())
            return false;
        keyLines(held);
        for (int e = 0; e < entries; ++e) {
            const auto start = Clock::now();
            entry.MatCodeEditChange(itemCode(next++));
            times.push_back(millisSince(start));
        }
        const int onDocket = int(counter.records().lines(counter.dCurrSlipNo).size());
        if (onDocket != held + entries)
            std::printf("docket %.0f holds %d lines, not the %d keyed\n", counter.dCurrSlipNo, onDocket,
                        held + entries);
        return onDocket == held + entries;
    };
    std::vector<double> longTimes;
    std::vector<double> shortTimes;
    for (int r = 0; r < rounds; ++r) {
        if (!timeEntries(lines, longTimes) || !timeEntries(1, shortTimes)) {
            std::printf("a docket does not hold the lines keyed\n");
            return 1;
        }
        // The items come round again after kItems / (lines + entries) rounds:
        // a fresh docket takes them anew.
        if (next + lines + entries + 1 + entries > kItems)
            next = 0;
    }
    const double onLong = median(longTimes);
    const double onShort = median(shortTimes);
    std::printf("a line keyed onto a docket of %d lines, median: %.3f ms (%zu entries)\n", lines, onLong,
                longTimes.size());
    std::printf("the same onto a docket of 1 line, median: %.3f ms\n", onShort);
    std::printf("ratio long / short docket: %.2f (goal at most 3: %s)\n", onLong / onShort,
                onLong <= 3 * onShort ? "met" : "MISSED");
    std::printf("a line on the long docket under 5 ms: %s\n", onLong < 5 ? "yes" : "NO");
    return bench::benchGoal(onLong <= 3 * onShort && onLong < 5) ? 0 : 1;
}
