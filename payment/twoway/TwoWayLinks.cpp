/*
 * Runs card payments, reversals, reprints and the menu's logon and settlement requests over a
 * serial line. A tender request passes through sendRequest(), which keeps it in the ledger, writes
 * the frame and starts the wait; answers come through onData() and handle(), where a table row
 * turns the terminal's text into screen steps. A declined result is settled at once, while an
 * approved one only marks the transaction complete until a later display takes it. A result names
 * no request, so a new one is held back while another may be out. The menu notes results in the
 * same ledger.
 */
#include "payment/twoway/TwoWayLinks.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

namespace brindle::payment::twoway {

namespace {
const QString kConnectionFailed = QStringLiteral("CONNECTION FAILED.");
const QString kConnectAgain = QStringLiteral("CONNECT AND TRY AGAIN.");

// "Sent  \02L\03O": the reprint request as the trace shows it.
QString reprintTraceLine(const QByteArray& framed)
{
    return QStringLiteral("Sent  ") + traceBytes(framed);
}
} // namespace

// ---------------------------------------------------------------- tender

bool TwoWayTender::configure(const EftposTenderLink& link)
{
    SerialTenderCopy::configure(link);
    // The variant and the held request are in place before the port opens, because arriving
    // messages are read with both.
    variant_ = variantOf(link.bictTerm, link.sEFTPOSId);
    readHeld(HeldRequest::kTwoWay);
    return openPort();
}

// Reports a failed write on the screen itself, so callers only have to undo their own state.
bool TwoWayTender::writeFrame(const QByteArray& bytes)
{
    // Every framed send keeps the poll running; the reply rows stop it.
    host->startPoll();
    if (line_.write(bytes))
        return true;
    host->stopPoll();
    host->trace(QStringLiteral("Failed in SendTwoWayMessage"));
    host->setStatusLine(QStringLiteral("Connection lost. Reconnect and try again."));
    return false;
}

// Sets the give-up time that poll() checks. Each call counts from now, so a resumed wait gets the
// full window again.
void TwoWayTender::openWindow()
{
    windowOpen_ = true;
    windowEnd_ = platform::appClock().now().addMSecs(kTenderParams.windowMs);
}

// The mark is kept before a byte goes out, so a stop in between still leaves a record of a request
// the terminal may have. If it cannot be kept, nothing is sent.
bool TwoWayTender::sendRequest(const QByteArray& body, const HeldRequest& mark)
{
    // Copied now so that a failed write can put the ledger back as it was: the earlier request if
    // there was one, otherwise no entry.
    const std::optional<HeldRequest> before = earlier_;
    if (!keepRequest(mark))
        return false;
    settled();
    host->clearTranComplete();
    openWindow();
    if (!writeFrame(frame(body))) {
        windowOpen_ = false;
        if (before)
            ledger_.write(*before);
        else
            ledger_.remove();
        return false;
    }
    awaitResult();
    // Lets reverse() tell a reversal still out from a purchase still out.
    outKind_ = mark.kind;
    host->setCancelEnabled(false);
    return true;
}

bool TwoWayTender::send(const EftposTenderRequest& r)
{
    bool sent = false;
    // When the earlier request takes over this call, sent carries the answer for the caller and
    // the new request is not sent.
    if (earlierFirst(r, sent))
        return sent;
    if (awaiting_ && host->reversing()) {
        // The reversal this screen sent has no result yet: its result still
        // comes (a result names no request) and answers the reversal, so
        // nothing else goes out.
        resumeWaiting();
        openWindow();
        host->setCancelEnabled(false);
        return true;
    }
    Request request;
    request.amountCents = r.amountCents;
    request.cashOutCents = r.cashOutCents;
    request.refund = r.refund;
    // Without a body nothing is sent and the ledger is not touched.
    const std::optional<QByteArray> body = transactionBody(request);
    if (!body)
        return false;
    return sendRequest(*body, HeldRequest::of(r, QString::fromLatin1(HeldRequest::kTwoWay)));
}

// Writes nothing to the terminal: it only gives the result still to come a fresh window and keeps
// the poll running.
void TwoWayTender::waitOnEarlier()
{
    openWindow();
    host->setCancelEnabled(false);
    host->startPoll();
}

// The amount comes from the held mark, not from the sale now on the screen, and the same mark is
// kept again by sendRequest().
bool TwoWayTender::sendHeldReversal(const HeldRequest& reversal)
{
    Request request;
    request.reversal = true;
    request.paidCents = reversal.chargedCents();
    const std::optional<QByteArray> body = transactionBody(request);
    return body && sendRequest(*body, reversal);
}

// True means a reversal is with the terminal, sent now or earlier; whether it was approved is only
// known when the result comes.
bool TwoWayTender::reverse()
{
    if (awaiting_ && outKind_ == HeldRequest::Kind::Reversal) {
        // The reversal sent before has no result yet: no second one.
        resumeWaiting();
        openWindow();
        return true;
    }
    if (awaiting_ || earlier_) {
        // A purchase still with the terminal: its result would be taken
        // for the reversal's (a result names no request).
        host->trace(QStringLiteral("no reversal while the terminal may have another request"));
        platform::dialogs().beep();
        platform::dialogs().showMessage(QStringLiteral("Could not reverse the last transaction!"));
        return false;
    }
    Request request;
    request.reversal = true;
    // Taken once and used for both the ledger mark and the request, so the two hold the same
    // amount.
    request.paidCents = host->amountPaidCents();
    const HeldRequest mark =
        HeldRequest::reversalOf(host->docketNo(), request.paidCents, QString::fromLatin1(HeldRequest::kTwoWay),
                                host->docketCompany());
    const std::optional<QByteArray> body = transactionBody(request);
    // A body that cannot be built and a request that cannot be sent end in the same message to the
    // cashier.
    if (body && sendRequest(*body, mark))
        return true;
    platform::dialogs().beep();
    platform::dialogs().showMessage(QStringLiteral("Could not reverse the last transaction!"));
    return false;
}

void TwoWayTender::lastReceipt()
{
    if (!line_.isOpen())
        openPort();
    const QByteArray request = frame("L");
    if (writeFrame(request))
        host->trace(reprintTraceLine(request));
}

// Unlike lastReceipt(), this writes straight to the line: it neither opens the port nor starts the
// poll, and puts nothing on the screen if the write fails.
void TwoWayTender::askLastReceipt()
{
    const QByteArray request = frame("L");
    if (line_.write(request))
        host->trace(reprintTraceLine(request));
}

// Recovery has first call on the tick, then a reprint, which has no time limit here and fails only
// when the port is closed. The result is not simply "still waiting": an expired purchase goes to
// unknown() and returns true, an expired reversal returns false.
bool TwoWayTender::poll(bool reprinting)
{
    if (recoveryTick())
        return true;
    if (reprinting) {
        if (line_.isOpen())
            return true;
        host->stopPoll();
        host->setTerminalMessages(kConnectionFailed, kConnectAgain);
        host->reprintFailed();
        return false;
    }
    if (windowOpen_ && platform::appClock().now() > windowEnd_) {
        // Cleared first, so one expiry is acted on once.
        windowOpen_ = false;
        host->stopPoll();
        if (awaiting_ && !host->reversing()) {
            // The terminal may approve the purchase yet, and its result
            // names no request: the result is unknown, "To pinpad" waits on
            // it again, and a result that still comes is this purchase's.
            unknown();
            return true;
        }
        host->setTerminalMessages(kConnectionFailed, kConnectAgain);
        return false;
    }
    return line_.isOpen();
}

// The traced flag affects only the trace line; apply() passes false for results. The tick count
// restarts even if the write then fails.
void TwoWayTender::acknowledge(bool traced)
{
    host->resetTicks();
    // Every framed send keeps the poll running while the screen waits on
    // the terminal; what it says at rest between payments starts nothing.
    if (awaiting_ || host->reprinting())
        host->startPoll();
    if (!line_.write(acknowledgement())) {
        host->trace(QStringLiteral("Failed in SendTwoWayMessage"));
        return;
    }
    if (traced)
        host->trace(QStringLiteral("Sent \\06"));
}

void TwoWayTender::onData()
{
    while (auto r = takeReceived(line_.buffer())) {
        switch (r->kind) {
        case Received::Kind::Ack:
            break;
        // Answered only for the Ict variant, and only when the settings ask for it; otherwise it
        // is passed over.
        case Received::Kind::Nak:
            if (variant_ == Variant::Ict && kTenderParams.nakAnswered)
                line_.write(QByteArray(1, kAck));
            break;
        // A frame whose check fails is refused and its body does not reach handle().
        case Received::Kind::BadCheck:
            host->trace(QStringLiteral("Refused ") + traceBytes(r->raw));
            line_.write(QByteArray(1, kRefusal));
            break;
        case Received::Kind::Message:
            // A message with a good check can still be refused by this scan, and is then not acted
            // on.
            if (refused(r->raw, kTenderParams.refusalScanLimit)) {
                host->trace(QStringLiteral("Refused ") + traceBytes(r->raw));
                line_.write(QByteArray(1, kRefusal));
            } else {
                handle(r->body);
            }
            break;
        }
        // Once the port is closed, the rest of the buffer is left alone.
        if (!line_.isOpen())
            return;
    }
}

void TwoWayTender::handle(const QByteArray& body)
{
    // The rows are matched on exact text, so the body is reduced and respaced first. One that
    // comes out empty is dropped without an answer.
    const QString text = respace(reduce(body), kTenderParams.table);
    if (text.isEmpty())
        return;
    host->trace((host->reprinting() ? QStringLiteral("Message in line 3864 ") : QStringLiteral("Received ln 6060:"))
                + text);
    // Cleared for each message, so a prompt such as TRY AGAIN? does not stay under newer text.
    host->setTerminalLine(2, {});
    switch (text[0].toLatin1()) {
    case 'D': display(text); break;
    case 'T': result(text); break;
    case 'I': {
        // A logon answer: acknowledged, but never taken as the result of a
        // card request.
        const QString m = text.mid(1, 20);
        host->trace(QStringLiteral("Message in  ") + m);
        if (m == QLatin1String("APPROVED"))
            acknowledge(false);
        break;
    }
    case 'L': receipt(text); break;
    default: break;
    }
}

// The order of steps counts: the row's fixed text is written after the terminal's own and replaces
// it on the same line, and the terminal is answered before the flags change.
void TwoWayTender::apply(const Row& row, const QString& m, bool isResult)
{
    if (row.steps & kShowText)
        host->setTerminalLine(1, m);
    if (row.line1)
        host->setTerminalLine(1, QString::fromLatin1(row.line1));
    if (row.steps & kShowTextBelow)
        host->setTerminalLine(2, m);
    if (row.line2)
        host->setTerminalLine(2, QString::fromLatin1(row.line2));
    if (row.steps & kAcknowledge)
        acknowledge(!isResult);
    if (row.steps & kComplete) {
        // The terminal's result supersedes a failure it displayed before.
        host->setTranComplete();
        host->setFailed(false);
    }
    // Tested after kComplete, so a row with both steps ends as failed.
    if (row.steps & kFail)
        host->setFailed(true);
    if (row.steps & kStopPoll)
        host->stopPoll();
    if (row.steps & kEnableCancel)
        host->setCancelEnabled(true);
    if (row.steps & kEnableClear)
        host->setClearEnabled(true);
    if (row.steps & kEnableToPinpad)
        host->enableToPinpad();
    if (row.steps & kDisableAccept)
        host->setAcceptEnabled(false);
    // A failure in a display only sets the flag, and atRest() declines later; a failed result
    // declines here.
    if (isResult && (row.steps & kFail))
        decline();
}

// Rows marked special are carried out here and do not pass through apply(); only ordinary rows do.
void TwoWayTender::display(const QString& text)
{
    const QString m = displayText(text, variant_);
    host->setTerminalLine(1, m);
    host->trace(QStringLiteral("Message in 6641  ") + m);
    const Row& row = displayRow(m, variant_);
    switch (row.special) {
    case Special::AtRest:
        host->trace(QStringLiteral("Message in ln 6783  ") + m);
        atRest();
        return;
    case Special::WsAccepted:
        if (m == QLatin1String("PROCESSING NOW")) {
            acknowledge(true);
        } else if (host->tranComplete()) {
            host->trace(QStringLiteral("Message in ln 6801  ") + m);
            approve();
        }
        return;
    case Special::WsSignature:
        if (m == QLatin1String("SIGN RECEIPT")) {
            host->setSignatureRequired(true);
            host->setTerminalLine(1, QStringLiteral("SIGN RECEIPT"));
            acknowledge(true);
        } else if (host->tranComplete()) {
            host->trace(QStringLiteral("Message in ln 6801  ") + m);
            approve();
        }
        return;
    case Special::Signature:
        // Set both ways: any other text of this row clears the flag. With the completion cleared
        // below, the next display at rest asks SIGNATURE OK? instead of approving, unless the
        // payment has failed.
        host->setSignatureRequired(m == QLatin1String("SIGN RECEIPT"));
        acknowledge(true);
        host->clearTranComplete();
        return;
    case Special::None:
        break;
    }
    apply(row, m, false);
}

// Decides what a terminal back at rest means. Failure is tested before completion, so if both
// flags are set the payment is declined.
void TwoWayTender::atRest()
{
    const bool ws = variant_ == Variant::Wolfstrike;
    acknowledge(true);
    if (host->failed()) {
        host->setTerminalLine(2, QStringLiteral("TRY AGAIN?"));
        host->setClearEnabled(true);
        host->setCancelEnabled(true);
        host->enableToPinpad();
        host->setAcceptEnabled(false);
        host->setAcceptVisible(false);
        host->stopPoll();
        decline();
        return;
    }
    if (host->tranComplete()) {
        approve();
        // Here the approval has been taken before the signature is asked for; the same question
        // further down is put with no approval taken.
        if (ws && host->signatureRequired()) {
            host->setTerminalLine(2, QStringLiteral("SIGNATURE OK?"));
            host->setCancelEnabled(true);
        }
        return;
    }
    // Back at rest with no result: nothing is folded into the tender (the
    // result still to come, or the give-up, decides).
    if (ws)
        acknowledge(true);
    host->setCancelEnabled(true);
    // While a request is out the poll must go on, or the window in poll() could never run out.
    if (awaiting_)
        host->startPoll();
    else
        host->stopPoll();
    if (host->signatureRequired())
        host->setTerminalLine(2, QStringLiteral("SIGNATURE OK?"));
}

void TwoWayTender::result(const QString& text)
{
    const QString m = resultText(text, variant_);
    host->trace(QStringLiteral("Message in line 7250 ") + text.mid(1, 20));
    // A row with neither kComplete nor kFail is not a final result: its steps are applied, but the
    // ledger is left unchanged.
    const Row& row = resultRow(m, variant_);
    host->trace((variant_ == Variant::Wolfstrike ? QStringLiteral("Message in ln 7120  ")
                                                 : QStringLiteral("Message in ln 7200  "))
                + m);
    // A result is noted before it is answered: should the lane stop before
    // it is folded, the next screen settles it (the terminal, answered,
    // does not send it again).
    if ((awaiting_ || earlier_) && (row.steps & (kComplete | kFail)))
        ledger_.noteResult((row.steps & kFail) ? HeldRequest::Result::Declined : HeldRequest::Result::Approved,
                           QString::fromLatin1(HeldRequest::kTwoWay));
    // This settles a decline at once. An approval only sets the completion flag, and atRest() or a
    // display row calls approve() later.
    apply(row, m, true);
}

// The same message serves three cases: a reprint asked for by the cashier, the answer to a
// recovery question, and a receipt during a payment.
void TwoWayTender::receipt(const QString& text)
{
    const QString rest = text.mid(1);
    host->trace(QStringLiteral("Message in  ") + rest);
    if (host->reprinting()) {
        host->setTerminalLine(1, rest + QStringLiteral(" Reprinted"));
        writeFrame(responseFrame());
        host->reprintDone();
        return;
    }
    if (recovering()) {
        // The terminal's last receipt names no docket: it may be an earlier
        // sale's (the request lost on the line before the terminal had it),
        // so whatever it says, the result stays unknown; the receipt is
        // shown for the cashier to check.
        line_.write(responseFrame());
        host->setTerminalLine(1, rest);
        host->trace(QStringLiteral("last receipt names no docket: result unknown"));
        recoveryWithoutResult();
        return;
    }
    // With this variant a receipt during a payment sets the signature flag, which atRest() then
    // turns into the SIGNATURE OK? prompt.
    if (variant_ == Variant::Wolfstrike)
        host->setSignatureRequired(true);
}

void TwoWayTender::approve()
{
    host->stopPoll();
    // Closed before the approval is passed on, so poll() cannot report a timeout for a finished
    // payment.
    windowOpen_ = false;
    resultApproved();
}

// Does not stop the poll; atRest() or the kStopPoll step of the result's row does that beforehand.
void TwoWayTender::decline()
{
    windowOpen_ = false;
    resultDeclined();
}

// ------------------------------------------------------------------ main

TwoWayMain::TwoWayMain(EftposHost& host, EftposProvider& lane) : SerialMainCopy(host, lane)
{
    line_.onData = [this] { onData(); };
}

// Worked out from the lane's state on each call, so changed settings apply to the next message.
Variant TwoWayMain::variant() const
{
    const EftposState& s = host_.eftposState();
    return variantOf(s.bictTerm, s.sEFTPOSId);
}

// All variants but Plain use the Ict figure. ReadTwoWayMessage() picks its tick limit by the same
// test, so the two must be changed together to keep the length of the wait.
int TwoWayMain::pollIntervalMs() const
{
    return variant() == Variant::Plain ? kMainParams.pollMs : kMainParams.pollMsIct;
}

bool TwoWayMain::writeFrame(const QByteArray& bytes)
{
    lane_.startPoll();
    return line_.write(bytes);
}

// The tick count restarts before the port is opened. If the port does not open nothing is written,
// and requestWritten() is told of either failure in the same way.
bool TwoWayMain::request(const QByteArray& body)
{
    host_.eftposState().i = 0;
    return requestWritten(openPort() && writeFrame(frame(body)));
}

bool TwoWayMain::CreateTwoWayInit()
{
    return request("I");
}

// handle() knows an enquiry's answers by bJournal, which is left here as it was found.
void TwoWayMain::TwoWayCheckJournal()
{
    request("P");
}

void TwoWayMain::TwoWayCutover()
{
    // Set before the request goes out, because handle() uses it to tell settlement answers from
    // logon answers.
    host_.eftposState().bCutOver = true;
    request("S");
}

void TwoWayMain::DisconnectFromTwoWay()
{
    line_.close();
    // Messages arriving after this are treated as unasked by onData().
    waiting_ = false;
}

// The count is of silent ticks, not of the whole wait: request() and each acknowledge() set it
// back to 0.
void TwoWayMain::ReadTwoWayMessage()
{
    const int limit = variant() == Variant::Plain ? kMainParams.giveUpTicks : kMainParams.giveUpTicksIct;
    if (++host_.eftposState().i >= limit)
        giveUp();
}

void TwoWayMain::acknowledge()
{
    host_.eftposState().i = 0;
    writeFrame(acknowledgement());
}

// An Ack or Nak matches no branch and is passed over.
void TwoWayMain::onData()
{
    while (auto r = takeReceived(line_.buffer())) {
        if (r->kind == Received::Kind::BadCheck
            || (r->kind == Received::Kind::Message && refused(r->raw, kMainParams.refusalScanLimit))) {
            line_.write(QByteArray(1, kRefusal));
        } else if (r->kind == Received::Kind::Message && !waiting_) {
            // Nothing asked: answered so the terminal goes on, and the menu
            // is left as it is.
            noteHeldResult(r->body);
            // Written directly and not through acknowledge(), which would start the poll with
            // nothing to wait for.
            line_.write(acknowledgement());
        } else if (r->kind == Received::Kind::Message) {
            handle(r->body);
        }
        if (!line_.isOpen())
            return;
    }
}

void TwoWayMain::noteHeldResult(const QByteArray& body)
{
    // The result of a request a tender screen left with the terminal: the
    // menu answers it, so the terminal will not send it again; the mark
    // keeps it for the next tender screen.
    const QString text = respace(reduce(body), kTenderParams.table);
    // Only results matter to the ledger; displays, logon answers and settlement answers stop here.
    if (!text.startsWith(QLatin1Char('T')))
        return;
    // Read with the tender's table and rows, so the menu judges a result as the tender screen
    // would.
    const Row& row = resultRow(resultText(text, variant()), variant());
    if (!(row.steps & (kFail | kComplete)))
        return;
    HeldRequestFile(platform::paths().programDir())
        .noteResult((row.steps & kFail) ? HeldRequest::Result::Declined : HeldRequest::Result::Approved,
                    QString::fromLatin1(HeldRequest::kTwoWay));
}

void TwoWayMain::handle(const QByteArray& body)
{
    EftposState& s = host_.eftposState();
    const QString text = respace(reduce(body), kMainParams.table);
    if (text.isEmpty())
        return;
    const QString m = text.mid(1, 20);
    const bool report = s.bJournal || s.bCutOver;
    // Comes before the answers below, so the result is noted before the terminal is told it was
    // received.
    noteHeldResult(body);
    switch (text[0].toLatin1()) {
    case 'D':
        host_.setStatusText(QStringLiteral("Connecting : ") + m);
        // Any display but the two texts of a terminal at rest is progress: it is shown and
        // answered, and the wait goes on.
        if (m != QLatin1String("PAYMARK EFTPOS") && m != QLatin1String("EFTPOS")) {
            acknowledge();
            return;
        }
        // Must come before stopPoll(): acknowledge() starts the poll through writeFrame(), so the
        // other order would leave it running.
        acknowledge();
        lane_.stopPoll();
        // The reports are tested before the logon, so the end of an enquiry or cutover is not
        // announced as a new connection.
        if (s.bJournal) {
            host_.setStatusText(QStringLiteral("Settlement enquiry complete."));
        } else if (s.bCutOver) {
            // The progress text above has just replaced the settlement result on the screen, so
            // the copy saved by the S answer is put back.
            host_.setStatusText(s.sResultTxt.isEmpty() ? QStringLiteral("Connecting : ") + m : s.sResultTxt);
        } else if (m == QLatin1String("PAYMARK EFTPOS")) {
            host_.setStatusText(QStringLiteral("Connection to Paymark successful."));
            host_.setEftposButton(EftposHost::Button::Balances, true, true);
            host_.setEftposCaption(EftposHost::Button::Balances, QStringLiteral("Settlement Enq."));
            host_.setEftposButton(EftposHost::Button::Cutover, true, true);
            host_.setEftposCaption(EftposHost::Button::Cutover, QStringLiteral("Settlement cutover"));
            host_.enableCashRegister();
            s.bEftposOn = true;
        } else {
            host_.setStatusText(QStringLiteral("Connection to EFTPOS (ANZ) successful."));
        }
        endWait();
        return;
    case 'I':
        // Stops the poll without calling endWait(); that is left to the display at rest.
        if (m == QLatin1String("APPROVED")) {
            host_.setStatusText(QStringLiteral("Connection established - status -  ") + m);
            acknowledge();
            lane_.stopPoll();
            host_.enableCashRegister();
        } else {
            acknowledge();
        }
        return;
    case 'S':
        if (report) {
            // During a report only an approved settlement is saved, shown and answered; other S
            // texts return with nothing done.
            if (m == QLatin1String("APPROVED")) {
                s.sResultTxt = QStringLiteral("Settlement - status -  ") + m;
                host_.setStatusText(s.sResultTxt);
                acknowledge();
            }
            return;
        }
        break;
    default:
        // During an enquiry the remaining letters get no answer; at other times they are
        // acknowledged below.
        if (s.bJournal)
            return;
        break;
    }
    // Reached by an S outside a report and by other letters outside an enquiry: answered, with the
    // status text left as it is.
    acknowledge();
}

} // namespace brindle::payment::twoway
