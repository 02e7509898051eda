#pragma once
// The posting behind the banking screen's "Bank " button: one deposit of a
// company's day, as a single unit.
//
//   DepositRequest r{1, salesOn, today, rowsOfTheLastRefresh, toDeposit != 0};
//   const DepositOutcome o = postDeposit(dataFolder, r);
//   if (o.kind != DepositOutcome::Posted) dialogs().showMessage(o.message);
//
// What a deposit writes (the accounting product's tables, when the data
// folder has them, and the sale tables):
//   1. the deposit's reference number: the company's first bank account
//      (JXBnkAct.DBF) gives LASTREFNO + 1, which is written back, and the
//      links (bank code, or "0" without one, account number, reference and
//      company, joined by "-"); without a bank account the reference is 1;
//   2. when "To deposit" is not 0, the day's cash and cheque customer
//      payments of the company not yet linked to a deposit (Tranjou.DBF,
//      BNKTRNLNK "0-0-0"): each gets its journal row in JXActTr.DBF (the
//      waiting row of its REF taken over, else a new row) and is marked
//      with the deposit's links and DEPOSITED 1;
//   3. DEPOSITED 1 on the day's float rows that were read;
//   4. BANKED 1 on exactly the CshSales.dbf and Receipt.dbf rows the
//      figures were made of (the read of the last "Refresh", DayTotals.h):
//      a row a lane wrote after it is left for the next deposit.
//
// Before anything is written every row that was counted is read again: a
// row banked meanwhile (another screen posted the day) or changed since
// refuses the deposit, naming why, with nothing written, so a day's money is
// never posted twice.  Lanes go on selling throughout.
//
// All or nothing.  Deposits take turns under the lock file BankDeposit.lock
// in the data folder.  Under it the whole plan of the deposit -- reference,
// links, and every row to mark, by record number and key -- is written to
// the journal BankDeposit.json (whole and synced, in the program's journal
// frame: data/PlanJournal.h; one of the builds before, plain JSON, is still
// completed) before the first table
// write; then the writes above go in, each a locked step of the data layer
// that sets absolute values (a journal row is looked up by its REF and the
// deposit's link before one is added), the tables are flushed to the disk,
// and only then the journal goes.  A lane that stops half way leaves the
// journal; whichever lane next takes the lock (at start-up, when the
// banking screen opens, or the next deposit) writes the plan again from
// the start, which completes it and changes nothing written before.
#include "endofday/DayTotals.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace brindle::endofday {

inline const QString kDepositLock = QStringLiteral("BankDeposit.lock");
inline const QString kDepositJournal = QStringLiteral("BankDeposit.json");

namespace DepositText {
inline const QString Failed = QStringLiteral("Something went wrong. Check bank deposit(s) for the entry and its details.");
inline const QString Busy = QStringLiteral("Another lane is banking at the moment. Try again when it has finished.");
inline const QString Changed = QStringLiteral(
    "The day's sales have changed since the figures were worked out. Press \"Refresh\" and check them before "
    "banking.");
inline const QString AlreadyBanked = QStringLiteral(
    "These sales have been banked already. Press \"Refresh\" to see what is left to bank.");
// The message of a deposit a lane completed for one cut short.
QString completed(const QDate& day, int refNo);
} // namespace DepositText

struct DepositRequest {
    int coyCode = 0;
    QDate day;                 // "Sales on"
    QDate bankedOn;            // today: the journal rows' TRANDATE
    DayRows counted;           // the rows the figures were made of
    bool customerPayments = false;   // "To deposit" is not 0
};

struct DepositOutcome {
    enum Kind { Posted, Refused, Failed };
    Kind kind = Failed;
    QString message;           // why, when not posted
    int refNo = 0;             // the deposit's reference number
};

// Posts the deposit as described above.  Never throws.  afterStep, when
// given, is called after each step (1 the journal written, 2 the reference
// number, 3 the customer payments, 4 the floats, 5 the dockets, 6 the
// payment rows, 7 the flush): the crash tests stop the process there.
DepositOutcome postDeposit(const QString& dataFolder, const DepositRequest& request,
                           const std::function<void(int step)>& afterStep = {});

// Completes a deposit a lane left in the journal; the message to show when
// there was one (empty when there was none, or when a running deposit holds
// the lock).  A journal that cannot be written yet stays for the next lane;
// its failure comes back as the message.
QString completeDepositLeft(const QString& dataFolder);

} // namespace brindle::endofday
