#pragma once
// Deleting a customer: the checks that refuse it, and the cascade over the
// customer tables and the accounting product's ledger tables as one ordered
// plan run from a journal.
//
//   if (deleteRefused(ctx, key)) ... "Cannot delete the customer. ..."
//   DeleteJournal journal(ctx.dataDir(), key);
//   if (!journal.acquire()) ...                  // another lane is deleting it
//   DeletePlan plan = journal.read().value_or(planDelete(ctx, header));
//   DeleteOutcome out = runDelete(ctx.dataDir(), plan, journal);
//   if (out.complete) packAfterDelete(ctx.dataDir(), plan);
//
// The plan's steps, in order: the customer's code and job number cleared
// from the company's JXActTr.DBF rows (when the company keeps ledger
// accounts; the rows stay), with the jobs module the contact links and notes
// of the customer's jobs (found as a job's own delete finds them) and the
// job cards, the rows of each optional ledger whose file exists, every
// invoice after its lines, write-offs, debtor transactions, payments,
// contacts, and last the ledger row, the details and the header.  The header goes last, so a customer
// whose delete was cut short still shows on every lane and can be deleted
// again.
//
// The plan runs from a journal in the data folder (OrderedDelete.h):
// a delete cut short is finished by the next attempt on any lane, which
// runs every step again from the first, so rows another lane added to the
// customer meanwhile (a new contact) are removed too.
//
// A step that fails stops the run and names its table; every later step,
// the header's above all, is left for the next attempt.
#include "customers/OrderedDelete.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace brindle::customers {

class CustomerContext;
struct CustomerHeader;

enum class DeleteStep {
    ClearJournal,    // JXActTr.DBF: CLIENTCODE and CLIJOBNO emptied
    JobContacts,     // JXInvCon.DBF: the contact links of the customer's jobs
    JobNotes,        // JXNotes.DBF: the notes of the customer's jobs
    Jobs,            // cliJobs.DBF
    TimesheetLedger, // Tsledger.DBF
    MaterialsLedger, // MatLedg.dbf
    PlantLedger,     // PLTLedger.dbf
    Invoices,        // JXInvoice.DBF, each after its InvDetail.DBF lines
    WriteOffs,       // Writeoff.DBF
    Debtors,         // Debtors.DBF
    Payments,        // Tranjou.DBF
    Contacts,        // Contacts.DBF
    LedgerRow,       // Cliledg.DBF
    Details,         // Cliwip.DBF
    Header,          // Clients.DBF
};

// The table a step works on, as the messages name it.
QString stepTable(DeleteStep step);

struct DeletePlan {
    int coyCode = 0;
    QString key;         // CLIENTCOY
    QString cliCode;
    QString fullName;
    bool hasJobs = false;
    struct Step {
        DeleteStep step;
        bool done = false;
    };
    std::vector<Step> steps;
};

// Whether the customer may not be deleted: an unbilled row in an optional
// ledger whose file exists (BILLED or MATBILLED 0), a banked payment
// (Tranjou.DBF DEPOSITED 1), an invoice (JXInvoice.DBF) or a debtor
// transaction (Debtors.DBF).  DataError when a table cannot be read.
bool deleteRefused(const CustomerContext& ctx, const QString& key);
// Whether the customer has rows in an optional ledger whose file exists
// (the maintenance screen then hides its delete button).
bool hasLedgerHistory(const QString& dataDir, const QString& key);

// The steps for the customer with the context's switches.
DeletePlan planDelete(const CustomerContext& ctx, const CustomerHeader& header);

// The journal of one customer's delete ("CustomerDelete-<key in hex>.json").
class DeleteJournal : public DeletePlanJournal {
public:
    DeleteJournal(const QString& dataDir, const QString& key);

    // The plan a run cut short left; empty when there is none (or the file
    // cannot be read as a plan: the next run then starts a new one).
    std::optional<DeletePlan> read() const;
    // Writes the plan whole, and with durable waits until it is on the
    // disk.  DataError when it cannot.
    void write(const DeletePlan& plan, bool durable = true);
};

// Runs every step of the plan in order, marking each in the journal as it
// is done; removes the journal once the header is gone.  The customer's
// header row is locked throughout, so no lane can add a job to the customer
// meanwhile (DataError, nothing done, when another lane holds that lock
// past the lock wait).  beforeStep, when
// given, is called before each step (a test throws from it to cut the run).
DeleteOutcome runDelete(const QString& dataDir, DeletePlan& plan, DeleteJournal& journal,
                        const std::function<void(DeleteStep)>& beforeStep = {});

// After a complete delete: packs the emptied tables, each skipped when
// another lane holds it (with the jobs module cliJobs.DBF first, and the
// optional ledgers only when that pack succeeded; without it the optional
// ledgers; then JXInvoice.DBF,
// InvDetail.DBF, Writeoff.DBF, Debtors.DBF and Tranjou.DBF).  Returns the
// tables packed.
std::vector<QString> packAfterDelete(const QString& dataDir, const DeletePlan& plan);

} // namespace brindle::customers
