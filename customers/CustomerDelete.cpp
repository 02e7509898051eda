/*
 * Deletes a customer together with its rows in the other tables, as a list of steps that can be
 * picked up again after an interruption. planDelete turns the fixed step table into a plan,
 * DeleteJournal stores the plan with its done marks, and runDelete carries it out under the
 * customer's header lock. Callers can ask deleteRefused beforehand, as runDelete does not repeat
 * that test, and packAfterDelete can shrink the tables afterwards. Steps look their rows up
 * afresh, so repeating one that was half done finishes it.
 */
#include "customers/CustomerDelete.h"

#include "customers/CustomerContext.h"
#include "customers/CustomerTables.h"
#include "customers/jobs/JobDelete.h"
#include "data/DataError.h"
#include "data/Table.h"

#include <QJsonObject>

namespace brindle::customers {

using data::DataError;
using data::Table;

namespace {

// Ties a step to its journal name and its table. The name is read back from journals on disk, so
// renaming one makes an unfinished journal that uses it unreadable.
struct StepInfo {
    DeleteStep step;
    const char* name;     // in the journal
    const char* table;
};

// The order here is the order of the run. Job contacts and notes come before Jobs because they are
// found through the job cards, and the header comes last, so the customer remains on file until
// the rest is done.
constexpr StepInfo kSteps[] = {
    {DeleteStep::ClearJournal, "ClearJournal", "JXActTr.DBF"},
    {DeleteStep::JobContacts, "JobContacts", "JXInvCon.DBF"},
    {DeleteStep::JobNotes, "JobNotes", "JXNotes.DBF"},
    {DeleteStep::Jobs, "Jobs", "cliJobs.DBF"},
    {DeleteStep::TimesheetLedger, "TimesheetLedger", "Tsledger.DBF"},
    {DeleteStep::MaterialsLedger, "MaterialsLedger", "MatLedg.dbf"},
    {DeleteStep::PlantLedger, "PlantLedger", "PLTLedger.dbf"},
    {DeleteStep::Invoices, "Invoices", "JXInvoice.DBF"},
    {DeleteStep::WriteOffs, "WriteOffs", "Writeoff.DBF"},
    {DeleteStep::Debtors, "Debtors", "Debtors.DBF"},
    {DeleteStep::Payments, "Payments", "Tranjou.DBF"},
    {DeleteStep::Contacts, "Contacts", "Contacts.DBF"},
    {DeleteStep::LedgerRow, "LedgerRow", "Cliledg.DBF"},
    {DeleteStep::Details, "Details", "Cliwip.DBF"},
    {DeleteStep::Header, "Header", "Clients.DBF"},
};

const StepInfo& info(DeleteStep s)
{
    for (const StepInfo& i : kSteps)
        if (i.step == s)
            return i;
    // A step added to the enum needs a row in the table above; otherwise it would take the first
    // row's name and table.
    return kSteps[0];
}

const QString kInvDetail = QStringLiteral("InvDetail.DBF");
// The column that joins an invoice to its lines; both tables carry it.
const QString kInvoiceKey = QStringLiteral("INVCLICOY");

// Deletes the key's rows of a table; a table whose file is missing has none.
void deleteKeyRows(const QString& dataDir, const QString& table, const QString& key)
{
    if (!data::tableExists(dataDir, table))
        return;
    Table t;
    t.open(dataDir, table);
    deleteRowsWithValue(t, kKeyTag, key);
}

// Journal rows are kept and only lose their customer and job number. A row cleared by an earlier
// run no longer matches the code, so the step can be repeated.
void clearFromJournal(const QString& dataDir, int coyCode, const QString& cliCode)
{
    Table t;
    t.open(dataDir, QStringLiteral("JXActTr.DBF"));
    // The journal is searched by company first, because the bare customer code can occur in
    // another company too.
    for (uint32_t r : rowsWithValue(t, QStringLiteral("COYCODE"), coyCode)) {
        t.goTo(r);
        if (t.field(QStringLiteral("CLIENTCODE")).asString().trimmed() != cliCode)
            continue;
        t.edit();   // a fresh read under the row's lock
        // The first test ran without a lock, so the row may have been changed since. It is tested
        // again on the fresh read before it is cleared.
        if (t.field(QStringLiteral("CLIENTCODE")).asString().trimmed() != cliCode) {
            t.cancel();
            continue;
        }
        t.field(QStringLiteral("CLIENTCODE")).setString({});
        t.field(QStringLiteral("CLIJOBNO")).setString({});
        t.post();
    }
}

void deleteInvoices(const QString& dataDir, const QString& key)
{
    Table invoices, lines;
    invoices.open(dataDir, QStringLiteral("JXInvoice.DBF"));
    lines.open(dataDir, kInvDetail);
    for (uint32_t r : rowsWithValue(invoices, kKeyTag, key)) {
        invoices.goTo(r);
        const QString invKey = invoices.field(kInvoiceKey).asString().trimmed();
        // The lines go before their invoice, so a run cut short still finds the remaining lines
        // through it. An empty key is passed over, as it would match lines that belong to no
        // invoice of this customer.
        if (!invKey.isEmpty())
            deleteRowsWithValue(lines, kInvoiceKey, invKey);
        // Read again, since another lane may have deleted the invoice while its lines were being
        // removed.
        invoices.goTo(r);
        if (!invoices.isDeleted())
            invoices.deleteRecord();
    }
}

// The rows of the customer's job cards in a jobs table, each job's as its
// own delete finds them; the job cards are still there (their step comes
// later), so a run cut short finds the jobs again.
void deleteRowsOfJobs(const QString& dataDir, const DeletePlan& plan, jobs::JobDeleteStep step)
{
    Table t;
    t.open(dataDir, jobs::kJobTable);
    for (uint32_t r : rowsWithValue(t, kKeyTag, plan.key)) {
        t.goTo(r);
        jobs::deleteJobRows(dataDir, step, plan.coyCode, t.field(QStringLiteral("JOBNO")).asString(), plan.key);
    }
}

void runStep(const QString& dataDir, const DeletePlan& plan, DeleteStep step)
{
    switch (step) {
    case DeleteStep::JobContacts:
        deleteRowsOfJobs(dataDir, plan, jobs::JobDeleteStep::ContactLink);
        return;
    case DeleteStep::JobNotes:
        deleteRowsOfJobs(dataDir, plan, jobs::JobDeleteStep::Notes);
        return;
    case DeleteStep::ClearJournal:
        // Trimmed to match the comparison in clearFromJournal, which trims the stored code.
        clearFromJournal(dataDir, plan.coyCode, plan.cliCode.trimmed());
        return;
    case DeleteStep::Invoices:
        deleteInvoices(dataDir, plan.key);
        return;
    default:
        // The remaining steps need no more than the customer's key, so they share one deletion by
        // CLIENTCOY.
        deleteKeyRows(dataDir, stepTable(step), plan.key);
        return;
    }
}

// Stops at the first row that passes. An empty test accepts whatever row the key has, and a
// missing table counts as having none.
bool anyRow(const QString& dataDir, const QString& table, const QString& key,
            const std::function<bool(const Table&)>& test)
{
    if (!data::tableExists(dataDir, table))
        return false;
    Table t;
    t.open(dataDir, table);
    for (uint32_t r : rowsWithValue(t, kKeyTag, key)) {
        t.goTo(r);
        if (!test || test(t))
            return true;
    }
    return false;
}

bool unbilled(const Table& t, const char* column)
{
    return t.field(QLatin1String(column)).asInteger() == 0;
}

} // namespace

QString stepTable(DeleteStep step)
{
    return QLatin1String(info(step).table);
}

bool hasLedgerHistory(const QString& dataDir, const QString& key)
{
    return anyRow(dataDir, stepTable(DeleteStep::TimesheetLedger), key, {})
        || anyRow(dataDir, stepTable(DeleteStep::MaterialsLedger), key, {})
        || anyRow(dataDir, stepTable(DeleteStep::PlantLedger), key, {});
}

// Work not yet billed, a payment with DEPOSITED 1, or the mere presence of an invoice or debtor
// row blocks the delete. A customer with only billed timesheets and a payment with DEPOSITED 0 can
// be deleted.
bool deleteRefused(const CustomerContext& ctx, const QString& key)
{
    const QString& dir = ctx.dataDir();
    return anyRow(dir, stepTable(DeleteStep::TimesheetLedger), key, [](const Table& t) { return unbilled(t, "BILLED"); })
        || anyRow(dir, stepTable(DeleteStep::MaterialsLedger), key, [](const Table& t) { return unbilled(t, "MATBILLED"); })
        || anyRow(dir, stepTable(DeleteStep::PlantLedger), key, [](const Table& t) { return unbilled(t, "BILLED"); })
        || anyRow(dir, stepTable(DeleteStep::Payments), key,
                  [](const Table& t) { return t.field(QStringLiteral("DEPOSITED")).asInteger() == 1; })
        || anyRow(dir, stepTable(DeleteStep::Invoices), key, {})
        || anyRow(dir, stepTable(DeleteStep::Debtors), key, {});
}

// Builds the plan from the header and the company's switches without opening a table. With neither
// ledger accounts nor jobs, 4 of the 15 steps drop out and 11 remain.
DeletePlan planDelete(const CustomerContext& ctx, const CustomerHeader& header)
{
    DeletePlan p;
    p.coyCode = ctx.coyCode();
    p.key = header.clientCoy.trimmed();
    p.cliCode = header.cliCode;
    p.fullName = header.fullName;
    p.hasJobs = ctx.hasJobs();
    for (const StepInfo& i : kSteps) {
        if (i.step == DeleteStep::ClearJournal && !ctx.keepsLedgerAccounts())
            continue;
        if ((i.step == DeleteStep::Jobs || i.step == DeleteStep::JobContacts || i.step == DeleteStep::JobNotes)
            && !ctx.hasJobs())
            continue;
        p.steps.push_back({i.step, false});
    }
    return p;
}

// ---------------------------------------------------------------- journal

namespace {

const QString kCustomerJournalPrefix = QStringLiteral("CustomerDelete");

// Null for an unknown name; callers that dereference the result rely on the names having been
// checked or having come from the step table.
const StepInfo* stepNamed(const QString& name)
{
    for (const StepInfo& i : kSteps)
        if (name == QLatin1String(i.name))
            return &i;
    return nullptr;
}

JournalPlan customerJournalPlan(const DeletePlan& plan)
{
    JournalPlan j;
    j.header = QJsonObject{
        {QStringLiteral("coyCode"), plan.coyCode},
        {QStringLiteral("key"), plan.key},
        {QStringLiteral("cliCode"), plan.cliCode},
        {QStringLiteral("fullName"), plan.fullName},
        {QStringLiteral("hasJobs"), plan.hasJobs},
    };
    for (const auto& s : plan.steps)
        j.steps.push_back({QLatin1String(info(s.step).name), s.done});
    return j;
}

} // namespace

DeleteJournal::DeleteJournal(const QString& dataDir, const QString& key)
    : DeletePlanJournal(dataDir, kCustomerJournalPrefix, key)
{
}

std::optional<DeletePlan> DeleteJournal::read() const
{
    // The test turns down step names not in the table, which is what makes the dereference in the
    // loop below valid.
    const auto j = readPlan([](const QString& name) { return stepNamed(name) != nullptr; });
    if (!j)
        return std::nullopt;
    DeletePlan p;
    p.coyCode = j->header.value(QStringLiteral("coyCode")).toInt();
    p.key = j->header.value(QStringLiteral("key")).toString();
    p.cliCode = j->header.value(QStringLiteral("cliCode")).toString();
    p.fullName = j->header.value(QStringLiteral("fullName")).toString();
    p.hasJobs = j->header.value(QStringLiteral("hasJobs")).toBool();
    for (const JournalStep& s : j->steps)
        p.steps.push_back({stepNamed(s.name)->step, s.done});
    // A plan without a key is useless, because the steps find their rows by it.
    if (p.key.isEmpty())
        return std::nullopt;
    return p;
}

void DeleteJournal::write(const DeletePlan& plan, bool durable)
{
    writePlan(customerJournalPlan(plan), durable);
}

// ---------------------------------------------------------------- running

DeleteOutcome runDelete(const QString& dataDir, DeletePlan& plan, DeleteJournal& journal,
                        const std::function<void(DeleteStep)>& beforeStep)
{
    // The customer's header row stays locked from before the first step to
    // its own delete: a job is added only under that lock (JobBook::addJob),
    // so no lane adds a job to a customer being deleted, and one added just
    // before the lock was had goes with the jobs step.  DataError, nothing
    // done, when the lock is not had within the lock wait.
    Table header;
    header.open(dataDir, kClientsTable);
    // No header row is left when an earlier run got past its delete. The run then goes on without
    // the lock and finishes the steps still open.
    if (const std::vector<uint32_t> rows = keyRows(header, kKeyTag, plan.key); !rows.empty()) {
        header.goTo(rows.front());
        header.edit();
    }
    // The run marks its progress in this copy, and the marks are carried back into plan
    // afterwards, so the caller sees how far it got.
    JournalPlan j = customerJournalPlan(plan);
    const DeleteOutcome out = runJournalled(
        journal, j, [](const QString& name) { return QLatin1String(stepNamed(name)->table); },
        [&](const QString& name) {
            const DeleteStep step = stepNamed(name)->step;
            if (beforeStep)
                beforeStep(step);
            // The state is Edit only while this table still holds the locked row, so the row is
            // deleted through the same table that locked it.
            if (step == DeleteStep::Header && header.state() == data::TableState::Edit)
                header.deleteRecord();   // the locked row; any other row of the key goes next
            runStep(dataDir, plan, step);
        });
    for (size_t i = 0; i < plan.steps.size() && i < j.steps.size(); ++i)
        plan.steps[i].done = j.steps[i].done;
    // Still in edit means the header step was not carried out; cancel frees the customer
    // unchanged.
    if (header.state() == data::TableState::Edit)
        header.cancel();
    return out;
}

// Returns the names of the tables that were packed, in the order they were done; one that could
// not be packed is left out and is not an error.
std::vector<QString> packAfterDelete(const QString& dataDir, const DeletePlan& plan)
{
    std::vector<QString> packed;
    auto packOne = [&](const QString& table) {
        if (!packUnlessHeld(dataDir, table))
            return false;
        packed.push_back(table);
        return true;
    };
    // With jobs in use, the three ledgers are packed only if the job table could be. Without jobs
    // that table is not tried and the ledgers go ahead. The tables further down do not depend on
    // either result.
    const bool ledgers = !plan.hasJobs || packOne(stepTable(DeleteStep::Jobs));
    if (ledgers) {
        packOne(stepTable(DeleteStep::TimesheetLedger));
        packOne(stepTable(DeleteStep::PlantLedger));
        packOne(stepTable(DeleteStep::MaterialsLedger));
    }
    packOne(stepTable(DeleteStep::Invoices));
    packOne(kInvDetail);
    packOne(stepTable(DeleteStep::WriteOffs));
    packOne(stepTable(DeleteStep::Debtors));
    packOne(stepTable(DeleteStep::Payments));
    return packed;
}

} // namespace brindle::customers
