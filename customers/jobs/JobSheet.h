#pragma once
// The job sheet: an A4 page that goes with the work (TJobSheetRptForm), and
// the dialog that chooses a blank sheet or a customer's job and prints or
// previews it (TJobSheetForm), without their widgets.
//
//   JobSheetDialog d(dataDir, 1);
//   d.activate("SMITH");                       // "Customer", SMITH's jobs
//   d.highlight(1);
//   JobSheetContent c = readJobSheet(dataDir, 1, d.reportCustomer(), d.reportJob(), true);
//   report::Report r = jobSheetReport(c, kJobSheetTitle);
//   report::PageList pages = report::layoutReport(r);
//
// The sheet, top to bottom: the title ("Job sheet for " and the business
// name) with the job's bar code drawn as stored at the right and the job's
// state under it; the customer and job block; the people who work on,
// check and test the job ("[________]" where no one is named); the notes
// with four lines to write on and the job's description; one line with a
// box to tick per checklist item of the job's standard service; and at the
// foot, when asked for, the business's standing job notes.  A blank sheet
// has the captions and the writing lines only.
//
// readJobSheet throws data::DataError naming a table that cannot be read.
#include "customers/CustomerRows.h"
#include "customers/CustomerTables.h"
#include "customers/jobs/JobTables.h"
#include "report/ReportModel.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace brindle::customers::jobs {

inline const QString kJobSheetTitle = QStringLiteral("Job sheet");
inline const QString kJobSheetPreviewActive = QStringLiteral("The preview is already active.  Reselect it.");
// A person not named on the job.
inline const QString kNobody = QStringLiteral("[________]");
// One line to write on.
inline const QString kWritingLine =
    QStringLiteral("[_____________________________________________________________________________]");
inline const QString kTickBox = QStringLiteral("[ _______ ]");

struct JobSheetContent {
    QString busName;
    std::optional<Customer> customer;   // with its details row
    std::optional<JobCard> job;
    // EMPFULLNA of the job's EMPCODE, CHECKBY and TESTBY; empty when the
    // code names no employee; nullopt when the job names no one (or no job).
    std::optional<QString> workBy, checkedBy, testedBy;
    QStringList checklist;    // MENDESC of the job's standard service
    bool includeNotes = false;
    QStringList notes;        // the standing "JOB" notes
};

// What the report reads: the company, the customer of code sCliCode (with
// its details; none for an empty code), that customer's job sJobNo (the
// company's when no customer is named; none for an empty code), the
// employees' names, the checklist and, with
// includeNotes, the standing notes.
JobSheetContent readJobSheet(const QString& dataDir, int coyCode, const QString& sCliCode, const QString& sJobNo,
                             bool includeNotes);

// The people line's texts: "Work by : " and the name, or "[________]".
QString workByText(const JobSheetContent& c);
QString checkedByText(const JobSheetContent& c);
QString testedByText(const JobSheetContent& c);
// "Open job", "Closed job", or empty without a job.
QString jobStateText(const JobSheetContent& c);

// The A4 report of the sheet (the preview's window takes its title).
report::Report jobSheetReport(const JobSheetContent& content, const QString& title);

enum class JobSheetType { Blank, Customer };

class JobSheetDialog {
public:
    JobSheetDialog(QString dataDir, int coyCode);

    // Activation: with sCliCode "Customer" and that code, else "Blank" and
    // the company's first customer's code.  Messages go through
    // platform::dialogs(); a table that cannot be read is reported.
    void activate(const QString& sCliCode);
    JobSheetType type = JobSheetType::Blank;
    // The "  Select/Create customer  " group shows only for "Customer".
    bool customerGroupShown() const { return type == JobSheetType::Customer; }

    // A change of the code box (typing, navigator, picker).
    void setCode(const QString& code);
    const QString& code() const { return code_; }
    const QString& nameText() const { return name_; }
    // The navigator over the company's customers.
    void first();
    void prior();
    void next();
    void last();

    // The customer's jobs; the grid shows only when the customer is found.
    const std::vector<JobCard>& jobs() const { return jobs_; }
    bool gridShown() const { return found_; }
    bool bHasProj() const { return !jobs_.empty(); }
    void highlight(int row) { highlighted_ = row; }
    int highlighted() const { return highlighted_; }

    // What "Print" and "Preview" hand the report.
    QString reportCustomer() const;
    QString reportJob() const;

private:
    void moveTo(int customerIndex);

    QString dataDir_;
    int coyCode_;
    std::vector<CustomerRow> customers_;
    int at_ = -1;
    QString code_;
    QString name_;
    bool found_ = false;
    std::vector<JobCard> jobs_;
    int highlighted_ = 0;
};

namespace JobSheetText {
inline const QString NoCustomers = QStringLiteral("No customers created.  Select the list to create one.");
inline const QString NotFound = QStringLiteral("Could not find that customer.");
} // namespace JobSheetText

} // namespace brindle::customers::jobs
