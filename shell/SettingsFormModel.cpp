/*
 * Fills the settings form's values from the company row and the settings row, and turns edited
 * values back into those two rows. activate has to come first: it sets facts_, which later calls
 * consult to pass over hidden controls, and baseAddress_, which rowFrom needs. load then keeps the
 * stored row, on which storeSaleStatus bases its answer. Both save paths go through checkNumbers
 * before writeRow, because rowFrom unwraps the parsed numbers without testing them again. The
 * class holds no table open between calls, so writeRow looks the row up afresh.
 */
#include "shell/SettingsFormModel.h"

#include "data/Table.h"
#include "payment/CloudEftpos.h"
#include "platform/Paths.h"
#include "shell/CompanyMaintenance.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace brindle::shell {

namespace {

const QString kStkCntrlTable = QStringLiteral("StkCntrl.DBF");

int flag(bool on) { return on ? 1 : 0; }

// A number as typed into a box: the company form's rule.
std::optional<double> numberIn(const QString& text) { return parsePercent(text); }

// Surrounding blanks are accepted, so " 15 " gives 15; an empty box, "abc" or "15.5" gives nullopt
// rather than 0.
std::optional<int> wholeNumberIn(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The refusal of a box that holds no number: what it must hold, and where
// the box is.
SettingsSaveOutcome notANumber(const QString& what, bool whole, const char* box, const char* tab)
{
    // For the float box the parts join up as: Could not save system settings.  The float amount
    // must be a number.  ("Lane settings" tab). The caption is used twice, in the text and as the
    // outcome's tab.
    const QString tabCaption = QString::fromLatin1(tab);
    return {SettingsSaveResult::BadNumber,
            QStringLiteral("Could not save system settings.  ") + what
                + (whole ? QStringLiteral(" must be a whole number.") : QStringLiteral(" must be a number."))
                + QStringLiteral("  (\"") + tabCaption + QStringLiteral("\" tab)"),
            QString::fromLatin1(box), tabCaption};
}

} // namespace

// paths is kept by reference, so it must outlive the model.
SettingsFormModel::SettingsFormModel(const platform::Paths& paths, int coyCode, bool frmCR)
    : paths_(paths), coyCode_(coyCode), frmCR_(frmCR)
{
}

void SettingsFormModel::activate()
{
    const QString dataDir = paths_.dataDir();
    // Starts again from the defaults, so nothing learnt by an earlier activation lingers.
    // multiItemShown goes back to true and is cleared only by a BOOKLIST of 1 below.
    facts_ = {};
    facts_.tablesLayoutShown = QFileInfo(paths_.programFile(QStringLiteral("VRDHosp.exe"))).isFile();
    facts_.autoBackup = QFileInfo(paths_.programFile(QStringLiteral("VRDBackup.exe"))).isFile();
    facts_.loyaltyShown = !frmCR_;
    facts_.bookingsShown = data::tableExists(dataDir, QStringLiteral("WZBooking.dbf"));
    const CompanyControl control(dataDir);
    if (const auto coy = control.company(coyCode_))
        facts_.checkoutScale = coy->checkoutScaleOn;
    facts_.departmentsShown = control.hasDepartments(coyCode_);
    // A missing table, company row or BOOKLIST column leaves the multi-item switch shown.
    if (data::tableExists(dataDir, kStkCntrlTable)) {
        data::Table t;
        t.open(dataDir, kStkCntrlTable);
        if (t.locate({QStringLiteral("COYCODE")}, {coyCode_}) && t.hasField(QStringLiteral("BOOKLIST")))
            facts_.multiItemShown = t.field(QStringLiteral("BOOKLIST")).asInteger() != 1;
    }
    // Held from here until a save, where rowFrom hands it to writeEftposColumns.
    baseAddress_ = payment::CloudEftposConfig::read(paths_).baseAddress;
}

void SettingsFormModel::load(SettingsFormValues& v)
{
    // The company switches are read before the settings row, so they are set even when the early
    // return below is taken. Any SPLITNO other than 1 reads as Yes. Without a company row these
    // values stay as the caller had them.
    if (const auto coy = CompanyControl(paths_.dataDir()).company(coyCode_)) {
        v.loyalty = coy->splitNo == 1 ? Loyalty::No : Loyalty::Yes;
        v.secondMonitor = coy->secondMonitor;
        v.bookings = coy->useMat1;
        v.disableDefaultMessage = !coy->useDiTbl1;
        v.blankServedBy = coy->useDiTbl2;
        v.linkDepts = coy->linkDepts;
    }
    const std::optional<PosSettings> row = readCompanySettings(paths_.dataDir(), coyCode_);
    adding_ = !row;
    // With no row, stored_ falls back to default values, so storeSaleStatus never answers from a
    // previously loaded row.
    stored_ = row.value_or(PosSettings{});
    if (!row)
        return;
    const PosSettings& r = *row;
    v.secOn = r.secOn != 0;
    v.clothing = r.clothing == 1;
    v.openDrawer = r.openDrawer == 1;
    v.printAll = r.printAll == 1;
    if (v.printAll) {
        // A stored 0 leaves the spinner as it stands; other values are forced into its range, so 7
        // shows as 3 and -2 as 1.
        if (r.printNo != 0)
            v.printNo = std::clamp(r.printNo, 1, 3);
        v.amtOnOrd = r.amtOnOrd == 1;
    }
    v.vouchDisc = r.vouchDisc != 0;
    v.cashOut = r.cashOut == 1;
    v.scanOn = r.scanOn == 1;
    v.discBtns = r.discBtns != 0;
    v.authReqd = r.authReqd == 1;
    v.keepItBtn = r.keepItBtn == 1;
    v.surcharge = r.surcharge == 1;
    // Two decimals at all times: 1.5 shows as "1.50".
    v.surAmount = QString::number(r.surAmount, 'f', 2);
    v.autoDef = r.autoDef != 0;
    v.markup = r.stockLineButtons();
    v.swStaff = r.swStaff == 1;
    v.swTimer = v.swStaff ? QString::number(r.swTimer) : QStringLiteral("0");
    v.hasOptions = r.hasOptions == 1;
    v.imageOptn = r.imageOptn == 1;
    v.floatAmt = floatText(r.floatAmt);
    // While the department is hidden v.dept is left alone; columnsWritten drops DEPT under the
    // same condition, so the stored code survives a save.
    if (facts_.departmentsShown)
        v.dept = r.dept;
    v.receipt80 = r.receipt80 == 1;
    v.a4Receipt = r.a4Receipt == 1;
    v.useDispOrd = r.useDispOrd == 1;
    v.incPayDet = r.incPayDet == 1;
    v.receiptPrn = r.receiptPrn;
    v.reportPrn = r.reportPrn;
    v.kitchPrn = r.kitchPrn;
    v.labelPrn = r.labelPrn;
    v.kitch2 = r.kitch2;
    v.kitch3 = r.kitch3;
    // A stored size that is not one of the three choices, such as "10", is not copied to v. If
    // showSize is empty at the save, rowFrom then keeps that "10".
    const QString size = r.showSize.trimmed();
    if (size == QLatin1String("8") || size == QLatin1String("12") || size == QLatin1String("15"))
        v.showSize = size;
    // A stored 5 becomes -1, no choice, which rowFrom takes as leave the column alone.
    v.promptRecp = r.promptRecp >= 0 && r.promptRecp <= 2 ? r.promptRecp : -1;
    v.marquee1 = r.marquee1;
    v.marquee2 = r.marquee2;
    if (facts_.tablesLayoutShown)
        v.tableDiag = r.tableDiag;
    loadEftposPage(v.eftpos, r);
    if (facts_.autoBackup) {
        v.buAuto = r.buAuto == 1;
        v.buDrive = r.buDrive;
        v.buTime = r.buTime;
    }
}

// Works on the row kept by the last load. Both end days count as active: a sale from 1 to 7 March
// is still active on the 7th. A missing start or stop date gives the expired or yet to activate
// text.
QString SettingsFormModel::storeSaleStatus(const QDate& today) const
{
    if (stored_.storeSale != 1)
        return QStringLiteral("No store sale set up.");
    if (stored_.saleStart.isValid() && stored_.saleStop.isValid() && stored_.saleStart <= today &&
        today <= stored_.saleStop)
        return QStringLiteral("There is a current store sale active.");
    return QStringLiteral("Store sale has either expired or is yet to activate.");
}

// saveEnabled has three outcomes: true, false, or empty for no opinion. No code at all is
// acceptable and enables "Save" with a blank status line.
DepartmentCheck SettingsFormModel::checkDepartment(const QString& code) const
{
    DepartmentCheck check;
    if (code.isEmpty()) {
        check.saveEnabled = true;
        return check;
    }
    // With the department box hidden nothing is looked up, and the status and the "Save" button
    // get no instruction.
    if (!facts_.departmentsShown)
        return check;
    const auto dept = CompanyControl(paths_.dataDir()).department(coyCode_, code);
    if (!dept) {
        // Only the status is set here; saveEnabled stays empty, so an unknown code does not change
        // the button.
        check.status = QStringLiteral("Could not find that department code!");
    } else if (dept->gstEnabled) {
        // gstEnabled is the flag that decides whether a department may be allocated to a lane.
        check.status = dept->busName;
        check.saveEnabled = true;
    } else {
        check.status = dept->busName + QStringLiteral(" cannot be used. It is not set to be allocated to a lane.");
        check.saveEnabled = false;
    }
    return check;
}

// Works in whole cents so that binary fractions do not show: 19.99 times 100 rounds to 1999, the
// remainder 99 is not 0, and the result is "19.99". For 7 the cents are 700, the remainder is 0,
// and padding to two digits gives "07".
QString SettingsFormModel::floatText(double amount)
{
    const double cents = std::round(amount * 100);
    if (std::fmod(cents, 100) == 0)
        return QStringLiteral("%1").arg(qint64(cents / 100), 2, 10, QLatin1Char('0'));
    return QString::number(cents / 100, 'f', 2);
}

// Reports the first bad box only. The timer and the surcharge are tested just when their switch is
// on, since rowFrom writes 0 for them otherwise; the float is tested regardless because rowFrom
// always parses it. Keep these conditions in step with rowFrom, which would otherwise dereference
// an empty optional.
std::optional<SettingsSaveOutcome> SettingsFormModel::checkNumbers(const SettingsFormValues& v) const
{
    if (v.swStaff && !wholeNumberIn(v.swTimer))
        return notANumber(QStringLiteral("The POS lock timer duration"), true, "SwTimerEdit", "Lane settings");
    if (v.surcharge && !numberIn(v.surAmount))
        return notANumber(QStringLiteral("The surcharge percent"), false, "SurAmountEdit", "Store wide settings");
    if (!numberIn(v.floatAmt))
        return notANumber(QStringLiteral("The float amount"), false, "FloatEdit", "Lane settings");
    return std::nullopt;
}

// Names the columns writeSettingsColumns may touch. A column left out keeps what the table holds,
// whatever rowFrom put in the matching member. Names are compared with their case, so they must be
// spelt as in settingsColumns().
QStringList SettingsFormModel::columnsWritten() const
{
    // The store-sale dialog's columns, USETSPAY and fixedbtns are not the
    // form's.
    static const QStringList notTheForms = {"USETSPAY", "STORESALE", "SALESTART", "SALESTOP",
                                            "SALEPERC", "SALEDESC",  "fixedbtns"};
    QStringList columns;
    for (const SettingsColumn& c : settingsColumns()) {
        const QString name = QLatin1String(c.name);
        if (notTheForms.contains(name))
            continue;
        // The checks from here on drop columns whose control is hidden: the form's values for them
        // were not loaded and would overwrite good data.
        if (name == QLatin1String("DEPT") && !facts_.departmentsShown)
            continue;
        if (name == QLatin1String("tablediag") && !facts_.tablesLayoutShown)
            continue;
        if ((name == QLatin1String("BUAUTO") || name == QLatin1String("BUDRIVE") || name == QLatin1String("BUTIME")) &&
            !facts_.autoBackup)
            continue;
        columns << name;
    }
    return columns;
}

// Lays the form's values over stored, so members not assigned here pass through unchanged. Call it
// only with values that checkNumbers has accepted.
PosSettings SettingsFormModel::rowFrom(const SettingsFormValues& v, const PosSettings& stored) const
{
    PosSettings r = stored;
    r.coyCode = coyCode_;
    r.secOn = flag(v.secOn);
    r.clothing = flag(v.clothing);
    r.openDrawer = flag(v.openDrawer);
    r.printAll = flag(v.printAll);
    // The spinner's value is dropped when order printing is off: 3 on the form is saved as 1.
    r.printNo = v.printAll ? v.printNo : 1;
    r.amtOnOrd = flag(v.amtOnOrd);
    r.vouchDisc = flag(v.vouchDisc);
    r.cashOut = flag(v.cashOut);
    r.scanOn = flag(v.scanOn);
    r.discBtns = flag(v.discBtns);
    r.authReqd = flag(v.authReqd);
    r.keepItBtn = flag(v.keepItBtn);
    r.surcharge = flag(v.surcharge);
    r.surAmount = v.surcharge ? *numberIn(v.surAmount) : 0.0;
    r.autoDef = flag(v.autoDef);
    r.markup = v.markup ? 1.0 : 0.0;
    r.swStaff = flag(v.swStaff);
    r.swTimer = v.swStaff ? *wholeNumberIn(v.swTimer) : 0;
    r.hasOptions = flag(v.hasOptions);
    r.imageOptn = flag(v.imageOptn);
    r.floatAmt = *numberIn(v.floatAmt);
    // Copied even when the department is hidden; columnsWritten then keeps it from reaching the
    // table.
    r.dept = v.dept;
    r.receipt80 = flag(v.receipt80);
    r.a4Receipt = flag(v.a4Receipt);
    r.useDispOrd = flag(v.useDispOrd);
    r.incPayDet = flag(v.incPayDet);
    r.receiptPrn = v.receiptPrn;
    r.reportPrn = v.reportPrn;
    r.kitchPrn = v.kitchPrn;
    r.labelPrn = v.labelPrn;
    r.kitch2 = v.kitch2;
    r.kitch3 = v.kitch3;
    // No choice keeps the stored size, and likewise the receipt prompt below.
    if (!v.showSize.isEmpty())
        r.showSize = v.showSize;
    if (v.promptRecp >= 0)
        r.promptRecp = v.promptRecp;
    r.marquee1 = v.marquee1;
    r.marquee2 = v.marquee2;
    r.tableDiag = v.tableDiag;
    writeEftposColumns(v.eftpos, baseAddress_, r);
    r.buAuto = flag(v.buAuto);
    r.buDrive = v.buAuto ? v.buDrive : QString();
    r.buTime = v.buAuto ? v.buTime : QStringLiteral("00:00:00");
    return r;
}

// Edits or adds the company's settings row and reports any DataError as false, leaving the wording
// and the undoing of the company switches to the caller.
bool SettingsFormModel::writeRow(const SettingsFormValues& v)
{
    data::Table t;
    try {
        t.open(paths_.dataDir(), kSettingsTable);
        // Negative means no wait was set, so the table keeps its own default.
        if (lockWait_ >= 0)
            t.setLockWait(lockWait_);
        // A row another lane added since the load is edited, not doubled.
        if (t.locate({QStringLiteral("COYCODE")}, {coyCode_}))
            t.edit();
        else
            t.append();
        // The row as it now stands keeps the columns the form does not own.
        const PosSettings row = rowFrom(v, t.state() == data::TableState::Edit ? readSettingsRow(t) : PosSettings{});
        writeSettingsColumns(t, row, columnsWritten());
        t.post();
        // Reached only after the post has succeeded, so a failed insert still counts as adding.
        adding_ = false;
        return true;
    } catch (const data::DataError&) {
        // The error may come from open itself, or before the edit began; only an edit or insert in
        // progress has something to cancel.
        if (t.isOpen() && t.state() != data::TableState::Browse)
            t.cancel();
        return false;
    }
}

CompanySettingsSwitches SettingsFormModel::switchesFrom(const SettingsFormValues& v) const
{
    CompanySettingsSwitches s;
    // Loyalty::None is saved as 1 too, which load reads back as No.
    s.splitNo = v.loyalty == Loyalty::Yes ? 0 : 1;
    s.useDiTbl1 = !v.disableDefaultMessage;
    s.useDiTbl2 = v.blankServedBy;
    s.linkDepts = v.linkDepts;
    s.secondMonitor = v.secondMonitor;
    // useMat1 is assigned only when bookings are shown, so that a hidden switch is not given a
    // value the user never saw.
    if (facts_.bookingsShown)
        s.useMat1 = v.bookings;
    return s;
}

// Numbers are checked first, so a typing mistake leaves both tables untouched. The switches go
// before the settings row, and their earlier values are read beforehand to have something to put
// back.
SettingsSaveOutcome SettingsFormModel::save(const SettingsFormValues& v)
{
    if (auto bad = checkNumbers(v))
        return *bad;
    const CompanyControl control(paths_.dataDir());
    const std::optional<CompanyRecord> before = control.company(coyCode_);
    // A company with no row fails here, before any write.
    if (!before || !control.writeSettingsSwitches(coyCode_, switchesFrom(v)))
        return {SettingsSaveResult::CompanyFailed, kCompanySaveFailed, {}, {}};
    if (!writeRow(v)) {
        // Built from the record read before the write rather than from the form, with useMat1
        // under the same condition as in switchesFrom.
        CompanySettingsSwitches old;
        old.splitNo = before->splitNo;
        old.useDiTbl1 = before->useDiTbl1;
        old.useDiTbl2 = before->useDiTbl2;
        old.linkDepts = before->linkDepts;
        old.secondMonitor = before->secondMonitor;
        if (facts_.bookingsShown)
            old.useMat1 = before->useMat1;
        control.writeSettingsSwitches(coyCode_, old);
        return {SettingsSaveResult::SettingsFailed, kSettingsSaveFailed, {}, {}};
    }
    return {};
}

// The company switches are not touched, so there is nothing to put back on failure. The number
// check is still needed, because writeRow reaches rowFrom.
SettingsSaveOutcome SettingsFormModel::saveSettingsRow(const SettingsFormValues& v)
{
    if (auto bad = checkNumbers(v))
        return *bad;
    if (!writeRow(v))
        return {SettingsSaveResult::SettingsFailed, kSettingsSaveFailed, {}, {}};
    return {};
}

} // namespace brindle::shell
