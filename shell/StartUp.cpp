#include "shell/StartUp.h"

#include "data/DataError.h"
#include "data/catalogue/Counters.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Printers.h"
#include "shell/BackupProgram.h"
#include "shell/CompanyControl.h"
#include "shell/forms/CompanyForm.h"
#include "shell/LogonChecks.h"
#include "shell/forms/LogonForm.h"
#include "shell/Passwords.h"
#include "shell/Settings.h"
#include "shell/SystemSave.h"

#include <QDialog>
#include <QFileInfo>

namespace brindle::shell {

using payment::ProviderNo;

int eftposProviderNumber(const QString& eftProv)
{
    if (eftProv == QLatin1String("Payment Express"))
        return payment::kDps;
    if (eftProv == QLatin1String("NITRO"))
        return payment::kNitro;
    if (eftProv == QLatin1String("TWOWAY") || eftProv == QLatin1String("TWOWAY1"))
        return payment::kTwoWay;
    if (eftProv == QLatin1String("NZEFTPOS"))
        return payment::kNzEftpos;
    if (eftProv == QLatin1String("Smartlink"))
        return payment::kSmartLink;
    if (eftProv == QLatin1String("Wolfstrike"))
        return payment::kTwoWay;
    if (eftProv == QLatin1String("VXLink"))
        return payment::kVxLink;
    if (eftProv == QLatin1String("SmartConnect"))
        return payment::kSmartConnect;
    return payment::kNoProvider;
}

void selectAndConnectEftpos(MainMenuModel& m, const EftposSettings& s)
{
    payment::EftposProvider& p = m.provider();

    // Selection.
    if (s.eftposOn != 1) {
        m.setStatusText(kEftposNotActivated);
        m.enableCashRegister();
        m.setButtonVisible(MenuButton::EftposBalances, false);
        m.setButtonVisible(MenuButton::LogonToEftpos, false);
        m.setButtonVisible(MenuButton::SettlementCutover, false);
        return;
    }
    if (s.ocxLoc.isEmpty()) {
        m.enableCashRegister();
        return;
    }
    m.sLocStr = s.ocxLoc;
    const int prov = eftposProviderNumber(s.eftProv);
    m.iEFTPOSProvNo = prov;
    switch (prov) {
    case payment::kDps:
        p.startPoll();
        break;
    case payment::kNzEftpos:
        m.bEftposOn = true;
        break;
    case payment::kSmartLink:
        m.sLocStr = s.ocxLoc;
        break;
    case payment::kTwoWay:
        m.sDevName = QStringLiteral("\\\\.\\") + s.ocxLoc;
        if (s.eftProv == QLatin1String("TWOWAY1"))
            m.bictTerm = true;
        if (s.eftProv == QLatin1String("Wolfstrike"))
            m.sEFTPOSId = QStringLiteral("WS");
        break;
    case payment::kVxLink:
        m.sDevName = QStringLiteral("\\\\.\\") + s.ocxLoc;
        break;
    case payment::kSmartConnect:
        m.sLocStr = s.ocxLoc;
        m.bEftposOn = true;
        break;
    default:
        break;
    }
    m.sMerchId = s.merchId;

    // Link: the configuration step, then the connection step; where both
    // run the connection decides.
    switch (prov) {
    case payment::kDps:
        m.bEftposOn = p.GetDPSConfig(m.sLocStr);
        m.bEftposOn = p.CheckDPSConnection();
        break;
    case payment::kNitro:
        m.bEftposOn = p.GetNitroConfig(m.sLocStr);
        m.bEftposOn = p.SetNitroConnection();
        break;
    case payment::kTwoWay:
        // The terminal's port must open, or the lane tenders without
        // integrated EFTPOS.
        m.bEftposOn = p.SetTwoWayConfig();
        break;
    case payment::kVxLink:
        m.bEftposOn = p.SetVXLinkConfig();
        break;
    case payment::kSmartConnect:
        m.bEftposOn = p.CheckSmartConnect();
        break;
    case payment::kSmartLink:
        // The link program on this PC: connected and asked for its status;
        // the poll reads the answer and enables "Cash register".
        m.bEftposOn = p.LogonSmartLink(m.sMerchId);
        break;
    default:
        break;
    }

    // Outcome.
    if (m.bEftposOn) {
        switch (prov) {
        case payment::kTwoWay:
        case payment::kVxLink:
            m.setButton(MenuButton::LogonToEftpos, true, true);
            m.enableCashRegister();
            break;
        case payment::kSmartConnect:
            m.enableCashRegister();
            break;
        case payment::kDps:
            m.bEftposOn = p.LogonDPS(m.sMerchId);
            break;
        case payment::kNzEftpos:
            p.DoLogon();
            break;
        case payment::kNitro:
            p.LogonNitro(m.sMerchId);
            break;
        default:
            break;
        }
        return;
    }
    if (prov == payment::kDps)
        p.DisconnectFromDPS();
    if (prov == payment::kNitro)
        p.DisconnectFromNitro();
    if (prov == payment::kTwoWay)
        p.DisconnectFromTwoWay();
    if (prov == payment::kVxLink)
        p.DisconnectFromVXLink();
    platform::dialogs().beep();
    platform::dialogs().beep();
    m.bEftposOn = false;
    m.setStatusText(kConnectionNotPossible);
    m.enableCashRegister();
    if (prov == payment::kTwoWay || prov == payment::kVxLink)
        m.setButton(MenuButton::LogonToEftpos, true, true);
}

StartUp::StartUp(MainMenuModel& model, StartUpEnvironment env)
    : m_(model), env_(env)
{
}

StartUp::Result StartUp::FormActivate()
{
    // The forms and messages of the start-up run their own event loops, in
    // which the menu may be activated again: that activation does nothing.
    if (m_.bTablesOpen || running_)
        return Result::AlreadyRun;
    running_ = true;
    const Result result = run();
    running_ = false;
    return result;
}

bool StartUp::openTables()
{
    try {
        m_.OpenTables();
        return true;
    } catch (const data::DataError& e) {
        platform::dialogs().beep();
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
}

StartUp::Result StartUp::run()
{
    const platform::Paths& paths = env_.paths;
    const QString dataDir = paths.dataDir();

    // 1. Prepare.
    bool proceed = true;
    bool openMenu = true;
    QString typedPassword;
    QString userNo;
    m_.AccessLevel = 1;
    m_.bictTerm = false;
    m_.bLoggedOn = false;
    m_.iEFTPOSProvNo = payment::kNoProvider;
    m_.setButtonEnabled(MenuButton::CashRegister, false);

    // 2. Edition picture and icon.
    const QString ferrowPng = paths.mapWindowsPath(QStringLiteral("c:\\VRD\\ferrowpos.png"));
    const QString ferrowIco = paths.mapWindowsPath(QStringLiteral("c:\\VRD\\ferrowico.ico"));
    const bool ferrowIcon = QFileInfo(ferrowIco).isFile();
    if (QFileInfo(ferrowPng).isFile()) {
        if (ferrowIcon)
            m_.setIconFile(ferrowIco);
        m_.setBackgroundPicture(ferrowPng);
    }

    // 3. Tables, once a restore that stopped part way is finished: the
    //    lane never works on tables of two copies.
    const InterruptedCopy restore = completeInterruptedRestore(dataDir);
    if (restore.outcome == InterruptedCopy::Outcome::Failed) {
        platform::dialogs().beep();
        platform::dialogs().error(restore.text);
        return Result::CloseProgram;
    }
    if (!openTables())
        return Result::CloseProgram;

    // 4. Company: a row still named "Name" (or no row at all) is not set up.
    CompanyControl control(dataDir);
    auto company = control.activeCompany();
    if (!company || !company->isSetUp()) {
        {
            TJXCompanyForm form(env_.formOwner);
            platform::dialogs().runModal(form);
        }
        m_.JXCntrlTable.close();
        if (!openTables())
            return Result::CloseProgram;
        company = control.activeCompany();
    }
    proceed = company && company->isSetUp();

    // 5. Password access.
    const std::optional<PosSettings> settings = readFirstSettingsRow(dataDir);
    const bool logonRequired = settings && settings->secOn == 1;

    // 6. Administrator account.  Its failure has been reported by its own
    // messages; the logon below still runs when password access is on, so a
    // password table that cannot be used never opens the menu unchecked.
    adminOk_ = CheckPassword(dataDir);
    // A copy of the data without its password key: said at once, since no
    // stored password can be checked until the key is back.
    try {
        if (passwordKeyLost(dataDir)) {
            platform::dialogs().beep();
            platform::dialogs().error(QString::fromStdString(PasswordKeyMissing(dataDir).what()));
        }
    } catch (const data::DataError&) {
        // The password table's own failure shows where it is used.
    }

    // 7. Logon.
    if (logonRequired) {
        TLogonForm form(env_.formOwner);
        if (platform::dialogs().runModal(form) == QDialog::Accepted) {
            m_.AccessLevel = form.SecRec.UserAccess.toInt();
            typedPassword = form.SecRec.UserPassword;
            userNo = form.SecRec.Userid;
        } else {
            openMenu = false;
        }
    }

    // 8. Manager buttons.
    const bool manager = m_.AccessLevel == 1;
    m_.setButton(MenuButton::SystemSettings, manager, manager);
    m_.setButton(MenuButton::CashierProfiles, manager, manager);

    // 9. Password age, then the company.
    if (openMenu && !typedPassword.isEmpty() && !CheckPWordAge(userNo, typedPassword, dataDir))
        openMenu = false;
    if (!openMenu)
        return Result::CloseProgram;
    if (!proceed) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(kCompanyNotSetUpMessage);
        return Result::CloseProgram;
    }
    m_.sCoyNameString = company->busName;
    m_.sActCoy = QString::number(company->coyCode);
    m_.JXCntrlTable.close();

    // 10. Table structure upgrade; it leaves the settings table closed.
    m_.WZGlobalTable.close();
    TableUpgrade upgrade(dataDir, paths.programDir(), env_.upgradeRunner);
    upgrade.closeCompanyTable = [this] { m_.JXCntrlTable.close(); };
    upgrade.openCompanyTable = [this] {
        try {
            m_.openCompanyTable();
        } catch (const data::DataError&) {
            // Opened again when next needed.
        }
    };
    upgrade.run();
    // A number counter a power cut left behind the numbers its tables hold
    // is raised before any screen draws from it (each mend is logged).
    try {
        data::mendCounters(dataDir);
    } catch (const data::DataError& e) {
        qWarning("The number counters could not be checked: %s", e.what());
    }

    // 11. Settings.
    try {
        m_.openSettingsTable();
    } catch (const data::DataError&) {
        // The settings are read below on their own; the menu opens the table
        // again when it needs it.
    }
    const std::optional<PosSettings> lane = readFirstSettingsRow(dataDir);
    const PosSettings s = lane.value_or(PosSettings{});
    if (s.useTsPay == 1)
        m_.bUseTouch = true;
    m_.bUse60mm = s.receipt80 == 1;
    if (!s.receiptPrn.isEmpty()) {
        m_.sReceiptName = s.receiptPrn;
        m_.iReceiptIdx = platform::Printers::instance().selectByName(s.receiptPrn);
    } else {
        m_.iReceiptIdx = -1;
    }

    // 12. Automatic backup.
    if (s.buAuto == 1 && !s.buDrive.isEmpty() && !env_.backup.isRunning()) {
        const QString exe = paths.programFile(kBackupProgramFile);
        if (QFileInfo(exe).isFile())
            env_.backup.start(exe);
    }

    // 13 to 15. EFTPOS.
    selectAndConnectEftpos(m_, {s.eftposOn, s.ocxLoc, s.eftProv, s.merchId});

    // 16. Title.
    if (ferrowIcon) {
        m_.setBlackPanelText(true);
        m_.setCaption(kFerrowCaption);
    } else {
        m_.setCaption(kBrindleCaption);
    }

    // 17.
    m_.bTablesOpen = true;
    return Result::Ready;
}

} // namespace brindle::shell
