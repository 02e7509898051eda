// The order line screen's rules: the look-up, the live totals, and what a
// save does to the line, the order value and the item.
#include "data/Table.h"
#include "order_shop_fixture.h"
#include "purchasing/OrderLineEntry.h"
#include "purchasing/OrderScreen.h"

#include <functional>

#include <tuple>

#include <gtest/gtest.h>

namespace order_lines_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::OrderShop;

TEST(OrderLineEntry, LookUpShowsTheItemAndItsStock)
{
    OrderShop s;
    OrderLineEntry e(s.ctx, LineStatus::Add);
    e.FormActivate();
    EXPECT_FALSE(e.saveEnabled);
    e.codeChanged("WIDGET");
    EXPECT_TRUE(e.saveEnabled);
    EXPECT_EQ(e.desc, "Widget");
    EXPECT_EQ(e.price, "2.00");
    EXPECT_EQ(e.retail, "4.00");
    EXPECT_EQ(e.suppStockCode, "W-77");
    EXPECT_EQ(e.stockLevel, "Current stock level: 3.00");
    EXPECT_FALSE(e.zeroNegativeVisible);

    e.codeChanged("W-77");   // the supplier's code finds it too
    EXPECT_EQ(e.foundItem()->matCode, "WIDGET");
    e.codeChanged("widget");  // letter case counts
    EXPECT_FALSE(e.foundItem());
    EXPECT_EQ(e.desc, LineEntryText::NewItem);
    EXPECT_TRUE(e.saveEnabled);

    e.codeChanged("NEGATIV");
    EXPECT_TRUE(e.zeroNegativeVisible);
    EXPECT_TRUE(e.zeroNegative);
    EXPECT_TRUE(s.shop.dialogs.texts().isEmpty());
}

TEST(OrderLineEntry, ItemOfAnotherSupplierIsRefusedUntilANumberIsTyped)
{
    OrderShop s;
    OrderLineEntry e(s.ctx, LineStatus::Add);
    e.FormActivate();
    e.codeChanged("OTHERS");
    EXPECT_FALSE(e.saveEnabled);
    EXPECT_EQ(e.dNoItems, 0.0);
    EXPECT_EQ(s.shop.dialogs.texts(), QStringList{LineEntryText::NotForSupplier});
    EXPECT_EQ(s.shop.dialogs.beeps(), 1);
    e.orderedChanged("3");
    EXPECT_TRUE(e.saveEnabled);
    EXPECT_EQ(e.total, "3.00");
}

// An item made before any supplier existed: the refusal says how to give
// it the order's supplier.
TEST(OrderLineEntry, AnItemWithoutASupplierIsRefusedSayingHowToGiveItOne)
{
    OrderShop s;
    s.shop.item(1, "NOSUPP", "Made before suppliers", "FRUIT", 2, 1.00, {{"SUPPCODE", ""}});
    OrderLineEntry e(s.ctx, LineStatus::Add);
    e.FormActivate();
    e.codeChanged("NOSUPP");
    EXPECT_FALSE(e.saveEnabled);
    ASSERT_EQ(s.shop.dialogs.texts(), QStringList{LineEntryText::NoSupplierYet});
    EXPECT_TRUE(LineEntryText::NoSupplierYet.startsWith(LineEntryText::NotForSupplier));
    EXPECT_TRUE(LineEntryText::NoSupplierYet.contains("stock hub"));
}

TEST(OrderLineEntry, TotalsFollowTheBoxes)
{
    OrderShop s;
    setOrderSupplier(s.ctx, "KIWI");   // registered for GST at 15 %
    OrderLineEntry e(s.ctx, LineStatus::Add);
    e.FormActivate();
    e.priceChanged("2.00");
    e.orderedChanged("10");
    EXPECT_EQ(e.total, "23.00") << "GST added: add tax is ticked for a new line";
    e.addTax = false;
    e.orderedChanged("10");
    EXPECT_EQ(e.total, "20.00");
    e.orderedChanged("-2");
    EXPECT_EQ(e.total, "-4.00") << "a negative number ordered counts as typed";
    e.priceChanged("3");
    EXPECT_EQ(e.total, "0.00") << "a price change counts a number ordered below 1 as 0";
    e.orderedChanged("x");
    EXPECT_FALSE(e.saveEnabled);
    EXPECT_EQ(s.shop.dialogs.texts().last(), LineEntryText::BothNumbers);
    // No number that is not one as a person types it: infinite, not a
    // number, or in exponent form.
    for (const char* typed : {"inf", "nan", "1e308", "2e1"}) {
        SCOPED_TRACE(typed);
        e.orderedChanged("1");
        e.saveEnabled = true;
        const qsizetype shown = s.shop.dialogs.texts().size();
        e.orderedChanged(typed);
        EXPECT_FALSE(e.saveEnabled);
        ASSERT_EQ(s.shop.dialogs.texts().size(), shown + 1);
        EXPECT_EQ(s.shop.dialogs.texts().last(), LineEntryText::BothNumbers);
        e.orderedChanged("1");
        e.saveEnabled = true;
        e.priceChanged(typed);
        EXPECT_FALSE(e.saveEnabled);
        e.priceChanged("3");
    }

    OrderShop plain;   // ACME is not registered: no GST even when ticked
    OrderLineEntry p(plain.ctx, LineStatus::Add);
    p.FormActivate();
    p.priceChanged("2.00");
    p.orderedChanged("10");
    EXPECT_EQ(p.total, "20.00");
    p.providedChanged("4");
    EXPECT_EQ(p.totalProvided, "4.00");
    EXPECT_EQ(p.currentAmount, "8.00");
}

// One save through the screen, as the user types it.
struct Typed {
    QString code = {};
    QString ordered = {};
    QString provided = "0";
    QString price = "2.00";
    QString retail = "";
    bool addTax = true;
    std::optional<bool> zeroNegative = std::nullopt;   // untouched when not set
};

OrderLineEntry::Result typeAndSave(OrderLineEntry& e, const Typed& t)
{
    e.FormActivate();
    e.codeChanged(t.code);
    e.priceChanged(t.price);
    e.orderedChanged(t.ordered);
    e.providedChanged(t.provided);
    if (!t.retail.isEmpty())
        e.retail = t.retail;
    e.addTax = t.addTax;
    e.orderedChanged(t.ordered);
    if (t.zeroNegative)
        e.zeroNegative = *t.zeroNegative;
    return e.save();
}

TEST(OrderLineEntry, ItemUpdateCases)
{
    struct Case {
        const char* what;
        bool pricesExcludeGst;   // USETABLE1 = 1
        QString supplier;
        std::optional<double> editedLineOrdered;   // edit a line of that many (nothing provided yet)
        Typed typed;
        QString item;            // the item that must change
        double onHand, onOrder, buy, retail;
    };
    const Case cases[] = {
        {"stock on hand positive", false, "ACME", {}, {"WIDGET", "10", "4"}, "WIDGET", 7, 8, 2.00, 4.00},
        {"negative, box ticked", false, "ACME", {}, {"NEGATIV", "5", "5"}, "NEGATIV", 2, 0, 2.00, 2.00},
        {"negative, box unticked", false, "ACME", {}, {.code = "NEGATIV", .ordered = "5", .provided = "5",
                                                       .zeroNegative = false},
         "NEGATIV", 5, 0, 2.00, 2.00},
        {"edited, 2 on order, receives 6 of 10", false, "ACME", 10.0, {"WIDGET", "10", "6"}, "WIDGET", 9, 0, 2.00,
         4.00},
        {"ordered negative", false, "ACME", {}, {"WIDGET", "-2"}, "WIDGET", 3, 0, 2.00, 4.00},
        // A line of 0 or less holds its number on order, as a new one puts it there.
        {"edited to negative", false, "ACME", 2.0, {"WIDGET", "-1"}, "WIDGET", 3, -1, 2.00, 4.00},
        {"prices replaced with GST", false, "KIWI", {},
         {.code = "kiwi", .ordered = "1", .provided = "0", .price = "2.00", .retail = "5.00"}, "kiwi", 1, 1, 2.30,
         5.00},
        {"prices kept when stock prices exclude GST", true, "KIWI", {},
         {.code = "kiwi", .ordered = "1", .price = "2.00", .retail = "5.00"}, "kiwi", 1, 1, 1.00, 2.00},
        // Regression: the update looked for the code in upper case and made
        // a second item KIWI.
        {"lower-case code updates its own item", false, "ACME", {}, {"kiwi", "4", "4", "1.50"}, "kiwi", 5, 0,
         1.50, 2.00},
    };
    for (const Case& c : cases) {
        OrderShop s;
        if (c.pricesExcludeGst) {
            data::Table t;
            t.open(s.shop.dataDir(), "JXCntrl.DBF");
            ASSERT_TRUE(t.locate({"COYCODE"}, {1}));
            t.edit();
            t.field("USETABLE1").setInteger(1);
            t.post();
            s.ctx = loadOrderContext(s.shop.dataDir(), 1, QString());
            s.ctx.showOrder(s.order);
        }
        if (c.supplier == "KIWI") {
            data::Table t;
            t.open(s.shop.dataDir(), "Materials.DBF");
            ASSERT_TRUE(t.locate({"MATCODECOY"}, {"kiwi-1"}));
            t.edit();
            t.field("SUPPCODE").setString("KIWI");
            t.post();
        }
        setOrderSupplier(s.ctx, c.supplier);
        OrderLine line;
        if (c.editedLineOrdered)
            line = s.addLine(c.typed.code, *c.editedLineOrdered, 0, *c.editedLineOrdered * 2);
        const int itemsBefore = s.shop.column("Materials.DBF", "MATCODE", 1).size();
        OrderLineEntry e(s.ctx, c.editedLineOrdered ? LineStatus::Edit : LineStatus::Add, line);
        ASSERT_EQ(typeAndSave(e, c.typed), OrderLineEntry::Saved) << c.what << ": " << e.lastOutcome().failure.toStdString();
        EXPECT_EQ(s.stock(c.item), c.onHand) << c.what;
        EXPECT_EQ(s.stock(c.item, "ITEMSTOCK"), c.onOrder) << c.what;
        EXPECT_DOUBLE_EQ(s.stock(c.item, "MATBUY"), c.buy) << c.what;
        EXPECT_DOUBLE_EQ(s.stock(c.item, "MATPRICE"), c.retail) << c.what;
        EXPECT_EQ(s.shop.column("Materials.DBF", "MATCODE", 1).size(), itemsBefore) << c.what << ": no new item";
    }
}

TEST(OrderLineEntry, UnknownCodeMakesANewItem)
{
    OrderShop s;
    OrderLineEntry e(s.ctx, LineStatus::Add);
    e.suppStockCode = "P-1";
    ASSERT_EQ(typeAndSave(e, {.code = "pear7", .ordered = "10", .provided = "4", .price = "1.25",
                              .retail = "3.00"}),
              OrderLineEntry::Saved);
    data::Table t;
    t.open(s.shop.dataDir(), "Materials.DBF");
    ASSERT_TRUE(t.locate({"MATCODECOY"}, {"PEAR7-1"}));
    EXPECT_EQ(t.field("MATCODE").asString(), "PEAR7");
    EXPECT_EQ(t.field("BARCODE").asString(), "pear7");
    EXPECT_EQ(t.field("STOCKCODE").asString(), "PEAR7-ACME");
    EXPECT_EQ(t.field("SUPPCODE").asString(), "ACME");
    EXPECT_EQ(t.field("MATDESC").asString(), LineEntryText::NewItem);
    EXPECT_EQ(t.field("UNITS").asString(), "EA");
    EXPECT_EQ(t.field("LINENO").asFloat(), 4.0);
    EXPECT_EQ(t.field("AUTOLOAD").asInteger(), 1);
    EXPECT_EQ(t.field("MATACTIVE").asInteger(), 1);
    EXPECT_DOUBLE_EQ(t.field("MATBUY").asFloat(), 1.25);
    EXPECT_DOUBLE_EQ(t.field("MATPRICE").asFloat(), 3.00);
    EXPECT_EQ(t.field("NOITEMS").asFloat(), 4.0);
    EXPECT_EQ(t.field("ITEMSTOCK").asFloat(), 10.0);
    const std::vector<OrderLine> lines = s.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].stockNo, "PEAR7");
    EXPECT_EQ(lines[0].lineItem, "S");

    // The same unknown code typed again receives into that item.
    OrderLineEntry again(s.ctx, LineStatus::Add);
    ASSERT_EQ(typeAndSave(again, {.code = "PEAR7", .ordered = "2", .provided = "2", .price = "1.25"}),
              OrderLineEntry::Saved);
    EXPECT_EQ(s.stock("PEAR7"), 6.0);
}

TEST(OrderLineEntry, OrderValueIsTheSumOfTheLinesInCents)
{
    OrderShop s;
    for (const char* price : {"0.10", "0.20", "0.70"}) {
        OrderLineEntry e(s.ctx, LineStatus::Add);
        ASSERT_EQ(typeAndSave(e, {.code = "WIDGET", .ordered = "1", .price = price}), OrderLineEntry::Saved);
    }
    EXPECT_EQ(s.storedOrder()->ordAmount, 1.0);
    // Editing a line moves the value by the change of its amount.
    const OrderLine first = s.lines()[0];
    OrderLineEntry e(s.ctx, LineStatus::Edit, first);
    ASSERT_EQ(typeAndSave(e, {.code = "WIDGET", .ordered = "3", .price = "0.10", .addTax = false}),
              OrderLineEntry::Saved);
    EXPECT_EQ(e.dOldAmt, 0.10);
    EXPECT_DOUBLE_EQ(s.storedOrder()->ordAmount, 1.20);
}

TEST(OrderLineEntry, WrongNumbersAndZeroTotalsSaveNothing)
{
    struct Case {
        const char* what;
        Typed typed;
        QString message;
    };
    const Case cases[] = {
        {"total of 0", {"WIDGET", "10", "0", "0"}, LineEntryText::NoTotal},
        {"ordered 0", {"WIDGET", "0", "0", "2.00"}, LineEntryText::NoTotal},
        // Regression: the line and order value were saved and the item
        // silently was not.
        {"provided not a number", {"WIDGET", "10", "4x"}, LineEntryText::ProvidedNotANumber},
    };
    for (const Case& c : cases) {
        OrderShop s;
        OrderLineEntry e(s.ctx, LineStatus::Add);
        EXPECT_EQ(typeAndSave(e, c.typed), OrderLineEntry::Refused) << c.what;
        EXPECT_EQ(s.shop.dialogs.texts().last(), c.message) << c.what;
        EXPECT_TRUE(s.lines().empty()) << c.what;
        EXPECT_EQ(s.storedOrder()->ordAmount, 0.0) << c.what;
        EXPECT_EQ(s.stock("WIDGET"), 3.0) << c.what;
    }
}

TEST(OrderLineEntry, NewLinesAreRefusedOnPlacedAndClosedOrders)
{
    OrderShop s;
    s.addOrder("8", "ACME", 1, 0);
    s.ctx.showOrder(*s.storedOrder("8-1"));
    OrderLineEntry e(s.ctx, LineStatus::Add);
    EXPECT_EQ(typeAndSave(e, {"WIDGET", "1"}), OrderLineEntry::Failed);
    EXPECT_TRUE(s.shop.dialogs.texts().last().contains("Cannot add to order.  It has been placed."));
    EXPECT_TRUE(s.lines("8-1").empty());
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 2.0);
}

TEST(OrderLineEntry, DetailItemPromptInMultiItemMode)
{
    OrderShop s;
    s.shop.data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"CLOTHING", 1}});
    s.shop.item(1, "SHIRT", "Shirt", "FRUIT", 4, 10.0, {{"SUPPCODE", "ACME"}, {"HASITEMS", 1}});
    for (const auto& [bar, desc, price] : {std::tuple{"S-RED", "Red shirt", 12.0}, {"S-BLUE", "Blue shirt", 15.0}})
        s.shop.data.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "SHIRT"}, {"ITEMCODE", "SHIRT"},
                                            {"MATCODECOY", "SHIRT-1"}, {"EDITION", "CLSH"}, {"BARCODE", bar},
                                            {"ITEMDESC", desc}, {"ITEMPRICE", price}, {"ITEMSTKD", 5.0}});
    s.ctx = loadOrderContext(s.shop.dataDir(), 1, QString());
    s.ctx.showOrder(s.order);
    ASSERT_TRUE(s.ctx.multiItem);

    OrderLineEntry e(s.ctx, LineStatus::Add);
    e.detailPrompt = [&](const QString& code, const QString& desc) {
        ItemsPrompt prompt(s.shop.dataDir(), 1, code, desc, QDate(2024, 3, 10));
        prompt.FormActivate();
        EXPECT_EQ(prompt.caption(), "Ordering detail items of:  SHIRT Shirt");
        EXPECT_EQ(prompt.details.size(), 2u);
        prompt.quantity = "2";
        EXPECT_TRUE(prompt.orderItem(1));
        return prompt.result;
    };
    e.FormActivate();
    e.codeChanged("SHIRT");
    EXPECT_EQ(e.desc, "Blue shirt");
    EXPECT_EQ(e.retail, "15.00") << "a unit price: 2 pieces at 15.00";
    EXPECT_EQ(e.ordered, "2");
    data::Table t;
    t.open(s.shop.dataDir(), "StkItems.dbf");
    ASSERT_TRUE(t.locate({"BARCODE"}, {"S-BLUE"}));
    EXPECT_EQ(t.field("ITEMSTKD").asFloat(), 3.0);
    EXPECT_EQ(t.field("SOLD").asInteger(), 1);
    EXPECT_EQ(t.field("ITEMOUT").asDate(), QDate(2024, 3, 10));
}

// Regression: an item that could not be written was left alone while the
// line and the order value were saved.
TEST(OrderLineEntry, ItemHeldByAnotherLaneSavesNothing)
{
    OrderShop s;
    brindle::testing::ItemHeldElsewhere held(s.shop.dataDir(), "WIDGET-1");
    OrderLineEntry e(s.ctx, LineStatus::Add);
    e.posting().setLockWait(50);
    EXPECT_EQ(typeAndSave(e, {"WIDGET", "10", "4"}), OrderLineEntry::Failed);
    EXPECT_EQ(held.release(), "done");
    EXPECT_TRUE(s.shop.dialogs.texts().last().startsWith(LineEntryText::SaveFailed));
    EXPECT_TRUE(s.lines().empty());
    EXPECT_EQ(s.storedOrder()->ordAmount, 0.0);
    EXPECT_EQ(s.stock("WIDGET"), 3.0);
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 2.0);
}

TEST(OrderLineEntry, ALineChangedToAnotherItemMovesItsShareAcross)
{
    // Regression: the first item kept the line's whole quantity on order
    // for ever and the new item got only the change of the number ordered.
    OrderShop s;   // WIDGET: 3 on hand, 2 on order; kiwi: 1 on hand, 0 on order
    OrderLineEntry add(s.ctx, LineStatus::Add);
    ASSERT_EQ(typeAndSave(add, {"WIDGET", "10", "0"}), OrderLineEntry::Saved);
    const OrderLine line = s.lines().at(0);
    OrderPosting receiving(s.ctx);
    ASSERT_TRUE(receiving.setProvided(line.recNo, 4).ok);
    ASSERT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 8.0);

    OrderLineEntry edit(s.ctx, LineStatus::Edit, s.lines().at(0));
    ASSERT_EQ(typeAndSave(edit, {"kiwi", "10", "1"}), OrderLineEntry::Saved)
        << edit.lastOutcome().failure.toStdString();
    EXPECT_EQ(s.stock("WIDGET"), 7.0) << "what was received stays on hand";
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 2.0) << "the 6 outstanding left the first item";
    EXPECT_EQ(s.stock("kiwi"), 2.0) << "received now";
    EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 5.0) << "10 ordered less the 5 received";
    EXPECT_EQ(s.lines().at(0).ordProv, 5.0);

    OrderPosting posting(s.ctx);
    ASSERT_TRUE(posting.deleteLine(line.recNo).ok);
    EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 0.0);
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 2.0);
}

// Fault caught: a line of 0 or less moved on order when added or deleted
// but on hand when edited, so add, edit and delete left the item changed.
TEST(OrderLineEntry, AddEditAndDeleteOfALineWithNothingReceivedLeaveTheItemAsItWas)
{
    const std::vector<QStringList> runs = {
        {"-2", "-3"}, {"10", "-2"}, {"-2", "10"}, {"10", "4"}, {"5", "-1", "7", "-4"},
    };
    for (const QStringList& numbers : runs) {
        SCOPED_TRACE(numbers.join(" -> ").toStdString());
        OrderShop s;   // WIDGET: 3 on hand, 2 on order
        OrderLineEntry add(s.ctx, LineStatus::Add);
        ASSERT_EQ(typeAndSave(add, {"WIDGET", numbers.front(), "0"}), OrderLineEntry::Saved)
            << add.lastOutcome().failure.toStdString();
        for (qsizetype i = 1; i < numbers.size(); ++i) {
            OrderLineEntry edit(s.ctx, LineStatus::Edit, s.lines().at(0));
            ASSERT_EQ(typeAndSave(edit, {"WIDGET", numbers[i], "0"}), OrderLineEntry::Saved)
                << edit.lastOutcome().failure.toStdString();
            EXPECT_EQ(s.stock("WIDGET"), 3.0) << numbers[i].toStdString();
            EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 2.0 + numbers[i].toDouble()) << numbers[i].toStdString();
        }
        ASSERT_TRUE(OrderPosting(s.ctx).deleteLine(s.lines().at(0).recNo).ok);
        EXPECT_EQ(s.stock("WIDGET"), 3.0);
        EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 2.0);
    }
}

// Fault caught: a line whose own item can no longer be found, changed to
// another item, left that item's on order as it was.
TEST(OrderLineEntry, ALineWhoseItemIsGoneMovesItsShareToTheNewItem)
{
    OrderShop s;   // kiwi: 1 on hand, 0 on order
    OrderLineEntry add(s.ctx, LineStatus::Add);
    ASSERT_EQ(typeAndSave(add, {"WIDGET", "10", "0"}), OrderLineEntry::Saved);
    {
        data::Table t;
        t.open(s.shop.dataDir(), "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {"WIDGET-1"}));
        t.deleteRecord();   // another lane deletes the item
    }
    OrderLineEntry edit(s.ctx, LineStatus::Edit, s.lines().at(0));
    // The line knows its item was deleted: nothing to ask.
    ASSERT_EQ(typeAndSave(edit, {"kiwi", "10", "0"}), OrderLineEntry::Saved) << edit.lastOutcome().failure.toStdString();
    EXPECT_TRUE(s.shop.dialogs.texts().isEmpty()) << s.shop.dialogs.texts().join("\n").toStdString();
    EXPECT_EQ(s.stock("kiwi"), 1.0);
    EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 10.0);
    ASSERT_TRUE(OrderPosting(s.ctx).deleteLine(s.lines().at(0).recNo).ok);
    EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 0.0);
}

TEST(OrderLineEntry, AChangeOfItemThatCannotBeWrittenLeavesBothItems)
{
    OrderShop s;
    OrderLineEntry add(s.ctx, LineStatus::Add);
    ASSERT_EQ(typeAndSave(add, {"WIDGET", "10", "0"}), OrderLineEntry::Saved);
    brindle::testing::ItemHeldElsewhere held(s.shop.dataDir(), "kiwi-1");
    OrderLineEntry edit(s.ctx, LineStatus::Edit, s.lines().at(0));
    edit.posting().setLockWait(50);
    EXPECT_EQ(typeAndSave(edit, {"kiwi", "10", "1"}), OrderLineEntry::Failed);
    EXPECT_EQ(held.release(), "done");
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 12.0) << "the first item's share was put back";
    EXPECT_EQ(s.stock("kiwi"), 1.0);
    EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 0.0);
    EXPECT_EQ(s.lines().at(0).stockNo, "WIDGET");
}

// The first line's code set to what an earlier build stored: the code as
// typed (a bar code or supplier's code), not its item's own code.
void keyLineAsBefore(OrderShop& s, const QString& typed)
{
    data::Table t;
    t.open(s.shop.dataDir(), kOrderLineTable);
    t.goTo(s.lines().at(0).recNo);
    t.editRow([&](data::Table& r) {
        r.field("STOCKNO").setString(typed);
        // An earlier build kept no identity of the line's item.
        r.field("ITEMUID").setString(QString());
        r.field("ITEMKEY").setString(QString());
    });
}

// An item's column changed as the item editor writes it.
void setItemColumn(OrderShop& s, const QString& matCodeCoy, const char* column, const QString& value)
{
    data::Table t;
    t.open(s.shop.dataDir(), "Materials.DBF");
    ASSERT_TRUE(t.locate({"MATCODECOY"}, {matCodeCoy}));
    t.editRow([&](data::Table& r) { r.field(column).setString(value); });
}

// Regression: a line saved by the supplier's code (W-77) was looked up by
// code or bar code only when deleted or received in full: its 10 units
// stayed on order for ever, and "Fullfilled" could not find its item.
TEST(OrderLineEntry, EveryStepOnALineFindsTheItemItWasSavedBy)
{
    struct Road {
        const char* what;
        std::function<bool(OrderPosting&, uint32_t)> step;
        double onHand, onOrder;   // WIDGET: 3 on hand, 2 on order before the line
    };
    const Road roads[] = {
        {"delete the line", [](OrderPosting& p, uint32_t rec) { return p.deleteLine(rec).ok; }, 3, 2},
        {"delete the order", [](OrderPosting& p, uint32_t) { return p.deleteOrder().ok; }, 3, 2},
        {"Selected: 4 received", [](OrderPosting& p, uint32_t rec) { return p.setProvided(rec, 4).ok; }, 7, 8},
        {"All received", [](OrderPosting& p, uint32_t rec) { return p.receiveAll(rec).ok; }, 13, 2},
        {"Fullfilled", [](OrderPosting& p, uint32_t) { return p.fulfilOrder().ok; }, 13, 2},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        OrderShop s;
        OrderLineEntry add(s.ctx, LineStatus::Add);
        ASSERT_EQ(typeAndSave(add, {"W-77", "10", "0"}), OrderLineEntry::Saved);
        ASSERT_EQ(s.lines().at(0).stockNo, "WIDGET") << "the item's own code is stored";
        ASSERT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 12.0);
        OrderPosting posting(s.ctx);
        EXPECT_TRUE(road.step(posting, s.lines().at(0).recNo));
        EXPECT_EQ(s.stock("WIDGET"), road.onHand);
        EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), road.onOrder);
    }
}

// Regression: a line whose item could not be found was deleted without a
// word, its number left on order where no order holds it.
TEST(OrderLineEntry, ALineWhoseItemCannotBeFoundIsKeptAndThePersonTold)
{
    OrderShop s;
    OrderLineEntry add(s.ctx, LineStatus::Add);
    ASSERT_EQ(typeAndSave(add, {"W-77", "10", "0"}), OrderLineEntry::Saved);
    keyLineAsBefore(s, "W-77");
    {
        data::Table t;
        t.open(s.shop.dataDir(), "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {"WIDGET-1"}));
        t.editRow([](data::Table& r) { r.field("BUSCODE").setString("W-78"); });   // the supplier renumbered it
    }
    StockOrderScreen screen(s.shop.dataDir(), {.iCoyCode = 1});
    screen.FormActivate();
    EXPECT_FALSE(screen.deleteLine());
    ASSERT_EQ(s.shop.dialogs.texts().size(), 1);
    EXPECT_TRUE(s.shop.dialogs.texts().at(0).contains("W-77")) << s.shop.dialogs.texts().at(0).toStdString();
    EXPECT_EQ(s.lines().size(), 1u);
    EXPECT_FALSE(OrderPosting(s.ctx).deleteOrder().ok);
    EXPECT_TRUE(s.storedOrder());
    EXPECT_EQ(s.lines().size(), 1u);
    EXPECT_FALSE(OrderPosting(s.ctx).setProvided(s.lines().at(0).recNo, 4).ok);
    EXPECT_EQ(s.lines().at(0).ordProv, 0.0);
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 12.0) << "the line's share stays where it was put";
}

// Regression: a line typed as WIDGET's supplier's code (or bar code), whose
// item was given another such code, could not be received; corrected to the
// new code it was saved as a line moved from no item to WIDGET: 22 on order,
// and 12 left for good after the full receipt.
TEST(OrderLineEntry, ALineKeepsItsItemWhenTheCodeItWasTypedAsChanges)
{
    struct Case {
        const char* typed;
        const char* column;     // the item's column changed in the item editor
        const char* newCode;
        bool keyedAsBefore;     // the line stored by an earlier build, keyed by the code typed
    };
    const Case cases[] = {
        {"W-77", "BUSCODE", "W-78", false}, {"9411", "BARCODE", "9412", false},
        {"W-77", "BUSCODE", "W-78", true},  {"9411", "BARCODE", "9412", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.keyedAsBefore ? ", keyed as typed" : ""));
        OrderShop s;   // WIDGET: 3 on hand, 2 on order
        OrderLineEntry add(s.ctx, LineStatus::Add);
        ASSERT_EQ(typeAndSave(add, {c.typed, "10", "0"}), OrderLineEntry::Saved);
        if (c.keyedAsBefore)
            keyLineAsBefore(s, c.typed);
        setItemColumn(s, "WIDGET-1", c.column, c.newCode);
        ASSERT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 12.0);

        OrderLineEntry edit(s.ctx, LineStatus::Edit, s.lines().at(0));
        if (c.keyedAsBefore)   // only the person can tell where the line's 10 sit
            s.shop.dialogs.answer(platform::Answer::Yes, LineEntryText::FormerItemFound.arg(c.typed, "WIDGET", "Widget"));
        ASSERT_EQ(typeAndSave(edit, {c.newCode, "10", "0"}), OrderLineEntry::Saved)
            << edit.lastOutcome().failure.toStdString();
        EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 12.0) << "the line's 10 were on WIDGET already";
        EXPECT_EQ(s.lines().at(0).stockNo, "WIDGET");
        ASSERT_TRUE(OrderPosting(s.ctx).fulfilOrder().ok);
        EXPECT_EQ(s.stock("WIDGET"), 13.0);
        EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 2.0) << "only other orders' units stay on order";
        EXPECT_TRUE(s.shop.dialogs.scriptDone());
    }
}

// Regression: another item given the bar code W-77 (the item editor checks
// bar codes only against bar codes), or coded W-77, took the receipts of a
// line typed as WIDGET's supplier's code W-77; WIDGET kept 12 on order.
TEST(OrderLineEntry, EveryStepMovesTheItemTheLineWasSavedAgainst)
{
    struct Road {
        const char* what;
        std::function<bool(OrderPosting&, uint32_t)> step;
        double onHand, onOrder;   // WIDGET afterwards: 3 on hand, 12 on order before
    };
    const Road roads[] = {
        {"delete the line", [](OrderPosting& p, uint32_t rec) { return p.deleteLine(rec).ok; }, 3, 2},
        {"Selected: 4 received", [](OrderPosting& p, uint32_t rec) { return p.setProvided(rec, 4).ok; }, 7, 8},
        {"All received", [](OrderPosting& p, uint32_t rec) { return p.receiveAll(rec).ok; }, 13, 2},
        {"Fullfilled", [](OrderPosting& p, uint32_t) { return p.fulfilOrder().ok; }, 13, 2},
    };
    struct Thief {
        const char* what;
        const char* code;
        brindle::testing::Row columns;
    };
    const Thief thieves[] = {
        {"another item's bar code is W-77", "GADGET", {{"SUPPCODE", "ACME"}, {"BARCODE", "W-77"}}},
        {"another item is coded W-77", "W-77", {{"SUPPCODE", "ACME"}}},
    };
    for (const Thief& thief : thieves)
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(thief.what) + ", " + road.what);
            OrderShop s;
            OrderLineEntry add(s.ctx, LineStatus::Add);
            ASSERT_EQ(typeAndSave(add, {"W-77", "10", "0"}), OrderLineEntry::Saved);
            s.shop.item(1, thief.code, "Gadget", "FRUIT", 1, 1.00, thief.columns);
            OrderPosting posting(s.ctx);
            EXPECT_TRUE(road.step(posting, s.lines().at(0).recNo));
            EXPECT_EQ(s.stock("WIDGET"), road.onHand);
            EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), road.onOrder);
            EXPECT_EQ(s.stock(thief.code), 1.0) << "the other item is not touched";
            EXPECT_EQ(s.stock(thief.code, "ITEMSTOCK"), 0.0);
        }
}

// A line an earlier build keyed by the code typed, which now names two
// items: every step is refused naming both, and nothing moves.
TEST(OrderLineEntry, ALineKeyedByACodeTwoItemsHoldIsRefusedNamingBoth)
{
    OrderShop s;
    OrderLineEntry add(s.ctx, LineStatus::Add);
    ASSERT_EQ(typeAndSave(add, {"W-77", "10", "0"}), OrderLineEntry::Saved);
    keyLineAsBefore(s, "W-77");
    s.shop.item(1, "GADGET", "Gadget", "FRUIT", 1, 1.00, {{"SUPPCODE", "ACME"}, {"BARCODE", "W-77"}});
    const uint32_t rec = s.lines().at(0).recNo;
    const std::vector<std::pair<const char*, std::function<QString(OrderPosting&)>>> steps = {
        {"delete the line", [&](OrderPosting& p) { return p.deleteLine(rec).failure; }},
        {"delete the order", [&](OrderPosting& p) { return p.deleteOrder().failure; }},
        {"Selected", [&](OrderPosting& p) { return p.setProvided(rec, 4).failure; }},
        {"All", [&](OrderPosting& p) { return p.receiveAll(rec).failure; }},
        {"Fullfilled", [&](OrderPosting& p) { return p.fulfilOrder().failure; }},
    };
    for (const auto& [what, step] : steps) {
        OrderPosting posting(s.ctx);
        const QString why = step(posting);
        EXPECT_TRUE(why.contains("WIDGET") && why.contains("GADGET")) << what << ": " << why.toStdString();
    }
    EXPECT_EQ(s.lines().size(), 1u);
    EXPECT_EQ(s.lines().at(0).ordProv, 0.0);
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 12.0);
    EXPECT_EQ(s.stock("GADGET", "ITEMSTOCK"), 0.0);
    EXPECT_EQ(s.stock("GADGET"), 1.0);

    // Corrected on the line screen to the item the person says it was.
    OrderLineEntry edit(s.ctx, LineStatus::Edit, s.lines().at(0));
    s.shop.dialogs.answer(platform::Answer::Yes, LineEntryText::FormerItemOfSeveral.arg("W-77", "WIDGET", "Widget"));
    ASSERT_EQ(typeAndSave(edit, {"WIDGET", "10", "0"}), OrderLineEntry::Saved)
        << edit.lastOutcome().failure.toStdString();
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 12.0);
    ASSERT_TRUE(OrderPosting(s.ctx).fulfilOrder().ok);
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 2.0);
    EXPECT_EQ(s.stock("GADGET", "ITEMSTOCK"), 0.0);
}

// Regression: a line an earlier build keyed by WIDGET's supplier's code or
// bar code took another item coded the same (the item code looked up
// first) for its own: every step moved that item, WIDGET kept 12 on order.
TEST(OrderLineEntry, ALineKeyedByACodeAnotherItemIsCodedIsRefusedNamingBoth)
{
    for (const char* typed : {"W-77", "9411"}) {
        SCOPED_TRACE(typed);
        const std::vector<std::pair<const char*, std::function<QString(OrderPosting&, uint32_t)>>> steps = {
            {"delete the line", [](OrderPosting& p, uint32_t rec) { return p.deleteLine(rec).failure; }},
            {"Selected", [](OrderPosting& p, uint32_t rec) { return p.setProvided(rec, 4).failure; }},
            {"All", [](OrderPosting& p, uint32_t rec) { return p.receiveAll(rec).failure; }},
            {"Fullfilled", [](OrderPosting& p, uint32_t) { return p.fulfilOrder().failure; }},
        };
        for (const auto& [what, step] : steps) {
            SCOPED_TRACE(what);
            OrderShop s;   // WIDGET: 3 on hand, 2 on order elsewhere
            OrderLineEntry add(s.ctx, LineStatus::Add);
            ASSERT_EQ(typeAndSave(add, {typed, "10", "0"}), OrderLineEntry::Saved);
            keyLineAsBefore(s, typed);
            s.shop.item(1, typed, "Gadget", "FRUIT", 1, 1.00, {{"SUPPCODE", "ACME"}});
            OrderPosting posting(s.ctx);
            const QString why = step(posting, s.lines().at(0).recNo);
            EXPECT_TRUE(why.contains("WIDGET") && why.contains(typed)) << why.toStdString();
            EXPECT_EQ(s.lines().size(), 1u);
            EXPECT_EQ(s.stock("WIDGET"), 3.0);
            EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 12.0) << "2 elsewhere and the line's 10";
            EXPECT_EQ(s.stock(typed), 1.0) << "the other item is not touched";
            EXPECT_EQ(s.stock(typed, "ITEMSTOCK"), 0.0);
        }
    }
}

// Regression: 15 received against a line of 10 took 15 off on order, 5 of
// them other orders' units (on order -3 by "Selected", 0 on the line
// screen), and deleting the line left it so.
TEST(OrderLineEntry, ReceivingMoreThanTheLineOrderedTakesOnlyItsShareOffOnOrder)
{
    struct Road {
        const char* what;
        std::function<bool(OrderShop&)> receive15;
    };
    const Road roads[] = {
        {"Selected", [](OrderShop& s) { return OrderPosting(s.ctx).setProvided(s.lines().at(0).recNo, 15).ok; }},
        {"line screen",
         [](OrderShop& s) {
             OrderLineEntry edit(s.ctx, LineStatus::Edit, s.lines().at(0));
             return typeAndSave(edit, {"WIDGET", "10", "15"}) == OrderLineEntry::Saved;
         }},
        {"Selected 6, then the line screen 9",
         [](OrderShop& s) {
             if (!OrderPosting(s.ctx).setProvided(s.lines().at(0).recNo, 6).ok)
                 return false;
             OrderLineEntry edit(s.ctx, LineStatus::Edit, s.lines().at(0));
             return typeAndSave(edit, {"WIDGET", "10", "9"}) == OrderLineEntry::Saved;
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        OrderShop s;   // WIDGET: 3 on hand, 2 on order elsewhere
        OrderLineEntry add(s.ctx, LineStatus::Add);
        ASSERT_EQ(typeAndSave(add, {"WIDGET", "10", "0"}), OrderLineEntry::Saved);
        ASSERT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 12.0);
        ASSERT_TRUE(road.receive15(s));
        EXPECT_EQ(s.stock("WIDGET"), 18.0);
        EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 2.0);
        ASSERT_TRUE(OrderPosting(s.ctx).deleteLine(s.lines().at(0).recNo).ok);
        EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 2.0);
    }
    OrderShop s;
    OrderLineEntry add(s.ctx, LineStatus::Add);
    ASSERT_EQ(typeAndSave(add, {"WIDGET", "10", "15"}), OrderLineEntry::Saved) << "a new line received beyond";
    EXPECT_EQ(s.stock("WIDGET"), 18.0);
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 2.0);
}

// Regression: a receipt taken back by "Selected" (15 of 10, or all 10,
// corrected to 4) put the line's outstanding 6 back on order only while the
// item had some on order: an item with none left stayed at 0, and the
// line's 6 were never on order again.
TEST(OrderLineEntry, AReceiptTakenBackPutsTheLinesShareBackOnOrder)
{
    for (const double first : {10.0, 15.0}) {
        SCOPED_TRACE(first);
        OrderShop s;   // kiwi: 1 on hand, none on order
        OrderLineEntry add(s.ctx, LineStatus::Add);
        ASSERT_EQ(typeAndSave(add, {"kiwi", "10", "0"}), OrderLineEntry::Saved);
        const uint32_t rec = s.lines().at(0).recNo;
        ASSERT_TRUE(OrderPosting(s.ctx).setProvided(rec, first).ok);
        ASSERT_EQ(s.stock("kiwi", "ITEMSTOCK"), 0.0);
        ASSERT_TRUE(OrderPosting(s.ctx).setProvided(rec, 4).ok);
        EXPECT_EQ(s.stock("kiwi"), 5.0);
        EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 6.0) << "the line's 10 less the 4 received";
        ASSERT_TRUE(OrderPosting(s.ctx).fulfilOrder().ok);
        EXPECT_EQ(s.stock("kiwi"), 11.0);
        EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 0.0);
    }
}

} // namespace order_lines_test
