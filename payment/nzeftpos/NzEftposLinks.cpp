#include "payment/nzeftpos/NzEftposLinks.h"

#include "payment/TerminalReceipt.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileLock.h"
#include "platform/FolderEntry.h"
#include "platform/LaneIdentity.h"
#include "platform/Paths.h"

#include <QDir>

namespace brindle::payment::nzeftpos {

namespace {

QString declineText(const QString& code, const QString& text)
{
    static const struct {
        const char* code;
        const char* text;
    } kRows[] = {
        {"T5", "Signature declined."}, {"T7", "Transaction Cancelled."}, {"T8", "Transaction Cancelled."},
        {"0 ", "Transaction Cancelled."}, {"B5", "Invalid amount."}, {"B3", "Client is offline."},
        {"A4", "Merchant card error."}, {"C1", "Invalid account."}, {"XX", "Check pinpad. Unable to process"},
        {"U9", "Check pinpad. No response"}, {"PF", "Please reconnect. Pinpad is offline"},
    };
    if (code == QLatin1String("55"))
        return text;
    for (const auto& r : kRows)
        if (code == QLatin1String(r.code))
            return QString::fromLatin1(r.text);
    return {};
}

// Prints the waiting receipt file (RECEIPT_2.RPT first) and deletes it.
void printOne(const ExchangeFolder& folder, const QString& printer)
{
    const char* name = folder.has("RECEIPT_2.RPT") ? "RECEIPT_2.RPT" : folder.has("RECEIPT_1.RPT") ? "RECEIPT_1.RPT" : nullptr;
    if (!name)
        return;
    const QString text = QString::fromLocal8Bit(folder.read(name));
    if (!text.isEmpty())
        printTerminalReceipt(printer, text + QLatin1Char('\n'));
    folder.remove(name);
}

bool approvedPrintedCode(const QString& code)
{
    return code == QLatin1String("00") || code == QLatin1String("08");
}

bool approvedCode(const QString& code)
{
    return approvedPrintedCode(code) || code == QLatin1String("05") || code == QLatin1String("Y1")
           || code == QLatin1String("Y3");
}

const QString kProvider = QString::fromLatin1(HeldRequest::kNzEftpos);

// The claim in the folder: the id of the ledger entry whose request is
// there, the program folder of the lane whose ledger it is, and the lane's
// identity (platform/LaneIdentity.h; a third line, which builds before
// pass by and do not write).
struct Claim {
    QString id;
    QString folder;
    QString lane;   // empty: a claim of a build before
};

std::optional<Claim> claimIn(const ExchangeFolder& folder)
{
    const QStringList lines = QString::fromUtf8(folder.read(kClaimFile)).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.front().trimmed().isEmpty())
        return std::nullopt;
    return Claim{lines.front().trimmed(), lines.size() > 1 ? lines.at(1).trimmed() : QString(),
                 lines.size() > 2 ? lines.at(2).trimmed() : QString()};
}

QString programFolderOf(const QString& programDir)
{
    return QDir(programDir).absolutePath();
}

// Whether the claim is this lane's: by its identity, which no other lane
// has -- a lane of another machine with the program in the same folder is
// another lane.  Only a claim of a build before, which names the folder
// alone, is told by the folder.
bool isLanesClaim(const Claim& c, const QString& programDir)
{
    if (!c.lane.isEmpty())
        return c.lane == platform::LaneIdentity::of(programDir);
    return c.folder == programFolderOf(programDir);
}

// The claim is another lane's: its request, and its answer, are that
// lane's.  A claim of this lane's own that its ledger no longer holds was
// left by a stop before it was taken out, and claims nothing.
bool claimedByAnother(const ExchangeFolder& folder, const QString& programDir)
{
    const std::optional<Claim> c = claimIn(folder);
    return c && !isLanesClaim(*c, programDir);
}

// Whether the claim standing in the folder is this lane's, for the ledger
// entry held: only then is an answer in TXN.OUT that entry's.  An entry of
// a build before (no id) is answered so unless another lane's claim stands.
bool claimStandsFor(const ExchangeFolder& folder, const QString& programDir, const HeldRequest& held)
{
    const std::optional<Claim> c = claimIn(folder);
    if (held.id.isEmpty())
        return !c || isLanesClaim(*c, programDir);
    return c && c->id == held.id && isLanesClaim(*c, programDir);
}

void writeClaim(const ExchangeFolder& folder, const QString& id, const QString& programDir)
{
    platform::writeEntry(QDir(folder.path()).filePath(QLatin1String(kClaimFile)),
                         (id + QLatin1Char('\n') + programFolderOf(programDir) + QLatin1Char('\n')
                          + platform::LaneIdentity::of(programDir) + QLatin1Char('\n'))
                             .toUtf8());
}

// The ledger's entry of a request in the folder (a damaged entry may be).
std::optional<HeldRequest> heldFor(const HeldRequestFile& ledger, const ExchangeFolder& folder)
{
    std::optional<HeldRequest> r = ledger.read();
    if (r && (r->damaged || (r->provider == kProvider && r->exchange == folder.path())))
        return r;
    return std::nullopt;
}

// The answer a ("e") noted as the result of the request the ledger holds
// for the folder, written (synced) before anything else is done with it:
// the answer file goes only once this is true, so a lane stopped between
// the two finds the result in its ledger at the next start, and a stop
// before it finds the answer file.  True when the ledger holds that result
// (or no request for the folder to note it in); false when it could not
// be written, or another lane's claim names the request answered.
bool noteInLedger(const HeldRequestFile& ledger, const ExchangeFolder& folder, const Answer& a)
{
    if (a.type != 'e')
        return true;
    std::optional<HeldRequest> r = heldFor(ledger, folder);
    if (!r || r->damaged)
        return true;
    // The answer is the entry's only while the entry's claim stands (another
    // lane's claim names the request answered; with none, it may be any's).
    if (!claimStandsFor(folder, ledger.folder(), *r))
        return false;
    const HeldRequest::Result result =
        approvedCode(a.code) ? HeldRequest::Result::Approved : HeldRequest::Result::Declined;
    if (r->result == result)
        return true;
    r->result = result;
    return ledger.write(*r);
}

} // namespace

QString heldInFolderText(const HeldRequest& r)
{
    return QStringLiteral("NZ EFTPOS has %1 without its result. The next card tender settles it; "
                          "nothing else is sent until then.")
        .arg(r.describe());
}

QString folderInUseText(const QString& folder)
{
    return QStringLiteral("Another lane is using the NZ EFTPOS folder %1. Give each lane a folder of its own "
                          "(EFTPOS integration: the folder the transaction files are kept in).")
        .arg(QDir::toNativeSeparators(folder));
}

bool holdFolder(const ExchangeFolder& folder, std::unique_ptr<platform::FileLock>& lock)
{
    if (lock || !folder.exists())
        return true;
    auto had = std::make_unique<platform::FileLock>(QDir(folder.path()).filePath(QLatin1String(kLaneLockFile)), 0);
    if (!had->held())
        return false;
    lock = std::move(had);
    return true;
}

// ---------------------------------------------------------------- tender

NzEftposTender::NzEftposTender() = default;
NzEftposTender::~NzEftposTender() = default;

bool NzEftposTender::configure(const EftposTenderLink& link)
{
    folder_ = ExchangeFolder(link.sLocStr);
    printer_ = link.receiptPrinter;
    openLedger(link);
    return folder_.exists();
}

qint64 NzEftposTender::elapsed() const
{
    return start_.msecsTo(platform::appClock().now());
}

bool NzEftposTender::write(const QByteArray& record, bool timed)
{
    const auto refuse = [](const QString& text) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(text);
        return false;
    };
    // Another lane's exchange, or a request the client still works on, is
    // never deleted or joined by a second one.
    if (!holdFolder(folder_, lock_))
        return refuse(folderInUseText(folder_.path()));
    const std::optional<HeldRequest> own = heldFor(ledger_, folder_);
    if (claimedByAnother(folder_, ledger_.folder()))
        return refuse(folderInUseText(folder_.path()));
    if (folder_.has("TXN.BSY"))
        return refuse(kClientBusyText);
    folder_.clear();
    host->trace(QString::fromLatin1(record.trimmed()));
    if (own && !own->damaged)
        writeClaim(folder_, own->id, ledger_.folder());
    if (!folder_.writeRequest(record))
        return refuse(QStringLiteral("Something went wrong.  Is the pinpad on line?"));
    if (timed)
        start_ = platform::appClock().now();
    taken_ = false;
    return true;
}

bool NzEftposTender::send(const EftposTenderRequest& r)
{
    if ((withdrawn_ || unsettled_) && takenAfterWithdrawal()) {
        // The request withdrawn before, or left unknown, is with the client
        // yet (or answered): its answer is this purchase's, and no second
        // one is written.
        resumeWithdrawn();
        return true;
    }
    if (withdrawn_ && !unsettled_) {
        // Withdrawn unread and never taken: nothing was charged.
        releaseHeld();
    }
    withdrawn_ = unsettled_ = false;
    if (!earlier_)
        earlier_ = ledger_.read();
    if (earlier_ && settleEarlier())
        return true;
    host->setTerminalMessages({}, {});
    const qint64 amount = r.amountCents < 0 ? -r.amountCents : r.amountCents;
    const qint64 purchase = r.cashOutCents != 0 ? amount - r.cashOutCents : amount;
    slip_ = r.slipNo;
    printed_ = recovering_ = false;
    HeldRequest entry = HeldRequest::of(r, kProvider);
    entry.exchange = folder_.path();
    if (!keepRequest(entry))
        return false;
    if (!write(transactionRecord(r.refund ? 'R' : 'P', purchase, r.cashOutCents, r.slipNo, false), true)) {
        releaseHeld();
        return false;
    }
    awaiting_ = true;
    return true;
}

bool NzEftposTender::settleEarlier()
{
    const HeldRequest held = *earlier_;
    if (held.damaged || held.provider != kProvider || held.exchange != folder_.path())
        return heldStopsSend();   // nothing here answers it
    // The answer itself while its file is there and the request's claim
    // stands (its code says what is printed); the result noted in the
    // ledger once the file has gone.
    const bool stands = claimStandsFor(folder_, ledger_.folder(), held);
    if (stands) {
        if (const auto a = readAnswer(folder_.read("TXN.OUT")); a && a->type == 'e')
            return settleAnswered(approvedCode(a->code), &*a);
    }
    if (held.result != HeldRequest::Result::None)
        return settleAnswered(held.result == HeldRequest::Result::Approved, nullptr);
    if (claimedByAnother(folder_, ledger_.folder())) {
        // Another lane's exchange is in the folder: its answer is not this
        // request's, and nothing is written over it.
        platform::dialogs().beep();
        platform::dialogs().showMessage(folderInUseText(folder_.path()));
        host->requestNotSent();
        host->enableToPinpad();
        return true;
    }
    // An answer is this request's only while its claim stands: the folder
    // cleared meanwhile (by a lane of a build before that took the claim
    // for its own), the answer there may be any request's.
    if (!stands)
        return heldStopsSend();
    if (folder_.has("TXN.BSY") || folder_.has("TXN.INP")) {
        // The client has it yet: its answer settles it.
        host->requestNotSent();
        waitEarlier_ = true;
        start_ = platform::appClock().now();
        host->trace(QStringLiteral("no new request while the client may have ") + held.describe());
        host->setTerminalMessages(HeldText::waitingOn(held), QStringLiteral("Please wait....."));
        host->disableToPinpad();
        host->startPoll();
        return true;
    }
    // No answer is coming: only the cashier, who sees the terminal, lets it go.
    return heldStopsSend();
}

bool NzEftposTender::settleAnswered(bool approved, const Answer* a)
{
    const HeldRequest held = *earlier_;
    host->trace(held.describe() + (approved ? QStringLiteral(": approved") : QStringLiteral(": declined")));
    // The answer read from the folder is noted first: whatever its
    // settling does, a stop before it is done settles it again.
    const bool noted = !a || noteInLedger(ledger_, folder_, *a);
    const auto answerRead = [&] {
        if (noted)
            folder_.remove("TXN.OUT");
    };
    const HeldSettling settling = settleHeld(held, approved, tenderNow(), true);
    waitEarlier_ = false;
    switch (settling.step) {
    case HeldSettling::Step::Released:
        answerRead();
        releaseHeld();
        return false;   // this tender's own request goes out
    case HeldSettling::Step::ReversalDone:
        answerRead();
        releaseHeld();
        host->requestNotSent();
        host->stopPoll();
        platform::dialogs().showMessage(approved ? HeldText::reversed(held) : HeldText::reversalRefused(held));
        host->setTerminalMessages({}, {});
        host->enableToPinpad();
        return true;
    case HeldSettling::Step::ThisTender: {
        // This docket's own charge: folded as this tender's approval.
        host->adoptCharge(settling.cardCents, settling.cashOutCents, held.otherCents);
        slip_ = held.slipNo;
        awaiting_ = true;
        Answer approval;
        approval.type = 'e';
        approval.success = QStringLiteral("1");
        approval.code = QStringLiteral("05");
        answer(a ? *a : approval);
        return true;
    }
    case HeldSettling::Step::KeptCharged:
        answerRead();
        releaseHeld();
        host->requestNotSent();
        host->stopPoll();
        platform::dialogs().showMessage(HeldText::keptCharged(held));
        host->setTerminalMessages({}, {});
        host->enableToPinpad();
        return true;
    case HeldSettling::Step::Reverse:
        break;
    }
    answerRead();
    host->requestNotSent();
    platform::dialogs().showMessage(HeldText::approvedLate(held));
    HeldRequest reversal = held;
    reversal.kind = HeldRequest::Kind::Reversal;
    reversal.result = HeldRequest::Result::None;
    if (keepRequest(reversal)
        && write(transactionRecord('R', held.chargedCents(), 0, held.slipNo, true), true)) {
        earlier_ = reversal;
        waitEarlier_ = true;
        host->setTerminalMessages(HeldText::waitingOn(reversal), QStringLiteral("Please wait....."));
        host->disableToPinpad();
        host->startPoll();
        return true;
    }
    // Kept as approved: the next "To pinpad" asks for the reversal again.
    HeldRequest kept = held;
    kept.result = HeldRequest::Result::Approved;
    ledger_.write(kept);
    earlier_ = kept;
    platform::dialogs().showMessage(HeldText::cannotReverse(held));
    host->enableToPinpad();
    return true;
}

bool NzEftposTender::reverse()
{
    // A request that may still be with the client (its result unknown, its
    // answer unread): a reversal written now would overwrite that answer,
    // and its charge would be recorded nowhere.  The part paid stays paid.
    if (unsettled_ || withdrawn_ || waitEarlier_ || earlier_ || folder_.has("TXN.OUT") || folder_.has("TXN.BSY")) {
        host->trace(QStringLiteral("no reversal while the client may have another request"));
        platform::dialogs().beep();
        platform::dialogs().showMessage(QStringLiteral("Could not reverse the last transaction!"));
        return false;
    }
    printed_ = recovering_ = withdrawn_ = false;
    HeldRequest entry = HeldRequest::reversalOf(slip_, host->amountPaidCents(), kProvider, host->docketCompany());
    entry.exchange = folder_.path();
    if (!keepRequest(entry))
        return false;
    if (!write(transactionRecord('R', host->amountPaidCents(), 0, slip_, true), true)) {
        releaseHeld();
        return false;
    }
    awaiting_ = true;
    return true;
}

void NzEftposTender::leftUnknown()
{
    unsettled_ = true;
    earlier_ = ledger_.read();
}

bool NzEftposTender::takenAfterWithdrawal() const
{
    return folder_.has("TXN.BSY") || folder_.has("TXN.OUT");
}

void NzEftposTender::resumeWithdrawn()
{
    withdrawn_ = unsettled_ = recovering_ = false;
    awaiting_ = taken_ = true;
    start_ = platform::appClock().now();
    host->disableToPinpad();
    host->setTerminalMessages(QStringLiteral("NZEFTPOS took the request."), QStringLiteral("Please wait....."));
    host->startPoll();
}

void NzEftposTender::abandon()
{
    if (awaiting_ && !taken_)
        folder_.remove("TXN.INP");
    unsettled_ = awaiting_ && taken_;
    awaiting_ = recovering_ = withdrawn_ = waitEarlier_ = false;
    // Whatever it was, the ledger keeps it for the next "To pinpad".
    earlier_ = ledger_.read();
}

void NzEftposTender::disconnect()
{
    lock_.reset();
}

void NzEftposTender::letGoHeld()
{
    // The folder is the request's no longer.
    const std::optional<Claim> c = claimIn(folder_);
    const std::optional<HeldRequest> own = ledger_.read();
    if (c && own && c->id == own->id && isLanesClaim(*c, ledger_.folder()))
        folder_.remove(kClaimFile);
}

void NzEftposTender::lastReceipt()
{
    // While the ledger holds a request for the folder, its answer is
    // there or coming: the last-transaction request would clear it away
    // or be answered in its place.  Nothing is cleared or written; an
    // answer already there is noted for the "To pinpad" that settles it.
    if (const std::optional<HeldRequest> held = heldFor(ledger_, folder_)) {
        if (const auto a = readAnswer(folder_.read("TXN.OUT")))
            noteInLedger(ledger_, folder_, *a);
        host->trace(QStringLiteral("no last transaction while the client may have ") + held->describe());
        host->reprintFailed();
        platform::dialogs().beep();
        platform::dialogs().showMessage(heldInFolderText(*held));
        return;
    }
    if (!write(lastTransactionRecord(), true)) {
        host->reprintFailed();
        return;
    }
    host->startPoll();
}

void NzEftposTender::startRecovery()
{
    recovering_ = true;
    host->resetTicks();
    host->setTerminalMessages(QStringLiteral("No answer from NZ EFTPOS."), QStringLiteral("Checking the last transaction..."));
    start_ = platform::appClock().now();
    // The last transaction is asked once the client is idle (the poll): a
    // client still at work on the purchase keeps its busy mark, and its
    // answer settles the purchase.
}

void NzEftposTender::printWaitingReceipt()
{
    host->stopPoll();
    printOne(folder_, printer_);
    host->startPoll();
}

bool NzEftposTender::poll(bool reprinting)
{
    if (waitEarlier_ && !reprinting) {
        if (const auto a = readAnswer(folder_.read("TXN.OUT"));
            a && a->type == 'e' && earlier_ && claimStandsFor(folder_, ledger_.folder(), *earlier_)) {
            if (!settleAnswered(approvedCode(a->code), &*a))
                host->enableToPinpad();   // declined: this tender may send its own
            host->stopPoll();
        }
        return true;
    }
    if (withdrawn_ && !reprinting) {
        // A request withdrawn unread may have been read just before it
        // went: the client's busy mark or answer shows it was.
        if (takenAfterWithdrawal()) {
            resumeWithdrawn();
        } else if (elapsed() >= kAnswerLimitMs) {
            // Never taken: nothing was charged.
            withdrawn_ = false;
            releaseHeld();
            host->stopPoll();
        }
        return true;
    }
    if (!awaiting_ && !reprinting)
        return true;
    if (recovering_) {
        // The folder may come back: ask once it is there.
        if (folder_.exists() && !folder_.has("TXN.INP") && !folder_.has("TXN.OUT") && !folder_.has("TXN.BSY"))
            folder_.writeRequest(lastTransactionRecord());
        if (const auto a = readAnswer(folder_.read("TXN.OUT")); a && (a->type == 't' || a->type == 'e')) {
            recovering_ = false;
            if (a->type == 'e') {
                // The answer to the request the client took: this one's
                // (noted before it goes).
                answer(*a);
            } else {
                folder_.remove("TXN.OUT");
                // The client is there and idle, but its last transaction
                // names no docket: it may be an earlier sale's (the request
                // lost before it was worked on), so it settles nothing.
                awaiting_ = false;
                host->trace(QStringLiteral("last transaction names no docket: result unknown"));
                leftUnknown();
                host->resultUnknown();
            }
            return true;
        }
        if (elapsed() >= kRecoveryLimitMs) {
            recovering_ = false;
            awaiting_ = false;
            folder_.remove("TXN.INP");
            // The client may have it yet: "To pinpad" resumes it.
            leftUnknown();
            host->resultUnknown();
        }
        return true;
    }
    if (!folder_.exists()) {
        if (awaiting_)
            startRecovery();
        return true;
    }
    if (reprinting && !awaiting_) {
        if (const auto a = readAnswer(folder_.read("TXN.OUT"))) {
            if (a->type == 'e' && heldFor(ledger_, folder_)) {
                // The answer to the request the ledger holds, not the
                // reprint's: noted, and left for the "To pinpad" that
                // settles it.
                noteInLedger(ledger_, folder_, *a);
                host->stopPoll();
                host->reprintDone();
                return true;
            }
            lastTransactionAnswer(*a);
        }
        return true;
    }
    if (folder_.has("TXN.INP")) {
        if (elapsed() >= kTakeLimitMs) {
            // Not taken: withdrawn.  The client may have read it the moment
            // before it went, so the poll watches on for its busy mark or
            // answer, which then settle this purchase.
            folder_.remove("TXN.INP");
            awaiting_ = false;
            withdrawn_ = true;
            host->setTerminalMessages(QStringLiteral("NZEFTPOS offline"), QStringLiteral("Accept manual payment?"));
            host->enableToPinpad();
        }
        return true;
    }
    if (!taken_) {
        taken_ = true;
        start_ = platform::appClock().now();
    }
    if (folder_.has("TXN.OUT")) {
        if (const auto a = readAnswer(folder_.read("TXN.OUT")); a && a->type == 'e') {
            answer(*a);
            return true;
        }
    } else if (folder_.has("TXN.BSY")) {
        if (folder_.has("RECEIPT_1.RPT"))
            printWaitingReceipt();
    } else if (folder_.has("RECEIPT_1.RPT") || folder_.has("RECEIPT_2.RPT")) {
        printWaitingReceipt();
    }
    if (elapsed() >= kAnswerLimitMs)
        startRecovery();
    return true;
}

void NzEftposTender::answer(const Answer& a)
{
    host->resetTicks();
    const QString& code = a.code;
    const QString text = a.text.trimmed();
    const bool reversal = host->reversing();
    const bool approvedPrinted = approvedPrintedCode(code);
    // The result is noted in the ledger (synced) before the answer file
    // goes, and the file before the result is folded and journalled: a
    // lane stopped anywhere between finds the result at its next start,
    // in the answer file, the ledger or the journal, and the docket's next
    // "To pinpad" settles it once.  A ledger that cannot be written leaves
    // the answer file for the request's next settling.
    const bool noted = noteInLedger(ledger_, folder_, a);
    if (approvedCode(code)) {
        if (approvedPrinted && !printed_) {
            host->setSignatureRequired(code == QLatin1String("08"));
            printWaitingReceipt();
            printed_ = true;
        }
        if (noted)
            folder_.remove("TXN.OUT");
        host->stopPoll();
        awaiting_ = false;
        host->setTerminalMessages(reversal ? QStringLiteral("Payment reversed") : QStringLiteral("Click 'Accept F2'"),
                                  code == QLatin1String("Y3") ? a.text : text);
        if (reversal) {
            releaseHeld();
            host->reversalResult(true);
            return;
        }
        // Folded (and journalled) first; then the ledger lets it go.
        foldThenRelease([this] {
            host->ResetAmounts(host->cardAmount(), true);
            host->cashOutTaken();
        });
        return;
    }
    const QString shown = declineText(code, a.text);
    if (!shown.isEmpty())
        host->setTerminalMessages(shown, {});
    if (noted)
        folder_.remove("TXN.OUT");
    host->stopPoll();
    awaiting_ = false;
    if (reversal) {
        releaseHeld();
        host->reversalResult(false);
        return;
    }
    host->setTerminalMessages(shown.isEmpty() ? text : shown, QStringLiteral("Try again?"));
    foldThenRelease([this] { host->ResetAmounts(host->cardAmount(), false); });
    host->enableToPinpad();
}

void NzEftposTender::lastTransactionAnswer(const Answer& a)
{
    folder_.remove("TXN.OUT");
    if (a.type == 't') {
        host->stopPoll();
        const QString question = a.success == QLatin1String("0")
                                     ? QStringLiteral("The last transaction failed. Print duplicate?")
                                     : QStringLiteral("The last transaction was completed correctly. Print duplicate?");
        if (platform::dialogs().ask(question, platform::MessageButtons::YesNo) == platform::Answer::Yes) {
            write(duplicateReceiptRecord(), false);
            host->startPoll();
            return;
        }
        host->reprintDone();
    } else if (a.type == 'p') {
        printOne(folder_, printer_);
        host->stopPoll();
        host->reprintDone();
    } else if (a.type == 'e' && a.success == QLatin1String("0")) {
        host->stopPoll();
        host->reprintDone();
        if (a.code == QLatin1String("PF")) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(QStringLiteral("Please check pinpad. It is offline."));
        }
    }
}

// ------------------------------------------------------------------ main

NzEftposMain::NzEftposMain(EftposHost& host, EftposProvider& lane) : host_(host), lane_(lane) {}
NzEftposMain::~NzEftposMain() = default;

ExchangeFolder NzEftposMain::folder() const
{
    return ExchangeFolder(host_.eftposState().sLocStr);
}

QString NzEftposMain::heldThere() const
{
    const QString programDir = platform::paths().programDir();
    const std::optional<HeldRequest> own = heldFor(HeldRequestFile(programDir), folder());
    if (own)
        return heldInFolderText(*own);
    if (claimedByAnother(folder(), programDir))
        return folderInUseText(folder().path());
    return {};
}

void NzEftposMain::noteHeldAnswer(const Answer& a) const
{
    noteInLedger(HeldRequestFile(platform::paths().programDir()), folder(), a);
}

bool NzEftposMain::ClearOldTXNFiles()
{
    // Never another lane's exchange in progress, nor a request the lane's
    // ledger holds there (a screen closed, or the lane stopped, before its
    // answer came): only its settling by the next tender screen clears the
    // folder.  An answer to it already there is noted in the ledger.
    const bool held = lock_ != nullptr;
    if (holdFolder(folder(), lock_)) {
        if (const auto a = readAnswer(folder().read("TXN.OUT")))
            noteHeldAnswer(*a);
        if (heldThere().isEmpty()) {
            folder().clear();
            folder().remove(kClaimFile);
        }
        if (!held)
            lock_.reset();
    }
    return true;
}

bool NzEftposMain::write(const QByteArray& record)
{
    if (!holdFolder(folder(), lock_)) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(folderInUseText(folder().path()));
        return false;
    }
    if (const QString why = heldThere(); !why.isEmpty()) {
        lock_.reset();
        platform::dialogs().beep();
        platform::dialogs().showMessage(why);
        return false;
    }
    start_ = platform::appClock().now();
    return folder().writeRequest(record);
}

void NzEftposMain::finish()
{
    lane_.stopPoll();
    lock_.reset();
}

void NzEftposMain::DoLogon()
{
    if (!holdFolder(folder(), lock_)) {
        // Another lane is at work in the folder: its exchange stays.
        host_.setStatusText(folderInUseText(folder().path()));
        host_.enableCashRegister();
        return;
    }
    if (const QString why = heldThere(); !why.isEmpty()) {
        // A request is in the folder without its result: its answer, and
        // the client's busy mark, stay for the tender screen that settles
        // it (an answer there now is noted for it).
        if (const auto a = readAnswer(folder().read("TXN.OUT")))
            noteHeldAnswer(*a);
        lock_.reset();
        host_.setStatusText(why);
        host_.enableCashRegister();
        return;
    }
    ClearOldTXNFiles();
    host_.eftposState().bLoggingOn = true;
    write(logonRecord());
    lane_.startPoll();
}

bool NzEftposMain::OpenEFTPOSJournal()
{
    if (!write(journalRecord()))
        return false;
    lane_.startPoll();
    return true;
}

void NzEftposMain::GetLastTransaction()
{
    if (!holdFolder(folder(), lock_)) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(folderInUseText(folder().path()));
        return;
    }
    if (const QString why = heldThere(); !why.isEmpty()) {
        lock_.reset();
        platform::dialogs().beep();
        platform::dialogs().showMessage(why);
        return;
    }
    ClearOldTXNFiles();
    host_.eftposState().bJournal = false;
    lane_.startPoll();
    write(lastTransactionRecord());
}

void NzEftposMain::printWaitingReceipt()
{
    printOne(folder(), host_.eftposState().sReceiptName);
}

void NzEftposMain::NZEFTPOSTimerElapsed()
{
    EftposState& s = host_.eftposState();
    const ExchangeFolder f = folder();
    const bool late = start_.msecsTo(platform::appClock().now()) >= kMainAnswerLimitMs;
    if (s.bJournal) {
        if (f.has("RECEIPT_1.RPT") || f.has("RECEIPT_2.RPT")) {
            printWaitingReceipt();
            start_ = platform::appClock().now();
        } else if (f.has("TXN.OUT") || late) {
            // The journal is printed (or the client went quiet).
            f.remove("TXN.OUT");
            s.bJournal = false;
            finish();
        }
        return;
    }
    if (f.has("TXN.OUT")) {
        readResponse();
        return;
    }
    if (!late)
        return;
    // The menu's own request, never one the ledger holds there.
    if (heldThere().isEmpty())
        f.remove("TXN.INP");
    finish();
    if (s.bLoggingOn) {
        s.bLoggingOn = false;
        s.bEftposOn = false;
        host_.setStatusText(QStringLiteral("Connection not possible.  Check connections."));
        host_.enableCashRegister();
    }
}

void NzEftposMain::readResponse()
{
    EftposState& s = host_.eftposState();
    const ExchangeFolder f = folder();
    const auto a = readAnswer(f.read("TXN.OUT"));
    if (!a)
        return;   // not finished yet
    if (a->type == 'e' && !heldThere().isEmpty()) {
        // The answer to the request the ledger holds: noted, and left
        // for the tender screen that settles it.
        noteHeldAnswer(*a);
        finish();
        return;
    }
    f.remove("TXN.OUT");
    switch (a->type) {
    case 'l':
        s.bLoggingOn = false;
        if (a->success == QLatin1String("1")) {
            finish();
            if (!s.bLoggedOn) {
                s.bLoggedOn = true;
                host_.setStatusText(QStringLiteral("NZ EFTPOS connected successfully. Logon succeeded."));
                host_.setEftposCaption(EftposHost::Button::Cutover, QStringLiteral("Get last trans."));
            } else {
                host_.setStatusText(QStringLiteral("Logon succeeded."));
            }
            s.bEftposOn = true;
            host_.setEftposButton(EftposHost::Button::Balances, true, true);
            host_.setEftposButton(EftposHost::Button::Cutover, true, true);
            printWaitingReceipt();
        } else {
            host_.setStatusText(a->code == QLatin1String("PF") ? QStringLiteral("Could not connect. Check terminal.")
                                                               : QStringLiteral("Could not connect. Contact NZ EFTPOS."));
            host_.setEftposButton(EftposHost::Button::Balances, true, false);
            host_.setEftposButton(EftposHost::Button::Cutover, true, false);
            s.bEftposOn = false;
            printWaitingReceipt();
            finish();
        }
        host_.enableCashRegister();
        break;
    case 't': {
        finish();
        s.sResultTxt = a->success;
        const QString question = a->success == QLatin1String("0")
                                     ? QStringLiteral("The last transaction failed. Print duplicate?")
                                     : QStringLiteral("The last transaction was completed correctly. Print duplicate?");
        if (platform::dialogs().ask(question, platform::MessageButtons::YesNo) == platform::Answer::Yes) {
            ClearOldTXNFiles();
            write(duplicateReceiptRecord());
            lane_.startPoll();
        }
        break;
    }
    case 'p':
        if (a->success != QLatin1String("0"))
            finish();
        printWaitingReceipt();
        break;
    case 'e':
        if (a->success == QLatin1String("0")) {
            finish();
            if (a->code == QLatin1String("PF")) {
                platform::dialogs().beep();
                platform::dialogs().showMessage(QStringLiteral("Please check pinpad. It is offline."));
            }
        }
        break;
    default:
        break;
    }
}

} // namespace brindle::payment::nzeftpos
