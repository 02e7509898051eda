#include "customers/jobs/JobRows.h"

#include "customers/jobs/JobTables.h"
#include "data/RecordHashes.h"
#include "data/Table.h"

#include <QHash>

namespace brindle::customers::jobs {

struct JobRows::Table {
    data::Table jobs;
};

// What has been read, kept for the folder and company from one object to
// the next.
struct JobRows::Kept {
    struct JobPart {
        QString clientCoy, jobNo, cliJobNo, desc;
        QDate startDate, endDate;
        int jobOpen = 1;
    };
    struct Marks {
        std::optional<uint32_t> jobs;
        uint32_t jobsCount = 0;
        std::pair<uint64_t, uint64_t> file;   // the file read
        bool operator==(const Marks&) const = default;
    };
    // What the joined rows were made from.
    struct JoinedFrom {
        int customerChanges = -1;
        int jobReads = -1;
        size_t jobs = 0;
        bool operator==(const JoinedFrom&) const = default;
    };

    std::vector<JobPart> jobs;
    std::optional<Marks> readAt;
    JoinedFrom joined;
    // The joined rows; a list may hold them (see ShownJobs).
    std::shared_ptr<std::vector<JobRow>> rows;
    int reads = 0;

    static Marks marksOf(data::Table& t)
    {
        // The mark before the count: a change after reading it shows next time.
        Marks m;
        m.jobs = t.changeMark();
        t.refresh();
        m.jobsCount = t.recordCount();
        m.file = data::tableFileIdentity(t);
        return m;
    }
    // Reads records from..to of the job table.
    void readJobs(data::Table& t, uint32_t from, uint32_t to);
};

JobRows::JobRows(QString dataDir, int coyCode)
    : dataDir_(std::move(dataDir)), coyCode_(coyCode),
      customers_(CustomerRows::keptAcrossObjects(dataDir_, coyCode)), table_(std::make_unique<Table>()),
      kept_(keptRowsOf<Kept>(dataDir_, coyCode))
{
    table_->jobs.open(dataDir_, kJobTable);
}

JobRows::~JobRows() = default;

int JobRows::reads() const
{
    return kept_->reads;
}

std::shared_ptr<const std::vector<JobRow>> JobRows::current()
{
    Kept& k = *kept_;
    data::Table& t = table_->jobs;
    const Kept::Marks now = Kept::marksOf(t);
    const bool grewOnly = k.readAt && now.jobs && now.jobs == k.readAt->jobs && now.file == k.readAt->file
        && now.jobsCount >= k.readAt->jobsCount;
    if (!grewOnly) {
        ++k.reads;
        k.jobs.clear();
        k.readJobs(t, 1, now.jobsCount);
    } else if (now.jobsCount > k.readAt->jobsCount) {
        k.readJobs(t, k.readAt->jobsCount + 1, now.jobsCount);
    }
    k.readAt = now;

    const std::vector<CustomerRow>& customers = customers_->current();
    const Kept::JoinedFrom from{customers_->changes(), k.reads, k.jobs.size()};
    if (k.rows && from == k.joined)
        return k.rows;
    // Jobs added while the customers stayed as they were: only the new jobs
    // are joined, after the rows a list may be showing.  Anything else joins
    // every job again, into a new vector when a list holds the old one.
    const bool added = k.rows && from.customerChanges == k.joined.customerChanges
        && from.jobReads == k.joined.jobReads && from.jobs >= k.joined.jobs;
    size_t joinFrom = 0;
    if (added)
        joinFrom = k.joined.jobs;
    else if (k.rows && k.rows.use_count() == 1)
        k.rows->clear();
    else
        k.rows = std::make_shared<std::vector<JobRow>>();
    QHash<QString, const CustomerRow*> byKey;
    byKey.reserve(qsizetype(customers.size()));
    for (const CustomerRow& c : customers)
        if (!byKey.contains(c.clientCoy))
            byKey.insert(c.clientCoy, &c);
    std::vector<JobRow>& rows = *k.rows;
    if (joinFrom == 0)
        rows.reserve(k.jobs.size());
    for (size_t i = joinFrom; i < k.jobs.size(); ++i) {
        const Kept::JobPart& j = k.jobs[i];
        const CustomerRow* c = byKey.value(j.clientCoy);
        if (!c)
            continue;
        JobRow r;
        r.cliCode = c->cliCode;
        r.clientCoy = c->clientCoy;
        r.lName = c->lName;
        r.fullName = c->fullName;
        r.jobNo = j.jobNo;
        r.cliJobNo = j.cliJobNo;
        r.desc = j.desc;
        r.startDate = j.startDate;
        r.endDate = j.endDate;
        r.jobOpen = j.jobOpen;
        rows.push_back(std::move(r));
    }
    k.joined = from;
    return k.rows;
}

JobColumns::JobColumns(const data::Table& t)
    : clientCoy(t.fieldIndex(QStringLiteral("CLIENTCOY"))), jobNo(t.fieldIndex(QStringLiteral("JOBNO"))),
      cliJobNo(t.fieldIndex(QStringLiteral("CLIJOBNO"))), desc(t.fieldIndex(QStringLiteral("DESC"))),
      startDate(t.fieldIndex(QStringLiteral("STARTDATE"))), endDate(t.fieldIndex(QStringLiteral("ENDDATE"))),
      jobOpen(t.fieldIndex(QStringLiteral("JOBOPEN")))
{
}

void JobRows::Kept::readJobs(data::Table& t, uint32_t from, uint32_t to)
{
    t.setOrder({});
    const JobColumns col(t);
    // A walk from the first record reads ahead in blocks; a few new records
    // are read one by one.
    const bool walk = from == 1;
    if (walk) {
        jobs.reserve(to);
        t.first();
    }
    for (uint32_t r = from; r <= to; ++r) {
        if (walk) {
            if (t.eof() || t.recNo() == 0)
                break;
        } else {
            t.goTo(r);
            if (t.isDeleted())
                continue;
        }
        JobPart j;
        j.clientCoy = t.field(col.clientCoy).asString().trimmed();
        j.cliJobNo = t.field(col.cliJobNo).asString();
        col.readInto(t, j);
        jobs.push_back(std::move(j));
        if (walk) {
            t.next();
            if (t.eof())
                break;
        }
    }
}

} // namespace brindle::customers::jobs
