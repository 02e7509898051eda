// The line price and discount dialog and the line text dialog as widgets,
// shown through the dialogs seam.
#include "pos/forms/LineDialogForms.h"
#include "support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

// Drives the two line dialogs as real widgets with no user present. A handler queued with onModal
// under the form's class name receives the dialog when formLineDialogs opens it, works its fields
// and buttons, and returns the result code, so it has to be queued before the opening call. The
// discount dialog reports through the QtyDiscount object passed to it, the text dialog through its
// return value.
TEST(LineDialogForms, DiscountDialogWorksOutTheChargeAndRefusesASecondPoint)
{
    ScriptedDialogs dialogs;
    DocketLine line;
    line.matCode = "PLAIN";
    line.noItems = 3;
    line.unitPrice = 4.00;
    line.netPrice = 12.00;
    QtyDiscount rules(line, {true, 15}, false);
    // Set before the dialog opens, since it decides the mode: with it on, the price field is
    // hidden and the title asks for a discount.
    rules.bIsDisc = true;
    dialogs.onModal(
        [](QDialog& d) {
            auto& form = static_cast<TQSQtyDiscountForm&>(d);
            EXPECT_FALSE(form.edPrice->isVisibleTo(&form));
            EXPECT_EQ(form.windowTitle(), "Enter discount.");
            form.edDiscount->clear();
            // The second point is the refused key: the text stays at 1.0, and it accounts for the
            // single message checked at the end.
            QTest::keyClicks(form.edDiscount, "1.0.");
            EXPECT_EQ(form.edDiscount->text(), "1.0");
            // 10 percent off the line's 12.00 leaves the 10.80 expected below.
            form.edDiscount->setText("10");
            form.SpeedButton5->click();
            return QDialog::Accepted;
        },
        "brindle::pos::TQSQtyDiscountForm");
    formLineDialogs(nullptr).discount(rules);
    EXPECT_TRUE(rules.bOk);
    EXPECT_DOUBLE_EQ(rules.dChargeAmt, 10.80);
    EXPECT_EQ(dialogs.texts(), QStringList{"Not a valid part of a number."});
}

// The discount's description becomes the docket line's: the memo takes what
// that column holds (240 characters), typed or pasted.
TEST(LineDialogForms, TheDiscountDescriptionTakesNoMoreThanTheLineDescriptionHolds)
{
    ScriptedDialogs dialogs;
    DocketLine line;
    line.matCode = "PLAIN";
    line.noItems = 1;
    line.unitPrice = 4.00;
    line.netPrice = 4.00;
    QtyDiscount rules(line, {true, 15}, false);
    rules.bIsDisc = false;
    dialogs.onModal(
        [](QDialog& d) {
            auto& form = static_cast<TQSQtyDiscountForm&>(d);
            // The 300 characters arrive in one call, as a paste would, so a check on single keys
            // alone would not pass this.
            form.Memo1->setPlainText(QString(300, QLatin1Char('m')));
            EXPECT_EQ(form.Memo1->toPlainText(), QString(240, QLatin1Char('m')));
            return QDialog::Rejected;
        },
        "brindle::pos::TQSQtyDiscountForm");
    formLineDialogs(nullptr).discount(rules);
}

TEST(LineDialogForms, TextDialogHandsBackTheTextOrNothing)
{
    ScriptedDialogs dialogs;
    dialogs.onModal(
        [](QDialog& d) {
            auto& form = static_cast<TSalesTextForm&>(d);
            EXPECT_EQ(form.edCustomer->text(), "Widget");
            form.edCustomer->setText("Gift wrapped");
            form.BitBtn1->click();
            return QDialog::Accepted;
        },
        "brindle::pos::TSalesTextForm");
    EXPECT_EQ(formLineDialogs(nullptr).text("Widget"), std::optional<QString>("Gift wrapped"));
    // Cancelling must give nullopt and not the text that was offered, or a caller could not tell
    // it from an accepted, unchanged text.
    dialogs.onModal(
        [](QDialog& d) {
            static_cast<TSalesTextForm&>(d).AdvSmoothButton1->click();
            return QDialog::Rejected;
        },
        "brindle::pos::TSalesTextForm");
    EXPECT_EQ(formLineDialogs(nullptr).text("Widget"), std::nullopt);
}
