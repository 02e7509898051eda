#pragma once
// One company's job cards as the job screens read and write them: a
// customer's jobs, one job by its code, the bar codes in use, the contact
// attached to a job, and the locked steps that save a job.
//
//   JobBook book(dataDir, 1);
//   std::vector<JobCard> jobs = book.jobsOf("SMITH-1");
//   QString proposed = nextJobNumber(customer.lastJobNo);     // shown at "New"
//   JobEntry e;  e.jobNo = jobCode("SMITH", proposed);  e.desc = "Service";
//   JobSaveResult r = book.addJob("SMITH-1", e, proposed);   // r.jobNo: the code saved
//
// Numbering.  A new job's number is drawn, and the customer's LASTJOBNO
// written, in the one locked step that saves the job: the step locks the
// customer's Clients.DBF row (data::Table::edit, a fresh read), draws the
// successor of LASTJOBNO as it stands then, appends the job
// (Table::postIfAbsent on JOBNO and COYCODE, so no two jobs of the company
// share a code, whichever customer they are of: the invoice lines name a job
// by company and code alone) and writes LASTJOBNO, which lets go of the lock.
// Job adds for one customer take turns on that lock, so two lanes adding a
// job for one customer at once get two numbers.  The number shown at "New"
// is only a proposal: when the code box still holds the code proposed, the
// job is saved under the number drawn in the step (which skips numbers
// whose code a job of the company already has: one left by a save cut
// short between its two writes, or a LASTJOBNO lowered on the record
// form); a code the user typed is saved as typed, or refused when the
// company has it.  LASTJOBNO becomes the number drawn either way.  The
// job and LASTJOBNO are flushed to the disk before the save reports the
// job saved, so a power cut never gives its number to another job.
//
// Bar codes.  generateBarCode() draws until the code is used by no job of
// the company and no stock item of the company (Materials.DBF BARCODE), so
// a scan finds one thing.  The save refuses, on a new job, a bar code
// another job of the same customer has; one of another customer is
// accepted, as a typed code stands as typed.
//
// Reads keep their tables open while the object lives; every write opens
// its own.  Reads throw data::DataError naming the table; the save calls
// return their failures in JobSaveResult and never throw.
#include "customers/jobs/JobNumbers.h"
#include "customers/jobs/JobTables.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace brindle::data {
class KeptTables;
}

namespace brindle::customers::jobs {

// What the job card screen writes.
struct JobEntry {
    QString jobNo;        // the code box (adding only)
    QString cliJobNo;     // the bar code box, as it stands
    QString desc;
    bool closed = false;  // "Job is closed": JOBOPEN 0
    QString reason;
    QString empCode, testBy, checkBy;
    int priority = 0;
    QString regioId;      // stored in upper case
    int bayNo = 0;
    QString contact;
    QString workType;
    QString location1, location2, location3;
    double budget = 0;
    QDate startDate, endDate;
    QString jobNotes;
};

enum class JobSaveOutcome {
    Saved,
    CodeTooLong,   // the job code has more than 20 characters
    LinkTooLong,   // CLIJOBLINK would not fit its 25 characters
    Duplicate,     // an empty code, a code of another job of the company, or a bar code of another of the customer's jobs
    Failed,        // a table refused the write (message names it)
};

struct JobSaveResult {
    JobSaveOutcome outcome = JobSaveOutcome::Failed;
    QString jobNo;          // the code saved (or refused)
    QString number;         // adding: the number drawn
    bool counterWritten = false;
    QString message;        // Failed: what went wrong
    bool saved() const { return outcome == JobSaveOutcome::Saved; }
};

class JobBook {
public:
    JobBook(QString dataDir, int coyCode);
    ~JobBook();
    JobBook(const JobBook&) = delete;
    JobBook& operator=(const JobBook&) = delete;

    const QString& dataDir() const { return dataDir_; }
    int coyCode() const { return coyCode_; }

    // The customer's jobs in CLIENTCOY tag order (record order within it).
    std::vector<JobCard> jobsOf(const QString& clientCoy);
    // The customer's job of that code; empty when none.
    std::optional<JobCard> jobOf(const QString& clientCoy, const QString& jobNo);
    // The company's first job of that code; empty when none.
    std::optional<JobCard> findJob(const QString& jobNo);

    // Whether another of the customer's jobs has that code or bar code.
    bool jobCodeTaken(const QString& clientCoy, const QString& jobNo);
    bool barCodeTaken(const QString& clientCoy, const QString& cliJobNo);
    // Whether any job of the company or any stock item of the company
    // carries the bar code.
    bool barCodeInUse(const QString& code);
    // A fresh bar code no job or item of the company carries.
    QString generateBarCode(std::mt19937& random);

    // The job's link row, empty when it has none.
    std::optional<JobContactRow> contactLink(const QString& clientCoy, const QString& jobNo);
    // The customer's contacts in file order.
    std::vector<ContactOfJob> contactsOf(const QString& clientCoy);
    // The contact a job shows; a link row whose contact is gone is deleted.
    ShownJobContact showContact(const QString& clientCoy, const QString& jobNo);
    // Creates the job's link row or changes its CONCODE (one row per job),
    // under the customer's lock (lockCustomer).  DataError, nothing written,
    // when the customer or the contact is gone (or being deleted).
    void setContactLink(const QString& clientCoy, const QString& cliCode, const QString& jobNo,
                        const QString& invClient, const QString& conCode);
    // Deletes the job's link row.
    void clearContactLink(const QString& clientCoy, const QString& jobNo);

    // Adds a job for the customer (see the header).  proposedNumber: the
    // number shown at "New".
    JobSaveResult addJob(const QString& clientCoy, const JobEntry& entry, const QString& proposedNumber);
    // Writes the entry over the customer's job jobNo (cliCode: the
    // customer's code, written with it).  Given asRead (the job as the
    // screen read it), only the values that differ from it are written:
    // what another lane saved since stays.
    JobSaveResult updateJob(const QString& clientCoy, const QString& cliCode, const QString& jobNo,
                            const JobEntry& entry, const JobEntry* asRead = nullptr);

    // Called after the job row of an add is written, before LASTJOBNO; a
    // test throws from it to cut the save there.
    std::function<void()> afterJobWritten;

private:
    data::KeptTables& kept();

    QString dataDir_;
    int coyCode_;
    std::unique_ptr<data::KeptTables> kept_;
};

} // namespace brindle::customers::jobs
