#include "tender/EftposTender.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tender/TenderMoney.h"
#include "pos/Money.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleJournal.h"
#include "shell/Settings.h"

#include <QDir>
#include <QTimer>

#include <exception>
#include <utility>

namespace brindle::payment {

namespace Money = pos::Money;
using namespace amount;

namespace {

bool hasReversal(int provNo)
{
    return provNo == kDps || provNo == kNzEftpos || provNo == kNitro || provNo == kTwoWay;
}
// The poll interval each link sets (the form's default is 1000 ms).
int pollInterval(int provNo, const EftposTenderLink& link)
{
    switch (provNo) {
    case kNzEftpos: return 150;
    case kSmartLink: return 500;
    case kTwoWay: return link.bictTerm || link.sEFTPOSId == QLatin1String("WS") ? 800 : 2300;
    default: return 1000;
    }
}

} // namespace

QString EftposText::keptPaid(double amount)
{
    if (amount < 0)
        return QStringLiteral("The card refund of $%1 already approved stays refunded.").arg(f(-amount));
    return QStringLiteral("The card payment of $%1 already approved stays paid.").arg(f(amount));
}

QString EftposText::reversed(double amount)
{
    return QStringLiteral("The card payment of $%1 was reversed.").arg(f(amount));
}

QString EftposText::reversalRefused(double amount)
{
    return QStringLiteral("The reversal was not approved: the card payment of $%1 stays paid.").arg(f(amount));
}

EftposLaneSettings EftposLaneSettings::from(const shell::PosSettings& s, bool usingLocal)
{
    return {s.eftposOn, s.eftProv, s.ocxLoc, s.merchId, usingLocal, s.receiptPrn};
}

int selectProvider(const QString& eftProv, const QString& ocxLoc, const QString& merchId, EftposTenderLink& link)
{
    link = {};
    link.sLocStr = ocxLoc;
    link.sMerchId = merchId;
    const QString serial = QStringLiteral("\\\\.\\") + ocxLoc;
    int no = kNoProvider;
    if (eftProv == QLatin1String("Payment Express")) {
        no = kDps;
    } else if (eftProv == QLatin1String("NZEFTPOS")) {
        no = kNzEftpos;
    } else if (eftProv == QLatin1String("NITRO")) {
        no = kNitro;
    } else if (eftProv == QLatin1String("TWOWAY") || eftProv == QLatin1String("TWOWAY1")
               || eftProv == QLatin1String("Wolfstrike")) {
        no = kTwoWay;
        link.bictTerm = eftProv == QLatin1String("TWOWAY1");
        if (eftProv == QLatin1String("Wolfstrike"))
            link.sEFTPOSId = QStringLiteral("WS");
        link.sDevName = serial;
    } else if (eftProv == QLatin1String("SmartLink")) {
        no = kSmartLink;
    } else if (eftProv == QLatin1String("VXLink")) {
        no = kVxLink;
        link.sDevName = serial;
    } else if (eftProv == QLatin1String("SmartConnect")) {
        no = kSmartConnect;
    }
    link.iEFTPOSProvNo = no;
    return no;
}

EftposTender::EftposTender(EftposProvider& provider, pos::SaleRecords& records, QString traceFolder)
    : provider_(provider), records_(records), traceFolder_(std::move(traceFolder))
{
    timer_ = platform::appClock().createTimer(1000, [this] {
        DPSTimerTimer();
        lockWhileOut();
        if (onChanged)
            onChanged();
    });
}

EftposTender::~EftposTender()
{
    FormClose();
}

bool EftposTender::timerActive() const
{
    return timer_->isActive();
}

void EftposTender::setPollInterval(int milliseconds) { timer_->setInterval(milliseconds); }
void EftposTender::startPoll()
{
    // A running poll keeps its ticks: a terminal that talks more often than
    // the interval never holds the give-ups back.
    if (!timer_->isActive())
        timer_->start();
    notify();
}
void EftposTender::stopPoll()
{
    timer_->stop();
    lockWhileOut();
    notify();
}

void EftposTender::notify()
{
    if (notifyPending_ || !onChanged)
        return;
    notifyPending_ = true;
    const std::weak_ptr<int> alive = alive_;
    QTimer::singleShot(0, [this, alive] {
        if (alive.expired())
            return;
        notifyPending_ = false;
        if (onChanged)
            onChanged();
    });
}

void EftposTender::trace(const QString& line)
{
    // The NITRO trace file is made empty and left so.
    if (iEFTPOSProvNo == kTwoWay || iEFTPOSProvNo == kVxLink)
        trace_.write(line);
}

void EftposTender::setTerminalMessages(const QString& line1, const QString& line2)
{
    edMessage = line1;
    edMessage2 = line2;
    notify();
}

void EftposTender::setTerminalLine(int line, const QString& text)
{
    (line == 1 ? edMessage : edMessage2) = text;
    notify();
}

void EftposTender::setStatusLine(const QString& text)
{
    amounts.Label4 = text;
    notify();
}

void EftposTender::setAcceptEnabled(bool enabled)
{
    amounts.acceptEnabled = enabled;
    notify();
}

void EftposTender::setAcceptVisible(bool visible)
{
    amounts.acceptVisible = visible;
    notify();
}

void EftposTender::setClearEnabled(bool enabled)
{
    clearEnabled = enabled;
    notify();
}

// ---- activation ----

void EftposTender::FormActivate()
{
    if (activated_)
        return;
    activated_ = true;
    bReverseTran = bReprinted = bReprint = bApproved = bFailed = bPrinted = bEFTPOSDone = bSigReq = false;
    bReconnecting = bCancelling = bFromPOS = bTranComplete = false;
    bCanExit = true;
    iVxLinkIts = 0;
    messagesVisible = false;
    edMessage.clear();
    edMessage2.clear();
    selectAndConnect();
    amounts.linkOn = bEFTPOSOn;
    amounts.FormActivate();
    yesVisible = noVisible = manualVisible = false;
    if (iEFTPOSProvNo == kDps && bEFTPOSOn) {
        // A signature check on this docket did not finish: the client is
        // asked for the last transaction before anything else.
        const auto header = records_.header(dCurrSlipNo);
        if (header && header->linkCode.trimmed() == QLatin1String("SIG")) {
            bReprint = true;
            amounts.toPinpadEnabled = false;
            provider_.CheckIncompleteSigTran();
        }
    }
}

void EftposTender::selectAndConnect()
{
    bUsingLocal = settings.usingLocal;
    if (settings.eftposOn != 1 || settings.ocxLoc.isEmpty())
        return;
    iEFTPOSProvNo = selectProvider(settings.eftProv, settings.ocxLoc, settings.merchId, link);
    link.receiptPrinter = settings.receiptPrn;
    link.laneFolder = traceFolder_;
    if (iEFTPOSProvNo == kNoProvider)
        return;
    if (iEFTPOSProvNo == kNitro) {
        trace_.open(QDir(traceFolder_).filePath(QStringLiteral("Nitrolog.txt")));
    } else if (iEFTPOSProvNo == kTwoWay || iEFTPOSProvNo == kVxLink) {
        trace_.open(QDir(traceFolder_).filePath(QStringLiteral("Twowaylog.txt")));
    }
    timer_->setInterval(pollInterval(iEFTPOSProvNo, link));
    provider_.attachTender(this);
    bHasEFTPOS = provider_.tenderConfigure(link);
    bEFTPOSOn = bHasEFTPOS && provider_.tenderConnect();
}

// ---- "To pinpad" ----

QString EftposTender::GetEFTPOSType() const
{
    double selected = 0;
    if (sRefType == Tender::CashEftpos || sRefType == Tender::EftCoupon)
        selected = amount::fieldValue(amounts.Edit2);
    else if (sRefType == Tender::Eftpos)
        selected = amount::fieldValue(amounts.Edit1);
    return selected != 0 ? Tender::Eftpos : QString();
}

double EftposTender::GetEFTPOSAmount()
{
    const QString& code = amounts.sPayType;
    if (amounts.bIsRefund)
        return amounts.dRefundAmt;
    // In whole cents, as the approval records them.
    if (code == Tender::Eftpos || code == Tender::CreditCard)
        return toCents(amount::fieldValue(amounts.Edit1)) + toCents(amounts.dTotCashOut);
    if (code == Tender::CashEftpos) {
        const double card = amount::fieldValue(amounts.Edit2);
        if (c(card) >= c(amounts.dTotal)) {
            beeps(2);
            platform::dialogs().showMessage(EftposText::TooLarge);
            return 0;
        }
        return toCents(card) + toCents(amounts.dTotCashOut);
    }
    if (code == Tender::EftCoupon)
        return toCents(amount::fieldValue(amounts.Edit2));
    return 0;
}

bool EftposTender::SelectEFTPOSProcess(const QString& type, double& amount)
{
    if (iEFTPOSProvNo == kNoProvider)
        return true;
    EftposTenderRequest request;
    request.type = type;
    // The terminal is asked for whole cents: what an approval records.
    request.amountCents = Money::cents(amount);
    request.cashOutCents = amounts.bIsRefund ? 0 : Money::cents(amounts.dTotCashOut);
    request.amount = Money::dollars(request.amountCents);
    request.cashOut = Money::dollars(request.cashOutCents);
    request.refund = amounts.bIsRefund;
    request.coyCode = docketCompany();
    request.slipNo = dCurrSlipNo;
    request.tenderCode = amounts.sPayType;
    request.otherCents = charged_ ? Money::cents(charged_->other) : 0;
    request.docketCents = docketCents();
    if (const std::optional<DocketTendered> t = docketTendered(request.coyCode, dCurrSlipNo))
        request.tenderedCents = t->cents;
    trace(QStringLiteral("send %1 %2").arg(amounts.sPayType, f(amount)));
    if (provider_.tenderSend(request))
        return true;
    timer_->stop();
    if (iEFTPOSProvNo != kSmartConnect) {
        beeps(2);
        platform::dialogs().showMessage(EftposText::CouldNotSend);
    }
    return false;
}

void EftposTender::BitBtn3Click()
{
    bPrinted = false;
    edMessage.clear();
    edMessage2.clear();
    bFailed = false;
    bHasEFTPOS = true;
    if (bEFTPOSDone) {
        beeps(2);
        platform::dialogs().showMessage(EftposText::AlreadyDone);
        return;
    }
    // A negative card or cash-out amount would be charged as its size and
    // recorded with its sign: refused (a refund goes through the refund).
    if (!amounts.cardAmountsNotNegative())
        return;
    const bool valid = amounts.checkPayment();
    if (!valid)
        return;
    const QString& code = amounts.sPayType;
    const bool twoAmounts = code == Tender::CashEftpos || code == Tender::EftCoupon;
    double card = 0;
    if (code == Tender::Eftpos || code == Tender::CreditCard)
        card = amount::fieldValue(amounts.Edit1);
    else if (twoAmounts && !amounts.Edit2.trimmed().isEmpty())
        card = amount::fieldValue(amounts.Edit2);
    if (card == 0) {
        beeps(1);
        platform::dialogs().showMessage(EftposText::NoCardAmount);
        return;
    }
    messagesVisible = true;
    amounts.acceptEnabled = false;
    if (iEFTPOSProvNo == kTwoWay || iEFTPOSProvNo == kVxLink)
        bHasEFTPOS = provider_.tenderReopenPort();
    if (!bHasEFTPOS) {
        beeps(2);
        platform::dialogs().showMessage(EftposText::CouldNotConnect);
        timer_->stop();
        return;
    }
    const QString type = GetEFTPOSType();
    double amount = GetEFTPOSAmount();
    cancelPending = false;
    // What the terminal is asked for is what an approval records, whatever
    // the fields hold by the time it comes; the amount fields stay locked
    // while it is out.
    Charge charge;
    charge.card = toCents(amounts.bIsRefund ? amount : card);
    charge.cashOut = amounts.bIsRefund ? 0 : toCents(amounts.dTotCashOut);
    charge.other = otherPart();
    charged_ = charge;
    bSaveOk = amount != 0 && SelectEFTPOSProcess(type, amount);
    if (!bSaveOk)
        charged_.reset();
    // SmartConnect answers off the window's thread: its wait runs on the
    // same timer (and give-up) as the others', unless it answered at once;
    // any provider may have settled a request held from before instead of
    // sending, or stopped at it (nothing awaited then).
    if (bSaveOk && !closed() && provider_.tenderAwaiting()) {
        amounts.toPinpadEnabled = false;
        i = 0;
        timer_->start();
        if (iEFTPOSProvNo == kDps)
            bCanExit = false;
    }
    lockWhileOut();
}

void EftposTender::lockWhileOut()
{
    // Until its answer is folded (a give-up leaves the purchase possibly
    // approved later): "To pinpad" again asks for the same amounts.
    amounts.fieldsLocked = charged_.has_value() && !closed();
}

// ---- the poll tick ----

void EftposTender::failureButtons()
{
    amounts.acceptEnabled = amounts.acceptVisible = false;
    amounts.toPinpadEnabled = cancelEnabled = clearEnabled = true;
}

void EftposTender::successButtons()
{
    amounts.acceptEnabled = amounts.acceptVisible = true;
    amounts.toPinpadEnabled = cancelEnabled = clearEnabled = false;
}

void EftposTender::DPSTimerTimer()
{
    ++i;
    ++iVxLinkIts;
    bool ok = true;
    switch (iEFTPOSProvNo) {
    case kTwoWay: {
        const int limit = link.bictTerm || wolfstrike() ? 225 : 80;
        if (i >= limit && cancelPending) {
            giveUpPurchase();
            return;
        }
        if (i >= limit) {
            timer_->stop();
            if (bTranComplete) {
                setTerminalMessages(QStringLiteral("APPROVED"), QStringLiteral("Click Accept"));
                amounts.acceptEnabled = true;
            } else {
                bFailed = true;
                setTerminalMessages(QStringLiteral("TRANSACTION FAILURE"), QStringLiteral("TRY AGAIN?"));
                amounts.acceptEnabled = false;
            }
            clearEnabled = cancelEnabled = true;
            i = 0;
        }
        break;
    }
    case kVxLink:
        if ((i > 60 || iVxLinkIts > 400) && cancelPending) {
            giveUpPurchase();
            return;
        }
        if (i > 60) {
            setTerminalMessages(QStringLiteral("No response from terminal."), QStringLiteral("Check connections."));
            amounts.acceptEnabled = false;
            clearEnabled = cancelEnabled = amounts.toPinpadEnabled = true;
        } else if (iVxLinkIts > 400) {
            setTerminalMessages(QStringLiteral("If transaction accepted."), QStringLiteral("Click 'Accept'."));
            amounts.acceptVisible = amounts.acceptEnabled = true;
            clearEnabled = cancelEnabled = amounts.toPinpadEnabled = true;
        }
        break;
    case kDps:
        if (i > 1000 && cancelPending) {
            giveUpPurchase();
            return;
        }
        if (i > 1000) {
            setTerminalMessages(QStringLiteral("Problem with DPS client."),
                                QStringLiteral("Press 'Accepted' if transaction is accepted."));
            amounts.acceptVisible = amounts.acceptEnabled = true;
            clearEnabled = cancelEnabled = amounts.toPinpadEnabled = true;
        }
        break;
    default: {
        // The links without a limit of their own give up after a while.
        const int interval = timer_->interval() > 0 ? timer_->interval() : 1000;
        if (qint64(i) * interval >= kTerminalGiveUpMs) {
            timer_->stop();
            i = 0;
            if (cancelPending || provider_.tenderAwaiting()) {
                // The purchase may still be approved: never offered as a
                // plain "try again", which would send a second one that
                // the first one's late answer is then taken for.
                giveUpPurchase();
                return;
            }
            setTerminalMessages(QStringLiteral("No response from terminal."), QStringLiteral("Check connections."));
            amounts.acceptEnabled = false;
            clearEnabled = cancelEnabled = amounts.toPinpadEnabled = true;
            trace(QStringLiteral("no reply: gave up"));
            return;
        }
        break;
    }
    }

    const bool stepOk = provider_.tenderPoll(bReprint);
    if ((iEFTPOSProvNo == kTwoWay || iEFTPOSProvNo == kVxLink) && !bReprint)
        ok = stepOk;
    if (!ok) {
        if (iEFTPOSProvNo == kTwoWay || i >= 4) {
            timer_->stop();
            bFailed = true;
            setTerminalMessages(QStringLiteral("CONNECTION FAILED."), QStringLiteral("CONNECT AND TRY AGAIN."));
            cancelEnabled = amounts.toPinpadEnabled = true;
            if (iEFTPOSProvNo == kVxLink)
                i = 0;
        }
    }
    if (closed())
        return;
    if (bEFTPOSDone) {
        if (iEFTPOSProvNo != kTwoWay) {
            close(true);
        } else if (link.bictTerm || wolfstrike()) {
            if (wolfstrike() && bSigReq) {
                edMessage2 = QStringLiteral("SIGNATURE OK?");
                amounts.acceptVisible = amounts.acceptEnabled = true;
                amounts.toPinpadEnabled = cancelEnabled = true;
            } else if (bFailed) {
                failureButtons();
                timer_->stop();
                bFailed = false;
            } else {
                successButtons();
            }
        }
    } else if (iEFTPOSProvNo == kTwoWay && bFailed) {
        failureButtons();
    }
}

// ---- card results ----

void EftposTender::ResetAmounts(double amount, bool accepted)
{
    trace(QStringLiteral("result %1 %2").arg(accepted ? "approved" : "declined", f(amount)));
    notify();
    const bool cancelWasPending = cancelPending;
    cancelPending = false;
    if (cancelWasPending && !accepted) {
        // The terminal confirms the cancel: nothing was paid by it.
        amounts.bTranOk = amounts.bAccept = false;
        close(false);
        return;
    }
    if (cancelWasPending) {
        // Approved after all: the approval is taken into the amounts, then
        // reversed where the provider can, else kept as paid.
        holdClose_ = true;
        foldApproval(amount, true);
        holdClose_ = false;
        if (hasReversal(iEFTPOSProvNo)) {
            bEFTPOSDone = false;
            amounts.bTranOk = amounts.bAccept = false;
            amounts.closed = false;
            reverse();
        } else {
            keepPaidAndClose();
        }
        return;
    }
    foldApproval(amount, accepted);
}

void EftposTender::foldApproval(double amount, bool accepted)
{
    folding_ = true;
    foldResult(amount, accepted);
    folding_ = false;
    if (const std::optional<double> tendered = std::exchange(stampWanted_, std::nullopt)) {
        if (onApproved)
            onApproved();
        stampHeader(*tendered);
    }
}

void EftposTender::foldResult(double amount, bool accepted)
{
    TenderAmounts& a = amounts;
    const QString& code = a.sPayType;
    const bool single = code == Tender::Eftpos || code == Tender::CreditCard;
    a.dTotal = toCents(a.dTotal);
    const double cashOut = amount::fieldValue(a.CashOutEdit);
    const auto tenderLine = [&](double toTender, double tendered) {
        a.Label4 = QStringLiteral("To tender: $%1. Tendered : $%2").arg(f(toTender), f(tendered));
    };
    const auto paid = [&](bool twoAmounts) {
        a.bTranOk = a.bAccept = bEFTPOSDone = true;
        a.toPinpadEnabled = false;
        if (!twoAmounts && iEFTPOSProvNo == kTwoWay)
            clearEnabled = cancelEnabled = false;
        close(true);
    };
    // The request the terminal was asked for (the fields may have been
    // changed while it was with the terminal).
    const std::optional<Charge> charge = charged_;
    charged_.reset();
    lockWhileOut();
    const double card = charge ? charge->card : single ? amount::fieldValue(a.Edit1) : amount;
    if (accepted) {
        // Every approved charge is recorded: the card parts and cash-outs
        // it took, whatever comes after.
        const double cashOutTaken = charge ? charge->cashOut : a.dTotCashOut;
        cardCharged_ = toCents(cardCharged_ + card + cashOutTaken);
        cashOutPaid_ = toCents(cashOutPaid_ + cashOutTaken);
        a.dCashOut = cashOutPaid_;
    }
    if (accepted && !Tender::hasTwoAmounts(code)) {
        if (single) {
            SetSaleType(true);
            a.dAmtPaid = toCents(a.dAmtPaid != 0 ? card + a.dAmtPaid : card);
            const double bal = a.dTotal - a.dAmtPaid;
            tenderLine(c(bal) == 0 ? bal : bal + cashOut, cashOut + a.dAmtPaid);
            a.setText(1, f(bal));
            if (c(bal) != 0 && a.dTotCashOut != 0) {
                // The cash-out went with the part approved: the rest is
                // card amount only.
                a.setText(3, QStringLiteral("0.00"));
            }
        }
        if (c(a.dAmtPaid) == c(a.dTotal))
            paid(false);
        else
            a.toPinpadEnabled = true;
        return;
    }
    if (accepted) {
        a.edit1Enabled = false;
        a.cashOutEnabled = false;
        a.addCashOutVisible = false;
        const double other = charge ? charge->other : amount::fieldValue(a.Edit1);
        a.dAmtPaid = toCents(a.dAmtPaid != 0 ? a.dAmtPaid + card : card + other);
        SetSaleType(true);
        // A cash part beside the card is rounded to 10 cents: the total it
        // pays with the card parts carries that rounding.
        const double cash = a.cashField() != 1 ? 0 : a.dCashPaid != 0 ? a.dCashPaid : other;
        const double bal = toCents(a.dTotal + a.cashPartRounding(a.dAmtPaid, cash) - a.dAmtPaid);
        a.Label4 = QStringLiteral("Balance to pay: ") + f(bal) + QStringLiteral(". ") + QStringLiteral("Paid so far:")
                   + QStringLiteral(" ") + f(a.dAmtPaid);
        a.setText(2, f(bal));
        if (c(bal) == 0) {
            paid(true);
        } else {
            a.toPinpadEnabled = true;
            a.setText(1, QStringLiteral("0.00"));
        }
        return;
    }
    if (Tender::hasTwoAmounts(code) && a.dAmtPaid != 0) {
        const double bal = a.dTotal - a.dAmtPaid;
        if (c(bal) == 0)
            a.edit1Enabled = true;
        tenderLine(c(bal) != 0 ? bal + cashOut : bal, a.dAmtPaid + cashOut);
        a.setText(2, f(bal));
    } else if (single) {
        const double bal = a.dTotal - a.dAmtPaid;
        tenderLine(bal, c(bal) != 0 ? a.dAmtPaid : a.dAmtPaid + cashOut);
        a.setText(1, f(bal));
    }
}

double EftposTender::stampedTendered() const
{
    double tendered = amount::fieldValue(amounts.Edit1) + amount::fieldValue(amounts.Edit2);
    if (!amounts.CashOutEdit.trimmed().isEmpty())
        tendered += amount::fieldValue(amounts.CashOutEdit);
    return tendered;
}

bool EftposTender::SetSaleType(bool accepted)
{
    // An approval being folded is stamped once it is journalled
    // (foldApproval), with the fields as they stand now.
    if (folding_) {
        stampWanted_ = stampedTendered();
        return true;
    }
    return stampHeader(stampedTendered());
}

bool EftposTender::stampHeader(double tendered)
{
    const QString& code = amounts.sPayType;
    try {
        pos::editDocketHeader(records_, dCurrSlipNo, [&](pos::DocketHeader& h) {
            if (!unstamped_)
                unstamped_ = Unstamped{h.saleType, h.tendered};
            h.saleType = code == Tender::CreditCard ? QStringLiteral("CREDITCARD") : code;
            if (!bToProcess)
                h.tendered = tendered;
        });
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void EftposTender::unstampHeader()
{
    if (!unstamped_)
        return;
    try {
        pos::editDocketHeader(records_, dCurrSlipNo, [&](pos::DocketHeader& h) {
            h.saleType = unstamped_->saleType;
            h.tendered = unstamped_->tendered;
        });
        unstamped_.reset();
    } catch (const std::exception&) {
        trace(QStringLiteral("the docket's stamp could not be taken off"));
    }
}

bool EftposTender::SetReceiptSigStamp()
{
    try {
        pos::editDocketHeader(records_, dCurrSlipNo,
                              [](pos::DocketHeader& h) { h.linkCode = QStringLiteral("SIG"); });
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// ---- Accept, Cancel, Last receipt, closing ----

void EftposTender::Button11Click()
{
    amounts.Button11Click();
    if (amounts.closed)
        close(amounts.bAccept);
}

void EftposTender::signatureReset()
{
    amounts.bTranOk = amounts.bAccept = false;
    amounts.dAmtPaid = 0;
    amounts.Label4.clear();
    amounts.acceptVisible = false;
    bSigReq = false;
}

void EftposTender::Button13Click()
{
    const bool cardPaid = Tender::isCard(amounts.sPayType) && c(amounts.dAmtPaid) != 0;
    if (timer_->isActive()) {
        if (edMessage == EftposText::TransCancelled) {
            CancelTransactions();
            amounts.bAccept = false;
        } else if (c(amounts.dAmtPaid) != 0) {
            bCancelling = true;
            if (iEFTPOSProvNo == kDps) {
                bCanExit = false;
                amounts.toPinpadEnabled = false;
                CancelTransactions();
                bCancelling = false;
            } else if (wolfstrike() && bSigReq) {
                signatureReset();
            }
        } else if (provider_.tenderAwaiting()) {
            // The request may still be approved: wait for the terminal's
            // answer (DPS is asked to cancel) rather than drop it.  A
            // second press waits on: only the answer, or the give-up's
            // "Result unknown.", settles the purchase.
            if (cancelPending) {
                beeps(1);
                return;
            }
            cancelPending = true;
            setTerminalMessages(QStringLiteral("CANCELLING TRANS."), QStringLiteral("Please wait....."));
            CancelTransactions();
        } else {
            CancelTransactions();
            amounts.bTranOk = amounts.bAccept = false;
            close(false);
        }
        return;
    }
    // A part already approved on the card is never dropped: it is reversed
    // through the provider or kept as paid, and the cashier is told which.
    if (cardPaid && !(wolfstrike() && bSigReq)) {
        if (!hasReversal(iEFTPOSProvNo)) {
            keepPaidAndClose();
            return;
        }
        beeps(1);
        if (platform::dialogs().ask(EftposText::RefundQuestion, platform::MessageButtons::YesNo)
            == platform::Answer::Yes)
            CancelTransactions();
        else
            keepPaidAndClose();
        return;
    }
    if (iEFTPOSProvNo != kDps && iEFTPOSProvNo != kTwoWay) {
        amounts.bTranOk = amounts.bAccept = false;
        close(false);
    } else if (bTranComplete) {
        beeps(1);
        if (platform::dialogs().ask(EftposText::RefundQuestion, platform::MessageButtons::YesNo)
            == platform::Answer::Yes) {
            CancelTransactions();
        } else {
            amounts.bTranOk = amounts.bAccept = true;
            close(true);
        }
    } else if (wolfstrike() && bSigReq) {
        signatureReset();
    } else {
        amounts.bTranOk = amounts.bAccept = false;
        close(false);
    }
}

void EftposTender::keepPaidAndClose()
{
    platform::dialogs().showMessage(EftposText::keptPaid(cardCharged_));
    amounts.bTranOk = amounts.bAccept = true;
    close(true);
}

void EftposTender::reverse()
{
    bPrinted = false;
    bReverseTran = true;
    bCancelling = false;
    trace(QStringLiteral("reverse %1").arg(f(cardCharged_)));
    // A reversal the counter could not note on the sale's journal is not
    // sent: the card payment stands, and the sale is stored with it.
    if ((onReversing && !onReversing()) || !provider_.tenderReverse()) {
        bReverseTran = false;
        keepPaidAndClose();
        return;
    }
    // The reversal's reply comes through the poll, with its give-up.
    if (!timer_->isActive()) {
        i = 0;
        timer_->start();
    }
}

void EftposTender::CancelTransactions()
{
    if (!bEFTPOSOn)
        return;
    const bool cardPaid = Tender::isCard(amounts.sPayType) && c(amounts.dAmtPaid) != 0;
    if (timer_->isActive()) {
        if (bSigReq) {
            bCancelling = false;
            return;
        }
        if (iEFTPOSProvNo == kDps) {
            bFromPOS = true;
            setTerminalMessages(QStringLiteral("CANCELLING TRANS."), QStringLiteral("Please wait....."));
            CancelEFTPOS();
            bCancelling = false;
        }
        if (cardPaid)
            reverse();
        return;
    }
    if (cardPaid) {
        reverse();
    } else {
        amounts.bAccept = false;
        close(false);
    }
}

void EftposTender::reversalResult(bool wasReversed)
{
    notify();
    timer_->stop();
    bReverseTran = false;
    const double part = cardCharged_;
    if (wasReversed) {
        // Nothing is paid: the docket is no longer stamped as paid by card
        // (a part stamped would be taken as paid when the docket is
        // completed later).
        unstampHeader();
        platform::dialogs().showMessage(EftposText::reversed(part));
        amounts.dAmtPaid = 0;
        cardCharged_ = cashOutPaid_ = amounts.dCashOut = 0;
        amounts.bTranOk = amounts.bAccept = false;
        close(false);
    } else {
        platform::dialogs().showMessage(EftposText::reversalRefused(part));
        amounts.bTranOk = amounts.bAccept = true;
        close(true);
    }
}

void EftposTender::CancelEFTPOS()
{
    if (!timer_->isActive())
        close(amounts.bAccept);
    else if (iEFTPOSProvNo == kDps)
        provider_.tenderCancel();
}

void EftposTender::AdvSmoothButton13Click()
{
    if (timer_->isActive())
        return;
    messagesVisible = true;
    bReprint = true;
    bReprinted = false;
    provider_.tenderLastReceipt();
}

// The screen asks to close; the link is dropped by FormClose when it has
// closed (never inside a provider's own call).
void EftposTender::close(bool accepted)
{
    if (holdClose_)
        return;
    amounts.bAccept = accepted;
    amounts.closed = true;
    // The cash-out given is the one the approved requests took (the field
    // was emptied for a second part, and read again at its send).
    if (accepted && Tender::isCard(amounts.sPayType))
        amounts.dCashOut = cashOutPaid_;
    timer_->stop();
    lockWhileOut();
}

void EftposTender::FormClose()
{
    if (formClosed_)
        return;
    if (!activated_) {
        formClosed_ = true;
        return;
    }
    formClosed_ = true;
    timer_->stop();
    if (bEFTPOSOn)
        provider_.tenderDisconnect();
    provider_.attachTender(nullptr);
    trace_.close();
}

} // namespace brindle::payment

namespace brindle::payment {

double EftposTender::cardAmount()
{
    TenderAmounts& a = amounts;
    const QString& code = a.sPayType;
    if (code == Tender::Eftpos || code == Tender::CreditCard)
        return charged_ ? charged_->card : amount::fieldValue(a.bIsCashOut ? a.CashOutEdit : a.Edit1);
    if (code == Tender::EftCoupon || code == Tender::CashEftpos) {
        const double other = charged_ ? charged_->other : amount::fieldValue(a.Edit1);
        if (code == Tender::CashEftpos && a.dCashPaid == 0 && other != 0)
            a.dCashPaid = other;
        return charged_ ? charged_->card : amount::fieldValue(a.Edit2);
    }
    return 0;
}

qint64 EftposTender::amountPaidCents() const
{
    // What the card was charged: a cash or coupon part beside it never
    // went through the terminal, a cash-out did.
    return Money::cents(cardCharged_);
}

void EftposTender::reprintDone()
{
    bReprint = false;
    bReprinted = true;
}

void EftposTender::cashOutTaken()
{
    // The approval folded the cash-out it took into cashOutPaid_.
    amounts.dTotCashOut = 0;
    amounts.dCashOut = cashOutPaid_;
}

void EftposTender::pinpadChoices(const QString& yes, const QString& no, bool manual)
{
    yesCaption = yes;
    noCaption = no;
    yesVisible = !yes.isEmpty();
    noVisible = !no.isEmpty();
    manualVisible = manual;
    notify();
}

void EftposTender::giveUpPurchase()
{
    trace(QStringLiteral("no reply: gave up"));
    // The provider lets the purchase go: whatever it answers later is never
    // taken for another one.
    provider_.tenderAbandon();
    resultUnknown();
}

void EftposTender::resultUnknown()
{
    notify();
    timer_->stop();
    lockWhileOut();
    i = 0;
    cancelPending = false;
    bReverseTran = false;
    bFailed = true;
    setTerminalMessages(EftposText::ResultUnknown1, EftposText::ResultUnknown2);
    messagesVisible = true;
    failureButtons();
    trace(QStringLiteral("result unknown"));
}

double EftposTender::otherPart() const
{
    // The cash or coupon part goes with the first card part only.
    return Tender::hasTwoAmounts(amounts.sPayType) && c(amounts.dAmtPaid) == 0
               ? toCents(amount::fieldValue(amounts.Edit1))
               : 0;
}

int EftposTender::docketCompany() const
{
    return records_.coyCode();
}

std::optional<EftposTenderHost::DocketTendered> EftposTender::docketTendered(int coyCode, double slipNo) const
{
    try {
        // A docket of another company than the tender's is read in that
        // company's records: docket numbers run per company.
        const std::optional<pos::DocketHeader> h =
            coyCode == payment::kNoCompany || coyCode == records_.coyCode()
                ? records_.header(slipNo)
                : pos::SaleRecords(records_.dataFolder(), coyCode).header(slipNo);
        if (!h)
            return std::nullopt;
        return DocketTendered{Money::cents(h->tendered), h->saleType};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool EftposTender::saleHolds(int coyCode, double slipNo, const QString& saleTag) const
{
    try {
        if (coyCode != payment::kNoCompany && coyCode != records_.coyCode())
            return pos::saleTaggedStoredOrJournalled(pos::SaleRecords(records_.dataFolder(), coyCode), traceFolder_,
                                                     slipNo, saleTag);
        return pos::saleTaggedStoredOrJournalled(records_, traceFolder_, slipNo, saleTag);
    } catch (const std::exception&) {
        return false;
    }
}

qint64 EftposTender::docketCents() const
{
    try {
        return pos::docketTotalCents(records_.lines(dCurrSlipNo));
    } catch (const std::exception&) {
        return 0;
    }
}

void EftposTender::requestNotSent()
{
    charged_.reset();
    lockWhileOut();
}

void EftposTender::adoptCharge(qint64 cardCents, qint64 cashOutCents, qint64 otherCents)
{
    // What the terminal was asked for, its sign kept: a refund approved
    // gave the card money back.
    Charge charge;
    charge.card = Money::dollars(cardCents);
    charge.cashOut = Money::dollars(cashOutCents);
    charge.other = Money::dollars(otherCents);
    charged_ = charge;
    // The cash beside the card is what went with that request, never what
    // this screen's fields say: an approval of 10.00 by card taken on
    // "Cash and EFTPOS" keyed as 4.00 cash and 6.00 card took no cash.
    if (amounts.sPayType == Tender::CashEftpos && c(amounts.dAmtPaid) == 0) {
        amounts.dCashPaid = amounts.dEdit1 = charge.other;
        amounts.Edit1 = f(charge.other);
    }
    lockWhileOut();
    trace(QStringLiteral("earlier request approved: %1 with cash-out %2").arg(f(charge.card), f(charge.cashOut)));
}

void EftposTender::Button17Click()
{
    timer_->stop();
    if (amounts.bTranOk)
        return;
    if (platform::dialogs().ask(EftposText::ManualQuestion, platform::MessageButtons::OkCancel) == platform::Answer::Ok)
        SendManualSig();
    else
        timer_->start();
}

void EftposTender::SendManualSig()
{
    provider_.tenderPinpadButton(QStringLiteral("Manual"));
    timer_->start();
}

void EftposTender::Button18Click()
{
    provider_.tenderPinpadButton(yesCaption.isEmpty() ? QStringLiteral("Yes") : yesCaption);
    pinpadChoices({}, {}, false);
}

void EftposTender::Button19Click()
{
    provider_.tenderPinpadButton(noCaption.isEmpty() ? QStringLiteral("No") : noCaption);
    pinpadChoices({}, {}, false);
}

} // namespace brindle::payment
