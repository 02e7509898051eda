// An item's sub-rows (StkItems.dbf) as the counter reads them: through the
// STKCODE and ITEMCODE tags, rows of one key in file order, other
// companies' rows left out; and the same answers from an index made before
// the start-up added the tags.
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "fixture_shop.h"
#include "pos/ItemLookup.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace item_sub_rows_test {

void addRows(FixtureShop& shop)
{
    // Another company's rows under the same codes, and a second option of
    // PACK after the fixture's rows.
    shop.insert("StkItems.dbf", {{"COYCODE", 2}, {"STKCODE", "PACK"}, {"ITEMCODE", "FRIES"}, {"ITEMCOY", "PACKAGE"}});
    shop.insert("StkItems.dbf", {{"COYCODE", 2}, {"STKCODE", "COFFEE"}, {"EDITION", "PROMPT"}, {"ITEMDESC", "Other"}});
    shop.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "PACK"}, {"ITEMCODE", "12"}, {"ITEMCOY", "PACKAGE"},
                                 {"ITEMDESC", "Short"}});
}

void expectTheCountersAnswers(const QString& dataDir)
{
    ItemLookup lookup(dataDir, 1);
    EXPECT_EQ(lookup.promptNote("COFFEE").value_or("none"), "Ask: which milk?");
    EXPECT_FALSE(lookup.promptNote("PLAIN"));
    EXPECT_EQ(lookup.comboDealOf("FRIES").value_or("none"), "DEAL");
    EXPECT_FALSE(lookup.comboDealOf("PLAIN"));
    const std::vector<ComboComponent> deal = lookup.comboComponents("DEAL");
    ASSERT_EQ(deal.size(), 2u);
    EXPECT_EQ(deal[0].itemCode, "BURGER");
    EXPECT_EQ(deal[1].itemCode, "FRIES");
    QStringList pack;
    for (const stock::SubRow& r : lookup.subRowsOf("PACK", "PACKAGE", std::nullopt))
        pack << r.itemCode;
    EXPECT_EQ(pack, (QStringList{"PLAIN", "SERVICE", "12"})) << "file order, company 1 only";
    EXPECT_EQ(lookup.subRowsOf("SHIRT", std::nullopt, "CLSH").size(), 1u);
    EXPECT_TRUE(lookup.subRowsOf("SHIRT", "PACKAGE", std::nullopt).empty());
    EXPECT_EQ(lookup.componentItem("9400000000017")->matCode, "PLAIN") << "by bar code";
    EXPECT_EQ(lookup.componentItem("SERVICE")->matCode, "SERVICE");
    EXPECT_FALSE(lookup.componentItem("NOSUCH"));
}

TEST(ItemSubRows, ReadThroughTheTags)
{
    FixtureShop shop;
    addRows(shop);
    data::Table t;
    t.open(shop.dataDir, "StkItems.dbf");
    EXPECT_NO_THROW(t.setOrder("STKCODE"));
    EXPECT_NO_THROW(t.setOrder("ITEMCODE"));
    expectTheCountersAnswers(shop.dataDir);
}

TEST(ItemSubRows, AnIndexWithoutTheTagsIsReadInFileOrder)
{
    FixtureShop shop;
    // StkItems.dbf as a folder from before the tags: the same rows.
    data::Table rows;
    rows.open(shop.dataDir, "StkItems.dbf");
    std::vector<Values> kept;
    for (rows.first(); !rows.eof(); rows.next()) {
        Values v;
        for (const char* c : {"COYCODE", "STKCODE", "ITEMCODE", "ITEMCOY", "EDITION", "ITEMDESC", "ITEMSTKD",
                              "ITEMPRICE", "ITEMBUY", "BARCODE"})
            v.push_back({c, rows.field(c).value()});
        kept.push_back(v);
    }
    rows.close();
    for (const QString& file : QDir(shop.dataDir).entryList({"StkItems.*"}))
        ASSERT_TRUE(QFile::remove(shop.dataDir + "/" + file));
    data::createCatalogueTable(shop.dataDir, *data::schema::findTable("StkItems.dbf"), true);
    for (const Values& v : kept)
        shop.insert("StkItems.dbf", v);
    addRows(shop);
    data::Table t;
    t.open(shop.dataDir, "StkItems.dbf");
    EXPECT_ANY_THROW(t.setOrder("STKCODE"));
    expectTheCountersAnswers(shop.dataDir);
    // The start-up's upgrade gives the index its tags.
    t.close();
    EXPECT_EQ(data::addUpgradeTags(shop.dataDir, *data::schema::findTable("StkItems.dbf")),
              (QStringList{"STKCODE", "ITEMCODE"}));
    expectTheCountersAnswers(shop.dataDir);
}

} // namespace item_sub_rows_test
