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
    shown_.clear();
    if (clientCoy_.isEmpty()) {
        shown_ = source_.current();
        return;
    }
    const auto customer = readCustomer(book_.dataDir(), clientCoy_);
    if (!customer)
        return;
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
        shown_.push_back(std::move(r));
    }
}

void JobList::search(JobSearch box, const QString& text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        activate();
        return;
    }
    // The matches are found first and copied once into a list of their
    // size: a list reopened on a short search ("4") would otherwise grow a
    // fresh list of most of the company's jobs step by step.
    const std::vector<JobRow>& all = source_.current();
    std::vector<uint32_t> found;
    for (size_t i = 0; i < all.size(); ++i)
        if (searchedJobField(all[i], box).contains(wanted, Qt::CaseInsensitive))
            found.push_back(uint32_t(i));
    shown_.clear();
    shown_.reserve(found.size());
    for (const uint32_t i : found)
        shown_.push_back(all[i]);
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
