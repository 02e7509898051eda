// What the paying mark costs an ordinary sale (pos/SaleJournal.h): a lane
// keys one item and takes cash for it through the counter -- the mark set
// before the tender screen opens and taken away after the sale is stored
// being part of it -- and, as the measure beside it, the mark alone is set
// and settled for a docket of the same data folder.  The two take turns in
// one run; prints the medians and the share of the sale the mark takes
// (target: at most 0.25 of the sale).
//
//   paying_mark_bench [sales]
#include "bench_smoke.h"
#include "counter_bench_common.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "pos/SaleJournal.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

using namespace counterbench;
using namespace brindle;

namespace {

constexpr int kItems = 200;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int sales = argc > 1 ? std::atoi(argv[1]) : bench::benchSize(200, 5);
    Lane lane(kItems);
    CashTender cash;
    pos::CounterSession counter(*lane.paths, 1, false,
                                pos::CounterSeams{lane.prompts, lane.display, cash, lane.documents, lane.stock});
    counter.FormActivate();
    if (!counter.bLoggedOn) {
        std::printf("the counter did not open\n");
        return 1;
    }
    std::vector<double> saleMs, markMs;
    bool ok = true;
    for (int i = 0; i < sales; ++i) {
        const double slip = counter.dCurrSlipNo;
        const auto sale = Clock::now();
        counter.entry().MatCodeEditChange(itemCode(i % kItems));
        pos::SaleCompletionFlow flow(counter);
        ok = ok && flow.ActivatePayForm(pos::TenderCode::Cash) > 0 && counter.dCurrSlipNo == slip + 1;
        saleMs.push_back(millisSince(sale));

        const auto mark = Clock::now();
        pos::PayingMark paying(lane.dataDir, lane.programDir, 1, counter.dCurrSlipNo);
        paying.set();
        paying.settle();
        markMs.push_back(millisSince(mark));
        ok = ok && !QFile::exists(pos::payingMarkPath(lane.dataDir, 1, slip))
             && !QFile::exists(pos::payingMarkPath(lane.dataDir, 1, counter.dCurrSlipNo));
    }
    if (!ok) {
        std::printf("a sale was not stored, or a paying mark was left\n");
        return 1;
    }
    const double s = median(saleMs), m = median(markMs);
    std::printf("%d cash sales: median %.3f ms a sale (its paying mark included), %.3f ms the mark set and "
                "settled alone, share %.2f of the sale (target <= 0.25)\n",
                sales, s, m, m / s);
    return bench::benchGoal(m <= 0.25 * s) ? 0 : 1;
}
