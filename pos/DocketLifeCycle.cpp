#include "pos/DocketLifeCycle.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Dialogs.h"
#include "pos/CounterReview.h"
#include "pos/CounterSession.h"
#include "pos/LineCommands.h"
#include "pos/Money.h"
#include "pos/SaleEntry.h"
#include "pos/seams/DocketScreens.h"
#include "pos/seams/LineDisplay.h"

#include <algorithm>

namespace brindle::pos {

namespace {

void twoBeeps()
{
    platform::dialogs().beep();
    platform::dialogs().beep();
}

bool nothingDue(const CounterSession& s)
{
    return Money::centsFromText(s.dueText()) == 0;
}

} // namespace

DocketLifeCycle::DocketLifeCycle(CounterSession& session, LineCommands& lines, DocketScreens& screens)
    : s_(session), lines_(lines), screens_(screens)
{
}

ClaimResult DocketLifeCycle::claimHeld(const QString& dataFolder, const QString& slipCoy)
{
    data::Table t;
    t.open(dataFolder, kDocketHeaderTable);
    t.setOrder(QStringLiteral("SLIPCOY"));
    if (!t.seek({slipCoy}))
        return ClaimResult::Missing;
    t.edit();   // locks the row and reads it as stored now
    if (t.field(QStringLiteral("LINKCODE")).asString().trimmed() != DocketState::Held) {
        t.cancel();
        return ClaimResult::NotHeld;
    }
    try {
        t.field(QStringLiteral("LINKCODE")).setValue(QString());
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
    return ClaimResult::Claimed;
}

bool DocketLifeCycle::setHoldMark(const QString& slipCoy, bool held)
{
    data::Table t;
    try {
        t.open(s_.records().dataFolder(), kDocketHeaderTable);
        t.setOrder(QStringLiteral("SLIPCOY"));
        if (!t.seek({slipCoy}))
            return false;
        t.edit();
        t.field(QStringLiteral("LINKCODE")).setValue(held ? DocketState::Held : QString());
        t.post();
    } catch (const data::DataError&) {
        if (t.state() != data::TableState::Browse)
            t.cancel();
        return false;
    }
    return true;
}

bool DocketLifeCycle::SetReceipttoHold()
{
    const bool held = setHoldMark(docketKey(s_.dCurrSlipNo, s_.iCoyCode), true);
    if (held)
        s_.markHeld(true);
    return held;
}

bool DocketLifeCycle::SmthBtn1Click()
{
    return HoldSale();
}

bool DocketLifeCycle::HoldSale()
{
    // A docket under review is a stored one: it is never held, and no
    // second header with its key is written.
    if (!s_.takes(CounterCommand::HoldSale) || !s_.docketOpen())
        return false;
    // A docket of lines that add up to 0.00 is held as any other: only one
    // with no line is refused.
    if (s_.lines().empty()) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(LifeCycleText::HoldNeedsItem);
        return false;
    }
    if (!SetReceipttoHold())
        return false;
    if (s_.bLineDispOk) {
        LineDisplay& d = s_.seams().lineDisplay;
        d.clearText();
        d.displayTextAt(0, 0, s_.sBusName);
        d.displayTextAt(1, 0, LifeCycleText::Welcome);
    }
    SaleEntry& e = s_.entry();
    s_.dTotRefund = 0;
    s_.dSaleTot = 0;
    e.dItemDisc = 0;
    e.bPerDisc = e.bDollDisc = false;
    s_.sCliCode.clear();
    s_.bIsCust = false;
    s_.bTaxExempt = false;
    e.bPayment = false;
    e.bCashOut = false;
    // A next docket that could not start leaves no docket open
    // (CreateNewSalesSlip): the held one is no longer this lane's, and no
    // entry, void or tender is taken until a logon starts one.
    s_.CreateNewSalesSlip();
    e.InitFields();
    e.returnToDefaultMode();
    if (s_.onChanged)
        s_.onChanged();
    return true;
}

bool DocketLifeCycle::ReleaseSale()
{
    if (!s_.takes(CounterCommand::ReleaseSale))
        return false;
    // The current docket is finished or held first, at 0.00 too while it
    // has lines: only an empty one makes way for the held docket.
    if (!nothingDue(s_) || (s_.docketOpen() && !s_.lines().empty())) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(LifeCycleText::FinishOrHold);
        return false;
    }
    const std::optional<HeldChoice> choice = screens_.heldDocket(s_.iCoyCode, !s_.entry().bEditing);
    if (!choice)
        return false;
    try {
        // A held docket another lane still has marked open (its hold set
        // while that lane starts its next docket) is not taken: the mark
        // first, saying which lane has it, then the hold.
        const std::optional<DocketHeader> held = s_.records().headerByKey(choice->sSlipCoy);
        if (held && held->linkCode.trimmed() == DocketState::Held) {
            if (const CounterSession::DocketClaim claim = s_.claimDocket(held->slipNo);
                claim != CounterSession::DocketClaim::Claimed) {
                platform::dialogs().beep();
                platform::dialogs().showMessage(s_.claimRefusal(held->slipNo, claim));
                return false;
            }
        }
        // Its hold lifted here, or it is not taken: another lane took it
        // (and may have paid it) or voided it whole since the list was read.
        if (const ClaimResult taken = claimHeld(s_.records().dataFolder(), choice->sSlipCoy);
            taken != ClaimResult::Claimed) {
            s_.markDocketInHand();
            platform::dialogs().beep();
            platform::dialogs().showMessage(taken == ClaimResult::Missing ? LifeCycleText::NoLongerStored
                                                                         : LifeCycleText::OpenElsewhere);
            return false;
        }
        if (s_.docketOpen() && s_.lines().empty())
            s_.records().deleteHeaderIfEmpty(s_.dCurrSlipNo);
    } catch (const data::DataError& e) {
        // Not taken after all (its hold could not be lifted): the lane
        // keeps its own docket, marked as its own.
        s_.markDocketInHand();
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
    CounterReview loader(s_, screens_);
    if (!loader.DisplaySalesSlip(choice->sSlipCoy, true)) {
        setHoldMark(choice->sSlipCoy, true);
        return false;
    }
    s_.entry().InitFields();
    return true;
}

void DocketLifeCycle::CancelSale()
{
    if (s_.bReviewing)
        return;
    s_.entry().CancelSale();
    refundCaption = LifeCycleText::RefundCaption;
    refundLabel.clear();
    if (s_.onChanged)
        s_.onChanged();
}

bool DocketLifeCycle::ClearDocket()
{
    std::vector<DocketLine> pass;
    try {
        pass = s_.records().lines(s_.dCurrSlipNo);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
    if (pass.empty())
        return true;
    if (s_.entry().bEditing) {
        twoBeeps();
        platform::dialogs().showMessage(LifeCycleText::AcceptOrCancelFirst);
        return true;
    }
    // One pass in docket order.  A line voided with an earlier one (a
    // package's components) is no longer there when its turn comes; a line
    // whose void is refused stays, and the pass moves on.
    const double slipNo = s_.dCurrSlipNo;
    for (const DocketLine& line : pass) {
        std::vector<DocketLine> now;
        try {
            now = s_.records().lines(slipNo);
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromStdString(e.what()));
            return false;
        }
        const auto it = std::find_if(now.begin(), now.end(),
                                     [&](const DocketLine& l) { return l.tranCount == line.tranCount; });
        if (it == now.end())
            continue;
        if (lines_.ReverseSale(*it, true) == VoidOutcome::Failed)
            return false;
    }
    return true;
}

void DocketLifeCycle::voidDocket()
{
    const bool lineOpen = s_.docketState() == CounterState::LineOpen;
    if (!s_.takes(CounterCommand::VoidDocket)) {
        // Tried while a line is open for change, it is logged as it always
        // was.
        if (lineOpen)
            s_.UpdateSecLog(shell::SecLogPurpose::ClearingDocket);
        return;
    }
    if (ClearDocket())
        s_.UpdateSecLog(shell::SecLogPurpose::ClearingDocket);
}

} // namespace brindle::pos
