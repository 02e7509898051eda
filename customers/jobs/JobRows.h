#pragma once
// The rows behind the job list: every job card whose customer is one of the
// company's, joined with its customer (Clients.DBF and cliJobs.DBF on
// CLIENTCOY), with the columns the list shows and searches.
//
//   JobRows rows(dataDir, 1);
//   for (const JobRow& r : *rows.current()) ...
//
// Design.  The list of all the company's jobs shows every one of them (its
// searches walk the job table a page at a time instead: JobList), and a
// shop may keep hundreds of thousands of job cards, so the rows read once
// are kept with the job table's change mark,
// record count and file, as CustomerRows keeps the customers (and the
// customers here come from a CustomerRows kept the same way): while
// neither table was changed or grew, current() answers from memory; when
// the job table only grew (a job added on any lane), only the new records
// are read; an edit or a delete moves a mark and the next current() reads
// the job table again.  A table that cannot tell (no mark) is read every
// time.  The joined rows are handed out shared, not copied (ShownJobs): new
// jobs are joined onto the end of them, and any other change joins every
// job again, in place unless a list still holds the rows.
//
// The rows outlive the object: the next JobRows of the folder and company
// (the job list opened again) starts from them and reads only what changed
// meanwhile, nothing when nothing did, so only the first list a program
// opens reads every job.  The tables are open only while an object lives
// (a pack of the job table, say, is not held off by a list closed hours
// ago); a table file replaced whole is read again.
//
#include "customers/CustomerRows.h"
#include "data/Table.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::customers::jobs {

struct JobRow {
    // The customer's columns (Clients.DBF).
    QString cliCode;
    QString clientCoy;
    QString lName;
    QString fullName;
    // The job's (cliJobs.DBF).
    QString jobNo;
    QString cliJobNo;
    QString desc;
    QDate startDate;
    QDate endDate;
    int jobOpen = 1;

    bool closed() const { return jobOpen == 0; }
};

// The job table's columns the lists read, found once per walk of it.
struct JobColumns {
    explicit JobColumns(const data::Table& t);
    // A job's own columns, all but its customer and its bar code (a search
    // may have read that already), from the table's current record.
    template <class Job> void readInto(const data::Table& t, Job& j) const
    {
        j.jobNo = t.field(jobNo).asString();
        j.desc = t.field(desc).asString();
        j.startDate = t.field(startDate).asDate();
        j.endDate = t.field(endDate).asDate();
        j.jobOpen = int(t.field(jobOpen).asInteger());
    }

    int clientCoy, jobNo, cliJobNo, desc, startDate, endDate, jobOpen;
};

// Rows of the job list without copies of them: a vector of rows shared
// with whoever made it (JobRows keeps the company's), and the positions of
// the rows shown, in their order (all of them when none are picked).  A
// search of a list of hundreds of thousands of jobs picks most of them on
// its first letter; copying those rows (and the memory they fill) would
// cost more than the search.  The vector stays as it was while a list holds
// it: JobRows only appends to a vector others hold, and makes a new one for
// any other change.
class ShownJobs {
public:
    ShownJobs() = default;
    // Every row of rows as it holds them now, in order (rows appended to it
    // later are not among them).
    explicit ShownJobs(std::shared_ptr<const std::vector<JobRow>> rows)
        : rows_(std::move(rows)), count_(rows_ ? rows_->size() : 0)
    {
    }
    // The rows at the positions picked (each < rows->size()), in that order.
    ShownJobs(std::shared_ptr<const std::vector<JobRow>> rows, std::vector<uint32_t> picked)
        : rows_(std::move(rows)), picked_(std::move(picked)), picking_(true)
    {
    }

    size_t size() const { return picking_ ? picked_.size() : count_; }
    bool empty() const { return size() == 0; }
    const JobRow& operator[](size_t i) const { return (*rows_)[picking_ ? picked_[i] : i]; }

    class const_iterator {
    public:
        const_iterator(const ShownJobs* of, size_t at) : of_(of), at_(at) {}
        const JobRow& operator*() const { return (*of_)[at_]; }
        const JobRow* operator->() const { return &(*of_)[at_]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }

    private:
        const ShownJobs* of_;
        size_t at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::shared_ptr<const std::vector<JobRow>> rows_;
    size_t count_ = 0;
    std::vector<uint32_t> picked_;
    bool picking_ = false;
};

class JobRows {
public:
    JobRows(QString dataDir, int coyCode);
    ~JobRows();
    JobRows(const JobRows&) = delete;
    JobRows& operator=(const JobRows&) = delete;

    int coyCode() const { return coyCode_; }
    // The company's jobs joined with their customers.  The vector is not
    // changed while the caller holds it, except that jobs added meanwhile
    // may be appended to it.
    std::shared_ptr<const std::vector<JobRow>> current();
    // How many times the job table was read whole, by every object of the
    // folder and company (for tests).
    int reads() const;

private:
    struct Kept;
    struct Table;
    QString dataDir_;
    int coyCode_;
    std::unique_ptr<CustomerRows> customers_;
    std::unique_ptr<Table> table_;
    std::shared_ptr<Kept> kept_;
};

} // namespace brindle::customers::jobs
