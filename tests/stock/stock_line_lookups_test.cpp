// The stock line lookup and the group lookup: their lists, sort toggles,
// the line box of the group lookup and the codes they hand back.
#include "stock/StockCodes.h"
#include "stock/StockLineLookups.h"

#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace stock_line_lookups_test {

// The codes keep the order of rows(), so comparing the result checks the sorting too.
QStringList codesOf(const StockLineList& l)
{
    QStringList out;
    for (const StockLine& r : l.rows())
        out << r.cntrlCode;
    return out;
}

QStringList groupCodesOf(const StockGroupList& l)
{
    QStringList out;
    for (const StockGroup& g : l.groups())
        out << g.stkGrp;
    return out;
}

TEST(StockLineList, ListsTheCompanysLinesAndTogglesTheSortFromDescending)
{
    StockShop shop;
    // The lines are added out of alphabetical order, and ALE has the description that sorts last,
    // so table order, code order and description order can be told apart. OTHER must stay out
    // because it belongs to company 2.
    shop.line(1, "BAR", "Drinks");
    shop.line(1, "CAFE", "Coffee");
    shop.line(2, "OTHER", "Other company");
    shop.line(1, "ALE", "Zymurgy");
    StockLineList l(shop.dataDir(), 1);
    l.FormActivate();
    EXPECT_EQ(l.caption(), "View/Select Stock Lines for: Corner Shop");
    EXPECT_EQ(codesOf(l), (QStringList{"BAR", "CAFE", "ALE"})) << "table order at first";
    EXPECT_EQ(l.statement(), (QStringList{"SELECT * FROM STKLINE", "WHERE COYCODE =:iCoyCode"}));

    struct Click {
        int column;
        QString order;
        QStringList codes;
    };
    const Click clicks[] = {
        {0, "ORDER BY CNTRLCODE DESC", {"CAFE", "BAR", "ALE"}},
        {0, "ORDER BY CNTRLCODE ASC", {"ALE", "BAR", "CAFE"}},
        {1, "ORDER BY STKDESC DESC", {"ALE", "BAR", "CAFE"}},
        {1, "ORDER BY STKDESC ASC", {"CAFE", "BAR", "ALE"}},
    };
    // Two clicks on each column show descending and then ascending. The sort clause is the last
    // line of the statement, so the check can read it with last().
    for (const Click& c : clicks) {
        l.titleClick(c.column);
        EXPECT_EQ(l.statement().last(), c.order);
        EXPECT_EQ(codesOf(l), c.codes);
        EXPECT_EQ(l.boldTitle(), c.column);
    }

    // Back from "New": a line added meanwhile shows, in the table's order.
    appendLineIfNew(shop.dataDir(), 1, {"BAKERY", "Bread", {}});
    // Activating again drops the sort left by the clicks, which is why BAKERY is at row 3, after
    // ALE, and not among the sorted codes.
    l.FormActivate();
    EXPECT_EQ(codesOf(l), (QStringList{"BAR", "CAFE", "ALE", "BAKERY"}));
    l.setCurrentRow(3);
    l.SelectClick();
    EXPECT_EQ(l.sCodeHolder, "BAKERY");
}

TEST(StockLineList, SelectOnAnEmptyListGivesAnEmptyCode)
{
    StockShop shop;
    StockLineList l(shop.dataDir(), 1);
    l.FormActivate();
    // The old value shows that Select on an empty list writes an empty code and does not simply
    // leave the holder alone.
    l.sCodeHolder = "stale";
    l.SelectClick();
    EXPECT_TRUE(l.sCodeHolder.isEmpty());
}

TEST(StockGroupList, ShowsTheGroupsOfTheLineTypedOrNavigated)
{
    StockShop shop;
    shop.line(1, "BAR", "Drinks");
    shop.line(1, "FOOD", "Food");
    shop.group(1, "BAR", "BEER", "Beer");
    shop.group(1, "BAR", "WINE", "Wine");
    shop.group(1, "FOOD", "HOT", "Hot food");

    StockGroupList first(shop.dataDir(), 1);
    first.FormActivate();
    EXPECT_EQ(first.caption(), "Select/View stock groups of :  Corner Shop");
    EXPECT_EQ(first.lineCode(), "BAR") << "no line handed in: the first line";
    EXPECT_EQ(groupCodesOf(first), (QStringList{"BEER", "WINE"}));

    StockGroupList g(shop.dataDir(), 1);
    // The line code has to be set before the activation, which looks it up. Here it matches
    // nothing, so the group list starts empty, and Next then leads to FOOD, the second line.
    g.sLineCode = "food";
    g.FormActivate();
    EXPECT_EQ(g.lineDescription(), "Line code not found.") << "the code is compared with its letter case";
    EXPECT_TRUE(g.groups().empty());
    g.moveLine(NavMove::Next);
    EXPECT_EQ(g.lineCode(), "FOOD");
    EXPECT_EQ(g.lineDescription(), "Food");
    EXPECT_EQ(groupCodesOf(g), QStringList{"HOT"});
    // A code that fails after a line was shown changes the description but keeps that line's
    // groups on the grid, unlike the failed code at opening.
    g.setLineCode("NONE");
    EXPECT_EQ(g.lineDescription(), "Line code not found.");
    EXPECT_EQ(groupCodesOf(g), QStringList{"HOT"}) << "the grid keeps its groups";
    g.setLineCode("BAR");
    // Last puts the current group at index 1, WINE. Reading again keeps that index although
    // SPIRITS is now the last group.
    g.moveGroup(NavMove::Last);
    g.SelectClick();
    EXPECT_EQ(g.sCodeHolder, "WINE");

    // After "New": a group added meanwhile shows.
    shop.group(1, "BAR", "SPIRITS", "Spirits");
    g.readAgain();
    EXPECT_EQ(groupCodesOf(g), (QStringList{"BEER", "WINE", "SPIRITS"}));
    EXPECT_EQ(g.currentGroup(), 1) << "the current group stays";
}

TEST(StockGroupList, SelectWithoutGroupsGivesAnEmptyCode)
{
    StockShop shop;
    // The line itself exists, so the empty code comes from its having no groups and not from a
    // line that was not found.
    shop.line(1, "EMPTY", "No groups");
    StockGroupList g(shop.dataDir(), 1);
    g.FormActivate();
    g.SelectClick();
    EXPECT_TRUE(g.sCodeHolder.isEmpty());
}

} // namespace stock_line_lookups_test
