/*
 * Decides whether a job may be deleted, and removes its rows table by table under a journal. The
 * steps, their journal names, tables and job columns all come from kJobSteps, and rowsOfJob is the
 * one place that decides which rows are the job's, so the refusal check and the delete agree.
 * Callers test jobDeleteRefusal first, then take a plan from the journal or planJobDelete, pass it
 * to runJobDelete, and pack afterwards. Nothing in runJobDelete repeats the refusal check.
 */
#include "customers/jobs/JobDelete.h"

#include "data/DataError.h"
#include "data/Table.h"

#include <QJsonObject>

#include <algorithm>

namespace brindle::customers::jobs {

using data::Table;

namespace {

// One row for each step, tying the enum value to what the journal and the tables call it.
struct JobStepInfo {
    JobDeleteStep step;
    const char* name;         // in the journal
    const char* table;
    const char* jobColumn;    // the column holding the job code
    bool optional;            // planned only when the table's file exists
};

// planJobDelete adds steps in this order, so the order here is the order of deletion. The job card
// comes last: while earlier steps are unfinished the job is still in its table and can be picked
// for deletion again. The names are written to the journal, so renaming one would make a plan
// already on disk unreadable to jobStepNamed.
constexpr JobStepInfo kJobSteps[] = {
    {JobDeleteStep::TimesheetLedger, "TimesheetLedger", "Tsledger.DBF", "JOBNO", true},
    {JobDeleteStep::MaterialsLedger, "MaterialsLedger", "MatLedg.dbf", "CLIJOBNO", true},
    {JobDeleteStep::WriteOffs, "WriteOffs", "Writeoff.DBF", "CLIJOBNO", false},
    {JobDeleteStep::Invoices, "Invoices", "JXInvoice.DBF", "CLIJOBNO", false},
    {JobDeleteStep::InvoiceLines, "InvoiceLines", "InvDetail.DBF", "CLIJOBNO", false},
    {JobDeleteStep::Notes, "Notes", "JXNotes.DBF", "CLIJOBNO", false},
    {JobDeleteStep::Debtors, "Debtors", "Debtors.DBF", "CLIJOBNO", false},
    {JobDeleteStep::Payments, "Payments", "Tranjou.DBF", "CLIJOBNO", false},
    {JobDeleteStep::ContactLink, "ContactLink", "JXInvCon.DBF", "INVNUM", false},
    {JobDeleteStep::JobCard, "JobCard", "cliJobs.DBF", "JOBNO", false},
};

// A new JobDeleteStep needs its row in kJobSteps, because a step not found here falls back to the
// first row, the timesheet ledger.
const JobStepInfo& jobStepInfo(JobDeleteStep s)
{
    for (const JobStepInfo& i : kJobSteps)
        if (i.step == s)
            return i;
    return kJobSteps[0];
}

const JobStepInfo* jobStepNamed(const QString& name)
{
    for (const JobStepInfo& i : kJobSteps)
        if (name == QLatin1String(i.name))
            return &i;
    return nullptr;
}

// Which rows belong to the job (see the header).
struct JobRowsKey {
    int coyCode = 0;
    // Both texts must already be trimmed, as rowsOfJob compares them with trimmed column values.
    QString jobNo;
    QString clientCoy;
};

// A table without a company column cannot rule a row out, so it counts as a match. The column is a
// character field in some tables and a number in others, hence the two comparisons.
bool companyMatches(const Table& t, int coyCode)
{
    const int at = t.fieldIndex(QStringLiteral("COYCODE"));
    if (at < 0)
        return true;
    if (t.field(at).desc().type == data::FieldType::Character)
        return t.field(at).asString().trimmed() == QString::number(coyCode);
    return t.field(at).asInteger() == coyCode;
}

// Returns the record numbers of the job's rows and leaves the table positioned on whichever row it
// looked at last. Without a CLIENTCOY column, the job code and the company have to identify the
// row. With one, the customer key does, so another customer's row with the same job code is left
// alone.
std::vector<uint32_t> rowsOfJob(Table& t, const char* jobColumn, const JobRowsKey& job)
{
    const QString column = QLatin1String(jobColumn);
    const QString customerKey = QStringLiteral("CLIENTCOY");
    std::vector<uint32_t> rows;
    if (!t.hasField(customerKey)) {
        for (uint32_t r : rowsWithValue(t, column, job.jobNo)) {
            t.goTo(r);
            if (companyMatches(t, job.coyCode))
                rows.push_back(r);
        }
        return rows;
    }
    // The customer's rows, and rows that name no customer when they are of
    // the job's company.
    std::vector<uint32_t> candidates = rowsWithValue(t, customerKey, job.clientCoy);
    for (uint32_t r : rowsWithValue(t, customerKey, QString()))
        candidates.push_back(r);
    // Merges the two lookups into ascending record numbers without repeats: 3 and 7 for the
    // customer plus 5 with no customer become 3, 5, 7. Repeats arise when the job's own customer
    // key is empty, as both lookups then ask for the same rows.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (uint32_t r : candidates) {
        t.goTo(r);
        if (t.field(column).asString().trimmed() != job.jobNo)
            continue;
        // The company is checked only for rows with a blank customer; a filled key has already
        // matched the job's customer.
        if (t.field(customerKey).asString().trimmed().isEmpty() && !companyMatches(t, job.coyCode))
            continue;
        rows.push_back(r);
    }
    return rows;
}

// Whether the table (when its file exists) has a row of the job that test
// picks out.
bool jobHasRow(const QString& dataDir, JobDeleteStep step, const JobRowsKey& job,
               const std::function<bool(const Table&)>& test)
{
    const JobStepInfo& i = jobStepInfo(step);
    if (!data::tableExists(dataDir, QLatin1String(i.table)))
        return false;
    Table t;
    t.open(dataDir, QLatin1String(i.table));
    // An empty test accepts any row of the job, which is how invoices and debts are checked.
    for (uint32_t r : rowsOfJob(t, i.jobColumn, job)) {
        t.goTo(r);
        if (!test || test(t))
            return true;
    }
    return false;
}

bool jobFieldIs(const Table& t, const char* column, int value)
{
    return t.field(QLatin1String(column)).asInteger() == value;
}

JobRowsKey jobKeyOf(const JobDeletePlan& p)
{
    return {p.coyCode, p.jobNo, p.clientCoy};
}

// The header keys must stay the same as those JobDeleteJournal::read looks up, since a resumed
// delete rebuilds its row key from them alone.
JournalPlan jobJournalPlan(const JobDeletePlan& plan)
{
    JournalPlan j;
    j.header = QJsonObject{
        {QStringLiteral("coyCode"), plan.coyCode},
        {QStringLiteral("jobNo"), plan.jobNo},
        {QStringLiteral("clientCoy"), plan.clientCoy},
        {QStringLiteral("cliJobLink"), plan.cliJobLink},
    };
    for (const auto& s : plan.steps)
        j.steps.push_back({QLatin1String(jobStepInfo(s.step).name), s.done});
    return j;
}

// Rows are looked up when the step runs, not when it was planned, so rows posted in between go
// too, and a step run again after an interruption works on whatever is left.
void deleteRowsOfJob(const QString& dataDir, JobDeleteStep step, const JobRowsKey& job)
{
    const JobStepInfo& i = jobStepInfo(step);
    if (!data::tableExists(dataDir, QLatin1String(i.table)))
        return;   // a table whose file is missing has no rows of the job
    Table t;
    t.open(dataDir, QLatin1String(i.table));
    deleteRecords(t, rowsOfJob(t, i.jobColumn, job));
}

void runJobStep(const QString& dataDir, const JobDeletePlan& plan, JobDeleteStep step)
{
    deleteRowsOfJob(dataDir, step, jobKeyOf(plan));
}

} // namespace

void deleteJobRows(const QString& dataDir, JobDeleteStep step, int coyCode, const QString& jobNo,
                   const QString& clientCoy)
{
    deleteRowsOfJob(dataDir, step, {coyCode, jobNo.trimmed(), clientCoy.trimmed()});
}

QString jobStepTable(JobDeleteStep step)
{
    return QLatin1String(jobStepInfo(step).table);
}

// Unbilled ledger entries are tested before the accounts, so a job with both reports Unbilled. Any
// invoice or debt refuses the delete, but a payment does so only when DEPOSITED is 1. A missing
// table file counts as having no rows.
JobDeleteRefusal jobDeleteRefusal(const QString& dataDir, const JobCard& job)
{
    const JobRowsKey key{job.coyCode.toInt(), job.jobNo.trimmed(), job.clientCoy.trimmed()};
    using S = JobDeleteStep;
    if (jobHasRow(dataDir, S::TimesheetLedger, key, [](const Table& t) { return jobFieldIs(t, "BILLED", 0); })
        || jobHasRow(dataDir, S::MaterialsLedger, key, [](const Table& t) { return jobFieldIs(t, "MATBILLED", 0); }))
        return JobDeleteRefusal::Unbilled;
    if (jobHasRow(dataDir, S::Invoices, key, {}) || jobHasRow(dataDir, S::Debtors, key, {})
        || jobHasRow(dataDir, S::Payments, key, [](const Table& t) { return jobFieldIs(t, "DEPOSITED", 1); }))
        return JobDeleteRefusal::Accounts;
    return JobDeleteRefusal::None;
}

JobDeletePlan planJobDelete(const QString& dataDir, int coyCode, const JobCard& job)
{
    JobDeletePlan p;
    p.coyCode = coyCode;
    p.jobNo = job.jobNo.trimmed();
    p.clientCoy = job.clientCoy.trimmed();
    p.cliJobLink = job.cliJobLink.trimmed();
    for (const JobStepInfo& i : kJobSteps) {
        // Only the two ledgers can be left out of the plan. The other steps are planned even
        // without a file, and then delete nothing.
        if (i.optional && !data::tableExists(dataDir, QLatin1String(i.table)))
            continue;
        p.steps.push_back({i.step, false});
    }
    return p;
}

JobDeleteJournal::JobDeleteJournal(const QString& dataDir, const QString& cliJobLink)
    : DeletePlanJournal(dataDir, QStringLiteral("JobDelete"), cliJobLink.trimmed())
{
}

// Gives no plan when there is none to read or when the job number or customer is empty. Such a key
// would pick out rows whose job code or customer is blank, not those of one job.
std::optional<JobDeletePlan> JobDeleteJournal::read() const
{
    const auto j = readPlan([](const QString& name) { return jobStepNamed(name) != nullptr; });
    if (!j)
        return std::nullopt;
    JobDeletePlan p;
    p.coyCode = j->header.value(QStringLiteral("coyCode")).toInt();
    p.jobNo = j->header.value(QStringLiteral("jobNo")).toString();
    p.clientCoy = j->header.value(QStringLiteral("clientCoy")).toString();
    p.cliJobLink = j->header.value(QStringLiteral("cliJobLink")).toString();
    // jobStepNamed is dereferenced without a null check, so this relies on the name test handed to
    // readPlan above.
    for (const JournalStep& s : j->steps)
        p.steps.push_back({jobStepNamed(s.name)->step, s.done});
    if (p.jobNo.isEmpty() || p.clientCoy.isEmpty())
        return std::nullopt;
    return p;
}

void JobDeleteJournal::write(const JobDeletePlan& plan, bool durable)
{
    writePlan(jobJournalPlan(plan), durable);
}

// Works on a journal copy of the plan in which steps go by name, and turns each name back into its
// step to run it. beforeStep, when given, is called ahead of each step's deletion. The done marks
// are copied back at the end, so the caller's plan shows how far the run got; an exception leaves
// them as they were.
DeleteOutcome runJobDelete(const QString& dataDir, JobDeletePlan& plan, JobDeleteJournal& journal,
                           const std::function<void(JobDeleteStep)>& beforeStep)
{
    JournalPlan j = jobJournalPlan(plan);
    const DeleteOutcome out = runJournalled(
        journal, j, [](const QString& name) { return QLatin1String(jobStepNamed(name)->table); },
        [&](const QString& name) {
            const JobDeleteStep step = jobStepNamed(name)->step;
            if (beforeStep)
                beforeStep(step);
            runJobStep(dataDir, plan, step);
        });
    for (size_t i = 0; i < plan.steps.size() && i < j.steps.size(); ++i)
        plan.steps[i].done = j.steps[i].done;
    return out;
}

// Returns the tables that could not be packed because they were held. The contact link and job
// card tables are not in the list, so they are not packed here.
std::vector<QString> packAfterJobDelete(const QString& dataDir)
{
    std::vector<QString> held;
    using S = JobDeleteStep;
    for (S step : {S::TimesheetLedger, S::MaterialsLedger, S::Invoices, S::InvoiceLines, S::WriteOffs, S::Debtors,
                   S::Payments, S::Notes}) {
        const QString table = jobStepTable(step);
        if (data::tableExists(dataDir, table) && !packUnlessHeld(dataDir, table))
            held.push_back(table);
    }
    return held;
}

} // namespace brindle::customers::jobs
