// The staff access profiles: the number a new profile is offered, the
// refused saves, and new, changed and deleted profiles at every access
// level through the screen and the scripted dialogs.
#include "shell/StaffProfiles.h"
#include "shell/forms/StaffProfilesForm.h"

#include "main_menu_fixture.h"
#include "security_fixture.h"
#include "shell/forms/MainMenu.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace staff_profiles_test {

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::child;
using brindle::platform::Answer;
using brindle::platform::MessageKind;
using Refusal = brindle::shell::StaffProfiles::Refusal;

namespace {

const QString kProfilesClass = QStringLiteral("brindle::shell::TSecurityForm");

void click(QWidget& form, const char* name)
{
    auto* b = child<QPushButton>(form, name);
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

QString text(QWidget& form, const char* name)
{
    return child<QLineEdit>(form, name)->text();
}

void setText(QWidget& form, const char* name, const QString& value)
{
    child<QLineEdit>(form, name)->setText(value);
}

// Types into a box as the user would, so its change handler runs.
void type(QWidget& form, const char* name, const QString& value)
{
    auto* e = child<QLineEdit>(form, name);
    e->clear();
    QTest::keyClicks(e, value);
}

// Fills a new profile's names and password, typed twice alike.
void enterProfile(QWidget& form, const QString& fname, const QString& lname, const QString& password)
{
    setText(form, "FirstNameEdit", fname);
    setText(form, "LastNameEdit", lname);
    setText(form, "PWordEdit1", password);
    setText(form, "PWordEdit2", password);
}

void selectLevel(QWidget& form, int level)
{
    const QByteArray name = "RadioButton" + QByteArray::number(level);
    child<QRadioButton>(form, name.constData())->setChecked(true);
}

class Profiles : public ::testing::Test {
protected:
    Profiles() { lane.addCashier({"100", "System", "Administrator", "admin_1", 1}); }

    brindle::testing::ShellLane lane;
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    brindle::testing::ScriptedDialogs dialogs;

    // Opens the screen for company 2 and runs steps on it.
    void onScreen(std::function<void(QDialog&)> steps)
    {
        dialogs.onModal(
            [steps](QDialog& form) {
                steps(form);
                return int(QDialog::Rejected);
            },
            kProfilesClass);
        TSecurityForm form;
        form.iCoyCode = 2;
        platform::dialogs().runModal(form);
    }

    int rowsIn(const QString& table) const
    {
        data::Table t;
        t.open(lane.dataDir, table);
        int rows = 0;
        for (t.first(); !t.eof(); t.next())
            ++rows;
        return rows;
    }
};

} // namespace

TEST(ProfileNumbers, ProposalIsOneAfterTheLastOrTheLowestFree)
{
    const struct {
        QStringList existing;
        const char* proposed;
        const char* why;
    } cases[] = {
        {{}, "100", "an empty table starts at the administrator's number"},
        {{"100"}, "101", "one after the last"},
        {{"100", "105", "102"}, "106", "the last in number order, not in row order"},
        {{"100", "101", "999"}, "102", "1000 does not fit three characters: the lowest free one"},
        {{"100", "abc"}, "101", "a last number that is not a number"},
    };
    for (const auto& c : cases) {
        brindle::testing::ShellLane lane;
        for (const QString& number : c.existing)
            lane.addCashier({number, "A", "B", "pw_1"});
        StaffProfiles p(lane.dataDir, 1);
        p.open();
        EXPECT_EQ(p.proposeNumber(), c.proposed) << c.why;
    }
}

TEST(ProfileChecks, RefusedSavesAndConfirms)
{
    brindle::testing::ShellLane lane;
    lane.addCashier({"100", "System", "Administrator", "admin_1", 1});
    StaffProfiles p(lane.dataDir, 1);
    p.open();
    const auto in = [](QString number, QString pw, QString repeat) {
        ProfileInput i;
        i.userNo = number;
        i.fname = "Mere";
        i.lname = "Tane";
        i.password = pw;
        i.repeat = repeat;
        return i;
    };
    const struct {
        ProfileInput input;
        bool appending;
        bool changed;
        Refusal save;
        const char* why;
    } saves[] = {
        {in("105", "kiwi_7", "kiwi_7"), true, false, Refusal::None, "a sound new profile"},
        {in("105", "kiwi_7", "kiwi_8"), true, false, Refusal::PasswordMismatch, "repeat differs"},
        {in("105", "", ""), true, false, Refusal::PasswordEmpty, "no password"},
        {in("105", "!!!!", "!!!!"), true, false, Refusal::PasswordEmpty, "nothing allowed in it"},
        {in("105", "Mere", "Mere"), true, false, Refusal::None, "Save does not test the names"},
        {in("100", "kiwi_7", "kiwi_7"), true, false, Refusal::NumberInUse, "the administrator's number"},
        {in(" 100", "kiwi_7", "kiwi_7"), true, false, Refusal::NumberInUse, "trimmed before the look-up"},
        {in("1000", "kiwi_7", "kiwi_7"), true, false, Refusal::NumberInvalid, "does not fit the column"},
        {in("12", "kiwi_7", "kiwi_7"), true, false, Refusal::NumberInvalid, "two digits break the order"},
        {in("", "kiwi_7", "kiwi_7"), true, false, Refusal::NumberInvalid, "no number"},
        {in("100", "x", "y"), false, false, Refusal::None, "an unchanged password is not checked"},
        {in("100", "x", "y"), false, true, Refusal::PasswordMismatch, "a changed one is"},
        {in("100", " - ", " - "), false, true, Refusal::PasswordEmpty, "changed to nothing"},
    };
    for (const auto& c : saves)
        EXPECT_EQ(p.checkSave(c.input, c.appending, c.changed), c.save) << c.why;

    EXPECT_EQ(p.checkConfirm(in("100", "Mere", "Mere"), true), Refusal::PasswordIsName);
    EXPECT_EQ(p.checkConfirm(in("100", "mere", "mere"), true), Refusal::None) << "another case is accepted";
    EXPECT_EQ(p.checkConfirm(in("100", "!!", "!!"), true), Refusal::PasswordEmpty);
    EXPECT_EQ(p.checkConfirm(in("100", "ab", "abc"), true), Refusal::PasswordMismatch);
    EXPECT_EQ(p.checkConfirm(in("100", "", ""), false), Refusal::None) << "no new password asked for";
}

class ProfilesAtLevel : public Profiles, public ::testing::WithParamInterface<int> {};

TEST_P(ProfilesAtLevel, NewChangedAndDeleted)
{
    const int level = GetParam();
    const int otherLevel = level == 4 ? 1 : level + 1;
    dialogs.answer(Answer::Ok, "Confirm deletion of staff profile.");
    onScreen([&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Maintain staff access profiles");
        EXPECT_EQ(text(form, "UserNoEdit"), "100");

        click(form, "NewUserBtn");
        EXPECT_EQ(text(form, "UserNoEdit"), "101");
        EXPECT_EQ(child<QLabel>(form, "FoundLabel")->text(), "New staff member");
        EXPECT_TRUE(child<QRadioButton>(form, "RadioButton3")->isChecked()) << "new profiles start at 3";
        EXPECT_FALSE(child<QPushButton>(form, "ExitBtn")->isEnabled());
        form.reject();
        EXPECT_TRUE(form.isVisible()) << "no closing while a new profile is entered";

        enterProfile(form, "Mere", "Tane", "kiwi_7");
        setText(form, "edDiscLimit", "12.5");
        selectLevel(form, level);
        click(form, "SaveBtn");
        EXPECT_EQ(text(form, "UserNoEdit"), "101") << "the saved profile is shown";
        EXPECT_TRUE(child<QPushButton>(form, "ExitBtn")->isEnabled());

        // Change: a new password, level and discount, confirmed.
        click(form, "ChngPwordBtn");
        setText(form, "PWordEdit1", "tui_8");
        setText(form, "PWordEdit2", "tui_8");
        setText(form, "edDiscLimit", "20");
        selectLevel(form, otherLevel);
        click(form, "ConfirmBtn");
    });
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    CashierRow mere = lane.cashier("101");
    EXPECT_EQ(mere.fname, "Mere");
    EXPECT_EQ(mere.lname, "Tane");
    EXPECT_EQ(mere.pword, GetEncryptedPassword("tui_8"));
    EXPECT_EQ(mere.accessLevel, otherLevel);
    EXPECT_DOUBLE_EQ(mere.discLimit, 20);
    EXPECT_TRUE(mere.active);
    EXPECT_FALSE(mere.expires);
    EXPECT_EQ(mere.expireDays, 0);
    EXPECT_EQ(mere.expireDate, QDate(2024, 3, 15));

    data::Table staff;
    staff.open(lane.dataDir, kStaffTable);
    ASSERT_TRUE(staff.locate({"STAFFID"}, {"101"}));
    EXPECT_EQ(staff.field("COYCODE").asInteger(), 2);
    data::Table employees;
    employees.open(lane.dataDir, kEmployeeTable);
    ASSERT_TRUE(employees.locate({"EMPCODE"}, {"101"}));
    EXPECT_EQ(employees.field("EMPCOY").asString(), "101-2");
    EXPECT_EQ(employees.field("EMPFULLNA").asString(), "Mere Tane");

    // Deleting: the password and details rows go, the employee row stays.
    onScreen([&](QDialog& form) {
        click(form, "NavLast");
        EXPECT_EQ(text(form, "UserNoEdit"), "101");
        click(form, "DeleteButton");
        EXPECT_EQ(text(form, "UserNoEdit"), "100");
    });
    EXPECT_EQ(lane.cashiers().size(), 1u);
    EXPECT_EQ(rowsIn(kStaffTable), 0);
    EXPECT_EQ(rowsIn(kEmployeeTable), 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, ProfilesAtLevel, ::testing::Values(1, 2, 3, 4));

TEST_F(Profiles, RefusedSavesStoreNothing)
{
    onScreen([&](QDialog& form) {
        click(form, "NewUserBtn");
        setText(form, "FirstNameEdit", "Jo");
        setText(form, "LastNameEdit", "Bloggs");
        setText(form, "PWordEdit1", "abc_1");
        setText(form, "PWordEdit2", "abc_2");
        click(form, "SaveBtn");
        EXPECT_EQ(dialogs.texts().last(), "Passwords do not match - re-enter!");

        type(form, "PWordEdit1", "!!!!");
        EXPECT_EQ(dialogs.texts().last(), "Password must include 'A..Z,a..z,0..9,_'") << "warned as typed";
        EXPECT_EQ(dialogs.messages().back().message.kind, MessageKind::Warning);
        setText(form, "PWordEdit2", "!!!!");
        click(form, "SaveBtn");
        EXPECT_EQ(dialogs.texts().last(), "Password must include 'A..Z,a..z,0..9,_'");
        EXPECT_EQ(dialogs.messages().back().message.kind, MessageKind::Error);

        setText(form, "PWordEdit1", "abc_1");
        setText(form, "PWordEdit2", "abc_1");
        type(form, "UserNoEdit", "100");
        EXPECT_EQ(child<QLabel>(form, "FoundLabel")->text(), "Already in use");
        EXPECT_EQ(text(form, "FirstNameEdit"), "Jo") << "what was typed stays";
        click(form, "SaveBtn");
        EXPECT_EQ(dialogs.texts().last(), "Staff id no 100 is already in use.");

        type(form, "UserNoEdit", "7");
        click(form, "SaveBtn");
        EXPECT_EQ(dialogs.texts().last(), "The staff id no must be three digits, for example 105.");

        setText(form, "UserNoEdit", "107");
        setText(form, "edDiscLimit", "lots");
        click(form, "SaveBtn");
        EXPECT_EQ(dialogs.texts().last(), "Staff security profile not saved.  Try again.");
        EXPECT_EQ(dialogs.beeps(), 1);

        click(form, "CancelBtn");
        EXPECT_EQ(text(form, "UserNoEdit"), "100");
    });
    EXPECT_EQ(lane.cashiers().size(), 1u);
    EXPECT_EQ(rowsIn(kStaffTable), 0);
}

// The discount limit is dollars typed as a person writes them: not below 0,
// finite, the locale's separators.  A refused one saves nothing.
TEST_F(Profiles, DiscountLimitIsReadAsATypedAmount)
{
    const struct {
        const char* typed;
        std::optional<double> stored;
    } cases[] = {
        {"", 0}, {"12.5", 12.5}, {"1,250.50", 1250.5},
        {"-5", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e308", std::nullopt},
    };
    int userNo = 101;
    for (const auto& k : cases) {
        const QString number = QString::number(userNo);
        onScreen([&](QDialog& form) {
            click(form, "NewUserBtn");
            setText(form, "UserNoEdit", number);
            enterProfile(form, "Jo", "Bloggs", "abc_1");
            setText(form, "edDiscLimit", k.typed);
            click(form, "SaveBtn");
        });
        const auto rows = lane.cashiers();
        const auto saved = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.userNo == number; });
        if (!k.stored) {
            EXPECT_EQ(saved, rows.end()) << k.typed;
            EXPECT_EQ(dialogs.texts().last(), "Staff security profile not saved.  Try again.") << k.typed;
            continue;
        }
        ASSERT_NE(saved, rows.end()) << k.typed;
        EXPECT_DOUBLE_EQ(saved->discLimit, *k.stored) << k.typed;
        ++userNo;
    }
}

TEST_F(Profiles, AdministratorCannotBeDeleted)
{
    onScreen([&](QDialog& form) {
        click(form, "DeleteButton");
        EXPECT_EQ(dialogs.texts(),
                  QStringList{"This is the default system administrator.  It cannot be deleted."});
        EXPECT_EQ(dialogs.beeps(), 1);
    });
    EXPECT_EQ(lane.cashiers().size(), 1u);
}

TEST_F(Profiles, DeletionCanBeCancelled)
{
    lane.addCashier({"105", "Mere", "Tane", "kiwi_7"});
    dialogs.answer(Answer::Cancel, "Confirm deletion of staff profile.");
    onScreen([&](QDialog& form) {
        click(form, "NavNext");
        click(form, "DeleteButton");
        EXPECT_EQ(text(form, "UserNoEdit"), "105");
    });
    EXPECT_EQ(lane.cashiers().size(), 2u);
}

TEST_F(Profiles, ConfirmRefusesTheNameAndKeepsThePassword)
{
    lane.addCashier({"105", "Mere", "Tane", "kiwi_7"});
    onScreen([&](QDialog& form) {
        click(form, "NavLast");
        click(form, "ChngPwordBtn");
        setText(form, "PWordEdit1", "Tane");
        setText(form, "PWordEdit2", "Tane");
        click(form, "ConfirmBtn");
        EXPECT_EQ(dialogs.texts().last(), "Cannot use the staff member's name.");
        EXPECT_FALSE(child<QLineEdit>(form, "PWordEdit1")->isEnabled()) << "Change must be pressed again";
        click(form, "ChngPwordBtn");
        setText(form, "PWordEdit1", "");
        setText(form, "PWordEdit2", "");
        click(form, "ConfirmBtn");
        EXPECT_EQ(dialogs.texts().last(), "Password must include 'A..Z,a..z,0..9,_'");
    });
    EXPECT_EQ(lane.cashier("105").pword, GetEncryptedPassword("kiwi_7"));
}

TEST_F(Profiles, EmptyTableOffersTheAdministratorsNumber)
{
    brindle::testing::ShellLane empty;
    onScreen([&](QDialog& form) {
        EXPECT_EQ(text(form, "UserNoEdit"), "100");
        click(form, "NewUserBtn");
        enterProfile(form, "Ana", "Ngata", "kea_9");
        selectLevel(form, 1);
        click(form, "SaveBtn");
    });
    EXPECT_EQ(empty.cashier("100").fname, "Ana");
    EXPECT_EQ(empty.cashier("100").accessLevel, 1);
}

TEST(ProfilesWithoutOptionalTables, NoDetailsButtonNoDetailsOrEmployeeRows)
{
    brindle::testing::ShellLane lane({.leaveOut = {"WZStaff.dbf", "Timcode.DBF"}, .oldStructure = {}, .newShopRow = true});
    brindle::testing::ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& form) {
        EXPECT_TRUE(child<QPushButton>(form, "BitBtn1")->isHidden());
        click(form, "NewUserBtn");
        enterProfile(form, "Ana", "Ngata", "kea_9");
        click(form, "SaveBtn");
        return int(QDialog::Rejected);
    });
    TSecurityForm form;
    platform::dialogs().runModal(form);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(lane.cashiers().size(), 1u);
}

TEST_F(Profiles, StaffDetailsAskForASaveFirst)
{
    // A profile from before the details table: no details row yet.
    lane.addCashier({"105", "Mere", "Tane", "kiwi_7"});
    onScreen([&](QDialog& form) {
        click(form, "NavLast");
        click(form, "BitBtn1");
        EXPECT_EQ(dialogs.texts().last(), "No details as yet.  Click the Save button to create them.");
        click(form, "SaveBtn");
        EXPECT_EQ(dialogs.texts().size(), 1) << "the save itself says nothing";
    });
    EXPECT_EQ(rowsIn(kStaffTable), 1) << "Save made the missing details row";
    EXPECT_EQ(lane.cashier("105").pword, GetEncryptedPassword("kiwi_7")) << "password unchanged";
}

TEST(MainMenuProfiles, CashierProfilesOpensTheScreenWithTheCompany)
{
    brindle::testing::MainMenuLane lane(false);
    lane.data.insert("JXCntrl.DBF", {{"COYCODE", 3}, {"BUSNAME", "Corner Dairy"}});
    lane.setSettings({});
    lane.data.insert("Vuxpword.DBF", {{"USERNO", "100"}, {"FNAME", "System"}, {"LNAME", "Administrator"},
                                      {"ACCESLEVEL", 1}, {"ACTIVE", true}});
    TWZMainForm menu(*lane.paths, lane.eftpos, lane.runner, lane.backup);
    menu.FormActivate();
    ASSERT_TRUE(menu.bTablesOpen);
    lane.dialogs.clearRecord();
    lane.eftpos.startPoll();
    lane.dialogs.onModal(
        [](QDialog& form) {
            EXPECT_EQ(static_cast<TSecurityForm&>(form).iCoyCode, 3);
            return int(QDialog::Rejected);
        },
        kProfilesClass);
    ASSERT_TRUE(QMetaObject::invokeMethod(&menu, "SmthBtn4Click", Qt::DirectConnection));
    EXPECT_FALSE(lane.eftpos.pollActive());
    EXPECT_EQ(lane.dialogs.modalForms(), QStringList{kProfilesClass});
}

TEST_F(Profiles, OpensStaffDetailsAndTheSecurityLog)
{
    dialogs.onModal(
        [&](QDialog& form) {
            click(form, "NewUserBtn");
            enterProfile(form, "Ana", "Ngata", "kea_9");
            click(form, "SaveBtn");
            click(form, "BitBtn1");
            click(form, "SecLogBtn");
            return int(QDialog::Rejected);
        },
        kProfilesClass);
    dialogs.onModal(
        [](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), "Maintain staff details for: Ana Ngata");
            return int(QDialog::Rejected);
        },
        "brindle::shell::TStaffDetailsForm");
    dialogs.onModal([](QDialog&) { return int(QDialog::Rejected); }, "brindle::shell::TSecurityLogForm");
    TSecurityForm form;
    platform::dialogs().runModal(form);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(dialogs.modalForms().size(), 3);
}

} // namespace staff_profiles_test
