// A package and a combo deal built through the stock screens' rules and then
// sold at the counter: the package's price is its components' sum and its
// components go on the docket; a combo component entered by its bar code
// takes the deal price.
#include "fixture_shop.h"
#include "pos/DocketLifeCycle.h"
#include "pos/EntryKeys.h"
#include "pos/LineCommands.h"
#include "pos/Money.h"
#include "pos/SaleEntry.h"
#include "review_fixture.h"
#include "stock/ComponentLists.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace stock_built_items_test {

// The shop exists from construction but the counter opens only in open(), so a test can write
// items and component lists to the tables first. The members stand in order of dependence:
// commands takes the counter, life takes both and the screens, keys takes the three before it, and
// destruction in reverse order drops each user before what it uses.
struct BuiltLane {
    FixtureShop shop;
    std::unique_ptr<CounterSession> counter;
    FakeDocketScreens screens;
    std::unique_ptr<LineCommands> commands;
    std::unique_ptr<DocketLifeCycle> life;
    std::unique_ptr<EntryKeys> keys;

    // Must run before sell() and line(), which dereference pointers that are null until then.
    void open()
    {
        counter = shop.openCounter();
        commands = std::make_unique<LineCommands>(*counter);
        life = std::make_unique<DocketLifeCycle>(*counter, *commands, screens);
        keys = std::make_unique<EntryKeys>(*counter, *commands, *life);
    }

    void sell(const QString& code, const QString& quantity = "1")
    {
        // An entry as the cashier keys it: the code, the quantity as text, then F4 to put it on
        // the docket.
        counter->entry().MatCodeEditChange(code);
        counter->entry().setNoUnitsText(quantity);
        keys->FormKeyDown(FunctionKey::F4);
    }

    std::optional<DocketLine> line(const QString& code) const
    {
        // Gives a copy of the first line with the code; a later line of the same code is not seen.
        for (const DocketLine& l : counter->lines())
            if (l.matCode == code)
                return l;
        return std::nullopt;
    }
};

TEST(StockBuiltItems, APackageBuiltHereSellsAtItsComponentsSum)
{
    BuiltLane lane;
    lane.shop.addItem({{"MATCODE", "GIFT"}, {"MATDESC", "Gift pack"}, {"MATPRICE", 0.0}, {"NOITEMS", 5.0},
                       {"SUBGROUP", "PACKAGE"}});
    stock::ComponentList list(lane.shop.dataDir, 1, "GIFT", stock::ComponentScreen::Package);
    // The expected 15.00 is 5.00 + 10.00: the last amount of a row counts once, whatever its
    // quantity. Multiplied by the 2 keyed here it would come to 20.00.
    ASSERT_TRUE(list.save({"9400000000017", "Plain pair", "2", "0.00", "5.00"}, std::nullopt).ok());
    ASSERT_TRUE(list.save({"SPECIAL", "Special one", "1", "0.00", "10.00"}, std::nullopt).ok());
    EXPECT_NEAR(lane.shop.itemNumber("GIFT", "MATPRICE"), 15.00, 1e-9);

    lane.open();
    lane.sell("GIFT");
    ASSERT_TRUE(lane.line("GIFT").has_value());
    EXPECT_NEAR(lane.line("GIFT")->netPrice, 15.00, 1e-9);
    ASSERT_TRUE(lane.line("PLAIN").has_value());   // stored under its code, so the counter finds the item
    EXPECT_EQ(lane.line("PLAIN")->packId, "GIFT");
    EXPECT_EQ(lane.line("PLAIN")->packItems, 2);
    // One package takes its component quantities from stock: two of PLAIN, which starts at 100,
    // and one of SPECIAL.
    EXPECT_EQ(lane.shop.inStock("PLAIN"), 98);
    EXPECT_EQ(lane.shop.inStock("SPECIAL"), 49);
}

TEST(StockBuiltItems, AComboComponentEnteredByItsBarCodeTakesTheDealPrice)
{
    BuiltLane lane;
    lane.shop.addItem({{"MATCODE", "DRINK"}, {"MATDESC", "Drink"}, {"MATPRICE", 2.50}, {"NOITEMS", 20.0},
                       {"BARCODE", "9400000000550"}});
    stock::ComponentList list(lane.shop.dataDir, 1, "DEAL", stock::ComponentScreen::Combo);
    ASSERT_TRUE(list.save({"9400000000550", "Drink", "1", "1.00", "0.00"}, std::nullopt).ok());
    // The row just saved is the last one, and it holds the item's code in place of the bar code
    // typed.
    EXPECT_EQ(list.rows().back().itemCode, "DRINK");

    lane.open();
    lane.sell("DEAL");
    lane.sell("DRINK");
    ASSERT_TRUE(lane.line("DRINK").has_value());
    // The drink's own price is 2.50, so 1.00 can only come from the component row. The deal's line
    // stays at 10.00 and does not take on the drink's price.
    EXPECT_NEAR(lane.line("DRINK")->netPrice, 1.00, 1e-9);
    EXPECT_NEAR(lane.line("DEAL")->netPrice, 10.00, 1e-9);
}

} // namespace stock_built_items_test
