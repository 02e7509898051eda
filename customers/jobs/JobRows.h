#pragma once
// The rows behind the job list: every job card whose customer is one of the
// company's, joined with its customer (Clients.DBF and cliJobs.DBF on
// CLIENTCOY), with the columns the list shows and searches.
//
//   JobRows rows(dataDir, 1);
//   for (const JobRow& r : rows.current()) ...
//
// Design.  The list searches all the company's jobs on every keystroke of
// its three search boxes, and a shop may keep hundreds of thousands of job
// cards, so the rows read once are kept with the job table's change mark,
// record count and file, as CustomerRows keeps the customers (and the
// customers here come from a CustomerRows kept the same way): while
// neither table was changed or grew, current() answers from memory; when
// the job table only grew (a job added on any lane), only the new records
// are read; an edit or a delete moves a mark and the next current() reads
// the job table again.  A table that cannot tell (no mark) is read every
// time.
//
// The rows outlive the object: the next JobRows of the folder and company
// (the job list opened again) starts from them and reads only what changed
// meanwhile, nothing when nothing did, so only the first list a program
// opens reads every job.  The tables are open only while an object lives
// (a pack of the job table, say, is not held off by a list closed hours
// ago); a table file replaced whole is read again.
//
#include "customers/CustomerRows.h"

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

class JobRows {
public:
    JobRows(QString dataDir, int coyCode);
    ~JobRows();
    JobRows(const JobRows&) = delete;
    JobRows& operator=(const JobRows&) = delete;

    int coyCode() const { return coyCode_; }
    // The company's jobs joined with their customers.
    const std::vector<JobRow>& current();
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
