#pragma once
// Deleting a job card: the checks that refuse it, and its rows in the
// accounting product's ledger tables and the job card itself deleted as one
// ordered plan run from a journal, as a customer's delete is
// (customers/OrderedDelete.h), then the ledger tables packed.
//
//   switch (jobDeleteRefusal(dataDir, job)) { ... }          // "Cannot delete job. ..."
//   JobDeleteJournal journal(dataDir, job.cliJobLink);
//   if (!journal.acquire()) ...                              // another lane is deleting it
//   JobDeletePlan plan = journal.read().value_or(planJobDelete(dataDir, coyCode, job));
//   DeleteOutcome out = runJobDelete(dataDir, plan, journal);
//   if (out.complete && !packAfterJobDelete(dataDir).empty()) ... "Some tables were in use ..."
//
// A job's ledger rows are those whose job code column (CLIJOBNO; JOBNO in
// the timesheet ledger) holds the job code, the materials ledger's
// included, of the job's customer (CLIENTCOY) where the table keeps the
// customer, else of the job's company: two companies may each have a
// customer SMITH with a job SMITH-1, and deleting one leaves the other's
// rows alone.  The plan's steps, in order: the timesheet ledger, the
// materials ledger (each when its file exists), write-offs, invoices,
// invoice lines, supplier notes, debtor transactions, payments, the job's
// contact link, and last the job card.  The journal is
// "JobDelete-<CLIJOBLINK in hex>.json" in the data folder.
#include "customers/OrderedDelete.h"
#include "customers/jobs/JobTables.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace brindle::customers::jobs {

enum class JobDeleteStep {
    TimesheetLedger,   // Tsledger.DBF (JOBNO)
    MaterialsLedger,   // MatLedg.dbf
    WriteOffs,         // Writeoff.DBF
    Invoices,          // JXInvoice.DBF
    InvoiceLines,      // InvDetail.DBF
    Notes,             // JXNotes.DBF
    Debtors,           // Debtors.DBF
    Payments,          // Tranjou.DBF
    ContactLink,       // JXInvCon.DBF
    JobCard,           // cliJobs.DBF
};

// The table a step works on, as the messages name it.
QString jobStepTable(JobDeleteStep step);

struct JobDeletePlan {
    int coyCode = 0;
    QString jobNo;        // JOBNO
    QString clientCoy;    // the customer's key
    QString cliJobLink;   // CLIJOBLINK: names the journal
    struct Step {
        JobDeleteStep step;
        bool done = false;
    };
    std::vector<Step> steps;
};

enum class JobDeleteRefusal {
    None,
    Unbilled,   // an unbilled timesheet or materials row of the job
    Accounts,   // an invoice, a debtor transaction or a banked payment of the job
};

// Why the job may not be deleted, None when it may.  DataError when a table
// cannot be read.
JobDeleteRefusal jobDeleteRefusal(const QString& dataDir, const JobCard& job);

// Deletes the job's rows of one step's table, found as the job's own delete
// finds them (the customer delete runs it for each of the customer's jobs).
void deleteJobRows(const QString& dataDir, JobDeleteStep step, int coyCode, const QString& jobNo,
                   const QString& clientCoy);

// The steps for the job (the optional ledgers when their files exist).
JobDeletePlan planJobDelete(const QString& dataDir, int coyCode, const JobCard& job);

class JobDeleteJournal : public DeletePlanJournal {
public:
    JobDeleteJournal(const QString& dataDir, const QString& cliJobLink);
    std::optional<JobDeletePlan> read() const;
    void write(const JobDeletePlan& plan, bool durable = true);
};

// Runs every step of the plan in order from the journal; beforeStep, when
// given, is called before each step (a test throws from it to cut the run).
DeleteOutcome runJobDelete(const QString& dataDir, JobDeletePlan& plan, JobDeleteJournal& journal,
                           const std::function<void(JobDeleteStep)>& beforeStep = {});

// After a complete delete: packs the eight ledger tables (each whose file
// exists).  Returns those that could not be packed because another lane
// holds them.
std::vector<QString> packAfterJobDelete(const QString& dataDir);

} // namespace brindle::customers::jobs
