// The supplier order tables: the records and their keys, the item an order
// line names, and what each order operation does to an item's stock.
#include "purchasing/StockEffects.h"
#include "purchasing/SupplierOrders.h"
#include "purchasing_fixture.h"

#include <gtest/gtest.h>

namespace order_tables_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::PurchasingShop;

// ---- the item an order line names ----------------------------------------------

// Codes that collide across the columns: "X1" is one item's code, another's
// bar code and a third's supplier code.
struct CollidingCodes : ::testing::Test {
    void SetUp() override
    {
        shop.item(1, "Y9", "By supplier code only", "FRUIT", 1, 1, {{"BUSCODE", "SUP77"}});
        shop.item(1, "B2", "By bar code", "FRUIT", 1, 1, {{"BARCODE", "X1"}, {"BUSCODE", "X1"}});
        shop.item(1, "X1", "By code", "FRUIT", 1, 1);
        shop.item(1, "C3", "Bar code equals another's supplier code", "FRUIT", 1, 1, {{"BUSCODE", "B2BAR"}});
        shop.item(1, "D4", "Bar code B2BAR", "FRUIT", 1, 1, {{"BARCODE", "B2BAR"}});
        shop.item(2, "Z5", "Other company's bar code", "TOOLS", 1, 1, {{"BARCODE", "SUP77"}});
        shop.item(1, "NOBAR", "No bar code, no supplier code", "FRUIT", 1, 1);
    }
    PurchasingShop shop{false};
};

TEST_F(CollidingCodes, TheFirstColumnThatMatchesWins)
{
    struct Case {
        const char* code;
        const char* found;   // "" = none
    };
    const Case cases[] = {
        {"X1", "X1"},         // the code before a bar code
        {"B2BAR", "D4"},      // a bar code before a supplier's code
        {"SUP77", "Y9"},      // another company's bar code is not looked at
        {"x1", ""},           // codes compare exactly
        {"", ""},             // an empty code names no item
        {"  ", ""},
        {"NOSUCH", ""},
    };
    OrderItemFinder finder(shop.dataDir(), 1);
    for (const Case& c : cases) {
        const std::optional<stock::StockItem> item = finder.find(QString::fromLatin1(c.code));
        EXPECT_EQ(item ? item->matCode : QString(), QString::fromLatin1(c.found)) << "code " << c.code;
    }
}

TEST(ItemMatch, ColumnsAreTriedInOrderAndAnEmptyCodeLooksNothingUp)
{
    std::vector<ItemMatch> tried;
    const auto lookUp = [&](ItemMatch column, const QString&) -> std::optional<stock::StockItem> {
        tried.push_back(column);
        return std::nullopt;
    };
    resolveItem("A", lookUp);
    EXPECT_EQ(tried, (std::vector<ItemMatch>{ItemMatch::MatCode, ItemMatch::BarCode, ItemMatch::BusCode}));
    tried.clear();
    resolveItem("", lookUp);
    EXPECT_TRUE(tried.empty());
}

// ---- stock effects, one table per operation ---------------------------------------


TEST(StockEffects, LineSavedOnTheLineScreen)
{
    struct Case {
        const char* what;
        ItemStock before;
        LineEntry line;
        ItemStock after;
    };
    const Case cases[] = {
        {"new line, ordered 10, provided 4", {3, 2}, {.newLine = true, .ordered = 10, .provided = 4}, {7, 8}},
        {"new line, nothing provided", {3, 2}, {.newLine = true, .ordered = 10}, {3, 12}},
        {"new line of -2", {3, 2}, {.newLine = true, .ordered = -2}, {3, 0}},
        {"edited, 8 on order, provided 6", {1, 8}, {.newLine = false, .ordered = 10, .provided = 6, .oldOrdered = 10},
         {7, 2}},
        {"edited, 5 on order: -1 stored as 0", {1, 5},
         {.newLine = false, .ordered = 10, .provided = 6, .oldOrdered = 10}, {7, 0}},
        // A line of 0 or less holds its number on order, as a new or deleted
        // one moves it: 2 comes off and -3 goes on (on hand moved before).
        {"edited to -3 from 2", {5, 4}, {.newLine = false, .ordered = -3, .provided = 0, .oldOrdered = 2}, {5, -1}},
        {"edited to 4 from -2", {5, 4}, {.newLine = false, .ordered = 4, .provided = 1, .oldOrdered = -2}, {6, 9}},
        {"edited to -1 from -3", {5, 4}, {.newLine = false, .ordered = -1, .provided = 0, .oldOrdered = -3}, {5, 6}},
        {"-3 on hand, provided 5, zero ticked", {-3, 0},
         {.newLine = true, .ordered = 5, .provided = 5, .zeroNegative = true}, {2, 0}},
        {"-3 on hand, provided 5, not ticked", {-3, 0}, {.newLine = true, .ordered = 5, .provided = 5}, {5, 0}},
        {"-3 on hand, provided 2, zero ticked", {-3, 0},
         {.newLine = true, .ordered = 5, .provided = 2, .zeroNegative = true}, {0, 3}},
        // Regression: what came beyond the order took other orders' units
        // off on order.
        {"new line of 10 received 15", {3, 2}, {.newLine = true, .ordered = 10, .provided = 15}, {18, 2}},
        {"edited, 10 ordered, 15 received", {3, 12}, {.newLine = false, .ordered = 10, .provided = 15, .oldOrdered = 10},
         {18, 2}},
        {"edited, 6 received before, 9 now", {9, 6},
         {.newLine = false, .ordered = 10, .provided = 9, .oldOrdered = 10, .oldProvided = 6}, {18, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(afterLineSaved(c.before, c.line), c.after) << c.what;
}

TEST(StockEffects, ItemMadeFromALine)
{
    EXPECT_EQ(newItemFromLine(10, 4), (ItemStock{4, 10}));
    EXPECT_EQ(newItemFromLine(0, 3), (ItemStock{3, 0}));
    EXPECT_EQ(newItemFromLine(-2, 3), (ItemStock{-2, 0}));
}

TEST(StockEffects, LineDeleted)
{
    // Regression: the whole number ordered came off on order whatever had
    // been received (other orders' share was lost), and a return line moved
    // on hand, which its save never did.
    struct Case {
        const char* what;
        ItemStock before;
        double units, provided;
        ItemStock after;
    };
    const Case cases[] = {
        {"10 ordered, 4 received: 6 outstanding", {5, 8}, 10, 4, {5, 2}},
        {"10 ordered, only 4 on order", {1, 4}, 10, 0, {1, 0}},
        {"3 ordered, 8 on order", {1, 8}, 3, 0, {1, 5}},
        {"on order already negative", {1, -2}, 3, 0, {1, 0}},
        {"received in full", {1, 5}, 10, 10, {1, 5}},
        {"received beyond the order", {1, 5}, 10, 12, {1, 5}},
        {"-2 units: its -2 on order comes back", {5, -2}, -2, 0, {5, 0}},
        {"-2 units, -1 on hand", {-1, 0}, -2, 0, {-1, 2}},
        {"0 units", {0, 3}, 0, 0, {0, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(afterLineDeleted(c.before, c.units, c.provided), c.after) << c.what;
}

TEST(StockEffects, LineMovedToAnotherItem)
{
    struct Case {
        const char* what;
        ItemStock before;
        LineEntry line;
        double providedBefore;
        ItemStock after;
    };
    const Case cases[] = {
        {"10 ordered, none received", {1, 2}, {.newLine = false, .ordered = 10}, 0, {1, 12}},
        {"10 ordered, 4 before, 3 now", {1, 2}, {.newLine = false, .ordered = 10, .provided = 3}, 4, {4, 5}},
        {"received beyond", {1, 2}, {.newLine = false, .ordered = 10, .provided = 8}, 4, {9, 2}},
        {"-2 units", {1, 2}, {.newLine = false, .ordered = -2}, 0, {1, 0}},
        {"-3 on hand, zero ticked", {-3, 0},
         {.newLine = false, .ordered = 5, .provided = 2, .zeroNegative = true}, 0, {0, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(afterLineMovedIn(c.before, c.line, c.providedBefore), c.after) << c.what;
}

TEST(StockEffects, OrderFulfilled)
{
    // Regression: the whole number ordered used to be received again (14 on
    // hand, -4 on order) and on order could go negative.
    struct Case {
        const char* what;
        ItemStock before;
        double provided;
        ItemStock after;
    };
    const Case cases[] = {
        {"10 ordered, 4 received before: 6 more", {4, 6}, 4, {10, 0}},
        {"on order stops at 0", {0, 2}, 0, {10, 0}},
        {"received in full already", {10, 0}, 10, {10, 0}},
        {"more received than ordered", {12, 0}, 12.5, {12, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(afterLineFulfilled(c.before, 10, c.provided), c.after) << c.what;
}

TEST(StockEffects, SelectedLinesFulfilled)
{
    struct Case {
        const char* what;
        ItemStock before;
        double provided;
        double previous;
        ItemStock after;
    };
    const Case cases[] = {
        {"4 to 6 with stock on order", {4, 6}, 6, 4, {6, 4}},
        {"4 to 6 with nothing on order", {4, 0}, 6, 4, {6, 0}},
        {"\"All\" without entering the box", {0, 10}, 10, 0, {10, 0}},
        {"provided lowered", {6, 4}, 4, 6, {4, 6}},
        // Regression: on order went to -3 (other orders' 2 and 5 more).
        {"15 received against 10", {3, 12}, 15, 0, {18, 2}},
        {"6 received, then 15", {9, 6}, 15, 6, {18, 2}},
        {"lowered from beyond the order", {18, 2}, 8, 15, {11, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(afterProvidedChanged(c.before, 10, c.provided, c.previous), c.after) << c.what;
}

TEST(StockEffects, Replenished)
{
    EXPECT_EQ(afterReplenished({1, 2}, 12), (ItemStock{1, 14}));
    EXPECT_EQ(afterReplenished({1, -2}, 12), (ItemStock{1, 10}));
}

// ---- records -----------------------------------------------------------------------

TEST(OrderRecords, HeaderAndLinesKeepEveryColumnAndAreFoundByTheirKey)
{
    PurchasingShop shop(false);
    SupplierOrders orders(shop.dataDir(), 12);
    SupplierOrder o;
    o.coyCode = "12";
    o.orderNo = "125";
    o.ordCoyNo = orderKey(o.orderNo, 12);
    o.ordSupNo = orderSupplierKey(o.orderNo, "ACME");
    o.suppCode = "ACME";
    o.desc = "Stock replenishment order";
    o.ordDate = QDate(2024, 3, 10);
    o.ordAmount = 24.5;
    o.sent = 1;
    const SupplierOrder stored = orders.appendOrder(o);
    EXPECT_TRUE(stored.placed());
    EXPECT_FALSE(stored.acceptsNewLines());
    EXPECT_TRUE(orders.order("125-12"));
    EXPECT_FALSE(orders.order("125-1"));
    EXPECT_EQ(orders.order("125-12")->ordSupNo, "125-ACME");
    EXPECT_EQ(orders.order("125-12")->ordAmount, 24.5);

    for (int i = 0; i < 3; ++i) {
        OrderLine l;
        l.coyCode = 12;
        l.ordNum = "125";
        l.ordNoCoy = i == 1 ? "126-12" : "125-12";
        l.stockNo = QStringLiteral("ITEM%1").arg(i);
        l.lineUnits = 2;
        l.unitChar = 1.25;
        l.lineAmt = 2.5;
        l.lineItem = kLineScreenLine;
        l.batchId = "B-7";
        l.expDate = QDate(2024, 9, 1);
        orders.appendLine(l);
    }
    const std::vector<OrderLine> lines = orders.lines("125-12");
    ASSERT_EQ(lines.size(), size_t(2));
    EXPECT_EQ(lines[0].stockNo, "ITEM0");
    EXPECT_EQ(lines[1].stockNo, "ITEM2");
    EXPECT_EQ(lines[1].batchId, "B-7");
    EXPECT_EQ(lines[1].expDate, QDate(2024, 9, 1));
    EXPECT_EQ(lines[1].lineAmt, 2.5);
}

} // namespace order_tables_test
