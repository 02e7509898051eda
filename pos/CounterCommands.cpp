/*
 * Decides whether a counter command may run in the docket's current state, and does the cent
 * arithmetic behind a part-paid docket. commandRefusal picks a per-state helper, and its answer
 * reads backwards from a bool: an empty optional means go ahead, a filled one carries the text to
 * show. In the part-paid state the table lets a void through, and voidRefusal then decides by
 * money whether that line may go. Both voidRefusal and owedCents rest on paidForGoodsCents, so the
 * void limit and the amount still due follow the same idea of what was paid. Nothing here changes
 * a docket or a session.
 */
#include "pos/CounterCommands.h"

#include "pos/Money.h"

namespace brindle::pos {

QString stateName(CounterState state)
{
    switch (state) {
    case CounterState::Open: return QStringLiteral("open");
    case CounterState::LineOpen: return QStringLiteral("line open for change");
    case CounterState::RefundMode: return QStringLiteral("refund mode");
    case CounterState::PartPaid: return QStringLiteral("paid in part");
    case CounterState::UnderReview: return QStringLiteral("under review");
    case CounterState::Held: return QStringLiteral("held");
    case CounterState::NoneOpen: return QStringLiteral("none open");
    }
    // The switch has no default, so a compiler can warn when a new state has no name here; a value
    // outside the enum gives an empty string.
    return {};
}

QString commandName(CounterCommand command)
{
    switch (command) {
    case CounterCommand::EnterItem: return QStringLiteral("item entered");
    case CounterCommand::Accept: return QStringLiteral("Accept item");
    case CounterCommand::ClearFields: return QStringLiteral("Clear fields");
    case CounterCommand::ChangeItem: return QStringLiteral("Change item");
    case CounterCommand::VoidItem: return QStringLiteral("Void item");
    case CounterCommand::ItemDisc: return QStringLiteral("Item disc");
    case CounterCommand::ItemText: return QStringLiteral("Item text");
    case CounterCommand::VoidDocket: return QStringLiteral("Void docket");
    case CounterCommand::HoldSale: return QStringLiteral("Hold sale");
    case CounterCommand::ReleaseSale: return QStringLiteral("Rel. sale");
    case CounterCommand::RefundKey: return QStringLiteral("Refund / credit");
    case CounterCommand::PayOut: return QStringLiteral("Pay out");
    case CounterCommand::CashOut: return QStringLiteral("Cash out");
    case CounterCommand::DocketDiscount: return QStringLiteral("Docket discount");
    case CounterCommand::TaxExempt: return QStringLiteral("Tax exempt");
    case CounterCommand::Tender: return QStringLiteral("tender key");
    case CounterCommand::OtherTenders: return QStringLiteral("Other tenders");
    case CounterCommand::ReviewSale: return QStringLiteral("Review sale");
    }
    return {};
}

// Takes dollars, while the sums in this file are in cents; voidRefusal converts before calling.
QString CommandText::voidUnderPayment(double paidForGoods)
{
    return QStringLiteral("This docket holds a payment of $") + Money::text(paidForGoods)
        + QStringLiteral(" for its goods.  A void may not take its goods below that.");
}

namespace {

using C = CounterCommand;
using Refusal = std::optional<QString>;

// Commands that would finish, hold or void the docket get their own wording; whatever isn't listed
// falls to the general refusal, so a newly added command is refused here until it is given a case.
Refusal lineOpen(C c)
{
    switch (c) {
    case C::EnterItem:
    case C::Accept:
    case C::ClearFields:
    case C::PayOut:   // the pay-out under way is cancelled by its key
    case C::TaxExempt:
        return std::nullopt;
    case C::VoidItem:
        return CommandText::AcceptOrCancelToVoid;
    case C::HoldSale:
        return CommandText::AcceptOrCancelToHold;
    case C::Tender:
    case C::OtherTenders:
        return CommandText::AcceptOrCancel;
    default:
        return CommandText::AcceptOrCancelFirst;
    }
}

Refusal refundMode(C c)
{
    switch (c) {
    case C::EnterItem:
    case C::Accept:
    case C::ClearFields:
    // The refund key must pass, since the refusal text tells the cashier to press it to leave this
    // mode.
    case C::RefundKey:
    case C::ItemText:
    case C::TaxExempt:
        return std::nullopt;
    default:
        return CommandText::RefundMode;
    }
}

// Adding goods and leaving the docket unfinished are refused with different texts: the first says
// the docket is closed to new items, the second asks for the tendering to be completed.
Refusal partPaid(C c)
{
    switch (c) {
    case C::ClearFields:
    case C::VoidItem:   // only what its payment did not pay for: voidRefusal
    case C::ItemText:
    case C::Tender:
    case C::OtherTenders:
        return std::nullopt;
    case C::EnterItem:
    case C::Accept:
        return CommandText::MayNotAdd;
    case C::HoldSale:
    case C::ReleaseSale:
    case C::VoidDocket:
    case C::ReviewSale:
        return CommandText::CompleteTendering;
    default:
        return CommandText::PartPaid;
    }
}

Refusal underReview(C c)
{
    switch (c) {
    case C::EnterItem:      // looked up and shown; its accept is refused
    case C::ClearFields:
    case C::Tender:         // the review's own tender rules
    case C::OtherTenders:   // "Clear review"
        return std::nullopt;
    case C::Accept:
        return CommandText::CannotSaveReviewed;
    case C::VoidItem:
        return CommandText::CannotVoidReviewed;
    default:
        return CommandText::ClearReview;
    }
}

} // namespace

// ClearFields is the one command taken in every state, so the entry fields can be emptied wherever
// the docket stands.
std::optional<QString> commandRefusal(CounterState state, CounterCommand c)
{
    switch (state) {
    case CounterState::Open:
        return std::nullopt;
    case CounterState::LineOpen:
        return lineOpen(c);
    case CounterState::RefundMode:
        return refundMode(c);
    case CounterState::PartPaid:
        return partPaid(c);
    case CounterState::UnderReview:
        return underReview(c);
    case CounterState::Held:
        // Refusal{} is the empty optional and lets the command run; naming the type on both sides
        // gives the conditional a single type.
        return c == C::ReleaseSale || c == C::ClearFields ? Refusal{} : Refusal{CommandText::Held};
    case CounterState::NoneOpen:
        // Refusal{QString()} is a filled optional with empty text, so it still refuses. Callers
        // must test the optional and not whether the text is empty.
        return c == C::ClearFields ? Refusal{} : Refusal{QString()};
    }
    // A state outside the enum is refused as well, with no text.
    return QString();
}

qint64 lineCashOutCents(const std::vector<DocketLine>& lines)
{
    qint64 out = 0;
    // Each price becomes cents before it is added, so the total is a sum of whole numbers and
    // gathers no floating-point drift.
    for (const DocketLine& l : lines)
        if (l.matCode == LineCode::CashOut)
            out += Money::cents(l.netPrice);
    return out;
}

qint64 paidForGoodsCents(const DocketHeader& header)
{
    // TENDERED holds every cash-out a card paid beside the goods; CASHOUT
    // every cash-out handed over (the lines' and one typed with a card).
    // Before a payment CASHOUT is the lines' alone and TENDERED 0.
    if (Money::cents(header.tendered) == 0)
        return 0;
    // Goods of $50 and a $20 cash-out line, with $50 tendered: 5000 - 2000 leaves 3000 paid for
    // goods.
    return Money::cents(header.tendered) - Money::cents(header.cashOut);
}

qint64 owedCents(const DocketHeader& header, qint64 lineCashOut)
{
    // A docket nothing was paid on (one interrupted before its tender) owes
    // its whole total: its "CASH OUT" lines are handed over with the payment
    // that completes it, and charged there.
    if (Money::cents(header.tendered) == 0)
        return Money::cents(header.netAmt);
    // The net amount includes the cash-out lines, so they come off before the goods payment does.
    // In the same example 7000 - 2000 - 3000 leaves 2000 owed. A cash-out typed with a card has no
    // line, so it counts only inside paidForGoodsCents.
    return Money::cents(header.netAmt) - lineCashOut - paidForGoodsCents(header);
}

qint64 owedCents(const DocketHeader& header, const std::vector<DocketLine>& lines)
{
    return owedCents(header, lineCashOutCents(lines));
}

std::optional<QString> voidRefusal(const DocketHeader& header, const std::vector<DocketLine>& linesAfter,
                                   const DocketLine& line)
{
    const qint64 paid = paidForGoodsCents(header);
    // With nothing tendered there is no payment to protect, and any line may go, cash-outs
    // included.
    if (Money::cents(header.tendered) == 0)
        return std::nullopt;
    if (line.matCode == LineCode::CashOut)
        return CommandText::CashOutPaid;
    // The goods left once the line goes, against what was paid for goods.
    qint64 goods = 0;
    for (const DocketLine& l : linesAfter)
        if (l.tranCount != line.tranCount && l.matCode != LineCode::CashOut && l.matCode != LineCode::Expense)
            goods += Money::cents(l.netPrice);
    // Equal is allowed. With 3000 paid and goods lines of 2000 and 3000, voiding the first leaves
    // exactly 3000 and passes; voiding the second leaves 2000 and is refused.
    if (goods < paid)
        return CommandText::voidUnderPayment(Money::dollars(paid));
    return std::nullopt;
}

} // namespace brindle::pos
