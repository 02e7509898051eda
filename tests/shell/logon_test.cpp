// The start-up's password steps: the administrator account, the logon
// dialog, the expiry check and the new-password dialog, driven through the
// scripted dialogs.
#include "shell/forms/ChangePWordForm.h"
#include "shell/LogonChecks.h"
#include "shell/forms/LogonForm.h"
#include "shell/StaffProfiles.h"

#include "platform/IniFile.h"
#include "security_fixture.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace logon_test {

using namespace brindle;
using namespace brindle::shell;
using brindle::platform::Answer;
using brindle::platform::MessageKind;

namespace {

const QString kLogonClass = QStringLiteral("brindle::shell::TLogonForm");
const QString kChangeClass = QStringLiteral("brindle::shell::TChangePWordForm");

// A missing child is reported by name and null is returned: ASSERT is not possible in a function
// that returns a value.
template <typename W>
W* child(QWidget& form, const char* name)
{
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Gives w the focus as a click on it would.
void focusOn(QWidget& form, QWidget* w, Qt::FocusReason reason = Qt::MouseFocusReason)
{
    // Qt gives keyboard focus only within the active window, so the form is made active first. The
    // ASSERT catches a focus that did not arrive, without which the checks that run on leaving a
    // box would not be triggered.
    QApplication::setActiveWindow(&form);
    w->setFocus(reason);
    ASSERT_EQ(QApplication::focusWidget(), w);
}

// Types a user number and leaves the box for the password box.
void enterUser(QWidget& form, const QString& number)
{
    // The form looks the number up when the user box loses focus, so the Tab step at the end is
    // what fills the name label and sets OK. clear() removes a number left by an earlier call, as
    // the keys would otherwise be added to it.
    auto* user = child<QLineEdit>(form, "UserNoEdit");
    focusOn(form, user);
    user->clear();
    QTest::keyClicks(user, number);
    focusOn(form, child<QLineEdit>(form, "PasswordEdit"), Qt::TabFocusReason);
}

// The password goes in through setText, without key events. If OK is disabled, Qt ignores the
// click and the dialog stays as it was.
void enterPasswordAndOk(QWidget& form, const QString& password)
{
    auto* box = child<QLineEdit>(form, "PasswordEdit");
    box->setText(password);
    QTest::mouseClick(child<QPushButton>(form, "OKBtn"), Qt::LeftButton);
}

bool okEnabled(QWidget& form)
{
    return child<QPushButton>(form, "OKBtn")->isEnabled();
}

QString nameLabel(QWidget& form)
{
    return child<QLabel>(form, "NameLabel")->text();
}

// Types the new password twice and leaves the confirmation box.
void enterNewPassword(QWidget& form, const QString& typed, const QString& confirmed)
{
    // The check runs as the confirmation box loses focus, so that box must have it first. The last
    // move uses plain setFocus instead of focusOn, whose ASSERT would fail when the form refuses
    // the entry and takes the focus back.
    auto* first = child<QLineEdit>(form, "NewPWordEdit");
    auto* confirm = child<QLineEdit>(form, "ConfirmEdit");
    first->setText(typed);
    confirm->setText(confirmed);
    focusOn(form, confirm);
    first->setFocus(Qt::TabFocusReason);  // a refusal puts the focus back
}

int countOf(const QStringList& texts, const QString& text)
{
    return int(texts.count(text));
}

// Members are built before the constructor body runs, so the cashiers are added with the lane
// ready and the clock already fixed at 14:05:33 on 15 March 2024. gtest makes a new fixture object
// for each test, so recorded messages do not carry over.
class Logon : public ::testing::Test {
protected:
    Logon()
    {
        lane.addCashier({"105", "Mere", "Tane", "kiwi_7", 3});
        lane.addCashier({"106", "Jo", "Bloggs", "tui_8", 2});
        lane.addCashier({"107", "Ana", "Ngata", "kea_9", 3, /*active*/ false});
    }

    brindle::testing::ShellLane lane;
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(14, 5, 33))};
    brindle::testing::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(Logon, AcceptedLogonFillsTheRecordAndWritesTwoStartupRows)
{
    dialogs.onModal(
        [](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), "Brindle Log on");
            EXPECT_EQ(form.size(), QSize(635, 395)) << "sized for the touch keyboard";
            EXPECT_TRUE(child<QWidget>(form, "TouchKeyboard1")->isVisible());
            EXPECT_FALSE(okEnabled(form)) << "until a user is found";
            EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(form, "UserNoEdit"));
            enterUser(form, "105");
            EXPECT_EQ(nameLabel(form), "Welcome Mere Tane");
            EXPECT_TRUE(okEnabled(form));
            enterPasswordAndOk(form, "kiwi_7");
            // The step hands back Rejected while the test expects Accepted, so the result must
            // come from the OK button. Other steps in these tests return the opposite of the
            // expected result in the same way.
            return int(QDialog::Rejected);
        },
        kLogonClass);
    TLogonForm form;
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Accepted);
    EXPECT_EQ(form.SecRec.Userid, "105");
    EXPECT_EQ(form.SecRec.UserAccess, "3");
    EXPECT_EQ(form.SecRec.UserPassword, "kiwi_7");
    EXPECT_EQ(form.SecRec.EncryptedPword, GetEncryptedPassword("kiwi_7"));
    EXPECT_EQ(form.userNumber(), 105);
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // One row comes from the accepted logon and one from the closing of the dialog; a cancelled
    // logon leaves just the second.
    const auto log = lane.securityLog();
    ASSERT_EQ(log.size(), 2u);
    for (const auto& row : log) {
        EXPECT_EQ(row.userNo, 105);
        EXPECT_EQ(row.fname, "Mere");
        EXPECT_EQ(row.lname, "Tane");
        EXPECT_EQ(row.date, QDate(2024, 3, 15));
        // The first six characters of 14:05:33 are logged, which cuts the seconds but keeps the
        // second colon.
        EXPECT_EQ(row.time, "14:05:");
        EXPECT_EQ(row.purpose, "System startup");
    }
}

TEST_F(Logon, FieldsAreNamedAfterTheirCaptions)
{
    TLogonForm form;
    EXPECT_EQ(child<QLineEdit>(form, "UserNoEdit")->accessibleName(), "Your user number [*]");
    EXPECT_EQ(child<QLineEdit>(form, "PasswordEdit")->accessibleName(), "Password [*]");
}

TEST_F(Logon, SixteenTypedCharactersCountAsTheFirstFifteen)
{
    // The stored password has 15 letters, a to o. The 16th typed character, Z, is dropped before
    // the comparison, and the record holds the shortened text too.
    lane.addCashier({"108", "Long", "Word", "abcdefghijklmno", 1});
    dialogs.onModal([](QDialog& form) {
        enterUser(form, "108");
        enterPasswordAndOk(form, "abcdefghijklmnoZ");
        return int(QDialog::Rejected);
    });
    TLogonForm form;
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Accepted);
    EXPECT_EQ(form.SecRec.UserAccess, "1");
    EXPECT_EQ(form.SecRec.UserPassword, "abcdefghijklmno");
}

TEST_F(Logon, InactiveAndUnknownUsersCannotPressOk)
{
    dialogs.onModal([](QDialog& form) {
        enterUser(form, "107");
        EXPECT_EQ(nameLabel(form), "Ana Ngata is inactive.");
        EXPECT_FALSE(okEnabled(form));
        // The valid user in between matters: it enables OK, so the unknown number that follows has
        // to disable it again, and it leaves Mere Tane as the row found last.
        enterUser(form, "105");
        EXPECT_TRUE(okEnabled(form));
        enterUser(form, "999");
        EXPECT_EQ(nameLabel(form), "Invalid User Number");
        EXPECT_FALSE(okEnabled(form));
        QTest::mouseClick(child<QPushButton>(form, "CancelBtn"), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    TLogonForm form;
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Rejected);
    // The closing row combines two sources: the number is read from the box, 999, while the names
    // stay from the last successful lookup, 105.
    const auto log = lane.securityLog();
    ASSERT_EQ(log.size(), 1u) << "only the closing row";
    EXPECT_EQ(log[0].userNo, 999) << "the number in the box";
    EXPECT_EQ(log[0].fname, "Mere") << "names of the row found last";
}

TEST_F(Logon, EnterInTheUserBoxLooksTheNewNumberUpBeforeCheckingThePassword)
{
    // 105 is looked up (OK enabled), then another number is typed over it
    // and Enter pressed without leaving the box.
    auto retypeAndEnter = [](QDialog& form, const QString& number, const QString& password) {
        enterUser(form, "105");
        EXPECT_TRUE(okEnabled(form));
        auto* user = child<QLineEdit>(form, "UserNoEdit");
        // Focus goes back to the user box and stays there, so no lookup by leaving it has run when
        // Return is pressed. The form must then look the new number up itself before it compares
        // the password.
        focusOn(form, user);
        child<QLineEdit>(form, "PasswordEdit")->setText(password);
        user->setText(number);
        QTest::keyClick(user, Qt::Key_Return);
    };
    dialogs.onModal([&](QDialog& form) {
        retypeAndEnter(form, "107", "kiwi_7");  // 105's password
        EXPECT_TRUE(form.isVisible()) << "107 is inactive: no logon with 105's password";
        EXPECT_EQ(nameLabel(form), "Ana Ngata is inactive.");
        EXPECT_FALSE(okEnabled(form));
        // The inactive user is refused at the lookup, before the password counts, so this is not a
        // try.
        EXPECT_EQ(static_cast<TLogonForm&>(form).LoginTries, 0);

        // Until Return is pressed the form still shows 105 as found; 105's password would pass
        // here if that row were still the one compared.
        retypeAndEnter(form, "106", "kiwi_7");
        EXPECT_TRUE(form.isVisible()) << "105's password is not 106's";
        EXPECT_EQ(static_cast<TLogonForm&>(form).LoginTries, 1);

        retypeAndEnter(form, "106", "tui_8");
        EXPECT_FALSE(form.isVisible());
        return int(QDialog::Rejected);
    });
    TLogonForm form;
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Accepted);
    EXPECT_EQ(form.SecRec.Userid, "106");
    EXPECT_EQ(form.SecRec.UserAccess, "2") << "106's own level";
    EXPECT_EQ(dialogs.texts(), QStringList({"Invalid password!"}));
    const auto log = lane.securityLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].fname, "Jo");
}

namespace {

// Another lane (a process of its own) changes user 105 through the staff
// profiles screen's rules while the logon shows 105 as found.
void changeOnAnotherLane(const QString& dataDir, const std::function<void(StaffProfiles&)>& change)
{
    // The child works on a copy of this process's memory, so its result reaches the test only
    // through the files it changes and its exit code.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int code = 1;
        try {
            StaffProfiles profiles(dataDir, 1);
            profiles.open();
            // A row that cannot be found, or an exception, leaves the code at 1, so a change that
            // did not happen fails the test instead of passing unnoticed.
            if (profiles.passwords().locate({"USERNO"}, {"105"})) {
                change(profiles);
                code = 0;
            }
        } catch (...) {
        }
        // _exit ends the child without static destructors, exit handlers or a second flush of
        // buffered test output, which belong to the parent.
        _exit(code);
    }
    int status = 0;
    // Waiting here makes sure the change is complete before the test presses OK. WEXITSTATUS has a
    // meaning only after WIFEXITED is true, hence the order.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other lane's change failed";
}

// The password fills both the typed and the confirmed field. Left out, it is empty, which the
// cases use where the old password stays.
ProfileInput mereAs(bool active, int level, const QString& password = {})
{
    return {"105", "Mere", "Tane", password, password, active, "0", level};
}

} // namespace

// Regression: OK checked the copy of the row read when the number was
// looked up, so a cashier deactivated, re-passworded, deleted or demoted on
// another lane meanwhile still logged on with the old password, at the old
// level, and the log recorded a logon by a deleted cashier.
TEST(LogonLanes, OkChecksTheUsersRowAsItStandsNow)
{
    struct Case {
        const char* what;
        std::function<void(StaffProfiles&)> change;
        const char* password;
        bool accepted;
        const char* level;     // when accepted
        const char* label;     // when refused before the password
    };
    // The flag passed to confirm is true just in the two cases that give a new password.
    // Deactivated and deleted are refused at the fresh lookup and show a label; the old password
    // is refused at the comparison; a demoted cashier gets in at level 1.
    const Case cases[] = {
        {"deactivated", [](StaffProfiles& p) { p.confirm(mereAs(false, 3), false); }, "kiwi_7", false, "",
         "Mere Tane is inactive."},
        {"deleted", [](StaffProfiles& p) { p.deleteProfile("105"); }, "kiwi_7", false, "", "Invalid User Number"},
        {"re-passworded, old password", [](StaffProfiles& p) { p.confirm(mereAs(true, 3, "ruru_5"), true); },
         "kiwi_7", false, "", ""},
        {"re-passworded, new password", [](StaffProfiles& p) { p.confirm(mereAs(true, 3, "ruru_6"), true); },
         "ruru_6", true, "3", ""},
        {"demoted", [](StaffProfiles& p) { p.confirm(mereAs(true, 1), false); }, "kiwi_7", true, "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        brindle::testing::ShellLane shop;
        shop.addCashier({"105", "Mere", "Tane", "kiwi_7", 3});
        brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(14, 5, 33))};
        brindle::testing::ScriptedDialogs script;
        script.onModal([&](QDialog& form) {
            // The lookup comes before the other lane's change, so the form holds an outdated row
            // when OK is pressed. With the change first, the lookup itself would see it and the
            // case would prove nothing.
            enterUser(form, "105");
            EXPECT_TRUE(okEnabled(form));
            changeOnAnotherLane(shop.dataDir, c.change);
            enterPasswordAndOk(form, c.password);
            // An empty label marks a refusal by the password comparison, after which the form has
            // no text about the user to show, so just the open dialog is checked.
            if (!c.accepted && *c.label) {
                EXPECT_TRUE(form.isVisible());
                EXPECT_EQ(nameLabel(form), c.label);
                EXPECT_FALSE(okEnabled(form));
                QTest::mouseClick(child<QPushButton>(form, "CancelBtn"), Qt::LeftButton);
            } else if (!c.accepted) {
                EXPECT_TRUE(form.isVisible());
                QTest::mouseClick(child<QPushButton>(form, "CancelBtn"), Qt::LeftButton);
            }
            return int(QDialog::Rejected);
        });
        TLogonForm form;
        EXPECT_EQ(platform::dialogs().runModal(form), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        if (c.accepted)
            EXPECT_EQ(form.SecRec.UserAccess, c.level);
        // no logon is logged for a refused try: only the closing row
        EXPECT_EQ(shop.securityLog().size(), c.accepted ? 2u : 1u);
    }
}

TEST_F(Logon, CancelWithANumberThatIsNotANumberLogsUserZero)
{
    // "12a" cannot be read as a number, so the log gets 0, where the test with 999 logs the number
    // typed.
    dialogs.onModal([](QDialog& form) {
        enterUser(form, "12a");
        EXPECT_EQ(nameLabel(form), "Invalid User Number");
        QTest::mouseClick(child<QPushButton>(form, "CancelBtn"), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    TLogonForm form;
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Rejected);
    const auto log = lane.securityLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].userNo, 0);
    EXPECT_EQ(log[0].purpose, "System startup");
}

TEST_F(Logon, FourthWrongPasswordOverSeveralUsersClosesWithCancel)
{
    dialogs.onModal([](QDialog& form) {
        auto& logon = static_cast<TLogonForm&>(form);
        // With the users alternating, 105 and 106 end up with two wrong tries each, yet the fourth
        // closes the dialog: the count belongs to the form, not to the user.
        const char* users[] = {"105", "106", "105"};
        for (int i = 0; i < 3; ++i) {
            enterUser(form, users[i]);
            enterPasswordAndOk(form, "wrong");
            EXPECT_TRUE(form.isVisible()) << "still open after wrong password " << i + 1;
            EXPECT_EQ(logon.LoginTries, i + 1);
            EXPECT_FALSE(okEnabled(form));
            EXPECT_EQ(child<QLineEdit>(form, "UserNoEdit")->text(), "");
            EXPECT_EQ(child<QLineEdit>(form, "PasswordEdit")->text(), "");
            EXPECT_EQ(nameLabel(form), "");
        }
        enterUser(form, "106");
        enterPasswordAndOk(form, "kiwi_7");  // Mere's password, not Jo's
        EXPECT_FALSE(form.isVisible());
        return int(QDialog::Accepted);
    });
    TLogonForm form;
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Rejected);
    EXPECT_EQ(countOf(dialogs.texts(), "Invalid password!"), 4);
    EXPECT_EQ(dialogs.messages().front().message.kind, MessageKind::Warning);

    // The first three wrong tries leave no row. The fourth is logged with its number, and the
    // closing row follows after the boxes are emptied, so it reads 0 but still has Jo's names.
    const auto log = lane.securityLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].userNo, 106) << "the fourth attempt's number";
    EXPECT_EQ(log[0].fname, "Jo");
    EXPECT_EQ(log[1].userNo, 0) << "the emptied box, logged as user 0";
    EXPECT_EQ(log[1].fname, "Jo");
    EXPECT_EQ(log[1].purpose, "System startup");
}

TEST_F(Logon, TriesStartAgainAtEachShowing)
{
    // Three wrong passwords leave the dialog open, one short of the limit, so the showing ends
    // through the step's own result.
    auto threeWrong = [](QDialog& form) {
        for (int i = 0; i < 3; ++i) {
            enterUser(form, "105");
            enterPasswordAndOk(form, "nope");
        }
        return int(QDialog::Rejected);
    };
    dialogs.onModal(threeWrong).onModal([](QDialog& form) {
        EXPECT_EQ(static_cast<TLogonForm&>(form).LoginTries, 0);
        enterUser(form, "105");
        enterPasswordAndOk(form, "kiwi_7");
        return int(QDialog::Rejected);
    });
    TLogonForm form;
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Rejected);
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Accepted);
}

TEST(AdminAccount, CreatedOnAnEmptyPasswordTable)
{
    brindle::testing::ShellLane lane;
    brindle::testing::FakeClock clock;
    brindle::testing::ScriptedDialogs dialogs;
    // Without rows the call creates the account after one message and reports it in a second, then
    // returns true.
    EXPECT_TRUE(CheckPassword());
    EXPECT_EQ(dialogs.texts(), QStringList({"Click Ok to create Administrator account.",
                                            "Success. User No. is '100', password is 'tulvex'"}));
    const CashierRow admin = lane.cashier("100");
    EXPECT_EQ(admin.fname, "System");
    EXPECT_EQ(admin.lname, "Administrator");
    EXPECT_EQ(admin.accessLevel, 1);
    EXPECT_EQ(admin.pword, GetEncryptedPassword("tulvex"));
    EXPECT_TRUE(admin.active);
    EXPECT_FALSE(admin.expires);
    EXPECT_EQ(admin.expireDays, 0);
    EXPECT_EQ(admin.expireDate, QDate(1900, 1, 1));
    EXPECT_EQ(admin.enDate, QDate(2024, 3, 15));

    data::Table staff;
    staff.open(lane.dataDir, kStaffTable);
    staff.first();
    ASSERT_FALSE(staff.eof());
    EXPECT_EQ(staff.field("STAFFID").asString(), "100");
    EXPECT_EQ(staff.field("COYCODE").asInteger(), 1);

    dialogs.clearRecord();
    EXPECT_TRUE(CheckPassword()) << "a table with rows is left alone";
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(lane.cashiers().size(), 1u);
}

TEST(AdminAccount, ConfiguredPasswordIsStoredAndShown)
{
    brindle::testing::ShellLane lane;
    brindle::testing::ScriptedDialogs dialogs;
    platform::IniFile(lane.programDir + "/brindle.ini").writeString("Security", "AdminPassword", "Open_Sesame1");
    EXPECT_TRUE(CheckPassword());
    EXPECT_EQ(dialogs.texts().last(), "Success. User No. is '100', password is 'Open_Sesame1'");

    // The session is opened and the number looked up before a password is tried. The built-in
    // password must fail once one is configured, and a wrong try does not stop the next from being
    // accepted.
    LogonSession session(lane.dataDir);
    session.open();
    session.lookUp("100");
    TSecurityRecord record;
    EXPECT_EQ(session.tryPassword("100", "tulvex", record), LogonSession::Outcome::Wrong);
    EXPECT_EQ(session.tryPassword("100", "Open_Sesame1", record), LogonSession::Outcome::Accepted);
}

TEST(AdminAccount, WithoutTheOptionalStaffTableTheAccountStillCounts)
{
    brindle::testing::ShellLane lane({.leaveOut = {"WZStaff.dbf"}, .oldStructure = {}, .newShopRow = true});
    brindle::testing::ScriptedDialogs dialogs;
    EXPECT_TRUE(CheckPassword());
    EXPECT_EQ(lane.cashiers().size(), 1u);
    EXPECT_EQ(dialogs.texts().size(), 2);
}

TEST(AdminAccount, PasswordTableThatCannotTakeTheRow)
{
    brindle::testing::ShellLane lane({.leaveOut = {"Vuxpword.DBF"}, .oldStructure = {}, .newShopRow = true});
    // A damaged structure: no PWORD column.
    data::createTable(lane.dataDir, "Vuxpword.DBF",
                      {data::ColumnDef::character("USERNO", 3), data::ColumnDef::character("FNAME", 10),
                       data::ColumnDef::character("LNAME", 20), data::ColumnDef::integer("ACCESLEVEL")});
    brindle::testing::ScriptedDialogs dialogs;
    EXPECT_FALSE(CheckPassword());
    // The prompt comes first, and the error takes the place of the success message. The table must
    // be left without rows, so that a later start finds it empty again.
    EXPECT_EQ(dialogs.texts(), QStringList({"Click Ok to create Administrator account.", "Unable to create account!"}));
    EXPECT_EQ(dialogs.messages().back().message.kind, MessageKind::Error);
    data::Table t;
    t.open(lane.dataDir, "Vuxpword.DBF");
    EXPECT_EQ(t.recordCount(), 0u) << "the half-made row was cancelled";
}

class PasswordAge : public ::testing::Test {
protected:
    PasswordAge()
    {
        // The values after the level are the active flag, the expires flag, the expiry date and
        // the days a new password lasts. 105 and 106 share a password and a date, and only 106 has
        // expiry on, so a search by password would mix them up.
        lane.addCashier({"105", "Mere", "Tane", "same_pw", 3, true, false, QDate(2024, 3, 15), 30});
        lane.addCashier({"106", "Jo", "Bloggs", "same_pw", 3, true, true, QDate(2024, 3, 15), 30});
        lane.addCashier({"109", "Rua", "Hohepa", "own_pw", 3, true, true, QDate(2024, 3, 16), 30});
    }

    brindle::testing::ShellLane lane;
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 0))};
    brindle::testing::ScriptedDialogs dialogs;
};

TEST_F(PasswordAge, OnlyTheLoggedOnCashiersRowCounts)
{
    // True means that the logon may go on. 109's date, 16 March, is one day after the clock, while
    // 106's date of today already counts as expired in the tests below.
    EXPECT_TRUE(CheckPWordAge("105", "same_pw")) << "105 never expires, whatever 106 holds";
    EXPECT_TRUE(CheckPWordAge("109", "own_pw")) << "expires tomorrow";
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(PasswordAge, CancelKeepsTheOldPassword)
{
    // Cancel at this question lets the logon continue with the old password, unlike Cancel in the
    // new-password dialog, which refuses it.
    dialogs.answer(Answer::Cancel, "Your password has expired - enter a new one?");
    EXPECT_TRUE(CheckPWordAge("106", "same_pw"));
    EXPECT_EQ(lane.cashier("106").pword, GetEncryptedPassword("same_pw"));
}

TEST_F(PasswordAge, NewPasswordIsStoredWithANewExpiryDate)
{
    dialogs.answer(Answer::Ok, "Your password has expired - enter a new one?")
        .onModal(
            [](QDialog& form) {
                EXPECT_EQ(form.windowTitle(), "Change Password");
                EXPECT_FALSE(okEnabled(form));
                // The trailing blank in the confirmation is dropped before the two texts are
                // compared, so they match.
                enterNewPassword(form, "fresh_1", "fresh_1 ");
                EXPECT_TRUE(okEnabled(form));
                QTest::mouseClick(child<QPushButton>(form, "OKBtn"), Qt::LeftButton);
                return int(QDialog::Rejected);
            },
            kChangeClass);
    EXPECT_TRUE(CheckPWordAge("106", "same_pw"));
    const CashierRow jo = lane.cashier("106");
    EXPECT_EQ(jo.pword, GetEncryptedPassword("fresh_1"));
    // 30 days from 15 March: 16 days reach 31 March and 14 more give 14 April.
    EXPECT_EQ(jo.expireDate, QDate(2024, 4, 14));
    EXPECT_EQ(lane.cashier("105").pword, GetEncryptedPassword("same_pw")) << "the other cashier keeps hers";
}

TEST_F(PasswordAge, CancellingTheNewPasswordDialogRefusesTheLogon)
{
    QWidget menu;
    dialogs.answer(Answer::Ok).onModal([&menu](QDialog& form) {
        EXPECT_EQ(form.parentWidget(), &menu) << "centred on its owner";
        QTest::mouseClick(child<QPushButton>(form, "CancelBtn"), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(CheckPWordAge("106", "same_pw", lane.dataDir, &menu));
    EXPECT_EQ(lane.cashier("106").pword, GetEncryptedPassword("same_pw"));
}

TEST_F(PasswordAge, NewPasswordDialogRefusesNamesAndMismatches)
{
    dialogs.answer(Answer::Ok).onModal([this](QDialog& form) {
        // User 106 is Jo Bloggs, so the first name here and the last name further down are both
        // refused.
        enterNewPassword(form, "Jo", "Jo");
        EXPECT_EQ(dialogs.texts().last(), "Cannot use your name.");
        EXPECT_EQ(dialogs.messages().back().message.kind, MessageKind::Warning);
        EXPECT_FALSE(okEnabled(form)) << "stays disabled";
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(form, "ConfirmEdit"));

        enterNewPassword(form, "abc", "abd");
        EXPECT_EQ(dialogs.texts().last(), "Passwords do not match!");
        EXPECT_EQ(dialogs.messages().back().message.kind, MessageKind::Error);
        EXPECT_FALSE(okEnabled(form));

        // A good entry has to come before the name "Bloggs": OK is then enabled, and the refused
        // entry does not disable it, which is why pressing OK has to repeat the check.
        enterNewPassword(form, "good_1", "good_1");
        EXPECT_TRUE(okEnabled(form));
        enterNewPassword(form, "Bloggs", "Bloggs");
        EXPECT_EQ(dialogs.texts().last(), "Cannot use your name.");
        EXPECT_TRUE(okEnabled(form)) << "stays enabled";

        // OK checks again rather than storing the last name.
        QTest::mouseClick(child<QPushButton>(form, "OKBtn"), Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(dialogs.texts().last(), "Cannot use your name.");
        QTest::mouseClick(child<QPushButton>(form, "CancelBtn"), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(CheckPWordAge("106", "same_pw"));
    EXPECT_EQ(lane.cashier("106").pword, GetEncryptedPassword("same_pw"));
}

TEST_F(PasswordAge, NewPasswordDialogRefusesAPasswordWithNothingAllowedInIt)
{
    // Such a password was stored as the empty text, and then the empty
    // password logged on.
    dialogs.answer(Answer::Ok).onModal([this](QDialog& form) {
        // None of these has a letter, digit or underscore, so nothing is left after the disallowed
        // characters are taken out. They are refused although both boxes match.
        for (const QString typed : {"", "!!!!", " - "}) {
            enterNewPassword(form, typed, typed);
            EXPECT_EQ(dialogs.texts().last(), "Password must include 'A..Z,a..z,0..9,_'") << typed.toStdString();
            EXPECT_EQ(dialogs.messages().back().message.kind, MessageKind::Error);
            EXPECT_FALSE(okEnabled(form)) << typed.toStdString();
            QTest::mouseClick(child<QPushButton>(form, "OKBtn"), Qt::LeftButton);
            EXPECT_TRUE(form.isVisible());
        }
        // "ok!_1" loses its exclamation mark and keeps four characters, which is enough for the
        // entry to pass.
        enterNewPassword(form, "ok!_1", "ok!_1");
        EXPECT_TRUE(okEnabled(form)) << "an allowed character is left";
        QTest::mouseClick(child<QPushButton>(form, "CancelBtn"), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(CheckPWordAge("106", "same_pw"));
    EXPECT_EQ(lane.cashier("106").pword, GetEncryptedPassword("same_pw"));
}

} // namespace logon_test
