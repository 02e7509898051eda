#pragma once
// Storing a finished sale as one unit.  The data layer has no transaction
// across tables, so the counter writes the whole outcome of a sale -- the
// till float's totals before and after, the payment row and the finished
// header -- into a small journal in the lane's program folder before it
// touches a shared table, then carries it into the tables and removes the
// journal once the tables are flushed to disk.
//
//   SaleJournal journal(paths.programDir());
//   journal.write(sale);            // the sale is now certain to be stored
//   storeSale(records, sale);       // float, payment row, header, flush
//   journal.clear();
//
// Every write of storeSale checks what the table already holds: the float
// row is set to its journalled totals only when it still holds the totals
// from before the sale, the payment row is appended only when the docket
// has no more rows than before this payment, and the header receives absolute values (its SLIPDATE, and the
// SALEDATE of its lines, become the day the payment row records: a sale's
// money belongs to the day it is paid).  Running it again --
// after a failed write ("Try again") or at the next start of a lane that
// was killed half way -- completes the sale and never counts the float or
// the payment twice.
//
// A journal is only written once the tender was accepted, that is once the
// customer's money (or card) was taken -- a card at the moment the
// terminal approves it, before the docket is stamped -- so a journal found
// at start-up is completed, never rolled back (completeInterruptedSale),
// but for one whose card was being reversed when the lane stopped: the
// reversal is kept in the card-request ledger before the terminal has it
// and noted on the paid-docket journal (markReversing, which no other
// lane then stores), and the start settles it first -- by the terminal's
// answer noted in the ledger, else by the cashier's -- and withdraws the
// sale when the card was paid back (reversedBeforeTheStop, withdraw).  A
// sale withdrawn while the data folder is away leaves a note on the lane
// (kWithdrawnName) by which the next start or tender removes its
// paid-docket journal.  A lane
// killed before the journal was written leaves the docket open and unpaid,
// as an interrupted docket the counter already counts at logon.
//
// A paid docket is every lane's business.  The journal is written twice:
// first in the lane's program folder, so that a sale paid is journalled
// whatever becomes of the data folder, then as the docket's paid-docket
// journal in the data folder (PaidDocket-<docket>-<company>.json,
// paidDocketPath), which every lane reads; clear() removes both.  A
// paid-docket journal that cannot be written (the data folder away or not
// writable) or read (a file under its name that no journal writer leaves:
// a pipe, a link, a device, a file of many megabytes) is said, and the
// sale is stored from the lane's own journal once it can be.  Until
// the sale is stored, the docket is thereby marked paid in the shared
// folder before the tender's result is acted on: no lane counts it as
// interrupted, lists it for completion or tenders it again
// (SaleRecords::interruptedDockets, the review, storeSale), and should the
// lane that took the money die, any lane that takes the docket's mark
// (pos/OpenDockets.h) completes that journal instead
// (completePaidDocket) -- at its start, at the counter's logon, or when it
// takes the docket from the review.  Completing is done under the docket's
// mark, so two lanes never store one journal at once; storing one twice
// changes nothing (storeSale).
//
// Each stored sale tags its payment row (PaymentRow::linkCode, paymentTag:
// a hash of the sale as journalled), so completing a journal takes only
// its own row for done, never another payment of the docket.
//
// While a docket's paid-docket journal of another lane waits, no lane takes
// the docket or opens a tender on it (paidElsewhereRefusal,
// CounterSession::claimDocket); a lane that cannot store it then (the
// payment table away, the folder locked by a save) leaves the docket alone.
//
// The paying mark.  A paid-docket journal is written only once the money is
// taken, and may not be written then (the data folder away, a file under its
// name): a lane that dies so leaves its sale in its own journal alone, where
// no other lane sees it.  So before a tender screen opens, the lane writes
// the docket's paying mark in the data folder (PayingDocket-<docket>-
// <company>.json, PayingMark), naming itself, and checks it is there: one
// that cannot be written refuses the tender, nothing taken.  The mark goes
// when the tender ends with nothing left to store (the sale stored, the
// tender unpaid or its approval reversed), but stays while the lane's
// journal holds a sale of the docket or its card-request ledger a request
// of it with no sale noted (payment/HeldRequest.h), or one whose sale is
// noted but held by no journal and no payment row (the lane stopped between
// noting the sale and journalling it, or could write neither journal): the
// docket may be paid.  Another lane that takes the docket after this one died reads the
// mark and neither takes nor tenders it (paidElsewhereRefusal), saying to
// start the paying lane again: its start stores the sale from its journal
// and removes the marks nothing of it holds (sweepPayingMarks), and the
// mark of the lane that wrote its journal, whatever the lane is called
// now (completeInterruptedSale: the lane's journal names its writer).  The
// mark, and both journals, name the lane by its identity
// (platform/LaneIdentity.h), which a renamed host or a folder reached by
// another path keeps, by which the restarted lane knows its own mark when
// nothing journalled names it, and which no other lane has: a till
// installed from the same image (the same host name, the program in the
// same folder) or a copy of the lane's folder is another lane, and a mark
// of its that bears this lane's name is left and its docket refused with
// the till to check (PaidDocketText::paidOnNamesake).  The mark names the
// lane to the cashier too, by host name and folder.  A mark or journal a
// build before wrote, with no identity, is told by the name alone.  A lane
// that stores a dead lane's paid-docket journal removes that lane's mark of
// the docket with it (completePaidDocket).  The lane dying at each step:
// before the mark, nothing was taken; with the mark alone, the docket
// waits for the lane's start, which finds nothing and frees it; with its
// journals, as above.  A read of the data folder's journals or marks that
// finds the folder itself gone is "cannot tell", never "none".  The
// ordinary sale pays one small synced write and one removal in the data
// folder (bench/paying_mark_bench).
//
// No shared table changes shape: the journals are files, the sale as JSON
// in the program's journal frame (data/PlanJournal.h).
#include "pos/SaleRecords.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brindle::pos {

// The running totals of a float row that storing a sale changes.
struct FloatTotals {
    double totSales = 0;
    double totRefunds = 0;
    double totInTill = 0;
    double change = 0;
    double tendered = 0;
    double cashIn = 0;
    double cashOut = 0;

    static FloatTotals of(const TillFloat& f);
    // Change handed to the customer, whatever the tender: it leaves the
    // till (TOTINTILL) and is counted as change given (CHANGE).
    void giveChange(double amount)
    {
        change += amount;
        totInTill -= amount;
    }
    void applyTo(TillFloat& f) const;
    // Equal to the cent in every column.
    bool sameAs(const FloatTotals& other) const;
};

// What a finished sale writes.
struct StoredSale {
    int coyCode = 0;
    double slipNo = 0;
    // The float row of the logon; 0 when the sale leaves the float as it is
    // (pay-outs and free sales).
    uint32_t floatRecNo = 0;
    FloatTotals floatBefore;
    FloatTotals floatAfter;
    bool withPayment = true;
    PaymentRow payment;
    // The docket's payment rows before this payment: a docket paid in part
    // before keeps that row and gets this one too (appendPaymentOnce).
    int paymentsBefore = 0;
    // The header's columns after the sale (the rest stays as stored).
    QString cashier;
    double netAmt = 0;
    double gstAmt = 0;
    double tendered = 0;
    double change = 0;
    double cashOut = 0;
    double cashIn = 0;
    QString saleType;
    QString timeStr;
    QString dateStr;
    // False for a journal of a build before, whose payment row carried no
    // tag: it is stored by the rule of those builds.
    bool tagged = true;
    // The header as the sale found it, before the tender screen stamped the
    // docket at a card's approval: its sale type and TENDERED are put back
    // when the sale is withdrawn at a start (its card reversed;
    // unstampWithdrawnSale), and a total or GST other than these tells a
    // late journal that the docket moved on since (storeSale).  None in a
    // journal of a build before.
    struct HeaderBefore {
        QString saleType;
        double tendered = 0;
        double netAmt = 0;
        double gstAmt = 0;
        static HeaderBefore of(const DocketHeader& h) { return {h.saleType, h.tendered, h.netAmt, h.gstAmt}; }
    };
    std::optional<HeaderBefore> headerBefore;
};

// The tag of the sale's payment row: ten characters of a hash of the sale
// as journalled (docket, float row and its totals before, time, amounts),
// the same at every try, different for another payment of the docket.
QString paymentTag(const StoredSale& sale);

namespace PaidDocketText {
// "Docket <n> was paid on another lane, which stopped before its sale was stored.  ..."
QString paidElsewhere(double slipNo);
// The lane's journal holds a sale paid before it stopped, not yet stored.
QString ownSaleWaiting(double slipNo);
// The lane's journal keeps the payment; the data folder's could not be written.
QString notShared(double slipNo, const QString& reason);
// The data folder's journal keeps the payment; the lane's could not be written.
QString notOnLane(double slipNo, const QString& reason);
// A file under the docket's paid-docket journal name that cannot be read.
QString cannotTell(double slipNo, const QString& reason);
// Another lane's paying mark lies on the docket: it may have been paid there.
QString maybePaidElsewhere(double slipNo, const QString& lane);
// A paying mark of another lane that bears this lane's name lies on the
// docket: it may have been paid on that till, which is to be checked.
QString paidOnNamesake(double slipNo, const QString& lane);
// The paying mark could not be written: no tender opens.
QString cannotMarkPaying(double slipNo, const QString& reason);
// At a start: the card payment of the journalled sale was being reversed
// when the lane stopped, and the terminal's answer is not known.
QString reversalQuestion(double slipNo, qint64 cents);
// At a start: the journalled sale's card payment was reversed; not stored.
QString reversedNotStored(double slipNo);
} // namespace PaidDocketText

// Whether two sales are one payment, worked out at two moments: their tags
// agree once b takes a's time, date and day paid.
bool samePayment(const StoredSale& a, StoredSale b);

// The paid-docket journal of a docket in the data folder.
QString paidDocketPath(const QString& dataFolder, int coyCode, double slipNo);
// The dockets whose paid-docket journal waits in the data folder (one read
// of the folder), of every company.
struct WaitingDocket {
    int coyCode = 0;
    double slipNo = 0;
};
std::vector<WaitingDocket> paidDocketsWaiting(const QString& dataFolder);
// Whether the sale of the docket's paid-docket journal is stored already: a
// payment row of the docket carries its tag (a lane stopped between
// storing it and removing the journal).  False when there is no journal, it
// cannot be read, or it is of a build whose rows carry no tag.
bool paidDocketStored(const SaleRecords& records, double slipNo);

// Why this lane may not take the docket or open a tender on it: another
// lane's paid-docket journal waits for it (PaidDocketText::paidElsewhere),
// another lane's paying mark lies on it (maybePaidElsewhere), or either
// file, or the data folder, cannot be read (cannotTell); empty when it may.
QString paidElsewhereRefusal(const QString& dataFolder, const QString& programDir, int coyCode, double slipNo);

// The paying mark of a docket in the data folder.
QString payingMarkPath(const QString& dataFolder, int coyCode, double slipNo);

// A lane's paying mark of one docket (above).
class PayingMark {
public:
    static inline const QByteArray kMark = QByteArrayLiteral("BRPAYING");
    PayingMark(QString dataFolder, QString programDir, int coyCode, double slipNo);
    // Written whole and synced, then read back; data::DataError (nothing
    // changed) when it cannot be.
    void set();
    // Removed when nothing of the docket's payment is left on this lane
    // (laneHoldsPaymentOf); a removal that fails leaves it to the lane's
    // next start.
    void settle();

private:
    QString dataFolder_;
    QString programDir_;
    int coyCode_ = 0;
    double slipNo_ = 0;
};

// Whether the lane's journal holds a sale of the docket, or its
// card-request ledger a request of it with no sale noted, or with a sale
// noted that no journal or payment row of the docket (in dataFolder) holds,
// or an entry that cannot be read: the docket may be paid on this lane.
bool laneHoldsPaymentOf(const QString& dataFolder, const QString& programDir, int coyCode, double slipNo);

// At a lane's start, once its journal is completed: removes the lane's
// paying marks of dockets it holds no payment of.
void sweepPayingMarks(const QString& dataFolder, const QString& programDir);

class SaleJournal {
public:
    static inline const QString kFileName = QStringLiteral("SaleInProgress.json");
    // A sale withdrawn whose paid-docket journal could not be removed yet
    // (withdraw): its docket and tag.
    static inline const QString kWithdrawnName = QStringLiteral("SaleWithdrawn.json");
    static inline const QByteArray kMark = QByteArrayLiteral("BRSALE01");
    // A sale's journal is a few kilobytes; a file far larger under a
    // journal's name is none.
    static constexpr qint64 kMaxBytes = qint64(1) << 20;

    // dataFolder: where the docket's paid-docket journal is written too
    // (empty: the lane's journal alone).
    explicit SaleJournal(QString programDir, QString dataFolder = {});
    // A journal of the sale this lane journalled at an approval (write):
    // markReversing and withdraw find the sale by it, though the lane's own
    // journal could not be written and the data folder's holds it alone.
    SaleJournal(QString programDir, QString dataFolder, const StoredSale& journalled);
    QString path() const { return path_; }
    // Writes the journal whole and to disk (replacing any other), then the
    // docket's paid-docket journal; data::DataError when neither can be
    // written (nothing of this sale is written then).  A lane's journal
    // that cannot be written is said once, the sale kept in the data
    // folder's.  A
    // paid-docket journal that cannot be written, cannot be read, or is
    // another lane's (paid there, to be stored from there) is said once
    // (sharedProblem) and left as it is; storeSale refuses the sale while
    // it stands.
    void write(const StoredSale& sale);
    // Why the last write left the paid-docket journal unwritten; empty when
    // it was written.
    const QString& sharedProblem() const { return sharedProblem_; }
    // The journalled sale; nullopt when there is none.  data::DataError
    // when the file cannot be read as a journal.
    std::optional<StoredSale> read() const;
    // Removes the docket's paid-docket journal while it is this sale's,
    // then the lane's journal.
    void clear();
    // The journalled sale was not paid after all (its card approval
    // reversed, the tender ended unpaid): its journals go and it is never
    // stored.  The docket's paid-docket journal is removed first while it is
    // this sale's; when the data folder cannot tell (away for a moment), the
    // lane notes the sale as withdrawn (kWithdrawnName, written before the
    // lane's journal goes) and its next start, or its next tender, removes
    // that journal once it can (settleWithdrawnSale): no start of this lane
    // stores the sale from it meanwhile.
    void withdraw();
    // The journalled sale's card is about to be reversed through the
    // terminal: the docket's paid-docket journal (while it is this sale's)
    // is written again saying so, and no other lane stores it
    // (completePaidDocket leaves it to this lane's start, which settles the
    // reversal first: reversedBeforeTheStop).  False when the data folder
    // cannot tell whether it holds one (away for a moment) or it cannot be
    // written: another lane could store the sale while its card is paid
    // back, so the reversal is not to be sent (the card payment stands and
    // is stored).  True when marked, or when the folder holds no journal of
    // this sale.
    bool markReversing();

private:
    QString path_;
    QString dataFolder_;
    QString programDir_;
    mutable std::optional<StoredSale> sale_;   // the sale written or read
    QString sharedProblem_;
};

// Whether the journalled sale's card payment was reversed before the lane
// stopped: the lane's ledger holds a reversal of the docket's card (noted
// before it is sent, payment/HeldRequest.h).  The terminal's answer noted in
// the ledger says (approved: reversed; declined: the card stays charged);
// with none noted the cashier, who sees the terminal, is asked, and the
// answer is noted so the next tender screen settles the reversal by it.
// False when the ledger holds no reversal of the docket.
bool reversedBeforeTheStop(const QString& programDir, const StoredSale& sale);

// The docket of a sale withdrawn at a start (reversedBeforeTheStop) takes
// back the header's sale type and TENDERED from before the tender screen's
// stamp, unless a payment row of the sale is there (then it was stored).
// data::DataError when the header cannot be written.
void unstampWithdrawnSale(SaleRecords& records, const StoredSale& sale);

// A sale the lane withdrew (SaleJournal::withdraw) whose paid-docket journal
// was left: removed now while it is that sale's, and the lane's journal of
// the sale with it, then the note.  True when no such note is left;
// data::DataError (the note kept) when the data folder cannot tell yet.
bool settleWithdrawnSale(const QString& programDir, const QString& dataFolder);

// Carries the sale into the float row, the payment table and the header,
// then flushes the sale's tables to disk, holding the data folder's lock
// shared throughout (data/FolderLock.h) so that a system save or restore
// never sees the sale half stored.  data::DataError when a write
// fails (the failing edit is cancelled; running it again carries on), or
// when the float row holds neither the totals before nor after the sale
// (it was changed by something else: nothing is written to it).
// afterWrite, when given, is called after each of the four steps (float,
// payment row, header, flush): the kill tests stop the process there.
void storeSale(SaleRecords& records, const StoredSale& sale, const std::function<void()>& afterWrite = {});

// At start-up: completes the sale a lane left in its journal and removes
// the journal (a sale another lane stored meanwhile, the docket paid on
// since, is only cleared).  Returns the docket completed, nullopt when there was none.
// data::DataError (the journal is kept) when it cannot be completed.
std::optional<double> completeInterruptedSale(SaleRecords& records, SaleJournal& journal);

// A card approval's sale: the lane's ledger entry of the request approved
// (payment/HeldRequest.h: the approval is folded, and journalled here,
// while its entry is the one the ledger holds) is told the sale's tag
// first, then the journal is written (SaleJournal::write, and its errors).
// The entry thereby names the sale that holds its approval, and is taken
// as settled by that sale alone -- never by another payment of the docket.
void journalCardApproval(SaleJournal& journal, const QString& programDir, const StoredSale& sale);

// The docket's sale tagged tag (paymentTag) is stored -- a payment row of
// the docket carries the tag -- or certain to be: the lane's journal in
// programDir, or the docket's paid-docket journal, holds it.  A journal
// that cannot be read holds nothing here.
bool saleTaggedStoredOrJournalled(const SaleRecords& records, const QString& programDir, double slipNo,
                                  const QString& tag);

// Completes the docket's paid-docket journal another lane left and removes
// it, with that lane's paying mark of the docket; the caller holds the
// docket's mark.  True when there was one.  One whose card was being
// reversed when its lane stopped (SaleJournal::markReversing) is left to
// that lane's start: false, nothing stored.
// data::DataError (the journal is kept) when it cannot be completed.
bool completePaidDocket(SaleRecords& records, double slipNo);

} // namespace brindle::pos
