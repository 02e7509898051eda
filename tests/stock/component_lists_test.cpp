// Package and combo components: the package's running sums, the combo
// marker, the refusals, and what a failed second step puts back.
#include "stock/ComponentLists.h"

#include "data/Table.h"
#include "stock/StockCodes.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace component_lists_test {

struct Prices {
    double price = 0;
    double cost = 0;
};

// Reads the item anew on each call, so the figures are those stored and not those held by a list.
// A missing item fails the test under its key and yields zeros, which avoids reading an empty
// optional.
Prices pricesOf(const StockShop& shop, const QString& key)
{
    const std::optional<StockItem> item = StockRecords(shop.dataDir()).item(key);
    EXPECT_TRUE(item.has_value()) << key.toStdString();
    return item ? Prices{item->matPrice, item->matCost} : Prices{};
}

QString subGroupOf(const StockShop& shop, const QString& key)
{
    const std::optional<StockItem> item = StockRecords(shop.dataDir()).item(key);
    // The marker keeps a missing item apart from one whose sub-group is empty, as several tests
    // expect exactly the empty text.
    return item ? item->subGroup : QStringLiteral("<none>");
}

// Adds to the stock shop the items these tests need. BOX is marked as a package but has no
// components and no price, so its sums start from 0; TAKEN carries the combo mark from the start.
// An item is later looked up by code and company, such as BOX-1.
struct ComponentShop : StockShop {
    ComponentShop()
    {
        item(1, "PART", "Part", "9400100", 2.50, 0, 50, 0, {{"MATCOST", 1.20}});
        item(1, "BOLT", "Bolt", "9400200", 0.40, 0, 50, 0, {{"MATCOST", 0.15}});
        item(1, "BOX", "Empty box", "", 0, 0, 0, 0, {{"SUBGROUP", "PACKAGE"}, {"MATCOST", 0.0}});
        item(1, "MEAL", "Meal deal", "", 9.00, 0, 0, 0, {{"SUBGROUP", "COMBO"}});
        item(1, "TAKEN", "In a combo", "9400300", 3.00, 0, 5, 0, {{"SUBGROUP", "COMBO"}, {"MATCOST", 1.0}});
    }
};

TEST(ComponentLists, PackageAddEditAndDeleteMoveThePackagePricesByTheChange)
{
    ComponentShop shop;
    ComponentList list(shop.dataDir(), 1, "BOX", ComponentScreen::Package);
    EXPECT_FALSE(list.hasComponents());

    const ComponentLookup found = list.resolve("PART");
    ASSERT_TRUE(found.found());
    EXPECT_TRUE(found.propose);
    // Units times the item's own prices: 3 × 2.50 = 7.50 retail and 3 × 1.20 = 3.60 trade. The
    // results are text, in the form the save takes them.
    const ComponentProposal three = proposeAmounts(3, found.item->matPrice, found.item->matCost);
    EXPECT_EQ(three.retail, "7.50");
    EXPECT_EQ(three.trade, "3.60");

    // The entry runs code, description, units, trade, retail. The second argument decides between
    // adding and editing: nullopt stores a new row.
    SaveOutcome s = list.save({"PART", "Part", "3", three.trade, three.retail}, std::nullopt);
    ASSERT_TRUE(s.ok()) << s.message.toStdString();
    Prices p = pricesOf(shop, "BOX-1");
    EXPECT_NEAR(p.price, 7.50, 1e-9);
    EXPECT_NEAR(p.cost, 3.60, 1e-9);
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0].sold, 1);
    EXPECT_EQ(list.rows()[0].edition, "PACK");
    EXPECT_EQ(list.rows()[0].itemCoy, "PACKAGE");

    const ComponentProposal two = proposeAmounts(2, 2.50, 1.20);
    EXPECT_EQ(two.retail, "5.00");
    // Passing the stored row makes this an edit. The package moves by the difference, 7.50 + (5.00
    // - 7.50) = 5.00 retail and 3.60 + (2.40 - 3.60) = 2.40 trade, and there is still one row.
    s = list.save({"PART", "Part", "2", two.trade, two.retail}, list.rows()[0]);
    ASSERT_TRUE(s.ok()) << s.message.toStdString();
    p = pricesOf(shop, "BOX-1");
    EXPECT_NEAR(p.price, 5.00, 1e-9);
    EXPECT_NEAR(p.cost, 2.40, 1e-9);
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_NEAR(list.rows()[0].itemStkd, 2, 1e-9);

    // Deleting the last component takes the package mark off, prices back to 0.
    EXPECT_FALSE(list.remove(list.rows()[0]).has_value());
    p = pricesOf(shop, "BOX-1");
    EXPECT_NEAR(p.price, 0, 1e-9);
    EXPECT_NEAR(p.cost, 0, 1e-9);
    EXPECT_EQ(subGroupOf(shop, "BOX-1"), "");
    EXPECT_FALSE(list.hasComponents());
}

TEST(ComponentLists, SubCentPartsAreKeptAndTheFirstComponentAddsToThePackagePrice)
{
    ComponentShop shop;   // HAMPER already costs 20.00 retail
    ComponentList list(shop.dataDir(), 1, "HAMPER", ComponentScreen::Package);
    ASSERT_TRUE(list.save({"BOLT", "Bolt", "3", "0.45", "1.205"}, std::nullopt).ok());
    // The price the package already had stays in the sum: 20.00 + 1.205 = 21.205.
    EXPECT_NEAR(pricesOf(shop, "HAMPER-1").price, 21.205, 1e-9);

    // The screen shows the stored amount to the cent; an edit to 2.00 keeps
    // the part below the cents, in the row and in the package's price.
    const SubRow row = list.rows().at(0);
    // Worked out instead of written down, because 1.205 has no exact binary form and the rounding
    // could go either way. If 1.20 is shown, the row becomes 2.005 and the package 22.005; if 1.21
    // is shown, they become 1.995 and 21.995.
    const double shown = QString::number(1.205, 'f', 2).toDouble();
    ASSERT_TRUE(list.save({"BOLT", "Bolt", "3", "0.45", "2.00"}, row).ok());
    EXPECT_NEAR(list.rows().at(0).itemPrice, 2.00 + (1.205 - shown), 1e-9);
    EXPECT_NEAR(pricesOf(shop, "HAMPER-1").price, 20.00 + 1.205 + (2.00 - shown), 1e-9);
}

TEST(ComponentLists, BarCodeIsStoredAsTheItemCodeAndLongCodesAreRefused)
{
    ComponentShop shop;
    ComponentList list(shop.dataDir(), 1, "BOX", ComponentScreen::Package);
    // 9400100 is the bar code of PART, typed where the item code goes. The row must hold the
    // item's code.
    ASSERT_TRUE(list.save({"9400100", "Part", "1", "1.20", "2.50"}, std::nullopt).ok());
    EXPECT_EQ(list.rows().at(0).itemCode, "PART");

    // Two kinds of miss are kept apart: a code of 21 characters is refused with a message, while
    // an unknown code gives neither an item nor a refusal.
    const ComponentLookup tooLong = list.resolve(QString(21, QLatin1Char('A')));
    ASSERT_TRUE(tooLong.refusal.has_value());
    EXPECT_EQ(tooLong.refusal->message, ComponentText::CodeTooLong);
    EXPECT_FALSE(list.resolve("NOSUCH").found());
    EXPECT_FALSE(list.resolve("NOSUCH").refusal.has_value());
    // Company 2's APPLE is not company 1's item.
    EXPECT_EQ(ComponentList(shop.dataDir(), 2, "X", ComponentScreen::Package).resolve("APPLE").item->matDesc,
              "Apple (other)");
}

TEST(ComponentLists, RefusalsWriteNothing)
{
    ComponentShop shop;
    // One refused entry with the screen and parent it is tried on. In these cases the package
    // screen beeps once and the combo screen twice, even for the same message.
    struct Case {
        const char* name;
        ComponentScreen screen;
        QString parent;
        // On the combo screen the fourth value is the combo price, and the retail value after it
        // may be 0.
        ComponentEntry entry;
        int beeps;
        QString message;
    };
    // Units that are not a plain number count as no units, so "1e1" gives NoUnits and is not taken
    // as 10. Trade and retail amounts that cannot be read are named in the message instead. A
    // negative value has its own message in each field.
    const std::vector<Case> cases = {
        {"package itself", ComponentScreen::Package, "BOX", {"BOX", "", "1", "0", "0"}, 1, ComponentText::SelfPackage},
        {"no units", ComponentScreen::Package, "BOX", {"PART", "", "0", "0", "1"}, 1, ComponentText::NoUnits},
        {"empty units", ComponentScreen::Package, "BOX", {"PART", "", "", "0", "1"}, 1, ComponentText::NoUnits},
        {"empty retail", ComponentScreen::Package, "BOX", {"PART", "", "1", "0", ""}, 1, ComponentText::NoRetail},
        {"bad trade", ComponentScreen::Package, "BOX", {"PART", "", "1", "x", "1"}, 1,
         ComponentText::NotANumber.arg("x")},
        {"combo itself", ComponentScreen::Combo, "MEAL", {"MEAL", "", "1", "1", "0"}, 2, ComponentText::SelfCombo},
        {"combo of a package", ComponentScreen::Combo, "MEAL", {"HAMPER", "", "1", "1", "0"}, 2,
         ComponentText::AlreadyPackage},
        {"combo price empty", ComponentScreen::Combo, "MEAL", {"PART", "", "1", "", "0"}, 2,
         ComponentText::NoComboPrice},
        {"combo price 0", ComponentScreen::Combo, "MEAL", {"PART", "", "1", "0.00", "0"}, 2,
         ComponentText::ZeroComboPrice},
        {"combo no units", ComponentScreen::Combo, "MEAL", {"PART", "", "0", "1", "0"}, 2, ComponentText::NoUnits},
        {"negative units", ComponentScreen::Package, "BOX", {"PART", "", "-3", "0", "1"}, 1, "'-3' is not 0 or more."},
        {"negative retail", ComponentScreen::Package, "BOX", {"PART", "", "1", "0", "-5.00"}, 1,
         "'-5.00' is not 0 or more."},
        {"negative trade", ComponentScreen::Package, "BOX", {"PART", "", "1", "-1", "1"}, 1, "'-1' is not 0 or more."},
        {"negative combo price", ComponentScreen::Combo, "MEAL", {"PART", "", "1", "-2.50", "0"}, 2,
         "'-2.50' is not 0 or more."},
        {"combo negative units", ComponentScreen::Combo, "MEAL", {"PART", "", "-1", "1", "0"}, 2,
         "'-1' is not 0 or more."},
        // Numbers as a person types them: no exponent, no infinity.
        {"units with an exponent", ComponentScreen::Package, "BOX", {"PART", "", "1e1", "0", "1"}, 1,
         ComponentText::NoUnits},
        {"trade with an exponent", ComponentScreen::Package, "BOX", {"PART", "", "1", "1e2", "1"}, 1,
         ComponentText::NotANumber.arg("1e2")},
        {"infinite retail", ComponentScreen::Package, "BOX", {"PART", "", "1", "0", "inf"}, 1,
         ComponentText::NotANumber.arg("inf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent and the screen differ from case to case, so each gets its own list, while the
        // shop is shared. Whatever one case stored by mistake would still be there for the later
        // checks.
        ComponentList list(shop.dataDir(), 1, c.parent, c.screen);
        const SaveOutcome s = list.save(c.entry, std::nullopt);
        // Asserted because the lines below read the refusal, which may not be done on an empty
        // optional.
        ASSERT_TRUE(s.refusal.has_value());
        EXPECT_EQ(s.refusal->beeps, c.beeps);
        EXPECT_EQ(s.refusal->message, c.message);
        EXPECT_TRUE(list.rows().empty());
    }
    // Looks beyond the component rows once all the cases have run: the package price has not
    // moved, and PART has not been given the combo mark.
    EXPECT_NEAR(pricesOf(shop, "BOX-1").price, 0, 1e-9);
    EXPECT_EQ(subGroupOf(shop, "PART-1"), "");
}

TEST(ComponentLists, ComboMarksItsComponentsAndAcceptsAComboMemberWithoutProposals)
{
    ComponentShop shop;
    ComponentList list(shop.dataDir(), 1, "MEAL", ComponentScreen::Combo);
    const ComponentLookup taken = list.resolve("TAKEN");
    ASSERT_TRUE(taken.found());
    // TAKEN is found and may be used, but since it already carries the combo mark no amounts are
    // proposed for it. PART, without the mark, does get a proposal.
    EXPECT_FALSE(taken.propose);
    EXPECT_TRUE(list.resolve("PART").propose);

    // The item is again given by its bar code, and the 1.50 is the combo price, which ends up in
    // itemBuy.
    ASSERT_TRUE(list.save({"9400100", "Part", "2", "1.50", "0"}, std::nullopt).ok());   // retail 0 accepted
    // Saving a combo component also writes to the component's own item record, where a package
    // save writes to the package. This mark is the second step that removal has to undo.
    EXPECT_EQ(subGroupOf(shop, "PART-1"), "COMBO");
    EXPECT_NEAR(pricesOf(shop, "MEAL-1").price, 9.00, 1e-9);   // a combo's price is its own
    const SubRow row = list.rows().at(0);
    EXPECT_EQ(row.itemCode, "PART");
    EXPECT_EQ(row.itemCoy, "COMBO");
    EXPECT_EQ(row.edition, "COMBO");
    EXPECT_NEAR(row.itemBuy, 1.50, 1e-9);

    EXPECT_FALSE(list.remove(row).has_value());
    // PART was in this one combo only, so removing the row also takes its mark off.
    EXPECT_EQ(subGroupOf(shop, "PART-1"), "");
}

TEST(ComponentLists, AFailedPackagePriceWritePutsTheComponentRowBack)
{
    ComponentShop shop;
    ComponentList list(shop.dataDir(), 1, "BOX", ComponentScreen::Package);
    ASSERT_TRUE(list.save({"PART", "Part", "1", "1.20", "2.50"}, std::nullopt).ok());
    // Keeps the row as stored before the failure: 1 unit at 2.50. It serves both as the row to
    // edit and as the state that must come back.
    const SubRow row = list.rows().at(0);

    // Another lane deletes the package item: its prices cannot be written.
    const std::optional<StockItem> box = StockRecords(shop.dataDir()).item("BOX-1");
    // The record number is needed for the deletion below, so the test cannot go on without the
    // item.
    ASSERT_TRUE(box.has_value());
    deleteRow(shop.dataDir(), kItemTable, box->recNo);

    // Adding takes two steps, the component row and the package's prices. The second fails here,
    // so the first has to be undone, and only the PART row may remain.
    SaveOutcome s = list.save({"BOLT", "Bolt", "1", "0.15", "0.40"}, std::nullopt);
    EXPECT_TRUE(s.failed);
    // Only the start of the message is compared, which leaves room for a cause after it.
    EXPECT_TRUE(s.message.startsWith(ComponentText::SaveFailed));
    EXPECT_EQ(list.rows().size(), 1u);

    // A failed edit must restore the old values, not merely keep the row count: units go back from
    // 4 to 1 and retail from 10.00 to 2.50.
    s = list.save({"PART", "Part", "4", "4.80", "10.00"}, row);
    EXPECT_TRUE(s.failed);
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_NEAR(list.rows()[0].itemStkd, 1, 1e-9);
    EXPECT_NEAR(list.rows()[0].itemPrice, 2.50, 1e-9);

    // Removal also changes the package's prices, so it fails too. Here a value in the result is
    // the expected outcome, and the row must still be in the list.
    EXPECT_TRUE(list.remove(row).has_value());
    EXPECT_EQ(list.rows().size(), 1u);
}

} // namespace component_lists_test
