#include "customers/jobs/JobRows.h"

#include "customers/jobs/JobTables.h"
#include "data/Table.h"

#include <QHash>

namespace brindle::customers::jobs {

struct JobRows::Table {
    data::Table jobs;
};

JobRows::JobRows(QString dataDir, int coyCode)
    : dataDir_(std::move(dataDir)), coyCode_(coyCode), customers_(dataDir_, coyCode), table_(std::make_unique<Table>())
{
    table_->jobs.open(dataDir_, kJobTable);
}

JobRows::~JobRows() = default;

const std::vector<JobRow>& JobRows::current()
{
    data::Table& t = table_->jobs;
    // The mark before the count: a change after reading it shows next time.
    Marks now;
    now.jobs = t.changeMark();
    t.refresh();
    now.jobsCount = t.recordCount();
    const bool grewOnly = readAt_ && now.jobs && now.jobs == readAt_->jobs && now.jobsCount >= readAt_->jobsCount;
    if (!grewOnly) {
        ++reads_;
        jobs_.clear();
        readJobs(1, now.jobsCount);
    } else if (now.jobsCount > readAt_->jobsCount) {
        readJobs(readAt_->jobsCount + 1, now.jobsCount);
    }
    readAt_ = now;

    const std::vector<CustomerRow>& customers = customers_.current();
    const JoinedFrom from{customers_.reads(), customers.size(), reads_, jobs_.size()};
    if (from == joined_)
        return rows_;
    QHash<QString, const CustomerRow*> byKey;
    byKey.reserve(qsizetype(customers.size()));
    for (const CustomerRow& c : customers)
        if (!byKey.contains(c.clientCoy))
            byKey.insert(c.clientCoy, &c);
    rows_.clear();
    for (const JobPart& j : jobs_) {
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
        rows_.push_back(std::move(r));
    }
    joined_ = from;
    return rows_;
}

void JobRows::readJobs(uint32_t from, uint32_t to)
{
    data::Table& t = table_->jobs;
    t.setOrder({});
    const int key = t.fieldIndex(QStringLiteral("CLIENTCOY"));
    const int code = t.fieldIndex(QStringLiteral("JOBNO"));
    const int bar = t.fieldIndex(QStringLiteral("CLIJOBNO"));
    const int desc = t.fieldIndex(QStringLiteral("DESC"));
    const int start = t.fieldIndex(QStringLiteral("STARTDATE"));
    const int end = t.fieldIndex(QStringLiteral("ENDDATE"));
    const int open = t.fieldIndex(QStringLiteral("JOBOPEN"));
    // A walk from the first record reads ahead in blocks; a few new records
    // are read one by one.
    const bool walk = from == 1;
    if (walk) {
        jobs_.reserve(to);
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
        j.clientCoy = t.field(key).asString().trimmed();
        j.jobNo = t.field(code).asString();
        j.cliJobNo = t.field(bar).asString();
        j.desc = t.field(desc).asString();
        j.startDate = t.field(start).asDate();
        j.endDate = t.field(end).asDate();
        j.jobOpen = int(t.field(open).asInteger());
        jobs_.push_back(std::move(j));
        if (walk) {
            t.next();
            if (t.eof())
                break;
        }
    }
}

} // namespace brindle::customers::jobs
