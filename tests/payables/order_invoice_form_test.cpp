// The order screen's "Invoice" dialog: Save follows the number and the
// account, and a saved invoice carries the order's value.
#include "data/Table.h"
#include "payables/forms/InvoiceOrderForm.h"
#include "payables_fixture.h"
#include "purchasing/OrderContext.h"
#include "purchasing/OrderScreen.h"
#include "purchasing/SupplierInvoices.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace order_invoice_form_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::PayablesShop;

// The invoice number and account boxes take what their columns hold (15 and
// 20 characters): a longer number is not taken, never cut on the way in.
TEST(InvOrderForm, TheNumberAndAccountBoxesTakeNoMoreThanTheirColumnsHold)
{
    PayablesShop shop;
    brindle::testing::ScriptedDialogs dialogs;
    TInvOrderForm form(shop.dataDir(), 1, "ACME", "42", 23000);
    // Seventeen characters are typed and the box stops at fifteen, so the closing "-X" does not
    // get in.
    QTest::keyClicks(form.InvoiceNoEdit, "INV-2024-000123-X");
    EXPECT_EQ(form.InvoiceNoEdit->text(), "INV-2024-000123");
    QTest::keyClicks(form.AccountEdit, QString(25, QLatin1Char('A')));
    EXPECT_EQ(form.AccountEdit->text().size(), 20);
}

TEST(InvOrderForm, SaveFollowsNumberAndAccountThenMakesTheInvoice)
{
    PayablesShop shop;
    // The day is fixed before the form is built, because the entry date stored at the end must be
    // 10 March.
    brindle::testing::FakeClock clock(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    brindle::testing::ScriptedDialogs dialogs;
    purchasing::SupplierInvoice taken;
    taken.coyCode = "1";
    taken.invoiceNo = "S-5";
    taken.suppCode = "ACME";
    taken.suppCoy = "1-ACME";
    // The key joins number, supplier code and company with hyphens. With this invoice in the file,
    // S-5 counts as used for ACME in the first step below.
    taken.invSupCoy = "S-5-ACME-1";
    purchasing::SupplierInvoices(shop.dataDir()).appendInvoice(taken);

    TInvOrderForm form(shop.dataDir(), 1, "ACME", "42", 23000);
    EXPECT_EQ(form.windowTitle(), "Creating invoice for order :  42");
    EXPECT_EQ(form.DueDate->date(), QDate(2024, 3, 30));
    EXPECT_FALSE(form.SaveButton->isEnabled());

    struct Step {
        const char* number;
        const char* account;
        const char* numberLabel;
        const char* accountLabel;
        bool save;
    };
    // The steps share one form, so each must replace what the one before left: S-6 clears the
    // message for S-5, and the empty account switches Save off after CAR had switched it on. The
    // last step leaves S-6 and POWER in the boxes, which the click after the loop saves, so it has
    // to stay last.
    for (const Step& s : {Step{"S-5", "POWER", "Invoice has already been created.", "POWER costs", false},
                          Step{"S-6", "NOSUCH", "New invoice.", "Cannot find this cash account!", false},
                          Step{"S-6", "CAR", "New invoice.", "CAR costs 40 percent is domestic.", true},
                          // Regression: with no account the invoice took whichever account row was current.
                          Step{"S-6", "", "New invoice.", "", false},
                          Step{"S-6", "POWER", "New invoice.", "POWER costs", true}}) {
        // setText emits textChanged but not textEdited, so the labels and the button must follow
        // the former to pass here.
        form.InvoiceNoEdit->setText(s.number);
        form.AccountEdit->setText(s.account);
        EXPECT_EQ(form.InvoiceLabel->text(), s.numberLabel) << s.number;
        EXPECT_EQ(form.AccountLabel->text(), s.accountLabel) << s.account;
        EXPECT_EQ(form.SaveButton->isEnabled(), s.save) << s.number << " " << s.account;
    }
    form.SaveButton->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Supplier invoice created."});
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const auto inv = purchasing::SupplierInvoices(shop.dataDir()).invoice("S-6-ACME-1");
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->amount, 23000);
    // The 15 percent is contained in the order's value: 23000 * 15 / 115 = 3000.
    EXPECT_EQ(inv->gstAmount, 3000);
    EXPECT_EQ(inv->entryDate, QDate(2024, 3, 10));
}

TEST(InvOrderForm, InstalledBehindTheOrderScreensInvoiceButton)
{
    PayablesShop shop;
    shop.data.insert("StkOrder.DBF", {{"COYCODE", "1"}, {"ORDERNO", "42"}, {"ORDCOYNO", "42-1"},
                                      {"SUPPCODE", "ACME"}, {"ORDAMOUNT", 230.0}});
    brindle::testing::ScriptedDialogs dialogs;
    installPayablesScreens(shop.dataDir());
    // Stays -1 unless the handler below runs to its end, which tells a dialog that did not open
    // from one that was filled in.
    qint64 shownValue = -1;
    dialogs.onModal([&](QDialog& d) {
        // The cast is to a reference, so any other kind of dialog throws std::bad_cast instead of
        // giving a null pointer.
        auto& form = dynamic_cast<TInvOrderForm&>(d);
        form.InvoiceNoEdit->setText("S-9");
        form.AccountEdit->setText("POWER");
        form.SaveButton->click();
        shownValue = 0;
        return int(QDialog::Rejected);
    });
    purchasing::OrderContext ctx = purchasing::loadOrderContext(shop.dataDir(), 1, {});
    // The order is named by hand and no value is set, so the 23000 checked below has to come from
    // the stored 230.00.
    ctx.ordCoyNo = "42-1";
    ctx.orderNo = "42";
    ctx.suppCode = "ACME";
    purchasing::orderScreenSeams().invoiceFromOrder(ctx, nullptr);
    // Removed before the checks, since a failing ASSERT returns at once and would leave the
    // screens installed for later tests.
    removePayablesScreens();
    EXPECT_EQ(shownValue, 0) << "the dialog was shown";
    const auto inv = purchasing::SupplierInvoices(shop.dataDir()).invoice("S-9-ACME-1");
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->amount, 23000) << "the order's ORDAMOUNT";
    EXPECT_EQ(inv->invSupLnk, "42");
}

} // namespace order_invoice_form_test
