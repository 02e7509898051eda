#include "customers/jobs/JobList.h"

#include "customers/CustomerTables.h"
#include "customers/jobs/JobBook.h"

namespace brindle::customers::jobs {

namespace {

const QString& searchedJobField(const JobRow& r, JobSearch box)
{
    switch (box) {
    case JobSearch::CustomerCode: return r.cliCode;
    case JobSearch::LastName: return r.lName;
    case JobSearch::BarCode: return r.cliJobNo;
    }
    return r.cliJobNo;
}

} // namespace

JobList::JobList(JobRows& rows, JobBook& book, QString sClientCoy)
    : source_(rows), book_(book), clientCoy_(std::move(sClientCoy).trimmed())
{
}

QString JobList::caption() const
{
    return clientCoy_.isEmpty() ? QStringLiteral("List of all jobs.") : QStringLiteral("Jobs list for a selected customer.");
}

void JobList::activate()
{
    shown_ = {};
    if (clientCoy_.isEmpty()) {
        shown_ = ShownJobs(source_.current());
        return;
    }
    const auto customer = readCustomer(book_.dataDir(), clientCoy_);
    if (!customer)
        return;
    auto mine = std::make_shared<std::vector<JobRow>>();
    for (const JobCard& j : book_.jobsOf(clientCoy_)) {
        JobRow r;
        r.cliCode = customer->header.cliCode;
        r.clientCoy = clientCoy_;
        r.lName = customer->header.lName;
        r.fullName = customer->header.fullName;
        r.jobNo = j.jobNo;
        r.cliJobNo = j.cliJobNo;
        r.desc = j.desc;
        r.startDate = j.startDate;
        r.endDate = j.endDate;
        r.jobOpen = j.jobOpen;
        mine->push_back(std::move(r));
    }
    shown_ = ShownJobs(std::move(mine));
}

void JobList::search(JobSearch box, const QString& text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        activate();
        return;
    }
    // The rows shown are let go first, so the company's rows can be brought
    // up to date in place when nothing else holds them.
    shown_ = {};
    std::shared_ptr<const std::vector<JobRow>> all = source_.current();
    std::vector<uint32_t> found;
    for (size_t i = 0; i < all->size(); ++i)
        if (searchedJobField((*all)[i], box).contains(wanted, Qt::CaseInsensitive))
            found.push_back(uint32_t(i));
    shown_ = ShownJobs(std::move(all), std::move(found));
}

bool JobList::selectEnabled(int row) const
{
    if (clientCoy_.isEmpty())
        return true;
    return row >= 0 && row < int(shown_.size()) && shown_[size_t(row)].clientCoy == clientCoy_;
}

void JobList::select(int row)
{
    sCliJobNo = row >= 0 && row < int(shown_.size()) ? shown_[size_t(row)].jobNo : QString();
}

} // namespace brindle::customers::jobs
