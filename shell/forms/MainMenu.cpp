/*
 * Shows the main menu window and carries out its buttons on top of a menu model it inherits. The
 * model holds the state, such as access level, EFTPOS provider and open tables, and calls
 * onChanged, which redraws the window from it. The first showing restores the placement and queues
 * the start-up. Button handlers stop the EFTPOS polling, and where needed drop the link or close
 * the tables, before another screen takes over. Closing the window saves its placement, then deals
 * with backup or a system save before the tables are closed.
 */
#include "shell/forms/MainMenu.h"

#include "shell/forms/DateConfirmForm.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/BackupProgram.h"
#include "shell/CompanyControl.h"
#include "shell/EndOfDayOpener.h"
#include "shell/SaleScreenOpener.h"
#include "shell/Settings.h"
#include "shell/SetupScreenOpeners.h"
#include "shell/forms/ArchiveForm.h"
#include "shell/forms/SetupForm.h"
#include "shell/forms/UtilitiesForm.h"
#include "shell/forms/StaffProfilesForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace brindle::shell {

namespace {

// The name the placement is stored under in YWQCash.ini; FormShow() and FormCloseQuery() must use
// the same one.
const QString kMainMenuPlacement = QStringLiteral("WZMainForm");
const QString kReportsIni = QStringLiteral("YWQRpts.ini");

const QString kNoAccessProfile = QStringLiteral("Your access profile does not allow access.");
const QString kNoEndOfDay = QStringLiteral("Your access level does not permit you to run end of day.");
const QString kNoSalesReports = QStringLiteral("Your access level does not permit you to run the sales reports.");
const QString kConnectBackupMedia = QStringLiteral("Connect backup media. Click 'Ok' when ready.");

// Screens behind the buttons that this program does not have yet.
const QString kSaleScreen = QStringLiteral("The sale screen");
const QString kStockHub = QStringLiteral("Stock management");
const QString kSalesReports = QStringLiteral("The sales reports");
const QString kBanking = QStringLiteral("End of day banking");
const QString kSettlementDateCaption = QStringLiteral("Select settlement date of transaction balances.");
const QString kNzEftposOffline = QStringLiteral("Check the connections.  Is NZ EFTPOS online?");
const QString kCutoverWarning =
    QStringLiteral("Settlement cutovers can only be carried out once a day.  Confirm you wish to do so.");

const char* const kSkyBlue = "#A6CAF0";

} // namespace

// Builds every widget before onChanged is set, because refresh() touches all the buttons and both
// panels. startUp_ gets a reference to this window and works on its model state.
TWZMainForm::TWZMainForm(const platform::Paths& paths, payment::EftposProvider& provider,
                         UpgradeStatementRunner& upgradeRunner, BackupProgram& backup, QWidget* parent)
    : QWidget(parent)
    , MainMenuModel(paths.dataDir(), provider)
    , paths_(paths)
    , backup_(backup)
    , startUp_(*this, StartUpEnvironment{paths, upgradeRunner, backup, this})
{
    setObjectName(QStringLiteral("WZMainForm"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("TWZMainForm, QWidget#WZMainForm { background-color: %1; }").arg(kSkyBlue));
    QFont f(QStringLiteral("Microsoft Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    f.setPointSize(14);
    setFont(f);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // Puts the picture at the bottom of the stack, behind the panels and buttons that share the
    // window with it.
    Image1->lower();

    auto* outer = new QVBoxLayout(this);
    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMinimumHeight(60);
    outer->addWidget(Panel1);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(60);
    grid->setVerticalSpacing(14);
    // One row counter per column, so the columns fill independently: a right-hand button after
    // three left-hand ones still goes to the right column's row 0 if it is the first there.
    int row[2] = {0, 0};
    for (const MenuButtonInfo& info : menuButtons()) {
        auto* b = new QPushButton(QString::fromUtf8(info.caption), this);
        b->setObjectName(QString::fromLatin1(info.objectName));
        // Without a focus policy a button takes focus neither by Tab nor by click.
        b->setFocusPolicy(Qt::NoFocus);
        const bool small = info.button == MenuButton::EftposBalances
                           || info.button == MenuButton::LogonToEftpos
                           || info.button == MenuButton::SettlementCutover;
        QString colour = QStringLiteral("#F0F0F0");
        if (small)
            colour = QStringLiteral("silver");
        if (info.button == MenuButton::Shutdown)
            colour = QStringLiteral("#D03030");
        b->setMinimumHeight(small ? 44 : 72);
        b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #404040;"
                                        " border-radius: 8px; padding: 6px 24px; }"
                                        " QPushButton:disabled { color: #808080; }")
                             .arg(colour));
        const int col = info.rightColumn ? 1 : 0;
        grid->addWidget(b, row[col]++, col);
        // The connections below and refresh() find the buttons through this array, so it has to be
        // filled first.
        buttons_[static_cast<size_t>(info.button)] = b;
    }
    // Gives the spare height to the first row below the longer column. If the columns held 6 and 5
    // buttons, row 6 would stretch and the buttons would stay together at the top.
    grid->setRowStretch(std::max(row[0], row[1]), 1);
    outer->addLayout(grid, 1);

    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setMinimumHeight(40);
    outer->addWidget(Panel2);

    connect(menuButton(MenuButton::CashRegister), &QPushButton::clicked, this, &TWZMainForm::AdvSmoothButton1Click);
    connect(menuButton(MenuButton::StockManagement), &QPushButton::clicked, this, &TWZMainForm::SmthBtn6Click);
    connect(menuButton(MenuButton::SystemSettings), &QPushButton::clicked, this, &TWZMainForm::SmthBtn2Click);
    connect(menuButton(MenuButton::SalesReports), &QPushButton::clicked, this, &TWZMainForm::SmthBtn3Click);
    connect(menuButton(MenuButton::EftposBalances), &QPushButton::clicked, this, &TWZMainForm::BitBtn10Click);
    connect(menuButton(MenuButton::LogonToEftpos), &QPushButton::clicked, this, &TWZMainForm::Button2Click);
    connect(menuButton(MenuButton::SettlementCutover), &QPushButton::clicked, this, &TWZMainForm::Button1Click);
    connect(menuButton(MenuButton::Shutdown), &QPushButton::clicked, this, &TWZMainForm::SmthBtn5Click);
    connect(menuButton(MenuButton::Utilities), &QPushButton::clicked, this, &TWZMainForm::SmthBtn8Click);
    connect(menuButton(MenuButton::EndOfDay), &QPushButton::clicked, this, &TWZMainForm::SmthBtn7Click);
    connect(menuButton(MenuButton::CashierProfiles), &QPushButton::clicked, this, &TWZMainForm::SmthBtn4Click);

    // FormCreate: nothing has run yet.
    bTablesOpen = false;
    iEFTPOSProvNo = payment::kNoProvider;
    // The callback holds a bare pointer to this window; the destructor takes it away again.
    onChanged = [this] { refresh(); };
    refresh();
}

// Members and base classes are destroyed after this body. With the callback gone, a change
// reported during that time cannot call refresh() on a window that is partly destroyed.
TWZMainForm::~TWZMainForm()
{
    onChanged = nullptr;
}

QString TWZMainForm::notBuiltMessage(const QString& screen)
{
    return screen + QStringLiteral(" is not part of this version of Brindle Cash Register yet.");
}

// Copies the model's whole state to the widgets and keeps none of its own, so it can be called
// after a change of any kind. New visible state belongs in the model, with its display here.
void TWZMainForm::refresh()
{
    for (const MenuButtonInfo& info : menuButtons()) {
        QPushButton* b = menuButton(info.button);
        const ButtonState s = button(info.button);
        b->setVisible(s.visible);
        b->setEnabled(s.enabled);
        b->setText(buttonCaption(info.button));
    }
    Panel2->setText(statusText());
    Panel1->setText(caption().isEmpty() ? kBrindleCaption : caption());
    const QString textColour = blackPanelText() ? QStringLiteral("black") : QStringLiteral("#000080");
    Panel1->setStyleSheet(QStringLiteral("color: %1; font-size: 22pt;").arg(textColour));
    Panel2->setStyleSheet(QStringLiteral("color: %1;").arg(textColour));
    // The title panel's text until the start-up sets the caption, so the
    // window never shows untitled.
    setWindowTitle(caption().isEmpty() ? kBrindleCaption : caption());
    // The picture is loaded only while the label has none, so repeated refreshes do not read the
    // file again. A different path set later does not replace a picture already shown, while one
    // that failed to load is tried again.
    if (!backgroundPicture().isEmpty() && Image1->pixmap().isNull())
        Image1->setPixmap(QPixmap(backgroundPicture()));
    if (!iconFile().isEmpty())
        setWindowIcon(QIcon(iconFile()));
}

void TWZMainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picture label is in no layout, so it must be fitted to the window by hand at each
    // resize.
    Image1->setGeometry(rect());
}

// Later showings, such as after hiding, skip all this: the placement is restored and the first
// start-up queued only once. The zero timer lets the show event finish before the start-up, which
// may put up dialogs, begins.
void TWZMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    FormShow();
    // The start-up runs once the window is up, as on its first activation;
    // a window manager that never activates the window does not hold it up.
    QTimer::singleShot(0, this, &TWZMainForm::FormActivate);
}

// A second way into the start-up, beside the timer in showEvent(). Both may queue a call for the
// same showing; FormActivate() returns at once when the tables are already open.
void TWZMainForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && shown_)
        QTimer::singleShot(0, this, &TWZMainForm::FormActivate);
}

// The whole-screen geometry is set when no placement could be restored. The window is maximized in
// either case, so the restored geometry is only what lies behind the maximized state.
void TWZMainForm::FormShow()
{
    platform::WindowPlacement placement(paths_.programFile(QStringLiteral("YWQCash.ini")));
    if (!placement.restoreOrCreate(*this, kMainMenuPlacement) && screen())
        setGeometry(screen()->availableGeometry());   // the design placement: the whole screen
    setWindowState(windowState() | Qt::WindowMaximized);
    const QString reports = paths_.programFile(kReportsIni);
    // Opening with WriteOnly empties an existing file, so this is done only when there is none. It
    // leaves an empty file, closed when the object goes out of scope.
    if (!QFileInfo::exists(reports)) {
        QFile file(reports);
        file.open(QIODevice::WriteOnly);
    }
}

// closed_ matters because a call queued by a timer can arrive after the window was closed, and
// must not start the program up again.
void TWZMainForm::FormActivate()
{
    if (bTablesOpen || closed_)
        return;
    if (startUp_.FormActivate() == StartUp::Result::CloseProgram)
        close();
}

void TWZMainForm::openScreen(const QString& screen)
{
    platform::dialogs().information(notBuiltMessage(screen));
}

// Ignores whether the clearing worked; the balance request calls ClearOldTXNFiles() itself because
// it must not go on after a failure.
void TWZMainForm::clearExchangeFilesIfNzEftpos()
{
    if (iEFTPOSProvNo == payment::kNzEftpos)
        provider().ClearOldTXNFiles();
}

// NZ EFTPOS, SmartConnect and no provider fall to the default: no disconnect call is made for
// them. A new provider with a link to drop needs its own case here.
void TWZMainForm::dropEftposLink()
{
    payment::EftposProvider& p = provider();
    switch (iEFTPOSProvNo) {
    case payment::kDps:
        p.DisconnectFromDPS();
        break;
    case payment::kSmartLink:
        p.DisconnectFromSmartLink();
        break;
    case payment::kNitro:
        p.DisconnectFromNitro();
        break;
    case payment::kTwoWay:
        p.DisconnectFromTwoWay();
        break;
    case payment::kVxLink:
        p.DisconnectFromVXLink();
        break;
    default:
        break;
    }
}

void TWZMainForm::AdvSmoothButton1Click()
{
    provider().stopPoll();
    clearExchangeFilesIfNzEftpos();
    dropEftposLink();
    // Compares provider numbers as a range, so the numeric order of the constants counts: a
    // provider numbered between SmartLink and VXLink is included without being named.
    if (iEFTPOSProvNo >= payment::kSmartLink && iEFTPOSProvNo <= payment::kVxLink && bTxtFileOpen)
        provider().closeTraceFile();
    provider().stopPoll();
    // The openers return false when the screen could not be opened, and the user then gets the
    // notice from openScreen() instead.
    if (!openSaleScreen(iCoyCode(), bEftposOn, this))
        openScreen(kSaleScreen);
}

void TWZMainForm::SmthBtn6Click()
{
    // Level 1 is the manager's. Here, as in the settings, cutover and cashier handlers, other
    // levels get no message; reports, end of day and utilities explain the refusal.
    if (AccessLevel != 1)
        return;
    // BitBtn10Click() sets bJournal when it asks for balances; it is withdrawn before the menu
    // gives way to another screen.
    bJournal = false;
    provider().stopPoll();
    if (!openSetupScreen(SetupScreen::StockHub, iCoyCode(), this))
        openScreen(kStockHub);
}

// Lets go of the trace file and the EFTPOS link before set-up is shown, as the provider itself may
// be changed there. Unlike for the sale screen, an open trace file is closed whatever the provider
// number.
void TWZMainForm::SmthBtn2Click()
{
    if (AccessLevel != 1)
        return;
    provider().stopPoll();
    if (bTxtFileOpen)
        provider().closeTraceFile();
    bJournal = false;
    clearExchangeFilesIfNzEftpos();
    dropEftposLink();
    provider().stopPoll();
    // The set-up menu reports whether the settings changed; only then is
    // the EFTPOS link made again.
    bool bModified = false;
    {
        // The block destroys the set-up form before CheckNewConnection() runs, which is why
        // bModified is copied out of it.
        const int coyCode = iCoyCode();
        const QString busName = CompanyControl(dataDir()).businessName(coyCode);
        TJXSetupForm setup(this);
        setup.setWindowTitle(QStringLiteral("Brindle Cash Register system settings for  ") + busName);
        setup.iCoyCode = coyCode;
        setup.provider = &provider();
        platform::dialogs().runModal(setup);
        bModified = setup.bModified;
    }
    if (bModified)
        CheckNewConnection();
}

void TWZMainForm::SmthBtn3Click()
{
    // The reports show buy prices, margins and every cashier's takings:
    // managers only, as end of day.
    if (AccessLevel != 1) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(kNoSalesReports);
        return;
    }
    provider().stopPoll();
    if (!openSetupScreen(SetupScreen::SalesReports, iCoyCode(), this))
        openScreen(kSalesReports);
}

// Sends the balance request in the way of the provider in use. bJournal is set before the request
// goes out, and is taken back when the journal or the serial port cannot be opened.
void TWZMainForm::BitBtn10Click()
{
    payment::EftposProvider& p = provider();
    switch (iEFTPOSProvNo) {
    case payment::kDps: {
        sResultTxt.clear();
        TDateConfirmForm dates(this);
        dates.setWindowTitle(kSettlementDateCaption);
        platform::dialogs().runModal(dates);
        // Leaving the date dialog without Ok sends nothing and leaves bJournal as it was.
        if (!dates.bOk)
            return;
        bJournal = true;
        p.SendSettlementEnquiry(dates.dtSettleDate);
        break;
    }
    case payment::kNzEftpos:
        // Only this provider's balances ask for access level 1. The level is tested first, so
        // another user's click does not clear the exchange files.
        if (AccessLevel != 1 || !p.ClearOldTXNFiles())
            return;
        bJournal = true;
        if (!p.OpenEFTPOSJournal()) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(kNzEftposOffline);
            bJournal = false;
        }
        break;
    case payment::kNitro:
        bJournal = true;
        p.NitroCheckJournal(QStringLiteral("Settle"));
        break;
    case payment::kSmartConnect:
        p.SmartConnectSettlementInquiry();
        break;
    case payment::kTwoWay:
        bJournal = true;
        if (openSerialPort())
            p.TwoWayCheckJournal();
        break;
    case payment::kVxLink:
        bJournal = true;
        if (openSerialPort())
            p.VXLinkCheckJournal();
        break;
    default:
        // SmartLink has no balance request.
        break;
    }
}

// Used by the TwoWay and VXLink cases alone: any provider other than TwoWay is configured as
// VXLink. On failure it stops the polling, withdraws bJournal and shows the status itself, so
// callers just skip their request.
bool TWZMainForm::openSerialPort()
{
    payment::EftposProvider& p = provider();
    if (iEFTPOSProvNo == payment::kTwoWay ? p.SetTwoWayConfig() : p.SetVXLinkConfig())
        return true;
    p.stopPoll();
    bJournal = false;
    platform::dialogs().beep();
    setStatusText(kConnectionNotPossible);
    return false;
}

// Each chain stops at its first failure, so a logon is not sent when the configuration or port
// before it failed. DPS, TwoWay and VXLink store the result in bEftposOn at once; Nitro and
// SmartLink only set it to false on failure and leave it alone on success.
void TWZMainForm::Button2Click()
{
    payment::EftposProvider& p = provider();
    p.startPoll();
    switch (iEFTPOSProvNo) {
    case payment::kDps:
        bEftposOn = p.GetDPSConfig(sLocStr) && p.LogonDPS(sMerchId);
        break;
    case payment::kNzEftpos:
        p.DoLogon();
        break;
    case payment::kNitro:
        if (p.GetNitroConfig(sLocStr) && p.SetNitroConnection()) {
            p.LogonNitro(sMerchId);
        } else {
            bEftposOn = false;
            setStatusText(kConnectionNotPossible);
        }
        break;
    case payment::kSmartLink:
        if (!p.LogonSmartLink(sMerchId)) {
            p.stopPoll();
            bEftposOn = false;
            setStatusText(kConnectionNotPossible);
        }
        break;
    case payment::kTwoWay:
        bEftposOn = openSerialPort() && p.CreateTwoWayInit();
        break;
    case payment::kVxLink:
        bEftposOn = openSerialPort() && p.CreateVXLinkInit();
        break;
    default:
        break;
    }
}

// Works in two passes. The first sends the Nitro and NZ EFTPOS requests without a question and
// drops providers that have none; the second runs for the remaining four after the user has
// confirmed the cutover.
void TWZMainForm::Button1Click()
{
    if (AccessLevel != 1)
        return;
    payment::EftposProvider& p = provider();
    switch (iEFTPOSProvNo) {
    case payment::kNitro:
        p.NitroCheckJournal(QStringLiteral("Control"));
        return;
    case payment::kNzEftpos:
        p.GetLastTransaction();
        return;
    case payment::kDps:
    case payment::kSmartConnect:
    case payment::kTwoWay:
    case payment::kVxLink:
        break;
    default:
        return;   // no cutover request for this provider
    }
    if (platform::dialogs().ask(kCutoverWarning, platform::MessageButtons::YesNo) != platform::Answer::Yes)
        return;
    sResultTxt.clear();
    switch (iEFTPOSProvNo) {
    case payment::kDps: p.SendSettlementCutover(); break;
    case payment::kSmartConnect: p.CreateSmartConnectCutOver(); break;
    case payment::kTwoWay:
        if (openSerialPort())
            p.TwoWayCutover();
        break;
    // Only VXLink gets here, since the first switch has let just four providers through and the
    // other three have cases above. A provider added to the first switch needs its own case, or it
    // would be sent a VXLink cutover.
    default:
        if (openSerialPort())
            p.VXLinkCutover();
        break;
    }
}

void TWZMainForm::SmthBtn4Click()
{
    if (AccessLevel != 1)
        return;
    bJournal = false;
    provider().stopPoll();
    TSecurityForm form(this);
    form.iCoyCode = iCoyCode();
    platform::dialogs().runModal(form);
}

void TWZMainForm::SmthBtn7Click()
{
    if (AccessLevel != 1) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(kNoEndOfDay);
        return;
    }
    bJournal = false;
    provider().stopPoll();
    // The lane's receipt width decides the cash-up summary's.
    bool bUse60mm = false;
    // Settings that cannot be read leave bUse60mm false, and end of day still opens.
    try {
        bUse60mm = readSettingsFor(SettingsReader::SaleScreen, iCoyCode(), paths_).values.uses60mm();
    } catch (const data::DataError&) {
    }
    if (!openEndOfDay(iCoyCode(), bUse60mm, this))
        openScreen(kBanking);
}

void TWZMainForm::SmthBtn8Click()
{
    if (AccessLevel != 1) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(kNoAccessProfile);
        return;
    }
    provider().stopPoll();
    // The utilities open tables exclusively: the menu lets go of its own.
    CloseAllTables();
    {
        // The form is destroyed at the end of this block, before the menu opens its own tables
        // again, so the two do not hold tables at the same time.
        TJXToolsForm tools(this);
        tools.iCoyCode = iCoyCode();
        platform::dialogs().runModal(tools);
    }
    try {
        OpenTables();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
}

void TWZMainForm::SmthBtn5Click()
{
    payment::EftposProvider& p = provider();
    // As for the sale screen, except that a SmartLink link is left as it is.
    clearExchangeFilesIfNzEftpos();
    // The trace file is treated differently from the link: SmartLink is the lower end of the range
    // below, so its open trace file is still closed.
    if (iEFTPOSProvNo != payment::kSmartLink)
        dropEftposLink();
    if (iEFTPOSProvNo >= payment::kSmartLink && iEFTPOSProvNo <= payment::kVxLink && bTxtFileOpen)
        p.closeTraceFile();
    p.stopPoll();
    // Goes through closeEvent(), so Shutdown gets the same placement save, backup and system save
    // as closing the window by its title bar.
    close();
}

// Rebuilds the EFTPOS state from the stored settings after set-up changed them. The order is read,
// reset, connect: a failed read or a missing row leaves s at its defaults, and the old provider's
// values are still wiped before selectAndConnectEftpos() runs.
void TWZMainForm::CheckNewConnection()
{
    WZGlobalTable.close();
    EftposSettings s;
    try {
        openSettingsTable();
        // Filled by position, so the order here must follow the order of the fields in
        // EftposSettings.
        if (const auto row = readFirstSettingsRow(dataDir()))
            s = {row->eftposOn, row->ocxLoc, row->eftProv, row->merchId};
    } catch (const data::DataError&) {
        // No settings: integrated EFTPOS is off.
    }
    // Nothing of the provider chosen before carries over to the new one.
    bEftposOn = false;
    iEFTPOSProvNo = payment::kNoProvider;
    bictTerm = false;
    bLoggedOn = false;
    sEFTPOSId.clear();
    sDevName.clear();
    sLocStr.clear();
    sMerchId.clear();
    selectAndConnectEftpos(*this, s);
}

// Saves the placement before FormClose() can put up any dialog; returning true lets the close go
// ahead.
bool TWZMainForm::FormCloseQuery()
{
    platform::WindowPlacement placement(paths_.programFile(QStringLiteral("YWQCash.ini")));
    placement.save(*this, kMainMenuPlacement);
    return true;
}

// Chooses between two ways of saving. Automatic backup comes first and needs both the switch and a
// drive: with buAuto 1 and an empty buDrive it does not run, and the system save may be offered
// instead. Settings or company data that cannot be read count as a no, so a data error does not
// hold up the closing.
void TWZMainForm::FormClose()
{
    bool autoBackup = false;
    try {
        openSettingsTable();
        if (const auto s = readFirstSettingsRow(dataDir()))
            autoBackup = s->buAuto == 1 && !s->buDrive.isEmpty();
    } catch (const data::DataError&) {
    }
    WZGlobalTable.close();
    if (autoBackup) {
        backup_.requestClose();
    } else if (bTablesOpen) {
        // The system save copies every table out: it is offered only to a
        // lane whose start-up (and logon) went through, not when the
        // start-up itself closes the program.
        bool offerSave = false;
        try {
            openCompanyTable();
            const auto company = CompanyControl(dataDir()).activeCompany();
            offerSave = company && company->recAuto;
        } catch (const data::DataError&) {
        }
        if (offerSave
            && platform::dialogs().ask(kConnectBackupMedia, platform::MessageButtons::OkCancel)
                   == platform::Answer::Ok) {
            // The save locks every table itself; the menu lets go of its own.
            CloseAllTables();
            TJXArchiveForm save(this);
            platform::dialogs().runModal(save);
        }
    }
    // Reached on every path, also when the tables were let go for the save or were never all
    // opened.
    CloseAllTables();
    provider().stopPoll();
}

// closed_ is set before FormClose(), whose dialogs handle events while they are up. A second close
// arriving then is accepted at once instead of starting another backup, and a queued start-up call
// finds the flag and returns.
void TWZMainForm::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    closed_ = true;
    FormClose();
    event->accept();
}

} // namespace brindle::shell
