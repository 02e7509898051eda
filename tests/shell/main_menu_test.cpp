// The main menu: its buttons' access rules, the EFTPOS link each handler
// drops, the shutdown paths and the form's files.
#include "shell/forms/MainMenu.h"

#include "main_menu_fixture.h"
#include "platform/IniFile.h"
#include "shell/EndOfDayOpener.h"
#include "shell/SaleScreenOpener.h"
#include "shell/SetupScreenOpeners.h"

#include <QFile>
#include <QDateEdit>
#include <QLabel>

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::MainMenuLane;

namespace {

struct Menu : MainMenuLane {
    explicit Menu(bool newShop = false) : MainMenuLane(newShop) {}
    std::unique_ptr<TWZMainForm> form;

    // A set-up shop whose start-up has run.
    void start(const brindle::testing::SettingsValues& settings = {}, int recAuto = 0)
    {
        setCompany("Corner Dairy", recAuto);
        setSettings(settings);
        addAdministrator();
        form = std::make_unique<TWZMainForm>(*paths, eftpos, runner, backup);
        form->FormActivate();
        ASSERT_TRUE(form->bTablesOpen);
        dialogs.clearRecord();
    }

    void addAdministrator()
    {
        data.insert("Vuxpword.DBF", {{"USERNO", "100"}, {"FNAME", "System"}, {"LNAME", "Administrator"},
                                     {"ACCESLEVEL", 1}, {"ACTIVE", true}});
    }

    void invoke(const char* handler)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(form.get(), handler, Qt::DirectConnection)) << handler;
    }
};

QString notBuilt(const QString& screen)
{
    return TWZMainForm::notBuiltMessage(screen);
}

const QString kNoProfile = QStringLiteral("Your access profile does not allow access.");
const QString kNoEndOfDay = QStringLiteral("Your access level does not permit you to run end of day.");
const QString kNoSalesReports = QStringLiteral("Your access level does not permit you to run the sales reports.");

struct AccessCase {
    const char* handler;
    int level;
    QStringList texts;
    int beeps;
};

class MainMenuAccess : public ::testing::TestWithParam<AccessCase> {};

} // namespace

TEST_P(MainMenuAccess, EveryButtonAtManagerAndCashierLevel)
{
    const AccessCase& c = GetParam();
    Menu m;
    m.start();
    m.form->AccessLevel = c.level;
    m.eftpos.startPoll();
    bool setupShown = false;
    if (std::string(c.handler) == "SmthBtn2Click" && c.level == 1)
        m.dialogs.onModal([&](QDialog&) {
            setupShown = true;
            EXPECT_FALSE(m.eftpos.pollActive());
            return int(QDialog::Rejected);
        }, "brindle::shell::TJXSetupForm");
    m.invoke(c.handler);
    EXPECT_EQ(setupShown, std::string(c.handler) == "SmthBtn2Click" && c.level == 1);
    EXPECT_EQ(m.dialogs.texts(), c.texts);
    EXPECT_EQ(m.dialogs.beeps(), c.beeps);
    // A handler that opens its screen stops the poll first.
    if (!c.texts.isEmpty() && c.beeps == 0) {
        EXPECT_FALSE(m.eftpos.pollActive());
    }
}

TEST(MainMenuCashRegister, OpensTheSaleScreenForTheCompanyThroughItsOpener)
{
    Menu m;
    m.start();
    m.eftpos.startPoll();
    std::vector<std::pair<int, bool>> opened;
    setSaleScreenOpener([&](int iCoyCode, bool bEFTPOSon, QWidget* owner) {
        EXPECT_EQ(owner, m.form.get());
        opened.emplace_back(iCoyCode, bEFTPOSon);
    });
    m.invoke("AdvSmoothButton1Click");
    setSaleScreenOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, m.form->iCoyCode());
    EXPECT_FALSE(opened[0].second);
    EXPECT_TRUE(m.dialogs.texts().isEmpty()) << "no not-built message";
    EXPECT_FALSE(m.eftpos.pollActive());
}

// The reports show buy prices, margins and every cashier's takings:
// managers only, refused as "End of day" is.
TEST(MainMenuSalesReports, OpenTheReportsMenuThroughItsOpenerAtManagerLevelOnly)
{
    Menu m;
    m.start();
    std::vector<int> opened;
    setSetupScreenOpener(SetupScreen::SalesReports, [&](int iCoyCode, QWidget* owner) {
        EXPECT_EQ(owner, m.form.get());
        opened.push_back(iCoyCode);
    });
    m.form->AccessLevel = 3;
    m.invoke("SmthBtn3Click");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(m.dialogs.texts(), QStringList{kNoSalesReports});
    m.form->AccessLevel = 1;
    m.eftpos.startPoll();
    m.invoke("SmthBtn3Click");
    setSetupScreenOpener(SetupScreen::SalesReports, nullptr);
    EXPECT_EQ(opened, std::vector<int>{m.form->iCoyCode()});
    EXPECT_EQ(m.dialogs.texts(), QStringList{kNoSalesReports}) << "no not-built message";
    EXPECT_FALSE(m.eftpos.pollActive());
}

TEST(MainMenuStockManagement, OpensTheStockHubForTheCompanyThroughItsOpenerAtManagerLevelOnly)
{
    Menu m;
    m.start();
    std::vector<int> opened;
    setSetupScreenOpener(SetupScreen::StockHub, [&](int iCoyCode, QWidget* owner) {
        EXPECT_EQ(owner, m.form.get());
        opened.push_back(iCoyCode);
    });
    m.form->AccessLevel = 2;
    m.invoke("SmthBtn6Click");
    EXPECT_TRUE(opened.empty()) << "a cashier's press does nothing";
    m.form->AccessLevel = 1;
    m.eftpos.startPoll();
    m.invoke("SmthBtn6Click");
    setSetupScreenOpener(SetupScreen::StockHub, nullptr);
    EXPECT_EQ(opened, std::vector<int>{m.form->iCoyCode()});
    EXPECT_TRUE(m.dialogs.texts().isEmpty()) << "no not-built message";
    EXPECT_FALSE(m.eftpos.pollActive());
}

TEST(MainMenuEndOfDay, OpensTheBankingScreenForManagersWithTheLanesReceiptWidth)
{
    for (int receipt80 : {0, 1}) {
        Menu m;
        m.start({.receipt80 = receipt80});
        m.eftpos.startPoll();
        std::vector<std::pair<int, bool>> opened;
        setEndOfDayOpener([&](int iCoyCode, bool bUse60mm, QWidget* owner) {
            EXPECT_EQ(owner, m.form.get());
            opened.emplace_back(iCoyCode, bUse60mm);
        });
        m.form->AccessLevel = 3;
        m.invoke("SmthBtn7Click");
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(m.dialogs.texts(), QStringList{kNoEndOfDay});
        m.form->AccessLevel = 1;
        m.invoke("SmthBtn7Click");
        setEndOfDayOpener(nullptr);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].first, m.form->iCoyCode());
        EXPECT_EQ(opened[0].second, receipt80 == 1);
        EXPECT_EQ(m.dialogs.texts(), QStringList{kNoEndOfDay}) << "no not-built message";
        EXPECT_FALSE(m.eftpos.pollActive());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MainMenuAccess,
    ::testing::Values(
        AccessCase{"AdvSmoothButton1Click", 1, {notBuilt("The sale screen")}, 0},
        AccessCase{"AdvSmoothButton1Click", 3, {notBuilt("The sale screen")}, 0},
        AccessCase{"SmthBtn6Click", 1, {notBuilt("Stock management")}, 0},
        AccessCase{"SmthBtn6Click", 3, {}, 0},
        AccessCase{"SmthBtn2Click", 1, {}, 0},
        AccessCase{"SmthBtn2Click", 2, {}, 0},
        AccessCase{"SmthBtn3Click", 1, {notBuilt("The sales reports")}, 0},
        AccessCase{"SmthBtn3Click", 4, {kNoSalesReports}, 1},
        AccessCase{"SmthBtn3Click", 2, {kNoSalesReports}, 1},
        // Without an EFTPOS provider the three EFTPOS buttons send nothing.
        AccessCase{"BitBtn10Click", 1, {}, 0},
        AccessCase{"BitBtn10Click", 3, {}, 0},
        AccessCase{"Button2Click", 1, {}, 0},
        AccessCase{"Button2Click", 3, {}, 0},
        AccessCase{"Button1Click", 1, {}, 0},
        AccessCase{"Button1Click", 4, {}, 0},
        AccessCase{"SmthBtn8Click", 2, {kNoProfile}, 1},
        AccessCase{"SmthBtn7Click", 1, {notBuilt("End of day banking")}, 0},
        AccessCase{"SmthBtn8Click", 4, {kNoProfile}, 1},
        AccessCase{"SmthBtn7Click", 3, {kNoEndOfDay}, 1},
        AccessCase{"SmthBtn7Click", 2, {kNoEndOfDay}, 1},
        AccessCase{"SmthBtn6Click", 2, {}, 0},
        AccessCase{"SmthBtn2Click", 4, {}, 0},
        AccessCase{"SmthBtn4Click", 3, {}, 0},
        AccessCase{"SmthBtn4Click", 2, {}, 0}),
    [](const auto& info) {
        return std::string(info.param.handler) + "Level" + std::to_string(info.param.level);
    });

TEST(MainMenu, ButtonsStandInTwoColumnsWithTheirCaptions)
{
    Menu m;
    m.start();
    QStringList left, right;
    for (const MenuButtonInfo& info : menuButtons()) {
        QPushButton* b = brindle::testing::child<QPushButton>(*m.form, info.objectName);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(info.caption));
        (info.rightColumn ? right : left) << b->text();
    }
    EXPECT_EQ(left, QStringList({"Cash register", "Stock Management", "System settings", "Sales reports",
                                 "EFTPOS balances", "Logon to EFTPOS", "Settlement cutover"}));
    EXPECT_EQ(right, QStringList({"Shutdown Cash Register", "Utilities (backup, restore, repair)", "End of day",
                                  "Cashier profiles"}));
}

TEST(MainMenu, StartUpStateShowsOnTheWidgets)
{
    Menu m;
    m.start({.secOn = 0, .eftposOn = 0});
    EXPECT_EQ(m.form->statusPanel()->text(), "EFTPOS integration not activated.");
    EXPECT_EQ(m.form->windowTitle(), "Brindle Cash Register V 7.6");
    EXPECT_TRUE(m.form->menuButton(MenuButton::CashRegister)->isEnabled());
    EXPECT_TRUE(m.form->menuButton(MenuButton::EftposBalances)->isHidden());
    EXPECT_FALSE(m.form->menuButton(MenuButton::SystemSettings)->isHidden());

    m.form->setButton(MenuButton::SystemSettings, false, false);
    EXPECT_TRUE(m.form->menuButton(MenuButton::SystemSettings)->isHidden());
    EXPECT_FALSE(m.form->menuButton(MenuButton::SystemSettings)->isEnabled());
}

struct LinkCase {
    int provider;
    QStringList cashRegister;   // calls of "Cash register" (and "System settings")
    QStringList shutdown;       // calls of "Shutdown Cash Register"
};

class MainMenuEftposLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(MainMenuEftposLink, DroppedByCashRegisterSettingsAndShutdownOnly)
{
    const LinkCase& c = GetParam();
    for (const char* handler : {"AdvSmoothButton1Click", "SmthBtn2Click", "SmthBtn3Click", "SmthBtn5Click"}) {
        Menu m;
        m.start();
        m.form->iEFTPOSProvNo = c.provider;
        m.form->bTxtFileOpen = true;
        m.form->bJournal = true;
        m.eftpos.calls.clear();
        m.eftpos.startPoll();
        if (std::string(handler) == "SmthBtn2Click")
            m.dialogs.onModal([](QDialog&) { return int(QDialog::Rejected); }, "brindle::shell::TJXSetupForm");
        m.invoke(handler);
        const QString h = handler;
        QStringList expected;
        if (h == "AdvSmoothButton1Click")
            expected = c.cashRegister;
        else if (h == "SmthBtn2Click")
            expected = QStringList{"closeTraceFile"} + c.cashRegister;
        else if (h == "SmthBtn5Click")
            expected = c.shutdown;
        expected.removeDuplicates();
        EXPECT_EQ(m.eftpos.calls, expected) << handler << " provider " << c.provider;
        EXPECT_FALSE(m.eftpos.pollActive()) << handler;
        EXPECT_EQ(m.form->bJournal, h == "SmthBtn2Click" ? false : true) << handler;
        // Nothing reconnects afterwards (the settings were not changed).
        EXPECT_FALSE(m.eftpos.calls.contains("LogonDPS:"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Providers, MainMenuEftposLink,
    ::testing::Values(LinkCase{0, {}, {}},
                      LinkCase{1, {"DisconnectFromDPS"}, {"DisconnectFromDPS"}},
                      LinkCase{2, {"ClearOldTXNFiles"}, {"ClearOldTXNFiles"}},
                      LinkCase{3, {"DisconnectFromSmartLink", "closeTraceFile"}, {"closeTraceFile"}},
                      LinkCase{4, {"DisconnectFromNitro", "closeTraceFile"}, {"DisconnectFromNitro", "closeTraceFile"}},
                      LinkCase{5, {"DisconnectFromTwoWay", "closeTraceFile"}, {"DisconnectFromTwoWay", "closeTraceFile"}},
                      LinkCase{6, {"DisconnectFromVXLink", "closeTraceFile"}, {"DisconnectFromVXLink", "closeTraceFile"}},
                      LinkCase{7, {}, {}}),
    [](const auto& info) { return "Provider" + std::to_string(info.param.provider); });

struct ShutdownCase {
    const char* name;
    int buAuto;
    QString buDrive;
    int recAuto;
    std::optional<platform::Answer> answer;   // to "Connect backup media..."
    int closeRequests;
    QStringList texts;
};

class MainMenuShutdown : public ::testing::TestWithParam<ShutdownCase> {};

const QString kConnectMedia = QStringLiteral("Connect backup media. Click 'Ok' when ready.");

TEST_P(MainMenuShutdown, ClosesTheBackupProgramOrOffersASystemSave)
{
    const ShutdownCase& c = GetParam();
    Menu m;
    m.start({.buAuto = c.buAuto, .buDrive = c.buDrive}, c.recAuto);
    if (c.answer)
        m.dialogs.answer(*c.answer, kConnectMedia);
    QString heldTable;
    if (c.answer == platform::Answer::Ok)
        m.dialogs.onModal(
            [&](QDialog&) {
                // The menu has let go of its tables for the save.
                if (m.form->JXCntrlTable.isOpen() || m.form->WZGlobalTable.isOpen())
                    heldTable = "a table";
                return int(QDialog::Rejected);
            },
            "brindle::shell::TJXArchiveForm");
    m.form->resize(900, 700);
    m.invoke("SmthBtn5Click");
    EXPECT_EQ(m.backup.closeRequests, c.closeRequests);
    EXPECT_EQ(m.dialogs.texts(), c.texts);
    EXPECT_FALSE(m.form->JXCntrlTable.isOpen());
    EXPECT_FALSE(m.form->WZGlobalTable.isOpen());
    EXPECT_TRUE(heldTable.isEmpty());
    // The window's placement was written.
    platform::IniFile ini(m.programDir + "/YWQCash.ini");
    EXPECT_EQ(ini.readInteger("WZMainForm", "Width", 0), 900);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MainMenuShutdown,
    ::testing::Values(
        ShutdownCase{"AutoBackupRunning", 1, "/media/usb", 1, std::nullopt, 1, {}},
        ShutdownCase{"SaveOffered", 0, "", 1, platform::Answer::Ok, 0, {kConnectMedia}},
        ShutdownCase{"SaveDeclined", 0, "", 1, platform::Answer::Cancel, 0, {kConnectMedia}},
        ShutdownCase{"BackupWithoutDrive", 1, "", 1, platform::Answer::Cancel, 0, {kConnectMedia}},
        ShutdownCase{"NothingAsked", 0, "", 0, std::nullopt, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainMenu, UtilitiesLetGoOfTheTablesAndOpenThemAgain)
{
    Menu m;
    m.start();
    ASSERT_TRUE(m.form->WZGlobalTable.isOpen());
    bool exclusiveWhileOpen = false;
    // While the utilities menu is up the menu holds no table, so an
    // exclusive open succeeds.
    m.dialogs.clearRecord();
    struct Probe : platform::Dialogs {
        QString dataDir;
        bool* ok;
        QString* form;
        platform::Answer message(const platform::Message&) override { return platform::Answer::Ok; }
        int runModal(QDialog& d) override
        {
            *form = QString::fromLatin1(d.metaObject()->className());
            data::Table t;
            try {
                t.open(dataDir, "WZGlobal", data::OpenMode::Exclusive);
                *ok = true;
            } catch (const data::DataError&) {
            }
            return 0;
        }
        void beep() override {}
    } probe;
    probe.dataDir = m.data.path();
    probe.ok = &exclusiveWhileOpen;
    QString form;
    probe.form = &form;
    platform::setDialogs(&probe);
    m.invoke("SmthBtn8Click");
    platform::setDialogs(&m.dialogs);
    EXPECT_EQ(form, "brindle::shell::TJXToolsForm");
    EXPECT_TRUE(exclusiveWhileOpen);
    EXPECT_TRUE(m.form->JXCntrlTable.isOpen());
    EXPECT_TRUE(m.form->WZGlobalTable.isOpen());
}

TEST(MainMenu, ShowCreatesTheLanesIniFilesOnce)
{
    Menu m;
    m.setCompany("Corner Dairy");
    m.setSettings({});
    TWZMainForm form(*m.paths, m.eftpos, m.runner, m.backup);
    form.FormShow();
    EXPECT_TRUE(QFile::exists(m.programDir + "/YWQCash.ini"));
    EXPECT_TRUE(QFile::exists(m.programDir + "/YWQRpts.ini"));
    {
        QFile f(m.programDir + "/YWQRpts.ini");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("[Kept]\n");
    }
    form.FormShow();
    QFile f(m.programDir + "/YWQRpts.ini");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[Kept]\n");
}

TEST(MainMenu, NewShopReachesTheMenuThroughTheFirstRunSetUp)
{
    Menu m(true);
    m.setSettings({});
    m.dialogs.onModal([](QDialog& f) { return brindle::testing::nameTheCompany(f, "Corner Dairy"); });
    TWZMainForm form(*m.paths, m.eftpos, m.runner, m.backup);
    EXPECT_FALSE(form.menuButton(MenuButton::CashRegister)->isEnabled() && form.bTablesOpen);
    form.FormActivate();
    EXPECT_TRUE(form.bTablesOpen);
    EXPECT_EQ(form.sCoyNameString, "Corner Dairy");
    EXPECT_EQ(m.dialogs.texts(), QStringList({"Click Ok to create Administrator account.",
                                              "Success. User No. is '100', password is 'tulvex'"}));
    EXPECT_TRUE(form.menuButton(MenuButton::CashRegister)->isEnabled());
}

TEST(MainMenu, ShutdownClosesTheProgramAtEveryLevel)
{
    for (int level : {1, 2, 3, 4}) {
        Menu m;
        m.start();
        m.form->AccessLevel = level;
        m.form->show();
        ASSERT_TRUE(m.form->isVisible());
        m.invoke("SmthBtn5Click");
        EXPECT_FALSE(m.form->isVisible()) << "level " << level;
        EXPECT_FALSE(m.form->WZGlobalTable.isOpen()) << "level " << level;
    }
}

TEST(MainMenu, WindowCloseBoxShutsDownAsTheButtonDoes)
{
    Menu m;
    m.start({.buAuto = 1, .buDrive = "/media/usb"});
    m.form->show();
    m.form->close();
    EXPECT_EQ(m.backup.closeRequests, 1);
    EXPECT_FALSE(m.form->JXCntrlTable.isOpen());
    EXPECT_TRUE(QFile::exists(m.programDir + "/YWQCash.ini"));
}

TEST(MainMenu, NewConnectionAfterASettingsChangeForgetsTheOldTerminal)
{
    Menu m;
    m.start({.eftposOn = 1, .ocxLoc = "COM3", .eftProv = "Wolfstrike"});
    ASSERT_EQ(m.form->sEFTPOSId, "WS");
    ASSERT_EQ(m.form->iEFTPOSProvNo, payment::kTwoWay);
    {
        data::Table settings;
        settings.open(m.data.path(), "WZGlobal");
        settings.first();
        settings.edit();
        settings.field("EFTPROV").setString("VXLink");
        settings.field("OCXLOC").setString("COM4");
        settings.post();
    }
    m.form->CheckNewConnection();
    EXPECT_EQ(m.form->iEFTPOSProvNo, payment::kVxLink);
    EXPECT_EQ(m.form->sDevName, "\\\\.\\COM4");
    EXPECT_EQ(m.form->sEFTPOSId, "");
    EXPECT_FALSE(m.form->bictTerm);
    EXPECT_TRUE(m.form->bEftposOn);
    EXPECT_TRUE(m.form->menuButton(MenuButton::CashRegister)->isEnabled());

    // EFTPOS switched off: the link is gone and the status says so.
    {
        data::Table settings;
        settings.open(m.data.path(), "WZGlobal");
        settings.first();
        settings.edit();
        settings.field("EFTPOSON").setInteger(0);
        settings.post();
    }
    m.form->CheckNewConnection();
    EXPECT_EQ(m.form->iEFTPOSProvNo, payment::kNoProvider);
    EXPECT_FALSE(m.form->bEftposOn);
    EXPECT_EQ(m.form->statusPanel()->text(), "EFTPOS integration not activated.");
    EXPECT_TRUE(m.form->menuButton(MenuButton::EftposBalances)->isHidden());
}

TEST(MainMenu, LogonCancelledClosesWithoutOfferingTheSystemSave)
{
    Menu m;
    m.setCompany("Corner Dairy", 1);
    m.setSettings({.secOn = 1});
    m.addAdministrator();
    m.dialogs.onModal(
        [](QDialog& f) {
            brindle::testing::click(f, "CancelBtn");
            return int(QDialog::Rejected);
        },
        "brindle::shell::TLogonForm");
    TWZMainForm form(*m.paths, m.eftpos, m.runner, m.backup);
    form.show();
    form.FormActivate();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.bTablesOpen);
    EXPECT_FALSE(m.dialogs.texts().contains(QStringLiteral("Connect backup media. Click 'Ok' when ready.")))
        << m.dialogs.texts().join("\n").toStdString();
    EXPECT_FALSE(form.JXCntrlTable.isOpen());
}

// The three EFTPOS buttons go to the lane's provider, by provider and
// access level.
namespace {

struct EftposButtonCase {
    const char* name;
    const char* eftProv;
    int level;
    const char* handler;
    int dateDialog;                       // 0 none, 1 accepted, 2 cancelled
    std::optional<platform::Answer> warning;   // the cutover's once-a-day question
    bool journalWritten;
    QStringList calls;
    QStringList texts;
};

class MainMenuEftposButtons : public ::testing::TestWithParam<EftposButtonCase> {};

const QString kCutoverWarning =
    QStringLiteral("Settlement cutovers can only be carried out once a day.  Confirm you wish to do so.");

} // namespace

TEST_P(MainMenuEftposButtons, SendTheProvidersRequest)
{
    const EftposButtonCase& c = GetParam();
    Menu m;
    m.start({.eftposOn = 1, .ocxLoc = "x", .eftProv = c.eftProv, .merchId = "12"});
    m.form->AccessLevel = c.level;
    m.eftpos.journalWritten = c.journalWritten;
    m.eftpos.calls.clear();
    if (c.dateDialog) {
        m.dialogs.onModal([&](QDialog& d) {
            auto* picker = d.findChild<QDateEdit*>("DateTimePicker1");
            EXPECT_EQ(picker->date(), m.clock.today().addDays(-1)) << "opens on yesterday";
            picker->setDate(QDate(2024, 3, 10));
            brindle::testing::click(d, c.dateDialog == 1 ? "SpeedButton1" : "SpeedButton2");
            return d.result();
        }, "brindle::shell::TDateConfirmForm");
    }
    if (c.warning)
        m.dialogs.answer(*c.warning, kCutoverWarning);
    m.invoke(c.handler);
    EXPECT_EQ(m.eftpos.calls, c.calls);
    EXPECT_EQ(m.dialogs.texts(), c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainMenuEftposButtons,
    ::testing::Values(
        EftposButtonCase{"DpsBalances", "Payment Express", 3, "BitBtn10Click", 1, {}, true,
                         {"SendSettlementEnquiry:2024-03-10"}, {}},
        EftposButtonCase{"DpsBalancesCancelled", "Payment Express", 1, "BitBtn10Click", 2, {}, true, {}, {}},
        EftposButtonCase{"NzBalances", "NZEFTPOS", 1, "BitBtn10Click", 0, {}, true,
                         {"ClearOldTXNFiles", "OpenEFTPOSJournal"}, {}},
        EftposButtonCase{"NzBalancesNotWritten", "NZEFTPOS", 1, "BitBtn10Click", 0, {}, false,
                         {"ClearOldTXNFiles", "OpenEFTPOSJournal"}, {"Check the connections.  Is NZ EFTPOS online?"}},
        EftposButtonCase{"NzBalancesCashier", "NZEFTPOS", 2, "BitBtn10Click", 0, {}, true, {}, {}},
        EftposButtonCase{"NitroBalances", "NITRO", 3, "BitBtn10Click", 0, {}, true, {"NitroCheckJournal:Settle"}, {}},
        EftposButtonCase{"SmartConnectBalances", "SmartConnect", 3, "BitBtn10Click", 0, {}, true,
                         {"SmartConnectSettlementInquiry"}, {}},
        EftposButtonCase{"DpsCutover", "Payment Express", 1, "Button1Click", 0, platform::Answer::Yes, true,
                         {"SendSettlementCutover"}, {kCutoverWarning}},
        EftposButtonCase{"DpsCutoverNo", "Payment Express", 1, "Button1Click", 0, platform::Answer::No, true, {},
                         {kCutoverWarning}},
        EftposButtonCase{"DpsCutoverCashier", "Payment Express", 2, "Button1Click", 0, {}, true, {}, {}},
        EftposButtonCase{"NitroControlReport", "NITRO", 1, "Button1Click", 0, {}, true, {"NitroCheckJournal:Control"},
                         {}},
        EftposButtonCase{"NzLastTransaction", "NZEFTPOS", 1, "Button1Click", 0, {}, true, {"GetLastTransaction"}, {}},
        EftposButtonCase{"SmartConnectCutover", "SmartConnect", 1, "Button1Click", 0, platform::Answer::Yes, true,
                         {"CreateSmartConnectCutOver"}, {kCutoverWarning}},
        EftposButtonCase{"DpsLogon", "Payment Express", 3, "Button2Click", 0, {}, true, {"GetDPSConfig:x", "LogonDPS:12"},
                         {}},
        EftposButtonCase{"NzLogon", "NZEFTPOS", 3, "Button2Click", 0, {}, true, {"DoLogon"}, {}},
        EftposButtonCase{"NitroLogon", "NITRO", 3, "Button2Click", 0, {}, true,
                         {"GetNitroConfig:x", "SetNitroConnection", "LogonNitro:12"}, {}},
        EftposButtonCase{"SmartLinkLogon", "Smartlink", 3, "Button2Click", 0, {}, true, {"LogonSmartLink:12"}, {}},
        // The serial terminals open their port when it is closed, then ask.
        EftposButtonCase{"TwoWayBalances", "TWOWAY", 3, "BitBtn10Click", 0, {}, true,
                         {"SetTwoWayConfig", "TwoWayCheckJournal"}, {}},
        EftposButtonCase{"TwoWayCutover", "Wolfstrike", 1, "Button1Click", 0, platform::Answer::Yes, true,
                         {"SetTwoWayConfig", "TwoWayCutover"}, {kCutoverWarning}},
        EftposButtonCase{"TwoWayCutoverNo", "TWOWAY1", 1, "Button1Click", 0, platform::Answer::No, true, {},
                         {kCutoverWarning}},
        EftposButtonCase{"TwoWayCutoverCashier", "TWOWAY", 2, "Button1Click", 0, {}, true, {}, {}},
        EftposButtonCase{"TwoWayLogon", "TWOWAY1", 3, "Button2Click", 0, {}, true,
                         {"SetTwoWayConfig", "CreateTwoWayInit"}, {}},
        EftposButtonCase{"VxLinkBalances", "VXLink", 3, "BitBtn10Click", 0, {}, true,
                         {"SetVXLinkConfig", "VXLinkCheckJournal"}, {}},
        EftposButtonCase{"VxLinkCutover", "VXLink", 1, "Button1Click", 0, platform::Answer::Yes, true,
                         {"SetVXLinkConfig", "VXLinkCutover"}, {kCutoverWarning}},
        EftposButtonCase{"VxLinkLogon", "VXLink", 3, "Button2Click", 0, {}, true,
                         {"SetVXLinkConfig", "CreateVXLinkInit"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainMenu, SerialTerminalWhosePortWillNotOpenSaysSoAtTheButtons)
{
    for (const char* prov : {"TWOWAY", "VXLink"}) {
        SCOPED_TRACE(prov);
        Menu m;
        m.start({.eftposOn = 1, .ocxLoc = "/dev/ttyUSB7", .eftProv = prov});
        m.eftpos.serialPortOpens = false;
        m.form->bEftposOn = true;
        m.eftpos.calls.clear();
        m.invoke("Button2Click");
        EXPECT_FALSE(m.form->bEftposOn);
        EXPECT_EQ(m.form->statusText(), "Connection not possible.  Check connections.");
        EXPECT_FALSE(m.eftpos.pollActive());
        m.invoke("BitBtn10Click");
        EXPECT_FALSE(m.form->bJournal);
        EXPECT_EQ(m.eftpos.calls.filter("CheckJournal").size(), 0) << "nothing is asked of a port that is closed";
    }
}
