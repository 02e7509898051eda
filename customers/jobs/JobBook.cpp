/*
 * Reads and saves one company's job cards, the contact links of its jobs and the bar codes they
 * carry. Lookups share the tables behind kept(), and those that set a range clear it after their
 * loop, while each save works on Table objects of its own. addJob() keeps the customer's row in
 * edit from drawing the number to posting the counter, and calls findJob() and barCodeTaken() in
 * between to refuse duplicates. addJob() and updateJob() write their common columns through
 * writeJobEntry() and turn exceptions into a JobSaveResult; the contact link methods let theirs
 * pass to the caller.
 */
#include "customers/jobs/JobBook.h"

#include "customers/CustomerTables.h"
#include "customers/OrderedDelete.h"
#include "data/DataError.h"
#include "data/KeptTables.h"
#include "data/Table.h"
#include "stock/StockRecords.h"

namespace brindle::customers::jobs {

using data::DataError;
using data::Table;

namespace {

// Both names serve twice: as the tag a table is read by and as the field whose value is compared.
const QString kJobKeyTag = QStringLiteral("CLIENTCOY");
const QString kJobCodeTag = QStringLiteral("JOBNO");
// Draws of a bar code before giving up on finding a free one.
constexpr int kBarCodeDraws = 100;
// Numbers skipped over codes the customer already has before a new job is
// refused as a duplicate.
constexpr int kNumberSkips = 1000;

void putJobText(Table& t, const char* name, const QString& value)
{
    t.field(QLatin1String(name)).setString(value);
}

// The columns both an add and an edit write; given the entry as the screen
// read it (before), an edit writes only the values the person changed.
void writeJobEntry(Table& t, const JobEntry& e, const QString& jobNo, int coyCode, const QString& clientCoy,
                   const QString& cliCode, const JobEntry* before = nullptr)
{
    // The link, customer and ENABLED columns are written on an edit too, whether or not anything
    // changed; before only holds back the values of the entry itself.
    putJobText(t, "LINKCODE", jobLinkCode(coyCode));
    putJobText(t, "CLIJOBLINK", jobLink(jobNo, coyCode));
    putJobText(t, "CLIENTCOY", clientCoy);
    putJobText(t, "CLICODE", cliCode);
    t.field(QStringLiteral("ENABLED")).setInteger(1);
    // The three helpers pair a column name with a pointer to a JobEntry member, so the value
    // compared with before is the very one written.
    const auto text = [&](const char* name, QString JobEntry::*member) {
        if (changedFrom(before, e, member))
            putJobText(t, name, e.*member);
    };
    const auto number = [&](const char* name, int JobEntry::*member) {
        if (changedFrom(before, e, member))
            t.field(QLatin1String(name)).setInteger(e.*member);
    };
    const auto date = [&](const char* name, QDate JobEntry::*member) {
        if (changedFrom(before, e, member))
            t.field(QLatin1String(name)).setDate(e.*member);
    };
    text("CLIJOBNO", &JobEntry::cliJobNo);
    text("DESC", &JobEntry::desc);
    if (changedFrom(before, e, &JobEntry::closed))
        t.field(QStringLiteral("JOBOPEN")).setInteger(e.closed ? 0 : 1);
    text("REASON", &JobEntry::reason);
    text("EMPCODE", &JobEntry::empCode);
    text("TESTBY", &JobEntry::testBy);
    text("CHECKBY", &JobEntry::checkBy);
    number("PRIORITY", &JobEntry::priority);
    // Compared as entered; upper case is applied only to what is stored.
    if (changedFrom(before, e, &JobEntry::regioId))
        putJobText(t, "REGIOID", upperAscii(e.regioId));
    number("BAYNO", &JobEntry::bayNo);
    text("CONTACT", &JobEntry::contact);
    text("WORKTYPE", &JobEntry::workType);
    text("LOCATION1", &JobEntry::location1);
    text("LOCATION2", &JobEntry::location2);
    text("LOCATION3", &JobEntry::location3);
    if (changedFrom(before, e, &JobEntry::budget))
        t.field(QStringLiteral("BUDGET")).setFloat(e.budget);
    date("STARTDATE", &JobEntry::startDate);
    date("ENDDATE", &JobEntry::endDate);
    text("JOBNOTES", &JobEntry::jobNotes);
}

// The refusals every save makes before it writes.
std::optional<JobSaveOutcome> jobCodeRefusal(const QString& jobNo, int coyCode)
{
    // The code is measured before the link built from it, so a code that breaks both limits is
    // reported as CodeTooLong. An empty code passes here and is refused by addJob() as a
    // Duplicate.
    if (jobNo.size() > jobwidth::kJobNo)
        return JobSaveOutcome::CodeTooLong;
    if (jobLink(jobNo, coyCode).size() > jobwidth::kJobLink)
        return JobSaveOutcome::LinkTooLong;
    return std::nullopt;
}

// Here what is the table being worked on. The number stays empty and counterWritten false, even
// when addJob() had already drawn a number.
JobSaveResult jobSaveFailed(const QString& jobNo, const QString& what, const std::exception& e)
{
    JobSaveResult r;
    r.outcome = JobSaveOutcome::Failed;
    r.jobNo = jobNo;
    r.message = QStringLiteral("The job card could not be saved (%1): %2").arg(what, QString::fromUtf8(e.what()));
    return r;
}

// The customer's link rows of a job, the table on none in particular.
std::vector<uint32_t> linkRowsOf(Table& t, const QString& clientCoy, const QString& jobNo)
{
    // Record numbers are gathered first, so callers can change or delete the rows after the walk
    // is over. INVNUM is compared as it is read, so jobNo must come in trimmed.
    std::vector<uint32_t> rows;
    for (uint32_t r : keyRows(t, kJobKeyTag, clientCoy)) {
        t.goTo(r);
        if (t.field(QStringLiteral("INVNUM")).asString() == jobNo)
            rows.push_back(r);
    }
    return rows;
}

} // namespace

JobBook::JobBook(QString dataDir, int coyCode) : dataDir_(std::move(dataDir)), coyCode_(coyCode) {}

// KeptTables is only declared in the header, so the unique_ptr can be destroyed only where the
// full type is included.
JobBook::~JobBook() = default;

data::KeptTables& JobBook::kept()
{
    // Made at the first lookup; constructing a JobBook, or only calling updateJob(), does not
    // create it.
    if (!kept_)
        kept_ = std::make_unique<data::KeptTables>(dataDir_);
    return *kept_;
}

std::vector<JobCard> JobBook::jobsOf(const QString& clientCoy)
{
    std::vector<JobCard> out;
    const QString key = clientCoy.trimmed();
    // A blank key means no customer, so it gives no jobs instead of the rows whose CLIENTCOY is
    // blank.
    if (key.isEmpty())
        return out;
    Table& t = kept().get(kJobTable, kJobKeyTag);
    t.setRange({key}, {key});
    for (t.first(); !t.eof(); t.next()) {
        // The range compares padded keys; the value itself decides.
        if (t.field(kJobKeyTag).asString().trimmed() == key)
            out.push_back(readJobCard(t));
    }
    // The table stays open behind kept(), and a range left on it could hide rows from the next
    // lookup.
    t.clearRange();
    return out;
}

std::optional<JobCard> JobBook::jobOf(const QString& clientCoy, const QString& jobNo)
{
    // The vector jobsOf() returns lives until the loop ends, so the matching card can be moved out
    // of it instead of copied.
    for (JobCard& j : jobsOf(clientCoy))
        if (j.jobNo == jobNo.trimmed())
            return std::move(j);
    return std::nullopt;
}

std::optional<JobCard> JobBook::findJob(const QString& jobNo)
{
    const QString code = jobNo.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    Table& t = kept().get(kJobTable, kJobCodeTag);
    const QString coy = QString::number(coyCode_);
    t.setRange({code}, {code});
    std::optional<JobCard> found;
    // The range is on JOBNO alone and may hold another company's job of the same code. COYCODE is
    // compared as text, so company 1 looks for "1".
    for (t.first(); !t.eof() && !found; t.next())
        if (t.field(kJobCodeTag).asString() == code && t.field(QStringLiteral("COYCODE")).asString().trimmed() == coy)
            found = readJobCard(t);
    t.clearRange();
    return found;
}

bool JobBook::jobCodeTaken(const QString& clientCoy, const QString& jobNo)
{
    return jobOf(clientCoy, jobNo).has_value();
}

bool JobBook::barCodeTaken(const QString& clientCoy, const QString& cliJobNo)
{
    const QString code = cliJobNo.trimmed();
    // Blank bar codes never clash, so a customer may have several jobs without one.
    if (code.isEmpty())
        return false;
    for (const JobCard& j : jobsOf(clientCoy))
        if (j.cliJobNo == code)
            return true;
    return false;
}

bool JobBook::barCodeInUse(const QString& code)
{
    if (code.isEmpty())
        return false;
    const QString coy = QString::number(coyCode_);
    bool used = false;
    // No tag leads to a job's bar code: the company's jobs are read.
    Table& jobs = kept().get(kJobTable, QStringLiteral("COYCODE"));
    jobs.setRange({coy}, {coy});
    // Looked up once, because the loop may run over all the company's jobs.
    const int bar = jobs.fieldIndex(QStringLiteral("CLIJOBNO"));
    for (jobs.first(); !jobs.eof() && !used; jobs.next())
        used = jobs.field(bar).asString() == code;
    jobs.clearRange();
    // Without a stock item table the jobs alone decide.
    if (used || !kept().exists(stock::kItemTable))
        return used;
    Table& items = kept().get(stock::kItemTable, QStringLiteral("BARCODE"));
    if (!items.seek({code}))
        return false;
    // Several items, also of other companies, can carry the same code, so the walk goes on until
    // the code changes or this company's item turns up.
    for (; !items.eof() && items.field(QStringLiteral("BARCODE")).asString() == code; items.next())
        if (items.field(QStringLiteral("COYCODE")).asInteger() == coyCode_)
            return true;
    return false;
}

QString JobBook::generateBarCode(std::mt19937& random)
{
    // This draw counts towards the limit: with kBarCodeDraws at 100, the loop adds at most 99
    // more.
    QString code = drawJobBarCode(random);
    for (int i = 1; i < kBarCodeDraws && barCodeInUse(code); ++i)
        code = drawJobBarCode(random);
    return code;
}

std::optional<JobContactRow> JobBook::contactLink(const QString& clientCoy, const QString& jobNo)
{
    Table& t = kept().get(kJobContactTable, kJobKeyTag);
    const auto rows = linkRowsOf(t, clientCoy.trimmed(), jobNo.trimmed());
    if (rows.empty())
        return std::nullopt;
    // If a job has more than one link row, the first one counts; setContactLink() also keeps the
    // first and deletes the others.
    t.goTo(rows.front());
    JobContactRow r;
    r.recNo = t.recNo();
    r.coyCode = int(t.field(QStringLiteral("COYCODE")).asInteger());
    r.cliCode = t.field(QStringLiteral("CLICODE")).asString();
    r.conCode = t.field(QStringLiteral("CONCODE")).asString();
    r.invNum = t.field(QStringLiteral("INVNUM")).asString();
    r.invClient = t.field(QStringLiteral("INVCLIENT")).asString();
    r.clientCoy = t.field(QStringLiteral("CLIENTCOY")).asString();
    return r;
}

std::vector<ContactOfJob> JobBook::contactsOf(const QString& clientCoy)
{
    std::vector<ContactOfJob> contacts;
    Table& c = kept().get(kContactsTable, kKeyTag);
    for (uint32_t r : keyRows(c, kKeyTag, clientCoy.trimmed())) {
        c.goTo(r);
        contacts.push_back({c.field(QStringLiteral("CONTCODE")).asString(), c.field(QStringLiteral("FIRSTNAME")).asString(),
                            c.field(QStringLiteral("LASTNAME")).asString()});
    }
    return contacts;
}

ShownJobContact JobBook::showContact(const QString& clientCoy, const QString& jobNo)
{
    const auto link = contactLink(clientCoy, jobNo);
    if (!link)
        return {};
    ShownJobContact shown = shownJobContact(JobContactLinkRow{link->conCode}, contactsOf(clientCoy));
    // This lookup can write: a link marked for dropping is deleted through a table of its own, and
    // the caller still gets the value worked out before.
    if (shown.dropLink)
        clearContactLink(clientCoy, jobNo);
    return shown;
}

void JobBook::setContactLink(const QString& clientCoy, const QString& cliCode, const QString& jobNo,
                             const QString& invClient, const QString& conCode)
{
    const QString key = clientCoy.trimmed();
    const QString code = jobNo.trimmed();
    // Under the customer's lock, which its delete and a contact's delete
    // hold: a link is never written for a customer or contact being
    // deleted, where it would outlive them and show on a later one of the
    // same code.
    Table clients;
    lockCustomer(clients, dataDir_, key);
    // Lets go of the customer's lock on every way out: the early return after an append, the
    // normal end and an exception. It is declared after clients, so it is destroyed first, while
    // the table still exists.
    struct Unlock {
        Table& t;
        ~Unlock() { t.cancel(); }
    } unlock{clients};
    // Opened afresh under the lock instead of taken from kept(), so the check does not lean on a
    // table opened earlier.
    Table contacts;
    contacts.open(dataDir_, kContactsTable);
    bool contactThere = false;
    for (uint32_t r : keyRows(contacts, kKeyTag, key)) {
        contacts.goTo(r);
        contactThere = contactThere || contacts.field(QStringLiteral("CONTCODE")).asString().trimmed() == conCode.trimmed();
    }
    // Thrown before the link table is opened, so a refused link leaves no row behind.
    if (!contactThere)
        throw DataError("The contact " + conCode.trimmed().toStdString() + " of the customer " + key.toStdString()
                        + " no longer exists.");
    Table t;
    t.open(dataDir_, kJobContactTable);
    auto rows = linkRowsOf(t, key, code);
    if (rows.empty()) {
        t.append();
        t.field(QStringLiteral("COYCODE")).setInteger(coyCode_);
        putJobText(t, "CLICODE", cliCode);
        putJobText(t, "CLIENTCOY", key);
        putJobText(t, "INVNUM", code);
        putJobText(t, "INVCLIENT", invClient);
        putJobText(t, "CONCODE", conCode);
        // Another lane may have linked the job meanwhile: its row is changed.
        if (t.postIfAbsent({QStringLiteral("CLIENTCOY"), QStringLiteral("INVNUM")}) == data::KeyedAppend::Added)
            return;
        // Relies on postIfAbsent() leaving the table on the row it found, which is then edited
        // below like one found at the start.
        rows = {t.recNo()};
    }
    t.goTo(rows.front());
    t.edit();
    // Only the contact changes; the row's other columns keep what they held.
    putJobText(t, "CONCODE", conCode);
    t.post();
    // At most one row per job: any others a fault left go.
    rows.erase(rows.begin());
    customers::deleteRecords(t, rows);
}

void JobBook::clearContactLink(const QString& clientCoy, const QString& jobNo)
{
    Table t;
    t.open(dataDir_, kJobContactTable);
    // Takes all the job's link rows, not just the first, so no second row can show up as the job's
    // contact afterwards.
    customers::deleteRecords(t, linkRowsOf(t, clientCoy.trimmed(), jobNo.trimmed()));
}

JobSaveResult JobBook::addJob(const QString& clientCoy, const JobEntry& entry, const QString& proposedNumber)
{
    const QString key = clientCoy.trimmed();
    QString jobNo = entry.jobNo.trimmed();
    // Names the table in hand for the failure message. Move it on before work on the next table
    // begins, or the message blames the wrong one.
    QString step = kClientsTable;
    // Declared outside the try so that the catch can cancel both, even when one of them was not
    // opened yet.
    Table clients, jobs;
    try {
        clients.open(dataDir_, kClientsTable);
        const auto header = keyRows(clients, kKeyTag, key);
        // The outcome stays Failed, its default, and the message says why; no lock has been taken
        // yet.
        if (header.empty()) {
            JobSaveResult r;
            r.jobNo = jobNo;
            r.message = QStringLiteral("The customer %1 no longer exists.").arg(key);
            return r;
        }
        // The customer's job lock (see the header): held until LASTJOBNO is posted.
        clients.goTo(header.front());
        clients.edit();
        const QString cliCode = clients.field(QStringLiteral("CLICODE")).asString().trimmed();
        QString number = nextJobNumber(clients.field(QStringLiteral("LASTJOBNO")).asString());

        step = kJobTable;
        // Compares with the code made from the number shown, not the one just drawn. If another
        // lane added a job meanwhile, the box still matches its old proposal and the code is
        // rebuilt below from the newer number. An empty proposedNumber makes the code count as
        // typed.
        const bool proposed = !proposedNumber.isEmpty() && jobNo == jobCode(cliCode, proposedNumber);
        if (proposed) {
            // Should all 1000 skips be used up, the last number has not been looked up here; the
            // findJob() test further down does that.
            for (int i = 0; i < kNumberSkips && findJob(jobCode(cliCode, number)); ++i)
                number = nextJobNumber(number);
            jobNo = jobCode(cliCode, number);
        }
        JobSaveResult r;
        r.jobNo = jobNo;
        r.number = number;
        if (const auto refused = jobCodeRefusal(jobNo, coyCode_)) {
            // Cancelling lets go of the customer's row with LASTJOBNO unchanged, so a refused save
            // uses up no number.
            clients.cancel();
            r.outcome = *refused;
            return r;
        }
        // A job code is the company's: invoice lines (InvDetail.DBF) name a
        // job by company and code alone.
        if (jobNo.isEmpty() || findJob(jobNo) || barCodeTaken(key, entry.cliJobNo)) {
            clients.cancel();
            r.outcome = JobSaveOutcome::Duplicate;
            return r;
        }

        jobs.open(dataDir_, kJobTable);
        jobs.append();
        // JOBNO, COYCODE and INVOICED are set only when a job is added. writeJobEntry() has none
        // of them, so an edit cannot change a job's code, company or invoiced mark.
        putJobText(jobs, "JOBNO", jobNo);
        putJobText(jobs, "COYCODE", QString::number(coyCode_));
        jobs.field(QStringLiteral("INVOICED")).setInteger(0);
        for (const QString& total : newJobZeroTotals())
            jobs.field(total).setFloat(0);
        writeJobEntry(jobs, entry, jobNo, coyCode_, key, cliCode);
        // Still needed after the findJob() test above: the lock covers one customer, and an add
        // for another customer of the company can take the same code between that test and this
        // write.
        if (jobs.postIfAbsent({QStringLiteral("JOBNO"), QStringLiteral("COYCODE")}) == data::KeyedAppend::Found) {
            clients.cancel();
            r.outcome = JobSaveOutcome::Duplicate;
            return r;
        }
        // Set before the counter is tried, so trouble there does not turn a written job into a
        // failed one.
        r.outcome = JobSaveOutcome::Saved;

        // The counter: a failure here is let go without a message, the job
        // stays saved (the next add skips its number).
        try {
            if (afterJobWritten)
                afterJobWritten();
            clients.field(QStringLiteral("LASTJOBNO")).setString(number);
            clients.post();
            // Reached only after the post, so Saved with this still false tells the caller that
            // LASTJOBNO was not moved on.
            r.counterWritten = true;
        } catch (const std::exception&) {
            // Caught here so that the outer catch does not report Failed for a job already in the
            // table; the cancel also lets go of the customer's row.
            clients.cancel();
        }
        // On the disk before the number is reported: a job a power cut took
        // back would leave its number free to be drawn again.
        data::Table::flushTogether({&jobs, &clients});
        return r;
    } catch (const std::exception& e) {
        // The job's unposted row is dropped first, while the customer's lock is still held.
        jobs.cancel();
        clients.cancel();
        return jobSaveFailed(jobNo, step, e);
    }
}

JobSaveResult JobBook::updateJob(const QString& clientCoy, const QString& cliCode, const QString& jobNo,
                                 const JobEntry& entry, const JobEntry* asRead)
{
    const QString key = clientCoy.trimmed();
    const QString code = jobNo.trimmed();
    JobSaveResult r;
    r.jobNo = code;
    if (const auto refused = jobCodeRefusal(code, coyCode_)) {
        r.outcome = *refused;
        return r;
    }
    Table jobs;
    try {
        jobs.open(dataDir_, kJobTable);
        // Zero stands for not found, which works because DBF record numbers start at 1.
        uint32_t row = 0;
        for (uint32_t at : keyRows(jobs, kJobKeyTag, key)) {
            jobs.goTo(at);
            if (jobs.field(kJobCodeTag).asString() == code) {
                row = at;
                break;
            }
        }
        if (row == 0) {
            // The outcome stays Failed, its default. A job deleted meanwhile is not added again.
            r.message = QStringLiteral("The job card %1 no longer exists.").arg(code);
            return r;
        }
        jobs.goTo(row);
        jobs.edit();
        // The row is found by the jobNo argument, and entry.jobNo is not looked at, so an edit
        // cannot rename a job. With asRead null there is no earlier reading to compare the entry
        // with.
        writeJobEntry(jobs, entry, code, coyCode_, key, cliCode.trimmed(), asRead);
        jobs.post();
        r.outcome = JobSaveOutcome::Saved;
        return r;
    } catch (const std::exception& e) {
        // Gives up the edit, and with it the changes not yet posted, before the failure is
        // reported.
        jobs.cancel();
        return jobSaveFailed(code, kJobTable, e);
    }
}

} // namespace brindle::customers::jobs
