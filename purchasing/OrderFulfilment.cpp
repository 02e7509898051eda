/*
 * Turns the answers and typed boxes of order fulfilment into calls on OrderPosting and shows the
 * failures it reports. A row number is an index into lines, so OrderFullEntry::FormActivate must
 * fill that list before postProvided or all can reach a line. Those two send only the line's
 * record number, and apply() puts the line that comes back in the list. OrderBatchEntry works on
 * its own copy of one line, which it replaces after each successful save.
 */
#include "purchasing/OrderFulfilment.h"

#include "platform/Dialogs.h"
#include "purchasing/OrderContext.h"
#include "purchasing/TypedNumber.h"

namespace brindle::purchasing {

using platform::dialogs;

bool fulfilWholeOrder(OrderPosting& posting)
{
    dialogs().beep();
    if (dialogs().ask(FulfilmentText::Confirm, platform::MessageButtons::YesNo) != platform::Answer::Yes)
        return false;
    const FulfilmentOutcome r = posting.fulfilOrder();
    if (!r.ok) {
        dialogs().warning(FulfilmentText::NotCompleted + r.failure);
        return false;
    }
    return true;
}

OrderFullEntry::OrderFullEntry(const OrderContext& ctx)
    : ctx_(ctx), posting_(std::make_unique<OrderPosting>(ctx))
{
}

OrderFullEntry::~OrderFullEntry() = default;

QString OrderFullEntry::caption() const
{
    return FulfilmentText::SelectedCaption + ctx_.orderNo;
}

void OrderFullEntry::FormActivate()
{
    lines = SupplierOrders(ctx_.dataFolder, ctx_.coyCode).lines(ctx_.ordCoyNo);
}

bool OrderFullEntry::apply(int row, const PostingOutcome& r)
{
    // A failed outcome leaves the listed line untouched, so the row keeps showing what was last
    // read.
    if (!r.ok) {
        dialogs().warning(r.failure);
        return false;
    }
    lines[size_t(row)] = r.line;
    return true;
}

bool OrderFullEntry::postProvided(int row, const QString& text)
{
    // Any row is out of range while lines is empty; the refusal is silent.
    if (row < 0 || size_t(row) >= lines.size())
        return false;
    const std::optional<double> n = typedNumber(text, true);
    if (!n) {
        dialogs().warning(FulfilmentText::ProvidedNotANumber);
        return false;
    }
    return apply(row, posting_->setProvided(lines[size_t(row)].recNo, *n));
}

bool OrderFullEntry::all(int row)
{
    if (row < 0 || size_t(row) >= lines.size())
        return false;
    return apply(row, posting_->receiveAll(lines[size_t(row)].recNo));
}

OrderBatchEntry::OrderBatchEntry(const OrderContext& ctx, const OrderLine& line, const QDate& today)
    : ctx_(ctx), line_(line), today_(today), posting_(std::make_unique<OrderPosting>(ctx))
{
}

OrderBatchEntry::~OrderBatchEntry() = default;

void OrderBatchEntry::FormActivate()
{
    if (!line_.batchId.isEmpty()) {
        batchId = line_.batchId;
        manDate = line_.manDate;
        expDate = line_.expDate;
        saveEnabled = true;
    } else {
        batchId.clear();
        saveEnabled = false;
        manDate = today_;
        expDate = today_.addDays(30);
    }
}

void OrderBatchEntry::batchChanged(const QString& text)
{
    batchId = text;
    saveEnabled = !text.isEmpty();
}

OrderBatchEntry::Result OrderBatchEntry::save()
{
    // Spaces alone enable Save in batchChanged but are turned away here. Emptying the box of a
    // line that had a batch closes the dialog with nothing written, so the stored batch stays.
    if (batchId.trimmed().isEmpty()) {
        dialogs().beep();
        dialogs().beep();
        dialogs().warning(FulfilmentText::NoBatch);
        return line_.batchId.isEmpty() ? Stay : Close;
    }
    const PostingOutcome r = posting_->saveBatch(line_.recNo, batchId, manDate, expDate);
    if (!r.ok) {
        dialogs().warning(r.failure);
        return Stay;
    }
    // Keeps the saved batch as the line's own, so a later FormActivate shows it.
    line_ = r.line;
    return Saved;
}

} // namespace brindle::purchasing
