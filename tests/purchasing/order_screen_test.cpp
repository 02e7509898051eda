// The supplier order screen without widgets: the controls of each mode, the
// header's add, save, cancel and delete, and the line guards.
#include "data/Table.h"
#include "order_shop_fixture.h"
#include "purchasing/OrderFulfilment.h"
#include "purchasing/OrderScreen.h"
#include "purchasing/SupplierInvoices.h"

#include <gtest/gtest.h>

namespace order_screen_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::OrderShop;
using platform::Answer;

// Each row of the table compares the whole OrderControls value, so a control that is on when it
// should be off fails as surely as a missing one. A closed order loses only the fulfilment
// buttons, and a missing ledger only the operations. The last row shows that neither matters while
// a header is being entered.
TEST(OrderScreenModes, ControlsOfEachMode)
{
    OrderControls browsing;
    browsing.find = browsing.add = browsing.edit = browsing.remove = browsing.print = true;
    browsing.navigators = browsing.grid = browsing.details = browsing.operations = browsing.fulfilment = true;
    // The variants are copies with one flag cleared, so they have to be taken after browsing is
    // completely filled in.
    OrderControls browsingClosed = browsing;
    browsingClosed.fulfilment = false;
    OrderControls noLedger = browsing;
    noLedger.operations = false;
    // Only these three are set; the rest keep their defaults, which is how the test demands that
    // lists, navigation and line work stay off during entry.
    OrderControls entering;
    entering.orderGroup = entering.save = entering.cancel = true;

    struct Case {
        OrderMode mode;
        bool closed;
        bool ledger;
        OrderControls expected;
    };
    const Case cases[] = {
        {OrderMode::Browsing, false, true, browsing},
        {OrderMode::Browsing, true, true, browsingClosed},
        {OrderMode::Browsing, false, false, noLedger},
        {OrderMode::Adding, false, true, entering},
        {OrderMode::Editing, true, true, entering},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orderControls(c.mode, c.closed, c.ledger), c.expected) << int(c.mode) << c.closed << c.ledger;
    EXPECT_TRUE(lineKeysAct(OrderMode::Browsing));
    EXPECT_FALSE(lineKeysAct(OrderMode::Adding));
    EXPECT_FALSE(lineKeysAct(OrderMode::Editing));
}

TEST(OrderScreen, ListsSupplierOrdersOnlyAndShowsTheFirst)
{
    // The fixture already holds order 7 of ACME, so with order 9 of BETA there are two supplier
    // orders to list. Order 10 carries a client code and no supplier code, and goes into the same
    // table to prove it is filtered out.
    OrderShop s;
    s.addOrder("9", "BETA");
    purchasing::SupplierOrder client;
    client.coyCode = "1";
    client.orderNo = "10";
    client.ordCoyNo = "10-1";
    client.cliCode = "C1";
    SupplierOrders(s.shop.dataDir(), 1).appendOrder(client);
    // The helper also raises the stored order value, from 0 to 20, which is where the "20.00"
    // expected below comes from.
    s.addLine("WIDGET", 10, 0, 20);

    StockOrderScreen screen(s.shop.dataDir(), {.iCoyCode = 1});
    ASSERT_TRUE(screen.FormActivate());
    EXPECT_EQ(screen.caption, "Maintaining stock orders for :  Corner Shop");
    ASSERT_EQ(screen.orders.size(), 2u) << "the client order is not listed";
    EXPECT_EQ(screen.numberBox, "7");
    EXPECT_EQ(screen.suppName, "Acme Wholesale");
    EXPECT_EQ(screen.valueBox, "20.00");
    EXPECT_EQ(screen.lines.size(), 1u);
    screen.next();
    EXPECT_EQ(screen.numberBox, "9");
    EXPECT_TRUE(screen.lines.empty());
    EXPECT_FALSE(screen.invoiceAvailable) << "no ledger table in the folder";

    // With a supplier code in the arguments the list narrows to that supplier: order 7 drops out
    // and order 9 becomes the first shown.
    StockOrderScreen beta(s.shop.dataDir(), {.iCoyCode = 1, .sSuppCode = "BETA"});
    beta.FormActivate();
    ASSERT_EQ(beta.orders.size(), 1u);
    EXPECT_EQ(beta.numberBox, "9");
}

TEST(OrderScreen, InvoiceCreatedOnlyByAnInvoiceOfTheSameCompany)
{
    // Regression: another company's invoice made from its own order 7
    // marked this company's order 7 invoiced, so it could not be invoiced.
    OrderShop s;
    // Both calls store the same order link, "7"; only the company number and the keys built with
    // it differ. A match on the link alone would therefore confuse the two companies.
    const auto invoiceFromOrder7 = [&](int coy) {
        SupplierInvoice inv;
        inv.coyCode = QString::number(coy);
        inv.invoiceNo = QStringLiteral("INV-%1").arg(coy);
        inv.suppCode = "ACME";
        inv.suppCoy = QStringLiteral("%1-ACME").arg(coy);
        inv.invSupLnk = "7";
        inv.invSupCoy = invoiceKey(inv.invoiceNo, "ACME", coy);
        inv.desc = "Invoice for order:  7";
        SupplierInvoices(s.shop.dataDir()).appendInvoice(inv);
    };
    invoiceFromOrder7(2);
    StockOrderScreen screen(s.shop.dataDir(), {.iCoyCode = 1});
    ASSERT_TRUE(screen.FormActivate());
    ASSERT_EQ(screen.numberBox, "7");
    EXPECT_FALSE(screen.invoicedBox);
    EXPECT_FALSE(screen.bInvoiced);

    invoiceFromOrder7(1);
    // The second invoice is written straight to the table behind the open screen, so the current
    // order has to be shown again before the boxes can reflect it.
    screen.showCurrent();
    EXPECT_TRUE(screen.invoicedBox);
    EXPECT_TRUE(screen.bInvoiced);
}

TEST(OrderScreen, AddTakesANumberAndSaveNeedsASupplier)
{
    OrderShop s;
    StockOrderScreen screen(s.shop.dataDir(), {.iCoyCode = 1});
    screen.FormActivate();
    screen.add();
    EXPECT_EQ(screen.mode(), OrderMode::Adding);
    // The new number is 1 although order 7 exists, so it is not taken as the highest stored number
    // plus one. The date is that of the fixture's fake clock.
    EXPECT_EQ(screen.numberBox, "1");
    EXPECT_EQ(screen.dateBox, QDate(2024, 3, 10));
    EXPECT_FALSE(screen.linesVisible);
    // One refused save leaves two messages, the reason first and the general failure after it.
    EXPECT_FALSE(screen.save());
    EXPECT_EQ(s.shop.dialogs.texts(), (QStringList{OrderScreenText::SelectSupplier, OrderScreenText::SaveFailed}));

    screen.supplierChanged("NOPE");
    EXPECT_EQ(screen.suppName, OrderScreenText::UnknownSupplier);
    EXPECT_FALSE(screen.saveEnabled);
    // KIWI is the fixture's GST-registered supplier, so choosing it must also carry the flag into
    // the context that the line screen works from.
    screen.supplierChanged("KIWI");
    EXPECT_TRUE(screen.saveEnabled);
    EXPECT_TRUE(screen.ctx.supplierGst);
    screen.descBox = "Weekly fruit";
    ASSERT_TRUE(screen.save());
    EXPECT_EQ(screen.mode(), OrderMode::Browsing);
    EXPECT_EQ(screen.numberBox, "1");
    const std::optional<SupplierOrder> stored = s.storedOrder("1-1");
    ASSERT_TRUE(stored);
    // The leading 1 here is the order number, not the company: order 7 of ACME would give
    // "7-ACME". In "1-1" above, the order number comes first and the company second.
    EXPECT_EQ(stored->ordSupNo, "1-KIWI");
    EXPECT_EQ(stored->desc, "Weekly fruit");
    EXPECT_EQ(stored->sent, 0);
    EXPECT_EQ(screen.ctx.ordCoyNo, "1-1");

    // A cancelled add keeps its number used.
    screen.add();
    EXPECT_EQ(screen.numberBox, "2");
    screen.cancel();
    // Cancelling returns to order 1, the one on show before the add.
    EXPECT_EQ(screen.numberBox, "1");
    screen.add();
    EXPECT_EQ(screen.numberBox, "3");
}

TEST(OrderScreen, HeaderEditKeepsTheOrderValueOfTheLines)
{
    OrderShop s;
    s.addLine("WIDGET", 10, 0, 20);
    StockOrderScreen screen(s.shop.dataDir(), {.iCoyCode = 1});
    screen.FormActivate();
    screen.edit();
    ASSERT_EQ(screen.mode(), OrderMode::Editing);
    screen.valueBox = "0.00";   // what the screen showed before another lane's line
    // This line is stored after editing began, so the screen's value is out of date twice over:
    // the box says 0.00 while the table holds 20 + 5.
    s.addLine("kiwi", 1, 0, 5);
    screen.placedBox = true;
    ASSERT_TRUE(screen.save());
    // Saving the header must leave the stored 25 alone and still write the placed flag. Writing
    // the box back would wipe out the amounts of both lines.
    EXPECT_EQ(s.storedOrder()->ordAmount, 25.0);
    EXPECT_TRUE(s.storedOrder()->placed());
}

TEST(OrderScreen, GuardsOfClosedAndPlacedOrders)
{
    OrderShop s;
    // The last two arguments are sent and status, both 1: a placed order that is also closed.
    s.addOrder("8", "ACME", 1, 1);
    StockOrderScreen screen(s.shop.dataDir(), {.iCoyCode = 1, .sStkOrder = "8"});
    screen.FormActivate();
    EXPECT_EQ(screen.numberBox, "8");
    EXPECT_FALSE(screen.controls().fulfilment);
    screen.edit();
    EXPECT_EQ(screen.mode(), OrderMode::Browsing);
    EXPECT_FALSE(screen.canAddLine());
    EXPECT_FALSE(screen.canEditLine());
    EXPECT_FALSE(screen.deleteLine());
    // Each refused call leaves one message, in call order. Order 8 has no lines, and for a line
    // edit that is reported rather than the order being closed.
    EXPECT_EQ(s.shop.dialogs.texts(), (QStringList{OrderScreenText::ClosedNoEdit, OrderScreenText::ClosedNoAdd,
                                                   OrderScreenText::NoLinesToEdit, OrderScreenText::NothingToDelete}));

    screen.numberChanged("7");
    s.addLine("WIDGET", 10, 0, 20);
    // The line was added behind the screen, so the order is shown again first; canEditLine refuses
    // when the screen has no line.
    screen.showCurrent();
    EXPECT_TRUE(screen.canAddLine());
    EXPECT_EQ(screen.lineCaption, "Adding order line for order: 7");
    EXPECT_TRUE(screen.canEditLine());
    EXPECT_EQ(screen.lineCaption, "Editing order line for order: 7");
}

TEST(OrderScreen, DeletingAPlacedOrderAsksFirst)
{
    OrderShop s;
    // Sent is 1 and status 0, so the order is placed but still open; being placed is what brings
    // up the question.
    s.addOrder("8", "ACME", 1, 0);
    StockOrderScreen screen(s.shop.dataDir(), {.iCoyCode = 1, .sStkOrder = "8"});
    screen.FormActivate();
    // The answer is scripted before the call that asks. No must leave the stored order in place,
    // and Yes removes it and moves the screen to order 7.
    s.shop.dialogs.answer(Answer::No, OrderScreenText::AskDelete);
    EXPECT_FALSE(screen.deleteOrder());
    EXPECT_TRUE(s.storedOrder("8-1"));
    s.shop.dialogs.answer(Answer::Yes, OrderScreenText::AskDelete);
    EXPECT_TRUE(screen.deleteOrder());
    EXPECT_FALSE(s.storedOrder("8-1"));
    EXPECT_EQ(screen.numberBox, "7");

    // An open order without received lines goes without a question.
    EXPECT_TRUE(screen.deleteOrder());
    EXPECT_TRUE(screen.orders.empty());
    EXPECT_TRUE(screen.numberBox.isEmpty());
}

TEST(OrderScreen, FullfilledClosesTheOrderShown)
{
    OrderShop s;
    s.addLine("WIDGET", 10, 0, 20);
    StockOrderScreen screen(s.shop.dataDir(), {.iCoyCode = 1});
    screen.FormActivate();
    s.shop.dialogs.answer(Answer::Yes, FulfilmentText::Confirm);
    EXPECT_TRUE(screen.fullfilled());
    EXPECT_TRUE(screen.closedBox);
    // The order began with sent at 0, so fulfilling it marks it placed as well as closed.
    EXPECT_TRUE(screen.placedBox);
    EXPECT_FALSE(screen.controls().fulfilment);
    // None of the 10 ordered had been received, so all 10 are now. The screen reloads its lines
    // itself; the test does not call showCurrent.
    EXPECT_EQ(screen.lines[0].ordProv, 10.0);
}

} // namespace order_screen_test
