#include "pos/CounterSession.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Printers.h"
#include "pos/CheckoutScale.h"
#include "pos/CounterAccess.h"
#include "pos/OpenDockets.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleJournal.h"
#include "pos/SaleEntry.h"
#include "pos/seams/CounterPrompts.h"
#include "pos/seams/LineDisplay.h"
#include "pos/seams/SecondMonitor.h"
#include "shell/CompanyControl.h"

#include <QDir>

namespace brindle::pos {

QString CounterText::interrupted(int count)
{
    return QString::number(count) + QStringLiteral(" sale(s) were interrupted.  Please review and complete.");
}

QString CounterText::saleCompleted(double slipNo)
{
    return QStringLiteral("The sale of docket ") + docketNumberText(slipNo)
        + QStringLiteral(" was interrupted; it has now been stored.");
}

QString CounterText::partPaid(int count)
{
    return QString::number(count) + QStringLiteral(" sale(s) are partially complete.  Please review and complete.");
}

QString CounterText::marksUnknown(double slipNo)
{
    return QStringLiteral("Docket ") + docketNumberText(slipNo)
        + QStringLiteral(" is not taken: which dockets other lanes have open cannot be told on this lane.");
}

QString CounterText::saleNotStored(double slipNo)
{
    return QStringLiteral("Docket ") + docketNumberText(slipNo)
        + QStringLiteral(" is paid but its sale is not stored yet.  Press a tender key or 'Other tenders' to store it.");
}

QString CounterText::storingPaidSale(double slipNo)
{
    return QStringLiteral("Docket ") + docketNumberText(slipNo)
        + QStringLiteral(" is paid but its sale was not stored.  It is stored now.");
}

CounterSettings CounterSettings::from(const shell::PosSettings& s, bool anyRead, const QDate& today)
{
    CounterSettings c;
    if (!anyRead)
        return c;
    c.bClSh = s.clothing == 1;
    c.bOverRide = s.autoDef != 0;
    c.bManDef = s.autoDef == 0;
    c.bUseSLBtns = s.stockLineButtons();
    c.bPrint60 = s.uses60mm();
    c.bUseOptns = s.hasOptions == 1;
    c.sReceiptName = s.receiptPrn;
    c.sKitchenPrinter = s.kitchPrn;
    c.bDocketDiscount = s.vouchDisc == 1;
    c.bDisplImages = s.imageOptn != 0;
    c.bDiscBtns = s.discBtns != 0;
    c.bAuthReqd = s.authReqd == 1;
    c.bKeepBtnsVis = s.keepItBtn == 1;
    c.bIncPayDet = s.incPayDet == 1;
    c.iPromptRecp = (s.promptRecp == 1 || s.promptRecp == 2) ? s.promptRecp : 0;
    c.bUseDispOrds = s.useDispOrd == 1;
    c.bPrnOrdAmts = s.amtOnOrd == 1;
    c.bSurCharge = s.surcharge == 1;
    c.dSurAmt = c.bSurCharge ? s.surAmount : 0;
    c.bPrintAll = s.printAll == 1;
    c.iNoOrdPrnts = c.bPrintAll ? s.printNo : 1;
    // A percent outside above 0 to 100 (older data, a hand edit) would raise
    // prices or make them negative: such a sale is taken as off.
    c.bStoreSaleOn = s.storeSale == 1 && s.saleStart.isValid() && s.saleStop.isValid()
                     && s.saleStart <= today && s.saleStop >= today && s.salePerc > 0 && s.salePerc <= 100;
    c.dStoreDisc = c.bStoreSaleOn ? s.salePerc : 0;
    c.floatAmt = s.floatAmt;
    c.passwordAccess = s.passwordAccess();
    return c;
}

CounterSession::CounterSession(const platform::Paths& paths, int coyCode, bool eftposOn, CounterSeams seams)
    : iCoyCode(coyCode), bEFTPOSon(eftposOn), paths_(paths), dataFolder_(paths.dataDir()), seams_(seams),
      records_(paths.dataDir(), coyCode), floatLane_(floatLaneOf(paths.programDir())),
      users_(std::make_unique<CounterUsers>(paths.dataDir())),
      entry_(std::make_unique<SaleEntry>(*this)), scale_(std::make_unique<CheckoutScale>()),
      openDockets_(std::make_unique<OpenDockets>(paths.dataDir(), laneDisplayName(paths.programDir())))
{
    bEpsonDriver = seams_.lineDisplay.driverInstalled();
}

CounterSession::~CounterSession() = default;

void CounterSession::changed()
{
    if (onChanged)
        onChanged();
}

void CounterSession::setDueText(const QString& text)
{
    dueText_ = text;
    changed();
}

qint64 CounterSession::owedNow(qint64 netCents) const
{
    if (!bToProcess)
        return netCents;
    const std::optional<DocketHeader> header = records_.header(dCurrSlipNo);
    if (!header)
        return netCents;
    DocketHeader h = *header;
    h.netAmt = Money::dollars(netCents);
    return owedCents(h, records_.lines(dCurrSlipNo));
}

void CounterSession::showDocketTotal(double net)
{
    qint64 owed = Money::cents(net);
    try {
        owed = owedNow(owed);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    setDueText(Money::textOfCents(owed));
}

std::vector<DocketLine> CounterSession::lines() const
{
    if (!docketOpen_)
        return {};
    try {
        return records_.lines(dCurrSlipNo);
    } catch (const data::DataError&) {
        return {};
    }
}

void CounterSession::FormActivate()
{
    if (activated_)
        return;
    activated_ = true;
    if (!OpenTables()) {
        changed();
        return;
    }
    GetCountry();
    bScalesOn = false;
    // The data folder gone since its tables were opened: said, no logon.
    try {
        GetCompany();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        changed();
        return;
    }
    completeJournalledSale();
    sCashier.clear();
    sCashierName.clear();
    bLoggedOn = false;
    bLoggedOn = LogonCashier();
    if (bLoggedOn) {
        // SwitchMode (function keys and entry modes) joins here.
        entry_->returnToDefaultMode();
        if (bEpsonDriver)
            startPoleDisplay();
        if (bScalesOn)
            scale_->start(paths_);
        // The second monitor opens with the sale screen's windows.
        countInterruptedDockets();
    }
    InitReceipt();
    changed();
}

namespace {

// The paid dockets other lanes left unstored: each is completed under its
// docket's mark (a probe of its own, so the counter's own docket counts as
// another's); one a live lane has open is that lane's.
bool completePaidDocketsLeft(const QString& dataFolder)
{
    bool ok = true;
    OpenDockets marks(dataFolder);
    for (const WaitingDocket& d : paidDocketsWaiting(dataFolder)) {
        if (marks.claim(d.slipNo, d.coyCode) != OpenDockets::Claim::Claimed)
            continue;
        try {
            SaleRecords records(dataFolder, d.coyCode);
            if (completePaidDocket(records, d.slipNo))
                platform::dialogs().information(CounterText::saleCompleted(d.slipNo));
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromStdString(e.what()));
            ok = false;
        }
    }
    return ok;
}

} // namespace

bool completeSaleLeftInJournal(const platform::Paths& paths)
{
    SaleJournal journal(paths.programDir(), paths.dataDir());
    bool ok = true;
    try {
        // A sale withdrawn (its approval reversed) while the data folder was
        // away left its paid-docket journal there: it goes first, and with
        // it any journal of that sale the lane kept; while the folder cannot
        // tell, nothing is stored.
        settleWithdrawnSale(paths.programDir(), paths.dataDir());
        if (const std::optional<StoredSale> left = journal.read()) {
            // Under the docket's mark: a lane completing the same sale from
            // its paid-docket journal has it; the sale is left to it, and
            // this journal, then found stored, goes at the next try.  A
            // lane that cannot mark leaves it too (said by OpenDockets).
            OpenDockets marks(paths.dataDir());
            const bool claimed = marks.claim(left->slipNo, left->coyCode) == OpenDockets::Claim::Claimed;
            if (claimed && reversedBeforeTheStop(paths.programDir(), *left)) {
                // Its card was being reversed when the lane stopped, and was:
                // nothing of it is stored, and the docket is unpaid again.
                SaleRecords records(paths.dataDir(), left->coyCode);
                unstampWithdrawnSale(records, *left);
                journal.withdraw();
                platform::dialogs().information(PaidDocketText::reversedNotStored(left->slipNo));
            } else if (claimed) {
                // The sale's own company: the lane may open the counter for another.
                SaleRecords records(paths.dataDir(), left->coyCode);
                if (const std::optional<double> slip = completeInterruptedSale(records, journal))
                    platform::dialogs().information(CounterText::saleCompleted(*slip));
            }
        }
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        ok = false;
    }
    ok = completePaidDocketsLeft(paths.dataDir()) && ok;
    // No tender is open now: a paying mark of this lane whose docket it
    // holds nothing of paid nothing.
    sweepPayingMarks(paths.dataDir(), paths.programDir());
    return ok;
}

uint32_t CounterSession::payingFloat(const QDate& today)
{
    floatRecNo_ = records_.payingFloat(floatRecNo_, today, floatLane_).recNo;
    return floatRecNo_;
}

void CounterSession::completeJournalledSale()
{
    // A sale this lane had tendered but not finished storing when it
    // stopped is completed before anything else is written.  The program's
    // start has normally done so already; this catches one it could not.
    completeSaleLeftInJournal(paths_);
}

bool CounterSession::OpenTables()
{
    try {
        // The tables the frame needs; a missing one stops the start-up.
        for (const QString& name :
             {QStringLiteral("JXCntrl.DBF"), QStringLiteral("Materials.DBF"), QStringLiteral("StckGrp.DBF"),
              shell::kPasswordTable, kFloatTable, kPaymentTable, kStockControlTable, kDocketHeaderTable,
              QStringLiteral("StkLine.dbf"), kDocketLineTable, QStringLiteral("JXSupp.DBF")}) {
            data::Table t;
            t.open(dataFolder_, name);
        }
        // The settings of the first company row in company order.
        const std::optional<shell::CompanyRecord> first = shell::CompanyControl(dataFolder_).activeCompany();
        const shell::LaneSettings lane = shell::readSettingsFor(
            shell::SettingsReader::SaleScreen, first ? std::optional<int>(first->coyCode) : std::nullopt, paths_);
        settings = CounterSettings::from(lane.values, lane.hasSettingsRow || lane.usedLaneCopy,
                                         platform::appClock().today());
        // The receipt printer becomes the current printer.
        platform::Printers& printers = platform::Printers::instance();
        iReceiptIdx = -1;
        if (!settings.sReceiptName.isEmpty()) {
            iReceiptIdx = printers.indexOf(settings.sReceiptName);
            printers.setCurrentIndex(iReceiptIdx);
        }
        iKitchenIdx = settings.sKitchenPrinter.isEmpty() ? iReceiptIdx : printers.indexOf(settings.sKitchenPrinter);
        stockLineButtons.clear();
        if (settings.bUseSLBtns)
            stockLineButtons = TouchButtonTables(dataFolder_, iCoyCode).stockLineButtons(0);
        bUDSlip = !platform::Paths::findFile(dataFolder_, QStringLiteral("Receipt80.txt")).isEmpty();
        bRizAvasInst = false;
        if (data::tableExists(dataFolder_, QStringLiteral("rizavaspl.dbf"))) {
            data::Table t;
            t.open(dataFolder_, QStringLiteral("rizavaspl.dbf"));
            t.first();
            bRizAvasInst = !t.eof();
        }
        bTablesOpen = true;
        return true;
    } catch (const data::DataError&) {
        platform::dialogs().showMessage(CounterText::CouldNotOpenTables);
        bTablesOpen = false;
        return false;
    }
}

void CounterSession::GetCountry()
{
    const QString file = platform::Paths::findFile(dataFolder_, QStringLiteral("IntSettings.ini"));
    sCountry = file.isEmpty() ? QString()
                              : platform::IniFile(file).readString(QStringLiteral("Country"), QStringLiteral("Country"));
}

void CounterSession::GetCompany()
{
    const std::optional<shell::CompanyRecord> coy = shell::CompanyControl(dataFolder_).company(iCoyCode);
    const shell::CompanyRecord c = coy.value_or(shell::CompanyRecord{});
    bGSTEnabled = c.gstEnabled;
    dGSTPercent = c.gstEnabled ? c.gstPercent : 0;
    bAllowZero = c.linkDepts;
    bUse2ndScrn = c.secondMonitor;
    bScalesOn = c.checkoutScaleOn;
    sBusName = c.busName;
    title_ = CounterText::TitlePrefix + sBusName;
    dCurrSlipNo = records_.provisionalDocketNumber();
}

void CounterSession::becomeCashier(const QString& typedNumber, const shell::CashierRow& user, int level,
                                   double discLimit)
{
    sCashier = typedNumber;
    iAccesslevel = level;
    dDiscLimit = discLimit;
    sCashierName = user.fname;
    cashierRow_ = user;
    bLoggedOn = true;
}

void CounterSession::setTitleForOperator(const QString& prefix, const std::optional<shell::CashierRow>& user)
{
    title_ = prefix + (user ? user->fname + QLatin1Char(' ') + user->lname : QString());
}

bool CounterSession::LogonCashier()
{
    CashierLogon logon(*users_, settings.passwordAccess);
    std::optional<shell::CompanyRecord> coy;
    try {
        coy = shell::CompanyControl(dataFolder_).company(iCoyCode);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
    QString message;
    if (coy && coy->useDiTbl1)
        message = !sMessage.isEmpty() ? sMessage : coy->busName + QStringLiteral(" thanks you, please call again.");
    else
        sMessage.clear();

    bool result = false;
    if (seams_.prompts.cashierLogon(logon, CounterText::LogonCaption, message) && logon.bLoggedOn && logon.user) {
        becomeCashier(logon.typedId, *logon.user, logon.iAccLevel, logon.dDiscAllowed);
        sMessage = message;
        try {
            floatRecNo_ =
                records_.openFloat(sCashier, settings.floatAmt, platform::appClock().today(), floatLane_).recNo;
            result = CreateNewSalesSlip();
        } catch (const data::DataError& e) {
            platform::dialogs().error(CounterText::DocketNotStarted + QString::fromStdString(e.what()));
            result = false;
        }
        if (!result)
            bLoggedOn = false;
    } else {
        platform::dialogs().beep();
        platform::dialogs().showMessage(CounterText::ClickLogOn);
    }
    setTitleForOperator(QStringLiteral("Brindle Cash Register : Operator  "), logon.user);
    if (settings.bStoreSaleOn)
        title_ += QStringLiteral(" Store sale in currently on.");
    changed();
    return result;
}

CounterSession::DocketStage CounterSession::docketStage() const
{
    if (keptSale && keptSale->slipNo == dCurrSlipNo)
        return DocketStage::PaidNotStored;
    if (storedSlip_ != 0 && storedSlip_ == dCurrSlipNo)
        return DocketStage::Stored;
    if (!docketOpen_)
        return DocketStage::NotOpen;
    return DocketStage::Open;
}

CounterState CounterSession::docketState() const
{
    if (docketStage() != DocketStage::Open)
        return CounterState::NoneOpen;
    if (bReviewing)
        return CounterState::UnderReview;
    if (heldSlip_ != 0 && heldSlip_ == dCurrSlipNo)
        return CounterState::Held;
    if (bToProcess)
        return CounterState::PartPaid;
    if (entry_->bEditing)
        return CounterState::LineOpen;
    if (bRefund)
        return CounterState::RefundMode;
    return CounterState::Open;
}

bool CounterSession::takes(CounterCommand command)
{
    const CounterState state = docketState();
    if (state == CounterState::NoneOpen && command != CounterCommand::ClearFields)
        return docketTakesCommands();
    const std::optional<QString> refusal = commandRefusal(state, command);
    if (!refusal)
        return true;
    platform::dialogs().beep();
    platform::dialogs().beep();
    platform::dialogs().showMessage(*refusal);
    return false;
}

bool CounterSession::docketTakesCommands()
{
    const DocketStage stage = docketStage();
    if (stage == DocketStage::Open)
        return true;
    platform::dialogs().beep();
    platform::dialogs().showMessage(stage == DocketStage::PaidNotStored ? CounterText::saleNotStored(dCurrSlipNo)
                                    : stage == DocketStage::Stored      ? CounterText::DocketStored
                                                                        : CounterText::DocketNotStarted);
    return false;
}

void CounterSession::SuspendFC()
{
    if (dueText_.isEmpty())
        return;
    if (docketStage() == DocketStage::PaidNotStored && !SaleCompletionFlow(*this).storeKeptSale())
        return;
    if (Money::centsFromText(dueText_) != 0) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(CounterText::CannotLock);
        return;
    }
    std::optional<shell::CashierRow> found;
    if (bLoggedOn && docketOpen_) {
        // Lock: only a valid user and password leave the dialog.  The user
        // who unlocks becomes the cashier with their own rights, discount
        // limit and name; the float row and the docket stay.
        SuspendCheck lock(*users_, false);
        if (seams_.prompts.suspend(lock, CounterText::SuspendedCaption, false) && lock.user) {
            becomeCashier(lock.typedNumber, *lock.user, lock.iAccLevel, lock.dDiscAllowed);
            found = lock.user;
        } else {
            // However the dialog came back, without a valid user the counter
            // stays shut: only "Log on to POS" opens it again.
            bLoggedOn = false;
        }
    } else {
        SuspendCheck logon(*users_, false);
        if (seams_.prompts.suspend(logon, CounterText::IdAndPasswordCaption, false) && logon.user) {
            becomeCashier(logon.typedNumber, *logon.user, logon.iAccLevel, logon.dDiscAllowed);
            found = logon.user;
            try {
                // Only a row this lane opened is taken again.
                floatRecNo_ = records_
                                  .reuseOrOpenFloat(sCashier, settings.floatAmt, platform::appClock().today(),
                                                    floatLane_)
                                  .recNo;
                // The empty docket of a lock left without a user is not kept.
                if (docketOpen_)
                    records_.deleteHeaderIfEmpty(dCurrSlipNo);
                if (!CreateNewSalesSlip())
                    bLoggedOn = false;
            } catch (const data::DataError& e) {
                platform::dialogs().error(CounterText::DocketNotStarted + QString::fromStdString(e.what()));
                bLoggedOn = false;
            }
        }
    }
    // Returning to auto mode (SwitchMode) joins here.
    setTitleForOperator(QStringLiteral("Brindle Cash Register : Operator :  "), found ? found : cashierRow_);
    changed();
}

bool CounterSession::needsManager() const
{
    return settings.bAuthReqd && !shell::hasCounterManagerRights(iAccesslevel);
}

std::optional<int> CounterSession::authoriseManager(const QString& sId)
{
    SuspendCheck approval(*users_, true, sId);
    if (!seams_.prompts.suspend(approval, CounterText::ManagerCaption, true))
        return std::nullopt;
    if (!shell::hasCounterManagerRights(approval.iAccLevel))
        return std::nullopt;
    return approval.iAccLevel;
}

bool CounterSession::CreateNewSalesSlip()
{
    // A docket starts open, whatever road stored or left the one before:
    // out of refund mode, with no cash-out, no part payment to complete, no
    // review, no exemption and no line open for change.
    dCashOut = 0;
    dTotRefund = 0;
    bRefund = false;
    bToProcess = false;
    bReviewing = false;
    bTaxExempt = false;
    heldSlip_ = 0;
    entry_->endDocketEntry();
    entry_->posting().forgetDocket();
    docketOpen_ = false;
    try {
        const QDate today = platform::appClock().today();
        // A docket's number, header and lines go into three tables: one
        // that cannot take them refuses the docket before its number is
        // taken.
        records_.checkTablesBeforeWrite({kStockControlTable, kDocketHeaderTable, kDocketLineTable});
        // Nor is one rung up whose lines could not keep what was entered.
        entry_->posting().checkEntryColumns();
        dCurrSlipNo = records_.takeDocketNumber();
        // The new number is this lane's alone; a mark another lane holds
        // on its byte refuses it before its header is written.  A docket
        // that cannot be marked is not rung up: no other lane could see
        // that this one has it, and would take it as interrupted.
        switch (openDockets_->claim(dCurrSlipNo, iCoyCode)) {
        case OpenDockets::Claim::OpenElsewhere:
            throw data::DataError(OpenDocketsText::openOnLane(dCurrSlipNo, openDockets_->laneWith(dCurrSlipNo, iCoyCode))
                                      .toStdString());
        case OpenDockets::Claim::Unknown:
            throw data::DataError(openDockets_->problem().toStdString());
        case OpenDockets::Claim::Claimed:
            break;
        }
        records_.appendHeader(DocketHeader::opened(iCoyCode, dCurrSlipNo, sCashier, today));
    } catch (const data::DataError& e) {
        // No docket open: the counter is closed, the docket before is no
        // longer this lane's, and nothing is posted until a logon starts one.
        openDockets_->release();
        bLoggedOn = false;
        platform::dialogs().beep();
        platform::dialogs().error(CounterText::DocketNotStarted + QString::fromStdString(e.what()));
        changed();
        return false;
    }
    docketOpen_ = true;
    storedSlip_ = 0;
    InitReceipt();
    return true;
}

void CounterSession::InitReceipt()
{
    dueText_ = QStringLiteral("0.00");
    changed();
}

CounterSession::DocketClaim CounterSession::claimDocket(double slipNo)
{
    // Whatever the docket brings back (lines another lane rang up, items
    // changed while it was away), its pricing reads its items afresh.
    entry_->posting().forgetDocket();
    switch (openDockets_->claim(slipNo, iCoyCode)) {
    case OpenDockets::Claim::OpenElsewhere:
        return DocketClaim::OpenElsewhere;
    case OpenDockets::Claim::Unknown:
        return DocketClaim::Unknown;
    case OpenDockets::Claim::Claimed:
        break;
    }
    // Paid on a lane that stopped before storing it: stored now, never
    // tendered again.  While it cannot be stored, or it may have been paid
    // on a lane that stopped (its paying mark, pos/SaleJournal.h), the
    // docket is not taken: the mark goes back to the docket this lane had.
    paidRefusal_.clear();
    try {
        if (completePaidDocket(records_, slipNo))
            platform::dialogs().information(CounterText::saleCompleted(slipNo));
        paidRefusal_ = paidElsewhereRefusal(dataFolder_, paths_.programDir(), iCoyCode, slipNo);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        paidRefusal_ = PaidDocketText::paidElsewhere(slipNo);
    }
    if (!paidRefusal_.isEmpty()) {
        if (dCurrSlipNo != slipNo)
            markDocketInHand();
        else
            openDockets_->release();
        return DocketClaim::PaidElsewhere;
    }
    return DocketClaim::Claimed;
}

void CounterSession::markDocketInHand()
{
    if (docketOpen_)
        openDockets_->claim(dCurrSlipNo, iCoyCode);
    else
        openDockets_->release();
}

QString CounterSession::claimRefusal(double slipNo, DocketClaim claim) const
{
    if (claim == DocketClaim::Unknown)
        return CounterText::marksUnknown(slipNo);
    if (claim == DocketClaim::PaidElsewhere)
        return paidRefusal_.isEmpty() ? PaidDocketText::paidElsewhere(slipNo) : paidRefusal_;
    return OpenDocketsText::openOnLane(slipNo, openDockets_->laneWith(slipNo, iCoyCode));
}

bool CounterSession::showStoredDocket(const DocketHeader& header)
{
    // A docket is taken only where its lines keep what was entered.
    try {
        entry_->posting().checkEntryColumns();
    } catch (const data::DataError& e) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(QString::fromStdString(e.what()));
        return false;
    }
    if (const DocketClaim claim = claimDocket(header.slipNo); claim != DocketClaim::Claimed) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(claimRefusal(header.slipNo, claim));
        return false;
    }
    // A docket not tendered (open on a lane that stopped, or held) is
    // priced by the one rule as it is taken: the lane that rang it up may
    // have stopped between a posting and the pricing of the lines after it.
    // Whether it was tendered is read again now that the docket is this
    // lane's: another lane may have paid part of it since the caller read
    // the header, and a docket paid in part keeps the prices it was paid
    // at.  It is read by the key it was found by.  When it cannot be read
    // again, it is not priced; when it is no longer there (voided whole on
    // another lane), it is not taken, and the lane keeps the docket it had.
    std::optional<DocketHeader> claimed;
    bool readFailed = false;
    try {
        claimed = header.slipCoy.isEmpty() ? records_.header(header.slipNo) : records_.headerByKey(header.slipCoy);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        readFailed = true;
    }
    if (!claimed && !readFailed) {
        if (dCurrSlipNo != header.slipNo)
            markDocketInHand();
        else
            openDockets_->release();
        return false;
    }
    dCurrSlipNo = header.slipNo;
    docketOpen_ = true;
    // Rows an older build or another program wrote are read as what was
    // entered for them as the docket is taken to be worked on (one paid in
    // part too, which is not priced here): every command after works on
    // them as on new rows, and one refused writes nothing.  A completed
    // docket under review stands as it was stored.
    if (claimed && !bReviewing) {
        try {
            entry_->posting().useGst(gst());
            entry_->posting().currentLines(header.slipNo);
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromStdString(e.what()));
        }
    }
    double net = claimed ? claimed->netAmt : header.netAmt;
    if (claimed && claimed->saleType.trimmed().isEmpty() && claimed->tendered == 0) {
        entry_->settleDocket();
        try {
            if (const std::optional<DocketHeader> now = records_.header(header.slipNo))
                net = now->netAmt;
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromStdString(e.what()));
        }
    }
    if (net < 0)
        dTotRefund = net;
    dueText_ = Money::text(net);
    changed();
    return true;
}

void CounterSession::RefreshDueAmount()
{
    if (!docketOpen_)
        return;
    try {
        const std::optional<DocketHeader> header = records_.header(dCurrSlipNo);
        const std::vector<DocketLine> docket = records_.lines(dCurrSlipNo);
        // Pay-out lines are not part of the total; lines adding up to 0
        // store a total of 0 (pos/Refunds.h).
        const qint64 total = docketTotalCents(docket);
        DocketHeader now = header ? *header : DocketHeader{};
        now.netAmt = Money::dollars(total);
        dueText_ = Money::textOfCents(bToProcess && header ? owedCents(now, docket) : total);
        const double totalDollars = Money::dollars(total);
        // The docket's GST is that of its lines: a GST-free or tax-exempt
        // docket carries none.
        if (!docket.empty() && header && Money::cents(header->netAmt) != total)
            records_.setHeaderTotal(dCurrSlipNo, totalDollars, docketGst(docket));
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    changed();
}

double CounterSession::RoundChange(double tendered) const
{
    return Money::dollars(
        Money::roundChange(Money::centsFromText(dueText_), Money::cents(tendered), CashCountry::NewZealand));
}

double CounterSession::RoundFijiChange(double tendered) const
{
    return Money::dollars(Money::roundChange(Money::centsFromText(dueText_), Money::cents(tendered), CashCountry::Fiji));
}

double CounterSession::changeFor(double tendered) const
{
    return country() == CashCountry::Fiji ? RoundFijiChange(tendered) : RoundChange(tendered);
}

double CounterSession::SetRefundRounding(double refundTotal)
{
    return Money::dollars(Money::refundRounding(Money::cents(refundTotal)));
}

void CounterSession::UpdateSecLog(const QString& purpose)
{
    try {
        users_->log(shell::userNumberValue(sCashier), cashierRow_ ? cashierRow_->fname : QString(),
                    cashierRow_ ? cashierRow_->lname : QString(), purpose);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
}

void CounterSession::startPoleDisplay()
{
    LineDisplay& d = seams_.lineDisplay;
    if (!d.open(QStringLiteral("LineDisplay")) || !d.claim(100))
        return;
    d.setEnabled(true);
    bLineDispOk = displayHealthy(d.checkHealth(1));
    if (bLineDispOk) {
        d.clearText();
        d.displayTextAt(0, 0, sBusName);
        d.displayTextAt(1, 0, QStringLiteral("Welcome"));
    }
}

void CounterSession::countInterruptedDockets()
{
    // Paid dockets a stopped lane left are stored first: they are paid,
    // not interrupted.
    completePaidDocketsLeft(dataFolder_);
    try {
        const LogonDockets counts = records_.logonDockets(openDockets_.get());
        if (counts.interrupted) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(CounterText::interrupted(counts.interrupted));
        }
        if (counts.partPaidEftpos) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(CounterText::partPaid(counts.partPaidEftpos));
        }
    } catch (const data::DataError&) {
        // The counts only inform; they never block the counter.
    }
}

bool CounterSession::Button5Click()
{
    // A docket under review closes at once.
    if (bReviewing)
        return true;
    if (dueText_.isEmpty())
        return false;
    if (docketStage() == DocketStage::PaidNotStored && !SaleCompletionFlow(*this).storeKeptSale())
        return false;
    if (Money::centsFromText(dueText_) != 0) {
        platform::dialogs().showMessage(CounterText::TenderFirst);
        return false;
    }
    return true;
}

void CounterSession::FormClose()
{
    if (bTablesOpen && docketStage() == DocketStage::PaidNotStored)
        SaleCompletionFlow(*this).storeKeptSale();
    if (!sCashier.isEmpty())
        UpdateSecLog(shell::SecLogPurpose::LoggedOff);
    if (bTablesOpen) {
        try {
            if (docketOpen_)
                records_.deleteHeaderIfEmpty(dCurrSlipNo);
            if (floatRecNo_ != 0)
                records_.closeFloat(floatRecNo_, floatLane_);
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromStdString(e.what()));
        }
        bTablesOpen = false;
    }
    if (bLineDispOk) {
        seams_.lineDisplay.clearText();
        seams_.lineDisplay.release();
        bLineDispOk = false;
    }
    scale_->close();
    openDockets_->release();
    docketOpen_ = false;
    floatRecNo_ = 0;
}

void CounterSession::releasePoleDisplay()
{
    if (!bLineDispOk)
        return;
    LineDisplay& d = seams_.lineDisplay;
    d.clearText();
    d.displayTextAt(0, 0, QStringLiteral("Total due: $") + dueText_);
    d.displayTextAt(1, 0, QString());
    d.release();
}

void CounterSession::reclaimPoleDisplay()
{
    if (!bLineDispOk)
        return;
    LineDisplay& d = seams_.lineDisplay;
    if (!d.open(QStringLiteral("LineDisplay")) || !d.claim(100))
        return;
    d.setEnabled(true);
    if (d.checkHealth(1) == 0) {
        d.clearText();
        d.displayTextAt(0, 0, QStringLiteral("Total due: $") + dueText_);
    }
}

void CounterSession::RefreshCustDisplay(double slipNo)
{
    if (bUse2ndScrn && secondMonitor)
        secondMonitor->refresh(dueText_, slipNo);
}

} // namespace brindle::pos
