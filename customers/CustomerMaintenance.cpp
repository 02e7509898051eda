/*
 * Keeps the customer list, its selected row and the data that hangs on that row in step, and leads
 * the user through deleting a customer or a contact. Rows are taken from source_ into rows_ and
 * sorted there; current_ indexes them, with -1 for no selection. Whatever moves current_ ends in
 * synchronise. Deleting a customer checks, asks, checks again, runs the journalled plan and then
 * reads the list again.
 */
#include "customers/CustomerMaintenance.h"

#include "customers/CustomerContext.h"
#include "customers/CustomerDelete.h"
#include "customers/CustomerList.h"
#include "platform/Dialogs.h"

namespace brindle::customers {

using platform::dialogs;

CustomerMaintenance::CustomerMaintenance(CustomerContext& ctx) : ctx_(ctx), source_(ctx.dataDir(), ctx.coyCode()) {}

bool CustomerMaintenance::hasJobs() const
{
    return ctx_.hasJobs();
}

void CustomerMaintenance::activate(const QString& sCliCode)
{
    descending_ = true;
    nameOrder_ = false;
    rows_ = source_.current();
    sortRows(rows_, ListColumn::Code, SortDirection::Descending);
    current_ = rows_.empty() ? -1 : 0;
    if (!sCliCode.isEmpty())
        locateCode(sCliCode);
    synchronise();
}

void CustomerMaintenance::clickTitle(int column)
{
    if (column == 0 || column == 1) {
        bold_ = column;
        nameOrder_ = column == 1;
    }
    // Other titles flip the direction without reading the list: from descending, a click on column
    // 2 and then on column 0 flips twice, and the codes come out descending again.
    descending_ = !descending_;
    if (column == 0 || column == 1)
        reload();
}

void CustomerMaintenance::reload()
{
    // Taken before rows_ is replaced, as the selected row is gone after that.
    const QString key = selected() ? selected()->clientCoy : QString();
    const int row = current_;
    rows_ = source_.current();
    sortRows(rows_, nameOrder_ ? ListColumn::FullName : ListColumn::Code,
             descending_ ? SortDirection::Descending : SortDirection::Ascending);
    // The fallback when the key is no longer listed: if the last of five rows went, clamp(4, 0, 3)
    // picks the new last row. An empty list is handled apart because clamp needs an upper bound
    // not below the lower one.
    current_ = rows_.empty() ? -1 : std::clamp(row, 0, int(rows_.size()) - 1);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].clientCoy == key)
            current_ = int(i);
    synchronise();
}

void CustomerMaintenance::reloadToLast()
{
    nameOrder_ = false;
    rows_ = source_.current();
    sortRows(rows_, ListColumn::Code, descending_ ? SortDirection::Descending : SortDirection::Ascending);
    // An empty list gives -1, the value for no selection. The direction is kept, so in descending
    // order this row holds the lowest code.
    current_ = int(rows_.size()) - 1;
    synchronise();
}

void CustomerMaintenance::setCurrent(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    current_ = row;
    synchronise();
}

// The pointer reaches into rows_ and goes stale once activate or a reload replaces the list.
const CustomerRow* CustomerMaintenance::selected() const
{
    return current_ >= 0 && current_ < int(rows_.size()) ? &rows_[size_t(current_)] : nullptr;
}

bool CustomerMaintenance::locateCode(const QString& code)
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].cliCode == code) {
            setCurrent(int(i));
            return true;
        }
    }
    return false;
}

// With codes "312", "120", "12" in descending order, the text "12" stops at row 0, since "312"
// holds it too; locateCode("12") would go to row 2.
bool CustomerMaintenance::quickSearchCode(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].cliCode.contains(text, Qt::CaseInsensitive)) {
            setCurrent(int(i));
            return true;
        }
    }
    return false;
}

bool CustomerMaintenance::quickSearchName(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].fullName.contains(text, Qt::CaseInsensitive)) {
            setCurrent(int(i));
            return true;
        }
    }
    return false;
}

// Without a selection the key, the contacts and the ledger flag are all cleared, so nothing of the
// previous customer stays behind. hasJobs is tested before the ledgers, which are not looked at
// without the jobs module.
void CustomerMaintenance::synchronise()
{
    const CustomerRow* r = selected();
    ctx_.selectedKey = r ? r->clientCoy : QString();
    contacts_ = r ? ctx_.contacts(r->clientCoy) : std::vector<Contact>{};
    // CheckSystems: with the jobs module, ledger history hides the delete.
    ledgerHistory_ = r && ctx_.hasJobs() && hasLedgerHistory(ctx_.dataDir(), r->clientCoy);
}

bool CustomerMaintenance::DeleteClient()
{
    const CustomerRow* r = selected();
    if (!r)
        return false;
    // A copy, because a reload further down replaces the rows that r points into.
    const QString key = r->clientCoy;
    // Looked at before the question and again after the answer: another
    // lane may record an invoice or bank a payment of the customer while it
    // is open.
    const auto refused = [&] {
        if (!deleteRefused(ctx_, key))
            return false;
        dialogs().beep();
        dialogs().showMessage(QStringLiteral("Cannot delete the customer. They have invoices, or deposited payments."));
        return true;
    };
    try {
        if (refused())
            return false;
        const auto customer = ctx_.customer(key);
        if (!customer) {
            // The list still showed a customer that can no longer be found, so it is out of date
            // and is read again.
            reload();
            return false;
        }
        if (dialogs().ask(QStringLiteral("Confirm deletion of client ") + customer->header.fullName,
                          platform::MessageButtons::YesNo)
            != platform::Answer::Yes)
            return false;
        if (refused())
            return false;

        DeleteOutcome outcome;
        DeletePlan plan;
        {
            DeleteWaitCursor wait;
            DeleteJournal journal(ctx_.dataDir(), key);
            // The journal is acquired before it is read, so the plan taken from it is not one that
            // another lane is still running.
            if (!journal.acquire()) {
                dialogs().warning(QStringLiteral("This customer is being deleted on another lane."));
                return false;
            }
            // A delete cut short left its plan: this attempt finishes it.
            plan = journal.read().value_or(planDelete(ctx_, customer->header));
            outcome = runDelete(ctx_.dataDir(), plan, journal, beforeDeleteStep);
            // Packing waits for a complete run and happens while the journal object is still
            // alive. The block then ends, so the wait cursor and the journal are gone before the
            // outcome is shown.
            if (outcome.complete)
                packAfterDelete(ctx_.dataDir(), plan);
        }
        if (!outcome.complete) {
            dialogs().warning(QStringLiteral("Could not delete all customer records!\n%1 could not be changed: %2")
                                  .arg(outcome.failedTable, outcome.error));
            reload();
            return false;
        }
        // Takes the deleted customer off the list before the message appears; activate afterwards
        // returns to descending code order on the first row.
        reload();
        dialogs().information(QStringLiteral("Customer deleted."));
        activate();
        return true;
    } catch (const std::exception& e) {
        dialogs().warning(QStringLiteral("Could not delete all customer records!\n") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool CustomerMaintenance::DeleteContact(int contactRow)
{
    const CustomerRow* r = selected();
    if (!r || contactRow < 0 || contactRow >= int(contacts_.size())) {
        dialogs().showMessage(QStringLiteral("No contact to delete."));
        return false;
    }
    // A copy, since synchronise below replaces contacts_.
    const Contact c = contacts_[size_t(contactRow)];
    if (dialogs().ask(QStringLiteral("Confirm deletion of contact ") + (c.firstName + QLatin1Char(' ') + c.lastName).trimmed(),
                      platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return false;
    const SaveResult res = ctx_.deleteContact(r->clientCoy, c.contCode);
    if (!res.saved())
        dialogs().warning(res.message);
    // Runs after a refused delete as well, so the contacts shown are read again either way.
    synchronise();
    return res.saved();
}

} // namespace brindle::customers
