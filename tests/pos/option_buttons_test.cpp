// Option buttons on a lane that sells packages with options: the level-1
// dialog opened for the package, each touch a docket line at the option's
// own price with the header and the option item's stock following, the
// second and third levels for options that are packages, and the pages
// beyond 24 options.
#include "fixture_shop.h"
#include "pos/DocketDiscount.h"
#include "pos/DocketLifeCycle.h"
#include "pos/LineCommands.h"
#include "pos/OptionButtons.h"
#include "pos/SaleEntry.h"
#include "review_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace option_buttons_test {

ShopOptions withOptions()
{
    ShopOptions o;
    o.settings = {{"HASOPTIONS", 1}};
    return o;
}

// MEAL (10.00) offers SAUCE (0.50, id 1), DRINK (a package, id 2), FREEOPT
// (0.00, id 3) and NOSTOCK (1.00, non-stock, id 4); DRINK offers COLA (2.00,
// id 1) and JUICE (a package, id 2); JUICE offers LEMON (a package itself,
// 0.80, id 1).
struct OptionLane {
    FixtureShop shop{withOptions()};
    std::unique_ptr<CounterSession> counter;

    OptionLane()
    {
        item("MEAL", "Meal", 10.00, true);
        item("SAUCE", "Sauce", 0.50);
        item("DRINK", "Drink", 0.00, true);
        item("FREEOPT", "Napkin", 0.00);
        shop.addItem({{"MATCODE", "NOSTOCK"}, {"MATDESC", "Wrap"}, {"MATPRICE", 1.00}, {"NONSTOCK", 1}});
        item("COLA", "Cola", 2.00);
        item("JUICE", "Juice", 3.00, true);
        item("LEMON", "Lemon", 0.80, true);
        option("MEAL", "SAUCE", "Sauce", 1);
        option("MEAL", "DRINK", "Drink", 2);
        option("MEAL", "FREEOPT", "Napkin", 3);
        option("MEAL", "NOSTOCK", "Wrap", 4);
        option("DRINK", "COLA", "Cola", 1);
        option("DRINK", "JUICE", "Juice", 2);
        option("JUICE", "LEMON", "Lemon", 1);
        counter = shop.openCounter();
    }

    void item(const QString& code, const QString& desc, double price, bool package = false)
    {
        shop.addItem({{"MATCODE", code}, {"MATDESC", desc}, {"MATPRICE", price}, {"NOITEMS", 10.0},
                      {"SUBGROUP", package ? "PACKAGE" : ""}});
    }
    void option(const QString& parent, const QString& code, const QString& desc, int id, const QString& group = {})
    {
        shop.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", parent}, {"ITEMCODE", code}, {"ITEMCOY", "PACKAGE"},
                                     {"ITEMDESC", desc}, {"SOLD", id}, {"prngrp", group}});
    }

    // The package entered and accepted; the option dialogs scripted before.
    void sellMeal()
    {
        counter->entry().MatCodeEditChange("MEAL");
        ASSERT_TRUE(LineCommands(*counter).SaveBtnClick());
    }

    QString docket() const
    {
        QStringList out;
        for (const DocketLine& l : counter->lines())
            out << l.matCode + " " + QString::number(l.noItems) + " " + Money::text(l.netPrice);
        return out.join("; ");
    }
    DocketHeader header() const { return *counter->records().header(counter->dCurrSlipNo); }
};

TEST(OptionButtons, ThreeLevelsEachTouchALine)
{
    OptionLane lane;
    auto& prompts = lane.shop.fakes.prompts;
    prompts.onOptions([](OptionButtons& level1) {
        EXPECT_EQ(level1.DrawOptionBtns().size(), 4u);
        level1.OptionClicked(1);
        level1.OptionClicked(1);
        EXPECT_FALSE(level1.closeRequested);
        level1.OptionClicked(2);   // DRINK: level 2
        EXPECT_TRUE(level1.closeRequested) << "level 1 closes when level 2 returns";
    });
    prompts.onOptions([](OptionButtons& level2) {
        EXPECT_EQ(level2.level, 2);
        level2.OptionClicked(1);   // COLA
        level2.OptionClicked(2);   // JUICE: level 3
        EXPECT_FALSE(level2.closeRequested) << "level 2 stays open";
    });
    prompts.onOptions([](OptionButtons& level3) {
        level3.OptionClicked(1);   // LEMON, a package: posted as a plain option
        EXPECT_TRUE(level3.closeRequested);
    });
    lane.sellMeal();
    EXPECT_EQ(prompts.shown.filter("options"),
              (QStringList{"options 1: Select option for:  Meal", "options 2: Select option for:  Drink",
                           "options 3: Select option for:  Juice"}));
    EXPECT_EQ(lane.docket(), "MEAL 1 10.00; SAUCE 0 0.50; SAUCE 0 0.50; DRINK 0 0.00; COLA 0 2.00; JUICE 0 3.00; "
                             "LEMON 0 0.80");
    EXPECT_DOUBLE_EQ(lane.header().netAmt, 16.80);
    EXPECT_EQ(lane.counter->dueText(), "16.80");
    EXPECT_NEAR(lane.header().gstAmt, 16.80 * 15 / 115, 1e-9);
    EXPECT_EQ(lane.shop.inStock("SAUCE"), 8);
    EXPECT_EQ(lane.shop.sold("SAUCE"), 2);
    EXPECT_EQ(lane.shop.inStock("COLA"), 9);
    EXPECT_EQ(lane.shop.inStock("LEMON"), 9);
    const DocketLine sauce = lane.counter->lines()[1];
    EXPECT_EQ(sauce.saleDesc, "Sauce");
    EXPECT_DOUBLE_EQ(sauce.unitPrice, 0.50);
    EXPECT_NEAR(sauce.gstAmt, 0.50 * 15 / 115, 1e-9);
    EXPECT_FALSE(sauce.timeStr.isEmpty());
}

TEST(OptionButtons, FinishedWithNoOptionKeepsThePackageLine)
{
    OptionLane lane;
    lane.shop.fakes.prompts.onOptions([](OptionButtons&) {});
    lane.sellMeal();
    EXPECT_EQ(lane.docket(), "MEAL 1 10.00");
    EXPECT_TRUE(lane.shop.fakes.documents.packageLists.empty()) << "options take the package list's place";
}

TEST(OptionButtons, RefundLinesAreNegativeAndTheStockComesBack)
{
    OptionLane lane;
    lane.counter->bRefund = true;
    lane.shop.fakes.prompts.onOptions([](OptionButtons& level1) {
        EXPECT_TRUE(level1.bRefund);
        level1.OptionClicked(1);
    });
    lane.sellMeal();
    EXPECT_EQ(lane.docket(), "MEAL 1 -10.00; SAUCE 0 -0.50");
    const DocketLine sauce = lane.counter->lines()[1];
    EXPECT_DOUBLE_EQ(sauce.unitPrice, -0.50);
    EXPECT_NEAR(sauce.gstAmt, -0.50 * 15 / 115, 1e-9);
    EXPECT_DOUBLE_EQ(lane.header().netAmt, -10.50);
    EXPECT_EQ(lane.shop.inStock("SAUCE"), 11);
    EXPECT_EQ(lane.shop.sold("SAUCE"), -1);
}

TEST(OptionButtons, TaxExemptZeroPricedAndNonStockOptions)
{
    OptionLane lane;
    lane.counter->bTaxExempt = true;
    lane.counter->bLineDispOk = true;
    FakeLineDisplay& display = lane.shop.fakes.display;
    lane.shop.fakes.prompts.onOptions([&display](OptionButtons& level1) {
        EXPECT_TRUE(level1.bEpsonDriver);
        level1.OptionClicked(1);
        display.calls.clear();
        level1.OptionClicked(3);   // priced 0
        EXPECT_EQ(display.calls, (QStringList{"clear", "text 0,0 Meal", "text 1,0 "}));
        level1.OptionClicked(4);   // non-stock
    });
    lane.sellMeal();
    const std::vector<DocketLine> lines = lane.counter->lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_DOUBLE_EQ(lines[1].netPrice, 0.43);   // 0.50 less its GST, to the cent
    EXPECT_DOUBLE_EQ(lines[1].gstAmt, 0);
    EXPECT_DOUBLE_EQ(lines[1].unitPrice, 0.50);
    EXPECT_DOUBLE_EQ(lines[2].netPrice, 0);
    EXPECT_DOUBLE_EQ(lines[2].unitPrice, 0);
    EXPECT_EQ(lane.shop.inStock("FREEOPT"), 9);
    EXPECT_EQ(lane.shop.sold("NOSTOCK"), 0) << "a non-stock option counts nothing";
}

TEST(OptionButtons, LevelOnePrintGroupGoesToTheCurrentLineWithoutOne)
{
    OptionLane lane;
    lane.option("MEAL", "SAUCE", "Hot sauce", 5, "GRILL");
    lane.option("MEAL", "COLA", "Cola", 6, "BAR");
    lane.shop.fakes.prompts.onOptions([](OptionButtons& level1) {
        level1.OptionClicked(5);   // the package line takes GRILL
        level1.OptionClicked(6);   // the sauce line already has GRILL: keeps it
    });
    lane.sellMeal();
    const std::vector<DocketLine> lines = lane.counter->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].prnGrp, "GRILL");
    EXPECT_EQ(lines[1].prnGrp, "GRILL");
    EXPECT_EQ(lines[2].prnGrp, "BAR");
}

TEST(OptionButtons, TwoRowsWithOneIdPostTheFirst)
{
    OptionLane lane;
    lane.option("MEAL", "COLA", "Cola", 1);   // SAUCE has id 1 already
    lane.shop.fakes.prompts.onOptions([](OptionButtons& level1) { level1.OptionClicked(1); });
    lane.sellMeal();
    EXPECT_EQ(lane.docket(), "MEAL 1 10.00; SAUCE 0 0.50");
}

TEST(OptionButtons, MoreThanTwentyFourOptionsShowOnFurtherPages)
{
    OptionLane lane;
    for (int id = 10; id < 31; ++id)   // 4 + 21 = 25 options
        lane.option("MEAL", "COLA", QString("Cola %1").arg(id), id);
    lane.shop.fakes.prompts.onOptions([](OptionButtons& level1) {
        EXPECT_EQ(level1.rows().size(), 25u);
        EXPECT_EQ(level1.pageCount(), 2);
        const std::vector<OptionButton> first = level1.DrawOptionBtns();
        ASSERT_EQ(first.size(), 24u);
        EXPECT_EQ(first[0].left, 2);
        EXPECT_EQ(first[0].top, 3);
        EXPECT_EQ(first[23].left, 2 + 122 * 5);
        EXPECT_EQ(first[23].top, 159);
        level1.nextPage();
        const std::vector<OptionButton> second = level1.DrawOptionBtns();
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(second[0].caption, "Cola 30");
        EXPECT_EQ(second[0].left, 2);
        EXPECT_EQ(second[0].top, 3);
        level1.nextPage();
        EXPECT_EQ(level1.page, 1);
        level1.OptionClicked(second[0].tag);
    });
    lane.sellMeal();
    EXPECT_EQ(lane.docket(), "MEAL 1 10.00; COLA 0 2.00");
}

TEST(OptionButtons, LevelsDifferOnlyAsTheirTableSays)
{
    EXPECT_EQ(optionLevel(1).button, QColor(192, 220, 192));
    EXPECT_EQ(optionLevel(2).bevel, QColor(255, 99, 71));
    EXPECT_EQ(optionLevel(3).button, QColor(166, 202, 240));
    EXPECT_TRUE(optionLevel(1).printGroupStep);
    EXPECT_FALSE(optionLevel(2).printGroupStep);
    EXPECT_TRUE(optionLevel(2).cliCodeWhenSet);
    EXPECT_FALSE(optionLevel(3).opensNext);
    EXPECT_TRUE(optionLevel(3).closesAfterPost);
    EXPECT_TRUE(optionLevel(3).releasesDisplay);
}

} // namespace option_buttons_test

namespace option_buttons_test {

// A package sold with options, voided by "Void item" on its line or by
// "Void docket" (on a sale and on a refund docket): the options go with the
// package, each option's unit comes back, and the docket owes nothing.
TEST(OptionButtons, AVoidedPackageTakesItsOptionsAndTheirStockWithIt)
{
    for (const bool refund : {false, true}) {
        for (const bool wholeDocket : {false, true}) {
            SCOPED_TRACE(std::string(refund ? "refund " : "sale ") + (wholeDocket ? "void docket" : "void item"));
            OptionLane lane;
            lane.counter->bRefund = refund;
            lane.shop.fakes.prompts.onOptions([](OptionButtons& level1) {
                level1.OptionClicked(1);   // SAUCE
                level1.OptionClicked(2);   // DRINK: level 2
            });
            lane.shop.fakes.prompts.onOptions([](OptionButtons& level2) { level2.OptionClicked(1); });   // COLA
            lane.sellMeal();
            const double sign = refund ? -1 : 1;
            EXPECT_EQ(lane.shop.inStock("SAUCE"), 10 - sign);
            EXPECT_EQ(lane.shop.inStock("COLA"), 10 - sign);
            for (const DocketLine& l : lane.counter->lines())
                EXPECT_DOUBLE_EQ(lineStockUnits(l), sign) << l.matCode.toStdString();
            LineCommands commands(*lane.counter);
            if (wholeDocket) {
                FakeDocketScreens screens;
                DocketLifeCycle(*lane.counter, commands, screens).voidDocket();
            } else {
                EXPECT_EQ(commands.ReverseSale(lane.counter->lines().at(0)), VoidOutcome::Voided);
            }
            EXPECT_EQ(lane.docket(), "");
            EXPECT_EQ(lane.counter->dueText(), "0.00");
            for (const char* code : {"MEAL", "SAUCE", "COLA", "DRINK"}) {
                EXPECT_EQ(lane.shop.inStock(code), 10) << code;
                EXPECT_EQ(lane.shop.sold(code), 0) << code;
            }
        }
    }
}

// Caught: "Void item" on a package line while another line of the package
// stayed left the voided line's options behind (a refund's options went on
// giving 4.50 back for a return no longer on the docket); the options chosen
// with a line go with it, those of the line that stays keep their place.
TEST(OptionButtons, AVoidedPackageLineTakesOnlyItsOwnOptions)
{
    struct Case {
        const char* what;
        bool secondRefund;   // the second meal: returned, else sold while tax exempt
        bool voidFirst;
    };
    const Case cases[] = {
        {"refund voided", true, false},
        {"sale voided beside a refund", true, true},
        {"exempt sale voided", false, false},
        {"sale voided beside an exempt sale", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OptionLane lane;
        lane.shop.fakes.prompts.onOptions([](OptionButtons& level1) { level1.OptionClicked(1); });   // SAUCE
        lane.sellMeal();
        if (c.secondRefund)
            lane.counter->bRefund = true;
        else
            ASSERT_TRUE(DocketDiscount(*lane.counter).toggleTaxExempt());
        lane.shop.fakes.prompts.onOptions([](OptionButtons& level1) { level1.OptionClicked(2); });   // DRINK
        lane.shop.fakes.prompts.onOptions([](OptionButtons& level2) { level2.OptionClicked(1); });   // COLA
        lane.sellMeal();
        lane.counter->bRefund = false;
        std::vector<DocketLine> meals;
        for (const DocketLine& l : lane.counter->lines())
            if (l.matCode == "MEAL")
                meals.push_back(l);
        ASSERT_EQ(meals.size(), 2u) << lane.docket().toStdString();
        const DocketLine kept = c.voidFirst ? meals[1] : meals[0];
        ASSERT_EQ(LineCommands(*lane.counter).ReverseSale(c.voidFirst ? meals[0] : meals[1]), VoidOutcome::Voided);
        QStringList codes;
        double total = 0;
        for (const DocketLine& l : lane.counter->lines()) {
            codes << l.matCode.trimmed();
            total += l.netPrice;
        }
        EXPECT_EQ(codes.join(" ").toStdString(), c.voidFirst ? "MEAL DRINK COLA" : "MEAL SAUCE");
        EXPECT_EQ(Money::cents(lane.header().netAmt), Money::cents(total));
        EXPECT_EQ(Money::cents(total), Money::cents(kept.netPrice + (c.voidFirst ? c.secondRefund ? -2.00 : 1.74 : 0.50)));
        // Each option's unit back with its line; the kept line's stay moved.
        const double second = c.secondRefund ? -1 : 1;
        EXPECT_EQ(lane.shop.inStock("SAUCE"), c.voidFirst ? 10 : 9);
        EXPECT_EQ(lane.shop.inStock("COLA"), c.voidFirst ? 10 - second : 10);
    }
}

} // namespace option_buttons_test
