/*
 * Drives card requests and main menu requests to a terminal over TCP, and turns the frames that
 * come back into screen messages, printed receipts and tender results. On the tender side a
 * request is first held in the ledger, then written, then awaited; an incoming frame is dispatched
 * on its first byte and may approve, decline or leave the result unknown. On the menu side a logon
 * answer leads to dialog settings, then to a last transaction query and perhaps a reprint, with
 * one tick counter guarding the current wait. Both sides read fixed character positions out of the
 * frame body.
 */
#include "payment/nitro/NitroLinks.h"

#include "payment/TerminalReceipt.h"
#include "payment/nitro/NitroProtocol.h"
#include "platform/FolderEntry.h"
#include "platform/Paths.h"


namespace brindle::payment::nitro {

namespace {

// The configuration's host; empty when the file is missing or not a plain
// file (a pipe in its place is not waited on).
QString configHost(const QString& location)
{
    const auto xml = platform::readPlainFile(platform::paths().mapWindowsPath(location), 1 << 20);
    return xml ? hostAddress(*xml) : QString();
}

// The merchant id setting holds the TCP port for this link. Text that is not a number, or a value
// outside 1 to 65535, gives 0, which the callers treat as not configured.
quint16 portOf(const QString& merchId)
{
    bool ok = false;
    const int port = merchId.trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : 0;
}

// The decline rows: first line (empty: the terminal's text) and second.
struct DeclineRow {
    const char* code;
    const char* line1;
    const char* line2;
};
// Looked up by the two-character result code. A null first line keeps the terminal's own text and
// a null second keeps the line chosen before the lookup: "55" shows the terminal's text over "TRY
// AGAIN?", while "XG" replaces the first line only.
const DeclineRow kDeclines[] = {
    {"XG", "Transaction not supported", nullptr}, {"T5", "Signature declined.", "Check terminal?"},
    {"40", "Processing error.", "Check terminal?"}, {"86", "Card declined.", "Check terminal?"},
    {"98", "Re-enter transaction.", nullptr},      {"Q6", nullptr, "SIG DECLINED"},
    {"55", nullptr, "TRY AGAIN?"},                 {"TM", nullptr, "TRY AGAIN?"},
    {"12", nullptr, "TRY AGAIN?"},
};

} // namespace

// ---------------------------------------------------------------- tender

bool NitroTender::configure(const EftposTenderLink& link)
{
    host_ = configHost(link.sLocStr);
    port_ = portOf(link.sMerchId);
    printer_ = link.receiptPrinter;
    openLedger(link);
    return !host_.isEmpty() && port_ != 0;
}

bool NitroTender::connect()
{
    return link_.open(host_, port_, kTenderParams.connectTimeoutMs);
}

// Opens the link on demand; connect()'s own result is not needed because the write that follows
// reports failure. On failure the poll is stopped and the cashier told, but the held request is
// left for the caller to release.
bool NitroTender::write(const QByteArray& frame)
{
    if (!link_.isConnected() && !link_.isConnecting())
        connect();
    host->trace(QString::fromLatin1(frame));
    if (link_.write(frame))
        return true;
    host->stopPoll();
    host->setTerminalMessages({}, QStringLiteral("Paymark is offline."));
    return false;
}

// Returns true when the request went out or when admit() answered Stopped, in which case nothing
// is sent from here.
bool NitroTender::send(const EftposTenderRequest& r)
{
    host->setTerminalMessages({}, {});
    const qint64 amount = r.amountCents < 0 ? -r.amountCents : r.amountCents;
    char type = r.refund ? 'R' : 'P';
    qint64 purchase = amount;
    // The amount includes the cash-out. 8000 cents with 3000 cash-out goes as type P with a
    // purchase of 5000; 5000 with 5000 cash-out goes as type C.
    if (r.cashOutCents != 0) {
        if (r.cashOutCents == amount)
            type = 'C';
        else
            purchase = amount - r.cashOutCents;
    }
    // Admission comes before slip_ changes, so a request that is not sent leaves the docket number
    // that reverse() uses as it was.
    if (const Admit a = admit(r, HeldRequest::kNitro); a != Admit::Send)
        return a == Admit::Stopped;
    slip_ = r.slipNo;
    settled();
    // A frame that could not be written has no answer coming, so the hold is released and no wait
    // begins.
    if (!write(transaction(type, r.cashOutCents, purchase, r.slipNo))) {
        releaseHeld();
        return false;
    }
    awaitResult();
    return true;
}

// Sent as a refund of the amount paid, under the docket number of the last request sent. If the
// reversal can't be kept first, nothing goes to the terminal.
bool NitroTender::reverse()
{
    settled();
    if (!keepRequest(HeldRequest::reversalOf(slip_, host->amountPaidCents(), QString::fromLatin1(HeldRequest::kNitro),
                                                host->docketCompany())))
        return false;
    if (!write(transaction('R', 0, host->amountPaidCents(), slip_))) {
        releaseHeld();
        return false;
    }
    awaitResult();
    return true;
}

void NitroTender::lastReceipt()
{
    // The poll starts before the write because a failed write stops it; the other way round it
    // would keep running with no answer due.
    host->startPoll();
    write(lastTransaction());
}

// The same frame as lastReceipt() sends, used here to ask again after a lost link.
QByteArray NitroTender::lastTransactionQuery() const
{
    return lastTransaction();
}

void NitroTender::onData()
{
    while (auto body = takeFrame(link_.buffer())) {
        host->trace(QString::fromLatin1(*body));
        // handle() reads the first byte unchecked, so empty bodies must be dropped here.
        if (!body->isEmpty())
            handle(*body);
    }
}

// Reached from a result frame or from an accepted signature. A reversal releases its hold and
// reports back; a sale has its amounts updated through foldThenRelease.
void NitroTender::approve()
{
    settled();
    host->stopPoll();
    if (host->reversing()) {
        releaseHeld();
        host->reversalResult(true);
        return;
    }
    foldThenRelease([this] {
        host->ResetAmounts(host->cardAmount(), true);
        host->cashOutTaken();
    });
}

// Positions in the body: 3 is the outcome flag, 4 and 5 the result code, 6 to 25 the text, and 26
// to 45 a second text used for "INVALID OFFLINE".
void NitroTender::transactionResult(const QByteArray& body)
{
    const QString code = field(body, 4, 2);
    const QString text = field(body, 6, 20).trimmed();
    if (!awaiting_) {
        host->setTerminalMessages(text, {});
        return;   // an answer already taken, or none asked for
    }
    if (recovering() && code != QLatin1String("08")) {
        // A result on the link made again after the loss names no docket:
        // it may answer the last-transaction query with an earlier sale's.
        host->setTerminalMessages(text, {});
        host->trace(QStringLiteral("result after the link was lost names no docket: result unknown"));
        unknown();
        return;
    }
    if (field(body, 3, 1) == QLatin1String("1")) {
        // Code 08 is not final: the request stays awaited while the signature is checked. Cancel
        // is turned off and the tick count restarts to give the cashier time.
        if (code == QLatin1String("08")) {
            if (text == QLatin1String("SIGN RECEIPT")) {
                host->setSignatureRequired(true);
                host->setTerminalMessages(QStringLiteral("SIGNATURE REQD"), {});
            }
            host->setCancelEnabled(false);
            host->resetTicks();
        } else if (code == QLatin1String("00") || code == QLatin1String("97")) {
            host->setTerminalMessages(text, {});
            approve();
        }
        return;
    }
    // From here on the request was refused, so the wait ends before any of the outcomes below is
    // chosen.
    settled();
    host->stopPoll();
    host->resetTicks();
    if (host->reversing()) {
        releaseHeld();
        host->reversalResult(false);
        return;
    }
    static const QStringList kAnotherCard = {"14", "31", "51", "52", "56", "76"};
    // For these codes the hold is released without resetting the amounts, so the tender stands and
    // another card can be tried.
    if (kAnotherCard.contains(code)) {
        releaseHeld();
        host->setTerminalMessages(text, QStringLiteral("Select another card?"));
        host->enableToPinpad();
        return;
    }
    QString line1 = text;
    QString line2 = text == QLatin1String("INVALID OFFLINE") ? field(body, 26, 20).trimmed()
                                                              : QStringLiteral("Check terminal?");
    bool listed = false;
    // A listed code may override either line, including the second text taken for "INVALID
    // OFFLINE".
    for (const DeclineRow& row : kDeclines) {
        if (code == QLatin1String(row.code)) {
            listed = true;
            if (row.line1)
                line1 = QString::fromLatin1(row.line1);
            if (row.line2)
                line2 = QString::fromLatin1(row.line2);
        }
    }
    if (!listed && text != QLatin1String("INVALID OFFLINE"))
        line2 = QStringLiteral("Check terminal?");
    host->setTerminalMessages(line1, line2);
    foldThenRelease([this] { host->ResetAmounts(host->cardAmount(), false); });
    host->enableToPinpad();
}

void NitroTender::handle(const QByteArray& body)
{
    switch (body[0]) {
    case 'M':
        transactionResult(body);
        break;
    case 'S':
        // Progress display: the text starts at 7 and a code sits at 5 and 6. Each one restarts the
        // tick count, so a customer still busy at the pinpad does not run out the wait.
        if (field(body, 3, 1) == QLatin1String("0")) {
            QString text = field(body, 7, 20).trimmed();
            if (text == QLatin1String("SWIPE OR"))
                text = QStringLiteral("SWIPE OR INSERT CARD");
            host->setTerminalMessages(text, {});
            host->resetTicks();
            // An accepted signature arrives as a display frame, so it completes the sale here. The
            // awaiting_ test keeps a late or repeated one from approving again.
            if (field(body, 5, 2) == QLatin1String("20") && text == QLatin1String("SIG ACCEPTED") && awaiting_) {
                if (recovering())
                    unknown();   // as a result after the loss: no docket named
                else
                    approve();
            }
        }
        break;
    case '3': {
        const QString flag = field(body, 2, 1);
        if (flag.isEmpty())
            break;
        if (flag == QLatin1String("R") && body.size() > 2)
            printTerminalReceipt(printer_, field(body, 3));
        // Acknowledged for every non-empty flag, though only an "R" frame is printed.
        link_.write(acknowledge('3'));
        break;
    }
    case 'N':
        if (field(body, 3, 1) == QLatin1String("1")) {
            // A "0" at 4 without an "X" at 5 leads to a reprint request. Otherwise the poll stops,
            // unless a card result is still awaited and needs it.
            if (field(body, 4, 1) == QLatin1String("0") && field(body, 5, 1) != QLatin1String("X"))
                link_.write(reprint());
            else if (!awaiting_)
                host->stopPoll();
            host->reprintDone();
            // The terminal sent no transaction result back.
            recoveryWithoutResult();
        }
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------ main

NitroMain::NitroMain(EftposHost& host, EftposProvider& lane) : host_(host), lane_(lane)
{
    // The callbacks capture this, so the object must stay at the same address while the link can
    // call them.
    link_.onData = [this] { onData(); };
    link_.onLost = [this](const QString& why) { onLost(why); };
}

// The port comes from the stored merchant id, and LogonNitro ignores its argument, so a changed id
// takes effect only when this runs again.
bool NitroMain::GetNitroConfig(const QString& location)
{
    address_ = configHost(location);
    port_ = portOf(host_.eftposState().sMerchId);
    return !address_.isEmpty() && port_ != 0;
}

bool NitroMain::ensureLink()
{
    // A link still connecting counts as usable, so a second open is not started over it.
    if (link_.isConnected() || link_.isConnecting())
        return true;
    return !address_.isEmpty() && link_.open(address_, port_, kMainParams.connectTimeoutMs);
}

bool NitroMain::SetNitroConnection()
{
    return ensureLink();
}

// With awaitAnswer the tick counter restarts at 0 and the poll runs, but only after a successful
// write. Without it, a wait already in progress is left alone.
bool NitroMain::send(const QByteArray& frame, bool awaitAnswer)
{
    if (ensureLink() && link_.write(frame)) {
        if (awaitAnswer) {
            waited_ = 0;
            lane_.startPoll();
        }
        return true;
    }
    lane_.stopPoll();
    host_.setStatusText(QStringLiteral("Paymark is offline."));
    return false;
}

bool NitroMain::LogonNitro(const QString&)
{
    EftposState& s = host_.eftposState();
    // Set before sending because the timeout and lost-link paths use this flag to tell a failed
    // logon from other waits. Each of those paths, like the answer itself, enables the cash
    // register again.
    s.bLoggingOn = true;
    host_.setStatusText(QStringLiteral("Please wait. Connecting to Paymark."));
    if (send(logon(), true))
        return true;
    s.bLoggingOn = false;
    host_.enableCashRegister();
    return false;
}

void NitroMain::NitroCheckJournal(const QString& kind)
{
    // Only the exact text "Settle" passes false; any other kind passes true. No wait is started,
    // so a missing report raises no message.
    send(report(kind != QLatin1String("Settle")), false);
}

void NitroMain::DisconnectFromNitro()
{
    link_.close();
    // Ends the wait too, so later ticks do not report a timeout on a link closed on purpose.
    waited_ = -1;
}

void NitroMain::NitroTimerElapsed()
{
    // A negative counter means no wait and is not incremented. With answerTicks at 5, ticks one to
    // five return here and the sixth ends the wait.
    if (waited_ < 0 || ++waited_ <= kMainParams.answerTicks)
        return;
    // No answer in time: the wait ends, and a logon says so.
    waited_ = -1;
    lane_.stopPoll();
    EftposState& s = host_.eftposState();
    if (s.bLoggingOn) {
        s.bLoggingOn = false;
        s.bEftposOn = false;
        host_.setStatusText(QStringLiteral("Paymark connection failed. Check with Paymark."));
        host_.enableCashRegister();
    }
}

void NitroMain::onLost(const QString&)
{
    EftposState& s = host_.eftposState();
    waited_ = -1;
    lane_.stopPoll();
    // Outside a logon a lost link ends the wait quietly, leaving the status text and bEftposOn as
    // they were.
    if (s.bLoggingOn) {
        s.bLoggingOn = false;
        s.bEftposOn = false;
        host_.setStatusText(QStringLiteral("Connection not possible.  Check connections."));
        host_.enableCashRegister();
    }
}

void NitroMain::onData()
{
    while (auto body = takeFrame(link_.buffer()))
        if (!body->isEmpty())
            handle(*body);
}

void NitroMain::handle(const QByteArray& body)
{
    EftposState& s = host_.eftposState();
    const bool flag1 = field(body, 3, 1) == QLatin1String("1");
    switch (body[0]) {
    case 'G':
        // The old wait is cleared before anything is sent, since send() starts a new one; clearing
        // afterwards would leave the next request without a timeout.
        waited_ = -1;
        lane_.stopPoll();
        if (flag1) {
            host_.setStatusText(QStringLiteral("Paymark connection is : ") + field(body, 6, 20));
            host_.setEftposButton(EftposHost::Button::Balances, true, true);
            host_.setEftposCaption(EftposHost::Button::Balances, QStringLiteral("Control panel."));
            // Only code "00" turns EFTPOS on and moves on to the dialog settings; another code
            // with the flag set still shows the connection text and the button.
            if (field(body, 4, 2) == QLatin1String("00")) {
                s.bEftposOn = true;
                send(dialogSettings(s.bUseTouch), true);
            }
        } else {
            host_.setStatusText(QStringLiteral("Paymark connection failed. Check with Paymark."));
        }
        s.bLoggingOn = false;
        host_.enableCashRegister();
        break;
    case '3':
        // Unlike the tender side, this acknowledges before printing and prints for any non-empty
        // flag.
        link_.write(acknowledge('3'));
        if (!field(body, 2, 1).isEmpty())
            printTerminalReceipt(s.sReceiptName, field(body, 3));
        break;
    case '2':
        waited_ = -1;
        lane_.stopPoll();
        // Appends to the connection text already shown by the logon answer. The chain continues to
        // the last transaction query whether or not the settings were applied.
        host_.setStatusText(host_.currentStatusText().trimmed()
                            + (flag1 ? QStringLiteral(" Dialog settings applied.")
                                     : QStringLiteral(" Dialog settings not applied.")));
        send(lastTransaction(), true);
        break;
    case 'N':
        if (flag1) {
            waited_ = -1;
            lane_.stopPoll();
            // A "0" at 4 asks for a reprint, which starts a fresh wait after the one just ended.
            if (field(body, 4, 1) == QLatin1String("0"))
                send(reprint(), true);
        }
        break;
    case 'C':
        if (flag1) {
            waited_ = -1;
            lane_.stopPoll();
            // Report text runs from position 24 to the end of the body; an empty report prints
            // nothing.
            const QString text = field(body, 24);
            if (!text.isEmpty())
                printTerminalReceipt(s.sReceiptName, text);
        }
        break;
    default:
        break;
    }
}

} // namespace brindle::payment::nitro
