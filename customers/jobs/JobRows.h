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
// cards, so the rows read once are kept with the job table's change mark
// and record count (data::Table::changeMark), as CustomerRows keeps the
// customers (and the customers here come from a CustomerRows): while
// neither table was changed or grew, current() answers from memory; when
// the job table only grew (a job added on any lane), only the new records
// are read; an edit or a delete moves a mark and the next current() reads
// the job table again.  A table that cannot tell (no mark) is read every
// time.  The job card screen keeps one JobRows for the lists it opens.
//
// Rows come in job table record order.  DataError when a table cannot be
// opened or read.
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
    // How many times the job table was read whole (for tests).
    int reads() const { return reads_; }

private:
    struct JobPart {
        QString clientCoy, jobNo, cliJobNo, desc;
        QDate startDate, endDate;
        int jobOpen = 1;
    };
    struct Marks {
        std::optional<uint32_t> jobs;
        uint32_t jobsCount = 0;
        bool operator==(const Marks&) const = default;
    };
    void readJobs(uint32_t from, uint32_t to);

    struct Table;
    QString dataDir_;
    int coyCode_;
    CustomerRows customers_;
    std::unique_ptr<Table> table_;
    std::vector<JobPart> jobs_;
    std::optional<Marks> readAt_;
    // What the joined rows were made from.
    struct JoinedFrom {
        int customerReads = -1;
        size_t customers = 0;
        int jobReads = -1;
        size_t jobs = 0;
        bool operator==(const JoinedFrom&) const = default;
    };
    JoinedFrom joined_;
    std::vector<JobRow> rows_;
    int reads_ = 0;
};

} // namespace brindle::customers::jobs
