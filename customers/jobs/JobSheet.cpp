/*
 * Collects what one job sheet shows, lays it out as an A4 report, and keeps the choices of the
 * dialog that asks for it. The table reading is done in readJobSheet, which fills a
 * JobSheetContent; jobSheetReport works from that content alone, so absent customers, jobs and
 * people reach it as empty optionals. In the dialog, activate loads the customers that setCode and
 * the navigator search, so it has to run first. A found code and each navigator step end in
 * moveTo, which sets the customer, text and jobs together.
 */
#include "customers/jobs/JobSheet.h"

#include "customers/jobs/JobBook.h"
#include "platform/Dialogs.h"
#include "shell/CompanyControl.h"

namespace brindle::customers::jobs {

using report::FontSpec;
using report::Item;

namespace {

// The people a job names: nullopt when the code is empty, else the name
// (empty when no employee has the code).
std::optional<QString> jobPerson(const QString& dataDir, int coyCode, const QString& code)
{
    // The two kinds of "no name" print differently: a blank code gives nullopt and so the brackets
    // to write in, while a code that no employee has gives an empty name and so the bare caption.
    if (code.trimmed().isEmpty())
        return std::nullopt;
    return employeeName(dataDir, coyCode, code).value_or(QString());
}

QString personText(const QString& caption, const std::optional<QString>& name)
{
    return caption + (name ? *name : kNobody);
}

QString sheetDate(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Lays the sheet's lines top to bottom in one band.
struct SheetLines {
    // Only a reference is held, so the band must outlive this object.
    report::Band& band;
    double y = 0;
    // One counter numbers texts and rules alike, which keeps the item names distinct: a text, a
    // rule and a text become Line1, Rule2, Line3.
    int n = 0;

    // Leaves y where it is, so several texts can stand side by side on one row; the caller moves y
    // on after the last of them.
    Item& text(double x, double width, const QString& value, const FontSpec& font = FontSpec::arial(10),
               double height = 5.5)
    {
        return band.add(Item::label(QStringLiteral("Line%1").arg(++n), QRectF(x, y, width, height), value, font));
    }
    void line(const QString& value, double height = 6)
    {
        text(0, 190, value);
        y += height;
    }
    void rule()
    {
        // A rule takes 4 in all, 1.5 above it and 2.5 below.
        y += 1.5;
        band.add(Item::line(QStringLiteral("Rule%1").arg(++n), QPointF(0, y), QPointF(190, y)));
        y += 2.5;
    }
    // Wrapped text: the 250 characters of a notes or description column
    // take at most three lines.
    void paragraph(const QString& value)
    {
        // The caption is part of value and counts towards the 100 characters. The larger height is
        // three lines of 5.5.
        const double height = value.size() > 100 ? 16.5 : 6;
        Item& it = text(0, 190, value, FontSpec::arial(10), height);
        it.wordWrap = true;
        y += height;
    }
};

} // namespace

// The order matters: the customer is found first because the job is looked up among that
// customer's jobs, and the people and the checklist come from codes on the job.
JobSheetContent readJobSheet(const QString& dataDir, int coyCode, const QString& sCliCode, const QString& sJobNo,
                             bool includeNotes)
{
    JobSheetContent c;
    c.busName = shell::CompanyControl(dataDir).businessName(coyCode);
    if (!sCliCode.trimmed().isEmpty()) {
        // A code that finds no customer is no error; c.customer just stays empty.
        if (const auto header = findByCode(dataDir, coyCode, sCliCode.trimmed()))
            c.customer = readCustomer(dataDir, header->clientCoy);
    }
    if (!sJobNo.trimmed().isEmpty()) {
        JobBook book(dataDir, coyCode);
        // The customer's job of the code; the company's only when the sheet
        // names no customer.
        c.job = c.customer ? book.jobOf(c.customer->header.clientCoy, sJobNo) : book.findJob(sJobNo);
    }
    if (c.job) {
        c.workBy = jobPerson(dataDir, coyCode, c.job->empCode);
        c.checkedBy = jobPerson(dataDir, coyCode, c.job->checkBy);
        c.testedBy = jobPerson(dataDir, coyCode, c.job->testBy);
        if (!c.job->reason.trimmed().isEmpty())
            c.checklist = checklist(dataDir, coyCode, c.job->reason);
    }
    c.includeNotes = includeNotes;
    // Read whether or not there is a job, so a blank sheet can carry the notes too.
    if (includeNotes)
        c.notes = standingNotes(dataDir, coyCode, kJobNotesDept);
    return c;
}

QString workByText(const JobSheetContent& c)
{
    return personText(QStringLiteral("Work by : "), c.workBy);
}

QString checkedByText(const JobSheetContent& c)
{
    return personText(QStringLiteral("Checked by : "), c.checkedBy);
}

QString testedByText(const JobSheetContent& c)
{
    return personText(QStringLiteral("Tested by : "), c.testedBy);
}

QString jobStateText(const JobSheetContent& c)
{
    if (!c.job)
        return {};
    return c.job->closed() ? QStringLiteral("Closed job") : QStringLiteral("Open job");
}

report::Report jobSheetReport(const JobSheetContent& c, const QString& title)
{
    report::Report r;
    r.title = title;
    r.page = report::PageSetup::of(report::Paper::A4Portrait);
    // Margins of 10 leave 190 of A4's 210 mm, the width that the full lines and rules use.
    r.page.leftMm = r.page.rightMm = 10;
    r.page.topMm = r.page.bottomMm = 10;

    // The 200 is provisional; the height is set from y once the lines are laid.
    report::Band& top = r.addTitle(200);
    SheetLines s{top};
    s.text(0, 130, QStringLiteral("Job sheet for ") + c.busName, FontSpec::arial(14, true), 8);
    const QString bar = c.job ? c.job->cliJobNo.trimmed() : QString();
    if (!bar.isEmpty()) {
        // The bar code is drawn from the digits as stored.
        auto code = std::make_shared<report::MemoryDataSource>(QStringList{QStringLiteral("CLIJOBNO")});
        // The picture gets a one-row source of its own, as the report's detail band runs over the
        // checklist, which has no CLIJOBNO column.
        code->addRow({bar});
        code->first();
        Item picture = Item::ean13(QStringLiteral("BarCode"), QRectF(135, 0, 55, 20), QStringLiteral("CLIJOBNO"),
                                   report::BarcodeText::Stored);
        picture.source = code;
        top.add(picture);
    }
    top.add(Item::label(QStringLiteral("JobState"), QRectF(135, 21, 55, 6), jobStateText(c), FontSpec::arial(10, true),
                        report::Align::Right));
    // Starts below the bar code, which ends at 20, and the state label, which ends at 27.
    s.y = 30;

    // Null pointers stand for what is absent, and each caption below is still printed without its
    // value. d can be null while h is not, for a customer without a details row.
    const CustomerHeader* h = c.customer ? &c.customer->header : nullptr;
    const CustomerDetails* d = c.customer && c.customer->details ? &*c.customer->details : nullptr;
    const JobCard* j = c.job ? &*c.job : nullptr;
    s.line(QStringLiteral("Code/Name : ") + (h ? h->cliCode + QLatin1Char(' ') + h->fullName : QString()));
    s.text(0, 90, QStringLiteral("Date opened :") + (j ? QLatin1Char(' ') + sheetDate(j->startDate) : QString()));
    s.text(95, 95, QStringLiteral("Planned finish :") + (j ? QLatin1Char(' ') + sheetDate(j->endDate) : QString()));
    s.y += 6;
    // The job's location is taken as a whole when there is a job: its blank lines stay blank and
    // are not filled from the customer's address.
    const QString addr[3] = {j ? j->location1 : d ? d->address1 : QString(),
                             j ? j->location2 : d ? d->address2 : QString(),
                             j ? j->location3 : d ? d->address3 : QString()};
    s.text(0, 25, QStringLiteral("Address :"));
    // Empty lines advance y as well, so the address block takes 16.5 on every sheet and the rows
    // below keep their place.
    for (const QString& a : addr) {
        s.text(25, 165, a);
        s.y += 5.5;
    }
    s.text(0, 65, QStringLiteral("Phone : ") + (d ? d->phoneNum : QString()));
    s.text(65, 70, QStringLiteral("Email :") + (d ? QLatin1Char(' ') + d->emailId : QString()));
    s.text(135, 55, QStringLiteral("Mobile : ") + (d ? d->descr : QString()));
    s.y += 6;
    s.text(0, 65, QStringLiteral("Registration: ") + (j ? j->regioId : QString()));
    s.text(65, 70, j ? QStringLiteral("Job card : ") + j->jobNo : QStringLiteral("Job card :"));
    s.text(135, 55, QStringLiteral("Priority :") + (j ? QLatin1Char(' ') + priorityText(j->priority) : QString()));
    s.y += 6;
    s.line(QStringLiteral("Standard service :") + (j ? QLatin1Char(' ') + j->reason : QString()));
    s.text(0, 65, workByText(c));
    s.text(65, 65, checkedByText(c));
    s.text(130, 60, testedByText(c));
    s.y += 6;
    s.rule();
    s.paragraph(QStringLiteral("Additional information : ") + (j ? j->jobNotes : QString()));
    for (int i = 0; i < 4; ++i)
        s.line(kWritingLine, 7);
    s.rule();
    s.paragraph(QStringLiteral("Job description :") + (j ? QLatin1Char(' ') + j->desc : QString()));
    // Cuts the band to what was laid, so that the checklist follows directly; this must come after
    // the last line.
    top.heightMm = s.y + 2;

    // One ticking line per checklist item of the job's standard service.
    auto items = std::make_shared<report::MemoryDataSource>(QStringList{QStringLiteral("MENDESC")});
    for (const QString& line : c.checklist)
        items->addRow({line});
    report::Band& detail = r.setDetail(items, 7);
    Item desc = Item::dataField(QStringLiteral("MENDESC"), QRectF(0, 0, 150, 6), QStringLiteral("MENDESC"));
    detail.add(desc);
    detail.add(Item::label(QStringLiteral("TickBox"), QRectF(155, 0, 35, 6), kTickBox));

    // The standing notes at the foot, or an empty foot.
    const bool notes = c.includeNotes && !c.notes.isEmpty();
    // The height depends on the request and not on the notes found, so asking for notes where
    // there are none still reserves 100.
    report::Band& foot = r.addPageFooter(c.includeNotes ? 100 : 20);
    if (notes) {
        double y = 0;
        int n = 0;
        for (const QString& note : c.notes) {
            // Stops before a note would pass the band's height of 100. The twentieth note, at 95,
            // just fits; a twenty-first would end at 105 and is left out.
            if (y + 5 > 100)
                break;
            foot.add(Item::label(QStringLiteral("Note%1").arg(++n), QRectF(0, y, 190, 5), note, FontSpec::arial(9)));
            y += 5;
        }
    }
    return r;
}

// ---------------------------------------------------------------- the dialog

JobSheetDialog::JobSheetDialog(QString dataDir, int coyCode) : dataDir_(std::move(dataDir)), coyCode_(coyCode) {}

void JobSheetDialog::activate(const QString& sCliCode)
{
    try {
        CustomerRows rows(dataDir_, coyCode_);
        // The rows are copied into the dialog, since the CustomerRows object ends with this block.
        customers_ = rows.current();
    } catch (const std::exception& e) {
        // With the list empty, setCode below follows this error with its own beep and message.
        customers_.clear();
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
    if (!sCliCode.trimmed().isEmpty()) {
        type = JobSheetType::Customer;
        setCode(sCliCode);
    } else {
        type = JobSheetType::Blank;
        // The first customer is selected even for a blank sheet, ready for a switch of type;
        // reportCustomer hands over no code while the type is Blank.
        setCode(customers_.empty() ? QString() : customers_.front().cliCode);
    }
}

// Clears the previous customer's jobs and highlight before searching, so a failed search cannot
// leave them showing. at_ is left alone: after an unknown code the navigator goes on from the
// customer last found.
void JobSheetDialog::setCode(const QString& code)
{
    code_ = code;
    found_ = false;
    jobs_.clear();
    highlighted_ = 0;
    if (customers_.empty()) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(JobSheetText::NoCustomers);
        name_.clear();
        return;
    }
    const QString wanted = code.trimmed();
    if (wanted.isEmpty()) {
        name_.clear();
        return;
    }
    for (size_t i = 0; i < customers_.size(); ++i) {
        // An exact, case-sensitive match; the first customer with the code wins.
        if (customers_[i].cliCode == wanted) {
            moveTo(int(i));
            return;
        }
    }
    name_ = JobSheetText::NotFound;
}

// An index outside the list changes nothing, so the navigator methods need no checks: prior on the
// first customer asks for -1, as does last on an empty list.
void JobSheetDialog::moveTo(int index)
{
    if (index < 0 || index >= int(customers_.size()))
        return;
    at_ = index;
    const CustomerRow& c = customers_[size_t(index)];
    code_ = c.cliCode;
    // A closed customer is marked in the text only and can still be chosen.
    name_ = c.fullName + (c.canBill != 1 ? QStringLiteral(" is closed.") : QString());
    found_ = true;
    jobs_.clear();
    highlighted_ = 0;
    // If the jobs cannot be read the customer still counts as found: the grid shows without rows
    // and reportJob returns an empty text.
    try {
        JobBook book(dataDir_, coyCode_);
        jobs_ = book.jobsOf(c.clientCoy);
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
}

void JobSheetDialog::first()
{
    moveTo(0);
}

void JobSheetDialog::prior()
{
    moveTo(at_ - 1);
}

void JobSheetDialog::next()
{
    moveTo(at_ + 1);
}

void JobSheetDialog::last()
{
    moveTo(int(customers_.size()) - 1);
}

QString JobSheetDialog::reportCustomer() const
{
    return type == JobSheetType::Customer ? code_.trimmed() : QString();
}

QString JobSheetDialog::reportJob() const
{
    // highlight stores any row unchecked, so the range is tested here: with three jobs, rows 0 to
    // 2 name a job and 3 gives an empty text.
    if (type != JobSheetType::Customer || !bHasProj() || highlighted_ < 0 || highlighted_ >= int(jobs_.size()))
        return {};
    return jobs_[size_t(highlighted_)].jobNo;
}

} // namespace brindle::customers::jobs
