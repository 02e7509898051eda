#pragma once
// Where the counter's docket stands, as one value, and the one table of
// which command each state takes.  Every command of the sale screen and of
// the tender roads asks the table first (CounterSession::takes), before it
// changes anything: a command the table refuses beeps, says why and leaves
// the session and the tables exactly as they were.
//
//   if (!session.takes(CounterCommand::ItemDisc))
//       return false;          // refused: nothing changed
//
// The states, the first that holds naming the docket's:
//
//   NoneOpen     no docket takes commands: none could be started, or the
//                current one is paid and stored (or paid and waiting to be
//                stored again, which the tender keys do first)
//   UnderReview  a stored docket loaded by "Review sale"
//   Held         the current docket carries the hold mark (the next docket
//                has not started yet)
//   PartPaid     a docket paid in part, loaded to be completed: it takes
//                only what keeps its payment right -- a tender of what is
//                still owed, "Other tenders", a line's text, and the void
//                of a line its payment did not pay for (voidRefusal)
//   LineOpen     a line is open for change ("Change item", "Item disc",
//                a pay-out): only its accept or clear is taken
//   RefundMode   "Refund / credit F9" is on: the next entry is a return
//   Open         an open docket: every command is taken
//
// What a docket still owes is its goods (its lines less their cash-outs)
// less what its payments paid for goods (TENDERED less the cash-outs paid
// out with them): owedCents.
#include "pos/SaleRecords.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace brindle::pos {

enum class CounterState { Open, LineOpen, RefundMode, PartPaid, UnderReview, Held, NoneOpen };

enum class CounterCommand {
    EnterItem,        // a code keyed, scanned or picked
    Accept,           // "Accept item F4", the F4 key, an automatic accept, a touch button
    ClearFields,      // "Clear fields F5"
    ChangeItem,       // "Change item F7"
    VoidItem,         // "Void item F6"
    ItemDisc,         // "Item disc"
    ItemText,         // "Item text"
    VoidDocket,       // "Void docket"
    HoldSale,         // "Hold sale"
    ReleaseSale,      // "Rel. sale"
    RefundKey,        // "Refund / credit F9"
    PayOut,           // "Pay out"
    CashOut,          // a cash-out amount entered
    DocketDiscount,   // "Docket discount"
    TaxExempt,        // "Tax exempt"
    Tender,           // "Cash", "EFTPOS", "Cash EFTPOS", "Credit card"
    OtherTenders,     // "Other tenders" (under review: "Clear review")
    ReviewSale,       // "Review sale F8"
};

inline constexpr std::array kCounterStates = {CounterState::Open,     CounterState::LineOpen,    CounterState::RefundMode,
                                             CounterState::PartPaid, CounterState::UnderReview, CounterState::Held,
                                             CounterState::NoneOpen};
inline constexpr std::array kCounterCommands = {
    CounterCommand::EnterItem,  CounterCommand::Accept,         CounterCommand::ClearFields,
    CounterCommand::ChangeItem, CounterCommand::VoidItem,       CounterCommand::ItemDisc,
    CounterCommand::ItemText,   CounterCommand::VoidDocket,     CounterCommand::HoldSale,
    CounterCommand::ReleaseSale, CounterCommand::RefundKey,     CounterCommand::PayOut,
    CounterCommand::CashOut,    CounterCommand::DocketDiscount, CounterCommand::TaxExempt,
    CounterCommand::Tender,     CounterCommand::OtherTenders,   CounterCommand::ReviewSale};

QString stateName(CounterState state);
QString commandName(CounterCommand command);

namespace CommandText {
inline const QString AcceptOrCancel = QStringLiteral("Click the Accept or Cancel button to clear the item.");
inline const QString AcceptOrCancelToVoid = QStringLiteral("Please click 'Accept' or 'Cancel' to void.");
inline const QString AcceptOrCancelToHold = QStringLiteral("Please 'Accept' or 'Cancel' to hold the docket.");
inline const QString AcceptOrCancelFirst = QStringLiteral("Click 'Accept' or 'Cancel' first!");
inline const QString MayNotAdd =
    QStringLiteral("You may not add to this docket.  It needs to be tendered, voided or refunded.");
inline const QString CompleteTendering =
    QStringLiteral("Please complete tendering this docket.  It was not completed previously.");
inline const QString PartPaid =
    QStringLiteral("This docket is paid in part.  Tender what it still owes; its payment stays as it is.");
inline const QString ClearReview = QStringLiteral("Please click 'Clear review' to clear the docket.");
inline const QString CannotVoidReviewed = QStringLiteral("Cannot void items of a reviewed docket.");
inline const QString CannotSaveReviewed = QStringLiteral("Cannot save a reviewed sale. Click 'Clear review' instead.");
inline const QString RefundMode =
    QStringLiteral("Refund mode is on.  Enter the item returned, or press 'Cancel refund F9' first.");
inline const QString Held = QStringLiteral("This docket is held.  Release it with 'Rel. sale' to go on with it.");
// A void refused on a docket that holds a payment.
QString voidUnderPayment(double paidForGoods);
inline const QString CashOutPaid =
    QStringLiteral("This cash out was handed over with the docket's payment.  It cannot be voided now.");
} // namespace CommandText

// The table: nullopt when the state takes the command, else the message
// that refuses it.  NoneOpen's message is the session's (it says why no
// docket is open), so the table gives an empty text there.
std::optional<QString> commandRefusal(CounterState state, CounterCommand command);

// What the docket still owes, in cents: its goods less what its payments
// paid for goods (see above); a docket nothing was paid on owes its whole
// total, cash-out lines included.  lines: the docket's lines.
qint64 owedCents(const DocketHeader& header, const std::vector<DocketLine>& lines);
// The same from the header, with the cash-out of the docket's "CASH OUT"
// lines given.
qint64 owedCents(const DocketHeader& header, qint64 lineCashOutCents);
// What the docket's payments paid for goods, in cents.
qint64 paidForGoodsCents(const DocketHeader& header);
// The cash-out of the docket's "CASH OUT" lines, in cents.
qint64 lineCashOutCents(const std::vector<DocketLine>& lines);

// Why the line may not be voided on a docket that holds a payment: a
// cash-out handed over with it, or goods its payment paid for.  nullopt
// when the void keeps the docket's money right.  linesAfter: the docket as
// it would be after the void, priced again (the line gone with the options
// or components that go with it; a return of the line's item re-priced
// once its sale is gone), so the goods left are those the docket would
// charge, not its lines as they stand.
std::optional<QString> voidRefusal(const DocketHeader& header, const std::vector<DocketLine>& linesAfter,
                                   const DocketLine& line);

} // namespace brindle::pos
