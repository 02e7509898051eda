// An item button pressed until its line shows in the docket grid, in a
// catalogue of 200,000 items with 36 stock-line buttons of 88 item buttons
// each, on the sale screen offscreen: the press runs the button sale
// (lookup by code, price, posting, counters, header), closes the item
// panel and redraws.  Baseline: typing the same item's bar code into the
// code field in automatic entry (the path of scan_lookup_bench), in the
// same run, dockets of 20 lines for both.  Prints the medians, their ratio
// (goal: at most 1.2) and whether a press stays within 20 ms.
#include "bench_smoke.h"
#include "counter_bench_common.h"
#include "pos/TouchButtonTables.h"
#include "pos/forms/SaleScreen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <random>

using namespace counterbench;
using namespace brindle;

namespace {

constexpr int kLines = 36;
constexpr int kButtonsPerLine = 88;

QPushButton* buttonTagged(const std::vector<QPushButton*>& buttons, int id)
{
    for (QPushButton* b : buttons)
        if (b->property("btnId").toInt() == id)
            return b;
    return nullptr;
}

// What the window loop does while the lane waits for the next press:
// pending events, and the widgets freed after the last one.
void idle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int presses = argc > 2 ? std::atoi(argv[2]) : 200;
    auto start = Clock::now();
    Lane lane(items);
    for (const char* name : {"HospBtn.dbf", "HospBtnLnk.dbf"})
        if (!data::tableExists(lane.dataDir, QString::fromLatin1(name)))
            data::createCatalogueTable(lane.dataDir, *data::schema::findTable(name), false);
    {
        data::Table settings;
        settings.open(lane.dataDir, "WZGlobal.dbf");
        settings.first();
        settings.edit();
        settings.field("MARKUP").setFloat(1.0);   // stock-line buttons on
        settings.post();
    }
    // The buttons sell distinct items spread over the catalogue.
    std::mt19937 random(11);
    std::vector<int> all(static_cast<size_t>(items));
    for (int i = 0; i < items; ++i)
        all[size_t(i)] = i;
    std::shuffle(all.begin(), all.end(), random);
    struct Button {
        int line;
        int id;
        int item;
    };
    std::vector<Button> buttons;
    {
        data::Table lines;
        lines.open(lane.dataDir, pos::kStockLineButtonTable);
        data::Table links;
        links.open(lane.dataDir, pos::kItemButtonTable);
        for (int l = 0; l < kLines; ++l) {
            const QString stkLine = QStringLiteral("LINE%1").arg(l);
            lines.append();
            lines.field("COYCODE").setInteger(1);
            lines.field("STKLINE").setString(stkLine);
            lines.field("BTNID").setInteger(l + 1);
            lines.field("BTNCAPTION").setString(stkLine);
            lines.field("MENUID").setString("0");
            lines.post();
            for (int b = 0; b < kButtonsPerLine; ++b) {
                const int item = all[size_t(l * kButtonsPerLine + b)];
                links.append();
                links.field("COYCODE").setInteger(1);
                links.field("STKLINE").setString(stkLine);
                links.field("BTNID").setInteger(b);
                links.field("MATCODE").setString(itemCode(item));
                links.field("SHORTDESC").setString(QStringLiteral("Bench item %1").arg(item));
                links.post();
                buttons.push_back({l, b, item});
            }
        }
    }
    std::printf("catalogue of %d items and %zu item buttons made in %.1f s\n", items, buttons.size(),
                millisSince(start) / 1000);
    std::shuffle(buttons.begin(), buttons.end(), random);
    buttons.resize(std::min(buttons.size(), size_t(presses)));

    pos::CounterSeams seams = lane.seams();
    pos::TJXPOSaleQSForm form(*lane.paths, 1, false, &seams);
    form.show();
    if (form.StkLineBtnArray.size() != size_t(kLines)) {
        std::printf("the stock-line buttons were not drawn\n");
        return 1;
    }

    std::vector<double> pressTimes;
    for (size_t n = 0; n < buttons.size(); ++n) {
        if (n % 20 == 0 && n > 0)
            form.session().CreateNewSalesSlip();
        const Button& b = buttons[n];
        idle();   // the lane is idle between presses
        form.StkLineBtnArray[size_t(b.line)]->click();   // the line's panel, not timed
        QPushButton* item = buttonTagged(form.StkItemsBtnArray, b.id);
        if (!item) {
            std::printf("press %zu: no button %d on line %d\n", n, b.id, b.line);
            return 1;
        }
        const int before = form.DBGrid1->rowCount();
        const auto t0 = Clock::now();
        item->click();
        pressTimes.push_back(millisSince(t0));
        if (form.DBGrid1->rowCount() <= before) {
            std::printf("press %zu did not post a line\n", n);
            return 1;
        }
    }

    form.session().CreateNewSalesSlip();
    std::vector<double> typeTimes;
    for (size_t n = 0; n < buttons.size(); ++n) {
        if (n % 20 == 0 && n > 0)
            form.session().CreateNewSalesSlip();
        idle();
        const int before = form.DBGrid1->rowCount();
        const auto t0 = Clock::now();
        QTest::keyClicks(form.MatCodeEdit, barCode(buttons[n].item));
        typeTimes.push_back(millisSince(t0));
        if (form.DBGrid1->rowCount() <= before) {
            std::printf("typed code %zu did not post a line\n", n);
            return 1;
        }
    }
    const double press = median(pressTimes);
    const double typed = median(typeTimes);
    std::printf("item button pressed to grid line, median: %.3f ms (%zu presses)\n", press, pressTimes.size());
    std::printf("same item's code typed to grid line, median: %.3f ms (13 key events)\n", typed);
    std::printf("ratio press / typed: %.2f (goal at most 1.2: %s)\n", press / typed, bench::goal(press / typed <= 1.2) ? "met" : "MISSED");
    std::printf("ratio press / 20 ms limit: %.2f (%s)\n", press / 20.0, bench::goal(press <= 20.0) ? "within" : "OVER");
    return bench::goalsExit();
}
