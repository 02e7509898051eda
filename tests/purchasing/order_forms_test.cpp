// The supplier order screens through their widgets: opened from the stock
// hub, a line added and received with the keys, and "Selected".
#include "order_shop_fixture.h"
#include "purchasing/OrderFulfilment.h"
#include "purchasing/OrderScreen.h"
#include "purchasing/forms/PurchasingScreens.h"
#include "purchasing/forms/StockOrderForms.h"
#include "stock/StockHub.h"
#include "stock/forms/StockHubForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace order_forms_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::OrderShop;

// Two dialogs are nested here: the hub's handler clicks "Supplier orders", and the order screen's
// handler runs inside that click.
TEST(OrderForms, HubOpensTheOrderScreenWithInventoryOff)
{
    OrderShop s;
    installPurchasingScreens(s.shop.dataDir());
    s.shop.dialogs.onModal(
        [&](QDialog& hub) {
            // The inner handler is registered before the click, because the click does not return
            // until the order screen has closed.
            s.shop.dialogs.onModal(
                [&](QDialog& d) {
                    auto& f = static_cast<TStockOrderForm&>(d);
                    EXPECT_EQ(f.windowTitle(), "Maintaining stock orders for :  Corner Shop");
                    EXPECT_EQ(f.NumberEdit->text(), "7");
                    EXPECT_EQ(f.SuppNameLabel->text(), "Acme Wholesale");
                    // This button leads to the stock hub, which is already open beneath this
                    // screen.
                    EXPECT_FALSE(f.InventoryButton->isEnabled());
                    EXPECT_FALSE(f.OrderGroup->isEnabled());
                    EXPECT_TRUE(f.FulfilmentGroup->isEnabled());
                    // Add turns the screen from viewing to entering: the order's boxes open, but
                    // its lines stay closed until the header is saved and has a number to hang
                    // them on.
                    f.AddButton->click();
                    EXPECT_TRUE(f.OrderGroup->isEnabled());
                    EXPECT_FALSE(f.DetailsGroup->isEnabled());
                    EXPECT_FALSE(f.SaveButton->isEnabled()) << "no supplier yet";
                    QTest::keyClicks(f.SuppCodeEdit, "BETA");
                    EXPECT_EQ(f.SuppNameLabel->text(), "Beta Foods");
                    EXPECT_TRUE(f.SaveButton->isEnabled());
                    f.SaveButton->click();
                    // The new order is 1 although order 7 exists: the number comes from the
                    // company's counter, not from the highest order on file.
                    EXPECT_EQ(f.NumberEdit->text(), "1");
                    EXPECT_TRUE(f.DetailsGroup->isEnabled());
                    return int(QDialog::Rejected);
                },
                "brindle::purchasing::TStockOrderForm");
            hub.findChild<QPushButton*>(QStringLiteral("Supplier orders"))->click();
            return int(QDialog::Rejected);
        },
        "brindle::stock::forms::TMaterialsForm");
    stock::StockHubRequest request;
    request.iCoyCode = 1;
    stock::forms::runStockHub(s.shop.dataDir(), request, nullptr);
    removePurchasingScreens();
    // The key is the order number and then the company, and finding it shows that Save stored the
    // header.
    EXPECT_TRUE(s.storedOrder("1-1"));
}

// Regression: typing a code of another supplier gave its warning at the key
// press that completed it, and the warning, closing, took the focus back to
// the code box, so the number typed next replaced the code.  The refusal is
// told once the code is finished, and the focus stays where the person is.
TEST(OrderForms, ATypedCodeOfAnotherSupplierIsRefusedWhenFinished)
{
    OrderShop s;
    TStockOrderForm form(s.shop.dataDir(), {.iCoyCode = 1});
    form.show();
    // The handler has to be in place before the F10 at the end of the test, since that key press
    // opens the line dialog and returns only when it closes.
    s.shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& line = static_cast<TSuppOrderDetailForm&>(d);
            QTest::keyClicks(line.CodeEdit, "OTHERS");
            EXPECT_TRUE(s.shop.dialogs.texts().isEmpty()) << "no message while the code is typed";
            // The code is not accepted even while no message is given: Save stays off, so an
            // unsuitable line cannot be stored before the code is finished.
            EXPECT_FALSE(line.SaveButton->isEnabled());
            QTest::keyClick(line.CodeEdit, Qt::Key_Return);
            EXPECT_EQ(s.shop.dialogs.texts(), QStringList{LineEntryText::NotForSupplier});
            EXPECT_EQ(s.shop.dialogs.beeps(), 1);
            // A second Return on the unchanged code must not repeat the warning.
            QTest::keyClick(line.CodeEdit, Qt::Key_Return);
            EXPECT_EQ(s.shop.dialogs.texts().size(), 1) << "told once";
            EXPECT_EQ(line.CodeEdit->text(), "OTHERS");

            // A code set without key presses (an assistive client) is looked up too.
            s.shop.dialogs.clearRecord();
            line.CodeEdit->setText("WIDGET");
            EXPECT_EQ(line.DescEdit->text(), "Widget");
            EXPECT_TRUE(line.SaveButton->isEnabled());
            EXPECT_TRUE(s.shop.dialogs.texts().isEmpty());
            return int(QDialog::Rejected);
        },
        "brindle::purchasing::TSuppOrderDetailForm");
    QTest::keyClick(&form, Qt::Key_F10);
}

// WIDGET starts with 3 in stock and 2 on order. Ordering 10 makes 12 on order; receiving 4 moves
// them across, giving 7 in stock and 8 on order; raising the received figure to 6 moves 2 more,
// giving 9 and 6.
TEST(OrderForms, LineAddedWithF10AndReceivedWithF11)
{
    OrderShop s;
    TStockOrderForm form(s.shop.dataDir(), {.iCoyCode = 1});
    form.show();
    s.shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& line = static_cast<TSuppOrderDetailForm&>(d);
            EXPECT_EQ(line.windowTitle(), "Adding order line for order: 7");
            EXPECT_FALSE(line.SaveButton->isEnabled());
            QTest::keyClicks(line.CodeEdit, "WIDGET");
            EXPECT_EQ(line.DescEdit->text(), "Widget");
            // Selecting the text first makes the typed 10 replace the quantity shown instead of
            // being added to its digits.
            line.OrderedEdit->selectAll();
            QTest::keyClicks(line.OrderedEdit, "10");
            // 10 units at 2.00 each; the same 20.00 becomes the order's value once the line is
            // saved.
            EXPECT_EQ(line.TotalEdit->text(), "20.00");
            // F2 saves the line from the keyboard. The handler's Rejected does not undo it, as the
            // grid's one row shows.
            QTest::keyClick(&line, Qt::Key_F2);
            return int(QDialog::Rejected);
        },
        "brindle::purchasing::TSuppOrderDetailForm");
    QTest::keyClick(&form, Qt::Key_F10);
    ASSERT_EQ(form.LinesGrid->rowCount(), 1);
    EXPECT_EQ(form.ValueEdit->text(), "20.00");
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 12.0);

    s.shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& line = static_cast<TSuppOrderDetailForm&>(d);
            EXPECT_EQ(line.RetailLabel->text(), "Unit retail price (incl G.S.T.):");
            EXPECT_EQ(line.OrderedEdit->text(), "10.00");
            line.ProvidedEdit->selectAll();
            QTest::keyClicks(line.ProvidedEdit, "4");
            // This total is a quantity, not money: 4 provided at 2.00 would be 8.00.
            EXPECT_EQ(line.TotalProvEdit->text(), "4.00");
            line.SaveButton->click();
            return int(QDialog::Rejected);
        },
        "brindle::purchasing::TSuppOrderDetailForm");
    QTest::keyClick(&form, Qt::Key_F11);
    EXPECT_EQ(form.LinesGrid->item(0, 3)->text(), "4");
    EXPECT_EQ(s.stock("WIDGET"), 7.0);
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 8.0);

    // "Selected": the Provided cell typed to 6.
    s.shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& full = static_cast<TOrderFullForm&>(d);
            EXPECT_EQ(full.windowTitle(), "Processing order fulfillment for order: 7");
            // Changing the cell's text is the whole edit; no button is clicked before the dialog
            // ends, yet the new figure must be kept.
            full.LinesGrid->item(0, 3)->setText("6");
            return int(QDialog::Rejected);
        },
        "brindle::purchasing::TOrderFullForm");
    form.SelectedButton->click();
    EXPECT_EQ(form.LinesGrid->item(0, 3)->text(), "6");
    // The typed 6 is the total provided so far, not a further delivery. Only the difference from 4
    // is moved, 7 + 2 = 9; treating it as 6 more would give 13.
    EXPECT_EQ(s.stock("WIDGET"), 9.0);
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 6.0);
}

} // namespace order_forms_test
