// The settings form's load and save rules over the settings row: for each
// rule, the row before, what the user does on the form, the row after.
#include "shell/SettingsFormModel.h"

#include "company_fixture.h"
#include "data/Table.h"
#include "payment/CloudEftpos.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace settings_form_model_test {

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::CompanyFolders;
using brindle::testing::Row;

namespace {

// An empty file is enough: the rules that use it turn on whether the program is there, not on what
// is in it. ASSERT leaves only this helper.
void touchFile(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// One line of the rule table. The fields from companyAfter on have defaults, so a case spells them
// out only as far as the last one it needs.
struct RuleCase {
    const char* name;
    // Added on top of company 1 and a float of 100.00, so a case names only the columns its rule
    // is about.
    Row before;                                       // the settings row; empty = none
    std::function<void(SettingsFormValues&)> action;  // what the user does
    // Only the columns named here are compared; the rest of the row is not checked.
    Row after;                                        // settings row columns afterwards
    Row companyAfter = {};                            // company row columns afterwards
    std::function<void(CompanyFolders&)> setup = {};  // the lane and the data around the row
    // True stands for the form opened from the cash register, where the loyalty choice is hidden;
    // the choice is saved all the same.
    bool frmCR = true;
    Row companyBefore = {};                           // company row columns beyond the name
    // Leaves the bookings table out unless a case says otherwise, so the bookings choice is hidden
    // and USEMAT1 is not written. BookingsWrittenWhileShown passes empty options to have the table
    // there.
    brindle::testing::DataFixture::Options options = {.leaveOut = {"WZBooking.dbf"}};
};

// GoogleTest finds this by argument lookup when it prints a parameter, so it must stay in
// RuleCase's namespace; without it a failure would show the struct's raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// For cases where opening and saving without a change is itself the test.
void none(SettingsFormValues&) {}

const QString kCloud = payment::kDefaultCloudBaseAddress;

// AUTODEF, SECON and DISCBTNS take a value other than zero as ticked, so 2, 5 and -1 come back as
// 1, while CASHOUT needs exactly 1, so 2 comes back as 0. Unticking a switch also resets what
// hangs on it: SWTIMER 30 becomes 0 and SURAMOUNT 2.5 becomes 0.0. The department, backup, table
// layout and bookings columns are left alone while their controls are hidden, yet the loyalty and
// multi-item choices are written even then.
const RuleCase kRules[] = {
    {"SwitchTickedSavesOne", {{"SECON", 0}, {"VOUCHDISC", 0}},
     [](auto& v) { v.secOn = true; v.vouchDisc = true; }, {{"SECON", 1}, {"VOUCHDISC", 1}}},
    {"NotZeroCountsAsTickedAndSavesOne", {{"AUTODEF", 2}, {"SECON", 5}, {"DISCBTNS", -1}},
     none, {{"AUTODEF", 1}, {"SECON", 1}, {"DISCBTNS", 1}}},
    {"OtherSwitchesNeedExactlyOne", {{"CASHOUT", 2}, {"OPENDRAWER", 1}},
     none, {{"CASHOUT", 0}, {"OPENDRAWER", 1}}},
    {"MarkupOtherThanOneLoadsOffAndSavesZero", {{"MARKUP", 0.5}}, none, {{"MARKUP", 0.0}}},
    {"MarkupTickedSavesOnePointZero", {{"MARKUP", 0.0}}, [](auto& v) { v.markup = true; }, {{"MARKUP", 1.0}}},
    {"UntickedSwitchingSavesNoLockTimer", {{"SWSTAFF", 1}, {"SWTIMER", 30}},
     [](auto& v) { v.swStaff = false; }, {{"SWSTAFF", 0}, {"SWTIMER", 0}}},
    {"TickedSwitchingSavesTheTimer", {{"SWSTAFF", 0}, {"SWTIMER", 0}},
     [](auto& v) { v.swStaff = true; v.swTimer = " 45 "; }, {{"SWSTAFF", 1}, {"SWTIMER", 45}}},
    {"UntickedSurchargeSavesNoPercent", {{"SURCHARGE", 1}, {"SURAMOUNT", 2.5}},
     [](auto& v) { v.surcharge = false; }, {{"SURCHARGE", 0}, {"SURAMOUNT", 0.0}}},
    {"TickedSurchargeSavesThePercent", {{"SURCHARGE", 0}},
     [](auto& v) { v.surcharge = true; v.surAmount = "1.75"; }, {{"SURCHARGE", 1}, {"SURAMOUNT", 1.75}}},
    {"OrderPrintingSavesItsCopies", {{"PRINTALL", 1}, {"printno", 2}, {"amtonord", 1}},
     [](auto& v) { v.printNo = 3; }, {{"PRINTALL", 1}, {"printno", 3}, {"amtonord", 1}}},
    {"OrderPrintingOffSavesOneCopyAndTheHiddenBox", {{"PRINTALL", 0}, {"printno", 2}, {"amtonord", 1}},
     none, {{"PRINTALL", 0}, {"printno", 1}, {"amtonord", 0}}},
    {"UntickingOrderPrintingKeepsTheChargeBoxAsShown", {{"PRINTALL", 1}, {"printno", 3}, {"amtonord", 1}},
     [](auto& v) { v.printAll = false; }, {{"PRINTALL", 0}, {"printno", 1}, {"amtonord", 1}}},
    {"ChoicesOutsideTheOfferedOnesAreWrittenBackUnchanged", {{"SHOWSIZE", "20"}, {"PROMPTRECP", 7}},
     none, {{"SHOWSIZE", "20"}, {"PROMPTRECP", 7}}},
    {"ChosenSizeAndReceiptPrintingAreWritten", {{"SHOWSIZE", "8"}, {"PROMPTRECP", 0}},
     [](auto& v) { v.showSize = "15"; v.promptRecp = 2; }, {{"SHOWSIZE", "15"}, {"PROMPTRECP", 2}}},
    {"FloatKeepsItsCents", {{"FLOATAMT", 150.40}}, none, {{"FLOATAMT", 150.40}}},
    {"FloatAsTyped", {{"FLOATAMT", 100.0}}, [](auto& v) { v.floatAmt = "250.5"; }, {{"FLOATAMT", 250.5}}},
    {"PrintersAndPicturesAreTheBoxes", {{"RECEIPTPRN", "Old"}, {"KITCH3", "K3"}},
     [](auto& v) { v.receiptPrn = "TM-T88"; v.kitch2 = "Bar"; v.marquee2 = "C:\\VRD\\Shop.jpg"; },
     {{"RECEIPTPRN", "TM-T88"}, {"KITCH2", "Bar"}, {"KITCH3", "K3"}, {"marquee2", "C:\\VRD\\Shop.jpg"}}},
    {"StoreSaleColumnsAreNotTheForms", {{"STORESALE", 1}, {"SALEPERC", 10.0}, {"SALEDESC", "Spring"}, {"USETSPAY", 1}},
     none, {{"STORESALE", 1}, {"SALEPERC", 10.0}, {"SALEDESC", "Spring"}, {"USETSPAY", 1}}},
    {"BookShopModeHidesMultiItemButStillWritesIt", {{"CLOTHING", 1}}, none, {{"CLOTHING", 1}}, {},
     [](CompanyFolders& f) { f.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"BOOKLIST", 1}}); }},
    {"HiddenLoyaltyChoiceIsStillWritten", {{"SECON", 0}}, [](auto& v) { v.loyalty = Loyalty::None; },
     {{"SECON", 0}}, {{"SPLITNO", 1.0}}, {}, true, {{"SPLITNO", 0.0}}},
    {"LoyaltyYesWritesZero", {{"SECON", 0}}, [](auto& v) { v.loyalty = Loyalty::Yes; },
     {{"SECON", 0}}, {{"SPLITNO", 0.0}}, {}, false, {{"SPLITNO", 1.0}}},
    {"CompanySwitches", {{"SECON", 0}},
     [](auto& v) { v.disableDefaultMessage = true; v.blankServedBy = true; v.linkDepts = true; v.secondMonitor = true; },
     {{"SECON", 0}}, {{"USEDITBL1", 0}, {"USEDITBL2", 1}, {"LINKDEPTS", 1}, {"PAYMENT", 1}}, {}, true,
     {{"USEDITBL1", 1}}},
    {"BookingsNotWrittenWhileHidden", {{"SECON", 0}}, [](auto& v) { v.bookings = false; },
     {{"SECON", 0}}, {{"USEMAT1", 1}}, {}, true, {{"USEMAT1", 1}}},
    {"BookingsWrittenWhileShown", {{"SECON", 0}}, [](auto& v) { v.bookings = false; },
     {{"SECON", 0}}, {{"USEMAT1", 0}}, {}, true, {{"USEMAT1", 1}}, {}},
    {"DepartmentNotWrittenWithoutDepartments", {{"DEPT", "GONE"}}, [](auto& v) { v.dept = "CAFE"; },
     {{"DEPT", "GONE"}}},
    {"DepartmentWrittenWhileShown", {{"DEPT", "BAR"}}, [](auto& v) { v.dept = "CAFE"; }, {{"DEPT", "CAFE"}}, {},
     [](CompanyFolders& f) { f.data.insert("JXCoy.DBF", {{"COYCODE", 1}, {"DEPTCODE", "CAFE"}, {"GSTENABLED", 1}}); }},
    {"BackupColumnsNotWrittenWithoutTheBackupProgram", {{"BUAUTO", 1}, {"BUDRIVE", "D"}, {"BUTIME", "23:00:00"}},
     [](auto& v) { v.buAuto = false; }, {{"BUAUTO", 1}, {"BUDRIVE", "D"}, {"BUTIME", "23:00:00"}}},
    {"UntickedBackupSavesNoDriveAndMidnight", {{"BUAUTO", 1}, {"BUDRIVE", "D"}, {"BUTIME", "23:00:00"}},
     [](auto& v) { v.buAuto = false; }, {{"BUAUTO", 0}, {"BUDRIVE", ""}, {"BUTIME", "00:00:00"}}, {},
     [](CompanyFolders& f) { touchFile(f.programDir() + "/VRDBackup.exe"); }},
    {"TickedBackupSavesDriveAndTimeAsTyped", {{"BUAUTO", 0}},
     [](auto& v) { v.buAuto = true; v.buDrive = "/media/usb"; v.buTime = "21:30:00"; },
     {{"BUAUTO", 1}, {"BUDRIVE", "/media/usb"}, {"BUTIME", "21:30:00"}}, {},
     [](CompanyFolders& f) { touchFile(f.programDir() + "/VRDBackup.exe"); }},
    {"TablesLayoutWrittenOnlyWithTheHospitalityProgram", {{"tablediag", "old.dgr"}},
     [](auto& v) { v.tableDiag = "new.dgr"; }, {{"tablediag", "old.dgr"}}},
    {"TablesLayoutWrittenWhileShown", {{"tablediag", "old.dgr"}}, [](auto& v) { v.tableDiag = "new.dgr"; },
     {{"tablediag", "new.dgr"}}, {}, [](CompanyFolders& f) { touchFile(f.programDir() + "/VRDHosp.exe"); }},
    {"EftposOffClearsTheProvider", {{"EFTPOSON", 1}, {"EFTPROV", "NITRO"}, {"OCXLOC", "nitro.xml"}, {"MERCHID", "2011"}},
     [](auto& v) { setEftposOn(v.eftpos, false); }, {{"EFTPOSON", 0}, {"EFTPROV", ""}, {"OCXLOC", ""}, {"MERCHID", ""}}},
    {"ProviderOutsideTheListTurnsEftposOff", {{"EFTPOSON", 1}, {"EFTPROV", "Smartlink"}, {"OCXLOC", "x"}, {"MERCHID", "4000"}},
     none, {{"EFTPOSON", 0}, {"EFTPROV", ""}, {"OCXLOC", "x"}, {"MERCHID", "4000"}}},
    {"NitroChosenSavesPort2011", {{"EFTPOSON", 0}},
     [](auto& v) { setEftposOn(v.eftpos, true); chooseProvider(v.eftpos, kListNitro, {kCloud, false}); v.eftpos.ocxLoc = "nitro.xml"; },
     {{"EFTPOSON", 1}, {"EFTPROV", "NITRO"}, {"OCXLOC", "nitro.xml"}, {"MERCHID", "2011"}}},
    {"SerialProviderSavesNoId", {{"EFTPOSON", 1}, {"EFTPROV", "NITRO"}, {"OCXLOC", "/dev/ttyUSB0"}, {"MERCHID", "2011"}},
     [](auto& v) { chooseProvider(v.eftpos, kListVxLink, {kCloud, false}); },
     {{"EFTPOSON", 1}, {"EFTPROV", "VXLink"}, {"OCXLOC", "/dev/ttyUSB0"}, {"MERCHID", ""}}},
    {"SmartConnectSavesTheServiceAddress", {{"EFTPOSON", 0}},
     [](auto& v) { setEftposOn(v.eftpos, true); chooseProvider(v.eftpos, kListSmartConnect, {"typed", false}); v.eftpos.merchId = "123"; },
     {{"EFTPOSON", 1}, {"EFTPROV", "SmartConnect"}, {"OCXLOC", kCloud}, {"MERCHID", ""}}},
    {"PlaceholderSavesEftposOff", {{"EFTPOSON", 0}},
     [](auto& v) { setEftposOn(v.eftpos, true); chooseProvider(v.eftpos, kListPlaceholder, {kCloud, false}); v.eftpos.ocxLoc = "drv"; },
     {{"EFTPOSON", 0}, {"EFTPROV", ""}, {"OCXLOC", "drv"}}},
    {"NoRowInsertsOneForTheCompany", {}, [](auto& v) { v.floatAmt = "20"; v.secOn = true; },
     {{"COYCODE", 1}, {"FLOATAMT", 20.0}, {"SECON", 1}, {"printno", 1}, {"SURAMOUNT", 0.0}, {"BUTIME", ""}}},
};

class SettingsRules : public ::testing::TestWithParam<RuleCase> {};

// Builds the data, then goes through activate, load, the case's action and save, in the order the
// form needs them, and reads the tables back afterwards.
TEST_P(SettingsRules, RowBeforeActionRowAfter)
{
    const RuleCase& c = GetParam();
    CompanyFolders f(c.options);
    Row company = {{"COYCODE", 1}, {"BUSNAME", "Shop"}};
    company.insert(company.end(), c.companyBefore.begin(), c.companyBefore.end());
    const uint32_t coyRow = f.data.insert("JXCntrl.DBF", company);
    if (!c.before.empty()) {
        // The case's columns follow the defaults, and a column given twice has to end with the
        // later value: FloatKeepsItsCents gives FLOATAMT as 100.0 and then 150.40, and expects
        // 150.40.
        Row row = {{"COYCODE", 1}, {"FLOATAMT", 100.0}};
        row.insert(row.end(), c.before.begin(), c.before.end());
        f.data.insert("WZGlobal.dbf", row);
    }
    // Runs before the model exists, so the files and rows it adds are there by the time of
    // activate and load.
    if (c.setup)
        c.setup(f);

    SettingsFormModel model(platform::paths(), 1, c.frmCR);
    model.activate();
    SettingsFormValues values;
    model.load(values);
    EXPECT_EQ(model.adding(), c.before.empty());
    c.action(values);
    const SettingsSaveOutcome outcome = model.save(values);
    ASSERT_EQ(outcome.result, SettingsSaveResult::Saved) << outcome.message.toStdString();
    EXPECT_FALSE(model.adding());

    // One row either way: inserted for NoRowInsertsOneForTheCompany, edited in place for the
    // others.
    ASSERT_EQ(f.data.recordCount("WZGlobal.dbf"), 1u);
    // Compared as text so that whole numbers match whether the column gives an integer or a
    // double: 1 and 1.0 both read "1".
    for (const auto& [column, expected] : c.after)
        EXPECT_EQ(f.data.value("WZGlobal.dbf", 1, column).toString(), expected.toString()) << column.toStdString();
    for (const auto& [column, expected] : c.companyAfter)
        EXPECT_EQ(f.data.value("JXCntrl.DBF", coyRow, column).toString(), expected.toString()) << column.toStdString();
}

// Case names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(SettingsForm, SettingsRules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

// A company row but no settings row; tests that need one insert it themselves. USEDITBL1 and
// PAYMENT start as the reverse of what ticking their switches saves, so a stray write shows up.
struct Folders : CompanyFolders {
    Folders()
    {
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Shop"}, {"USEDITBL1", 1}, {"PAYMENT", 0}});
    }
};

} // namespace

TEST(SettingsFormModel, FreshFormWithoutARowShowsTheOffValues)
{
    Folders f;
    SettingsFormModel model(platform::paths(), 1, true);
    model.activate();
    SettingsFormValues v;
    model.load(v);
    EXPECT_TRUE(model.adding());
    EXPECT_FALSE(v.secOn);
    EXPECT_EQ(v.surAmount, "0.00");
    EXPECT_EQ(v.printNo, 1);
    EXPECT_EQ(v.floatAmt, "0.00");   // a value that saves
    // The company row has no SPLITNO, and the rules above store Yes as 0 and None as 1, so a
    // column not filled in shows as Yes.
    EXPECT_EQ(v.loyalty, Loyalty::Yes);
    // USEDITBL1 holds the opposite of this switch: the 1 in the company row loads as false.
    EXPECT_FALSE(v.disableDefaultMessage);
}

TEST(SettingsFormModel, EmptyFloatNamesTheBoxAndItsTabAndWritesNothing)
{
    Folders f;
    SettingsFormModel model(platform::paths(), 1, true);
    model.activate();
    SettingsFormValues v;
    model.load(v);
    // A good change to the company row, made so that the refused save can be seen not to have
    // written half of itself.
    v.secondMonitor = true;
    v.floatAmt = " ";
    const SettingsSaveOutcome r = model.save(v);
    EXPECT_EQ(r.result, SettingsSaveResult::BadNumber);
    EXPECT_EQ(r.message,
              "Could not save system settings.  The float amount must be a number.  (\"Lane settings\" tab)");
    EXPECT_EQ(r.box, "FloatEdit");
    EXPECT_EQ(r.tab, "Lane settings");
    EXPECT_EQ(f.data.recordCount("WZGlobal.dbf"), 0u);
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "PAYMENT").toInt(), 0);
    EXPECT_TRUE(model.adding());
}

// One box is wrong at a time. The timer is mended before the surcharge is spoiled, so the second
// message can only come from the surcharge.
TEST(SettingsFormModel, BadNumbersNameTheirBox)
{
    Folders f;
    f.data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"FLOATAMT", 50.0}});
    SettingsFormModel model(platform::paths(), 1, true);
    model.activate();
    SettingsFormValues v;
    model.load(v);
    v.swStaff = true;
    v.swTimer = "1.5";
    const SettingsSaveOutcome timer = model.save(v);
    EXPECT_EQ(timer.message, "Could not save system settings.  The POS lock timer duration must be a whole "
                             "number.  (\"Lane settings\" tab)");
    EXPECT_EQ(timer.box, "SwTimerEdit");
    v.swTimer = "10";
    v.surcharge = true;
    v.surAmount = "two";
    const SettingsSaveOutcome surcharge = model.save(v);
    EXPECT_EQ(surcharge.message,
              "Could not save system settings.  The surcharge percent must be a number.  (\"Store wide settings\" tab)");
    EXPECT_EQ(surcharge.box, "SurAmountEdit");
    // Neither refused save wrote, although switching was ticked in both.
    EXPECT_EQ(f.data.value("WZGlobal.dbf", 1, "SWSTAFF").toInt(), 0);
}

// Regression: a settings row that could not be written left the company
// switches of the same save written.
TEST(SettingsFormModel, RefusedSettingsRowPutsTheCompanySwitchesBack)
{
    Folders f;
    const uint32_t row = f.data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"FLOATAMT", 50.0}});
    SettingsFormModel model(platform::paths(), 1, true);
    // Keeps the wait for the held row short, as the first save below is bound to run into it.
    model.setLockWait(50);
    model.activate();
    SettingsFormValues v;
    model.load(v);
    // Two switches for the company row and one for the settings row: the save spans both tables,
    // so a failure in one must undo the other.
    v.secondMonitor = true;
    v.disableDefaultMessage = true;
    v.secOn = true;

    data::Table other;   // another lane holds the settings row
    other.open(f.data.path(), "WZGlobal.dbf");
    other.goTo(row);
    // edit holds the row until cancel below, so save cannot get it.
    other.edit();
    const SettingsSaveOutcome r = model.save(v);
    EXPECT_EQ(r.result, SettingsSaveResult::SettingsFailed);
    EXPECT_EQ(r.message, kSettingsSaveFailed);
    // Back at their starting 0 and 1, not at the 1 and 0 that the ticked switches save.
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "PAYMENT").toInt(), 0);
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "USEDITBL1").toInt(), 1);
    other.cancel();

    // The same values saved again, now that the row is free: the failure neither lost what was
    // typed nor left the model unable to save.
    EXPECT_EQ(model.save(v).result, SettingsSaveResult::Saved);
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "PAYMENT").toInt(), 1);
    EXPECT_EQ(f.data.value("WZGlobal.dbf", row, "SECON").toInt(), 1);
}

// adding was settled at load, but the row turns up before the save. The save has to look again and
// edit that row, or the company would end up with two.
TEST(SettingsFormModel, RowAddedByAnotherLaneIsEditedNotDoubled)
{
    Folders f;
    SettingsFormModel model(platform::paths(), 1, true);
    model.activate();
    SettingsFormValues v;
    model.load(v);
    ASSERT_TRUE(model.adding());
    f.data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"FLOATAMT", 50.0}, {"STORESALE", 1}});
    v.floatAmt = "75";
    ASSERT_EQ(model.save(v).result, SettingsSaveResult::Saved);
    EXPECT_EQ(f.data.recordCount("WZGlobal.dbf"), 1u);
    EXPECT_EQ(f.data.value("WZGlobal.dbf", 1, "FLOATAMT").toDouble(), 75.0);
    EXPECT_EQ(f.data.value("WZGlobal.dbf", 1, "STORESALE").toInt(), 1);
}

// Switches that are off decide part of what shows: SWTIMER 30 loads as "0" since SWSTAFF is 0, and
// the three copies and the charge box are dropped since PRINTALL is 0. The surcharge percent shows
// as stored.
TEST(SettingsFormModel, LoadShowsTheRow)
{
    Folders f;
    f.data.insert("JXCoy.DBF", {{"COYCODE", 1}, {"DEPTCODE", "CAFE"}, {"GSTENABLED", 1}});
    f.data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"FLOATAMT", 5.0}, {"SWSTAFF", 0}, {"SWTIMER", 30},
                                   {"SURAMOUNT", 2.5}, {"SHOWSIZE", "12"}, {"PROMPTRECP", 1},
                                   {"DEPT", "CAFE"}, {"PRINTALL", 0}, {"printno", 3}, {"amtonord", 1}});
    SettingsFormModel model(platform::paths(), 1, true);
    model.activate();
    SettingsFormValues v;
    model.load(v);
    EXPECT_EQ(v.floatAmt, "05");
    EXPECT_EQ(v.swTimer, "0");
    EXPECT_EQ(v.surAmount, "2.50");
    EXPECT_EQ(v.showSize, "12");
    EXPECT_EQ(v.promptRecp, 1);
    EXPECT_EQ(v.dept, "CAFE");
    EXPECT_EQ(v.printNo, 1);       // order printing off: the spinner keeps its value
    EXPECT_FALSE(v.amtOnOrd);
}

// Whole amounts show without cents and at least two digits wide, so 0 gives "00"; the others show
// two decimals, so 150.4 gives "150.40".
TEST(SettingsFormModel, FloatText)
{
    EXPECT_EQ(SettingsFormModel::floatText(0), "00");
    EXPECT_EQ(SettingsFormModel::floatText(150), "150");
    EXPECT_EQ(SettingsFormModel::floatText(150.4), "150.40");
    EXPECT_EQ(SettingsFormModel::floatText(0.05), "0.05");
}

// First and last day both count: with a sale from 1 to 10 March, the 1st and 10th are active, the
// 11th and 29 February are not. The date is passed in, so the result does not hang on the day the
// test runs.
TEST(SettingsFormModel, StoreSaleStatus)
{
    Folders f;
    f.data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"STORESALE", 1}, {"SALESTART", QDate(2024, 3, 1)},
                                   {"SALESTOP", QDate(2024, 3, 10)}});
    SettingsFormModel model(platform::paths(), 1, true);
    model.activate();
    SettingsFormValues v;
    model.load(v);
    EXPECT_EQ(model.storeSaleStatus(QDate(2024, 3, 1)), "There is a current store sale active.");
    EXPECT_EQ(model.storeSaleStatus(QDate(2024, 3, 10)), "There is a current store sale active.");
    EXPECT_EQ(model.storeSaleStatus(QDate(2024, 3, 11)), "Store sale has either expired or is yet to activate.");
    EXPECT_EQ(model.storeSaleStatus(QDate(2024, 2, 29)), "Store sale has either expired or is yet to activate.");
}

// saveEnabled has three states: true and false set the Save button, no value leaves it as it is.
// GSTENABLED decides between the first two: CAFE has 1 and may be used, HQ has 0 and may not.
TEST(SettingsFormModel, DepartmentCheck)
{
    Folders f;
    f.data.insertRows("JXCoy.DBF", {{{"COYCODE", 1}, {"DEPTCODE", "CAFE"}, {"BUSNAME", "Cafe"}, {"GSTENABLED", 1}},
                                    {{"COYCODE", 1}, {"DEPTCODE", "HQ"}, {"BUSNAME", "Office"}, {"GSTENABLED", 0}}});
    SettingsFormModel model(platform::paths(), 1, true);
    model.activate();
    ASSERT_TRUE(model.facts().departmentsShown);

    DepartmentCheck c = model.checkDepartment("CAFE");
    EXPECT_EQ(c.status, "Cafe");
    EXPECT_EQ(c.saveEnabled, true);
    c = model.checkDepartment("HQ");
    EXPECT_EQ(c.status, "Office cannot be used. It is not set to be allocated to a lane.");
    EXPECT_EQ(c.saveEnabled, false);
    c = model.checkDepartment("cafe");   // exact, letter case counts
    EXPECT_EQ(c.status, "Could not find that department code!");
    EXPECT_FALSE(c.saveEnabled.has_value());
    // No code is a valid choice, so Save is allowed again after the unknown one.
    c = model.checkDepartment("");
    EXPECT_EQ(c.saveEnabled, true);
}

} // namespace settings_form_model_test
