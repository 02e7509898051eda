// A lane's first sale: a process started afresh logs the cashier on at the
// counter (the docket's number raised, its header written), keys one item
// (its line written, the item's counters and the header's totals moved) and
// takes cash for it (the float, the payment row, the header finished, the
// tables flushed), the one-step writes of the counter each opening their
// table anew.  Into a folder of a year's sales (300,000 dockets and
// 2,000,000 lines, flushed, as a shop's tables stand after any sale) and,
// as the baseline, into the same shop without sales, each sale in a child
// process of its own, the two taking turns in one run.  Prints the medians
// of the sale (the line and the cash tender's store, target: at most 2
// against the baseline), of the store alone, and of the logon before them,
// which counts the company's interrupted dockets by reading its headers
// (shown, not held to the target).
//
//   fresh_lane_sale_bench [dockets] [lines] [sales]
#include "bench_smoke.h"
#include "counter_bench_common.h"
#include "data/BulkAppend.h"
#include "data/cdx/CdxTableIndex.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "pos/SaleRecords.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

using namespace counterbench;
using namespace brindle;

namespace {

constexpr int kItems = 2000;

// No receipt is printed.
class NoReceipt : public pos::UnbuiltSaleDocuments {
public:
    void printReceipt(const pos::ReceiptRequest&) override {}
};

// Fills the shop's folder with `dockets` sales of company 1 and `lines`
// lines among them (without the indexes, which are then built from the
// rows), and flushes the tables.
void fillSales(const QString& folder, int dockets, int lines)
{
    data::setTableIndexFactory(nullptr);
    {
        data::Table head, det;
        head.open(folder, pos::kDocketHeaderTable, data::OpenMode::Exclusive);
        det.open(folder, pos::kDocketLineTable, data::OpenMode::Exclusive);
        data::BulkAppend bulkHead(head), bulkLines(det);
        const int coy = head.fieldIndex("COYCODE"), slip = head.fieldIndex("SLIPNO"),
                  slipcoy = head.fieldIndex("SLIPCOY"), date = head.fieldIndex("SLIPDATE"),
                  net = head.fieldIndex("NETAMT");
        const int lcoy = det.fieldIndex("COYCODE"), lslip = det.fieldIndex("SLIPNO"),
                  lslipcoy = det.fieldIndex("SLIPCOY"), code = det.fieldIndex("MATCODE"),
                  price = det.fieldIndex("NETPRICE"), items = det.fieldIndex("NOITEMS");
        int written = 0;
        for (int d = 0; d < dockets; ++d) {
            const int number = d + 1;
            const QString key = pos::docketKey(number, 1);
            // The lines spread evenly over the dockets.
            const int upTo = int(int64_t(lines) * (d + 1) / std::max(1, dockets));
            double total = 0;
            for (; written < upTo; ++written) {
                const double p = itemPrice(written % kItems);
                total += p;
                det.append();
                det.field(lcoy).setInteger(1);
                det.field(lslip).setInteger(number);
                det.field(lslipcoy).setString(key);
                det.field(code).setString(itemCode(written % kItems));
                det.field(price).setFloat(p);
                det.field(items).setFloat(1);
                det.post();
            }
            head.append();
            head.field(coy).setInteger(1);
            head.field(slip).setFloat(number);
            head.field(slipcoy).setString(key);
            head.field(date).setDate(QDate(2025, 1, 1).addDays(d / 1000));
            head.field(net).setFloat(total);
            head.post();
        }
        bulkHead.finish();
        bulkLines.finish();
    }
    data::resetTableIndexFactory();
    for (const QString& table : {pos::kDocketHeaderTable, pos::kDocketLineTable}) {
        QStringList tags;
        for (const auto& t : data::schema::findTable(table.toStdString())->tags)
            tags << QString::fromStdString(t.name);
        data::cdx::reindexTable(folder, table, tags);
        data::Table t;
        t.open(folder, table);
        t.flush();
    }
}

struct Times {
    double logon = 0;   // the logon, which starts the docket
    double sale = 0;    // the line and the store
    double store = 0;   // the cash tender's store alone
    bool ok = false;
};

// One first sale in a child process started for it.
Times saleInFreshProcess(Lane& lane)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        platform::setPaths(lane.paths.get());
        Times t;
        const auto start = Clock::now();
        CashTender cash;
        NoReceipt noReceipt;
        pos::CounterSession counter(*lane.paths, 1, false,
            pos::CounterSeams{lane.prompts, lane.display, cash, noReceipt, lane.stock});
        counter.FormActivate();
        t.logon = millisSince(start);
        if (counter.bLoggedOn) {
            const auto sale = Clock::now();
            const double slip = counter.dCurrSlipNo;
            counter.entry().MatCodeEditChange(itemCode(int(slip) % kItems));
            pos::SaleCompletionFlow flow(counter);
            const auto tender = Clock::now();
            t.ok = flow.ActivatePayForm(pos::TenderCode::Cash) > 0 && counter.dCurrSlipNo == slip + 1;
            t.store = millisSince(tender);
            t.sale = millisSince(sale);
        }
        (void)!write(fds[1], &t, sizeof t);
        _exit(0);
    }
    ::close(fds[1]);
    Times t;
    if (read(fds[0], &t, sizeof t) != ssize_t(sizeof t))
        t.ok = false;
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    t.ok = t.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int dockets = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 2000000;
    const int sales = argc > 3 ? std::atoi(argv[3]) : 9;
    Lane empty(kItems);
    Lane year(kItems);
    auto start = Clock::now();
    fillSales(year.dataDir, dockets, lines);
    std::printf("%d dockets and %d lines made in %.1f s\n", dockets, lines, millisSince(start) / 1000);
    std::vector<Times> emptyTimes, yearTimes;
    for (int i = 0; i < sales; ++i) {
        for (auto [lane, times] : {std::pair{&empty, &emptyTimes}, std::pair{&year, &yearTimes}}) {
            const Times t = saleInFreshProcess(*lane);
            if (!t.ok) {
                std::printf("a first sale was not stored\n");
                return 1;
            }
            times->push_back(t);
        }
    }
    const auto medianOf = [](const std::vector<Times>& times, double Times::*part) {
        std::vector<double> v;
        for (const Times& t : times)
            v.push_back(t.*part);
        return median(v);
    };
    const double es = medianOf(emptyTimes, &Times::sale), ys = medianOf(yearTimes, &Times::sale),
                 et = medianOf(emptyTimes, &Times::store), yt = medianOf(yearTimes, &Times::store),
                 el = medianOf(emptyTimes, &Times::logon), yl = medianOf(yearTimes, &Times::logon);
    std::printf("a lane's first sale (its line and its store), %d each: median %.2f ms among %d dockets and %d"
                " lines, %.2f ms without sales, ratio %.2f (target <= 2)\n",
                sales, ys, dockets, lines, es, ys / es);
    std::printf("its cash tender's store: median %.2f ms among the sales, %.2f ms without, ratio %.2f"
                " (target <= 2)\n",
                yt, et, yt / et);
    std::printf("the logon before it (no target): median %.2f ms among the sales, %.2f ms without, ratio %.2f\n",
                yl, el, yl / el);
    return bench::benchGoal(ys <= 2 * es && yt <= 2 * et) ? 0 : 1;
}
