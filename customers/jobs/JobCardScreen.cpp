/*
 * Keeps one customer and one of that customer's jobs selected, copies the job into plain boxes,
 * and turns the boxes back into an entry for JobBook to store. Changing the customer runs
 * showCustomerAt, then readJobs, then showJob, so the boxes follow the selection held in customer_
 * and jobAt_. The mode gates the handlers: navigators, New, Edit and Delete need Browsing, while
 * Save and GenerateBarCode need Adding or Editing. activate has to run first, since it fills the
 * customer list the other calls search. Exceptions from the tables are caught here and become a
 * dialog or a not-found text.
 */
#include "customers/jobs/JobCardScreen.h"

#include "customers/CustomerTables.h"
#include "customers/jobs/JobDelete.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"
#include "shell/CompanyControl.h"

#include <algorithm>

#include <unistd.h>

namespace brindle::customers::jobs {

using platform::dialogs;

namespace {

// Days from the planned start to the planned finish of a new job.
constexpr int kPlannedDays = 30;

void twoBeeps()
{
    dialogs().beep();
    dialogs().beep();
}

void reportJobReadError(const std::exception& e)
{
    dialogs().error(QString::fromUtf8(e.what()));
}

// Fixed notation with two decimals, so 1234.5 shows as "1234.50" and a large amount never turns
// into an exponent.
QString budgetText(double budget)
{
    return QString::number(budget, 'f', 2);
}

} // namespace

QString confirmJobDeleteText(const QString& jobNo)
{
    return QStringLiteral("Delete job %1 and its ledger entries?").arg(jobNo.trimmed());
}

// book_ is built from the member dataDir_, because the parameter has already been moved from; this
// relies on dataDir_ and coyCode_ being declared before book_ in the class. The seed mixes the
// clock's milliseconds with the process id, so two processes started in the same millisecond still
// get different bar code sequences.
JobCardScreen::JobCardScreen(QString dataDir, int coyCode)
    : dataDir_(std::move(dataDir)), coyCode_(coyCode), book_(dataDir_, coyCode),
      random_(uint32_t(platform::appClock().now().toMSecsSinceEpoch()) ^ uint32_t(::getpid()))
{
}

JobCardScreen::~JobCardScreen() = default;

// Runs once, and the opener must set sCliCode before it. The flag is set before any reading, so a
// failed first activation is reported and not repeated on the next one. A company that is not
// found leaves the caption without a name and the budgets off.
void JobCardScreen::activate()
{
    if (activated_)
        return;
    activated_ = true;
    try {
        const auto company = shell::CompanyControl(dataDir_).company(coyCode_);
        caption_ = QStringLiteral("Maintaining customer job cards for :  ") + (company ? company->busName : QString());
        hasBudgets_ = company && company->budgetOn;
    } catch (const std::exception& e) {
        reportJobReadError(e);
    }
    mode_ = JobCardMode::Browsing;
    // The customers come before the selection, because setCustomerCode looks its code up in this
    // list. A requested code that is not in the list shows as not found; the first customer is
    // taken only when no code was asked for. With no customers at all, readJobs still runs to
    // empty the boxes.
    readCustomers();
    if (!sCliCode.trimmed().isEmpty())
        setCustomerCode(sCliCode);
    else if (!customers_.empty())
        showCustomerAt(0);
    else
        readJobs();
}

void JobCardScreen::readCustomers()
{
    // The navigator needs the code, key, name and state of each of the
    // company's customers: Clients.DBF alone, in record order, which is
    // the order of its COYCODE tag within one company.
    try {
        customers_.clear();
        data::Table c;
        c.open(dataDir_, kClientsTable);
        c.setOrder({});
        // Column positions are looked up once, ahead of the loop, and not again for each record.
        const int coy = c.fieldIndex(QStringLiteral("COYCODE"));
        const int code = c.fieldIndex(QStringLiteral("CLICODE"));
        const int key = c.fieldIndex(QStringLiteral("CLIENTCOY"));
        const int full = c.fieldIndex(QStringLiteral("FULLNAME"));
        const int bill = c.fieldIndex(QStringLiteral("CANBILL"));
        const QString company = QString::number(coyCode_);
        for (c.first(); !c.eof(); c.next()) {
            // The company is compared as trimmed text, so a stored " 1" belongs to company 1 but
            // "01" does not.
            if (c.field(coy).asString().trimmed() != company)
                continue;
            CustomerRow r;
            r.cliCode = c.field(code).asString().trimmed();
            r.clientCoy = c.field(key).asString().trimmed();
            r.fullName = c.field(full).asString();
            r.canBill = int(c.field(bill).asInteger());
            customers_.push_back(std::move(r));
        }
    } catch (const std::exception& e) {
        // A read that fails halfway drops the rows already collected, so the navigator never walks
        // a partial list.
        customers_.clear();
        reportJobReadError(e);
    }
}

const QString& JobCardScreen::clientCoy() const
{
    // The empty string is static because the method returns a reference, which must outlive the
    // call when no customer is selected.
    static const QString none;
    return customer_ ? customer_->clientCoy : none;
}

// A blank code only changes the code box: the customer and jobs already shown stay. The match is
// exact and case-sensitive against the trimmed codes. An unknown code clears customer_, and
// readJobs then empties the job list too, but customerAt_ is kept, so the prior and next buttons
// go on from the last customer found.
void JobCardScreen::setCustomerCode(const QString& code)
{
    customerCode_ = code;
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return;
    for (size_t i = 0; i < customers_.size(); ++i) {
        if (customers_[i].cliCode == wanted) {
            showCustomerAt(int(i));
            return;
        }
    }
    customer_.reset();
    customerName_ = JobCardText::NotFound;
    bCustClosed = false;
    readJobs();
}

// An index outside the list is ignored, which is what lets firstCustomer and lastCustomer pass 0
// or -1 for an empty list without checking.
void JobCardScreen::showCustomerAt(int index)
{
    if (index < 0 || index >= int(customers_.size()))
        return;
    customerAt_ = index;
    // A copy, not a pointer into customers_, so the selected customer survives readCustomers
    // rebuilding the list.
    customer_ = customers_[size_t(index)];
    customerCode_ = customer_->cliCode;
    bCustClosed = customer_->closed();
    customerName_ = customer_->fullName + (bCustClosed ? JobCardText::IsClosed : QString());
    readJobs();
}

void JobCardScreen::firstCustomer()
{
    if (browsing())
        showCustomerAt(0);
}

void JobCardScreen::priorCustomer()
{
    if (browsing() && customerAt_ > 0)
        showCustomerAt(customerAt_ - 1);
}

void JobCardScreen::nextCustomer()
{
    if (browsing() && customerAt_ + 1 < int(customers_.size()))
        showCustomerAt(customerAt_ + 1);
}

void JobCardScreen::lastCustomer()
{
    if (browsing())
        showCustomerAt(int(customers_.size()) - 1);
}

void JobCardScreen::customerAdded(const QString& code)
{
    readCustomers();
    setCustomerCode(code);
}

// Reloads the selected customer's jobs and shows one of them: the job whose code is onJobNo,
// otherwise the first, or none (-1) when the list is empty or could not be read. The loop does not
// stop at a match, so if a code occurred twice the later job would be shown.
void JobCardScreen::readJobs(const QString& onJobNo)
{
    jobs_.clear();
    if (customer_) {
        try {
            jobs_ = book_.jobsOf(customer_->clientCoy);
        } catch (const std::exception& e) {
            reportJobReadError(e);
        }
    }
    jobAt_ = jobs_.empty() ? -1 : 0;
    for (size_t i = 0; i < jobs_.size(); ++i)
        if (!onJobNo.isEmpty() && jobs_[i].jobNo == onJobNo.trimmed())
            jobAt_ = int(i);
    showJob();
}

// The pointer leads into jobs_, so it must not be used after readJobs has replaced the list. It is
// null when no job is selected.
const JobCard* JobCardScreen::currentJob() const
{
    return jobAt_ >= 0 && jobAt_ < int(jobs_.size()) ? &jobs_[size_t(jobAt_)] : nullptr;
}

void JobCardScreen::firstJob()
{
    if (browsing() && !jobs_.empty()) {
        jobAt_ = 0;
        showJob();
    }
}

void JobCardScreen::priorJob()
{
    if (browsing() && jobAt_ > 0) {
        --jobAt_;
        showJob();
    }
}

void JobCardScreen::nextJob()
{
    // With an empty list jobAt_ is -1, and 0 < 0 fails, so the index stays at -1.
    if (browsing() && jobAt_ + 1 < int(jobs_.size())) {
        ++jobAt_;
        showJob();
    }
}

void JobCardScreen::lastJob()
{
    if (browsing() && !jobs_.empty()) {
        jobAt_ = int(jobs_.size()) - 1;
        showJob();
    }
}

void JobCardScreen::locateJob(const QString& jobNo)
{
    for (size_t i = 0; i < jobs_.size(); ++i) {
        if (jobs_[i].jobNo == jobNo.trimmed()) {
            jobAt_ = int(i);
            showJob();
            return;
        }
    }
}

// Resets the boxes to a blank job starting today; a start of 1 March gives a finish of 31 March.
// Priority is carried across the reset, so callers that want it at Low set it to 0 themselves.
void JobCardScreen::clearJobBoxes()
{
    const QDate today = platform::appClock().today();
    const int priority = boxes_.priority;
    boxes_ = JobBoxes{};
    boxes_.priority = priority;
    boxes_.startDate = today;
    boxes_.endDate = today.addDays(kPlannedDays);
    boxes_.budget = budgetText(0);
}

void JobCardScreen::showJob()
{
    // A job shown forgets the contact picked for another.
    chosenContact_.clear();
    const JobCard* j = currentJob();
    if (!j) {
        clearJobBoxes();
        boxes_.priority = 0;
        return;
    }
    boxes_.jobNo = j->jobNo;
    boxes_.cliJobNo = j->cliJobNo;
    boxes_.desc = j->desc;
    // A stored priority outside 0 to 2 has no choice to show, so the box keeps the value it had.
    if (j->priority >= 0 && j->priority <= 2)
        boxes_.priority = j->priority;
    boxes_.regioId = j->regioId;
    boxes_.bayNo = j->bayNo;
    boxes_.reason = j->reason;
    boxes_.empCode = j->empCode;
    boxes_.checkBy = j->checkBy;
    boxes_.testBy = j->testBy;
    boxes_.workType = j->workType;
    boxes_.location1 = j->location1;
    boxes_.location2 = j->location2;
    boxes_.location3 = j->location3;
    boxes_.startDate = j->startDate;
    boxes_.endDate = j->endDate;
    // A company without budgets sees 0.00 whatever the job has stored, and entryFromBoxes then
    // leaves the box unread.
    boxes_.budget = budgetText(hasBudgets_ ? j->budget : 0);
    boxes_.jobNotes = j->jobNotes;
    boxes_.closed = j->closed();
    // The contact comes from the job's link, not the stored text.
    try {
        boxes_.contact = book_.showContact(j->clientCoy, j->jobNo).name;
    } catch (const std::exception& e) {
        boxes_.contact.clear();
        reportJobReadError(e);
    }
}

// Meant to be called on each change of the box, so a failed read raises no dialog and ends in the
// not-found text. A blank code gives no text at all.
QString JobCardScreen::employeeText(const QString& code) const
{
    if (code.trimmed().isEmpty())
        return {};
    try {
        if (const auto name = employeeName(dataDir_, coyCode_, code))
            return *name;
    } catch (const std::exception&) {
    }
    return JobCardText::EmployeeNotFound;
}

QString JobCardScreen::workTypeText(const QString& code) const
{
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return {};
    try {
        for (const WorkType& w : workTypes(dataDir_, coyCode_))
            if (w.typeCode == wanted)
                return w.typeDesc;
    } catch (const std::exception&) {
    }
    return JobCardText::WorkTypeNotFound;
}

QString JobCardScreen::serviceText(const QString& code) const
{
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return {};
    try {
        const auto services = posServices(dataDir_, coyCode_);
        // With no services to choose from, a typed code gets no text in place of the not-found
        // message.
        if (services.empty())
            return {};
        for (const JobService& s : services)
            if (s.servCode == wanted)
                return s.servDescr;
    } catch (const std::exception&) {
    }
    return JobCardText::ServiceNotFound;
}

// Every check and the customer read come before the mode changes, so a refused New leaves the
// shown job as it was. jobAt_ is not moved either, which is how Cancel finds the earlier job
// again.
void JobCardScreen::New()
{
    if (!browsing())
        return;
    if (!customer_) {
        twoBeeps();
        dialogs().showMessage(JobCardText::NoCustomer);
        return;
    }
    if (customer_->closed()) {
        twoBeeps();
        dialogs().showMessage(JobCardText::ClosedCustomer);
        return;
    }
    std::optional<Customer> c;
    try {
        // The customer is read afresh because the navigator's row has neither the last job number
        // nor the addresses.
        c = readCustomer(dataDir_, customer_->clientCoy);
    } catch (const std::exception& e) {
        reportJobReadError(e);
        return;
    }
    if (!c) {
        dialogs().showMessage(JobCardText::NotFound);
        return;
    }
    mode_ = JobCardMode::Adding;
    drawn_ = nextJobNumber(c->header.lastJobNo);
    clearJobBoxes();
    boxes_.priority = 0;
    if (c->details) {
        const CustomerDetails& d = *c->details;
        // The first address line alone decides, and all three lines then come from the same
        // address. With address1 blank and address2 "Unit 4", the postal lines are used and "Unit
        // 4" is not mixed in.
        const bool physical = !d.address1.trimmed().isEmpty();
        boxes_.location1 = physical ? d.address1 : d.postAddr1;
        boxes_.location2 = physical ? d.address2 : d.postAddr2;
        boxes_.location3 = physical ? d.address3 : d.postAddr3;
    }
    boxes_.jobNo = jobCode(customerCode_, drawn_);
    chosenContact_.clear();
}

void JobCardScreen::Edit()
{
    if (!browsing())
        return;
    if (!currentJob()) {
        dialogs().showMessage(JobCardText::NothingToEdit);
        return;
    }
    mode_ = JobCardMode::Editing;
    // The job as shown: the save writes only what differs from it.
    QString ignored;
    // The baseline goes through the same conversion as Save, so trimming and rounding do not pass
    // for edits. A stored budget of 1234.567 shows as "1234.57" and is read as 1234.57 both here
    // and at the save.
    asRead_ = entryFromBoxes(ignored);
}

// Codes are trimmed, while the description, contact, locations and notes are kept as typed. When
// the price is refused the entry still comes back, with its budget not set from the box, so a
// caller that stores it must test priceRefusal first.
JobEntry JobCardScreen::entryFromBoxes(QString& priceRefusal) const
{
    JobEntry e;
    e.jobNo = boxes_.jobNo.trimmed();
    e.cliJobNo = boxes_.cliJobNo.trimmed();
    e.desc = boxes_.desc;
    e.closed = boxes_.closed;
    e.reason = boxes_.reason.trimmed();
    e.empCode = boxes_.empCode.trimmed();
    e.testBy = boxes_.testBy.trimmed();
    e.checkBy = boxes_.checkBy.trimmed();
    e.priority = boxes_.priority;
    e.regioId = boxes_.regioId.trimmed();
    e.bayNo = boxes_.bayNo;
    e.contact = boxes_.contact;
    e.workType = boxes_.workType.trimmed();
    e.location1 = boxes_.location1;
    e.location2 = boxes_.location2;
    e.location3 = boxes_.location3;
    e.startDate = boxes_.startDate;
    e.endDate = boxes_.endDate;
    e.jobNotes = boxes_.jobNotes;
    priceRefusal.clear();
    if (hasBudgets_) {
        // An empty price box counts as zero and is not refused.
        const platform::TypedNumber price =
            platform::readTypedNumber(boxes_.budget, platform::NumberRange{}.emptyIsZero());
        if (price.ok())
            e.budget = price.value.value_or(0);
        else
            priceRefusal = price.message;
    }
    return e;
}

// Returns true only when the job was stored. Each refusal returns with the mode and boxes
// untouched, so the user can correct the entry and save again.
bool JobCardScreen::Save()
{
    if (browsing() || !customer_)
        return false;
    if (boxes_.jobNo.trimmed().size() > jobwidth::kJobNo) {
        dialogs().beep();
        dialogs().showMessage(JobCardText::CodeTooLong);
        return false;
    }
    QString priceRefusal;
    const JobEntry entry = entryFromBoxes(priceRefusal);
    if (!priceRefusal.isEmpty()) {
        dialogs().beep();
        dialogs().showMessage(priceRefusal);
        return false;
    }
    const bool adding = mode_ == JobCardMode::Adding;
    const JobCard* editing = currentJob();
    if (!adding && !editing)
        return false;
    // An update finds the job by the code it was loaded with, not by the box, and passes the
    // "Edit" baseline for comparison. An add passes the number proposed at New.
    const JobSaveResult r = adding ? book_.addJob(customer_->clientCoy, entry, drawn_)
                                   : book_.updateJob(customer_->clientCoy, customer_->cliCode, editing->jobNo, entry,
                                                     asRead_ ? &*asRead_ : nullptr);
    switch (r.outcome) {
    case JobSaveOutcome::Saved:
        break;
    case JobSaveOutcome::CodeTooLong:
        dialogs().beep();
        dialogs().showMessage(JobCardText::CodeTooLong);
        return false;
    case JobSaveOutcome::LinkTooLong:
        dialogs().beep();
        dialogs().showMessage(JobCardText::LinkTooLong);
        return false;
    case JobSaveOutcome::Duplicate:
        dialogs().beep();
        dialogs().showMessage(JobCardText::Duplicate);
        dialogs().beep();
        dialogs().showMessage(JobCardText::SaveFailed);
        return false;
    case JobSaveOutcome::Failed:
        dialogs().beep();
        dialogs().showMessage(JobCardText::SaveFailed);
        return false;
    }
    // The link waits for the save because only r.jobNo is the code really stored; it can differ
    // from the proposal in the box. If the link fails, the error is reported but the job stays
    // saved and Save still returns true.
    if (!boxes_.contact.trimmed().isEmpty() && !chosenContact_.isEmpty()) {
        try {
            book_.setContactLink(customer_->clientCoy, customer_->cliCode, r.jobNo,
                                 jobInvClient(r.jobNo, sCliCode.trimmed()), chosenContact_);
        } catch (const std::exception& e) {
            reportJobReadError(e);
        }
    }
    mode_ = JobCardMode::Browsing;
    drawn_.clear();
    readJobs(r.jobNo);
    return true;
}

// Drops what was typed by filling the boxes again from the job at jobAt_. A contact link already
// written by contactChosen or contactCleared while editing is not taken back.
void JobCardScreen::Cancel()
{
    mode_ = JobCardMode::Browsing;
    drawn_.clear();
    showJob();
}

// Returns true only when the whole plan ran. The order is refusal check, question, second check,
// journal, plan, packing, and then the list is read again whether or not the plan completed.
bool JobCardScreen::Delete()
{
    if (!browsing())
        return false;
    const JobCard* job = currentJob();
    if (!job) {
        dialogs().beep();
        dialogs().showMessage(JobCardText::NothingToDelete);
        return false;
    }
    // Looked at before the question and again after the answer: another
    // lane may post an unbilled entry or an invoice of the job while it is
    // open.
    const auto refused = [&] {
        try {
            switch (jobDeleteRefusal(dataDir_, *job)) {
            case JobDeleteRefusal::None:
                return false;
            case JobDeleteRefusal::Unbilled:
                dialogs().beep();
                dialogs().showMessage(JobCardText::Unbilled);
                return true;
            case JobDeleteRefusal::Accounts:
                dialogs().beep();
                dialogs().showMessage(JobCardText::HasAccounts);
                return true;
            }
        } catch (const std::exception& e) {
            reportJobReadError(e);
        }
        // Reached after a read error: when the tables cannot be checked, the job counts as
        // refused.
        return true;
    };
    if (refused())
        return false;
    if (dialogs().ask(confirmJobDeleteText(job->jobNo), platform::MessageButtons::YesNo) != platform::Answer::Yes)
        return false;
    if (refused())
        return false;

    // Kept because readJobs goes back to the first job.
    const int at = jobAt_;
    DeleteOutcome out;
    std::vector<QString> held;
    {
        DeleteWaitCursor wait;
        try {
            // The journal is named by the job's link, and a plan it already holds is taken up with
            // its done marks in place of a new one. Its scope ends with the try block, so it is
            // gone before packing starts.
            JobDeleteJournal journal(dataDir_, job->cliJobLink);
            if (!journal.acquire()) {
                dialogs().warning(JobCardText::BeingDeleted);
                return false;
            }
            JobDeletePlan plan = journal.read().value_or(planJobDelete(dataDir_, coyCode_, *job));
            out = runJobDelete(dataDir_, plan, journal);
        } catch (const std::exception& e) {
            out.complete = false;
            out.error = QString::fromUtf8(e.what());
        }
        // Packing only follows a complete delete. Tables that could not be packed are mentioned to
        // the user, but the delete still counts as done.
        if (out.complete)
            held = packAfterJobDelete(dataDir_);
    }
    if (!out.complete) {
        dialogs().beep();
        dialogs().error(QStringLiteral("The job could not be deleted.\n%1 %2").arg(out.failedTable, out.error).trimmed());
    } else if (!held.empty()) {
        dialogs().beep();
        dialogs().showMessage(JobCardText::TablesInUse);
    }
    readJobs();
    if (!jobs_.empty()) {
        // Stays at the same position, or on the new last job: deleting index 2 of three jobs
        // leaves two, and min(2, 1) shows index 1.
        jobAt_ = std::min(at, int(jobs_.size()) - 1);
        showJob();
    }
    return out.complete;
}

// Fills only the box; the code is stored by Save. On an error the earlier bar code stays.
void JobCardScreen::GenerateBarCode()
{
    if (browsing())
        return;
    try {
        boxes_.cliJobNo = book_.generateBarCode(random_);
    } catch (const std::exception& e) {
        reportJobReadError(e);
    }
}

void JobCardScreen::contactChosen(const QString& contCode)
{
    const QString code = contCode.trimmed();
    if (code.isEmpty() || !customer_)
        return;
    // Emptied first, so a code that is not among the customer's contacts leaves the box blank, and
    // Save writes no link for a blank box.
    boxes_.contact.clear();
    try {
        for (const ContactOfJob& c : book_.contactsOf(customer_->clientCoy))
            if (c.contCode.trimmed() == code)
                boxes_.contact = jobContactName(c.firstName, c.lastName);
        chosenContact_ = code;
        // A saved job's link is written at once; a new job's with its save.
        if (mode_ != JobCardMode::Adding && !boxes_.jobNo.trimmed().isEmpty())
            book_.setContactLink(customer_->clientCoy, customer_->cliCode, boxes_.jobNo.trimmed(),
                                 jobInvClient(boxes_.jobNo.trimmed(), sCliCode.trimmed()), code);
    } catch (const std::exception& e) {
        reportJobReadError(e);
    }
}

// Forgetting the chosen code keeps a later Save from linking it. A job being added has no stored
// link to clear, so only the boxes change then.
void JobCardScreen::contactCleared()
{
    chosenContact_.clear();
    boxes_.contact.clear();
    if (!customer_ || mode_ == JobCardMode::Adding || boxes_.jobNo.trimmed().isEmpty())
        return;
    try {
        book_.clearContactLink(customer_->clientCoy, boxes_.jobNo.trimmed());
    } catch (const std::exception& e) {
        reportJobReadError(e);
    }
}

} // namespace brindle::customers::jobs
