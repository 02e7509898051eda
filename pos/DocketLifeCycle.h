#pragma once
// The docket life-cycle at the counter: holding the current docket and
// starting the next, releasing a held one, clearing the entry in progress
// and voiding every line of the docket.  Starting a docket is the
// session's (CounterSession::CreateNewSalesSlip).
//
//   DocketLifeCycle life(session, lineCommands, docketScreens);
//   life.SmthBtn1Click();      // "Hold sale"
//   life.ReleaseSale();        // "Rel. sale": the held dockets screen, then the docket
//   life.CancelSale();         // "Clear fields F5"
//   life.voidDocket();         // "Void docket"
//
// A held docket is released by one lane only: the release takes the
// header's record lock, re-reads it and clears its "HOLD" mark in that one
// step (claimHeld); a lane that finds the mark gone is told the docket is
// open elsewhere and keeps its own docket.
//
// "Void docket" makes one pass over the docket's lines in their order; a
// line its void refuses (a package's component) is passed over, so the
// pass always ends.  The emptied docket stays the current one, open under
// its number (its header is kept), so no number goes missing.
#include "pos/CounterCommands.h"
#include <QString>

namespace brindle::pos {

class CounterSession;
class DocketScreens;
class LineCommands;

namespace LifeCycleText {
inline const QString HoldNeedsItem =
    QStringLiteral("You must have entered at least one sale item to hold a docket.");
inline const QString FinishOrHold = QStringLiteral("Please finish the current docket or hold it.");
inline const QString& AcceptOrCancelFirst = CommandText::AcceptOrCancelFirst;
inline const QString& CompleteTendering = CommandText::CompleteTendering;
inline const QString& AcceptOrCancelToHold = CommandText::AcceptOrCancelToHold;
inline const QString Welcome = QStringLiteral("Welcome");
inline const QString OpenElsewhere =
    QStringLiteral("This docket is no longer held.  It has been opened on another lane.");
inline const QString NoLongerStored =
    QStringLiteral("This docket is no longer held.  It was voided on another lane.");
inline const QString RefundCaption = QStringLiteral("Refund / credit F9");
} // namespace LifeCycleText

enum class ClaimResult { Claimed, NotHeld, Missing };

class DocketLifeCycle {
public:
    DocketLifeCycle(CounterSession& session, LineCommands& lines, DocketScreens& screens);

    // The refund key's caption and the refund label as the last command
    // left them.
    QString refundCaption = LifeCycleText::RefundCaption;
    QString refundLabel;

    // "Hold sale": refuses while a part-paid docket is being completed or a
    // line is being changed, then HoldSale.
    bool SmthBtn1Click();
    // Parks the current docket and starts the next; true when held.  A
    // docket with no line is refused; one whose lines add up to 0.00 is held.
    bool HoldSale();
    // LINKCODE "HOLD" on the current header under its record lock.
    bool SetReceipttoHold();
    // "Rel. sale"; true when a held docket became the current one.  Refused
    // while the current docket owes anything or has lines (at 0.00 too): it
    // is finished or held first.
    bool ReleaseSale();
    // "Clear fields F5".
    void CancelSale();
    // Voids every line of the docket in one pass; false when an error
    // stopped it.
    bool ClearDocket();
    // "Void docket": ClearDocket and, unless an error stopped it,
    // "Clearing docket" in the security log.
    void voidDocket();

    // Takes the held docket with the key for this lane: under the header's
    // record lock, a header still marked "HOLD" loses the mark.  Throws
    // data::DataError when the table fails.
    static ClaimResult claimHeld(const QString& dataFolder, const QString& slipCoy);

private:
    bool setHoldMark(const QString& slipCoy, bool held);

    CounterSession& s_;
    LineCommands& lines_;
    DocketScreens& screens_;
};

} // namespace brindle::pos
