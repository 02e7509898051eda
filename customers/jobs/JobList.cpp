#include "customers/jobs/JobList.h"

#include "customers/CustomerTables.h"
#include "customers/jobs/JobBook.h"
#include "customers/jobs/JobTables.h"
#include "data/Table.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <string>

namespace brindle::customers::jobs {

namespace {

const QString& searchedJobField(const JobRow& r, JobSearch box)
{
    switch (box) {
    case JobSearch::CustomerCode: return r.cliCode;
    case JobSearch::LastName: return r.lName;
    case JobSearch::BarCode: return r.cliJobNo;
    }
    return r.cliJobNo;
}

// Whether a Character field's bytes hold text in capitals (ASCII), letter
// case aside; nullopt when the field holds other characters.
std::optional<bool> asciiHolds(const uint8_t* field, size_t length, const QByteArray& upper)
{
    std::string up(length, ' ');
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = field[i];
        if (b >= 0x80)
            return std::nullopt;
        up[i] = b >= 'a' && b <= 'z' ? char(b - 32) : char(b);
    }
    return up.find(upper.constData(), 0, size_t(upper.size())) != std::string::npos;
}

} // namespace

// One search's walk of the job table.
struct JobList::Walk {
    JobSearch box;
    QString wanted;
    QString coy;
    data::Table jobs;
    data::Table clients;
    uint32_t next = 1;      // the record the next page starts at
    bool atEnd = false;
    // The bar code tested in the record's bytes (no text made for the rows
    // passed over) when the text searched for is plain ASCII.
    QByteArray asciiWanted;
    const data::FieldDesc* barField = nullptr;
    // The company's customers looked up so far, by key (none: not the company's).
    QHash<QString, std::optional<JobRow>> customers;
    std::shared_ptr<std::vector<JobRow>> rows = std::make_shared<std::vector<JobRow>>();

    // The job's customer as the company's rows join it: its first row of
    // the company with the key, in record order.
    const std::optional<JobRow>& customer(const QString& key)
    {
        auto at = customers.find(key);
        if (at != customers.end())
            return *at;
        std::optional<JobRow> found;
        clients.forEachEqual(kKeyTag, key, [&](const data::Table& c) {
            if (found || c.field(QStringLiteral("COYCODE")).asString().trimmed() != coy)
                return;
            JobRow r;
            r.cliCode = c.field(QStringLiteral("CLICODE")).asString();
            r.clientCoy = key;
            r.lName = c.field(QStringLiteral("LNAME")).asString();
            r.fullName = c.field(QStringLiteral("FULLNAME")).asString();
            found = std::move(r);
        });
        return *customers.insert(key, std::move(found));
    }
};

JobList::JobList(JobRows& rows, JobBook& book, QString sClientCoy)
    : source_(rows), book_(book), clientCoy_(std::move(sClientCoy).trimmed())
{
}

JobList::~JobList() = default;

QString JobList::caption() const
{
    return clientCoy_.isEmpty() ? QStringLiteral("List of all jobs.") : QStringLiteral("Jobs list for a selected customer.");
}

void JobList::activate()
{
    walk_.reset();
    shown_ = {};
    if (clientCoy_.isEmpty()) {
        shown_ = ShownJobs(source_.current());
        return;
    }
    const auto customer = readCustomer(book_.dataDir(), clientCoy_);
    if (!customer)
        return;
    auto mine = std::make_shared<std::vector<JobRow>>();
    for (const JobCard& j : book_.jobsOf(clientCoy_)) {
        JobRow r;
        r.cliCode = customer->header.cliCode;
        r.clientCoy = clientCoy_;
        r.lName = customer->header.lName;
        r.fullName = customer->header.fullName;
        r.jobNo = j.jobNo;
        r.cliJobNo = j.cliJobNo;
        r.desc = j.desc;
        r.startDate = j.startDate;
        r.endDate = j.endDate;
        r.jobOpen = j.jobOpen;
        mine->push_back(std::move(r));
    }
    shown_ = ShownJobs(std::move(mine));
}

void JobList::search(JobSearch box, const QString& text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        activate();
        return;
    }
    shown_ = {};
    auto w = std::make_unique<Walk>();
    w->box = box;
    w->wanted = wanted;
    w->coy = QString::number(source_.coyCode());
    w->jobs.open(book_.dataDir(), kJobTable);
    w->clients.open(book_.dataDir(), kClientsTable);
    const int bar = w->jobs.fieldIndex(QStringLiteral("CLIJOBNO"));
    const bool ascii = std::all_of(wanted.begin(), wanted.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (box == JobSearch::BarCode && ascii && bar >= 0) {
        const data::FieldDesc& f = w->jobs.structure().fields[size_t(bar)];
        if (f.type == data::FieldType::Character && f.nullBit < 0) {
            w->barField = &f;
            w->asciiWanted = wanted.toUpper().toLatin1();
        }
    }
    walk_ = std::move(w);
    fetchMore(kJobPage);
}

bool JobList::canFetchMore() const
{
    return walk_ && !walk_->atEnd;
}

int JobList::fetchMore(int n)
{
    if (!canFetchMore() || n <= 0)
        return 0;
    Walk& w = *walk_;
    data::Table& t = w.jobs;
    t.setOrder({});
    t.refresh();
    const uint32_t count = t.recordCount();
    const JobColumns col(t);
    int taken = 0;
    // From the record the last page stopped at, reading ahead as a walk does.
    if (w.next <= count) {
        t.goTo(w.next);
        while (taken < n && !t.eof() && t.recNo() != 0) {
            ++rowsRead_;
            w.next = t.recNo() + 1;
            if (!t.isDeleted()) {
                std::optional<bool> held;
                if (w.barField)
                    held = asciiHolds(t.recordData() + w.barField->offset, w.barField->length, w.asciiWanted);
                const QString cliJobNo = held == false ? QString() : t.field(col.cliJobNo).asString();
                const bool barWanted = w.box != JobSearch::BarCode
                    || (held ? *held : cliJobNo.contains(w.wanted, Qt::CaseInsensitive));
                const std::optional<JobRow>* c = barWanted ? &w.customer(t.field(col.clientCoy).asString().trimmed()) : nullptr;
                if (c && *c && (w.box == JobSearch::BarCode || searchedJobField(**c, w.box).contains(w.wanted, Qt::CaseInsensitive))) {
                    JobRow r = **c;
                    r.cliJobNo = cliJobNo;
                    col.readInto(t, r);
                    w.rows->push_back(std::move(r));
                    ++taken;
                }
            }
            if (t.recNo() >= count)
                break;
            t.next();
        }
    }
    if (taken < n)
        w.atEnd = true;
    shown_ = ShownJobs(w.rows);
    return taken;
}

bool JobList::selectEnabled(int row) const
{
    if (clientCoy_.isEmpty())
        return true;
    return row >= 0 && row < int(shown_.size()) && shown_[size_t(row)].clientCoy == clientCoy_;
}

void JobList::select(int row)
{
    sCliJobNo = row >= 0 && row < int(shown_.size()) ? shown_[size_t(row)].jobNo : QString();
}

} // namespace brindle::customers::jobs
