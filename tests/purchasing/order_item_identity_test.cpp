// An order line keeps the identity of the item it was saved against, not a
// code: items are deleted and their codes given to new items between the
// ordering and the receipt.  And a receipt writes an item's retail price
// only as the person typed it, as a unit price.
#include "data/Table.h"
#include "order_shop_fixture.h"
#include "purchasing/OrderLineEntry.h"
#include "stock/StockRecords.h"

#include <functional>

#include <gtest/gtest.h>

namespace order_item_identity_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::OrderShop;

// A line typed and saved on the line screen, as a person adds one.
void addLine(OrderShop& s, const QString& code, const QString& ordered, const QString& price = "2.00")
{
    OrderLineEntry e(s.ctx, LineStatus::Add);
    e.FormActivate();
    e.codeChanged(code);
    e.priceChanged(price);
    e.orderedChanged(ordered);
    ASSERT_EQ(e.save(), OrderLineEntry::Saved) << e.lastOutcome().failure.toStdString();
}

// The item deleted as the stock hub deletes it.
void deleteItem(OrderShop& s, const QString& matCodeCoy)
{
    stock::StockRecords(s.shop.dataDir()).deleteItem(matCodeCoy, [](const stock::StockItem&) {});
}

// One column of an item's row written as the item editor writes it.
void setItemColumn(OrderShop& s, const QString& matCodeCoy, const char* column, const QVariant& value)
{
    data::Table t;
    t.open(s.shop.dataDir(), "Materials.DBF");
    ASSERT_TRUE(t.locate({"MATCODECOY"}, {matCodeCoy}));
    t.editRow([&](data::Table& r) {
        if (value.typeId() == QMetaType::Double)
            r.field(column).setFloat(value.toDouble());
        else
            r.field(column).setString(value.toString());
    });
}

struct Receipt {
    const char* what;
    std::function<bool(OrderPosting&, uint32_t, QString&)> step;
};

const Receipt kReceipts[] = {
    {"All",
     [](OrderPosting& p, uint32_t rec, QString& why) {
         const PostingOutcome r = p.receiveAll(rec);
         why = r.failure;
         return r.ok;
     }},
    {"Selected: 10 provided",
     [](OrderPosting& p, uint32_t rec, QString& why) {
         const PostingOutcome r = p.setProvided(rec, 10);
         why = r.failure;
         return r.ok;
     }},
    {"Fullfilled",
     [](OrderPosting& p, uint32_t, QString& why) {
         const FulfilmentOutcome r = p.fulfilOrder();
         why = r.failure;
         return r.ok;
     }},
};

// Regression: WIDGET ordered, then deleted, and kiwi given WIDGET's code as
// its bar code or supplier's code: every receipt booked the 10 to kiwi.
TEST(OrderItemIdentity, AReceiptOfALineWhoseItemWasDeletedMovesNoOtherItem)
{
    for (const char* column : {"BARCODE", "BUSCODE"}) {
        for (const Receipt& receipt : kReceipts) {
            SCOPED_TRACE(std::string(column) + ", " + receipt.what);
            OrderShop s;   // kiwi: 1 on hand, 0 on order
            addLine(s, "WIDGET", "10");
            deleteItem(s, "WIDGET-1");
            setItemColumn(s, "kiwi-1", column, "WIDGET");
            OrderPosting posting(s.ctx);
            QString why;
            EXPECT_FALSE(receipt.step(posting, s.lines().at(0).recNo, why));
            EXPECT_TRUE(why.contains("WIDGET")) << why.toStdString();
            EXPECT_TRUE(why.contains("delete the line")) << why.toStdString();
            EXPECT_EQ(s.stock("kiwi"), 1.0);
            EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 0.0);
            EXPECT_EQ(s.lines().at(0).ordProv, 0.0) << "the line is kept as it was";
            EXPECT_FALSE(s.storedOrder()->closed());
        }
    }
}

// Regression: a new WIDGET made under the deleted one's code and ordered 4:
// receiving or deleting the old line took its 10 off the new item (4 -> 0).
TEST(OrderItemIdentity, ALineOfADeletedItemNeverTakesTheNewItemsOnOrder)
{
    struct Road {
        const char* what;
        std::function<bool(OrderPosting&, uint32_t)> step;
        bool ok;
    };
    const Road roads[] = {
        {"delete the old line", [](OrderPosting& p, uint32_t rec) { return p.deleteLine(rec).ok; }, true},
        {"All", [](OrderPosting& p, uint32_t rec) { return p.receiveAll(rec).ok; }, false},
        {"Selected", [](OrderPosting& p, uint32_t rec) { return p.setProvided(rec, 10).ok; }, false},
        {"Fullfilled", [](OrderPosting& p, uint32_t) { return p.fulfilOrder().ok; }, false},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        OrderShop s;
        addLine(s, "WIDGET", "10");
        const uint32_t oldLine = s.lines().at(0).recNo;
        deleteItem(s, "WIDGET-1");
        addLine(s, "WIDGET", "4");   // an unknown code: the line screen makes the new WIDGET
        ASSERT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 4.0);
        OrderPosting posting(s.ctx);
        EXPECT_EQ(road.step(posting, oldLine), road.ok);
        EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 4.0);
        EXPECT_EQ(s.stock("WIDGET"), 0.0);
    }
}

// Regression: changing a line whose item was deleted to another item was
// refused with "Put the item back, or correct the line's code", and the
// line could not be deleted either.
TEST(OrderItemIdentity, ALineWhoseItemIsGoneIsChangedToAnotherItemOrDeleted)
{
    {
        SCOPED_TRACE("changed to kiwi");
        OrderShop s;   // kiwi: 1 on hand, 0 on order
        addLine(s, "WIDGET", "10");
        deleteItem(s, "WIDGET-1");
        OrderLineEntry edit(s.ctx, LineStatus::Edit, s.lines().at(0));
        edit.FormActivate();
        edit.codeChanged("kiwi");
        edit.orderedChanged("10");
        ASSERT_EQ(edit.save(), OrderLineEntry::Saved) << edit.lastOutcome().failure.toStdString();
        EXPECT_TRUE(s.shop.dialogs.texts().isEmpty()) << s.shop.dialogs.texts().join("\n").toStdString();
        EXPECT_EQ(s.stock("kiwi"), 1.0);
        EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 10.0) << "kiwi takes the line's units on order";
        ASSERT_TRUE(OrderPosting(s.ctx).receiveAll(s.lines().at(0).recNo).ok);
        EXPECT_EQ(s.stock("kiwi"), 11.0);
        EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 0.0);
    }
    {
        SCOPED_TRACE("deleted");
        OrderShop s;
        addLine(s, "WIDGET", "10");
        deleteItem(s, "WIDGET-1");
        setItemColumn(s, "kiwi-1", "BARCODE", "WIDGET");
        const PostingOutcome r = OrderPosting(s.ctx).deleteLine(s.lines().at(0).recNo);
        ASSERT_TRUE(r.ok) << r.failure.toStdString();
        EXPECT_TRUE(s.lines().empty());
        EXPECT_EQ(s.storedOrder()->ordAmount, 0.0);
        EXPECT_EQ(s.stock("kiwi"), 1.0);
        EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 0.0);
    }
}

// A line an earlier build saved (no identity) is found by its code once;
// the step keeps the identity, so a later recoding cannot take it over.
TEST(OrderItemIdentity, ALineOfAnEarlierBuildKeepsItsItemAfterItsFirstStep)
{
    OrderShop s;   // WIDGET: 3 on hand, 2 on order
    s.addLine("WIDGET", 10, 0, 20.0);
    ASSERT_FALSE(s.lines().at(0).knowsItem());
    ASSERT_TRUE(OrderPosting(s.ctx).setProvided(s.lines().at(0).recNo, 4).ok);
    EXPECT_EQ(s.stock("WIDGET"), 7.0);
    EXPECT_TRUE(s.lines().at(0).knowsItem());
    EXPECT_EQ(s.lines().at(0).itemKey, "WIDGET-1");
    EXPECT_EQ(s.lines().at(0).itemUid, s.shop.itemValue(1, "WIDGET", "ITEMUID").toString());
    deleteItem(s, "WIDGET-1");
    setItemColumn(s, "kiwi-1", "BUSCODE", "WIDGET");
    EXPECT_FALSE(OrderPosting(s.ctx).receiveAll(s.lines().at(0).recNo).ok);
    EXPECT_EQ(s.stock("kiwi"), 1.0);
}

// The stock counters of every visible row of Materials.DBF holding the key,
// in file order: {on hand, on order} each.
std::vector<std::pair<double, double>> rowsOfKey(OrderShop& s, const QString& matCodeCoy)
{
    std::vector<std::pair<double, double>> out;
    data::Table t;
    t.open(s.shop.dataDir(), "Materials.DBF");
    for (t.first(); !t.eof(); t.next())
        if (t.field("MATCODECOY").asString().trimmed() == matCodeCoy)
            out.emplace_back(t.field("NOITEMS").asFloat(), t.field("ITEMSTOCK").asFloat());
    return out;
}

// Regression: a deleted WIDGET recalled by another program after a new
// WIDGET was made under its code and ordered 4: two rows hold WIDGET-1, and
// each step on the new WIDGET's line wrote the first row of the key (the
// recalled one), not the row the line was saved against.
TEST(OrderItemIdentity, AStepWritesTheRowTheLineWasSavedAgainstWhenTwoRowsHoldItsKey)
{
    using Rows = std::vector<std::pair<double, double>>;
    struct Road {
        const char* what;
        std::function<bool(OrderShop&, uint32_t)> step;
        Rows after;   // the recalled WIDGET, then the new one
    };
    const Road roads[] = {
        {"All", [](OrderShop& s, uint32_t rec) { return OrderPosting(s.ctx).receiveAll(rec).ok; }, {{3, 2}, {4, 0}}},
        {"Selected: 1 provided",
         [](OrderShop& s, uint32_t rec) { return OrderPosting(s.ctx).setProvided(rec, 1).ok; },
         {{3, 2}, {1, 3}}},
        {"Fullfilled", [](OrderShop& s, uint32_t) { return OrderPosting(s.ctx).fulfilOrder().ok; }, {{3, 2}, {4, 0}}},
        {"delete the line", [](OrderShop& s, uint32_t rec) { return OrderPosting(s.ctx).deleteLine(rec).ok; },
         {{3, 2}, {0, 0}}},
        {"edit: 6 ordered",
         [](OrderShop& s, uint32_t) {
             OrderLineEntry e(s.ctx, LineStatus::Edit, s.lines().at(0));
             e.FormActivate();
             e.orderedChanged("6");
             return e.save() == OrderLineEntry::Saved;
         },
         {{3, 2}, {0, 6}}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        OrderShop s;   // WIDGET: 3 on hand, 2 on order
        deleteItem(s, "WIDGET-1");
        addLine(s, "WIDGET", "4");   // an unknown code: the line screen makes the new WIDGET
        {
            data::Table t;
            t.open(s.shop.dataDir(), "Materials.DBF");
            t.setShowDeleted(true);
            ASSERT_TRUE(t.locate({"MATCODECOY"}, {"WIDGET-1"}));
            ASSERT_TRUE(t.isDeleted());
            t.recall();
        }
        ASSERT_EQ(rowsOfKey(s, "WIDGET-1"), (Rows{{3, 2}, {0, 4}}));
        EXPECT_TRUE(road.step(s, s.lines().at(0).recNo)) << s.shop.dialogs.texts().join("\n").toStdString();
        EXPECT_EQ(rowsOfKey(s, "WIDGET-1"), road.after);
    }
}

// Regression: a line an earlier build keyed by WIDGET's bar code, given
// WIDGET's identity by a first receipt; WIDGET then given a new bar code and
// its old one given to kiwi.  The next step took the line's code for kiwi's
// and booked the rest to kiwi, though the line knows its item.
TEST(OrderItemIdentity, ALineOfAnEarlierBuildKeepsItsItemWhenItsBarCodeMoves)
{
    struct Road {
        const char* what;
        std::function<bool(OrderPosting&, uint32_t)> step;
        double widgetOnHand;
        double widgetOnOrder;
    };
    const Road roads[] = {
        {"All", [](OrderPosting& p, uint32_t rec) { return p.receiveAll(rec).ok; }, 13, 2},
        {"Fullfilled", [](OrderPosting& p, uint32_t) { return p.fulfilOrder().ok; }, 13, 2},
        {"delete the line", [](OrderPosting& p, uint32_t rec) { return p.deleteLine(rec).ok; }, 7, 2},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        OrderShop s;   // WIDGET: 3 on hand, 2 on order, bar code 9411
        s.addLine("9411", 10, 0, 20.0);
        setItemColumn(s, "WIDGET-1", "ITEMSTOCK", 12.0);   // the line's 10 on order
        ASSERT_TRUE(OrderPosting(s.ctx).setProvided(s.lines().at(0).recNo, 4).ok);
        ASSERT_TRUE(s.lines().at(0).knowsItem());
        ASSERT_EQ(s.stock("WIDGET"), 7.0);
        setItemColumn(s, "WIDGET-1", "BARCODE", "9500");
        setItemColumn(s, "kiwi-1", "BARCODE", "9411");
        OrderPosting posting(s.ctx);
        EXPECT_TRUE(road.step(posting, s.lines().at(0).recNo)) << s.shop.dialogs.texts().join("\n").toStdString();
        EXPECT_EQ(s.stock("WIDGET"), road.widgetOnHand);
        EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), road.widgetOnOrder);
        EXPECT_EQ(s.stock("kiwi"), 1.0);
        EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 0.0);
    }
}

// Regression: a receipt on the line screen wrote the retail price saved on
// the line at ordering over the item's price (a rise made since undone).
TEST(OrderLineRetail, AReceiptWritesTheRetailPriceOnlyWhenTyped)
{
    struct Case {
        const char* what;
        QString typedRetail;   // empty: the box left as shown
        double retailAfter;
    };
    const Case cases[] = {
        {"box left as shown", {}, 5.00},
        {"a new price typed", "6.50", 6.50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderShop s;   // WIDGET: retail 4.00
        addLine(s, "WIDGET", "10");
        ASSERT_EQ(s.lines().at(0).netAmt, 4.00);
        setItemColumn(s, "WIDGET-1", "MATPRICE", 5.00);   // a price rise since
        OrderLineEntry edit(s.ctx, LineStatus::Edit, s.lines().at(0));
        edit.FormActivate();
        ASSERT_EQ(edit.retail, "4.00") << "the box shows the line's price";
        edit.providedChanged("10");
        if (!c.typedRetail.isEmpty())
            edit.retail = c.typedRetail;
        ASSERT_EQ(edit.save(), OrderLineEntry::Saved) << edit.lastOutcome().failure.toStdString();
        EXPECT_EQ(s.stock("WIDGET"), 13.0);
        EXPECT_DOUBLE_EQ(s.stock("WIDGET", "MATPRICE"), c.retailAfter);
    }
}

// Regression: ordering 2 clothing pieces at 15.00 wrote 30.00 as the parent
// item's unit price.
TEST(OrderLineRetail, PiecesOrderedThroughThePromptKeepAUnitPrice)
{
    OrderShop s;
    s.shop.data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"CLOTHING", 1}});
    s.shop.item(1, "SHIRT", "Shirt", "FRUIT", 4, 10.0, {{"SUPPCODE", "ACME"}, {"HASITEMS", 1}});
    s.shop.data.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "SHIRT"}, {"ITEMCODE", "SHIRT"},
                                        {"MATCODECOY", "SHIRT-1"}, {"EDITION", "CLSH"}, {"BARCODE", "S-BLUE"},
                                        {"ITEMDESC", "Blue shirt"}, {"ITEMPRICE", 15.0}, {"ITEMSTKD", 5.0}});
    s.ctx = loadOrderContext(s.shop.dataDir(), 1, QString());
    s.ctx.showOrder(s.order);
    ASSERT_TRUE(s.ctx.multiItem);
    const double before = s.stock("SHIRT", "MATPRICE");

    OrderLineEntry e(s.ctx, LineStatus::Add);
    e.detailPrompt = [&](const QString& code, const QString& desc) {
        ItemsPrompt prompt(s.shop.dataDir(), 1, code, desc, QDate(2024, 3, 10));
        prompt.FormActivate();
        prompt.quantity = "2";
        EXPECT_TRUE(prompt.orderItem(0));
        return prompt.result;
    };
    e.FormActivate();
    e.codeChanged("SHIRT");
    EXPECT_EQ(e.retail, "15.00");
    e.priceChanged("8.00");
    e.orderedChanged(e.ordered);
    e.providedChanged("2");
    ASSERT_EQ(e.save(), OrderLineEntry::Saved) << e.lastOutcome().failure.toStdString();
    EXPECT_EQ(s.lines().at(0).netAmt, 15.00);
    EXPECT_DOUBLE_EQ(s.stock("SHIRT", "MATPRICE"), before) << "nobody typed a price";
    EXPECT_EQ(s.stock("SHIRT"), 6.0);
}

} // namespace order_item_identity_test
