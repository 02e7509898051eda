#pragma once
// The job card screen's state and rules (TVUXJobsForm shows them): one
// customer's job cards created, edited, looked up and deleted, the
// customer and job navigators, the look-ups beside the code boxes, the
// contact, the bar code and the delete with its ledger rows.
//
//   JobCardScreen s(dataDir, 1);
//   s.sCliCode = "SMITH";  s.bFromClient = true;
//   s.activate();                     // SMITH's first job shown
//   s.New();                          // boxes().jobNo == "SMITH-1"
//   s.boxes().desc = "Service";
//   s.Save();                         // the job saved, LASTJOBNO written
//
// The boxes are plain values the form binds its widgets to; the form calls
// the handlers on its buttons and the look-up calls as the boxes change.
// The job number shown at "New" is a proposal: the save draws the number
// and writes LASTJOBNO in one locked step (JobBook.h), so two lanes adding
// a job for one customer at once save two numbers, and the code box then
// shows the code saved.  Deleting a job asks first and is refused while the
// job has unbilled ledger entries, invoices, debts or banked payments
// (JobDelete.h); it runs as one ordered plan from a journal.
//
// Messages, beeps and questions go through platform::dialogs(); "today"
// comes from platform::appClock().  Nothing throws: a table that cannot be
// read is reported and the screen shows what it has.
#include "customers/CustomerRows.h"
#include "customers/jobs/JobBook.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace brindle::customers::jobs {

enum class JobCardMode { Browsing, Adding, Editing };

// What the job card group shows.
struct JobBoxes {
    QString jobNo;            // "Code :"
    QString cliJobNo;         // "Bar code :"
    QString desc;             // "Description :"
    int priority = 0;         // 0 Low, 1 Medium, 2 High
    QString regioId;          // "Registration No.:"
    int bayNo = 0;            // "Work bay :"
    QString reason;           // "Standard service :"
    QString empCode, checkBy, testBy;
    QString contact;          // "Contact :"
    QString workType;         // "Job type :"
    QString location1, location2, location3;
    QDate startDate, endDate;
    QString budget;           // "Fixed price  :" as typed ("0.00")
    QString jobNotes;         // "Notes:"
    bool closed = false;      // "Job is closed"
};

class JobCardScreen {
public:
    JobCardScreen(QString dataDir, int coyCode);
    ~JobCardScreen();
    JobCardScreen(const JobCardScreen&) = delete;
    JobCardScreen& operator=(const JobCardScreen&) = delete;

    // Set by the opener.
    QString sCliCode;
    bool bFromClient = false;
    bool bCustClosed = false;

    // The first activation: the company's row, the caption, browsing and
    // the customer sCliCode (or the company's first).
    void activate();
    const QString& caption() const { return caption_; }
    bool bHasBudgets() const { return hasBudgets_; }
    bool customerPickerEnabled() const { return !bFromClient && browsing(); }

    // --- the customer group
    // A change of the customer code box (typing, a picker, the new-customer form).
    void setCustomerCode(const QString& code);
    const QString& customerCode() const { return customerCode_; }
    const QString& customerName() const { return customerName_; }
    bool customerFound() const { return customer_.has_value(); }
    const QString& clientCoy() const;
    void firstCustomer();
    void priorCustomer();
    void nextCustomer();
    void lastCustomer();
    // After the new-customer form saved a customer: the list is read again
    // and the customer shown.
    void customerAdded(const QString& code);

    // --- the job group
    const std::vector<JobCard>& jobs() const { return jobs_; }
    int jobIndex() const { return jobAt_; }
    const JobCard* currentJob() const;
    void firstJob();
    void priorJob();
    void nextJob();
    void lastJob();
    // The job list's choice: the customer's job of that code shown.
    void locateJob(const QString& jobNo);

    JobBoxes& boxes() { return boxes_; }
    const JobBoxes& boxes() const { return boxes_; }

    // The look-ups beside the boxes (called as the boxes change).
    QString employeeText(const QString& code) const;
    QString workTypeText(const QString& code) const;
    QString serviceText(const QString& code) const;

    // --- modes and buttons
    JobCardMode mode() const { return mode_; }
    bool browsing() const { return mode_ == JobCardMode::Browsing; }
    bool jobGroupEnabled() const { return !browsing(); }
    bool codeBoxEnabled() const { return mode_ == JobCardMode::Adding; }
    bool generateShown() const { return !browsing(); }
    bool pickersSelectEnabled() const { return !browsing(); }

    // "New", "Edit", "Save ", "Cancel", "Delete", "Exit".
    void New();
    void Edit();
    bool Save();
    void Cancel();
    bool Delete();
    bool canExit() const { return browsing(); }

    // "Generate bar code".
    void GenerateBarCode();
    // The contact picker returned a contact code.
    void contactChosen(const QString& contCode);
    // The contact box was emptied.
    void contactCleared();

    // The number drawn at "New" (a proposal; see the header).
    const QString& drawnNumber() const { return drawn_; }
    JobBook& book() { return book_; }

private:
    void readCustomers();
    void showCustomerAt(int index);
    void showCustomer(const QString& code);
    void readJobs(const QString& onJobNo = {});
    void showJob();
    void clearJobBoxes();
    // The job as the boxes hold it; priceRefusal says why the fixed price
    // is not a number (empty when it is).
    JobEntry entryFromBoxes(QString& priceRefusal) const;

    QString dataDir_;
    int coyCode_;
    JobBook book_;
    std::vector<CustomerRow> customers_;
    int customerAt_ = -1;
    std::optional<CustomerRow> customer_;
    QString customerCode_;
    QString customerName_;
    QString caption_;
    bool hasBudgets_ = false;
    bool activated_ = false;

    std::vector<JobCard> jobs_;
    int jobAt_ = -1;
    JobBoxes boxes_;
    JobCardMode mode_ = JobCardMode::Browsing;
    QString drawn_;
    std::optional<JobEntry> asRead_;   // editing: the job as shown at "Edit"
    QString chosenContact_;   // the contact chosen with the picker this visit
    std::mt19937 random_;
};

namespace JobCardText {
inline const QString NoCustomer = QStringLiteral("Cannot create a job card.  Click 'New' to create a customer.");
inline const QString ClosedCustomer = QStringLiteral("Cannot create new jobs for a closed customer.");
inline const QString NotFound = QStringLiteral("Cannot find this client.");
inline const QString IsClosed = QStringLiteral(" is closed.");
inline const QString NothingToEdit = QStringLiteral("Nothing to edit.");
inline const QString CodeTooLong =
    QStringLiteral("Job code is longer than 20 characters.  Delete client and give them a shorter code.");
inline const QString LinkTooLong =
    QStringLiteral("Job code is too long for this company's job link.  Delete client and give them a shorter code.");
inline const QString Duplicate =
    QStringLiteral("You have duplicated either a job number or bar code.  Please correct and try again.");
inline const QString SaveFailed = QStringLiteral("Save did not succeed. Try again.");
inline const QString Unbilled = QStringLiteral("Cannot delete job.  There are unbilled ledger entries!");
inline const QString HasAccounts =
    QStringLiteral("Cannot delete job.  It has invoices, debts or banked payments in the accounts.");
inline const QString NothingToDelete = QStringLiteral("Nothing to delete.");
inline const QString TablesInUse = QStringLiteral("Some tables were in use and could not be cleared.");
inline const QString BeingDeleted = QStringLiteral("This job is being deleted on another lane.");
inline const QString EmployeeNotFound = QStringLiteral("Cannot find this employee code.");
inline const QString WorkTypeNotFound = QStringLiteral("Cannot find this work type.");
inline const QString ServiceNotFound = QStringLiteral("Could not find that service.");
} // namespace JobCardText

// "Delete job SMITH-1 and its ledger entries?"
QString confirmJobDeleteText(const QString& jobNo);

} // namespace brindle::customers::jobs
