/*
 * Speaks to the DPS client over a TcpLink in two roles, the tender screen and the main screen. In
 * both, onData() takes whole messages out of the link's buffer and parses them. DpsTender passes
 * each readable one through handle() to result() or display(); a final result must get past
 * forThisDocket() before it touches the tender, and awaiting_ is cleared as it is taken so that a
 * repeat is only shown. DpsMain matches answers to the wait in progress (logon, enquiry or
 * cutover), and tick counts end a wait that gets no answer.
 */
#include "payment/dps/DpsLinks.h"

#include "platform/Dialogs.h"

#include <QHash>

namespace brindle::payment::dps {

namespace {



// The decline rows of the response table: the first line (empty: the
// result text stays), the second line, and whether "To pinpad" is offered
// again.
struct DeclineRow {
    const char* line1;
    const char* line2;
    bool retry;
};

// Built on the first call and shared after that; the key is the reply's reCo, matched exactly.
const QHash<QString, DeclineRow>& declineRows()
{
    static const QHash<QString, DeclineRow> rows = [] {
        QHash<QString, DeclineRow> r;
        r.insert("Z2", {nullptr, "Terminal is busy!", false});
        r.insert("Z6", {nullptr, "Terminal is busy!", false});
        r.insert("76", {"CARD DECLINED", "Try again?", true});
        r.insert("VB", {"Timeout", "Please try again.", true});
        r.insert("V8", {"Max authorisation exceeded", "Try another card?", true});
        r.insert("U9", {"Timeout", "Host not responding. Check with DPS", true});
        r.insert("WX", {"Daily limit exceeded", "Try another card.", true});
        r.insert("14", {nullptr, "Not a valid card no.", true});
        r.insert("F1", {nullptr, "Offline limit reached.", true});
        r.insert("F5", {nullptr, "Only one transaction per card.", true});
        r.insert("B2", {nullptr, "Please use another card.", true});
        for (const char* c : {"A1", "AU", "ZC", "V6"})
            r.insert(c, {"CANNOT READ CARD", "Try again? Or swap card.", true});
        // Both lines null: the result's own text stays as the first line and the second is empty.
        r.insert("55", {nullptr, nullptr, true});
        r.insert("WF", {"Not allowed in offline mode.", "Check if cash out was requested.", true});
        r.insert("ZD", {"PINPAD IS OFFLINE", "Check connections", true});
        for (const char* c : {"AO", "AQ", "AR", "AP", "VW"})
            r.insert(c, {"TRANS CANCELLED", "Try again?", true});
        r.insert("Z9", {nullptr, nullptr, true});
        return r;
    }();
    return rows;
}

// Null, not an empty string, is what selects the fallback.
QString lineOf(const char* text, const QString& otherwise)
{
    return text ? QString::fromLatin1(text) : otherwise;
}

} // namespace

// ---------------------------------------------------------------- tender

bool DpsTender::configure(const EftposTenderLink& link)
{
    id_ = link.sMerchId;
    openLedger(link);
    const auto a = readConfig(link.sLocStr);
    if (!a)
        return false;
    address_ = *a;
    return true;
}

// True means only that connecting has begun. TcpTenderCopy::onLost() uses this too, to reconnect
// for its query.
bool DpsTender::connect()
{
    return link_.open(address_.address, quint16(address_.port), kTenderParams.connectTimeoutMs);
}

bool DpsTender::write(const QByteArray& request)
{
    // The link is opened on demand. The result of connect() needs no test here: without a socket
    // link_.write() returns false, and while connecting the bytes are queued.
    if (!link_.isConnected() && !link_.isConnecting())
        connect();
    host->trace(QString::fromUtf8(request));
    return link_.write(request);
}

bool DpsTender::send(const EftposTenderRequest& request)
{
    host->pinpadChoices({}, {}, false);
    // The sign is dropped because the kind of message, not the amount, tells a refund from a
    // purchase. Cash out is tested first and taken out of the purchase part: 50.00 with 20.00 cash
    // out goes as 30.00 plus 20.00.
    const double amount = std::abs(request.amount);
    QByteArray message;
    if (request.cashOut > 0)
        message = purchaseCashOut(id_, request.slipNo, amount - request.cashOut, request.cashOut);
    else if (!request.refund)
        message = purchase(id_, request.slipNo, amount);
    else
        message = refund(id_, request.slipNo, amount);   // every card refund is sent
    // Asked before anything is written. Whatever is not Send ends here with nothing sent, and the
    // caller gets true just for Stopped.
    if (const Admit a = admit(request, HeldRequest::kDps); a != Admit::Send)
        return a == Admit::Stopped;
    docketOf(request.slipNo, request.tenderedCents);
    askedLast_ = heldReversal_ = false;
    // Clears the wait and any recovery of the request before, so the new one starts afresh;
    // awaitResult() follows only once the bytes are accepted by the link.
    settled();
    if (!write(message)) {
        // Nothing was handed to the link, so no held request may stay behind for it.
        releaseHeld();
        return false;
    }
    awaitResult();
    return true;
}

// Gives back all that the host counts as paid, as a refund on the docket last set by docketOf();
// 1250 cents go out as 12.50. The reversal must be kept in the ledger first: if that fails,
// nothing is sent. The answer comes through result() or declined(), which see host->reversing()
// and report it with reversalResult().
bool DpsTender::reverse()
{
    askedLast_ = false;
    settled();
    if (!keepRequest(HeldRequest::reversalOf(lastSlip_, host->amountPaidCents(), QString::fromLatin1(HeldRequest::kDps),
                                                host->docketCompany())))
        return false;
    if (!write(refund(id_, lastSlip_, double(host->amountPaidCents()) / 100.0))) {
        releaseHeld();
        return false;
    }
    awaitResult();
    return true;
}

// Only presses the client's button. awaiting_ is left alone, so the tender stays open until a
// reply settles it.
void DpsTender::cancel()
{
    write(button(id_, QStringLiteral("Cancel")));
    host->startPoll();
}

// Does not call awaitResult(): by itself the answer is shown and not folded into the tender.
// checkIncompleteSig() sets the wait before calling this, and then the same answer can settle the
// docket.
void DpsTender::lastReceipt()
{
    host->setTerminalMessages({}, {});
    host->startPoll();
    write(dps::lastReceipt(id_));
    host->enableToPinpad();
}

void DpsTender::checkIncompleteSig()
{
    // The docket's signature check did not finish: its result is the one
    // the client gives for the last transaction, when that names this
    // docket.
    const std::optional<EftposTenderHost::DocketTendered> tendered =
        host->docketTendered(host->docketCompany(), host->docketNo());
    docketOf(host->docketNo(), tendered ? std::optional<qint64>(tendered->cents) : std::nullopt);
    awaitResult();
    // Marks the coming answer as a last transaction, so forThisDocket() refuses one that carries
    // no TxnRef.
    askedLast_ = true;
    lastReceipt();
    // Its answer may be this docket's payment: no purchase before it.
    host->disableToPinpad();
}

// Slip numbers are doubles, hence the comparison after rounding. The two flags remember earlier
// results of the same docket: a second try on 1042 after a decline keeps docketDeclined_, while
// moving to 1043 clears both. The tendered amount is looked at after that reset, or its mark would
// be wiped.
void DpsTender::docketOf(double slipNo, std::optional<qint64> tenderedCents)
{
    if (qRound64(slipNo) != qRound64(lastSlip_))
        docketApproved_ = docketDeclined_ = false;
    lastSlip_ = slipNo;
    // Paid in part already: by a card approval, perhaps through this client.
    if (tenderedCents && *tenderedCents != 0)
        docketApproved_ = true;
}

// Tells whether a final result may settle the docket in hand. An answer to an ordinary request
// passes when its TxnRef is empty or matches. A last transaction must match, and must not be
// confusable with an earlier request: if 1042 was declined, tried again and the link was lost, a
// recovered "declined" for 1042 could be the first try, so it is refused, while "approved" is
// accepted if no approval came before.
bool DpsTender::forThisDocket(const Reply& r, bool approval)
{
    // Fifteen digits keep a whole slip number free of exponent and decimals: 1042.0 becomes
    // "1042".
    const QString mine = QString::number(lastSlip_, 'g', 15);
    const bool lastTransaction = askedLast_ || recovering();
    if (!lastTransaction && (r.txnRef.isEmpty() || r.txnRef == mine))
        return true;
    if (r.txnRef == mine) {
        // The client's last transaction names the docket, and so did every
        // request of it: one of them with the same result may be what the
        // client reports (the request in hand never reached it, or is still
        // on the pinpad).
        const bool earlierAlike = approval ? docketApproved_ : docketDeclined_;
        // The signature check answers the request the ledger holds for this
        // docket; a request held for another docket went out after it.
        const bool heldElsewhere = askedLast_ && earlier_
                                   && (earlier_->damaged || earlier_->provider != QLatin1String(HeldRequest::kDps)
                                       || !earlier_->forDocket(host->docketCompany(), lastSlip_));
        if (!earlierAlike && !heldElsewhere)
            return true;
        host->trace(earlierAlike ? QStringLiteral("last transaction of docket %1: an earlier request of it was %2 too")
                                       .arg(mine, approval ? QStringLiteral("approved") : QStringLiteral("declined"))
                                 : QStringLiteral("last transaction of docket %1: the lane holds ").arg(mine)
                                       + earlier_->describe());
    } else {
        // Another docket's result, or a last transaction that names none: it
        // may be the previous customer's, never this docket's payment.
        host->trace(QStringLiteral("result for TxnRef '%1', not this docket's %2").arg(r.txnRef, mine));
    }
    // A refused last transaction ends the wait as unknown, since the query has had its answer. A
    // stray result during an ordinary request returns false with awaiting_ still set, so the right
    // answer can still come.
    if (lastTransaction) {
        askedLast_ = false;
        if (host->reprinting())
            host->reprintFailed();
        unknown();
    }
    return false;
}

void DpsTender::pinpadButton(const QString& which)
{
    write(button(id_, which));
    host->pinpadChoices({}, {}, false);
    if (which == QLatin1String("Manual"))
        host->startPoll();
}

// Sent by TcpTenderCopy::onLost() after a reconnect; recovering() then makes forThisDocket() treat
// the answer as a last transaction.
QByteArray DpsTender::lastTransactionQuery() const
{
    return dps::lastReceipt(id_);
}

void DpsTender::onData()
{
    // One arrival can carry several messages or part of one, so the loop runs until no whole
    // message is left. An unreadable one is skipped without settling anything.
    while (auto doc = takeMessage(link_.buffer())) {
        host->trace(QString::fromUtf8(*doc));
        const Reply r = parseReply(*doc);
        if (!r.valid) {
            host->trace(QStringLiteral("reply not readable: dropped"));
            continue;
        }
        handle(r);
    }
}

void DpsTender::handle(const Reply& r)
{
    if (host->reprinting() && !r.success.isEmpty()) {
        host->setTerminalMessages(QStringLiteral("Receipt reprinted."), {});
        host->reprintDone();
        // While a result is awaited the poll goes on, because poll() also counts the recovery's
        // ticks.
        if (!awaiting_)
            host->stopPoll();
    }
    if (r.hasResponseText)
        result(r);
    else
        display(r);
}

// Sorts a reply with response text into approval, interim state or decline. Interim texts return
// with awaiting_ still set; approval and decline settle it. The order within an approval matters:
// docket check, settling, then a held reversal, then the host's own reversal, and the tender's
// amounts last.
void DpsTender::result(const Reply& r)
{
    host->resetTicks();
    const QString shown = r.reCo.isEmpty() ? r.responseText : QStringLiteral("(%1) %2").arg(r.reCo, r.responseText);
    host->setTerminalMessages(shown, {});
    if (!awaiting_) {
        // Nothing is awaited (a last receipt, or an answer already taken):
        // shown, never folded into the tender again.
        if (!host->reprinting())
            host->stopPoll();
        return;
    }
    host->setCancelEnabled(true);
    const QString& text = r.responseText;
    if (approved(r) || text == QLatin1String("SIG ACCEPTED")) {
        if (!forThisDocket(r, true))
            return;
        // Copied before the flag is cleared: it decides further down whether the approval belongs
        // to the held request.
        const bool signatureAnswer = askedLast_;
        askedLast_ = false;
        docketApproved_ = true;
        host->setCancelEnabled(false);
        // Settled before any folding, so a repeated approval meets the awaiting_ test above and
        // cannot be counted twice.
        settled();
        host->stopPoll();
        host->pinpadChoices({}, {}, false);
        if (heldReversal_) {
            heldReversalResult(true);
            return;
        }
        if (host->reversing()) {
            releaseHeld();
            host->reversalResult(true);
            return;
        }
        host->setTerminalMessages(text, {});
        // False means the approval was not for this tender as it stands; adoptHeldSignature() has
        // then dealt with the screen, and nothing is folded.
        if (signatureAnswer && earlier_ && !adoptHeldSignature())
            return;
        // Read only now, because adoptHeldSignature() may have changed the charge through
        // adoptCharge().
        const double amount = host->cardAmount();
        foldThenRelease([&] {
            host->ResetAmounts(amount, true);
            host->cashOutTaken();
        });
        return;
    }
    // From here to the decline, each text is a stage of a transaction still running: none of them
    // calls settled().
    if (text == QLatin1String("SIGNATURE REQD")) {
        signatureQuestion();
        return;
    }
    if (text == QLatin1String("BUSY")) {
        host->setTerminalMessages(QStringLiteral("Please wait ... busy."), {});
        return;
    }
    if (text == QLatin1String("SIGNATURE OK Y/N?") || text == QLatin1String("SIGN RECEIPT")) {
        host->setSignatureRequired(host->SetReceiptSigStamp());
        host->setCancelEnabled(false);
        return;
    }
    if (text == QLatin1String("PRESENT/INSERT")) {
        host->setTerminalMessages(QStringLiteral("PRESENT/INSERT OR SWIPE CARD"), {});
        return;
    }
    // Any text not matched above counts as a final decline. A new interim text has to be handled
    // before this line, or it would end the tender while the card is still being processed.
    declined(r);
}

// Mirrors the approval: docket check, settling, then the reversals, and the tender's amounts last.
// A refused docket check leaves all of that untouched.
void DpsTender::declined(const Reply& r)
{
    if (!forThisDocket(r, false))
        return;
    askedLast_ = false;
    docketDeclined_ = true;
    settled();
    host->stopPoll();
    host->pinpadChoices({}, {}, false);
    if (heldReversal_) {
        heldReversalResult(false);
        return;
    }
    if (host->reversing()) {
        releaseHeld();
        host->reversalResult(false);
        return;
    }
    const QString shown = r.reCo.isEmpty() ? r.responseText : QStringLiteral("(%1) %2").arg(r.reCo, r.responseText);
    QString line1 = shown, line2;
    const auto& rows = declineRows();
    const auto row = rows.constFind(r.reCo);
    // The code wins over the text. "76" shows "CARD DECLINED" and "Try again?"; "14" keeps "(14) "
    // and the response text on the first line, with "Not a valid card no." below.
    if (row != rows.constEnd()) {
        line1 = lineOf(row->line1, shown);
        line2 = lineOf(row->line2, QString());
    } else if (r.responseText == QLatin1String("TRANS CANCELLED")) {
        line1 = QStringLiteral("TRANS CANCELLED");
        line2 = QStringLiteral("Try again?");
    }
    host->setTerminalMessages(line1, line2);
    foldThenRelease([this] { host->ResetAmounts(host->cardAmount(), false); });
    host->enableToPinpad();
}

// Settles the held request that a signature check found approved. True only when the charge
// belongs to this tender, and result() then folds it; in the other cases the cashier is told and
// result() stops.
bool DpsTender::adoptHeldSignature()
{
    // A copy, because the steps below release or replace earlier_ while the messages still need
    // the request.
    const HeldRequest held = *earlier_;
    const HeldSettling settling = settleHeld(held, true, tenderNow(), true);
    host->trace(held.describe() + QStringLiteral(": approved"));
    switch (settling.step) {
    case HeldSettling::Step::ThisTender:
        // Folded at what the terminal was asked for, not at what this
        // screen's fields hold.
        host->adoptCharge(settling.cardCents, settling.cashOutCents, held.otherCents);
        return true;
    case HeldSettling::Step::ReversalDone:
        releaseHeld();
        platform::dialogs().showMessage(HeldText::reversed(held));
        break;
    case HeldSettling::Step::Reverse: {
        // Approved for the docket as it was: not this tender's, given back.
        platform::dialogs().showMessage(HeldText::approvedLate(held));
        const HeldRequest reversal =
            HeldRequest::reversalOf(held.slipNo, held.chargedCents(), QString::fromLatin1(HeldRequest::kDps),
                                    held.coyCode);
        // Kept before it is written, as in reverse(). A held charge of 2500 cents goes back as
        // 25.00 on the held docket's own slip number.
        if (keepRequest(reversal) && write(refund(id_, held.slipNo, double(held.chargedCents()) / 100.0))) {
            earlier_ = reversal;
            // Sends the next final answer to heldReversalResult() instead of the tender. result()
            // has already settled the wait and stopped the poll, so both are started again here.
            heldReversal_ = true;
            awaitResult();
            host->setTerminalMessages(HeldText::waitingOn(reversal), QStringLiteral("Please wait....."));
            host->startPoll();
            // Leaves before the shared ending below, which would offer the pinpad again while this
            // refund is still running.
            return false;
        }
        releaseHeld();
        platform::dialogs().showMessage(HeldText::cannotReverse(held));
        break;
    }
    case HeldSettling::Step::Released:
    case HeldSettling::Step::KeptCharged:
        // A refund approved for the docket as it was: it stays refunded,
        // and the cashier is told.
        releaseHeld();
        platform::dialogs().showMessage(HeldText::keptCharged(held));
        break;
    }
    host->setTerminalMessages({}, {});
    host->setCancelEnabled(true);
    host->enableToPinpad();
    return false;
}

// Both outcomes end alike: the ledger entry is released and the pinpad offered again, with this
// tender's amounts untouched. The request is copied first, since the message is made after
// releaseHeld().
void DpsTender::heldReversalResult(bool reversed)
{
    const HeldRequest reversal = earlier_ ? *earlier_ : HeldRequest{};
    heldReversal_ = false;
    releaseHeld();
    platform::dialogs().showMessage(reversed ? HeldText::reversed(reversal) : HeldText::reversalRefused(reversal));
    host->setTerminalMessages({}, {});
    host->setCancelEnabled(true);
    host->enableToPinpad();
}

// The wait stays open: pinpadButton() sends the choice, and the result arrives as a later reply.
void DpsTender::signatureQuestion()
{
    host->setSignatureRequired(true);
    host->pinpadChoices(QStringLiteral("Yes"), QStringLiteral("No"), false);
    host->setSignatureRequired(host->SetReceiptSigStamp());
    host->setCancelEnabled(false);
}

void DpsTender::display(const Reply& r)
{
    const QString& t = r.text1;
    if (t.isEmpty() && r.text2.isEmpty()) {
        // A reply without any text matters only as the end of a reprint; during a wait it is
        // ignored.
        if (r.success == QLatin1String("1") && !awaiting_) {
            host->setTerminalMessages(QStringLiteral("Last receipt reprinted"), {});
            host->stopPoll();
        }
        return;
    }
    // An acceptance sent as display text is rebuilt as a result, so it goes through result() and
    // its docket check like any other. With nothing awaited it is merely shown.
    if ((t == QLatin1String("ACCEPTED") || t == QLatin1String("SUCCESS")) && awaiting_) {
        Reply asResult = r;
        asResult.hasResponseText = true;
        asResult.responseText = QStringLiteral("ACCEPTED");
        result(asResult);
        return;
    }
    QString line1 = t;
    // Cancel is allowed by default and taken away below for processing and signature stages.
    host->setCancelEnabled(true);
    if (t == QLatin1String("PROCESSING NOW")) {
        host->setCancelEnabled(false);
    } else if (t == QLatin1String("PLEASE ENTER CARD NUMBER")) {
        line1 = QStringLiteral("ENTER CARD NO.");
    } else if (t == QLatin1String("CSC ON CARD")) {
        line1 = QStringLiteral("CSC ON CARD Y/N");
    } else if (t == QLatin1String("ENTER CARD CVC")) {
        line1 = QStringLiteral("PLEASE ENTER CVC");
    } else if (t == QLatin1String("PRESENT/INSERT")) {
        line1 = QStringLiteral("PRESENT/INSERT OR SWIPE CARD");
    } else if (t == QLatin1String("SIGNATURE REQD")) {
        host->setSignatureRequired(true);
        host->setCancelEnabled(false);
    } else if (t == QLatin1String("TRANS CANCELLED") || t == QLatin1String("TRANS. CANCELLED")) {
        line1 = QStringLiteral("TRANS CANCELLED");
    } else if (t == QLatin1String("SIGNATURE OK Y/N?") || t == QLatin1String("SIGN RECEIPT")) {
        host->setSignatureRequired(host->SetReceiptSigStamp());
        host->setCancelEnabled(false);
    } else if (t == QLatin1String("SIG ACCEPTED")) {
        host->setCancelEnabled(false);
    }
    QString line2 = r.text2;
    // Display text does not settle the tender: after a cancellation on the pinpad, the result
    // itself is still to come.
    if (line2.isEmpty() && (t == QLatin1String("TRANS CANCELLED") || t == QLatin1String("TRANS. CANCELLED")))
        line2 = QStringLiteral("Please wait");
    host->setTerminalMessages(line1, line2);
    if (r.button1 == QLatin1String("Yes"))
        host->pinpadChoices(r.button1, r.button2, false);
    else if (r.button2 == QLatin1String("Manual"))
        host->pinpadChoices({}, {}, true);
}

// ------------------------------------------------------------------ main

DpsMain::DpsMain(EftposHost& host, EftposProvider& lane) : host_(host), lane_(lane)
{
    link_.onData = [this] { onData(); };
    link_.onLost = [this](const QString& why) { onLost(why); };
}

// Replaces the old address even when reading fails; ensureLink() then cannot open a new link until
// a later call succeeds.
bool DpsMain::GetDPSConfig(const QString& location)
{
    address_ = readConfig(location);
    return address_.has_value();
}

// True covers a link still connecting, whose requests are queued; it does not mean that the client
// has answered.
bool DpsMain::ensureLink()
{
    if (link_.isConnected() || link_.isConnecting())
        return true;
    return address_ && link_.open(address_->address, quint16(address_->port), kMainParams.connectTimeoutMs);
}

bool DpsMain::CheckDPSConnection()
{
    return ensureLink();
}

// On failure it stops the poll and sets the status text, but leaves the wait flags to the caller,
// who knows which one was raised.
bool DpsMain::sendRequest(const QByteArray& request)
{
    if (ensureLink() && link_.write(request))
        return true;
    lane_.stopPoll();
    host_.setStatusText(QStringLiteral("DPS Payment Express is offline."));
    return false;
}

bool DpsMain::LogonDPS(const QString& merchId)
{
    id_ = merchId;
    EftposState& s = host_.eftposState();
    s.i = 0;
    usable_ = false;
    // Raised before sending, so that a loss during the attempt is handled by onLost() as a failed
    // logon. True from here means only that the request was queued; logonAnswer(), onLost() or
    // DPSTimerElapsed() ends the wait.
    logonPending_ = true;
    s.bLoggingOn = true;
    if (!sendRequest(logon(id_))) {
        logonPending_ = s.bLoggingOn = false;
        host_.enableCashRegister();
        return false;
    }
    if (!lane_.pollActive())
        lane_.startPoll();
    return true;
}

// Nothing here raises bJournal, yet onData() and DPSCheckJournal() recognise the enquiry by it, so
// it is for the caller to set. A failed send takes it down.
void DpsMain::SendSettlementEnquiry(const QDate& date)
{
    host_.eftposState().i = 0;
    host_.eftposState().sResultTxt.clear();
    if (sendRequest(enquiry(id_, date)))
        lane_.startPoll();
    else
        host_.eftposState().bJournal = false;
}

void DpsMain::SendSettlementCutover()
{
    EftposState& s = host_.eftposState();
    s.i = 0;
    s.sResultTxt.clear();
    if (!sendRequest(cutover(id_)))
        return;
    // Raised only after a successful send, so a failure leaves no cutover wait to undo.
    s.bCutOver = true;
    lane_.startPoll();
}

void DpsMain::DisconnectFromDPS()
{
    link_.close();
    // close() brings no onLost, so the pending logon has to be dropped here.
    logonPending_ = false;
}

// Ends whichever wait was running. An idle link goes without a message, and ensureLink() opens a
// new one for the next request.
void DpsMain::onLost(const QString&)
{
    EftposState& s = host_.eftposState();
    if (logonPending_) {
        logonPending_ = s.bLoggingOn = false;
        lane_.stopPoll();
        platform::dialogs().beep();
        platform::dialogs().beep();
        s.bEftposOn = false;
        host_.setStatusText(QStringLiteral("Connection not possible.  Check connections."));
        host_.enableCashRegister();
    } else if (s.bJournal || s.bCutOver) {
        s.bJournal = s.bCutOver = false;
        lane_.stopPoll();
        host_.setStatusText(QStringLiteral("DPS Payment Express is offline."));
    }
}

void DpsMain::onData()
{
    EftposState& s = host_.eftposState();
    while (auto doc = takeMessage(link_.buffer())) {
        const Reply r = parseReply(*doc);
        if (!r.valid)
            continue;   // garbled: the wait goes on to its give-up
        // Tested again for each message, as the one before may have ended the wait. A report takes
        // precedence over a logon, and a message that nobody waits for is dropped.
        if (s.bJournal || s.bCutOver) {
            // The client prints the report itself; its answer ends the wait.
            if (r.hasResponseText)
                s.sResultTxt = r.responseText;
            const bool ended = r.hasResponseText || r.text1 == QLatin1String("CANNOT COMPLETE DECLINED");
            if (ended) {
                s.bJournal = s.bCutOver = false;
                lane_.stopPoll();
            }
        } else if (logonPending_) {
            logonAnswer(r);
        }
    }
}

void DpsMain::logonAnswer(const Reply& r)
{
    // Display messages are passed over: only response text can decide a logon.
    if (!r.hasResponseText)
        return;
    EftposState& s = host_.eftposState();
    s.sResultTxt = r.responseText;
    const QString& t = r.responseText;
    QString failure;
    if (t == QLatin1String("ACCEPTED") || t == QLatin1String("Transaction Completed")) {
        usable_ = true;
    } else if (t == QLatin1String("PINPAD OFFLINE")) {
        failure = QStringLiteral("Pinpad offline. Please contact DPS Payment Express or reconnect.");
    } else if (t == QLatin1String("TRANSMISSION ERROR")) {
        failure = QStringLiteral("Connection to DPS Express could not be made. Contact their help desk");
    } else if (t == QLatin1String("BUSY")) {
        failure = QStringLiteral("Pinpad is busy.  You need to complete/cancel an interrupted sig req+ 'd transaction.");
    } else {
        // Another answer: the wait goes on to its give-up.
        host_.enableCashRegister();
        return;
    }
    // Reached only by an answer that decides the logon. usable_ was cleared by LogonDPS(), so it
    // is true here just for an acceptance.
    logonPending_ = s.bLoggingOn = false;
    lane_.stopPoll();
    s.bEftposOn = usable_;
    if (usable_) {
        host_.setStatusText(QStringLiteral("DPS - Payment Express logon successful."));
        host_.setEftposButton(EftposHost::Button::Balances, true, true);
        host_.setEftposButton(EftposHost::Button::Cutover, true, true);
    } else {
        host_.setStatusText(failure);
    }
    host_.enableCashRegister();
}

void DpsMain::DPSTimerElapsed()
{
    if (!logonPending_)
        return;
    EftposState& s = host_.eftposState();
    // Counts from the 0 set by LogonDPS(). Were logonTicks 3, ticks 1 and 2 would show the waiting
    // text and tick 3 would give up.
    if (++s.i < kMainParams.logonTicks) {
        host_.setStatusText(QStringLiteral("Connecting to DPS Payment Express - please wait."));
        return;
    }
    logonPending_ = s.bLoggingOn = false;
    s.bEftposOn = false;
    lane_.stopPoll();
    host_.setStatusText(QStringLiteral("Could not connect.  Contact DPS Payment Express."));
    host_.enableCashRegister();
}

// Ends a report wait that has run too long. It reads s.i without counting it, so the caller must
// advance it; a wait still holds when s.i equals its limit and ends one above. Cutover is tested
// first, so its limit applies when both flags are up.
void DpsMain::DPSCheckJournal()
{
    EftposState& s = host_.eftposState();
    if (s.bCutOver) {
        if (s.i > kMainParams.cutoverTicks) {
            lane_.stopPoll();
            s.bCutOver = false;
        }
    } else if (s.bJournal && s.i > kMainParams.enquiryTicks) {
        lane_.stopPoll();
        s.bJournal = false;
    }
}

} // namespace brindle::payment::dps
