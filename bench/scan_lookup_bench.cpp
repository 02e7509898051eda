// A scanned bar code in a catalogue of 200,000 items, from the first key
// event in the code field of the sale screen (offscreen) to the line shown
// in the docket grid, in automatic entry mode: every key runs the lookup,
// the last one finds the item, prices it, posts the line and redraws.
// Baseline: the bare index step of the same lookup (open the item table,
// seek the bar code on its tag) in the same run.  Prints the medians, their
// ratio and whether the scan stays within 5 ms.
#include "counter_bench_common.h"
#include "pos/forms/SaleScreen.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <random>

using namespace counterbench;
using namespace brindle;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int scans = argc > 2 ? std::atoi(argv[2]) : 200;
    auto start = Clock::now();
    Lane lane(items);
    std::printf("catalogue of %d items made in %.1f s\n", items, millisSince(start) / 1000);

    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, items - 1);
    std::vector<int> chosen(static_cast<size_t>(scans));
    for (int& i : chosen)
        i = pick(random);

    std::vector<double> seeks;
    for (int i : chosen) {
        const auto t0 = Clock::now();
        data::Table t;
        t.open(lane.dataDir, "Materials.DBF");
        t.setOrder("BARCODE");
        if (!t.seek({barCode(i)}))
            return 1;
        seeks.push_back(millisSince(t0));
    }

    pos::CounterSeams seams = lane.seams();
    pos::TJXPOSaleQSForm form(*lane.paths, 1, false, &seams);
    form.FormActivate();
    std::vector<double> times;
    for (int n = 0; n < scans; ++n) {
        if (n % 20 == 0 && n > 0)
            form.session().CreateNewSalesSlip();   // dockets of 20 lines
        const int before = form.DBGrid1->rowCount();
        const auto t0 = Clock::now();
        QTest::keyClicks(form.MatCodeEdit, barCode(chosen[size_t(n)]));
        times.push_back(millisSince(t0));
        if (form.DBGrid1->rowCount() <= before) {
            std::printf("scan %d did not post a line\n", n);
            return 1;
        }
    }
    const double scan = median(times);
    const double seek = median(seeks);
    std::printf("scan to grid line, median: %.3f ms (13 key events)\n", scan);
    std::printf("index seek of the bar code, median: %.3f ms\n", seek);
    std::printf("ratio scan / seek: %.1f\n", scan / seek);
    std::printf("ratio scan / 5 ms limit: %.2f (%s)\n", scan / 5.0, scan <= 5.0 ? "within" : "OVER");
    return 0;
}
