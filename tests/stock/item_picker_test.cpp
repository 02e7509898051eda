// The item pickers' rules: the statement each state of the picker builds,
// the lists and searches it runs, the active line, the choice of an item,
// and what the plain picker does differently.
#include "stock/ItemPicker.h"

#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace item_picker_test {

// Company 1's items of StockShop have no line; these add two lines, their
// groups, suppliers and one item found only by its bar code.
struct PickerShop : StockShop {
    PickerShop()
    {
        line(1, "BAR", "Bar drinks");
        line(1, "FOOD", "Food");
        item(1, "BEER1", "Lager", "7700011", 6, 3, 24, 0,
             {{"STKLINE", "BAR"}, {"STKGROUP", "BEER"}, {"SUPPCODE", "ACME"}, {"SRCHNAME", "LAG"}});
        item(1, "WINE1", "Merlot", "7700022", 20, 9, 6, 0,
             {{"STKLINE", "BAR"}, {"STKGROUP", "WINE"}, {"SUPPCODE", "BOLT"}, {"SRCHNAME", "MER"}});
        item(1, "PIE", "Mince pie", "5512345", 5, 2, 10, 0,
             {{"STKLINE", "FOOD"}, {"STKGROUP", "HOT"}, {"SUPPCODE", "ACME"}, {"NONSTOCK", 1}});
    }
};

QStringList codesOf(const ItemPicker& p)
{
    QStringList out;
    for (int i = 0; i < p.rowCount(); ++i)
        out << p.row(i).matCode;
    return out;
}

using Params = std::vector<std::pair<QString, QVariant>>;

// The statement and parameters of each state, and the items listed.
TEST(ItemPicker, EachStateBuildsItsStatement)
{
    const QString select = "SELECT MATCODE FROM MATERIALS";
    const QString company = "WHERE COYCODE =:iCoyCode";
    struct Case {
        const char* what;
        std::function<void(ItemPicker&)> act;
        QStringList sql;
        Params params;
        QStringList codes;
    };
    const Case cases[] = {
        {"opening: every line, by code descending",
         [](ItemPicker&) {},
         {select, company, "ORDER BY MATCODE DESC"},
         {{"iCoyCode", 1}},
         {"WINE1", "SERVICE", "PIE", "OLD", "MINUS", "HAMPER", "CHEESE", "BEER1", "BANANA", "APPLE"}},
        {"the line box unticked: the active line by group",
         [](ItemPicker& p) { p.setDisplayAll(false); },
         {select, company, "AND STKLINE =:sStkLine", "ORDER BY STKGROUP"},
         {{"iCoyCode", 1}, {"sStkLine", "BAR"}},
         {"BEER1", "WINE1"}},
        {"a line typed: searches stay within it",
         [](ItemPicker& p) {
             p.setDisplayAll(false);
             p.setLineCode("FOOD");
             p.searchGroup(" h ");
         },
         {select, company, "AND STKLINE =:sStkLine", "AND UPPER(STKGROUP) LIKE UPPER(:sStkGrp)", "ORDER BY MATCODE"},
         {{"iCoyCode", 1}, {"sStkLine", "FOOD"}, {"sStkGrp", "%h%"}},
         {"PIE"}},
        {"the line box ticked: every line",
         [](ItemPicker& p) {
             p.setDisplayAll(false);
             p.setDisplayAll(true);
             p.searchAltCode("me");
         },
         {select, company, "AND UPPER(SRCHNAME) LIKE UPPER(:sAltCode)", "ORDER BY SRCHNAME DESC"},
         {{"iCoyCode", 1}, {"sAltCode", "%ME%"}},
         {"WINE1"}},
        {"a supplier set and non-stock items only",
         [](ItemPicker& p) {
             p.sSuppCode = "ACME";
             p.setNonStockOnly(true);
         },
         {select, company, "AND NONSTOCK =:iNonStock", "AND SUPPCODE =:sSuppCode", "ORDER BY MATCODE DESC"},
         {{"iCoyCode", 1}, {"iNonStock", 1}, {"sSuppCode", "ACME"}},
         {"PIE"}},
        {"a supplier set: the alternate-code search too",
         [](ItemPicker& p) {
             p.sSuppCode = "BOLT";
             p.searchAltCode("e");
         },
         {select, company, "AND UPPER(SRCHNAME) LIKE UPPER(:sAltCode)", "AND SUPPCODE =:sSuppCode",
          "ORDER BY SRCHNAME DESC"},
         {{"iCoyCode", 1}, {"sAltCode", "%E%"}, {"sSuppCode", "BOLT"}},
         {"WINE1"}},
        {"a typed % is a wildcard",
         [](ItemPicker& p) { p.searchDescription("a%e"); },
         {select, company, "AND UPPER(MATDESC) LIKE UPPER(:sMatDesc)", "ORDER BY MATCODE DESC"},
         {{"iCoyCode", 1}, {"sMatDesc", "%a%e%"}},
         {"HAMPER", "BEER1", "APPLE"}},
        {"a typed _ matches one character",
         [](ItemPicker& p) { p.searchCode("b_er"); },
         {select, company, "AND UPPER(MATCODE) LIKE UPPER(:sMatCode)", "ORDER BY MATCODE DESC"},
         {{"iCoyCode", 1}, {"sMatCode", "%B_ER%"}},
         {"BEER1"}},
        {"a code found only by the bar-code pass",
         [](ItemPicker& p) { p.searchCode("5512"); },
         {select, company, "AND UPPER(BARCODE) LIKE UPPER(:sMatCode)", "ORDER BY MATCODE DESC"},
         {{"iCoyCode", 1}, {"sMatCode", "%5512%"}},
         {"PIE"}},
        {"a title click: ascending, by supplier",
         [](ItemPicker& p) { p.titleClick(2); },
         {select, company, "ORDER BY SUPPCODE ASC"},
         {{"iCoyCode", 1}},
         {}},
    };
    PickerShop shop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemPicker p(shop.dataDir(), PickerKind::ByLine);
        p.iCoyCode = 1;
        p.FormShow();
        c.act(p);
        EXPECT_EQ(p.statement().sql, c.sql);
        EXPECT_EQ(p.statement().params, c.params);
        if (!c.codes.isEmpty()) {
            EXPECT_EQ(codesOf(p), c.codes);
        }
    }
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

TEST(ItemPicker, ACompanyWithoutLinesListsItemsOfNoLine)
{
    PickerShop shop;
    shop.item(2, "PEAR", "Pear", "", 1, 1, 1, 0);
    shop.item(2, "LINED", "Lined", "", 1, 1, 1, 0, {{"STKLINE", "BAR"}});
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 2;
    p.FormShow();
    EXPECT_EQ(p.lineCode(), "");
    p.setDisplayAll(false);
    EXPECT_EQ(p.statement().params[1], (std::pair<QString, QVariant>{"sStkLine", ""}));
    QStringList codes = codesOf(p);
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"APPLE", "PEAR"})) << "items that name no line";
    p.setLineCode("BAR");
    EXPECT_EQ(p.lineLabel(), "Stock lines not entered.");
}

TEST(ItemPicker, TheLineBoxLocatesTypedCodesAndKeepsTheActiveLine)
{
    PickerShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    p.FormShow();
    EXPECT_EQ(p.caption(), "Stock list for:  Corner Shop");
    EXPECT_TRUE(p.displayAll());
    EXPECT_FALSE(p.lineBoxVisible());
    EXPECT_EQ(p.lineCode(), "BAR");
    p.setDisplayAll(false);
    EXPECT_TRUE(p.lineBoxVisible());
    p.setLineCode("food");
    EXPECT_EQ(p.lineLabel(), "Stock line code not found.");
    EXPECT_EQ(p.activeLine(), "BAR") << "the line that was active stays";
    p.setLineCode("");
    EXPECT_TRUE(p.lineLabel().isEmpty());
    p.moveLine(NavMove::Next);
    EXPECT_EQ(p.lineCode(), "FOOD");
    EXPECT_EQ(p.lineLabel(), "Food");
    EXPECT_EQ(codesOf(p), (QStringList{"PIE"}));
}

TEST(ItemPicker, OpensDescendingAndTheFirstCodeClickSortsAscending)
{
    PickerShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    p.FormShow();
    EXPECT_EQ(p.sSortOrder, "DESC");
    EXPECT_EQ(codesOf(p).first(), "WINE1");
    p.titleClick(0);
    EXPECT_EQ(p.sSortOrder, "ASC");
    EXPECT_EQ(p.boldTitle(), 0);
    EXPECT_EQ(codesOf(p).first(), "APPLE");
    p.titleClick(5);
    EXPECT_EQ(p.boldTitle(), -1) << "\"Price \" only turns the direction";
    EXPECT_EQ(codesOf(p).first(), "APPLE");
    p.titleClick(3);
    EXPECT_EQ(p.statement().sql.last(), "ORDER BY STKGROUP");
}

TEST(ItemPicker, TheChoiceAndTheDiscontinuedQuestion)
{
    PickerShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    p.FormShow();
    p.searchCode("OLD");
    ASSERT_EQ(codesOf(p), QStringList{"OLD"});
    shop.dialogs.answer(platform::Answer::No, "Stock item has been discontinued. Select anyway?");
    EXPECT_FALSE(p.SelectClick());
    EXPECT_FALSE(p.bSelected);
    EXPECT_EQ(shop.dialogs.beeps(), 1);
    shop.dialogs.answer(platform::Answer::Yes, "Stock item has been discontinued. Select anyway?");
    EXPECT_TRUE(p.SelectClick());
    EXPECT_EQ(p.CodeHolder, "OLD");
    EXPECT_EQ(p.sAltCodeHolder, "OLD");

    p.searchCode("BEER");
    EXPECT_TRUE(p.SelectClick());
    EXPECT_EQ(p.CodeHolder, "BEER1");
    EXPECT_EQ(p.sAltCodeHolder, "LAG");

    p.bSelected = false;
    p.CodeHolder.clear();
    p.searchCode("NOTHING");
    EXPECT_FALSE(p.SelectClick()) << "an empty list chooses nothing";
    EXPECT_FALSE(p.bSelected);
    EXPECT_TRUE(p.CodeHolder.isEmpty());
}

TEST(ItemPicker, EmptiedSearchBoxesFollowTheirPicker)
{
    PickerShop shop;
    struct Case {
        PickerKind kind;
        std::function<void(ItemPicker&)> empty;
        ItemList after;
    };
    const Case cases[] = {
        {PickerKind::ByLine, [](ItemPicker& p) { p.searchCode(""); }, ItemList::PlainByCode},
        {PickerKind::ByLine, [](ItemPicker& p) { p.searchAltCode(""); }, ItemList::DescriptionSearch},
        {PickerKind::ByLine,
         [](ItemPicker& p) {
             p.setDisplayAll(false);
             p.searchDescription("r");
             p.searchDescription("");
         },
         ItemList::PlainByGroup},
        {PickerKind::Plain, [](ItemPicker& p) { p.searchAltCode(""); }, ItemList::PlainByCode},
        {PickerKind::Plain, [](ItemPicker& p) { p.searchDescription(""); }, ItemList::PlainByCode},
    };
    for (const Case& c : cases) {
        ItemPicker p(shop.dataDir(), c.kind);
        p.iCoyCode = 1;
        p.FormShow();
        p.searchDescription("e");
        c.empty(p);
        EXPECT_EQ(p.list(), c.after) << int(c.kind);
    }
}

TEST(ItemPicker, ThePlainPickerDiffersAsItsTableSays)
{
    PickerShop shop;
    const PickerDifferences& d = pickerDifferences(PickerKind::Plain);
    EXPECT_FALSE(d.stockLines);
    EXPECT_EQ(d.columns.front().second, "Bar code");
    ItemPicker p(shop.dataDir(), PickerKind::Plain);
    p.iCoyCode = 1;
    p.FormShow();
    EXPECT_FALSE(p.lineBoxVisible());
    p.setDisplayAll(false);
    EXPECT_EQ(p.statement().sql.size(), 3) << "no line condition without lines";
    p.titleClick(0);
    EXPECT_EQ(p.statement().sql.last(), "ORDER BY MATCODE ASC") << "\"Bar code\" sorts by stock code";
    EXPECT_EQ(p.cell(0, 2), "APPLE");
    EXPECT_EQ(p.cell(0, 4), "5.00");
    shop.dialogs.answer(platform::Answer::No, "Item has been discontinued. Select anyway?");
    p.searchDescription("Old");
    EXPECT_FALSE(p.SelectClick());
}

TEST(ItemPicker, AnEmptySupplierListIsAnnouncedAsEachPickerSays)
{
    PickerShop shop;
    {
        ItemPicker plain(shop.dataDir(), PickerKind::Plain);
        plain.iCoyCode = 1;
        plain.sSuppCode = "NOBODY";
        plain.FormShow();
        EXPECT_EQ(shop.dialogs.texts(), QStringList{"No stock items for the selected supplier."});
        EXPECT_EQ(shop.dialogs.beeps(), 2);
    }
    shop.dialogs.clearRecord();
    ItemPicker byLine(shop.dataDir(), PickerKind::ByLine);
    byLine.iCoyCode = 1;
    byLine.sSuppCode = "NOBODY";
    byLine.FormShow();
    EXPECT_TRUE(shop.dialogs.texts().isEmpty()) << "not on opening";
    byLine.searchDescription("apple");
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"No stock items for the selected supplier."});
}

TEST(ItemPicker, RowsAreColouredByTheirState)
{
    PickerShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    p.FormShow();
    const QStringList codes = codesOf(p);
    EXPECT_EQ(p.colours(int(codes.indexOf("OLD"))).background, QColor(Qt::yellow));
    EXPECT_EQ(p.colours(int(codes.indexOf("BANANA"))).background, QColor(Qt::red));
    EXPECT_EQ(p.colours(int(codes.indexOf("BANANA"))).text, QColor(Qt::white));
    EXPECT_EQ(p.colours(int(codes.indexOf("HAMPER"))).background, kMoneyGreen) << "no package look here";
    p.setCurrentRow(int(codes.indexOf("APPLE")));
    EXPECT_FALSE(p.imageVisible());
}

} // namespace item_picker_test
