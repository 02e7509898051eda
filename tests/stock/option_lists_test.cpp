// Option buttons and item details: ids, the preview's layout, the item's
// marks, the running price, the totals and the sold mark.
#include "stock/OptionLists.h"

#include "data/Table.h"
#include "stock/StockCodes.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace option_lists_test {

// Checks the two kinds of sub-row a stock item can own, option buttons and item details, against
// the tables of a fresh shop fixture. Both lists hand out SubRow records, but they use the sold
// field differently: for an option it is the button's id, for a detail it is the sold mark. A save
// without a row adds one and a save with a row edits it, while a remove returns an error text only
// when it fails. The tests ask the list for its rows again after a change, so they look at the
// state it left behind.
std::vector<int> optionIds(const OptionList& list)
{
    std::vector<int> ids;
    for (const SubRow& r : list.rows())
        ids.push_back(r.sold);
    return ids;
}

// The records are opened anew on each call, so the mark comes from the table. The key joins code
// and company, as in CHEESE-1, and must exist because the result is unwrapped unchecked.
QString markOf(const StockShop& shop, const QString& key)
{
    return StockRecords(shop.dataDir()).item(key).value().subGroup;
}

// The next id is the last row's id plus one. Removing 3 from 1, 2, 3 makes 3 available again, but
// removing 2 leaves 1, 3 and the next id is 4, so the gap is not filled.
TEST(OptionLists, IdsFollowTheLastRowAndDeletingLeavesAGap)
{
    StockShop shop;
    OptionList list(shop.dataDir(), 1, "CHEESE", "DAIRY");
    EXPECT_EQ(nextOptionId(list.rows()), 1);
    for (const char* code : {"APPLE", "BANANA", "SERVICE"})
        ASSERT_TRUE(list.save({code, code, "1.00", "", false}, std::nullopt).ok());
    EXPECT_EQ(optionIds(list), (std::vector<int>{1, 2, 3}));

    ASSERT_FALSE(list.remove(list.rows().back()).has_value());
    ASSERT_TRUE(list.save({"MINUS", "Minus", "1.00", "", false}, std::nullopt).ok());
    EXPECT_EQ(optionIds(list), (std::vector<int>{1, 2, 3}));

    ASSERT_FALSE(list.remove(list.rows()[1]).has_value());
    EXPECT_EQ(optionIds(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(nextOptionId(list.rows()), 4);
}

// Columns are 122 apart and rows 52 apart, starting at 2, 3. Index 23 is column 5 of row 3: 2 + 5
// * 122 = 612 and 3 + 3 * 52 = 159. The 25th option finds no room, yet it stays in the result with
// its caption and tag, only without a place.
TEST(OptionLists, PreviewPlacesTwentyFourButtonsInFourRowsOfSix)
{
    std::vector<SubRow> rows(25);
    for (int i = 0; i < 25; ++i) {
        rows[i].itemDesc = QStringLiteral("Opt%1").arg(i + 1);
        rows[i].sold = i + 1;
    }
    rows[1].fdesc = QStringLiteral("large");
    const std::vector<PreviewButton> b = optionPreview(rows);
    ASSERT_EQ(b.size(), 25u);
    EXPECT_EQ(b[0].place, QRect(2, 3, 120, 50));
    EXPECT_EQ(b[5].place, QRect(612, 3, 120, 50));
    EXPECT_EQ(b[6].place, QRect(2, 55, 120, 50));
    EXPECT_EQ(b[23].place, QRect(612, 159, 120, 50));
    EXPECT_FALSE(b[24].place.has_value());
    EXPECT_EQ(b[1].caption, "Opt2 large");
    EXPECT_EQ(b[24].tag, 25);
}

TEST(OptionLists, SaveRefusalsPrintGroupPriceAndTheMarkOnExit)
{
    StockShop shop;
    OptionList list(shop.dataDir(), 1, "CHEESE", "DAIRY");
    EXPECT_EQ(list.save({"CHEESE", "", "1", "", false}, std::nullopt).refusal->message, OptionText::SelfOption);
    EXPECT_EQ(list.save({"  ", "", "1", "", false}, std::nullopt).refusal->message, OptionText::NoCode);
    // This list has an empty group, and the last value of the entry asks for printing, which needs
    // one.
    OptionList noLine(shop.dataDir(), 1, "BANANA", "");
    EXPECT_EQ(noLine.save({"APPLE", "", "1", "", true}, std::nullopt).refusal->message, OptionText::NoStockLine);

    // The code typed here is a bar code; the saved row carries the item code it resolves to.
    ASSERT_TRUE(list.save({"9400001", "Apple", "1.005", "big", true}, std::nullopt).ok());
    SubRow row = list.rows().at(0);
    EXPECT_EQ(row.itemCode, "APPLE");
    EXPECT_EQ(row.prnGrp, "DAIRY");
    EXPECT_EQ(row.fdesc, "big");
    // An edit keeps the part of the old price that two decimals hide. 1.005 is shown as 1.00, so
    // typing 2.00 stores 2.00 + 0.005 = 2.005.
    const double shown = QString::number(1.005, 'f', 2).toDouble();
    ASSERT_TRUE(list.save({"APPLE", "Apple", "2.00", "", false}, row).ok());
    row = list.rows().at(0);
    EXPECT_NEAR(row.itemPrice, 2.00 + (1.005 - shown), 1e-9);
    EXPECT_EQ(row.prnGrp, "");
    EXPECT_EQ(row.sold, 1);

    // The return value tells whether options exist, and the item's mark is brought into line with
    // it: PACKAGE with one option, empty after the last is removed.
    EXPECT_TRUE(list.markOnExit());
    EXPECT_EQ(markOf(shop, "CHEESE-1"), "PACKAGE");
    ASSERT_FALSE(list.remove(row).has_value());
    EXPECT_FALSE(list.markOnExit());
    EXPECT_EQ(markOf(shop, "CHEESE-1"), "");

    // A combo keeps its mark however many options it has.
    const uint32_t meal = shop.item(1, "MEAL", "Meal", "", 9, 0, 0, 0, {{"SUBGROUP", "COMBO"}});
    (void)meal;
    OptionList combo(shop.dataDir(), 1, "MEAL", "");
    ASSERT_TRUE(combo.save({"APPLE", "Apple", "1", "", false}, std::nullopt).ok());
    EXPECT_TRUE(combo.markOnExit());
    EXPECT_EQ(markOf(shop, "MEAL-1"), "COMBO");
}

// A new detail takes the number after the highest in use, so a code freed
// below it by a delete is never given twice.
TEST(ItemDetailsList, ANewDetailNeverReusesACodeStillThere)
{
    StockShop shop;
    ItemDetails details(shop.dataDir(), 1, "CHEESE");
    const DetailEntry p = details.proposal(QDate(2024, 3, 10));
    for (int i = 0; i < 2; ++i)
        ASSERT_FALSE(details.save(p, std::nullopt).has_value());
    ASSERT_FALSE(details.remove(details.rows().at(0)).has_value());   // CHEESE-1 goes, CHEESE-2 stays
    // One row is left at this point, so numbering by row count would give CHEESE-2 a second time;
    // the highest number plus one gives CHEESE-3.
    ASSERT_FALSE(details.save(p, std::nullopt).has_value());
    QStringList codes;
    for (const SubRow& r : details.rows())
        codes << r.itemCode;
    // Sorting keeps the check independent of the order in which the rows come back.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"CHEESE-2", "CHEESE-3"}));
}

TEST(ItemDetailsList, TotalsCodesProposalsAndTheSoldMark)
{
    StockShop shop;
    ItemDetails details(shop.dataDir(), 1, "CHEESE");
    const QDate today(2024, 3, 10);
    const DetailEntry p = details.proposal(today);
    EXPECT_EQ(p.barCode, "CHEESE");
    EXPECT_EQ(p.stockLevel, "1");
    EXPECT_EQ(p.purchased, today);
    EXPECT_EQ(p.description, "Cheddar");
    EXPECT_EQ(p.retail, "8.00");

    // The levels add up to 2 + 3 + 0.5 = 5.5, which shows that the total sums stock levels,
    // fractions included, and does not count the three rows.
    for (const char* level : {"2", "3", "0.5"}) {
        DetailEntry e = p;
        e.stockLevel = level;
        ASSERT_FALSE(details.save(e, std::nullopt).has_value());
    }
    EXPECT_NEAR(details.total(), 5.5, 1e-9);
    EXPECT_EQ(ItemDetails::totalLine(details.total()), "Total items: 5.50");
    EXPECT_EQ(details.rows().at(0).itemCode, "CHEESE-1");
    EXPECT_EQ(details.rows().at(2).itemCode, "CHEESE-3");

    DetailEntry bad = p;
    bad.retail = "abc";
    // A price that is no number refuses the whole entry, and the row count below confirms that
    // nothing was added.
    EXPECT_EQ(details.save(bad, std::nullopt), DetailText::SaveFailed);
    EXPECT_EQ(details.rows().size(), 3u);

    // The counter sold the first piece; editing keeps it sold, Return puts it back.
    const SubRow first = details.rows().at(0);
    updateRow(shop.dataDir(), kSubRowTable, first.recNo, [](data::Table& t) { t.field("SOLD").setInteger(1); });
    // The row is fetched again because the earlier copy was taken while SOLD was still 0.
    DetailEntry e = details.shown(details.rows().at(0));
    e.description = "Cheddar, red wax";
    ASSERT_FALSE(details.save(e, details.rows().at(0)).has_value());
    EXPECT_EQ(details.rows().at(0).sold, 1);
    EXPECT_EQ(details.rows().at(0).itemDesc, "Cheddar, red wax");
    EXPECT_EQ(details.rows().at(0).itemCode, "CHEESE-1");
    // The next day's date is passed so that the new ItemIn can be told apart from the purchase
    // date used above.
    ASSERT_FALSE(details.returnToStock(details.rows().at(0), today.addDays(1)).has_value());
    EXPECT_EQ(details.rows().at(0).sold, 0);
    EXPECT_EQ(details.rows().at(0).itemIn, today.addDays(1));

    // Deleting the last detail takes HASITEMS off.
    updateRow(shop.dataDir(), kItemTable, StockRecords(shop.dataDir()).item("CHEESE-1")->recNo,
              [](data::Table& t) { t.field("HASITEMS").setInteger(1); });
    // HASITEMS was set to 1 by hand just before, so the 0 found afterwards must come from these
    // removals. A failed remove leaves the test through the ASSERT, so the loop cannot spin on a
    // row that stays.
    while (!details.rows().empty())
        ASSERT_FALSE(details.remove(details.rows().front()).has_value());
    EXPECT_EQ(StockRecords(shop.dataDir()).item("CHEESE-1")->hasItems, 0);
    EXPECT_EQ(ItemDetails::totalLine(details.total()), "Total items: 0.00");
}

} // namespace option_lists_test
