// The quantity and weight label screens: the item typed, the total, the
// printer chosen, the label printed and previewed, and the open preview
// holding the screen.
#include "labels/forms/PriceLabelForms.h"
#include "labels_fixture.h"
#include "report/ReportPreview.h"
#include "support/QtPrinting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace price_label_forms_test {

using namespace brindle;
using namespace brindle::labels;
using namespace brindle::labels::forms;
using brindle::testing::LabelShop;

// These tests drive the price label screen by setting its boxes and calling its handlers directly,
// then read the labels, the recorded dialogs and the fake printer's jobs. An item must be shown
// before an amount means anything, since the total is its unit price times the amount. Printing
// sends a job to the current printer, while previewing opens a window that blocks a second preview
// and leaving the screen until it is closed.
TEST(PriceLabelForms, WeightLabelOfATypedItemPrintsAndPreviews)
{
    LabelShop shop;
    TPrintPriceLabelsForm form(PriceLabelKind::Weight, shop.dataDir(), 1);
    EXPECT_EQ(form.StockItemEdit->text(), QStringLiteral("APPLE"));
    EXPECT_EQ(form.StatusLine->text(), QStringLiteral("Current default printer is : Office A4"));
    form.StockItemEdit->setText(QStringLiteral("CHEESE"));
    // Setting the text is followed by an explicit call, which looks the item up and fills the
    // description and price.
    form.showItemCode(QStringLiteral("CHEESE"));
    EXPECT_EQ(form.DescriptionLabel->text(), QStringLiteral("Cheddar"));
    EXPECT_EQ(form.UnitPriceLabel->text(), QStringLiteral("Unit price:  8.00"));
    // The total follows the text as it changes: 8.00 x 0.75 = 6.00.
    form.AmountEdit->setText(QStringLiteral("0.75"));
    EXPECT_EQ(form.TotalLabel->text(), QStringLiteral("6.00"));
    form.showItemCode(QStringLiteral("cheese"));   // not a code of the company: nothing changes
    EXPECT_EQ(form.DescriptionLabel->text(), QStringLiteral("Cheddar"));

    // Without "Use printer": the default printer.
    form.PrintInvoice();
    ASSERT_EQ(shop.printers.driver().jobs.size(), 1u);
    EXPECT_EQ(shop.printers.driver().jobs[0].printer, QStringLiteral("Office A4"));
    // Row 0 is the first printer of the fixture's list. The job after this goes to it, while the
    // job already sent keeps the default printer.
    form.PrinterList->setCurrentRow(0);
    form.SetDefaultPrinter1();
    EXPECT_EQ(form.StatusLine->text(), QStringLiteral("Current printer is:  Brother QL-570"));
    form.PrintInvoice();
    ASSERT_EQ(shop.printers.driver().jobs.size(), 2u);
    EXPECT_EQ(shop.printers.driver().jobs[1].printer, QStringLiteral("Brother QL-570"));

    // With this box ticked the label keeps its amount but has no total.
    form.NoPriceBox->setChecked(true);
    form.PreviewInvoice();
    report::ReportPreview* preview = report::ReportPreview::find(QStringLiteral("Labels"));
    ASSERT_NE(preview, nullptr);
    const report::Page& page = preview->pages().pages.at(0);
    EXPECT_NEAR(page.widthMm, 51.0, 0.01);
    EXPECT_EQ(page.texts("Amount"), QStringList{"0.75"});
    EXPECT_TRUE(page.texts("Total").isEmpty());
    // Both dates come from the fake clock: packed on 10 March 2024, use by seven days later.
    EXPECT_EQ(page.texts("Packed"), QStringList{"10 03 24"});
    EXPECT_EQ(page.texts("Use"), QStringList{"17 03 24"});

    // Clears earlier messages, so the list below holds just the two refusals, in the order of the
    // calls.
    shop.dialogs.clearRecord();
    form.PreviewInvoice();
    form.BackButtonClick();
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"The preview is already active.  Reselect it.",
                                                 "The labels preview is still active.  Close it."}));
    // The preview is removed before the form and the shop, which are destroyed at the end of the
    // test.
    preview->close();
    delete preview;
}

TEST(PriceLabelForms, ItemsWithoutABarCodeAndBadAmounts)
{
    LabelShop shop;
    TPrintPriceLabelsForm form(PriceLabelKind::Quantity, shop.dataDir(), 1);
    shop.dialogs.clearRecord();
    form.showItemCode(QStringLiteral("NOBAR"));
    EXPECT_EQ(shop.dialogs.texts(),
              QStringList{"There is no barcode for this stock item.  Cannot print a label."});
    EXPECT_FALSE(form.PrintButton->isEnabled());
    EXPECT_FALSE(form.PreviewButton->isEnabled());

    // Showing an item that has a bar code enables the buttons again, so the refusals below come
    // from the amount alone.
    form.showItemCode(QStringLiteral("BANANA"));
    EXPECT_TRUE(form.PrintButton->isEnabled());
    shop.dialogs.clearRecord();
    // "0" is a valid number but no usable amount, so it gets a different message from "two".
    // Neither reaches the printer.
    form.AmountEdit->setText(QStringLiteral("0"));
    form.PrintInvoice();
    form.AmountEdit->setText(QStringLiteral("two"));
    form.PrintInvoice();
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"Please enter the number of units.",
                                                 "'two' is not a number. Please enter the amount as a number."}));
    EXPECT_EQ(shop.dialogs.beeps(), 4);
    EXPECT_TRUE(shop.printers.driver().jobs.empty());
}

TEST(PriceLabelForms, TheKeypadTypesTheAmountAtTheCursor)
{
    LabelShop shop;
    TPrintPriceLabelsForm form(PriceLabelKind::Weight, shop.dataDir(), 1);
    form.showItemCode(QStringLiteral("CHEESE"));
    form.AmountEdit->clear();
    // Finds a key by its object name, such as "Keypad 7". A failed ASSERT leaves only this lambda,
    // not the test.
    const auto press = [&](const char* key) {
        auto* b = form.Keypad->findChild<QPushButton*>(QStringLiteral("Keypad ") + QString::fromLatin1(key));
        ASSERT_NE(b, nullptr) << key;
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << "the amount box keeps its cursor";
        b->click();
    };
    for (const char* key : {"-", "0", ".", "7", "5"})
        press(key);
    EXPECT_EQ(form.AmountEdit->text(), QStringLiteral("-0.75"));
    // A negative amount is still totalled while typing: -0.75 x 8.00 = -6.00.
    EXPECT_EQ(form.TotalLabel->text(), QStringLiteral("-6.00"));
    // With the cursor at the start, anything Enter typed would show up in front of the minus sign.
    form.AmountEdit->setCursorPosition(0);
    press("Enter");
    EXPECT_EQ(form.AmountEdit->text(), QStringLiteral("-0.75")) << "Enter types nothing";

    // Num Lock is on when the form opens, so the first press turns it off. The point is blocked
    // along with the digits.
    press("Num Lock");
    EXPECT_FALSE(form.NumLockButton->isChecked());
    press("9");
    press(".");
    EXPECT_EQ(form.AmountEdit->text(), QStringLiteral("-0.75")) << "without Num Lock the digits type nothing";
    press("Num Lock");
    form.AmountEdit->selectAll();
    press("2");
    EXPECT_EQ(form.AmountEdit->text(), QStringLiteral("2")) << "a key replaces the selection as typing does";
    EXPECT_EQ(form.TotalLabel->text(), QStringLiteral("16.00"));
    // The star is typed like any other character, giving "2*", and is refused only when printing
    // is tried.
    press("*");
    shop.dialogs.clearRecord();
    form.PrintInvoice();
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"'2*' is not a number. Please enter the amount as a number."});
    EXPECT_TRUE(shop.printers.driver().jobs.empty());
}

TEST(PriceLabelForms, TheItemAndAmountBoxesAreSkyBlueWhileFocused)
{
    LabelShop shop;
    TPrintPriceLabelsForm form(PriceLabelKind::Weight, shop.dataDir(), 1);   // its dates are shown
    form.show();
    // Qt gives keyboard focus only within the active window, so without this the focus checks
    // below would fail.
    QApplication::setActiveWindow(&form);
    const QColor plain = form.PackedEdit->palette().color(QPalette::Base);
    const QColor sky(166, 202, 240);
    // If the normal colour were already sky blue, the comparisons below would prove nothing.
    ASSERT_NE(plain, sky);
    // Moving to the amount box takes focus from the item box, which sets up the check after the
    // loop that its colour has been restored.
    for (QWidget* w : {static_cast<QWidget*>(form.StockItemEdit), static_cast<QWidget*>(form.AmountEdit)}) {
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w);
        EXPECT_EQ(w->palette().color(QPalette::Base), sky) << w->objectName().toStdString();
    }
    EXPECT_NE(form.StockItemEdit->palette().color(QPalette::Base), sky) << "back to its colour once left";
    form.PackedEdit->setFocus(Qt::MouseFocusReason);
    EXPECT_NE(form.AmountEdit->palette().color(QPalette::Base), sky);
    EXPECT_EQ(form.PackedEdit->palette().color(QPalette::Base), plain) << "the dates keep their colour";
    form.hide();
}

}  // namespace price_label_forms_test
