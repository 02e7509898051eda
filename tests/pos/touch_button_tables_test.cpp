// The touch-button tables as the counter reads them.
#include "counter_fixture.h"
#include "pos/ColourCodec.h"
#include "pos/TouchButtonTables.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// Checks how TouchButtonTables reads the two button tables: which rows it returns and in what
// order, how a caption is put together and which id comes next. ButtonFolder creates both tables
// empty in a data folder, and its line and item helpers add rows, so each test inserts what it
// needs and then queries. The reader must see rows added after it was constructed, which the id
// test relies on.
struct ButtonFolder : PosDataFolder {
    ButtonFolder()
    {
        for (const char* name : {"HospBtn.dbf", "HospBtnLnk.dbf"})
            data::createCatalogueTable(dataDir, *data::schema::findTable(name), false);
    }
    void line(int coy, const char* stkLine, int id, const char* menu, const char* second = "")
    {
        insert(kStockLineButtonTable, {{"COYCODE", coy}, {"STKLINE", stkLine}, {"BTNID", id},
                                       {"BTNCAPTION", QString("Line ") + stkLine}, {"MENUID", menu},
                                       {"fdescptn", second}, {"btncolor", ColourCodec::write(QColor(255, 0, 0))}});
    }
    void item(const char* stkLine, int id, const char* matCode, const char* second = "")
    {
        insert(kItemButtonTable, {{"COYCODE", 1}, {"STKLINE", stkLine}, {"BTNID", id}, {"MATCODE", matCode},
                                  {"SHORTDESC", QString("Item ") + matCode}, {"fdesc", second}});
    }
};

} // namespace

TEST(TouchButtonTables, MissingTableMeansNoButtons)
{
    PosDataFolder f;
    TouchButtonTables buttons(f.dataDir, 1);
    EXPECT_FALSE(buttons.available());
    EXPECT_TRUE(buttons.stockLineButtons().empty());
    EXPECT_TRUE(buttons.itemButtons("DRINKS").empty());
}

TEST(TouchButtonTables, CounterShowsTheCompanysMenuZeroButtonsInTableOrder)
{
    ButtonFolder f;
    f.line(1, "FOOD", 1, "0");
    f.line(2, "OTHER", 1, "0");
    f.line(1, "HIDDEN", 2, "3");
    f.line(1, "DRINKS", 3, "0", "Inu");
    TouchButtonTables buttons(f.dataDir, 1);
    ASSERT_TRUE(buttons.available());
    const auto rows = buttons.stockLineButtons();
    // Four rows go in and two come out: OTHER belongs to company 2 and HIDDEN has MENUID 3.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].stkLine, "FOOD");
    EXPECT_EQ(rows[0].caption(), "Line FOOD");
    // A second text is joined on after one space; an empty one, as for FOOD, leaves no trailing
    // space.
    EXPECT_EQ(rows[1].caption(), "Line DRINKS Inu");
    // Red is held in the low byte, so QColor(255, 0, 0) reads back as 0x0000FF.
    EXPECT_EQ(ColourCodec::read(rows[1].btnColor), 0x0000FFu);
}

TEST(TouchButtonTables, ItemButtonIdsStartAtZeroAndFollowTheLastRow)
{
    ButtonFolder f;
    TouchButtonTables buttons(f.dataDir, 1);
    EXPECT_EQ(buttons.nextItemButtonId("FOOD"), 0);
    f.item("FOOD", 0, "PIE");
    EXPECT_EQ(buttons.nextItemButtonId("FOOD"), 1);
    f.item("FOOD", 1, "CAKE", "Keke");
    f.item("DRINKS", 0, "TEA");
    // Ids are counted per stock line: the DRINKS row with id 0 came last, yet FOOD still goes from
    // 1 to 2.
    EXPECT_EQ(buttons.nextItemButtonId("FOOD"), 2);
    EXPECT_TRUE(buttons.hasItemButtons("DRINKS"));
    EXPECT_FALSE(buttons.hasItemButtons("SWEETS"));
    const auto rows = buttons.itemButtons("FOOD");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].caption(), "Item PIE");
    EXPECT_EQ(rows[1].caption(), "Item CAKE Keke");
}
