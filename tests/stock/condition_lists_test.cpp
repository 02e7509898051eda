// The stock condition lists: each member's condition on its boundaries,
// the searches, the no-buy-price list's sort and the results.
#include "stock/ConditionLists.h"

#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace condition_lists_test {

// Items on the boundaries of each condition, company 1; company 2's items
// meet every condition and must never show.
struct ConditionShop : StockShop {
    // These items are added to the ones StockShop already holds, so expected lists below also name
    // codes such as HAMPER, MINUS and SERVICE. The sixth argument is the buy price and the seventh
    // the stock count.
    ConditionShop()
    {
        // TWO and THREE sit on either side of the low stock limit: 2 is listed and 3 is not.
        item(1, "TWO", "Two left", "", 4, 1, 2, 0);
        item(1, "THREE", "Three left", "", 4, 1, 3, 0);
        // A count of 8 keeps NOBUY out of the low stock list, so it can only appear for its buy
        // price of 0.
        item(1, "NOBUY", "No buy price", "", 4, 0, 8, 0, {{"MATACTIVE", 0}, {"NONSTOCK", 1}});
        // One cent above zero must already keep an item off the no-buy-price list.
        item(1, "CENT", "One cent buy", "", 4, 0.01, 8, 0);
        // MATNUM and ITEMWARN hold different numbers, 15 and 4, so the percentage column shows
        // which of them it reads.
        item(1, "SPECOLD", "Special ended", "", 10, 5, 8, 0,
             {{"WARNPER", 1.0}, {"ITEMDATE", QDate(2023, 1, 1)}, {"LAST_ORD", QDate(2023, 2, 1)}, {"MATNUM", 15.0},
              {"ITEMWARN", 4}});
        item(1, "SPECNEW", "Special to come", "", 10, 5, 8, 0,
             {{"WARNPER", 1.0}, {"ITEMDATE", QDate(2025, 1, 1)}, {"LAST_ORD", QDate(2025, 2, 1)},
              {"ITEMLIFE", 2.5}});
        // WARNPER must equal 1 for a special. A check for a value above 0 would wrongly list this
        // item.
        item(1, "HALF", "Half marked", "", 10, 5, 8, 0, {{"WARNPER", 0.5}});
        item(1, "OPTS", "Option item", "", 9, 4, 8, 0, {{"SUBGROUP", "PACKAGE"}});
        item(1, "DEAL", "Combo deal", "", 9, 4, 8, 0, {{"SUBGROUP", "COMBO"}});
        // Buy price 0, count 0, WARNPER 1 and SUBGROUP PACKAGE: dropping the company filter from
        // any of the four lists would show this item.
        item(2, "OTHER", "Other company", "", 1, 0, 0, 0, {{"WARNPER", 1.0}, {"SUBGROUP", "PACKAGE"}});
    }
};

// Codes come back in row order, so comparing the result checks the sorting as well as which items
// are listed.
QStringList codesOf(const ConditionList& l)
{
    QStringList out;
    for (int i = 0; i < l.rowCount(); ++i)
        out << l.row(i).matCode;
    return out;
}

TEST(ConditionLists, EachMemberListsItsConditionOnItsBoundaries)
{
    struct Case {
        ConditionKind kind;
        QString caption;
        QStringList codes;
    };
    const Case cases[] = {
        // Buy price 0 exactly; discontinued and non-stock items too.  By code descending.
        {ConditionKind::NoBuyPrice, "List of stock items with no buy price for  Corner Shop",
         {"SERVICE", "NOBUY"}},
        // 2, 1, 0 and below listed, 3 not; whatever the item's state.
        {ConditionKind::LowStock, "Stock items with level less than three for:   Corner Shop",
         {"TWO", "MINUS", "HAMPER"}},
        // Marked on special (WARNPER 1) whatever the special's dates.
        {ConditionKind::Specials, "Stock items on special for:  Corner Shop", {"SPECNEW", "SPECOLD"}},  // by code
        // Packages and option items (both "PACKAGE"), not combos.
        {ConditionKind::Packages, "List of stock packages/options for  Corner Shop", {"HAMPER", "OPTS"}},
    };
    // The cases only read, so one shop serves them all.
    ConditionShop shop;
    for (const Case& c : cases) {
        ConditionList l(shop.dataDir(), c.kind);
        // The company must be set before FormActivate, which fills the list for it.
        l.iCoyCode = 1;
        l.FormActivate();
        EXPECT_EQ(l.caption(), c.caption);
        if (c.kind == ConditionKind::Specials || c.kind == ConditionKind::Packages) {
            EXPECT_EQ(l.statement().sql.last(), "ORDER BY MATCODE");
        }
        // The whole list is compared, so THREE, CENT, HALF, DEAL or OTHER turning up would fail as
        // surely as a missing code.
        EXPECT_EQ(codesOf(l), c.codes) << l.member().className.toStdString();
    }
}

TEST(ConditionLists, TheSpecialsListShowsThePercentageAndTheFlatDecrease)
{
    ConditionShop shop;
    ConditionList l(shop.dataDir(), ConditionKind::Specials);
    l.iCoyCode = 1;
    l.FormActivate();
    const int old = int(codesOf(l).indexOf("SPECOLD"));
    const int neu = int(codesOf(l).indexOf("SPECNEW"));
    // indexOf gives -1 for a missing code, so stop here before it is used as a row number.
    ASSERT_GE(old, 0);
    EXPECT_EQ(l.member().columns[5].title, "Percent off");
    EXPECT_EQ(l.cell(old, 5), "15.00") << "MATNUM, not the minimum stock level";
    // Column 4 shows ITEMDATE, 1 January, and not LAST_ORD, which is 1 February.
    EXPECT_EQ(l.cell(old, 4), "01/01/2023");
    // SPECNEW's ITEMLIFE of 2.5, shown with two decimals.
    EXPECT_EQ(l.cell(neu, 6), "2.50");
    l.setCurrentRow(neu);
    EXPECT_TRUE(l.SelectClick());
    EXPECT_TRUE(l.bSelected);
    EXPECT_EQ(l.CodeHolder, "SPECNEW");
    // The specials list hands its choice over in CodeHolder with bSelected set. The no-buy-price
    // list uses sCode instead, and the hub reads the two differently.
    EXPECT_TRUE(l.sCode.isEmpty());
}

TEST(ConditionLists, SearchesAndAnEmptiedBoxBringTheWholeListBack)
{
    ConditionShop shop;
    struct Case {
        ConditionKind kind;
        QString typed;
        QStringList codes;
        QStringList sql;
    };
    // Each search narrows the list's own condition. "LEFT" also matches "Three left", but that
    // item's count of 3 keeps it out, so only TWO remains.
    const Case cases[] = {
        {ConditionKind::NoBuyPrice, " wrap", {"SERVICE"},
         {"SELECT MATCODE FROM MATERIALS", "WHERE COYCODE=:iCoyCode", "AND MATBUY =:dBuyPrice",
          "AND UPPER(MATDESC) LIKE UPPER(:sMatDesc)"}},
        {ConditionKind::LowStock, "LEFT", {"TWO"},
         {"SELECT MATCODE FROM MATERIALS", "WHERE COYCODE =:iCoyCode", "AND NOITEMS <=:iNoItems",
          "AND UPPER(MATDESC) LIKE UPPER(:S)", "ORDER BY MATCODE DESC"}},
        {ConditionKind::Specials, "ended", {"SPECOLD"},
         {"SELECT MATCODE FROM MATERIALS", "WHERE COYCODE=:iCoyCode", "AND UPPER(MATDESC) LIKE UPPER(:sMatDesc)",
          "AND WARNPER =:iOnSale"}},
    };
    for (const Case& c : cases) {
        ConditionList l(shop.dataDir(), c.kind);
        l.iCoyCode = 1;
        l.FormActivate();
        // The full count before the search, which the emptied box must restore.
        const int all = l.rowCount();
        l.searchDescription(c.typed);
        EXPECT_EQ(codesOf(l), c.codes);
        EXPECT_EQ(l.statement().sql, c.sql);
        l.searchDescription("");
        EXPECT_EQ(l.rowCount(), all);
    }
}

TEST(ConditionLists, TheNoBuyPriceListSortsByTitleFromDescending)
{
    ConditionShop shop;
    ConditionList l(shop.dataDir(), ConditionKind::NoBuyPrice);
    l.iCoyCode = 1;
    l.FormActivate();
    EXPECT_EQ(l.statement().sql.last(), "ORDER BY MATCODE DESC");
    // The direction turns on every title click: DESC at the start, ASC here, DESC for title 1, ASC
    // for title 3.
    l.titleClick(0);
    EXPECT_EQ(l.statement().sql.last(), "ORDER BY MATCODE ASC") << "first click: ascending";
    EXPECT_EQ(codesOf(l), (QStringList{"NOBUY", "SERVICE"}));
    EXPECT_EQ(l.boldTitle(), 0);
    l.titleClick(1);
    EXPECT_EQ(l.statement().sql.last(), "ORDER BY MATDESC DESC");
    EXPECT_EQ(codesOf(l), (QStringList{"NOBUY", "SERVICE"})) << "No buy price, then Gift wrapping";
    l.titleClick(3);
    EXPECT_EQ(l.boldTitle(), -1) << "other titles only turn the direction";
    EXPECT_EQ(l.sortOrder(), "ASC");
    // Only "Gift wrapping" contains a g, so SERVICE is the single row left and row 0 below is
    // certain to be it.
    l.searchDescription("g");
    EXPECT_EQ(l.sortOrder(), "DESC") << "a search sets the direction back";
    l.setCurrentRow(0);
    EXPECT_TRUE(l.SelectClick());
    EXPECT_EQ(l.sCode, "SERVICE");
}

TEST(ConditionLists, PackageRowsAlternateAndOtherListsKeepTheirColumnColours)
{
    ConditionShop shop;
    ConditionList packages(shop.dataDir(), ConditionKind::Packages);
    packages.iCoyCode = 1;
    packages.FormActivate();
    // The caller's own colours, passed in so that a returned value shows whether the list used a
    // fixed colour or one of these.
    const QColor window(Qt::lightGray), highlight(Qt::darkBlue);
    EXPECT_EQ(packages.background(0, 0, window, highlight), kSkyBlue);
    EXPECT_EQ(packages.background(1, 3, window, highlight), window);
    ConditionList noBuy(shop.dataDir(), ConditionKind::NoBuyPrice);
    noBuy.iCoyCode = 1;
    noBuy.FormActivate();
    // Row 1 still gets the fixed colour here, so this list colours by column, where the packages
    // list goes by row.
    EXPECT_EQ(noBuy.background(1, 0, window, highlight), kMoneyGreen);
    EXPECT_EQ(noBuy.background(1, 3, window, highlight), highlight) << "\"Retail Price\" in the highlight colour";
}

} // namespace condition_lists_test
