#pragma once
// The NZ EFTPOS copies over the exchange folder: the tender screen's
// purchase, refund, reversal and last transaction with the receipts the
// client leaves, and the main menu's logon, journal and last transaction.
// Every wait steps on the poll ticks and the application clock:
// - a request the client has not taken within kTakeLimitMs is withdrawn;
//   the client may have read it the moment before, so for kAnswerLimitMs
//   more its busy mark or answer still makes it this purchase's (the
//   screen waits for it again, and "To pinpad" writes no second one);
// - once taken, an answer not come within kAnswerLimitMs, or an exchange
//   folder that went away, makes the tender ask the client for the last
//   transaction; the request's own answer ("e") still settles it, but the
//   last-transaction answer ("t") names no docket, so it (or nothing,
//   kRecoveryLimitMs later) leaves the result unknown; the purchase is
//   never written again by itself;
// - the main menu's logon and journal give up after kMainAnswerLimitMs.
// The client's answers name no request, so one exchange at a time: a
// lane holds the folder's lock file (kLaneLockFile) from its first request
// until the exchange is over (the tender screen closes, the main menu's
// answer is read), and another lane writes, clears or asks nothing while
// it is held.  No request is written while the client's busy mark is
// there, and nothing of the lane's deletes it but the main menu's
// housekeeping; a purchase whose result was left unknown is resumed, not
// written again, while the client still has it or has answered it.
// Every request is kept in the lane's ledger (HeldRequest.h) before
// TXN.INP is written, so one left without a result by a closed screen or a
// stopped lane is settled by the next screen before anything else: its
// answer in TXN.OUT is read (never deleted unread) and settled by the
// rules every provider shares (the answer itself while its file is there,
// the result noted in the ledger once it is gone); a client still at work
// on it is waited on; a request with no answer to come is let go only by
// the cashier.  An answer in a folder another lane's claim names is never
// noted or taken for the lane's own request.  An
// answer is noted in the ledger (synced) before TXN.OUT is deleted, and
// TXN.OUT before the result is folded and journalled: a lane stopped at
// any step finds the result in TXN.OUT, the ledger or its journal at the
// next start, and it is recorded once.  The
// folder stays the request's until then, beyond the screen and the lock:
// the lane's claim (kClaimFile: the entry's id, the lane's program folder
// and the lane's identity, platform/LaneIdentity.h) is written with the
// request and taken out only as its entry goes; a claim is this lane's by
// its identity alone (another machine's lane, the program in the same
// folder, is another lane; only a claim of a build before, which names no
// identity, is told by the folder), and an answer in TXN.OUT is taken for
// the entry held only while the claim standing names that entry and this
// lane; while it names another lane's entry, a lane writes, clears or
// asks nothing there (its tender screen and its main menu alike), and
// while the lane's own ledger holds a request for the folder its main menu
// (logon, journal, last transaction) writes and clears nothing either, and
// an answer it finds is noted in the ledger for the next screen; the same
// for the tender screen's "Last receipt", and a reprint's poll never takes
// an answer ("e") to a request the ledger holds for its own.  No
// reversal is written while another request may be with the client: its
// unread answer would be overwritten, and the part paid stays paid.
// Terminal receipts print on the lane's receipt printer.
#include "payment/ProviderCopy.h"
#include "payment/nzeftpos/NzEftposFiles.h"

#include <QDateTime>

#include <memory>

namespace brindle::platform {
class FileLock;
}

namespace brindle::payment::nzeftpos {

inline constexpr qint64 kTakeLimitMs = 10000;
inline constexpr qint64 kAnswerLimitMs = 120000;
inline constexpr qint64 kRecoveryLimitMs = 30000;
inline constexpr qint64 kMainAnswerLimitMs = 60000;

// The lock file a lane holds while it has an exchange in the folder.
inline constexpr const char* kLaneLockFile = "LANE.LCK";
// The file naming the ledger entry whose request is in the folder.
inline constexpr const char* kClaimFile = "LANE.REQ";
// Another lane holds the folder: the message names the lane setting.
QString folderInUseText(const QString& folder);
// The main menu writes nothing while the lane's ledger holds r for the folder.
QString heldInFolderText(const HeldRequest& r);
// The client holds a request: nothing more is written.
inline const QString kClientBusyText =
    QStringLiteral("NZ EFTPOS is still working on the last request. Check the terminal.");

// The folder's lock, had at one try (nothing to hold when the folder is not
// there); false when another lane holds it.
bool holdFolder(const ExchangeFolder& folder, std::unique_ptr<platform::FileLock>& lock);

class NzEftposTender : public TenderCopy {
public:
    NzEftposTender();
    ~NzEftposTender() override;
    bool configure(const EftposTenderLink& link) override;
    bool connect() override { return folder_.exists(); }
    bool send(const EftposTenderRequest& request) override;
    bool poll(bool reprinting) override;
    bool reverse() override;
    void lastReceipt() override;
    bool awaiting() const override
    {
        return awaiting_ || waitEarlier_ || ((withdrawn_ || unsettled_) && takenAfterWithdrawal());
    }
    void abandon() override;
    void disconnect() override;

protected:
    void letGoHeld() override;

private:
    bool takenAfterWithdrawal() const;
    void resumeWithdrawn();
    bool write(const QByteArray& record, bool timed);
    void answer(const Answer& a);
    void lastTransactionAnswer(const Answer& a);
    void printWaitingReceipt();
    void startRecovery();
    qint64 elapsed() const;
    // The ledger's entry from before ("To pinpad"): true when the press
    // went to it (nothing of this tender is written).
    bool settleEarlier();
    // Its answer (approved or not) settled by the shared rules; a, when
    // there is one, is the answer to fold as this tender's.
    bool settleAnswered(bool approved, const Answer* a);
    // The request left with an unknown result stays in the ledger, and the
    // next "To pinpad" settles it first.
    void leftUnknown();

    ExchangeFolder folder_;
    QString printer_;
    double slip_ = 0;
    QDateTime start_;
    bool awaiting_ = false;
    bool taken_ = false;
    bool printed_ = false;
    bool recovering_ = false;
    bool withdrawn_ = false;   // not taken in time and withdrawn; watched on
    bool unsettled_ = false;   // taken, its result left unknown; may be answered yet
    bool waitEarlier_ = false; // the ledger's request from before is waited on
    std::unique_ptr<platform::FileLock> lock_;
};

class NzEftposMain {
public:
    NzEftposMain(EftposHost& host, EftposProvider& lane);
    ~NzEftposMain();
    bool ClearOldTXNFiles();
    void DoLogon();
    bool OpenEFTPOSJournal();
    void GetLastTransaction();
    void NZEFTPOSTimerElapsed();

private:
    ExchangeFolder folder() const;
    // Nothing of the menu's may touch the folder: the lane's ledger holds
    // a request there, or another lane's claim names one; why, for the
    // cashier (empty: the folder is free).
    QString heldThere() const;
    // The answer a, read for the request the ledger holds, noted there.
    void noteHeldAnswer(const Answer& a) const;
    bool write(const QByteArray& record);
    // The exchange is over: the poll stops and the folder is let go.
    void finish();
    void readResponse();
    void printWaitingReceipt();

    EftposHost& host_;
    EftposProvider& lane_;
    QDateTime start_;
    std::unique_ptr<platform::FileLock> lock_;
};

} // namespace brindle::payment::nzeftpos
