// The sale screen frame and the counter's dialogs, shown through the
// scripted dialogs seam.
#include "counter_fixture.h"
#include "pos/forms/CounterDialogs.h"
#include "pos/forms/SaleScreen.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

// The dialog tests here script a form through lane.dialogs, call it through FormCounterPrompts as
// the counter would, then check the returned answer, the rules object and the logged purposes. In
// this one the id is looked up at each keystroke, and the logon button is enabled only while the
// id belongs to a user.
TEST(CashierLogonForm, TypingTheIdFindsTheUserAndF2LogsOnWithItsLogRow)
{
    CounterLane lane;
    CounterUsers users(lane.dataDir);
    CashierLogon rules(users, false);
    lane.dialogs.onModal(
        [](QDialog& d) {
            auto& f = static_cast<TQSCashierLogonForm&>(d);
            EXPECT_EQ(f.IdEdit->echoMode(), QLineEdit::Password);
            EXPECT_FALSE(f.PasswordEdit->isVisibleTo(&f)) << "no password without password access";
            EXPECT_FALSE(f.Button1->isEnabled());
            // "10" matches nobody, so the button stays off. The further "1" makes it 101, which is
            // found.
            QTest::keyClicks(f.IdEdit, "10");
            EXPECT_EQ(f.Label3->text(), "This is not a correct user number.");
            EXPECT_FALSE(f.Button1->isEnabled());
            QTest::keyClicks(f.IdEdit, "1");
            EXPECT_EQ(f.Label3->text(), "Cal Cashier");
            EXPECT_TRUE(f.Button1->isEnabled());
            f.MessageEdit->setText("See you");
            QTest::keyClick(&f, Qt::Key_F2);
            // The script returns Rejected, yet the logon below is expected to succeed: the result
            // the form set when F2 closed it is the one that counts.
            return QDialog::Rejected;
        },
        "brindle::pos::TQSCashierLogonForm");
    FormCounterPrompts prompts;
    QString message = "offered";
    EXPECT_TRUE(prompts.cashierLogon(rules, "Cash Register logon: Enter cashier id.", message));
    // The message is passed by reference, so the text typed in the form replaces the one offered.
    EXPECT_EQ(message, "See you");
    EXPECT_EQ(lane.purposes(), QStringList{"Logging on to POS."}) << "the F2 key logs its row too";
}

// With password access on, a known number still needs its password. A refused try leaves the
// dialog open for another and is logged as well.
TEST(CashierLogonForm, WithPasswordAccessTheNumberAloneDoesNotLogOn)
{
    CounterLane lane;
    CounterUsers users(lane.dataDir);
    CashierLogon rules(users, true);
    lane.dialogs.onModal([](QDialog& d) {
        auto& f = static_cast<TQSCashierLogonForm&>(d);
        EXPECT_TRUE(f.PasswordEdit->isVisibleTo(&f));
        QTest::keyClicks(f.IdEdit, "100");
        f.Button1->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.Label3->text(), "That password is not correct.");
        QTest::keyClicks(f.PasswordEdit, "boss");
        f.Button1->click();
        EXPECT_FALSE(f.isVisible());
        return QDialog::Rejected;
    });
    FormCounterPrompts prompts;
    QString message;
    EXPECT_TRUE(prompts.cashierLogon(rules, "Cash Register logon: Enter cashier id.", message));
    // The access level of the user who logged on stays on the rules object after the dialog has
    // gone.
    EXPECT_EQ(rules.iAccLevel, 1);
    // The outer parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(lane.purposes(), (QStringList{"Failed POS logon.", "Logging on to POS."}));
}

// The lock gives way only to a known user with the right password, confirmed by Enter or the OK
// button. Closing the dialog in any other way must leave it on screen.
TEST(SuspendForm, TheLockCannotBeLeftWithoutAValidUserAndPassword)
{
    CounterLane lane;
    CounterUsers users(lane.dataDir);
    SuspendCheck rules(users, false);
    lane.dialogs.onModal(
        [](QDialog& d) {
            auto& f = static_cast<TQPOSSuspendForm&>(d);
            EXPECT_TRUE(f.AdvSmoothButton1->isHidden());
            EXPECT_EQ(f.windowTitle(), "Cash Register suspended.");
            f.UserNumberEdit->setText("101");
            f.PasswordEdit->setFocus();
            EXPECT_EQ(f.UserNameLabel->text(), "Unlocking Kestrin as Cal Cashier");
            // The password is already complete and correct here. Unlike the id on the logon form,
            // it is not checked while it is being typed.
            QTest::keyClicks(f.PasswordEdit, "till");
            EXPECT_TRUE(f.isVisible()) << "no check before Enter";
            // QDialog calls reject() when Escape is pressed, so calling it directly takes the same
            // path.
            f.reject();
            EXPECT_TRUE(f.isVisible()) << "Escape does not leave the lock";
            f.PasswordEdit->setText("wrong");
            f.OkButton->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.UserNameLabel->text(), "That password is not correct.");
            // The field has to be emptied after a failure, or the next keystrokes would be added
            // to the old text and give "wrongtill".
            EXPECT_TRUE(f.PasswordEdit->text().isEmpty());
            QTest::keyClicks(f.PasswordEdit, "till");
            QTest::keyClick(f.PasswordEdit, Qt::Key_Return);
            EXPECT_FALSE(f.isVisible());
            return QDialog::Rejected;
        },
        "brindle::pos::TQPOSSuspendForm");
    FormCounterPrompts prompts;
    EXPECT_TRUE(prompts.suspend(rules, "Cash Register suspended.", false));
    EXPECT_EQ(rules.iAccLevel, 3);
    EXPECT_EQ(lane.purposes(), (QStringList{"Failed POS unlock.", "Unlocking POS."}));
}

// User 101 gives the right password but lacks manager rights, so the refusal is about access and
// not identity. The manager form also shows AdvSmoothButton1, which the plain lock hides, and
// leaving by it counts as a refusal.
TEST(SuspendForm, ManagerFormBeepsTwiceForAUserWithoutManagerRights)
{
    CounterLane lane;
    CounterUsers users(lane.dataDir);
    SuspendCheck rules(users, true, "101");
    lane.dialogs.onModal([](QDialog& d) {
        auto& f = static_cast<TQPOSSuspendForm&>(d);
        EXPECT_FALSE(f.AdvSmoothButton1->isHidden());
        f.UserNumberEdit->setText("101");
        f.PasswordEdit->setText("till");
        f.OkButton->click();
        EXPECT_EQ(f.UserNameLabel->text(), "This staff member does not have manager's access.");
        f.AdvSmoothButton1->click();
        return QDialog::Accepted;
    });
    FormCounterPrompts prompts;
    // False although the script returned Accepted, because the button had already closed the form
    // with its own result.
    EXPECT_FALSE(prompts.suspend(rules, "Manager authorisation required.", true));
    // Both beeps belong to the single refused attempt.
    EXPECT_EQ(lane.dialogs.beeps(), 2);
}

// Mend: a confirmation closed any way but "Yes" means "No".
TEST(ConfirmForm, ClosedWithoutYesIsNo)
{
    CounterLane lane;
    FormCounterPrompts forms;
    // Overloads and default arguments are looked up by static type, so the one-argument confirm
    // below depends on how CounterPrompts declares it.
    CounterPrompts& prompts = forms;
    lane.dialogs.onModal([](QDialog& d) {
        auto& f = static_cast<TConfirmForm&>(d);
        EXPECT_EQ(f.Label1->text(), "Print sales receipt?");
        // Stands for Escape or the window's close button, which also end in reject().
        f.reject();
        return QDialog::Rejected;
    });
    EXPECT_FALSE(prompts.confirm("Print sales receipt?"));
    lane.dialogs.onModal([](QDialog& d) {
        auto& f = static_cast<TConfirmForm&>(d);
        // The caller's caption replaces the default one, but the button still means yes.
        EXPECT_EQ(f.SpeedButton1->text(), "Ok");
        f.SpeedButton1->click();
        return QDialog::Rejected;
    });
    EXPECT_TRUE(prompts.confirm("Press 'Back' (Yellow) button on pinpad. Then 'Ok' to continue.", "Ok", "Cancel"));
}

// Escape and Return normally close a QDialog or press its default button, so the form has to hold
// out against both and close on F5.
TEST(ChangeForm, OnlyCloseF5OrF5ClosesIt)
{
    CounterLane lane;
    FormCounterPrompts prompts;
    lane.dialogs.onModal([](QDialog& d) {
        auto& f = static_cast<TChangeForm&>(d);
        // The amount is passed as 7.7 and must be shown with two decimals.
        EXPECT_EQ(f.Label1->text(), "Change : 7.70");
        QTest::keyClick(&f, Qt::Key_Escape);
        QTest::keyClick(&f, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        QTest::keyClick(&f, Qt::Key_F5);
        EXPECT_FALSE(f.isVisible());
        return QDialog::Rejected;
    });
    prompts.showChange(7.7);
}

// Checks the frame after a successful logon, then leaves through Button5, which must close the
// form, remove the unused docket and log the cashier off.
TEST(SaleScreen, LoggedOnFrameShowsTheDocketAndExitPosClosesIt)
{
    CounterLane lane;
    lane.fakes.prompts.onLogon(typeCashier("101"));
    CounterSeams seams = lane.fakes.seams();
    TJXPOSaleQSForm form(*lane.paths, 1, false, &seams);
    // Filled in by the script while the docket is open, because the lookup after closing needs its
    // number.
    double slip = 0;
    lane.dialogs.onModal([&](QDialog&) {
        EXPECT_EQ(form.windowTitle(), "Brindle Cash Register : Operator  Cal Cashier");
        EXPECT_EQ(form.Button4->text(), "Lock POS");
        EXPECT_EQ(form.TotalEdit->text(), "0.00");
        EXPECT_TRUE(form.DBGrid1->isVisible());
        EXPECT_TRUE(form.Panel6->isEnabled());
        EXPECT_TRUE(form.Panel2->isEnabled());
        EXPECT_FALSE(form.AdvSmoothButton6->isVisibleTo(&form)) << "docket discount hidden without VOUCHDISC";
        EXPECT_FALSE(form.Panel1->isVisibleTo(&form));
        EXPECT_EQ(form.edUnitPrice->text(), "00.00");
        slip = form.session().dCurrSlipNo;
        form.Button5->click();
        return QDialog::Rejected;
    });
    // Accepted comes from Button5. The script's own Rejected is not used once the form has closed
    // itself.
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Accepted);
    EXPECT_FALSE(form.session().records().header(slip).has_value()) << "the empty docket is removed";
    EXPECT_EQ(lane.purposes(), (QStringList{"Logging on to POS.", "Logged off"}));
}

// Regression: refund mode changed only the key's caption; the marker beside
// "Due :" stayed empty.
TEST(SaleScreen, RefundModeIsMarkedBesideTheDue)
{
    CounterLane lane;
    lane.fakes.prompts.onLogon(typeCashier("101"));
    CounterSeams seams = lane.fakes.seams();
    TJXPOSaleQSForm form(*lane.paths, 1, false, &seams);
    // The marker and the button caption are checked in both directions, since leaving refund mode
    // must undo both.
    lane.dialogs.onModal([&](QDialog&) {
        EXPECT_TRUE(form.Label2->text().isEmpty());
        form.BitBtn7->click();
        EXPECT_TRUE(form.session().bRefund);
        EXPECT_EQ(form.Label2->text(), "REFUND");
        EXPECT_EQ(form.BitBtn7->text(), "Cancel refund F9");
        form.BitBtn7->click();
        EXPECT_TRUE(form.Label2->text().isEmpty());
        EXPECT_EQ(form.BitBtn7->text(), "Refund / Credit F9");
        form.Button5->click();
        return QDialog::Rejected;
    });
    platform::dialogs().runModal(form);
}

// When the first logon is refused the form still opens, but with its command block disabled and
// the docket grid hidden. Button4 then asks through the suspend prompt, and a valid user there
// brings the counter to life.
TEST(SaleScreen, WithoutALogonOnlyLogOnToPosLeadsOn)
{
    // With VOUCHDISC set the docket discount button is shown, even before anyone has logged on.
    CounterLane lane({{"VOUCHDISC", 1}});
    lane.fakes.prompts.onLogon([](CashierLogon&, QString&) { return false; });
    lane.fakes.prompts.onSuspend(typeUser("102", "mgr"));
    CounterSeams seams = lane.fakes.seams();
    TJXPOSaleQSForm form(*lane.paths, 1, false, &seams);
    lane.dialogs.onModal([&](QDialog&) {
        EXPECT_EQ(form.Button4->text(), "Log on to POS");
        EXPECT_FALSE(form.Panel6->isEnabled());
        EXPECT_FALSE(form.Button5->isEnabled()) << "Exit POS is in the disabled command block";
        EXPECT_FALSE(form.DBGrid1->isVisible());
        EXPECT_TRUE(form.AdvSmoothButton6->isVisibleTo(&form));
        form.reject();
        EXPECT_TRUE(form.isVisible()) << "Escape does not close the counter";
        form.Button4->click();
        EXPECT_EQ(form.Button4->text(), "Lock POS");
        EXPECT_TRUE(form.Panel6->isEnabled());
        // This title has a colon after "Operator", unlike the one set by a cashier logon at the
        // start. The text is compared exactly, so the two forms must stay distinct.
        EXPECT_EQ(form.windowTitle(), "Brindle Cash Register : Operator :  Meg Manager");
        return QDialog::Accepted;
    });
    platform::dialogs().runModal(form);
    EXPECT_EQ(lane.dialogs.texts(), QStringList{"Click 'Log on to POS' to activate Cash Register POS."});
}

// Uses the counter session without a form. Button5Click returns whether the counter may close, and
// it refuses while an amount is due.
TEST(SaleScreen, ExitPosWithAnAmountDueStays)
{
    CounterLane lane;
    // The lambda puts the logon script in place before the session is created.
    auto counter = [&] {
        lane.fakes.prompts.onLogon(typeCashier("101"));
        return lane.session();
    }();
    counter->FormActivate();
    counter->setDueText("12.50");
    EXPECT_FALSE(counter->Button5Click());
    EXPECT_EQ(lane.dialogs.texts(), QStringList{"Click a 'Tender....' button to complete the sale, or Void the entries."});
    // Only the due text changes between the two calls, so it alone decides the answer.
    counter->setDueText("0.00");
    EXPECT_TRUE(counter->Button5Click());
}

// Regression: the pad was laid out as three rows of five under the captions
// of a four-wide pad.
TEST(SaleScreen, PadIsFourRowsOfFourWithADoubleWidthZero)
{
    // FormActivate is not called, so the pad must already be laid out by the constructor.
    CounterLane lane;
    CounterSeams seams = lane.fakes.seams();
    TJXPOSaleQSForm form(*lane.paths, 1, false, &seams);
    auto* grid = qobject_cast<QGridLayout*>(form.AdvSmoothPanel1->layout());
    ASSERT_NE(grid, nullptr);
    // "0" is listed twice because itemAtPosition returns the same item for each cell a widget
    // spans.
    const QStringList rows[] = {{"7", "8", "9", "Clear"}, {"4", "5", "6", "+1"}, {"1", "2", "3", "-1"},
                                {"0", "0", ".", "Ok"}};
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->columnCount(), 4);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            QLayoutItem* item = grid->itemAtPosition(r, c);
            // Stops the test at an empty cell, as the lines below would otherwise use a null
            // pointer.
            ASSERT_NE(item, nullptr) << r << "," << c;
            auto* key = qobject_cast<QPushButton*>(item->widget());
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->text(), rows[r][c]) << r << "," << c;
        }
    }
    // The loop cannot tell one wide key from two keys both captioned "0", so the span is read as
    // well. NumBtn runs row by row from index 0, and the wide key takes one index: "0" is 12, "."
    // is 13 and "Ok" is 14. Object names count from 1, which makes the last one NumBtn15.
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(form.NumBtn[12]), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(columnSpan, 2) << "the 0 key is double width";
    EXPECT_EQ(form.NumBtn[14]->objectName(), "NumBtn15");
}

// Regression: the entry fields had no accessible names, so screen readers
// (and scripted checks) could not find them.
TEST(SaleScreen, EveryEntryFieldIsNamedAfterItsCaption)
{
    CounterLane lane;
    CounterSeams seams = lane.fakes.seams();
    TJXPOSaleQSForm form(*lane.paths, 1, false, &seams);
    // edUnitPrice and edUnitRate share the name "Unit price", so an accessible name does not
    // always pick out a single field.
    const std::pair<QLineEdit*, QString> fields[] = {
        {form.MatCodeEdit, "Item Code/PLU"}, {form.NoUnitsEdit, "Qty"},         {form.edUnitPrice, "Unit price"},
        {form.CashEdit, "Cash out amount"},  {form.TotalEdit, "Due"},           {form.edQty, "Quantity"},
        {form.edUnitRate, "Unit price"},     {form.edWeight, "Weight"},         {form.edAmount, "Amount"},
    };
    for (const auto& [field, name] : fields)
        EXPECT_EQ(field->accessibleName(), name) << field->objectName().toStdString();
    // findChildren searches the whole widget tree, so a field added later without a name fails
    // here even if the table above is not extended.
    for (QLineEdit* field : form.findChildren<QLineEdit*>())
        EXPECT_FALSE(field->accessibleName().isEmpty()) << field->objectName().toStdString();

    // These two dialogs are built but never shown, so their names must be set during construction.
    CounterUsers users(lane.dataDir);
    CashierLogon logon(users, true);
    TQSCashierLogonForm logonForm(logon);
    EXPECT_EQ(logonForm.IdEdit->accessibleName(), "Cashier id number");
    EXPECT_EQ(logonForm.PasswordEdit->accessibleName(), "Password");
    EXPECT_EQ(logonForm.MessageEdit->accessibleName(), "Receipt message");
    SuspendCheck lock(users, false);
    TQPOSSuspendForm lockForm(lock);
    EXPECT_EQ(lockForm.UserNumberEdit->accessibleName(), "Your user number [*]");
    EXPECT_EQ(lockForm.PasswordEdit->accessibleName(), "Password [*]");
}
