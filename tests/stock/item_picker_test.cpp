// The item pickers' rules: the statement each state of the picker builds,
// the lists and searches it runs, the active line, the choice of an item,
// and what the plain picker does differently.
#include "stock/ItemPicker.h"

#include "data/DataError.h"
#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <stdexcept>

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

// A catalogue of some 5,000 items read a page at a time: codes K0000 to
// K4799 (ties in supplier and alternate code), 64 PAGEnn and 65 PLUSnn, and
// every seventh K code again in company 2, between them in the file.
struct CatalogueShop : StockShop {
    CatalogueShop()
    {
        data::Table t;
        t.open(dataDir(), "Materials.DBF");
        const auto add = [&](int coy, const QString& code, int i) {
            t.append();
            t.field("COYCODE").setInteger(coy);
            t.field("MATCODE").setString(code);
            t.field("MATCODECOY").setString(code + "-" + QString::number(coy));
            t.field("MATDESC").setString(QString("Thing %1").arg(i));
            t.field("BARCODE").setString(coy == 1 ? QString("77%1").arg(i, 6, 10, QChar('0')) : QString());
            t.field("SUPPCODE").setString(QString("SUP%1").arg(i % 5));
            t.field("SRCHNAME").setString(QString("S%1").arg(i % 50));
            t.field("MATACTIVE").setInteger(1);
            t.post();
        };
        for (int i = 0; i < 4800; ++i) {
            add(1, QString("K%1").arg(i, 4, 10, QChar('0')), i);
            if (i % 7 == 0)
                add(2, QString("K%1").arg(i, 4, 10, QChar('0')), i);
        }
        for (int i = 0; i < ItemPicker::kPageRows; ++i)
            add(1, QString("PAGE%1").arg(i, 2, 10, QChar('0')), 5000 + i);
        for (int i = 0; i <= ItemPicker::kPageRows; ++i)
            add(1, QString("PLUS%1").arg(i, 2, 10, QChar('0')), 6000 + i);
    }
};

// The whole list the picker's statement gives, as it was listed at once.
std::vector<uint32_t> wholeList(const ItemPicker& p)
{
    ListQueries q(p.dataFolder());
    RecordList all(p.dataFolder(), "Materials");
    q.run(p.statement(), all);
    return all.records();
}

std::vector<uint32_t> firstOf(const std::vector<uint32_t>& v, int n)
{
    return {v.begin(), v.begin() + std::min<ptrdiff_t>(n, ptrdiff_t(v.size()))};
}

// Each search shows at once the first screenful of the whole list, and
// scrolling to the end lists the rest in order, none missed or taken twice
// at the seams of the pages.
TEST(ItemPicker, AListReadAPageAtATimeIsTheWholeListInOrder)
{
    CatalogueShop shop;
    const int page = ItemPicker::kPageRows;
    struct Case {
        const char* what;
        std::function<void(ItemPicker&)> act;
        int matches;
    };
    const Case cases[] = {
        {"the opening list", [](ItemPicker&) {}, 4800 + 2 * page + 1 + 7},
        {"no match", [](ItemPicker& p) { p.searchCode("QQQ"); }, 0},
        {"one match", [](ItemPicker& p) { p.searchCode("k4321"); }, 1},
        {"exactly a page", [](ItemPicker& p) { p.searchCode("PAGE"); }, page},
        {"a page and one", [](ItemPicker& p) { p.searchCode("PLUS"); }, page + 1},
        {"many pages", [](ItemPicker& p) { p.searchCode("K1"); }, 1000},
        {"a wildcard typed", [](ItemPicker& p) { p.searchCode("K_00"); }, 50},
        {"found by bar code", [](ItemPicker& p) { p.searchCode("04321"); }, 1},
        {"ascending", [](ItemPicker& p) { p.titleClick(0); p.searchCode("K2"); }, 1000},
        {"by supplier, ties among them", [](ItemPicker& p) { p.titleClick(2); }, 4800 + 2 * page + 1 + 7},
        {"by supplier descending", [](ItemPicker& p) { p.titleClick(2); p.titleClick(2); }, 4800 + 2 * page + 1 + 7},
        {"by description, listed whole", [](ItemPicker& p) { p.titleClick(4); }, 4800 + 2 * page + 1 + 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemPicker p(shop.dataDir(), PickerKind::ByLine);
        p.iCoyCode = 1;
        p.FormShow();
        c.act(p);
        const std::vector<uint32_t> whole = wholeList(p);
        ASSERT_EQ(int(whole.size()), c.matches);
        EXPECT_EQ(p.records().records(), firstOf(whole, std::max(p.rowCount(), page)));
        EXPECT_GE(p.rowCount(), std::min(c.matches, page)) << "a screenful at once";
        int fetches = 0;
        while (p.canFetchMore() && ++fetches < 1000)
            p.fetchMore();
        EXPECT_EQ(p.records().records(), whole);
        EXPECT_FALSE(p.canFetchMore());
    }
}

// Rows another lane adds between two pages: one among the rows listed
// already is not listed again (nor does it push a listed row into the next
// page), one among those to come is listed once.
TEST(ItemPicker, ARowAnotherLaneAddsBetweenPagesIsListedOnceAtMost)
{
    CatalogueShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    p.FormShow();
    p.searchCode("K");   // K4799 down to K4736 listed
    ASSERT_EQ(p.rowCount(), ItemPicker::kPageRows);
    ASSERT_EQ(p.row(0).matCode, "K4799");
    const uint32_t above = shop.item(1, "K4799A", "Above the seam", "", 1, 1, 1, 0);
    const uint32_t seam = shop.item(1, "K4735A", "Right after the seam", "", 1, 1, 1, 0);
    const uint32_t below = shop.item(1, "K4000A", "Below the seam", "", 1, 1, 1, 0);
    p.fetchAll();
    std::vector<uint32_t> expected = wholeList(p);
    expected.erase(std::find(expected.begin(), expected.end(), above));
    EXPECT_EQ(p.records().records(), expected);
    const std::vector<uint32_t>& listed = p.records().records();
    EXPECT_EQ(std::set<uint32_t>(listed.begin(), listed.end()).size(), listed.size()) << "no row twice";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), seam), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), below), 1);
}

// A list reads the rows of a screen, not every row that matches: 4,800
// items match "K", and a code held by one item is found on the tag's keys.
TEST(ItemPicker, AListReadsAScreenfulOfRowsNotEveryMatch)
{
    CatalogueShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    const auto readBy = [&](const std::function<void()>& step) {
        const uint64_t before = p.rowsRead();
        step();
        return p.rowsRead() - before;
    };
    const uint64_t screen = 2 * ItemPicker::kPageRows;
    EXPECT_LE(readBy([&] { p.FormShow(); }), screen);
    EXPECT_LE(readBy([&] { p.searchCode("K"); }), screen);
    EXPECT_EQ(p.rowCount(), ItemPicker::kPageRows);
    EXPECT_LE(readBy([&] { p.fetchMore(); }), screen);
    EXPECT_LE(readBy([&] { p.searchCode("K4321"); }), 4u) << "the item and its company 2 twin";
    EXPECT_EQ(p.rowCount(), 1);
}

// The codes and bar codes a code search tests on the tags' keys: keys of
// every length (so every count of padding), letters in either case, letters
// beyond ASCII, a value padded with zeros.  Each text typed lists what the
// statement lists, in either order.
TEST(ItemPicker, ACodeSearchOnTheKeysListsWhatItsStatementLists)
{
    PickerShop shop;
    const QString codes = "QZ3456789ABCDEFGH";
    for (int n = 1; n <= codes.size(); ++n)
        shop.item(1, codes.left(n), QString("Long %1").arg(n), QString("88%1").arg(codes.left(n)), 1, 1, 1, 0);
    const struct {
        const char* code;
        const char* bar;
    } odd[] = {
        {"mixCase1", "bc-low"}, {"CAFÉ1", "9À1"},    {"café2", "9à2"},   {"ÉCLAIR", "Ëu"},
        {"éclair2", "ËU2"},     {"ZZ  QZ", "  9"},   {"ÿend", "ŸBAR"},
    };
    for (const auto& o : odd)
        shop.item(1, QString::fromUtf8(o.code), "Odd", QString::fromUtf8(o.bar), 1, 1, 1, 0);
    shop.item(1, QString("NUL") + QChar(0) + QChar(0), "Zeros", QString("777") + QChar(0), 1, 1, 1, 0);
    const char* typed[] = {"q",       "QZ34567",     "qz345678",  "QZ3456789",   "789ABCDEFGH", "QZ3456789ABCDEFGHIJ",
                           "é",       "afé",         "CAF",       "case",        "IX",          "nul",
                           "écl",     "à",           "9à",        "ë",           "ÿ",           "Ÿ",
                           "ZZ  Q",   "88QZ3456789", "bc-",       "7770",        "Z Q",         "H"};
    for (const bool descending : {true, false}) {
        for (const char* text : typed) {
            SCOPED_TRACE(std::string(text) + (descending ? " descending" : " ascending"));
            ItemPicker p(shop.dataDir(), PickerKind::ByLine);
            p.iCoyCode = 1;
            p.FormShow();
            if (!descending)
                p.titleClick(0);
            p.searchCode(QString::fromUtf8(text));
            p.fetchAll();
            EXPECT_EQ(p.records().records(), wholeList(p));
        }
    }
}

} // namespace item_picker_test

namespace item_picker_kept_test {

using item_picker_test::CatalogueShop;
using item_picker_test::codesOf;
using item_picker_test::firstOf;

std::vector<uint32_t> wholeListOf(const ItemPicker& p)
{
    ListQueries q(p.dataFolder());
    RecordList all(p.dataFolder(), "Materials");
    q.run(p.statement(), all);
    return all.records();
}

// The catalogue and a few items of odd text that few rows hold.
struct OddShop : CatalogueShop {
    OddShop()
    {
        item(1, "ODD1", QString::fromUtf8("Crème brûlée"), "", 1, 1, 1, 0);
        item(1, "ODD2", "STRASSE sign", "", 1, 1, 1, 0);
        item(1, "ODD3", QString::fromUtf8("Straße map"), "", 1, 1, 1, 0);
        item(1, "ODD4", "50% off", "", 1, 1, 1, 0);
        item(1, "ODD5", "a_b tool", "", 1, 1, 1, 0);
        item(1, "ODD6", "axb tool", "", 1, 1, 1, 0);
        item(1, "ODD7", "O'Brien's pie", "", 1, 1, 1, 0);
        item(1, "ODD8", "tiny spoon", "", 1, 1, 1, 0, {{"SUPPCODE", "LONE"}});
        item(2, "ODD9", "tiny cup", "", 1, 1, 1, 0, {{"SUPPCODE", "LONE"}});
    }
};

// Regression: a description few items hold read every item one at a time
// in code order (a second a keystroke over 200,000 items).  The values are
// read in one pass and kept: each text lists what the statement lists, and
// the keystrokes after the first read only the rows they list.
TEST(ItemPicker, ARareDescriptionIsFoundInOnePassAndTheNextKeystrokesReadOnlyTheirRows)
{
    OddShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    p.FormShow();
    const struct {
        const char* text;
        int matches;
    } cases[] = {
        {"qqq", 0},          {"thing 4321", 1},  {"crème", 1},      {"CRÈME BR", 1},
        {"straße", -1},      {"STRASSE", -1},    {"50%", -1},       {"a_b", -1},
        {"'brien", 1},       {"TINY", 1},        {"thing 479", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const uint64_t before = p.rowsRead();
        p.searchDescription(QString::fromUtf8(c.text));
        const uint64_t read = p.rowsRead() - before;
        p.fetchAll();
        const std::vector<uint32_t> whole = wholeListOf(p);
        if (c.matches >= 0)
            EXPECT_EQ(int(whole.size()), c.matches);
        EXPECT_EQ(p.records().records(), whole);
        if (&c != &cases[0])
            EXPECT_LE(read, uint64_t(2 * whole.size() + 4)) << "the kept values name the rows";
    }
}

// The kept values are the table's: a description another lane changes is
// found by the next keystroke, and one it adds too.
TEST(ItemPicker, KeptDescriptionsFollowAnotherLanesChanges)
{
    OddShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    p.FormShow();
    p.searchDescription("tiny");
    ASSERT_EQ(codesOf(p), QStringList{"ODD8"});
    EXPECT_EQ(inAnotherLane([&] {
                  data::Table t;
                  t.open(shop.dataDir(), "Materials.DBF");
                  if (!t.locate({"MATCODE"}, {"K0077"}))
                      throw std::runtime_error("K0077 not found");
                  t.editRow([](data::Table& r) { r.field("MATDESC").setString("Tiny thing 77"); });
              }),
              "done");
    p.searchDescription("tiny ");
    EXPECT_EQ(codesOf(p), (QStringList{"ODD8", "K0077"}));
    shop.item(1, "NEWTINY", "tiny new", "", 1, 1, 1, 0);
    p.searchDescription("tiny");
    EXPECT_EQ(codesOf(p), (QStringList{"ODD8", "NEWTINY", "K0077"}));
    EXPECT_EQ(p.records().records(), wholeListOf(p));
}

namespace {

// Another xBase program's edit of an item's description: the row's MATDESC
// bytes written in place, after the file was last written a while ago (so
// the write is the only move of its time); no mark of this program moves.
void describeInPlace(const QString& dataDir, const QString& matCode, const QString& desc)
{
    data::Table t;
    t.open(dataDir, "Materials.DBF");
    ASSERT_TRUE(t.locate({"MATCODE"}, {matCode}));
    const QString path = t.filePath();
    const QByteArray file = QFile::encodeName(path);
    const timespec earlier[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.constData(), earlier, 0), 0);
    const int fd = ::open(file.constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t head[10] = {};
    ASSERT_EQ(::pread(fd, head, sizeof head, 0), ssize_t(sizeof head));
    const auto& field = t.structure().fields[size_t(t.fieldIndex("MATDESC"))];
    QByteArray bytes = desc.toLatin1().leftJustified(int(field.length), ' ', true);
    const off_t at = off_t(head[8] | head[9] << 8) + off_t(t.recNo() - 1) * t.structure().recordLength
                   + off_t(field.offset);
    ASSERT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), at), ssize_t(bytes.size()));
    ::close(fd);
}

} // namespace

// Regression: the kept descriptions were trusted while this program's change
// mark and the file's inode stayed; another program's write moves neither,
// so an item it renamed was never found by the open list.
TEST(ItemPicker, ADescriptionAnotherProgramWroteIsFoundAtTheNextKeystroke)
{
    OddShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    p.FormShow();
    p.searchDescription("tiny");
    ASSERT_EQ(codesOf(p), QStringList{"ODD8"});
    describeInPlace(shop.dataDir(), "K0077", "Tiny thing 77");
    p.searchDescription("tiny ");
    EXPECT_EQ(codesOf(p), (QStringList{"ODD8", "K0077"}));
    EXPECT_EQ(p.records().records(), wholeListOf(p));
}

// Regression: another lane's sale (the counts of the items it sold) made
// the next keystroke read every item again; it reads the items sold.  The
// same when the lane renames items (the text searched changes).
TEST(ItemPicker, AnotherLanesStepCostsTheNextKeystrokeTheItemsItWrote)
{
    const struct Case {
        const char* what;
        void (*step)(data::Table& row);
    } cases[] = {
        {"a sale", [](data::Table& r) { r.field("NOITEMS").setFloat(r.field("NOITEMS").asFloat() - 1); }},
        {"a rename", [](data::Table& r) { r.field("MATDESC").setString(r.field("MATDESC").asString() + " tiny x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OddShop shop;
        ItemPicker p(shop.dataDir(), PickerKind::ByLine);
        p.iCoyCode = 1;
        p.FormShow();
        p.searchDescription("tiny");   // few items hold it: the descriptions are read and kept
        const size_t listed = wholeListOf(p).size();
        EXPECT_EQ(inAnotherLane([&] {
                      data::Table t;
                      t.open(shop.dataDir(), "Materials.DBF");
                      for (const char* code : {"K0077", "ODD1"}) {
                          if (!t.locate({"MATCODE"}, {code}))
                              throw std::runtime_error("not found");
                          t.editRow(c.step);
                      }
                  }),
                  "done");
        const uint64_t before = p.rowsRead();
        p.searchDescription("tiny ");
        p.fetchAll();
        const uint64_t read = p.rowsRead() - before;
        const std::vector<uint32_t> whole = wholeListOf(p);
        EXPECT_LE(read, uint64_t(2 * std::max(listed, whole.size()) + 2 + 4)) << "the items written and the rows listed";
        EXPECT_EQ(p.records().records(), whole);
    }
}

// Regression: the first keystroke of a search over a field without a tag
// read every item's value of it inside the keystroke; the picker reads them
// aside when it opens, so that keystroke reads only the rows it lists, and
// still lists what another lane wrote after the values were read aside.
TEST(ItemPicker, OpeningThePickerReadsItsUntaggedFieldsAsideForTheFirstKeystroke)
{
    const struct Case {
        const char* what;
        void (ItemPicker::*search)(const QString&);
        const char* text;
        bool renamed;   // another lane renames K0077 between the read aside and the keystroke
        QStringList firstCodes;
    } cases[] = {
        {"description", &ItemPicker::searchDescription, "tiny", false, {"ODD8"}},
        {"description, renamed since", &ItemPicker::searchDescription, "tiny", true, {"ODD8", "K0077"}},
        {"alternate code", &ItemPicker::searchAltCode, "TIN", false, {"ODD8"}},
        {"alternate code, renamed since", &ItemPicker::searchAltCode, "TIN", true, {"K0077", "ODD8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OddShop shop;
        ItemPicker p(shop.dataDir(), PickerKind::ByLine);
        p.iCoyCode = 1;
        p.FormShow();
        p.awaitReadAhead();
        if (c.renamed)
            ASSERT_EQ(inAnotherLane([&] {
                          data::Table t;
                          t.open(shop.dataDir(), "Materials.DBF");
                          if (!t.locate({"MATCODE"}, {"K0077"}))
                              throw std::runtime_error("K0077 not found");
                          t.editRow([](data::Table& r) {
                              r.field("MATDESC").setString("Tiny thing 77");
                              r.field("SRCHNAME").setString("TIN77");
                          });
                      }),
                      "done");
        const uint64_t before = p.rowsRead();
        (p.*c.search)(QString::fromLatin1(c.text));
        const uint64_t read = p.rowsRead() - before;
        EXPECT_LE(read, uint64_t(2 * p.rowCount() + 4)) << "the rows listed (and the row renamed) only";
        EXPECT_EQ(codesOf(p), c.firstCodes);
        p.fetchAll();
        EXPECT_EQ(p.records().records(), wholeListOf(p));
    }
}

// Regression: the counter's stock list read every item's description
// again though the picker of the same program had them kept; they are read
// once for both.
TEST(ItemPicker, TheCountersListReadsNoFieldThePickerKeeps)
{
    OddShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    p.FormShow();
    p.searchDescription("tiny");   // few items hold it: the descriptions are read and kept
    ItemPages counter(shop.dataDir());
    ItemQuery q;
    q.coyCode = 1;
    q.search = descriptionSearch("tiny");
    counter.run(q, "MATDESC", SortWay::Ascending);
    counter.fetchAll();
    EXPECT_LE(counter.rowsRead(), uint64_t(2 * counter.records().count() + 8)) << "the rows listed only";
    ListQueries lq(shop.dataDir());
    RecordList all(shop.dataDir(), "Materials");
    lq.run(counter.statement(), all);
    EXPECT_EQ(counter.records().records(), all.records());
}

// Regression: the kept descriptions were shared by the table's path, so a
// list opened after the table file was replaced at its path (a structure
// change or a restore by another program) took the values a list opened
// before had read through its old file, and listed the old file's items.
TEST(ItemPicker, AListOpenedAfterTheTableWasReplacedListsTheNewFilesItems)
{
    OddShop shop;
    const auto tinySearch = [](ItemPages& list) {
        ItemQuery q;
        q.coyCode = 1;
        q.search = descriptionSearch("tiny");
        list.run(q, "MATDESC", SortWay::Ascending);
        list.fetchAll();
    };
    ItemPages before(shop.dataDir());
    tinySearch(before);
    // The new file: a copy in which ODD2 is described "tiny sign", put in
    // place of the table's files by a rename over them.
    QTemporaryDir copy;
    const QDir folder(shop.dataDir());
    const QStringList files = folder.entryList({"materials.*"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files)
        ASSERT_TRUE(QFile::copy(folder.filePath(f), copy.filePath(f)));
    {
        data::Table t;
        t.open(copy.path(), "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODE"}, {"ODD2"}));
        t.editRow([](data::Table& r) { r.field("MATDESC").setString("tiny sign"); });
    }
    for (const QString& f : files)
        ASSERT_EQ(::rename(QFile::encodeName(copy.filePath(f)).constData(),
                           QFile::encodeName(folder.filePath(f)).constData()), 0);
    tinySearch(before);   // the list opened before reads on in the file it holds
    ItemPages after(shop.dataDir());
    tinySearch(after);
    ListQueries lq(shop.dataDir());
    RecordList all(shop.dataDir(), "Materials");
    lq.run(after.statement(), all);
    EXPECT_EQ(after.records().records(), all.records());
    data::Table t;
    t.open(shop.dataDir(), "Materials.DBF");
    ASSERT_TRUE(t.locate({"MATCODE"}, {"ODD2"}));
    const std::vector<uint32_t> listed = all.records();
    EXPECT_TRUE(std::find(listed.begin(), listed.end(), t.recNo()) != listed.end())
        << "the new file's item is listed by the statement";
}

// Regression: a picker opened for one supplier read every item to find its
// few; the supplier's tag names them.
TEST(ItemPicker, APickerForOneSupplierReadsItsItemsOnly)
{
    OddShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    p.sSuppCode = "LONE";
    const uint64_t before = p.rowsRead();
    p.FormShow();
    EXPECT_EQ(codesOf(p), QStringList{"ODD8"});
    EXPECT_LE(p.rowsRead() - before, 4u);
    EXPECT_EQ(p.records().records(), wholeListOf(p));
}

// Items of odd alternate codes beside the catalogue's S0 to S49 (ties of
// some hundred rows, across pages): letters of the code page beyond ASCII
// (some whose order differs between the code page and UTF-8), lower case,
// "%" and "_", none at all.
struct OddCodeShop : CatalogueShop {
    OddCodeShop()
    {
        const char* codes[] = {"\u20acURO", "\u0152UVRE", "\u00c9T\u00c9", "\u00e9t\u00e9", "s1", "S1%",
                               "S1_X", "", "ZZ", "\u0160KODA"};
        int i = 0;
        for (const char* code : codes)
            item(1, QString("ALTODD%1").arg(i++), "odd alternate", "", 1, 1, 1, 0, {{"SRCHNAME", QString::fromUtf8(code)}});
    }
};

// The lists ordered by the alternate code or the description (fields
// without a tag): the picker's alternate-code search either way and the
// counter's simple list's description search in those orders list, page
// by page, what their statement lists; after the first keystroke a list
// reads from the table only about the rows it lists (the statement read
// every item).
TEST(ItemPicker, AListByAFieldWithoutATagIsItsStatementsListReadAPageAtATime)
{
    OddCodeShop shop;
    ItemPicker p(shop.dataDir(), PickerKind::ByLine);
    p.iCoyCode = 1;
    p.FormShow();
    ItemPages counter(shop.dataDir());
    const auto counterSearch = [&](const char* text, const char* order, SortWay way) {
        ItemQuery q;
        q.coyCode = 1;
        q.search = descriptionSearch(QString::fromUtf8(text));
        counter.run(q, order, way);
    };
    const struct Case {
        const char* what;
        std::function<void()> act;
        ItemPages* pages;   // else the picker
        bool firstOfItsValues;   // the first of the list to need a field's values: they are read whole
    } cases[] = {
        {"alternate code, descending, ties across pages", [&] { p.searchAltCode("S1"); }, nullptr, true},
        {"ascending", [&] { p.titleClick(1); p.searchAltCode("s"); }, nullptr, false},
        {"a letter beyond ASCII", [&] { p.searchAltCode(QString::fromUtf8("\u00e9")); }, nullptr, false},
        {"letters whose order differs in UTF-8", [&] { p.searchAltCode("O"); }, nullptr, false},
        {"a typed percent", [&] { p.searchAltCode("1%"); }, nullptr, false},
        {"a typed underscore", [&] { p.searchAltCode("1_"); }, nullptr, false},
        {"no match", [&] { p.searchAltCode("QQQ"); }, nullptr, false},
        {"descending again, every alternate code", [&] { p.titleClick(1); p.searchAltCode("%"); }, nullptr, false},
        {"counter, description by description", [&] { counterSearch("thing 4", "MATDESC", SortWay::Ascending); },
         &counter, true},
        {"counter, description by alternate code", [&] { counterSearch("thing 1", "SRCHNAME", SortWay::Ascending); },
         &counter, true},
        {"counter, by alternate code descending", [&] { counterSearch("o", "SRCHNAME", SortWay::Descending); },
         &counter, false},
        {"counter, description none holds", [&] { counterSearch("thingz", "MATDESC", SortWay::Descending); },
         &counter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemPages* pages = c.pages;
        const uint64_t before = pages ? pages->rowsRead() : p.rowsRead();
        c.act();
        const ListStatement& statement = pages ? pages->statement() : p.statement();
        const RecordList& listed = pages ? pages->records() : p.records();
        const uint64_t read = (pages ? pages->rowsRead() : p.rowsRead()) - before;
        ListQueries q(shop.dataDir());
        RecordList all(shop.dataDir(), "Materials");
        q.run(statement, all);
        const std::vector<uint32_t> whole = all.records();
        EXPECT_EQ(listed.records(), firstOf(whole, std::max(listed.count(), ItemPicker::kPageRows)));
        if (!c.firstOfItsValues)
            EXPECT_LE(read, uint64_t(2 * listed.count() + 8)) << "the kept values name the rows";
        int fetches = 0;
        while ((pages ? pages->canFetchMore() : p.canFetchMore()) && ++fetches < 1000)
            pages ? pages->fetchMore() : p.fetchMore();
        EXPECT_EQ(listed.records(), whole);
    }
}

// A list by a field without a tag is in the statement's order whatever its
// values share: a long run every value starts with, values alike in the
// eight bytes after it, a value that is only the run, an empty one, values
// beyond ASCII and values many items hold.
TEST(ItemPicker, AListByAnUntaggedFieldIsInOrderWhateverItsValuesShare)
{
    const struct Case {
        const char* what;
        std::vector<const char*> codes;
    } cases[] = {
        {"a long run shared, then alike for eight bytes",
         {"ITEM NUMBER 12345678B", "ITEM NUMBER 12345678A", "ITEM NUMBER 12345678", "ITEM NUMBER 1234567",
          "ITEM NUMBER 9", "ITEM NUMBER 12345678A", "ITEM NUMBER ", "ITEM NUMBER 0"}},
        {"an empty value and short ones", {"B", "", "AB", "A", "ABCDEFGHIJ", "ABCDEFGHIK", "", "A"}},
        {"beyond ASCII", {"ÉTÉ 2", "ETE", "été", "ÉTÉ 1", "€", "Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StockShop shop;
        for (int i = 0; i < 90; ++i)
            shop.item(1, QString("K%1").arg(i, 3, 10, QChar('0')), "thing", "", 1, 1, 1, 0,
                      {{"SRCHNAME", QString::fromUtf8(c.codes[size_t(i) % c.codes.size()])}});
        ItemPages pages(shop.dataDir());
        for (const SortWay way : {SortWay::Ascending, SortWay::Descending}) {
            ItemQuery q;
            q.coyCode = 1;
            pages.run(q, "SRCHNAME", way);
            pages.fetchAll();
            ListQueries lq(shop.dataDir());
            RecordList all(shop.dataDir(), "Materials");
            lq.run(pages.statement(), all);
            EXPECT_GE(all.count(), 90);
            EXPECT_EQ(pages.records().records(), all.records()) << (way == SortWay::Ascending ? "ascending" : "descending");
        }
    }
}

// A row whose alternate code another lane changes while a list by the
// alternate code scrolls is listed once: one listed already whose code
// moves past the page's end is not listed again, one not listed yet whose
// code moves before it is listed still.
TEST(ItemPicker, ARowWhoseUntaggedOrderValueMovesWhileTheListScrollsIsListedOnce)
{
    const struct Case {
        const char* what;
        SortWay way;
        const char* code;    // the item's
        const char* to;      // its new alternate code
        bool listed;         // on the first page
    } cases[] = {
        {"ascending, a listed item moves ahead", SortWay::Ascending, "M000", "S9", true},
        {"ascending, an item to come moves behind", SortWay::Ascending, "M001", "A", false},
        {"descending, a listed item moves ahead", SortWay::Descending, "M001", "A", true},
        {"descending, an item to come moves behind", SortWay::Descending, "M000", "ZZ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 140 items of alternate codes S0 and S1, ties across the first page.
        StockShop shop;
        for (int i = 0; i < 140; ++i)
            shop.item(1, QString("M%1").arg(i, 3, 10, QChar('0')), "many", "", 1, 1, 1, 0,
                      {{"SRCHNAME", QString("S%1").arg(i % 2)}});
        ItemPages rows(shop.dataDir());
        ItemQuery q;
        q.coyCode = 1;
        rows.run(q, "SRCHNAME", c.way);
        ASSERT_EQ(rows.count(), ItemPages::kPageRows);
        const std::vector<uint32_t> whole = [&] {
            ListQueries lq(shop.dataDir());
            RecordList all(shop.dataDir(), "Materials");
            lq.run(rows.statement(), all);
            return all.records();
        }();
        uint32_t changed = 0;
        {
            data::Table t;
            t.open(shop.dataDir(), "Materials.DBF");
            ASSERT_TRUE(t.locate({"MATCODECOY"}, {QString(c.code) + "-1"}));
            changed = t.recNo();
        }
        const std::vector<uint32_t>& firstPage = rows.records().records();
        ASSERT_EQ(std::count(firstPage.begin(), firstPage.end(), changed), c.listed ? 1 : 0)
            << "the case's item is where the case says";
        EXPECT_EQ(inAnotherLane([&] {
                      data::Table t;
                      t.open(shop.dataDir(), "Materials.DBF");
                      t.goTo(changed);
                      t.editRow([&](data::Table& row) { row.field("SRCHNAME").setString(c.to); });
                  }),
                  "done");
        rows.fetchAll();
        const std::vector<uint32_t>& listed = rows.records().records();
        EXPECT_EQ(std::set<uint32_t>(listed.begin(), listed.end()), std::set<uint32_t>(whole.begin(), whole.end()));
        EXPECT_EQ(listed.size(), whole.size());
        EXPECT_EQ(std::count(listed.begin(), listed.end(), changed), 1);
    }
}

// Lists ordered by a field without a tag, either way, while another lane
// changes the items between them: each list is its statement's list, its
// order put right for the records changed since it was made (the values one
// pass on, or more when another list brought them on meanwhile).
TEST(ItemPicker, AListByAnUntaggedFieldFollowsAnotherLanesChanges)
{
    // 300 items of alternate codes S0 to S6 (ties) and a few odd ones.
    StockShop shop;
    for (int i = 0; i < 300; ++i)
        shop.item(1, QString("K%1").arg(i, 4, 10, QChar('0')), QString("Thing %1").arg(i), "", 1, 1, 1, 0,
                  {{"SRCHNAME", i % 50 == 3 ? QString::fromUtf8("\u00e9t\u00e9") : QString("S%1").arg(i % 7)}});
    ItemPages pages(shop.dataDir());
    // The list scrolled to its end is the statement's list.
    const auto expectList = [&](SortWay way, const char* text) {
        ItemQuery q;
        q.coyCode = 1;
        q.search = descriptionSearch(QString::fromUtf8(text));
        pages.run(q, "SRCHNAME", way);
        pages.fetchAll();
        ListQueries lq(shop.dataDir());
        RecordList all(shop.dataDir(), "Materials");
        lq.run(pages.statement(), all);
        EXPECT_EQ(pages.records().records(), all.records());
        EXPECT_GE(all.count(), 10);
    };
    // A step in another lane: items given other alternate codes (first,
    // last, beyond ASCII, plain ASCII after one beyond it, the code they
    // had), one deleted, one added.
    const auto change = [&](const std::vector<std::pair<const char*, const char*>>& codes, const char* deleted,
                            const char* added) {
        EXPECT_EQ(inAnotherLane([&] {
                      data::Table t;
                      t.open(shop.dataDir(), "Materials.DBF");
                      const auto find = [&](const char* code) {
                          if (!t.locate({"MATCODECOY"}, {QString(code) + "-1"}))
                              throw std::runtime_error(std::string(code) + " not found");
                      };
                      for (const auto& codeTo : codes) {
                          find(codeTo.first);
                          const QString to = QString::fromUtf8(codeTo.second);
                          t.editRow([&](data::Table& row) { row.field("SRCHNAME").setString(to); });
                      }
                      if (deleted) {
                          find(deleted);
                          t.deleteRecord();
                      }
                      if (added)
                          t.appendRow([&](data::Table& row) {
                              row.field("COYCODE").setInteger(1);
                              row.field("MATCODE").setString("ADDED");
                              row.field("MATCODECOY").setString("ADDED-1");
                              row.field("MATDESC").setString("Thing 10 added");
                              row.field("SRCHNAME").setString(QString::fromUtf8(added));
                              row.field("MATACTIVE").setInteger(1);
                          });
                  }),
                  "done");
    };
    {
        SCOPED_TRACE("the orders made");
        expectList(SortWay::Ascending, "thing 1");
        expectList(SortWay::Descending, "thing 1");
    }
    change({{"K0100", "A0"}, {"K0101", "ZZZ"}, {"K0102", "\u00c9T\u00c9 1"}, {"K0103", "S3"}, {"K0104", "S6"}},
           "K0105", "S1");
    {
        SCOPED_TRACE("ascending, put right");
        expectList(SortWay::Ascending, "thing 1");
    }
    change({{"K0100", "S25"}, {"K0106", "\u20ac"}, {"K0107", "S1"}}, nullptr, nullptr);
    {
        SCOPED_TRACE("ascending, put right again");
        expectList(SortWay::Ascending, "thing 10");
    }
    {
        SCOPED_TRACE("descending, put right from two passes on");
        expectList(SortWay::Descending, "thing 10");
    }
    change({{"K0101", "B"}}, "K0108", nullptr);
    {
        SCOPED_TRACE("descending, put right");
        expectList(SortWay::Descending, "thing 10");
    }
}

} // namespace item_picker_kept_test


namespace item_picker_turns_test {

using item_picker_test::codesOf;

// The statement's whole list, read from the table as it is now.
std::vector<uint32_t> statementList(const QString& dataDir, const ListStatement& statement)
{
    ListQueries q(dataDir);
    RecordList all(dataDir, "Materials");
    q.run(statement, all);
    return all.records();
}

// 240 items whose alternate codes share a long run ("ITEM NUMBER 0...")
// with ties among them, and whose descriptions all hold "thing".
struct RunShop : StockShop {
    RunShop()
    {
        data::Table t;
        t.open(dataDir(), "Materials.DBF");
        for (int i = 0; i < 240; ++i)
            t.appendRow([&](data::Table& r) {
                const QString code = QString("R%1").arg(i, 4, 10, QChar('0'));
                r.field("COYCODE").setInteger(1);
                r.field("MATCODE").setString(code);
                r.field("MATCODECOY").setString(code + "-1");
                r.field("MATDESC").setString(QString("Run thing %1").arg(i % 40, 3, 10, QChar('0')));
                r.field("SRCHNAME").setString(QString("ITEM NUMBER 0%1").arg(i % 60, 3, 10, QChar('0')));
                r.field("MATACTIVE").setInteger(1);
            });
    }
};

// Another lane's step on the items: what it writes to the row of each code.
using RowStep = std::function<void(data::Table&)>;
void inLane(const QString& dataDir, const std::vector<std::pair<QString, RowStep>>& steps)
{
    ASSERT_EQ(inAnotherLane([&] {
                  data::Table t;
                  t.open(dataDir, "Materials.DBF");
                  for (const auto& [code, step] : steps) {
                      if (code.isEmpty()) {
                          step(t);
                          continue;
                      }
                      t.setShowDeleted(true);
                      if (!t.locate({"MATCODECOY"}, {code + "-1"}))
                          throw std::runtime_error(code.toStdString() + " not found");
                      step(t);
                  }
              }),
              "done");
}

RowStep altCode(const char* to)
{
    return [to](data::Table& t) {
        t.editRow([&](data::Table& r) { r.field("SRCHNAME").setString(QString::fromUtf8(to)); });
    };
}

RowStep description(const char* to)
{
    return [to](data::Table& t) {
        t.editRow([&](data::Table& r) { r.field("MATDESC").setString(QString::fromUtf8(to)); });
    };
}

RowStep sale()
{
    return [](data::Table& t) {
        t.editRow([](data::Table& r) { r.field("NOITEMS").setFloat(r.field("NOITEMS").asFloat() - 1); });
    };
}

RowStep removal()
{
    return [](data::Table& t) { t.deleteRecord(); };
}

RowStep recalled()
{
    return [](data::Table& t) { t.recall(); };
}

RowStep added(const QString& code, const char* alt)
{
    return [code, alt](data::Table& t) {
        t.appendRow([&](data::Table& r) {
            r.field("COYCODE").setInteger(1);
            r.field("MATCODE").setString(code);
            r.field("MATCODECOY").setString(code + "-1");
            r.field("MATDESC").setString(QString("Run thing new %1").arg(code));
            r.field("SRCHNAME").setString(QString::fromUtf8(alt));
            r.field("MATACTIVE").setInteger(1);
        });
    };
}

// Another xBase program's write of a field's bytes in place, no mark of
// this program moved (the file's time set back first, so that the write is
// its only move).
void writeInPlace(const QString& dataDir, const QString& code, const char* field, const QByteArray& value)
{
    data::Table t;
    t.open(dataDir, "Materials.DBF");
    ASSERT_TRUE(t.locate({"MATCODECOY"}, {code + "-1"}));
    const QByteArray file = QFile::encodeName(t.filePath());
    const timespec earlier[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.constData(), earlier, 0), 0);
    const int fd = ::open(file.constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t head[10] = {};
    ASSERT_EQ(::pread(fd, head, sizeof head, 0), ssize_t(sizeof head));
    const auto& f = t.structure().fields[size_t(t.fieldIndex(field))];
    const QByteArray bytes = value.leftJustified(int(f.length), ' ', true);
    const off_t at = off_t(head[8] | head[9] << 8) + off_t(t.recNo() - 1) * t.structure().recordLength + off_t(f.offset);
    ASSERT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), at), ssize_t(bytes.size()));
    ::close(fd);
}

// The picker's alternate-code search and the counter's list by alternate
// code and by description, each typed in turn while another lane changes
// the items between the keystrokes: each list, scrolled to its end, is its
// statement's list of the table as it is now.
struct Turns {
    explicit Turns(const QString& dataDir) : dataDir(dataDir), picker(dataDir, PickerKind::ByLine), counter(dataDir)
    {
        picker.iCoyCode = 1;
        picker.FormShow();
    }
    void pickerTypes(const char* text)
    {
        picker.searchAltCode(QString::fromUtf8(text));
        picker.fetchAll();
        EXPECT_EQ(picker.records().records(), statementList(dataDir, picker.statement())) << "the picker, " << text;
    }
    void counterTypes(const char* text, const char* order, SortWay way)
    {
        ItemQuery q;
        q.coyCode = 1;
        q.search = descriptionSearch(QString::fromUtf8(text));
        counter.run(q, order, way);
        counter.fetchAll();
        EXPECT_EQ(counter.records().records(), statementList(dataDir, counter.statement()))
            << "the counter, " << text << " by " << order << (way == SortWay::Ascending ? " ascending" : " descending");
    }
    // Every list once.
    void everyList(const char* what)
    {
        SCOPED_TRACE(what);
        pickerTypes("item");
        pickerTypes("");
        counterTypes("thing", "SRCHNAME", SortWay::Ascending);
        counterTypes("thing", "SRCHNAME", SortWay::Descending);
        counterTypes("run", "MATDESC", SortWay::Ascending);
        counterTypes("run", "MATDESC", SortWay::Descending);
    }
    QString dataDir;
    ItemPicker picker;
    ItemPages counter;
};

// Renames that keep and break the run every alternate code shares, to and
// from values beyond ASCII, empty, with trailing blanks, equal to another's;
// sales, deletions, recalls and items added; another program's write: each
// keystroke of each list after each step lists its statement's list.
TEST(ItemPicker, ListsByUntaggedFieldsTakingTurnsFollowEveryKindOfChange)
{
    RunShop shop;
    Turns turns(shop.dataDir());
    turns.everyList("the orders made");
    const QString dir = shop.dataDir();
    const struct Case {
        const char* what;
        std::vector<std::pair<QString, RowStep>> steps;
    } cases[] = {
        {"a sale", {{"R0007", sale()}, {"R0100", sale()}}},
        {"a rename that breaks the shared run", {{"R0010", altCode("A")}}},
        {"the run shared again", {{"R0010", altCode("ITEM NUMBER 0010")}}},
        {"an empty value and one of trailing blanks", {{"R0011", altCode("")}, {"R0012", altCode("ITEM NUMBER   ")}}},
        {"beyond ASCII", {{"R0013", altCode("\u00c9T\u00c9")}, {"R0014", altCode("ITEM NUMBER \u00e9")}}},
        {"back to ASCII, a tie with another", {{"R0013", altCode("ITEM NUMBER 0059")}, {"R0014", altCode("ITEM NUMBER 0000")}}},
        {"a rename and a deletion", {{"R0020", altCode("ITEM NUMBER 00")}, {"R0021", removal()}, {"R0022", removal()}}},
        {"a recall, and a deleted item renamed", {{"R0021", recalled()}, {"R0022", altCode("ZZZ")}}},
        {"items added, one beyond ASCII, one tied",
         {{"", added("N0001", "ITEM NUMBER 0030")}, {"", added("N0002", "\u20ac")}, {"", added("N0003", "")}}},
        {"the description renamed", {{"R0030", description("Run thing 000")}, {"R0031", description("zzz run")}}},
        {"a description beyond ASCII", {{"R0032", description("Run thing \u00e9t\u00e9")}}},
        {"the first and last of the order moved", {{"R0000", altCode("ZZZZ")}, {"N0002", altCode("ITEM NUMBER 0031")}}},
    };
    int turn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inLane(dir, c.steps);
        // Lists take turns: the one typed first brings the values on, the
        // others follow from the changes kept.
        switch (turn++ % 3) {
        case 0:
            turns.pickerTypes("item n");
            break;
        case 1:
            turns.counterTypes("thing", "SRCHNAME", SortWay::Descending);
            break;
        default:
            turns.counterTypes("run", "MATDESC", SortWay::Ascending);
            break;
        }
        turns.everyList("every list after");
    }
    {
        SCOPED_TRACE("another program's write of an alternate code");
        writeInPlace(dir, "R0040", "SRCHNAME", "AAA");
        turns.counterTypes("thing", "SRCHNAME", SortWay::Ascending);
        turns.everyList("every list after");
        writeInPlace(dir, "R0041", "MATDESC", "Run aaa");
        turns.everyList("a description");
    }
}


// The table's files another program or lane made anew: packed, emptied and
// filled again, put back from a copy written over them in place.  A list
// open meanwhile (whose table another lane cannot pack) and a list opened
// after list what their statements list.
TEST(ItemPicker, ListsByUntaggedFieldsFollowTheTableMadeAnew)
{
    RunShop shop;
    const QString dir = shop.dataDir();
    // A copy of the table's files as they are at first.
    QTemporaryDir saved;
    const QDir folder(dir);
    const QStringList files = folder.entryList({"materials.*"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files)
        ASSERT_TRUE(QFile::copy(folder.filePath(f), saved.filePath(f)));
    const auto tableStep = [&](const std::function<void()>& step) {
        ASSERT_EQ(inAnotherLane(step), "done");
    };
    {
        SCOPED_TRACE("lists closed, the table packed");
        {
            Turns turns(dir);
            turns.everyList("before");
        }
        inLane(dir, {{"R0003", removal()}, {"R0004", removal()}, {"R0100", altCode("A")}});
        {
            Turns turns(dir);
            turns.everyList("deleted items, then opened");
        }
        tableStep([&] { data::pack(dir, "Materials.DBF"); });
        {
            Turns turns(dir);
            turns.everyList("packed, then opened");
            inLane(dir, {{"R0005", altCode("B")}, {"R0110", removal()}});
            turns.everyList("renamed after the pack");
        }
        inLane(dir, {{"R0006", removal()}});
        tableStep([&] { data::pack(dir, "Materials.DBF"); });
        {
            Turns turns(dir);
            turns.everyList("packed again, then opened");
            // A pack tried while the lists hold the table (which refuses it).
            inLane(dir, {{"R0007", removal()}});
            tableStep([&] {
                try {
                    data::pack(dir, "Materials.DBF");
                } catch (const data::DataError&) {
                }
            });
            turns.everyList("a pack tried while open");
        }
    }
    {
        SCOPED_TRACE("lists closed, the table emptied and filled again");
        tableStep([&] { data::zap(dir, "Materials.DBF"); });
        {
            Turns turns(dir);
            turns.everyList("emptied");
        }
        inLane(dir, {{"", added("Z0001", "ITEM NUMBER 9")}, {"", added("Z0002", "ITEM NUMBER 1")}});
        {
            Turns turns(dir);
            turns.everyList("two added");
        }
    }
    {
        SCOPED_TRACE("reindexed while the lists are open, then items changed");
        Turns turns(dir);
        turns.everyList("before");
        tableStep([&] {
            try {
                data::cdx::reindexTable(dir, "Materials.DBF", {}, true);
            } catch (const data::DataError&) {
            }
        });
        turns.everyList("reindexed");
        inLane(dir, {{"Z0001", altCode("ITEM NUMBER 0")}, {"", added("Z0003", "ITEM NUMBER 5")}});
        turns.everyList("changed after");
    }
    {
        SCOPED_TRACE("reindexed with the lists closed, then opened");
        tableStep([&] { data::cdx::reindexTable(dir, "Materials.DBF", {}, true); });
        Turns turns(dir);
        turns.everyList("reindexed");
    }
    {
        SCOPED_TRACE("the first copy written over the files in place while the lists are open");
        Turns turns(dir);
        turns.everyList("before");
        for (const QString& f : files) {
            QFile from(saved.filePath(f));
            ASSERT_TRUE(from.open(QIODevice::ReadOnly));
            const QByteArray bytes = from.readAll();
            const int fd = ::open(QFile::encodeName(folder.filePath(f)).constData(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
            ::close(fd);
        }
        turns.everyList("put back");
    }
}


// Another program's write (no mark of this program moved) while a list by
// the alternate code (of the items whose description holds "thing 0")
// scrolls: an item not listed yet whose code moves behind the page's end is
// listed still, one listed already whose code moves ahead is not listed
// again; an item to come whose description no longer holds the text is not
// listed, one whose description now holds it is.
TEST(ItemPicker, ARowAnotherProgramChangesWhileAnUntaggedListScrollsIsListedAsItsStatementSays)
{
    const struct Case {
        const char* what;
        SortWay way;
        const char* code;    // the item's
        const char* field;   // written
        const char* to;
        bool listed;         // on the first page
        bool holds;          // held by the statement's list after the write
    } cases[] = {
        {"ascending, an item to come moves behind", SortWay::Ascending, "R0059", "SRCHNAME", "A", false, true},
        {"ascending, a listed item moves ahead", SortWay::Ascending, "R0000", "SRCHNAME", "ZZ", true, true},
        {"descending, an item to come moves behind", SortWay::Descending, "R0000", "SRCHNAME", "ZZ", false, true},
        {"descending, a listed item moves ahead", SortWay::Descending, "R0059", "SRCHNAME", "A", true, true},
        {"an item to come no longer holds the text", SortWay::Ascending, "R0059", "MATDESC", "Run item", false, false},
        {"an item to come now holds the text", SortWay::Ascending, "MINUS", "MATDESC", "Returned thing 0", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunShop shop;
        ItemPages rows(shop.dataDir());
        ItemQuery q;
        q.coyCode = 1;
        q.search = descriptionSearch("thing 0");
        rows.run(q, "SRCHNAME", c.way);
        ASSERT_EQ(rows.count(), ItemPages::kPageRows);
        uint32_t changed = 0;
        {
            data::Table t;
            t.open(shop.dataDir(), "Materials.DBF");
            ASSERT_TRUE(t.locate({"MATCODECOY"}, {QString(c.code) + "-1"}));
            changed = t.recNo();
        }
        const std::vector<uint32_t> firstPage = rows.records().records();
        ASSERT_EQ(std::count(firstPage.begin(), firstPage.end(), changed), c.listed ? 1 : 0)
            << "the case's item is where the case says";
        writeInPlace(shop.dataDir(), c.code, c.field, c.to);
        rows.fetchAll();
        const std::vector<uint32_t> whole = statementList(shop.dataDir(), rows.statement());
        ASSERT_EQ(std::count(whole.begin(), whole.end(), changed), c.holds ? 1 : 0) << "the statement's list";
        const std::vector<uint32_t>& listed = rows.records().records();
        EXPECT_EQ(std::set<uint32_t>(listed.begin(), listed.end()), std::set<uint32_t>(whole.begin(), whole.end()));
        EXPECT_EQ(listed.size(), whole.size());
    }
}

// A list by alternate code left behind while the picker's keystrokes
// brought the kept values on, update after update (the same items renamed
// again and again, deleted and recalled, added and renamed, many at once):
// its next keystroke lists its statement's list, be it a few updates on,
// 64 (as many as are kept) or more.
TEST(ItemPicker, AListLeftBehindByAnotherListsKeystrokesCatchesUp)
{
    RunShop shop;
    const QString dir = shop.dataDir();
    Turns turns(dir);
    const char* codes[] = {"A", "", "\u00c9T\u00c9", "ITEM NUMBER 0030", "ITEM NUMBER 0030", "ZZ", "ITEM NUMBER"};
    int step = 0;
    // One step of another lane, then a keystroke of the picker's.
    const auto stepAndPicker = [&] {
        const int i = step++;
        std::vector<std::pair<QString, RowStep>> steps{
            {QString("R%1").arg(i % 5, 4, 10, QChar('0')), altCode(codes[size_t(i) % std::size(codes)])}};
        if (i % 9 == 4)
            steps.emplace_back("R0050", removal());
        if (i % 9 == 6)
            steps.emplace_back("R0050", recalled());
        if (i % 11 == 3)
            steps.emplace_back("", added(QString("N%1").arg(i, 4, 10, QChar('0')), "ITEM NUMBER 0001"));
        if (i % 11 == 5)
            steps.emplace_back(QString("N%1").arg(i - 2, 4, 10, QChar('0')), altCode("ITEM NUMBER 0002"));
        inLane(dir, steps);
        turns.picker.searchAltCode("item");
    };
    // The counter's list made ascending, then descending one update on;
    // 64 updates on that, the descending one is as many updates behind as
    // are kept, the ascending one one more.
    turns.counterTypes("thing", "SRCHNAME", SortWay::Ascending);
    stepAndPicker();
    turns.counterTypes("thing", "SRCHNAME", SortWay::Descending);
    for (int k = 0; k < 64; ++k)
        stepAndPicker();
    turns.pickerTypes("item");
    {
        SCOPED_TRACE("64 updates behind");
        turns.counterTypes("thing", "SRCHNAME", SortWay::Descending);
    }
    {
        SCOPED_TRACE("65 updates behind");
        turns.counterTypes("thing", "SRCHNAME", SortWay::Ascending);
    }
    {
        SCOPED_TRACE("many renamed in one update, between few");
        turns.counterTypes("thing", "SRCHNAME", SortWay::Ascending);
        stepAndPicker();
        std::vector<std::pair<QString, RowStep>> many;
        for (int i = 100; i < 180; ++i)
            many.emplace_back(QString("R%1").arg(i, 4, 10, QChar('0')), altCode(i % 2 ? "B" : "ITEM NUMBER 0007"));
        inLane(dir, many);
        turns.picker.searchAltCode("item");
        stepAndPicker();
        turns.counterTypes("thing", "SRCHNAME", SortWay::Ascending);
        turns.pickerTypes("item");
    }
}

// Another lane renames items while the values are read aside (the lane
// started before the picker opened, so that no fork waits for the pass):
// whatever the pass saw of its writes, the keystrokes after list their
// statements' lists.
TEST(ItemPicker, ItemsRenamedWhileTheValuesAreReadAsideAreListedAsTheyAreNow)
{
    item_picker_test::CatalogueShop shop;
    const QString dir = shop.dataDir();
    Signal go;
    const pid_t lane = startLane([&] {
        go.wait();
        data::Table t;
        t.open(dir, "Materials.DBF");
        for (int i = 0; i < 40; ++i) {
            if (!t.locate({"MATCODECOY"}, {QString("K%1-1").arg(4000 + i * 17, 4, 10, QChar('0'))}))
                return 1;
            t.editRow([&](data::Table& r) {
                r.field("SRCHNAME").setString(i % 2 ? QString("A%1").arg(i) : QString("S1%1").arg(i));
                r.field("MATDESC").setString(QString("Thing renamed %1").arg(i));
            });
        }
        return 0;
    });
    Turns turns(dir);
    go.send();
    ASSERT_EQ(laneResult(lane), "done");
    turns.pickerTypes("s1");
    turns.pickerTypes("a");
    turns.counterTypes("thing", "SRCHNAME", SortWay::Ascending);
    turns.counterTypes("renamed", "MATDESC", SortWay::Descending);
}

} // namespace item_picker_turns_test
