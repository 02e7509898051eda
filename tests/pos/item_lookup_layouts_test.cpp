// Item look-ups of two data folders alive together, whose tables hold their
// columns in other orders: each look-up reads every value at the column of
// its name in its own folder's table, asked in any order.
#include "counter_fixture.h"
#include "turned_columns.h"
#include "pos/ItemLookup.h"

#include <gtest/gtest.h>

namespace item_lookup_layouts_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// A folder with one item, its group and its price-table row, whose values
// carry the folder's mark (no other folder's row holds them).
struct MarkedFolder : PosDataFolder {
    MarkedFolder(int mark, bool turned)
    {
        data::createCatalogueTable(dataDir, *data::schema::findTable(kPriceTable.toStdString()));
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATACTIVE", 1}, {"MATCODE", "ITEM"}, {"MATCODECOY", "ITEM-1"},
                                 {"MATDESC", QString("Item %1").arg(mark)}, {"MATPRICE", mark + 0.25},
                                 {"NOITEMS", double(mark * 10)}, {"STKGROUP", "GRP"}, {"BARCODE", QString("94000%1").arg(mark)}});
        insert("StckGrp.DBF", {{"COYCODE", 1}, {"STKGRP", "GRP"}, {"GRPSALE", 1}, {"GRPPERCENT", double(mark)},
                               {"GRPDESC", QString("Group %1").arg(mark)}, {"STKSUBGRP", mark % 2 ? "NO" : "YES"}});
        insert(kPriceTable, {{"COYCODE", 1}, {"PRODCODE", "ITEM"}, {"AUTOORDER", 0}, {"PRICE1", mark + 0.5},
                             {"BREAK1", double(mark + 1)}, {"PRICE2", mark + 0.75}, {"RRP", mark + 0.1}});
        if (turned)
            turnColumnsAround(dataDir);
    }
};

} // namespace

TEST(ItemLookupLayouts, TwoFoldersOfOtherColumnOrdersEachReadTheirOwnValues)
{
    MarkedFolder plain(3, false);
    MarkedFolder turned(8, true);
    {
        // The fixture turned the tables around.
        data::Table a, b;
        a.open(plain.dataDir, "Materials.DBF");
        b.open(turned.dataDir, "Materials.DBF");
        ASSERT_NE(a.fieldIndex("MATCODE"), b.fieldIndex("MATCODE"));
    }
    ItemLookup lookups[] = {ItemLookup(plain.dataDir, 1), ItemLookup(turned.dataDir, 1)};
    const int marks[] = {3, 8};
    // Every ask of each folder, in an order that takes the folders in turn
    // and asks each question after the other folder's.
    for (const int who : {0, 1, 1, 0, 0, 1, 0}) {
        const ItemLookup& lookup = lookups[who];
        const int mark = marks[who];
        SCOPED_TRACE(mark);
        const std::optional<StockItem> item = lookup.byCode("ITEM");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->matDesc, QString("Item %1").arg(mark));
        EXPECT_DOUBLE_EQ(item->matPrice, mark + 0.25);
        EXPECT_DOUBLE_EQ(item->noItems, mark * 10);
        const std::optional<FoundItem> scanned = lookup.find(QString("94000%1").arg(mark));
        ASSERT_TRUE(scanned);
        EXPECT_EQ(scanned->item.matCode, "ITEM");
        EXPECT_FALSE(lookup.find(QString("94000%1").arg(marks[1 - who])));
        const std::optional<StockGroup> group = lookup.group("GRP");
        ASSERT_TRUE(group);
        EXPECT_EQ(group->grpDesc, QString("Group %1").arg(mark));
        EXPECT_DOUBLE_EQ(group->grpPercent, mark);
        EXPECT_EQ(group->stkSubGrp, mark % 2 ? "NO" : "YES");
        const std::optional<PriceTableRow> prices = lookup.priceTable("ITEM");
        ASSERT_TRUE(prices);
        EXPECT_DOUBLE_EQ(prices->price1, mark + 0.5);
        EXPECT_DOUBLE_EQ(prices->break1, mark + 1);
        EXPECT_DOUBLE_EQ(prices->price2, mark + 0.75);
        EXPECT_DOUBLE_EQ(prices->rrp, mark + 0.1);
        EXPECT_FALSE(lookup.group("NONE"));
        EXPECT_FALSE(lookup.priceTable("NONE"));
    }
}

} // namespace item_lookup_layouts_test
