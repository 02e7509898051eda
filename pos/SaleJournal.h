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
// at start-up is always completed, never rolled back
// (completeInterruptedSale).  A lane
// killed before the journal was written leaves the docket open and unpaid,
// as an interrupted docket the counter already counts at logon.
//
// No shared table changes shape: the journal is a file of this lane, the
// sale as JSON in the program's journal frame (data/PlanJournal.h).
#include "pos/SaleRecords.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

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
};

class SaleJournal {
public:
    static inline const QString kFileName = QStringLiteral("SaleInProgress.json");
    static inline const QByteArray kMark = QByteArrayLiteral("BRSALE01");

    explicit SaleJournal(QString programDir);
    QString path() const { return path_; }
    // Writes the journal whole and to disk (replacing any other);
    // data::DataError when it cannot.
    void write(const StoredSale& sale);
    // The journalled sale; nullopt when there is none.  data::DataError
    // when the file cannot be read as a journal.
    std::optional<StoredSale> read() const;
    void clear();

private:
    QString path_;
};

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
// the journal.  Returns the docket completed, nullopt when there was none.
// data::DataError (the journal is kept) when it cannot be completed.
std::optional<double> completeInterruptedSale(SaleRecords& records, SaleJournal& journal);

} // namespace brindle::pos
