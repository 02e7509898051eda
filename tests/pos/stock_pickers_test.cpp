// The counter's stock pickers: listings, searches, row looks, the choice of
// an item and who may open the stock hub.
#include "stock_fixture.h"
#include "pos/StockPickers.h"

#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"

#include <gtest/gtest.h>

#include <set>

namespace stock_pickers_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// The codes of the whole listing, scrolled to its end.
QStringList codes(stock::ItemPages& rows)
{
    // A listing starts with one page, so without this the loop would stop at the first kPageRows
    // codes and a longer list would look cut short.
    rows.fetchAll();
    QStringList out;
    for (int i = 0; i < rows.count(); ++i)
        out << rows.row(i).matCode;
    return out;
}

} // namespace

TEST(StockPicker, ListingsInEachOrderAndStockLine)
{
    StockShop shop;
    StockPicker picker(shop.dataDir, 1);
    struct Case {
        StockOrder order;
        bool descending;
        QString line;
        QStringList expected;
    } const cases[] = {
        {StockOrder::Code, false, "", {"AB100", "CD300", "XY200"}},
        {StockOrder::Code, true, "", {"XY200", "CD300", "AB100"}},
        {StockOrder::Description, false, "", {"AB100", "XY200", "CD300"}},
        {StockOrder::Group, false, "", {"CD300", "AB100", "XY200"}},
        {StockOrder::Supplier, true, "", {"AB100", "CD300", "XY200"}},
        {StockOrder::Line, false, "L2", {"XY200"}},
        {StockOrder::Code, false, "L1", {"AB100", "CD300"}},
        {StockOrder::SupplierThenCode, false, "", {"XY200", "CD300", "AB100"}},
    };
    // One picker serves every case, so an order, direction or line left over from the case before
    // would show up as a wrong list here.
    for (const Case& c : cases)
        EXPECT_EQ(codes(picker.listing(c.order, c.descending, c.line)), c.expected)
            << int(c.order) << c.descending << c.line.toStdString();
}

TEST(StockPicker, SearchesByDescriptionCodeBarCodeAndGroup)
{
    StockShop shop;
    StockPicker picker(shop.dataDir, 1);
    EXPECT_EQ(codes(picker.searchDescription(" an ", StockOrder::Code)), QStringList{"XY200"});
    EXPECT_EQ(codes(picker.searchDescription("E", StockOrder::Description, true)),
              (QStringList{"CD300", "AB100"}));
    // XY200 has "ab" in its bar code, as the next search shows, yet is not listed: bar codes count
    // only when no item code matches.
    EXPECT_EQ(codes(picker.searchCode("ab")), QStringList{"AB100"}) << "the code before the bar code";
    EXPECT_EQ(codes(picker.searchCode("94ab")), QStringList{"XY200"}) << "no code holds it: the bar code";
    // The line narrows the items before that choice is made: AB100 is on L1, so within L2 no code
    // holds "ab" and the bar code decides.
    EXPECT_EQ(codes(picker.searchCode("ab", false, "L2")), QStringList{"XY200"});
    EXPECT_TRUE(picker.searchCode("zz").empty());
    // The letter may stand anywhere in the group: DAIRY and FRUIT hold an R, VEG does not.
    EXPECT_EQ(codes(picker.searchGroup("R", true)), (QStringList{"CD300", "AB100"})) << "descending code order";
    // Pasted into the statement, the quote would end the string and 1=1 would match every item; an
    // empty list shows it was compared as text.
    EXPECT_TRUE(picker.searchDescription("' OR 1=1 --", StockOrder::Code).empty()) << "typed text is only a value";
}

// A code search over many items lists a screenful, reading the rows of a
// screen and not every match, and the rest in order as it scrolls: the
// statement's whole list.
TEST(StockPicker, ACodeSearchListsAScreenfulAndTheRestAsItScrolls)
{
    StockShop shop;
    {
        data::Table t;
        t.open(shop.dataDir, "Materials.DBF");
        for (int i = 0; i < 400; ++i)
            t.appendRow([&](data::Table& r) {
                // Even numbers go to company 1 and odd ones to company 2, so 200 of the 400 can
                // match and the highest is K398, K399 being company 2's.
                r.field("COYCODE").setInteger(1 + i % 2);
                // Padding to three digits makes text order the same as number order: K009 sorts
                // before K010, where K9 would sort after K10.
                r.field("MATCODE").setString(QString("K%1").arg(i, 3, 10, QChar('0')));
            });
    }
    StockPicker picker(shop.dataDir, 1);
    stock::ItemPages& rows = picker.searchCode("k", true);
    // The counts of the first page must be checked before codes() below, which fetches all the
    // remaining rows.
    EXPECT_EQ(rows.count(), stock::ItemPages::kPageRows);
    EXPECT_LE(rows.rowsRead(), 3u * stock::ItemPages::kPageRows) << "not all 400";
    EXPECT_EQ(rows.row(0).matCode, "K398");
    data::sql::Connection db(shop.dataDir);
    data::sql::Query whole(db);
    // The same statement is run without paging, with its parameters set before it opens, to give
    // the list the pages must add up to.
    whole.setSql(rows.statement().sql);
    for (const auto& [name, value] : rows.statement().params)
        whole.setParam(name, value);
    whole.open();
    QStringList expected;
    for (whole.first(); !whole.eof(); whole.next())
        expected << whole.field("MATCODE").asString();
    EXPECT_EQ(expected.size(), 200);
    EXPECT_EQ(codes(rows), expected);
}

// Regression: a page started after the last key taken, so an item whose
// code another lane changed while the list scrolled was listed twice (its
// new code past the page's end) or never (an item not listed yet, its new
// code before the page's end).  133 items in code order, either way, one
// item's code changed by another lane after the first page.
TEST(StockPicker, AnItemWhoseCodeAnotherLaneChangesWhileTheListScrollsIsListedOnce)
{
    const int kItems = 133;
    const struct Case {
        const char* what;
        bool descending;
        // This is the loop number i below, not a record number: 3 is the item first coded C003.
        int changed;         // the item's number
        bool listed;         // on the first page
        // C999 sorts after every code the loop makes and A000 before them, so the item crosses the
        // first page's end whichever way the list runs.
        const char* code;    // its new code
    } cases[] = {
        {"ascending, a listed item moves ahead", false, 3, true, "C999"},
        {"ascending, an item to come moves behind", false, 100, false, "A000"},
        {"descending, a listed item moves ahead", true, 100, true, "A000"},
        {"descending, an item to come moves behind", true, 10, false, "C999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StockShop shop(false);
        // Items are known by record number, which stays the same when a code changes.
        std::set<uint32_t> all;
        uint32_t changed = 0;
        {
            data::Table t;
            t.open(shop.dataDir, "Materials.DBF");
            for (uint32_t r = 1; r <= t.recordCount(); ++r) {
                t.goTo(r);
                if (t.field("COYCODE").asInteger() == 1)
                    all.insert(r);
            }
            // The fixture's own items of company 1 count towards kItems. The bound is worked out
            // anew on each pass, so adding the new records to the set in here would shrink it and
            // end the loop early; they are gathered afterwards.
            for (int i = 0; i < kItems - int(all.size()); ++i) {
                const uint32_t r = t.appendRow([&](data::Table& row) {
                    row.field("COYCODE").setInteger(1);
                    row.field("MATCODE").setString(QString("C%1").arg(i, 3, 10, QChar('0')));
                    // The code joined to its company, C003-1 for item 3. It repeats MATCODE, so
                    // the edit in the other lane has to change both.
                    row.field("MATCODECOY").setString(QString("C%1-1").arg(i, 3, 10, QChar('0')));
                });
                if (i == c.changed)
                    changed = r;
            }
            for (uint32_t r = 1; r <= t.recordCount(); ++r) {
                t.goTo(r);
                if (t.field("COYCODE").asInteger() == 1)
                    all.insert(r);
            }
        }
        ASSERT_EQ(int(all.size()), kItems);
        StockPicker picker(shop.dataDir, 1);
        stock::ItemPages& rows = picker.listing(StockOrder::Code, c.descending);
        ASSERT_EQ(rows.count(), stock::ItemPages::kPageRows);
        const std::vector<uint32_t>& first = rows.records().records();
        // This has to be checked before the change and before fetchAll; with the item on the wrong
        // side of the page's end the case would prove nothing.
        ASSERT_EQ(std::count(first.begin(), first.end(), changed), c.listed ? 1 : 0)
            << "the case's item is where the case says";
        EXPECT_EQ(inAnotherLane([&] {
                      data::Table t;
                      t.open(shop.dataDir, "Materials.DBF");
                      t.goTo(changed);
                      t.editRow([&](data::Table& row) {
                          row.field("MATCODE").setString(c.code);
                          row.field("MATCODECOY").setString(QString(c.code) + "-1");
                      });
                  }),
                  "done");
        // The remaining pages are read only now, after the code has changed.
        rows.fetchAll();
        const std::vector<uint32_t>& listed = rows.records().records();
        EXPECT_EQ(listed.size(), size_t(kItems));
        // The size alone could hide one item listed twice and another missed, which still makes
        // 133; comparing the sets shows the missing one.
        EXPECT_EQ(std::set<uint32_t>(listed.begin(), listed.end()), all);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), changed), 1);
    }
}

TEST(StockPicker, StockLinesOfTheCompanyInCodeOrder)
{
    StockShop shop;
    // The rows are kept in a vector of their own because the picker is a temporary, gone at the
    // end of this statement.
    const std::vector<StockLineRow> lines = StockPicker(shop.dataDir, 1).stockLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].code, "L1");
    EXPECT_EQ(lines[1].description, "Produce");
    EXPECT_FALSE(StockPicker(shop.dataDir, 2).hasStockLines());
}

TEST(StockPicker, GroupsFollowTheLine)
{
    StockShop shop;
    StockPicker picker(shop.dataDir, 1);
    struct Case {
        QString line;
        QStringList expected;
    } const cases[] = {
        {"L1", {"DAIRY", "FRUIT"}},   // in group order; company 2's group of L1 not
        {" L2 ", {"VEG"}},
        {"ZZ", {}},
        {"", {}},
    };
    // An empty line finds no groups, whereas in a listing it means the items of every line. Blanks
    // around a line's code are ignored.
    for (const Case& c : cases) {
        QStringList groups;
        for (const StockGroupRow& g : picker.lineGroups(c.line))
            groups << g.stkGrp;
        EXPECT_EQ(groups, c.expected) << c.line.toStdString();
    }
}

TEST(StockPicker, RowLooksAndWhoMayOpenTheStockHub)
{
    // Discontinued wins over a low stock: 1 on hand against a warning level of 5 would otherwise
    // be Reorder. Reorder includes the level itself, 5 against 5, while 6 is Normal. A level of 0
    // gives no warning, even at -2 on hand, and an active value of 2 is not discontinued.
    struct Case {
        int active;
        double onHand, warn;
        StockRowLook look;
    } const looks[] = {
        {0, 1, 5, StockRowLook::Discontinued}, {1, 5, 5, StockRowLook::Reorder},
        {1, 6, 5, StockRowLook::Normal},        {1, -2, 0, StockRowLook::Normal},
        {2, 1, 0, StockRowLook::Normal},
    };
    for (const Case& c : looks) {
        StockItemRow row;
        row.matActive = c.active;
        row.noItems = c.onHand;
        row.itemWarn = c.warn;
        EXPECT_EQ(stock::itemLook(row), c.look) << c.active << " " << c.onHand << " " << c.warn;
    }
    EXPECT_TRUE(mayOpenStockHub(1));
    for (int level : {0, 2, 3, 4})
        EXPECT_FALSE(mayOpenStockHub(level)) << level;
}

TEST(StockPicker, ADiscontinuedItemIsChosenOnlyAfterYes)
{
    StockShop shop;
    StockItemRow row;
    // matActive is left at its default, which chooseItem treats as discontinued until it is set to
    // 1 below.
    row.matCode = "CD300";
    // The answer is set up before the call that asks for it, one for each question.
    shop.dialogs.answer(platform::Answer::No, kDiscontinuedQuestion);
    EXPECT_EQ(chooseItem(row), std::nullopt);
    shop.dialogs.answer(platform::Answer::Yes, kDiscontinuedQuestion);
    EXPECT_EQ(chooseItem(row), "CD300");
    // One beep for each of the two questions, the refused one included.
    EXPECT_EQ(shop.dialogs.beeps(), 2);
    row.matActive = 1;
    EXPECT_EQ(chooseItem(row), "CD300");
    EXPECT_EQ(shop.dialogs.beeps(), 2) << "an active item is chosen at once";
}

} // namespace stock_pickers_test
