// The one-time start-up of a lane: company and administrator set-up, the
// logon, the manager buttons, the upgrade, the lane settings, the backup
// program and the EFTPOS step, on a model of the main menu.
#include "shell/StartUp.h"

#include "main_menu_fixture.h"
#include "restore_kill.h"
#include "shell/forms/LogonForm.h"
#include "shell/BackupProgram.h"
#include "shell/Passwords.h"
#include "shell/SystemSave.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

namespace startup_test {

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::MainMenuLane;
using brindle::testing::SettingsValues;

namespace {

const QString kCompanyForm = QStringLiteral("brindle::shell::TJXCompanyForm");
const QString kLogonForm = QStringLiteral("brindle::shell::TLogonForm");
const QString kAdminQuestion = QStringLiteral("Click Ok to create Administrator account.");
// The number and password in this message are the ones the new administrator row really gets: a
// later case logs on with exactly these two.
const QString kAdminDone = QStringLiteral("Success. User No. is '100', password is 'tulvex'");

// Members are built in the order they stand, after the base: model needs the data folder and the
// EFTPOS provider from MainMenuLane, and startUp keeps working on model, so model has to stay
// declared first. On the way out startUp goes before the model it refers to.
struct Lane : MainMenuLane {
    using MainMenuLane::MainMenuLane;
    MainMenuModel model{data.path(), eftpos};
    StartUp startUp{model, StartUpEnvironment{*paths, runner, backup, nullptr}};
};

// Writes one active cashier straight into the password table, past the forms. It must run before
// FormActivate: with a row in the table the start-up doesn't ask to create the administrator,
// which is why the cases that call this expect no messages, while those that leave it out see the
// question and its answer.
void addCashier(const QString& dataDir, const QString& userNo, const QString& password, int level)
{
    data::Table t;
    t.open(dataDir, "Vuxpword");
    t.append();
    t.field("USERNO").setString(userNo);
    t.field("FNAME").setString("Mere");
    t.field("LNAME").setString("Tane");
    // The table holds the encrypted form; the logon cases type the plain password into the form,
    // so storing it plain here would make them fail.
    t.field("PWORD").setString(GetEncryptedPassword(password));
    t.field("ACCESLEVEL").setInteger(level);
    t.field("ACTIVE").setBoolean(true);
    t.post();
}

} // namespace

// Walks the whole path of a shop with no company and no cashier. The empty settings don't ask for
// a logon, so the company form is the only form shown, and the access level still ends as 1, which
// makes the manager buttons visible.
TEST(StartUp, NewShopSetsUpCompanyAndAdministratorThenUpgradesAndOpensTheMenu)
{
    Lane lane(true, {"Materials.DBF"}, {"Materials.DBF"});
    lane.setSettings({});
    lane.dialogs.onModal([](QDialog& form) { return brindle::testing::nameTheCompany(form, "Corner Dairy"); }, kCompanyForm);

    EXPECT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    EXPECT_EQ(lane.dialogs.modalForms(), QStringList({kCompanyForm}));
    EXPECT_EQ(lane.dialogs.texts(), QStringList({kAdminQuestion, kAdminDone}));
    EXPECT_EQ(lane.data.recordCount("Vuxpword.DBF"), 1u);
    EXPECT_EQ(lane.data.value("Vuxpword.DBF", 1, "USERNO").toString().trimmed(), "100");
    EXPECT_EQ(lane.data.value("WZStaff.dbf", 1, "STAFFID").toString().trimmed(), "100");
    // The case below where the company is left unnamed starts from the same tables and ends
    // without this column, so finding it here shows that the upgrade step ran.
    EXPECT_TRUE(lane.hasColumn("Materials", "NONSTOCK"));

    EXPECT_EQ(lane.model.sActCoy, "1");
    EXPECT_EQ(lane.model.iCoyCode(), 1);
    EXPECT_EQ(lane.model.sCoyNameString, "Corner Dairy");
    EXPECT_EQ(lane.model.AccessLevel, 1);
    EXPECT_TRUE(lane.model.bTablesOpen);
    EXPECT_EQ(lane.model.caption(), "Brindle Cash Register V 7.6");
    EXPECT_EQ(lane.model.statusText(), "EFTPOS integration not activated.");
    EXPECT_TRUE(lane.model.button(MenuButton::CashRegister).enabled);
    EXPECT_TRUE(lane.model.button(MenuButton::SystemSettings).visible);
    EXPECT_TRUE(lane.model.button(MenuButton::CashierProfiles).visible);
    // The menu keeps the settings table open afterwards.
    EXPECT_TRUE(lane.model.WZGlobalTable.isOpen());

    // A later activation repeats nothing.
    lane.dialogs.clearRecord();
    // Once an activation has ended with Ready, the same StartUp object answers AlreadyRun. The
    // count below would be 2 if the administrator step had run a second time.
    EXPECT_EQ(lane.startUp.FormActivate(), StartUp::Result::AlreadyRun);
    EXPECT_TRUE(lane.dialogs.texts().isEmpty());
    EXPECT_EQ(lane.data.recordCount("Vuxpword.DBF"), 1u);
}

// Opening a modal form can activate the menu again, so FormActivate must stand being called from
// inside itself. The handler does just that while the company form is open.
TEST(StartUp, ActivationWhileItsFormsAreOpenDoesNothing)
{
    Lane lane(true);
    lane.setSettings({});
    // Starts as Ready, a value the nested call must not give, so the check below also fails when
    // the handler never ran.
    StartUp::Result nested = StartUp::Result::Ready;
    lane.dialogs.onModal([&](QDialog& form) {
        nested = lane.startUp.FormActivate();
        return brindle::testing::nameTheCompany(form, "Corner Dairy");
    });
    EXPECT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    EXPECT_EQ(nested, StartUp::Result::AlreadyRun);
    // A nested run that got through to the administrator step would have left a second row.
    EXPECT_EQ(lane.data.recordCount("Vuxpword.DBF"), 1u);
}

TEST(StartUp, OldDataFolderIsUpgradedWhileTheMenuHoldsItsTables)
{
    // These tables are made in their old shape. The loop at the end looks for six columns over the
    // five of them, two of which belong to WZGlobal, the table that the menu itself keeps open.
    const QStringList old = {"JXCntrl.DBF", "WZGlobal.dbf", "Seclog.DBF", "Materials.DBF", "HospBtn.dbf"};
    Lane lane(false, {"Materials.DBF", "HospBtn.dbf"}, old);
    lane.setCompany("Corner Dairy");
    // SECON 1 makes the start-up ask for the logon, so the upgrade is tried here with a cashier
    // who logs on rather than with the open access of the case above.
    lane.data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"SECON", 1}});
    addCashier(lane.data.path(), "105", "kiwi_7", 1);
    lane.dialogs.onModal([](QDialog& form) { return brindle::testing::logOn(form, "105", "kiwi_7"); }, kLogonForm);
    ASSERT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    EXPECT_TRUE(lane.dialogs.texts().isEmpty()) << lane.dialogs.texts().join("\n").toStdString();
    for (const auto& [table, column] : std::vector<std::pair<QString, QString>>{
             {"JXCntrl", "INCDEFAULT"}, {"WZGlobal", "marquee2"}, {"WZGlobal", "BUAUTO"}, {"Seclog", "PURPOSE"},
             {"Materials", "disptext"}, {"HospBtn", "fixedbtn"}})
        EXPECT_TRUE(lane.hasColumn(table, column)) << table.toStdString() << "." << column.toStdString();
    EXPECT_TRUE(lane.model.WZGlobalTable.isOpen());
}

// Global because a Qt message handler is a plain function pointer: it can't capture a local list.
QStringList g_warnings;

// Keeps warnings only and drops the rest, so while it is installed nothing reaches the usual
// output.
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

// Caught: after a power cut the docket counter stood behind a header the
// disk kept, and no lane noticed before the next docket took its number.
TEST(StartUp, ACounterBehindTheNumbersItsTablesHoldIsRaisedAndLogged)
{
    Lane lane(false, {"StkCntrl.DBF", "CshSales.dbf"});
    lane.setCompany("Corner Dairy");
    lane.setSettings({});
    // The counter says 5 while the sales table below already holds slip 9. The next docket would
    // be number 6 and in time run into the 9, so the start-up has to lift the counter to 9, the
    // highest number in use, and not to 10.
    lane.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 5.0}});
    lane.data.insert("CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 9.0}, {"SLIPCOY", "9-1"}});
    // The list outlives a single test run, so warnings from an earlier pass are dropped first.
    g_warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepWarning);
    const StartUp::Result result = lane.startUp.FormActivate();
    // The old handler goes back before the first ASSERT, because a failed ASSERT leaves the test
    // at once and would keep ours installed for the tests that follow.
    qInstallMessageHandler(before);
    ASSERT_EQ(result, StartUp::Result::Ready);
    EXPECT_EQ(lane.data.value("StkCntrl.DBF", 1, "LASTSLIPNO").toDouble(), 9.0);
    // The log line names the counter, the company, both tables and both numbers, and the whole
    // sentence has to match.
    EXPECT_TRUE(g_warnings.contains("The counter LASTSLIPNO of company 1 in StkCntrl.DBF stood at 5 while "
                                    "CshSales.dbf holds 9; it was raised to 9."))
        << g_warnings.join("\n").toStdString();
}

// Saves the shop, changes two tables, stops a restore half-way and then activates twice: once
// while another lane blocks the repair and once when the way is free.
TEST(StartUp, ARestoreThatStoppedPartWayIsFinishedBeforeTheTablesOpen)
{
    Lane lane(false);
    lane.setCompany("Corner Dairy");
    lane.setSettings({});
    addCashier(lane.data.path(), "105", "kiwi_7", 1);
    QTemporaryDir backup;
    ASSERT_TRUE(saveShop(lane.data.path(), backup.path()).ok());
    // Counted after the save and before the next insert, so this is the number of rows in the
    // saved copy.
    const uint32_t savedLog = lane.data.recordCount("Seclog.DBF");
    // This row and the one below are missing from the saved copy. They tell the two states apart
    // by count: Seclog has savedLog rows when restored and one more when not, JXCntrl has 1
    // against 2.
    lane.data.insert("Seclog.DBF", {{"USERNO", 100}, {"PURPOSE", "Logon"}});
    lane.data.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Second Shop"}});
    ASSERT_TRUE(brindle::testing::restoreKilledAfterRename(backup.path(), lane.data.path(), 3));

    // Another lane still has a table open: the start-up says so and closes.
    {
        // Lives only in this block. Its end closes the table, and without that the second
        // activation would meet the same refusal.
        data::Table otherLane;
        otherLane.open(lane.data.path(), "Seclog");
        // Ending with CloseProgram here does not count as having run: the second call below goes
        // through the steps again and gives Ready, not AlreadyRun.
        EXPECT_EQ(lane.startUp.FormActivate(), StartUp::Result::CloseProgram);
        ASSERT_EQ(lane.dialogs.texts().size(), 1);
        EXPECT_TRUE(lane.dialogs.texts().first().contains("The table Seclog is open on another lane"))
            << lane.dialogs.texts().first().toStdString();
        EXPECT_FALSE(lane.model.bTablesOpen);
    }
    // Drops the refusal message, so that the check for no messages speaks of the second activation
    // alone.
    lane.dialogs.clearRecord();
    EXPECT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    EXPECT_TRUE(lane.dialogs.texts().isEmpty()) << lane.dialogs.texts().join("\n").toStdString();
    // Every table is the saved copy's.
    EXPECT_EQ(lane.data.recordCount("Seclog.DBF"), savedLog);
    EXPECT_EQ(lane.data.recordCount("JXCntrl.DBF"), 1u);
    // The journal marks a restore that isn't finished. It has to be gone at the end, or the next
    // start-up would take the restore up again.
    EXPECT_FALSE(QFile::exists(lane.data.path() + "/" + kCopyJournalFile));
}

// Uses the same tables as the new shop above but leaves the company form by its exit button. The
// start-up must stop there: no upgrade and no open tables, so the data folder keeps its old shape.
TEST(StartUp, CompanyLeftUnnamedClosesTheProgramBeforeTheUpgrade)
{
    Lane lane(true, {"Materials.DBF"}, {"Materials.DBF"});
    lane.setSettings({});
    lane.dialogs.onModal([](QDialog& form) {
        brindle::testing::click(form, "ExitBtn");
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(lane.startUp.FormActivate(), StartUp::Result::CloseProgram);
    // Only the last message is compared, so this case doesn't depend on what was said before it.
    EXPECT_EQ(lane.dialogs.texts().last(), kCompanyNotSetUpMessage);
    EXPECT_GE(lane.dialogs.beeps(), 1);
    EXPECT_FALSE(lane.hasColumn("Materials", "NONSTOCK"));
    EXPECT_FALSE(lane.model.bTablesOpen);
}

// A failed administrator step is remembered in adminAccountOk but doesn't end the start-up. The
// company is still read and the tables are still opened.
TEST(StartUp, CompanyIsStillReadWhenTheAdministratorCannotBeCreated)
{
    // No password table: the administrator step fails after saying why.
    Lane lane(false, {}, {}, {"Vuxpword.DBF"});
    lane.setCompany("Harbour Cafe");
    // With no logon asked for, nothing needs the password table any more, so the lane opens with
    // access level 1. The next case has the same missing table with secOn 1.
    lane.setSettings({.secOn = 0});
    EXPECT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    EXPECT_FALSE(lane.startUp.adminAccountOk());
    EXPECT_EQ(lane.model.sActCoy, "1");
    EXPECT_EQ(lane.model.iCoyCode(), 1);
    EXPECT_EQ(lane.model.sCoyNameString, "Harbour Cafe");
    EXPECT_EQ(lane.model.AccessLevel, 1);
    EXPECT_TRUE(lane.model.bTablesOpen);
    EXPECT_TRUE(lane.dialogs.modalForms().isEmpty());
}

// The failed administrator step must not open the lane without a password. With secOn 1 the logon
// form still comes up, and cancelling it closes the program with the tables shut.
TEST(StartUp, PasswordAccessStillAsksForTheLogonWhenThePasswordTableCannotBeUsed)
{
    Lane lane(false, {}, {}, {"Vuxpword.DBF"});
    lane.setCompany("Harbour Cafe");
    lane.setSettings({.secOn = 1});
    lane.dialogs.onModal(
        [](QDialog& form) {
            brindle::testing::click(form, "CancelBtn");
            return int(QDialog::Rejected);
        },
        kLogonForm);
    EXPECT_EQ(lane.startUp.FormActivate(), StartUp::Result::CloseProgram);
    EXPECT_FALSE(lane.startUp.adminAccountOk());
    EXPECT_EQ(lane.dialogs.modalForms(), QStringList({kLogonForm}));
    EXPECT_FALSE(lane.model.bTablesOpen);
}

// The administrator step writes two tables. When the second write fails, the row in the password
// table stays and is good enough to log on with.
TEST(StartUp, AdministratorRowKeptWhenItsStaffRowFailsLogsOnAsUsual)
{
    Lane lane(false);
    lane.setCompany("Harbour Cafe");
    lane.setSettings({.secOn = 1});
    {
        // Overwrites the staff table with text that can't be read as a table, so only the staff
        // half of the step fails. The block closes the file before the start-up reads it.
        QFile staff(data::findTableFile(lane.data.path(), "WZStaff"));
        ASSERT_TRUE(staff.open(QIODevice::WriteOnly | QIODevice::Truncate));
        staff.write("not a table");
    }
    // User 100 doesn't exist when this handler is set; the start-up creates the row first and
    // shows the logon form afterwards.
    lane.dialogs.onModal([](QDialog& form) { return brindle::testing::logOn(form, "100", "tulvex"); }, kLogonForm);
    EXPECT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    // Reports the half-done step even though the logon works and the result is Ready.
    EXPECT_FALSE(lane.startUp.adminAccountOk());
    EXPECT_EQ(lane.data.recordCount("Vuxpword.DBF"), 1u);
    EXPECT_EQ(lane.dialogs.modalForms(), QStringList({kLogonForm}));
    EXPECT_EQ(lane.model.AccessLevel, 1);
    EXPECT_EQ(lane.model.sActCoy, "1");
}

// One way through the logon. The last two fields are compared only when result is Ready, so in the
// cancelled row they have no effect.
struct LogonCase {
    const char* name;
    int secOn;
    QString userNo;       // empty: the dialog is cancelled
    int level;            // of the cashier who logs on
    StartUp::Result result;
    int accessLevel;
    bool managerButtons;
};

class StartUpLogon : public ::testing::TestWithParam<LogonCase> {};

// Runs the start-up with one cashier of the given level and checks what the menu shows afterwards.
// Level 1 gets the two manager buttons; levels 2 and 3 don't.
TEST_P(StartUpLogon, AccessLevelDecidesTheManagerButtons)
{
    const LogonCase& c = GetParam();
    Lane lane(false);
    lane.setCompany("Corner Dairy");
    lane.setSettings({.secOn = c.secOn});
    addCashier(lane.data.path(), "105", "kiwi_7", c.level);
    // The form's handler is set only when a logon is due. With secOn 0 there is none to fill in.
    if (c.secOn == 1) {
        const QString user = c.userNo;
        lane.dialogs.onModal(
            [user](QDialog& form) {
                // The same handler plays both the cashier who logs on and the one who gives up,
                // told apart by the empty user number.
                if (user.isEmpty()) {
                    brindle::testing::click(form, "CancelBtn");
                    return int(QDialog::Rejected);
                }
                return brindle::testing::logOn(form, user, "kiwi_7");
            },
            kLogonForm);
    }
    EXPECT_EQ(lane.startUp.FormActivate(), c.result);
    // The cashier's row is already in the table, so the administrator question must not appear,
    // not even in the cancelled case.
    EXPECT_TRUE(lane.dialogs.texts().isEmpty()) << lane.dialogs.texts().join("\n").toStdString();
    if (c.result != StartUp::Result::Ready)
        return;
    EXPECT_EQ(lane.model.AccessLevel, c.accessLevel);
    // Hidden and disabled go together: each button is checked for both, so hiding one while
    // leaving it enabled would fail.
    for (MenuButton b : {MenuButton::SystemSettings, MenuButton::CashierProfiles}) {
        EXPECT_EQ(lane.model.button(b).visible, c.managerButtons);
        EXPECT_EQ(lane.model.button(b).enabled, c.managerButtons);
    }
}

// In NoLogonAsked the only cashier has level 3, yet the lane ends with level 1 and the manager
// buttons: the cashier's own level counts only after a logon. LevelTwo is there to show that the
// buttons need exactly level 1 and not merely something above an ordinary cashier.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpLogon,
    ::testing::Values(LogonCase{"NoLogonAsked", 0, {}, 3, StartUp::Result::Ready, 1, true},
                      LogonCase{"Manager", 1, "105", 1, StartUp::Result::Ready, 1, true},
                      LogonCase{"LevelTwo", 1, "105", 2, StartUp::Result::Ready, 2, false},
                      LogonCase{"Cashier", 1, "105", 3, StartUp::Result::Ready, 3, false},
                      LogonCase{"Cancelled", 1, {}, 3, StartUp::Result::CloseProgram, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes through three dialogs in order: the logon, the question about a new password, and the form
// for it, which is cancelled. Refusing to change an expired password must end the program as a
// cancelled logon does.
TEST(StartUp, ExpiredPasswordRefusedEndsTheProgram)
{
    Lane lane(false);
    lane.setCompany("Corner Dairy");
    lane.setSettings({.secOn = 1});
    addCashier(lane.data.path(), "105", "kiwi_7", 3);
    {
        data::Table t;
        t.open(lane.data.path(), "Vuxpword");
        t.first();
        t.edit();
        t.field("EXPIRES").setBoolean(true);
        // The date is the lane's own today, so this fixes the edge: a password is expired on its
        // expiry date and not first on the day after.
        t.field("EXPIREDATE").setDate(lane.clock.today());
        t.post();
    }
    lane.dialogs.onModal([](QDialog& form) { return brindle::testing::logOn(form, "105", "kiwi_7"); }, kLogonForm);
    lane.dialogs.answer(platform::Answer::Ok, "Your password has expired - enter a new one?");
    // Set without a form name, unlike the logon handler above, so it serves the form that follows
    // the Ok to the question.
    lane.dialogs.onModal([](QDialog& form) {
        brindle::testing::click(form, "CancelBtn");
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(lane.startUp.FormActivate(), StartUp::Result::CloseProgram);
    EXPECT_FALSE(lane.model.bTablesOpen);
}

// Checks that the lane's settings row reaches the model. The field receipt80 sets bUse60mm,
// whatever the two names suggest.
TEST(StartUp, LaneSettingsReceiptPrinterAndTouchPayment)
{
    Lane lane(false);
    lane.setCompany("Corner Dairy");
    lane.setSettings({.receipt80 = 1, .receiptPrn = "Kitchen", .useTsPay = 1});
    ASSERT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    EXPECT_TRUE(lane.model.bUse60mm);
    EXPECT_TRUE(lane.model.bUseTouch);
    EXPECT_EQ(lane.model.sReceiptName, "Kitchen");
    // The printer is stored by name and looked up in the installed list, where Kitchen has index
    // 1. The model and the shared printer object must agree on that index.
    EXPECT_EQ(lane.model.iReceiptIdx, 1);
    EXPECT_EQ(platform::Printers::instance().currentIndex(), 1);
}

TEST(StartUp, ReceiptPrinterNotInstalledSelectsTheDefault)
{
    Lane lane(false);
    lane.setCompany("Corner Dairy");
    lane.setSettings({.receiptPrn = "Gone Printer"});
    // Moves the selection to 2 first, so the -1 at the end can only come from the start-up and is
    // not simply what was there before.
    platform::Printers::instance().setCurrentIndex(2);
    ASSERT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    EXPECT_FALSE(lane.model.bUse60mm);
    // A name that isn't found gives index -1, which selects the default printer. The start-up
    // still ends with Ready and doesn't close the lane over it.
    EXPECT_EQ(lane.model.iReceiptIdx, -1);
    EXPECT_EQ(platform::Printers::instance().currentIndex(), -1);
}

// The backup program is started only when four things hold together: buAuto is 1, buDrive isn't
// empty, the executable is there and it isn't running yet.
struct BackupCase {
    const char* name;
    int buAuto;
    QString buDrive;
    bool programPresent;
    bool alreadyRunning;
    bool started;
};

class StartUpBackup : public ::testing::TestWithParam<BackupCase> {};

// Checks the start by the recorded path, so the right file in the lane's own program folder has to
// be named, not just some program.
TEST_P(StartUpBackup, StartsTheBackupProgramOnlyWhenSetPresentAndNotRunning)
{
    const BackupCase& c = GetParam();
    Lane lane(false);
    lane.setCompany("Corner Dairy");
    lane.setSettings({.buAuto = c.buAuto, .buDrive = c.buDrive});
    lane.backup.running = c.alreadyRunning;
    const QString exe = lane.programDir + "/VRDBackup.exe";
    // An empty file will do, because the start-up only looks whether it is there; lane.backup
    // notes the path it was asked to start.
    if (c.programPresent) {
        QFile f(exe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    EXPECT_EQ(lane.backup.started, c.started ? QStringList({exe}) : QStringList());
    // This shop has no cashier, so the two administrator messages are expected. Anything more
    // would mean that a skipped or missing backup program had troubled the cashier.
    EXPECT_EQ(lane.dialogs.texts(), QStringList({kAdminQuestion, kAdminDone})) << "nothing about the backup";
}

// Started meets all four conditions, and each row after it breaks exactly one of them, so a
// failing row points at the condition that is no longer looked at.
INSTANTIATE_TEST_SUITE_P(Cases, StartUpBackup,
                         ::testing::Values(BackupCase{"Started", 1, "/media/backup", true, false, true},
                                           BackupCase{"NoDrive", 1, "", true, false, false},
                                           BackupCase{"Off", 0, "/media/backup", true, false, false},
                                           BackupCase{"AlreadyRunning", 1, "/media/backup", true, true, false},
                                           BackupCase{"ProgramMissing", 1, "/media/backup", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The edition is chosen by a file in the program folder: when ferrowico.ico is there, even empty,
// the caption and the panel text change.
TEST(StartUp, FerrowEditionTitle)
{
    Lane lane(false);
    lane.setCompany("Corner Dairy");
    lane.setSettings({});
    QFile ico(lane.programDir + "/ferrowico.ico");
    ASSERT_TRUE(ico.open(QIODevice::WriteOnly));
    ico.close();
    ASSERT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    EXPECT_EQ(lane.model.caption(), "FerrowPOS Cash Register V 7.6.");
    EXPECT_TRUE(lane.model.blackPanelText());
}

// Tries all four combinations of the two files. The picture depends on the png alone and the
// caption on the ico alone, but the window icon needs both.
TEST(StartUp, EditionPictureAndIcon)
{
    struct Case {
        bool png;
        bool ico;
        bool background;
        bool icon;
    };
    // The last row is the one to watch: with the ico but no png the caption is already the Ferrow
    // one, while the icon and the picture stay empty.
    for (const Case& c : {Case{false, false, false, false}, Case{true, false, true, false},
                          Case{true, true, true, true}, Case{false, true, false, false}}) {
        // Each combination needs its own lane, because a StartUp that has ended with Ready won't
        // run again.
        Lane lane(false);
        lane.setCompany("Corner Dairy");
        lane.setSettings({});
        for (const auto& [wanted, name] : {std::pair{c.png, "ferrowpos.png"}, std::pair{c.ico, "ferrowico.ico"}}) {
            if (!wanted)
                continue;
            QFile f(lane.programDir + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
        // Names the combination in a failure message, as all four share the same lines.
        const std::string at = std::string("png ") + (c.png ? "1" : "0") + " ico " + (c.ico ? "1" : "0");
        EXPECT_EQ(lane.model.backgroundPicture(), c.background ? lane.programDir + "/ferrowpos.png" : QString()) << at;
        EXPECT_EQ(lane.model.iconFile(), c.icon ? lane.programDir + "/ferrowico.ico" : QString()) << at;
        EXPECT_EQ(lane.model.caption(), c.ico ? kFerrowCaption : kBrindleCaption) << at;
    }
}

// The EFTPOS step: one row per provider name and outcome.
struct EftposCase {
    const char* name;
    int eftposOn;
    QString ocxLoc;
    QString eftProv;
    bool config;        // the configuration step's answer
    bool connection;    // the connection step's answer
    bool logon;         // LogonDPS's answer
    QStringList calls;  // provider calls made by the start-up
    // The provider's number stays set when the connection fails; only eftposOnAfter turns false.
    // It is 0 when no provider was selected at all.
    int provNo;
    bool eftposOnAfter;
    // False exactly in the rows where the poll still has an answer to give. In the others the
    // button is enabled by the time the start-up returns.
    bool cashRegister;  // enabled when the start-up ends
    QString status;
    // Each row that ends with the no-connection message counts two beeps, and the others none.
    int beeps;
    // Follows the setting alone: with eftposOn 1 the buttons show even without a location or with
    // an unknown provider, so only the Off row hides them.
    bool eftposButtons;     // the three EFTPOS buttons shown
    bool pollAnswers;       // the poll's logon answer enables "Cash register" later
};

class StartUpEftpos : public ::testing::TestWithParam<EftposCase> {};

const QString kNoConn = QStringLiteral("Connection not possible.  Check connections.");

// Sets the provider's answers, runs the start-up, and checks the calls it made and the state of
// the menu. Then it lets time pass to see whether a poll changes anything.
TEST_P(StartUpEftpos, SelectsConnectsAndSettlesCashRegister)
{
    const EftposCase& c = GetParam();
    Lane lane(false);
    lane.setCompany("Corner Dairy");
    // The merchant number 12 comes back in the expected logon calls, for example LogonDPS:12,
    // which shows that it is handed on from the settings.
    lane.setSettings({.eftposOn = c.eftposOn, .ocxLoc = c.ocxLoc, .eftProv = c.eftProv, .merchId = "12"});
    // The same answers are given to several providers at once. That does no harm, since the list
    // of calls shows that only the selected one was asked.
    lane.eftpos.dpsConfig = lane.eftpos.nitroConfig = c.config;
    lane.eftpos.dpsConnection = lane.eftpos.nitroConnection = lane.eftpos.smartConnect = c.connection;
    lane.eftpos.dpsLogon = c.logon;
    lane.eftpos.smartLinkLogon = c.connection;
    lane.eftpos.serialPortOpens = c.connection;
    // The number is the tick on which the answer comes, here the third. It is set for every row,
    // so that rows without a poll prove that none is running rather than that none had an answer.
    lane.eftpos.pollAnswer = brindle::testing::FakeEftposProvider::PollAnswer{3, "Terminal logged on."};

    ASSERT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    EXPECT_EQ(lane.eftpos.calls, c.calls);
    EXPECT_EQ(lane.model.iEFTPOSProvNo, c.provNo);
    EXPECT_EQ(lane.model.bEftposOn, c.eftposOnAfter);
    EXPECT_EQ(lane.model.button(MenuButton::CashRegister).enabled, c.cashRegister);
    EXPECT_EQ(lane.model.statusText(), c.status);
    EXPECT_EQ(lane.dialogs.beeps(), c.beeps);
    for (MenuButton b : {MenuButton::EftposBalances, MenuButton::LogonToEftpos, MenuButton::SettlementCutover})
        EXPECT_EQ(lane.model.button(b).visible, c.eftposButtons);
    // The button is enabled even in the Off row, where it is hidden.
    EXPECT_TRUE(lane.model.button(MenuButton::LogonToEftpos).enabled);

    // The terminal's answer comes with the poll.
    lane.clock.advance(10'000);
    // Once the answer has come, the poll must stop itself as well as enable the button; otherwise
    // it would go on for as long as the menu is open.
    if (c.pollAnswers) {
        EXPECT_TRUE(lane.model.button(MenuButton::CashRegister).enabled);
        EXPECT_EQ(lane.model.statusText(), "Terminal logged on.");
        EXPECT_FALSE(lane.eftpos.pollActive());
    } else {
        EXPECT_EQ(lane.model.statusText(), c.status) << "nothing more happens";
    }
    // Holds for all rows: no refused logon, missing port or unknown provider may leave a lane that
    // can't sell.
    EXPECT_TRUE(lane.model.button(MenuButton::CashRegister).enabled);
}

// Compare the three Dps rows. With all answers good, EFTPOS is on and the button waits for the
// poll. With the logon refused, EFTPOS is off but the poll still runs, and nothing is
// disconnected. With no connection, LogonDPS is never called, the provider is disconnected and the
// button is enabled at once. Nitro follows the same pattern, but its status text already says that
// it is connecting. The serial terminals and SmartConnect have no poll, so they enable the button
// straight away.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpEftpos,
    ::testing::Values(
        EftposCase{"Off", 0, "x", "Payment Express", true, true, true, {}, 0, false, true,
                   "EFTPOS integration not activated.", 0, false, false},
        EftposCase{"NoLocation", 1, "", "Payment Express", true, true, true, {}, 0, false, true, "", 0, true, false},
        EftposCase{"Dps", 1, "C:\\DPS\\cfg.xml", "Payment Express", true, true, true,
                   {"GetDPSConfig:C:\\DPS\\cfg.xml", "CheckDPSConnection", "LogonDPS:12"}, 1, true, false, "", 0,
                   true, true},
        EftposCase{"DpsLogonRefused", 1, "C:\\DPS\\cfg.xml", "Payment Express", true, true, false,
                   {"GetDPSConfig:C:\\DPS\\cfg.xml", "CheckDPSConnection", "LogonDPS:12"}, 1, false, false, "", 0,
                   true, true},
        EftposCase{"DpsNoConnection", 1, "C:\\DPS\\cfg.xml", "Payment Express", true, false, true,
                   {"GetDPSConfig:C:\\DPS\\cfg.xml", "CheckDPSConnection", "DisconnectFromDPS"}, 1, false, true,
                   kNoConn, 2, true, false},
        EftposCase{"NzEftpos", 1, "C:\\EFTPOS\\", "NZEFTPOS", true, true, true, {"DoLogon"}, 2, true, false, "", 0,
                   true, true},
        // The main menu connects to the SmartLink program and asks for its
        // status; the answer enables "Cash register".
        EftposCase{"SmartLink", 1, "client", "Smartlink", true, true, true, {"LogonSmartLink:12"}, 3, true, false, "",
                   0, true, true},
        EftposCase{"SmartLinkNoLink", 1, "client", "Smartlink", true, false, true, {"LogonSmartLink:12"}, 3, false,
                   true, kNoConn, 2, true, false},
        EftposCase{"Nitro", 1, "C:\\Nitro\\n.xml", "NITRO", true, true, true,
                   {"GetNitroConfig:C:\\Nitro\\n.xml", "SetNitroConnection", "LogonNitro:12"}, 4, true, false,
                   "Please wait. Connecting to Paymark.", 0, true, true},
        EftposCase{"NitroNoConnection", 1, "C:\\Nitro\\n.xml", "NITRO", false, false, true,
                   {"GetNitroConfig:C:\\Nitro\\n.xml", "SetNitroConnection", "DisconnectFromNitro"}, 4, false, true,
                   kNoConn, 2, true, false},
        // The serial terminals' ports are opened at start-up; one that
        // cannot be opened leaves the lane without integrated EFTPOS.
        EftposCase{"TwoWay", 1, "COM1", "TWOWAY", true, true, true, {"SetTwoWayConfig"}, 5, true, true, "", 0, true,
                   false},
        EftposCase{"TwoWayNoPort", 1, "COM1", "TWOWAY", true, false, true,
                   {"SetTwoWayConfig", "DisconnectFromTwoWay"}, 5, false, true, kNoConn, 2, true, false},
        EftposCase{"VxLink", 1, "COM2", "VXLink", true, true, true, {"SetVXLinkConfig"}, 6, true, true, "", 0, true,
                   false},
        EftposCase{"VxLinkNoPort", 1, "COM2", "VXLink", true, false, true, {"SetVXLinkConfig", "DisconnectFromVXLink"},
                   6, false, true, kNoConn, 2, true, false},
        EftposCase{"SmartConnect", 1, "https://pos.example/POS/", "SmartConnect", true, true, true,
                   {"CheckSmartConnect"}, 7, true, true, "", 0, true, false},
        EftposCase{"SmartConnectNotReady", 1, "https://pos.example/POS/", "SmartConnect", true, false, true,
                   {"CheckSmartConnect"}, 7, false, true, kNoConn, 2, true, false},
        EftposCase{"Unknown", 1, "somewhere", "Other bank", true, true, true, {}, 0, false, true, kNoConn, 2, true,
                   false},
        EftposCase{"Empty", 1, "somewhere", "", true, true, true, {}, 0, false, true, kNoConn, 2, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Three provider names lead to the same number, 5. They differ in bictTerm, set only by TWOWAY1,
// and in sEFTPOSId, filled only for Wolfstrike.
TEST(StartUp, TwoWayVariantsSetTheirTerminalFields)
{
    struct Variant {
        QString prov;
        bool ictTerm;
        QString id;
    };
    for (const Variant& v : {Variant{"TWOWAY", false, ""}, Variant{"TWOWAY1", true, ""},
                             Variant{"Wolfstrike", false, "WS"}}) {
        Lane lane(false);
        lane.setCompany("Corner Dairy");
        lane.setSettings({.eftposOn = 1, .ocxLoc = "COM3", .eftProv = v.prov});
        ASSERT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
        EXPECT_EQ(lane.model.iEFTPOSProvNo, 5) << v.prov.toStdString();
        // The setting COM3 becomes the Windows device path \\.\COM3, the form that also works for
        // ports numbered 10 and above.
        EXPECT_EQ(lane.model.sDevName, "\\\\.\\COM3");
        EXPECT_EQ(lane.model.bictTerm, v.ictTerm);
        EXPECT_EQ(lane.model.sEFTPOSId, v.id);
    }
}

// Follows the poll tick by tick. The answer is due on tick 4, so after three intervals the button
// is still disabled, and one interval more enables it and sets the status.
TEST(StartUp, CashRegisterStaysDisabledUntilThePollAnswers)
{
    Lane lane(false);
    lane.setCompany("Corner Dairy");
    lane.setSettings({.eftposOn = 1, .ocxLoc = "C:\\EFTPOS\\", .eftProv = "NZEFTPOS"});
    lane.eftpos.pollAnswer = brindle::testing::FakeEftposProvider::PollAnswer{4, "EFTPOS logon approved."};
    ASSERT_EQ(lane.startUp.FormActivate(), StartUp::Result::Ready);
    EXPECT_FALSE(lane.model.button(MenuButton::CashRegister).enabled);
    lane.clock.advance(3 * payment::kNzEftposPollMs);
    EXPECT_FALSE(lane.model.button(MenuButton::CashRegister).enabled);
    // Makes sure that the button is still disabled because the answer isn't due, not because the
    // timer never ran.
    EXPECT_EQ(lane.eftpos.ticks, 3);
    lane.clock.advance(payment::kNzEftposPollMs);
    EXPECT_TRUE(lane.model.button(MenuButton::CashRegister).enabled);
    EXPECT_EQ(lane.model.statusText(), "EFTPOS logon approved.");
}

// The backup program itself: started from its path without a shell, and
// asked to close through its local socket.
TEST(LocalBackupProgram, StartsTheExecutableByItsPathWithoutAShell)
{
    QTemporaryDir root;
    // A folder name a shell would act on.
    const QString folder = root.path() + "/Back up; touch injected";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString exe = folder + "/VRDBackup.exe";
    {
        QFile f(exe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes started.txt to a relative path, so the file turns up beside the
        // executable only if the program is started with its own folder as working directory.
        f.write("#!/bin/sh\necho started > started.txt\n");
        // Closed before the start, since Linux refuses to run a file that is still open for
        // writing.
        f.close();
        // A new file isn't executable by default; the owner's right to run it is what the case at
        // the end leaves out.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    LocalBackupProgram program;
    EXPECT_FALSE(program.start(folder + "/Missing.exe"));
    ASSERT_TRUE(program.start(exe));
    // start returns without waiting for the program, so the file is looked for repeatedly, for up
    // to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "/started.txt"), 5000);
    // A shell would cut the path at the semicolon and run touch, leaving a file called injected.
    // It could land in the root folder or in the test's own working directory, so both are looked
    // at.
    EXPECT_FALSE(QFile::exists(root.path() + "/injected"));
    EXPECT_FALSE(QFile::exists("injected"));

    // A file that may not be run is not started.
    const QString plain = folder + "/Plain.exe";
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    EXPECT_FALSE(program.start(plain));
}

TEST(LocalBackupProgram, CloseRequestReachesTheRunningProgramOnly)
{
    LocalBackupProgram program;
    // Clears a socket file that a crashed run may have left, so that the first isRunning starts
    // from nothing.
    QLocalServer::removeServer(kBackupWindowTitle);
    EXPECT_FALSE(program.isRunning());
    program.requestClose();   // nothing runs: nothing happens

    QLocalServer server;
    // The name is shared by the whole machine. If something else holds it the case can't be run,
    // which is not a failure of the code.
    if (!server.listen(kBackupWindowTitle))
        GTEST_SKIP() << "the backup program's socket is in use";
    // isRunning finds out by connecting, which leaves a connection waiting at the server. It has
    // to be taken off the queue next, or the code below would wait for the close request on the
    // wrong one.
    EXPECT_TRUE(program.isRunning());
    ASSERT_TRUE(server.waitForNewConnection(2000));
    delete server.nextPendingConnection();   // the probe

    program.requestClose();
    ASSERT_TRUE(server.waitForNewConnection(2000));
    QLocalSocket* request = server.nextPendingConnection();
    ASSERT_NE(request, nullptr);
    QByteArray received;
    // A socket may hand over the text in pieces, so it is gathered until the newline that ends the
    // request. Twenty waits of 100 ms put a limit of about two seconds on it.
    for (int i = 0; i < 20 && !received.contains('\n'); ++i) {
        request->waitForReadyRead(100);
        received += request->readAll();
    }
    EXPECT_EQ(received, "close\n");
}

} // namespace startup_test
