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
// own list is read through the job table's customer tag; the searches read
// the company's jobs through JobRows.
#include "customers/jobs/JobRows.h"

#include <QString>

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
    // "Select" is enabled on the row (always without a customer).
    bool selectEnabled(int row) const;
    // "Select": sCliJobNo = the row's JOBNO.
    void select(int row);
    QString sCliJobNo;

private:
    JobRows& source_;
    JobBook& book_;
    QString clientCoy_;
    ShownJobs shown_;
};

} // namespace brindle::customers::jobs
