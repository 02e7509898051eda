/*
 * Handles the refund and pay-out keys and works out docket totals that leave pay-out lines out.
 * CounterRefunds holds nothing but a reference to the session: refund mode lives in the session's
 * bRefund and a pay-out under way in the entry's bPayment, so both keys act on state shared with
 * the rest of the counter. Each key first asks the session whether it takes the command, and calls
 * onChanged, when set, once the state is final. SavePayout is a separate step that marks the
 * docket's header.
 */
#include "pos/Refunds.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/Money.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleEntry.h"

namespace brindle::pos {

qint64 docketTotalCents(const std::vector<DocketLine>& lines)
{
    // The lambda's return type is spelt out because a deduced one would copy the code string of
    // each line. Lines of 12.50 and 3.00 with an EXPENSE line of 20.00 total 1550 cents.
    return docketSums(
               lines.size(), [&](size_t i) -> const QString& { return lines[i].matCode; },
               [&](size_t i) { return lines[i].netPrice; }, [&](size_t i) { return lines[i].gstAmt; })
        .totalCents;
}

double docketGst(const std::vector<DocketLine>& lines)
{
    return docketSums(
               lines.size(), [&](size_t i) -> const QString& { return lines[i].matCode; },
               [&](size_t i) { return lines[i].netPrice; }, [&](size_t i) { return lines[i].gstAmt; })
        .gst;
}

bool isPayoutDocket(const std::vector<DocketLine>& lines)
{
    // Looking at the last line is enough while PayOut refuses to start on a docket that has lines;
    // the empty test must come first, as back() on an empty vector is undefined.
    return !lines.empty() && lines.back().matCode == LineCode::Expense;
}

CounterRefunds::CounterRefunds(CounterSession& session)
    : session_(session)
{
}

bool CounterRefunds::mayRefund()
{
    if (session_.needsManager() && !session_.authoriseManager()) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(RefundText::NotAuthorised);
        return false;
    }
    return true;
}

bool CounterRefunds::RefundCredit()
{
    // takes is tested first, so a key press that is not accepted never brings up the manager
    // check.
    if (!session_.takes(CounterCommand::RefundKey) || !mayRefund())
        return false;
    SaleEntry& entry = session_.entry();
    // The charge's sign follows the new mode: 5.00 becomes -5.00 on entering refund mode and 5.00
    // again on leaving it, while a charge that already has the right sign is left alone.
    session_.bRefund = !session_.bRefund;
    if (session_.bRefund)
        entry.bOverRide = true;
    // The entry in progress follows the mode.
    if (entry.dCharge != 0 && ((session_.bRefund && entry.dCharge > 0) || (!session_.bRefund && entry.dCharge < 0)))
        entry.dCharge = -entry.dCharge;
    session_.UpdateSecLog(RefundText::Approving);
    // ChargeChange: the charge's GST and, in automatic entry not changing a
    // line, the entry accepted at once.
    if (!entry.bCashOut && entry.dCharge > 0)
        entry.ChargeChange();
    if (session_.onChanged)
        session_.onChanged();
    return true;
}

void CounterRefunds::PayOut()
{
    if (!session_.takes(CounterCommand::PayOut))
        return;
    SaleEntry& entry = session_.entry();
    // The cancel test comes before the docket test, so a second press ends the entry under way
    // whatever lines the docket holds. Under review, an empty docket starts nothing.
    if (entry.bPayment) {
        entry.bPayment = false;
        entry.bEditing = false;
        entry.InitFields();
    } else if (!session_.records().lines(session_.dCurrSlipNo).empty()) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(RefundText::PayoutOnly);
    } else if (!session_.bReviewing) {
        session_.UpdateSecLog(RefundText::MakingPayout);
        entry.bCashOut = false;
        entry.bPayment = true;
        entry.bEditing = true;
        entry.bOverRide = true;
        entry.matCodeText = LineCode::Expense;
    }
    // In every case the panel follows the entry.
    entry.ChangeFields();
    if (session_.onChanged)
        session_.onChanged();
}

bool CounterRefunds::SavePayout()
{
    try {
        // Only the sale type is changed in the header; a DataError is turned into false, so the
        // caller has to check the result.
        editDocketHeader(session_.records(), session_.dCurrSlipNo,
                         [](DocketHeader& h) { h.saleType = SaleType::Payout; });
    } catch (const data::DataError&) {
        return false;
    }
    return true;
}

QString CounterRefunds::refundLabel() const
{
    return session_.bRefund ? RefundText::RefundLabel : QString();
}

QString CounterRefunds::refundKeyCaption() const
{
    return session_.bRefund ? RefundText::CancelRefundKey : RefundText::RefundKey;
}

} // namespace brindle::pos
