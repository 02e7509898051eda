// The settings form and the set-up menu driven through the dialog seam.
#include "shell/forms/SettingsForm.h"
#include "data/Table.h"
#include "shell/forms/SettingsPickers.h"
#include "shell/forms/SetupForm.h"
#include "shell/forms/MainMenu.h"
#include "shell/SetupScreenOpeners.h"
#include "shell/TerminalPairing.h"
#include "shell/HelpFile.h"
#include "platform/DesktopOpen.h"

#include "company_fixture.h"
#include "main_menu_fixture.h"
#include "support/FakeClock.h"
#include "support/FakeEftposProvider.h"
#include "support/FakePrinters.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QApplication>
#include <QProxyStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace settings_form_test {

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::CompanyFolders;
using brindle::testing::FakeEftposProvider;
using brindle::testing::ScriptedDialogs;
using brindle::testing::child;
using brindle::testing::click;

namespace {

// The fully qualified class name that picks out which modal dialog a scripted step is for.
const char* const kSettingsClass = "brindle::shell::TWZGlobalSettings";

// setText cuts the text to the box's maximum length and sends textChanged, not textEdited, so form
// logic has to follow the former to be driven from here.
void type(QWidget& form, const char* name, const QString& text)
{
    auto* e = child<QLineEdit>(form, name);
    e->setText(text);
}

// A click toggles, so a second call unticks the box; on a disabled box it does nothing.
void tick(QWidget& form, const char* name)
{
    child<QCheckBox>(form, name)->click();
}

// setCurrentIndex alone does not send activated, which Qt keeps for a choice made by the user, so
// the signal is sent by hand.
void chooseInList(QWidget& form, int position)
{
    auto* combo = child<QComboBox>(form, "ProviderCombo");
    combo->setCurrentIndex(position);
    emit combo->activated(position);
}

// A shop with company 1 and, unless told otherwise, its settings row.
struct Shop : CompanyFolders {
    // withRow false gives a shop that has never saved its settings. options goes to the base
    // class, which is built before the rows are inserted here.
    explicit Shop(bool withRow = true, const QString& busName = "Corner Dairy",
                  const brindle::testing::DataFixture::Options& options = {})
        : CompanyFolders(options)
    {
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", busName}, {"USEDITBL1", 1}});
        if (withRow)
            data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"FLOATAMT", 100.0}});
    }
    // Reads record 1, so it suits tests with a single settings row, and that row must exist by
    // then.
    QVariant stored(const char* column) const { return data.value("WZGlobal.dbf", 1, column); }

    brindle::testing::ScopedFakePrinters printers;
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
};

// Runs the settings form as the set-up menu does, with step as the user.
bool runSettings(std::function<void(QDialog&)> step, payment::EftposProvider* provider = nullptr)
{
    platform::dialogs();   // the scripted dialogs are installed by the caller
    // The caller must have a ScriptedDialogs alive before the call, as the step is hung on it.
    auto* scripted = dynamic_cast<ScriptedDialogs*>(&platform::dialogs());
    EXPECT_NE(scripted, nullptr);
    scripted->onModal([&](QDialog& form) {
        step(form);
        return int(QDialog::Rejected);
    }, kSettingsClass);
    TWZGlobalSettings form;
    // These must be in place before the form runs and loads its row.
    form.iCoyCode = 1;
    form.bFrmCR = true;
    form.provider = provider;
    platform::dialogs().runModal(form);
    // The modal result is a fixed Rejected and says nothing; whether something was saved is read
    // from bModified.
    return form.bModified;
}

} // namespace

// A new shop's settings start with values that save (a float of 0.00); a
// box that holds no number is refused naming its tab, which comes to the
// front with the focus in the box.
TEST(SettingsForm, NewCompanyRowSavesAsItOpensAndABadFloatIsShownWhereItIs)
{
    // No settings row, so the first save adds one.
    Shop shop(false);
    ScriptedDialogs dialogs;
    const bool modified = runSettings([&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Kestrin - global settings");
        EXPECT_FALSE(child<QCheckBox>(form, "SecOnCheck")->isChecked());
        EXPECT_EQ(child<QLineEdit>(form, "SurAmountEdit")->text(), "0.00");
        EXPECT_EQ(child<QSpinBox>(form, "PrintNoSpin")->value(), 1);
        EXPECT_EQ(child<QLineEdit>(form, "FloatEdit")->text(), "0.00");
        EXPECT_TRUE(child<QWidget>(form, "LoyaltyBox")->isHidden());    // opened from the cash register
        EXPECT_TRUE(child<QWidget>(form, "DeptGroup")->isHidden());     // no departments
        EXPECT_TRUE(child<QWidget>(form, "PairBtn")->isHidden());
        EXPECT_EQ(child<QLabel>(form, "BackupNotice")->text(), "Automatic back up not available.");

        // Saved from the EFTPOS page as it opened.
        auto* pages = child<QTabWidget>(form, "PageControl1");
        // Page 4 is the EFTPOS page, away from the float box, so the later jump to "Lane settings"
        // can be seen.
        pages->setCurrentIndex(4);
        click(form, "SaveBtn");
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        // This save added the row; the good one further down must edit it, which the count of 1 at
        // the end confirms.
        EXPECT_EQ(shop.data.recordCount("WZGlobal.dbf"), 1u);

        child<QLineEdit>(form, "FloatEdit")->clear();
        click(form, "SaveBtn");
        EXPECT_EQ(dialogs.texts(), QStringList{"Could not save system settings.  The float amount must be a "
                                               "number.  (\"Lane settings\" tab)"});
        EXPECT_EQ(pages->tabText(pages->currentIndex()), "Lane settings");
        // The form's own focusWidget is asked, since it keeps the chosen box even while the window
        // is not active.
        EXPECT_EQ(form.focusWidget(), child<QLineEdit>(form, "FloatEdit"));

        type(form, "FloatEdit", "150.40");
        tick(form, "SecOnCheck");
        click(form, "SaveBtn");
        EXPECT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(child<QLineEdit>(form, "FloatEdit")->text(), "150.40");
        click(form, "ExitBtn");
    });
    EXPECT_TRUE(modified);
    ASSERT_EQ(shop.data.recordCount("WZGlobal.dbf"), 1u);
    EXPECT_EQ(shop.stored("SECON").toInt(), 1);
    EXPECT_DOUBLE_EQ(shop.stored("FLOATAMT").toDouble(), 150.40);
    EXPECT_EQ(shop.stored("COYCODE").toInt(), 1);
}

// The text boxes take what their columns hold: the marquee lines 250, the
// backup drive 50; a longer text is not taken, so what is saved is what the
// box shows.  The float is a typed number: "inf" and "1e308" are refused.
TEST(SettingsForm, TextBoxesFitTheirColumnsAndTheFloatIsATypedNumber)
{
    Shop shop(false);
    ScriptedDialogs dialogs;
    runSettings([&](QDialog& form) {
        type(form, "Marquee1Edit", QString(255, QLatin1Char('m')));
        EXPECT_EQ(child<QLineEdit>(form, "Marquee1Edit")->text(), QString(250, QLatin1Char('m')));
        type(form, "BuDriveEdit", QString(55, QLatin1Char('d')));
        EXPECT_EQ(child<QLineEdit>(form, "BuDriveEdit")->text().size(), 50);
        // Ordinary text to double conversion, QString's included, accepts both, so the form has to
        // be stricter than that.
        for (const char* typed : {"inf", "1e308"}) {
            child<QLineEdit>(form, "FloatEdit")->clear();
            type(form, "FloatEdit", typed);
            click(form, "SaveBtn");
            EXPECT_TRUE(dialogs.texts().last().startsWith(
                "Could not save system settings.  The float amount must be a number."));
            // A refused save must not have added the row that this shop starts without.
            EXPECT_EQ(shop.data.recordCount("WZGlobal.dbf"), 0u);
        }
        child<QLineEdit>(form, "FloatEdit")->clear();
        type(form, "FloatEdit", "20");
        click(form, "SaveBtn");
        click(form, "ExitBtn");
    });
    ASSERT_EQ(shop.data.recordCount("WZGlobal.dbf"), 1u);
    EXPECT_EQ(shop.stored("marquee1").toString(), QString(250, QLatin1Char('m')));
}

TEST(SettingsForm, DependentControlsFollowTheirSwitch)
{
    Shop shop;
    // BOOKLIST puts the shop in book-shop mode, which hides the multi-item box.
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"BOOKLIST", 1}});
    ScriptedDialogs dialogs;
    runSettings([&](QDialog& form) {
        // isHidden tells of a control hidden on purpose, whichever page is in front; isVisible
        // would also be false for controls on the pages behind.
        EXPECT_TRUE(child<QWidget>(form, "ClothingCheck")->isHidden());   // book-shop mode
        EXPECT_TRUE(child<QWidget>(form, "PrintNoSpin")->isHidden());
        tick(form, "PrintAllCheck");
        EXPECT_FALSE(child<QWidget>(form, "PrintNoSpin")->isHidden());
        EXPECT_FALSE(child<QWidget>(form, "AmtOnOrdCheck")->isHidden());
        tick(form, "SurchargeCheck");
        // Typed and then switched off: unticking the surcharge puts the box back from 2.5 to 0.00.
        type(form, "SurAmountEdit", "2.5");
        tick(form, "SurchargeCheck");
        EXPECT_EQ(child<QLineEdit>(form, "SurAmountEdit")->text(), "0.00");
        EXPECT_TRUE(child<QWidget>(form, "ShowSizeBox")->isHidden());
        tick(form, "SecondMonitorCheck");
        EXPECT_FALSE(child<QWidget>(form, "ShowSizeBox")->isHidden());
        // CancelBtn reloads and keeps the form open, so order printing ticked above is unticked
        // again and its spinner hidden.
        click(form, "CancelBtn");   // back to the stored row
        EXPECT_FALSE(child<QCheckBox>(form, "PrintAllCheck")->isChecked());
        EXPECT_TRUE(child<QWidget>(form, "PrintNoSpin")->isHidden());
        click(form, "ExitBtn");
    });
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The codes are tried in an order that matters: HQ disables Save, the unknown NOPE leaves it
// disabled, and only the picked CAFE enables it again.
TEST(SettingsForm, DepartmentCodeGatesSave)
{
    Shop shop;
    shop.data.insertRows("JXCoy.DBF", {{{"COYCODE", 1}, {"DEPTCODE", "CAFE"}, {"BUSNAME", "Cafe"}, {"GSTENABLED", 1}},
                                       {{"COYCODE", 1}, {"DEPTCODE", "HQ"}, {"BUSNAME", "Office"}, {"GSTENABLED", 0}}});
    ScriptedDialogs dialogs;
    runSettings([&](QDialog& form) {
        child<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
        ASSERT_FALSE(child<QWidget>(form, "DeptGroup")->isHidden());
        type(form, "DeptEdit", "HQ");
        EXPECT_EQ(child<QLabel>(form, "DeptStatus")->text(),
                  "Office cannot be used. It is not set to be allocated to a lane.");
        EXPECT_FALSE(child<QPushButton>(form, "SaveBtn")->isEnabled());
        type(form, "DeptEdit", "NOPE");
        EXPECT_EQ(child<QLabel>(form, "DeptStatus")->text(), "Could not find that department code!");
        EXPECT_FALSE(child<QPushButton>(form, "SaveBtn")->isEnabled());   // left as it was

        // The picker lists the departments by name; "Select" replaces the code.
        dialogs.onModal([](QDialog& picker) {
            EXPECT_EQ(picker.windowTitle(), "View/Select Company departments");
            auto* grid = child<QTableWidget>(picker, "DeptGrid");
            EXPECT_EQ(grid->rowCount(), 2);
            EXPECT_EQ(grid->item(0, 0)->text(), "Cafe");
            EXPECT_EQ(grid->item(1, 0)->text(), "Office");
            grid->selectRow(0);
            click(picker, "SelectBtn");
            return int(QDialog::Rejected);
        }, "brindle::shell::TDeptViewForm");
        // The picker runs to its end inside this click, so its step had to be registered
        // beforehand.
        click(form, "DeptBtn");
        // The code comes from the picker's selection, though the scripted step returns Rejected.
        EXPECT_EQ(child<QLineEdit>(form, "DeptEdit")->text(), "CAFE");
        EXPECT_EQ(child<QLabel>(form, "DeptStatus")->text(), "Cafe");
        EXPECT_TRUE(child<QPushButton>(form, "SaveBtn")->isEnabled());
        click(form, "SaveBtn");
        click(form, "ExitBtn");
    });
    EXPECT_EQ(shop.stored("DEPT").toString(), "CAFE");
}

// One visit goes from provider to provider, so a check starts from the boxes and the row that the
// previous one left.
TEST(SettingsForm, EftposPageAndItsSaveCheck)
{
    Shop shop;
    ScriptedDialogs dialogs;
    runSettings([&](QDialog& form) {
        child<QTabWidget>(form, "PageControl1")->setCurrentIndex(4);
        EXPECT_TRUE(child<QWidget>(form, "ProviderCombo")->isHidden());
        tick(form, "EftposOnCheck");
        EXPECT_FALSE(child<QWidget>(form, "ProviderCombo")->isHidden());
        // Both boxes shown say what they are for.
        EXPECT_EQ(child<QLabel>(form, "IdLabel")->text(), "Merchant Id:");
        EXPECT_EQ(child<QLabel>(form, "LocLabel")->text(), "Location of DPS XML configuration file.");
        // Neither box filled, then DPS without a merchant id: each Save says
        // what is missing and puts the focus in that box.
        const QString needs = "Could not save system settings.  Integrated EFTPOS needs ";
        // The location is checked before the id, so with both boxes empty only the location is
        // asked for.
        click(form, "SaveBtn");
        EXPECT_EQ(dialogs.texts().last(),
                  needs + "\"Location of DPS XML configuration file.\" on the \"EFTPOS integration\" tab.");
        EXPECT_EQ(form.focusWidget(), child<QLineEdit>(form, "LocEdit"));
        type(form, "LocEdit", "dps.txt");
        click(form, "SaveBtn");
        EXPECT_EQ(dialogs.texts().last(), needs + "\"Merchant Id:\" on the \"EFTPOS integration\" tab.");
        EXPECT_EQ(form.focusWidget(), child<QLineEdit>(form, "IdEdit"));
        EXPECT_EQ(shop.stored("EFTPOSON").toInt(), 0);

        // For this provider the id box holds the port; choosing it fills in 2011.
        chooseInList(form, kListNitro);
        EXPECT_EQ(child<QLineEdit>(form, "IdEdit")->text(), "2011");
        EXPECT_EQ(child<QLabel>(form, "IdLabel")->text(), "Port address:");

        // A serial link has no id, so the box goes away and the 2011 left from Nitro must not be
        // saved: MERCHID is "" below.
        chooseInList(form, kListVxLink);
        EXPECT_TRUE(child<QWidget>(form, "IdEdit")->isHidden());
        EXPECT_EQ(child<QPushButton>(form, "FindBtn")->text(), "Select serial port");
        QString picked;
        dialogs.onModal([&](QDialog& picker) {
            EXPECT_EQ(picker.windowTitle(), "SerialSectionForm");
            click(picker, "AcceptBtn");
            // The port offered depends on the machine, so the test keeps what the picker chose and
            // compares the box with that instead of a fixed name.
            picked = static_cast<TSerialSectionForm&>(picker).sCommPort;
            return int(QDialog::Rejected);
        }, "brindle::shell::TSerialSectionForm");
        click(form, "FindBtn");
        EXPECT_EQ(child<QLineEdit>(form, "LocEdit")->text(), picked);
        // A fixed path from here on, so that the stored columns can be checked.
        type(form, "LocEdit", "/dev/ttyUSB0");
        click(form, "SaveBtn");
        EXPECT_EQ(shop.stored("EFTPROV").toString(), "VXLink");
        EXPECT_EQ(shop.stored("OCXLOC").toString(), "/dev/ttyUSB0");
        EXPECT_EQ(shop.stored("MERCHID").toString(), "");

        // SmartConnect without an address or a code asks first.
        chooseInList(form, kListSmartConnect);
        EXPECT_FALSE(child<QWidget>(form, "PairBtn")->isHidden());
        EXPECT_TRUE(child<QWidget>(form, "LocEdit")->isHidden());
        // Emptied although the box is hidden, because the question is meant for a save with
        // neither address nor code.
        type(form, "LocEdit", "");
        dialogs.answer(platform::Answer::Cancel, kNoPairingCodeQuestion);
        click(form, "SaveBtn");
        // Cancel leaves the stored provider as VXLink; the same click answered Ok saves
        // SmartConnect with the default service address.
        EXPECT_EQ(shop.stored("EFTPROV").toString(), "VXLink");
        dialogs.answer(platform::Answer::Ok, kNoPairingCodeQuestion);
        click(form, "SaveBtn");
        EXPECT_EQ(shop.stored("EFTPROV").toString(), "SmartConnect");
        EXPECT_EQ(shop.stored("OCXLOC").toString(), payment::kDefaultCloudBaseAddress);
        click(form, "ExitBtn");
    });
}

// saved stands for two checks at once: the form reports a change, and the settings row names
// SmartConnect. The texts are compared as a whole list, so an extra message fails too.
struct PairingCase {
    const char* name;
    payment::PairingReply reply;
    QStringList texts;
    int beeps;
    bool saved;
};

class SettingsPairing : public ::testing::TestWithParam<PairingCase> {};

TEST_P(SettingsPairing, ReplyDecidesWhatIsSaved)
{
    const PairingCase& c = GetParam();
    // The name has spaces, an ampersand and an equals sign, which would break up the form body
    // unless they were percent-encoded.
    Shop shop(true, "Fish & Chips = Best");
    FakeEftposProvider provider;
    provider.pairingReply = c.reply;
    ScriptedDialogs dialogs;
    const bool modified = runSettings([&](QDialog& form) {
        tick(form, "EftposOnCheck");
        chooseInList(form, kListSmartConnect);
        // The space and slash test the address: the code becomes AB%2012%2F3, since a bare slash
        // would start a new path segment.
        type(form, "IdEdit", "AB 12/3");
        // Only the pairing button is clicked, not Save, so in the Success case it is the pairing
        // itself that stores the settings.
        click(form, "PairBtn");
        click(form, "ExitBtn");
    }, &provider);
    EXPECT_EQ(dialogs.texts(), c.texts);
    EXPECT_EQ(dialogs.beeps(), c.beeps);
    EXPECT_EQ(modified, c.saved);
    EXPECT_EQ(shop.stored("EFTPROV").toString(), c.saved ? "SmartConnect" : "");
    // The request does not depend on the reply, so address and body are checked in the failing
    // cases too.
    EXPECT_EQ(provider.pairedAddress, payment::kDefaultCloudBaseAddress + "Pairing/AB%2012%2F3");
    EXPECT_EQ(provider.pairedBody, "POSRegisterId=60718-kq2475-816wxm&POSRegisterName=Main%20Register"
                                   "&POSBusinessName=Fish%20%26%20Chips%20%3D%20Best&POSVendorName=Varnok%20Ltd");
}

// A reply is whether the service answered, two error texts and the body. An unreadable body and a
// lost connection give one message without a beep, an empty body gives nothing at all, and only
// "success" saves.
INSTANTIATE_TEST_SUITE_P(
    SettingsForm, SettingsPairing,
    ::testing::Values(
        PairingCase{"Success", {true, {}, {}, R"({"result":"success"})"}, {kPaired}, 1, true},
        PairingCase{"Failed", {true, {}, {}, R"({"result":"failed"})"}, {kPairingRefused}, 2, false},
        PairingCase{"NotJson", {true, {}, {}, "<html>"}, {"Pairing failed....Reply illegal value"}, 0, false},
        PairingCase{"Empty", {true, {}, {}, ""}, {}, 0, false},
        PairingCase{"NoConnection", {false, "Connection", "Could not connect to the server", {}},
                    {"Pairing failed....Connection Could not connect to the server"}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsForm, PairingWithoutACodeSaysSo)
{
    Shop shop;
    FakeEftposProvider provider;
    ScriptedDialogs dialogs;
    runSettings([&](QDialog& form) {
        tick(form, "EftposOnCheck");
        chooseInList(form, kListSmartConnect);
        click(form, "PairBtn");
        click(form, "ExitBtn");
    }, &provider);
    EXPECT_EQ(dialogs.texts(), QStringList{kNoPairingCode});
    EXPECT_EQ(dialogs.beeps(), 2);
    // The missing code is caught before the provider is called.
    EXPECT_FALSE(provider.calls.contains("PairTerminal"));
}

TEST(SettingsForm, ExitStartsTheBackupProgramOnlyWithADrive)
{
    // Both rounds have the program file and BUAUTO set, so the drive is the only difference.
    for (const QString& drive : {QString("D"), QString()}) {
        Shop shop;
        brindle::testing::FakeBackupProgram backup;
        // The pointer is global while the fake lives for one round, so it is set back to null
        // before the fake goes.
        shell::setBackupProgram(&backup);
        QFile exe(shop.programDir() + "/VRDBackup.exe");
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.close();
        {
            // In a block of its own so that the table object is gone before the form works on the
            // same file.
            data::Table t;
            t.open(shop.data.path(), "WZGlobal.dbf");
            t.first();
            t.edit();
            t.field("BUAUTO").setInteger(1);
            t.field("BUDRIVE").setString(drive);
            t.post();
        }
        ScriptedDialogs dialogs;
        runSettings([&](QDialog& form) {
            EXPECT_TRUE(child<QWidget>(form, "BuAutoCheck")->isEnabled());
            EXPECT_EQ(child<QLineEdit>(form, "BuDriveEdit")->text(), drive);
            click(form, "ExitBtn");
        });
        EXPECT_EQ(backup.started.size(), drive.isEmpty() ? 0 : 1) << drive.toStdString();
        shell::setBackupProgram(nullptr);
    }
}

// Both tables are left out together and both buttons go with them; the messages expected from the
// other buttons are the same in both rounds.
TEST(SetupMenu, ButtonsOfTablesThatAreThere)
{
    for (bool present : {true, false}) {
        brindle::testing::DataFixture::Options options;
        if (!present)
            options.leaveOut = {"HospBtn.dbf", "WZBuckPr.dbf"};
        Shop shop(true, "Corner Dairy", options);
        ScriptedDialogs dialogs;
        dialogs.onModal([&](QDialog& form) {
            EXPECT_EQ(child<QWidget>(form, "SmthBtn5")->isHidden(), !present);
            EXPECT_EQ(child<QWidget>(form, "SmthBtn9")->isHidden(), !present);
            click(form, "SmthBtn4");
            click(form, "SmthBtn8");
            click(form, "SmthBtn7");
            return int(QDialog::Rejected);
        }, "brindle::shell::TJXSetupForm");
        TJXSetupForm setup;
        platform::dialogs().runModal(setup);
        // No opener is set here, so two screens answer with the not-built message, in click order;
        // SmthBtn7 adds none. This relies on the other tests clearing the openers they set.
        EXPECT_EQ(dialogs.texts(), QStringList({TWZMainForm::notBuiltMessage("Receipt layouts"),
                                                TWZMainForm::notBuiltMessage("Housekeeping")}));
        EXPECT_FALSE(setup.bModified);
    }
}

// "Housekeeping" opens its screen through the opener the program sets, for
// the set-up menu's company.
TEST(SetupMenu, HousekeepingOpensThroughItsOpener)
{
    Shop shop(true, "Corner Dairy");
    ScriptedDialogs dialogs;
    std::vector<int> opened;
    // The opener is kept outside this test and refers to locals here, so it is cleared again after
    // the menu has run.
    setSetupScreenOpener(SetupScreen::Housekeeping, [&](int iCoyCode, QWidget* owner) {
        EXPECT_NE(owner, nullptr);
        opened.push_back(iCoyCode);
    });
    dialogs.onModal([&](QDialog& form) {
        click(form, "SmthBtn8");
        return int(QDialog::Rejected);
    }, "brindle::shell::TJXSetupForm");
    TJXSetupForm setup;
    // Not 1, so that a company number fixed in the menu would be noticed.
    setup.iCoyCode = 3;
    platform::dialogs().runModal(setup);
    setSetupScreenOpener(SetupScreen::Housekeeping, nullptr);
    EXPECT_EQ(opened, std::vector<int>{3});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "no not-built message";
}

// "Multi-item discounts" opens the discount screen through its opener, for
// the set-up menu's company.
TEST(SetupMenu, MultiItemDiscountsOpenThroughTheirOpener)
{
    Shop shop(true, "Corner Dairy");
    ScriptedDialogs dialogs;
    std::vector<int> opened;
    setSetupScreenOpener(SetupScreen::DiscountSets, [&](int iCoyCode, QWidget* owner) {
        EXPECT_NE(owner, nullptr);
        opened.push_back(iCoyCode);
    });
    dialogs.onModal([&](QDialog& form) {
        // SmthBtn9 needs its table, which the shop's default options leave in place.
        click(form, "SmthBtn9");
        return int(QDialog::Rejected);
    }, "brindle::shell::TJXSetupForm");
    TJXSetupForm setup;
    setup.iCoyCode = 2;
    platform::dialogs().runModal(setup);
    setSetupScreenOpener(SetupScreen::DiscountSets, nullptr);
    EXPECT_EQ(opened, std::vector<int>{2});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "no not-built message";
}

// "System settings" from the main menu: the settings saved there bring the
// EFTPOS link back; a visit without a save leaves it down.
TEST(SetupMenu, SavedSettingsReconnectEftposFromTheMainMenu)
{
    for (bool save : {true, false}) {
        brindle::testing::MainMenuLane lane(false);
        lane.setCompany("Corner Dairy");
        lane.setSettings({.eftposOn = 1, .ocxLoc = "dps.txt", .eftProv = "Payment Express", .merchId = "12"});
        lane.data.insert("Vuxpword.DBF", {{"USERNO", "100"}, {"FNAME", "System"}, {"ACCESLEVEL", 1}, {"ACTIVE", true}});
        TWZMainForm menu(*lane.paths, lane.eftpos, lane.runner, lane.backup);
        menu.FormActivate();
        // Start-up may already have made the call looked for below; emptying the record leaves
        // only what happens from here on.
        lane.eftpos.calls.clear();
        // Three dialogs are scripted by class name before the first opens, because they run nested
        // inside the one slot call: the set-up menu, then the settings, then the company form.
        lane.dialogs.onModal([&](QDialog& setup) {
            EXPECT_EQ(setup.windowTitle(), "Brindle Cash Register system settings for  Corner Dairy");
            EXPECT_EQ(static_cast<TJXSetupForm&>(setup).iCoyCode, 1);
            click(setup, "SmthBtn3");
            click(setup, "SmthBtn1");   // the company form afterwards keeps the change reported
            click(setup, "SmthBtn7");
            return int(QDialog::Rejected);
        }, "brindle::shell::TJXSetupForm");
        lane.dialogs.onModal([&](QDialog& form) {
            EXPECT_EQ(child<QLineEdit>(form, "LocEdit")->text(), "dps.txt");
            if (save)
                click(form, "SaveBtn");
            click(form, "ExitBtn");
            return int(QDialog::Rejected);
        }, kSettingsClass);
        lane.dialogs.onModal([](QDialog& company) {
            click(company, "ExitBtn");
            return int(QDialog::Rejected);
        }, "brindle::shell::TJXCompanyForm");
        // Returns only when the set-up menu has closed, so the reconnect, if there is one, can be
        // checked at once.
        ASSERT_TRUE(QMetaObject::invokeMethod(&menu, "SmthBtn2Click", Qt::DirectConnection));
        EXPECT_EQ(lane.eftpos.calls.contains("GetDPSConfig:dps.txt"), save) << lane.eftpos.calls.join(",").toStdString();
    }
}

TEST(SetupMenu, ReceiptLayoutsOpenThroughTheirOpener)
{
    Shop shop;
    int openedFor = 0;
    QWidget* owner = nullptr;
    setSetupScreenOpener(SetupScreen::ReceiptLayouts, [&](int iCoyCode, QWidget* o) {
        openedFor = iCoyCode;
        owner = o;
    });
    ScriptedDialogs dialogs;
    dialogs.onModal([](QDialog& form) {
        click(form, "SmthBtn4");
        click(form, "SmthBtn7");
        return int(QDialog::Rejected);
    }, "brindle::shell::TJXSetupForm");
    TJXSetupForm setup;
    setup.iCoyCode = 3;
    platform::dialogs().runModal(setup);
    setSetupScreenOpener(SetupScreen::ReceiptLayouts, nullptr);
    EXPECT_EQ(openedFor, 3);
    // The opener gets the menu itself as owner, where the other opener tests only check that there
    // is one.
    EXPECT_EQ(owner, &setup);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST(SettingsForm, OrderDocketLayoutOpensThroughItsOpenerOrSaysItIsNotBuilt)
{
    Shop shop;
    for (bool withOpener : {true, false}) {
        SCOPED_TRACE(withOpener ? "opener set" : "no opener");
        // 0 means not opened; runSettings uses company 1, so an opener that ran leaves 1.
        int openedFor = 0;
        if (withOpener)
            setSetupScreenOpener(SetupScreen::OrderLayout, [&](int iCoyCode, QWidget*) { openedFor = iCoyCode; });
        ScriptedDialogs dialogs;
        runSettings([&](QDialog& form) {
            click(form, "OrdersBtn");
            click(form, "ExitBtn");
        });
        setSetupScreenOpener(SetupScreen::OrderLayout, nullptr);
        EXPECT_EQ(openedFor, withOpener ? 1 : 0);
        EXPECT_EQ(dialogs.texts().size(), withOpener ? 0 : 1) << dialogs.texts().join("|").toStdString();
    }
}

TEST(SettingsForm, ScaleSetUpOpensFromItsButtonAndFromASaveWithoutScalesIni)
{
    // confirmed is what the scale dialog returns; stillTicked is what the save must make of it:
    // only a confirmed set-up keeps the scales box ticked.
    struct Case {
        bool opener;
        bool confirmed;
        bool stillTicked;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, false, false}}) {
        SCOPED_TRACE(c.opener ? (c.confirmed ? "confirmed" : "cancelled") : "no opener");
        Shop shop;
        {
            data::Table coy;
            coy.open(shop.data.path(), "JXCntrl.DBF");
            coy.first();
            coy.edit();
            // USEMAT2 is what loads the scales box as ticked.
            coy.field("USEMAT2").setValue(1);
            coy.post();
        }
        int opened = 0;
        // This kind of opener returns a result, which the save needs to decide about the tick; the
        // plain screen openers above return nothing.
        if (c.opener)
            setSetupDialogOpener(SetupScreen::CheckoutScales, [&](int iCoyCode, QWidget*) {
                EXPECT_EQ(iCoyCode, 1);
                ++opened;
                return c.confirmed;
            });
        ScriptedDialogs dialogs;
        runSettings([&](QDialog& form) {
            auto* scales = child<QCheckBox>(form, "ScalesCheck");
            EXPECT_TRUE(scales->isChecked());
            click(form, "ScalesBtn");
            EXPECT_EQ(opened, c.opener ? 1 : 0);
            type(form, "FloatEdit", "100");
            click(form, "SaveBtn");
            // One opening from the button and one from the save, as the opener here writes no
            // scales file for the save to find.
            EXPECT_EQ(opened, c.opener ? 2 : 0);
            EXPECT_EQ(scales->isChecked(), c.stillTicked);
            click(form, "ExitBtn");
        });
        setSetupScreenOpener(SetupScreen::CheckoutScales, nullptr);
        // Without an opener, the button and the save each give one message, hence 2.
        EXPECT_EQ(dialogs.texts().size(), c.opener ? 0 : 2) << dialogs.texts().join("|").toStdString();
    }
}

// The help file: the set-up menu's help button opens JXQuelp.chm of the
// program folder with the desktop's open action, and says where it looked
// when the file is not there or what it could not open.
TEST(SetupMenu, TheHelpButtonOpensTheProgramFoldersHelpFile)
{
    // opened counts attempts handed to the desktop, so it is 1 even when no program opens the
    // file. Plain stands for no message expected.
    struct Case {
        const char* name;
        const char* fileOnDisk;   // nullptr: no help file
        bool desktopOpens;
        int opened;
        platform::MessageKind kind;
    };
    for (const Case& c : {Case{"present", "JXQuelp.chm", true, 1, platform::MessageKind::Plain},
                          Case{"another letter case", "jxquelp.CHM", true, 1, platform::MessageKind::Plain},
                          Case{"no program opens it", "JXQuelp.chm", false, 1, platform::MessageKind::Warning},
                          Case{"missing", nullptr, true, 0, platform::MessageKind::Information}}) {
        SCOPED_TRACE(c.name);
        CompanyFolders f;
        ScriptedDialogs dialogs;
        QString path;
        if (c.fileOnDisk) {
            path = f.programDir() + "/" + c.fileOnDisk;
            QFile file(path);
            // An empty file will do, as the desktop opener is replaced below.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QStringList opened;
        // Stands in for the desktop: notes the path and reports the result the case asks for.
        platform::setDesktopOpener([&](const QString& p) {
            opened << p;
            return c.desktopOpens;
        });
        shell::TJXSetupForm menu;
        menu.findChild<QPushButton*>("BitBtn11")->click();
        // Dropped at the end of the round because it refers to this round's locals.
        platform::setDesktopOpener({});

        // The path handed over has the file's name as it is on disk, so jxquelp.CHM has to be
        // found whatever its letter case.
        EXPECT_EQ(opened.size(), c.opened);
        if (c.opened)
            EXPECT_EQ(opened.value(0), path);
        if (c.kind == platform::MessageKind::Plain) {
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].message.kind, c.kind);
        // A file that would not open is named in full; a missing one gives the folder that was
        // searched.
        EXPECT_EQ(dialogs.texts()[0], c.fileOnDisk ? shell::helpFileNotOpenedMessage(path)
                                                   : shell::helpFileMissingMessage(f.programDir()));
        EXPECT_TRUE(dialogs.texts()[0].contains(c.fileOnDisk ? path : f.programDir()));
    }
}

// A desktop style that cuts tab captions and shows no scroll arrows, as
// some desktops' themes do.
class CuttingTabsStyle : public QProxyStyle {
public:
    // Wraps a fusion style of its own instead of the application's current one, so the test does
    // not depend on the desktop it runs on.
    CuttingTabsStyle() : QProxyStyle(QStringLiteral("fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // This and the arrow hint below make tabs that do not fit get cut, with no arrows to
        // scroll to them.
        if (hint == SH_TabBar_ElideMode)
            return Qt::ElideRight;
        if (hint == SH_TabBar_PreferNoArrows)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// On a 1280 x 800 screen, and in a narrower window, every tab of the
// settings shows whole when chosen, whatever the desktop's style: none is
// cut to a few letters or left past the window's edge.
TEST(SettingsForm, EveryTabShowsWholeWhateverTheWidthAndStyle)
{
    Shop shop;
    ScriptedDialogs dialogs;
    // The application takes ownership of the style; setting another one at the end deletes it.
    QApplication::setStyle(new CuttingTabsStyle);
    runSettings([&](QDialog& form) {
        for (const int width : {1280, 800}) {
            form.resize(width, 800);
            // Lets the resize and layout take effect before the tabs are measured.
            QCoreApplication::processEvents();
            auto* pages = child<QTabWidget>(form, "PageControl1");
            QTabBar* bar = pages->tabBar();
            // Fixes the number of pages so that a lost tab is noticed. A failed ASSERT leaves only
            // this lambda, so the style is still put back.
            ASSERT_EQ(bar->count(), 6);
            for (int i = 0; i < bar->count(); ++i) {
                pages->setCurrentIndex(i);
                QCoreApplication::processEvents();
                // Measured after the tab is chosen, since a row that scrolls moves the chosen tab
                // into view and tabRect follows.
                const QRect tab = bar->tabRect(i);
                const std::string text = bar->tabText(i).toStdString() + " at " + std::to_string(width);
                EXPECT_TRUE(bar->rect().contains(tab)) << text << " lies outside the tab row";
                // Compares with the caption's width in the bar's font; a narrower tab could show
                // only part of it.
                EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << text << " is cut";
            }
        }
        click(form, "ExitBtn");
    });
    // Put back for the tests that follow in the same program.
    QApplication::setStyle(QStringLiteral("fusion"));
}

} // namespace settings_form_test
