#pragma once
// The job list's state and rules (TListJobsForm shows them): the jobs of
// one customer or of the whole company, the three searches, which rows
// "Select" may take, and the job chosen.
//
//   JobRows rows(dataDir, 1);
//   JobBook book(dataDir, 1);
//   JobList list(rows, book, "SMITH-1");
//   list.activate();                                // SMITH's jobs
//   list.search(JobSearch::BarCode, "940012");      // every customer's jobs holding it
//   if (list.selectEnabled(0)) list.select(0);      // sCliJobNo
//
// A search keeps the company's jobs whose field (the customer's code or
// last name, or the job's bar code) holds the trimmed text anywhere,
// without regard to letter case; "%" and "_" are plain characters.  A
// search is not limited to the customer the list was opened for; "Select"
// then takes only that customer's rows.  An empty search text lists as
// activate() does.  Rows come in job table record order.  The customer's
// own list is read through the job table's customer tag.
//
// A search lists a page at a time (the first page at once, the next ones as
// the grid scrolls: canFetchMore / fetchMore): it walks the job table in
// record order from where the last page stopped, until a page of matches is
// found, and looks each job's customer up by the customer table's tag (once
// a customer for the search).  The job table has no tag on the bar code, so
// the walk is the order the list shows; a search so reads the rows of its
// first screenful, not every job and customer of the company, and rows
// other lanes add before the walk reaches the end are listed.  When a page
// is not filled after some reads (a text few jobs match), the bar codes and
// customer keys of every job, and the keys, codes and last names of every
// customer, are read in one pass each and kept (data::KeptValues): that
// search and the next ones (the next keystrokes) read only the jobs whose
// kept values may match (for any text: a value's byte outside ASCII may
// stand for any letter outside ASCII), while the tables' change marks
// stay.  The jobs are joined with the kept customers once (each job's
// customer key as a number), and the jobs a search found are kept too: a
// keystroke that only narrows the text (the new text holds the last one,
// same box) tests only those, not every job again.
#include "customers/jobs/JobRows.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace brindle::customers::jobs {

class JobBook;

enum class JobSearch { CustomerCode, LastName, BarCode };

class JobList {
public:
    // sClientCoy: the customer's key, or empty for every customer's jobs.
    JobList(JobRows& rows, JobBook& book, QString sClientCoy);

    // "Jobs list for a selected customer." or "List of all jobs.".
    QString caption() const;
    const QString& clientCoy() const { return clientCoy_; }

    // The list as the screen opens it: the customer's jobs, or all.
    void activate();
    void search(JobSearch box, const QString& text);

    const ShownJobs& rows() const { return shown_; }
    // Whether a search's rows may follow those shown.
    bool canFetchMore() const;
    // Adds the search's next rows (at most n) to those shown; how many.
    int fetchMore(int n = kJobPage);
    static constexpr int kJobPage = 64;
    // Job rows the searches read since the list was made (for tests).
    uint64_t rowsRead() const { return rowsRead_; }
    // Jobs whose kept values the searches tested (for tests).
    uint64_t valuesTested() const { return valuesTested_; }
    // "Select" is enabled on the row (always without a customer).
    bool selectEnabled(int row) const;
    // "Select": sCliJobNo = the row's JOBNO.
    void select(int row);
    QString sCliJobNo;

    ~JobList();
    JobList(const JobList&) = delete;
    JobList& operator=(const JobList&) = delete;

private:
    struct Walk;
    // Rows read on past which a search reads the kept values instead.
    static constexpr uint64_t kJobRowsBeforePass = 1024;
    struct Kept;
    void findCandidates();
    JobRows& source_;
    JobBook& book_;
    QString clientCoy_;
    ShownJobs shown_;
    std::unique_ptr<Walk> walk_;
    std::unique_ptr<Kept> kept_;
    uint64_t rowsRead_ = 0;
    uint64_t valuesTested_ = 0;
};

} // namespace brindle::customers::jobs
