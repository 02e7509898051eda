#include "customers/jobs/JobList.h"

#include "customers/CustomerTables.h"
#include "customers/jobs/JobBook.h"
#include "customers/jobs/JobTables.h"
#include "data/KeptValues.h"
#include "data/Table.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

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

// Whether a kept value may hold the text in capitals (ASCII): false only
// when it surely does not (a value of other characters may).
bool mayHold(std::string_view value, const QByteArray& upper)
{
    return asciiHolds(reinterpret_cast<const uint8_t*>(value.data()), value.size(), upper).value_or(true);
}

std::string_view trimmedBytes(std::string_view v)
{
    while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    return v;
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
    // The jobs from next on that may match, as the kept values tell (the
    // rows are tested as read); none: the jobs are walked one by one.
    std::optional<std::vector<uint32_t>> candidates;
    size_t nextCandidate = 0;
    uint32_t keptCount = 0;   // records the candidates were found among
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

void JobList::findCandidates()
{
    Walk& w = *walk_;
    if (!jobValues_)
        jobValues_ = std::make_unique<data::KeptValues>(QStringList{QStringLiteral("CLIJOBNO"), QStringLiteral("CLIENTCOY")});
    rowsRead_ += jobValues_->update(w.jobs);
    const QByteArray upper = w.wanted.toUpper().toLatin1();
    // The keys of the company's customers whose searched field may hold the text.
    std::unordered_set<std::string_view> keys;
    if (w.box != JobSearch::BarCode) {
        if (!clientValues_)
            clientValues_ = std::make_unique<data::KeptValues>(
                QStringList{QStringLiteral("COYCODE"), QStringLiteral("CLIENTCOY"), QStringLiteral("CLICODE"),
                            QStringLiteral("LNAME")});
        clientValues_->update(w.clients);
        const QByteArray coy = w.coy.toLatin1();
        const size_t field = w.box == JobSearch::CustomerCode ? 2 : 3;
        for (uint32_t r = 1; r <= clientValues_->count(); ++r)
            if (!clientValues_->deleted(r) && trimmedBytes(clientValues_->value(0, r)) == coy.constData()
                && mayHold(clientValues_->value(field, r), upper))
                keys.insert(trimmedBytes(clientValues_->value(1, r)));
    }
    std::vector<uint32_t> found;
    for (uint32_t r = w.next; r <= jobValues_->count(); ++r) {
        if (jobValues_->deleted(r))
            continue;
        if (w.box == JobSearch::BarCode ? mayHold(jobValues_->value(0, r), upper)
                                        : keys.count(trimmedBytes(jobValues_->value(1, r))) > 0)
            found.push_back(r);
    }
    w.candidates = std::move(found);
    w.nextCandidate = 0;
    w.keptCount = jobValues_->count();
}

int JobList::fetchMore(int n)
{
    if (!canFetchMore() || n <= 0)
        return 0;
    Walk& w = *walk_;
    data::Table& t = w.jobs;
    t.setOrder({});
    t.refresh();
    const JobColumns col(t);
    int taken = 0;
    // The row the table is on, listed when it matches.
    const auto consider = [&] {
        ++rowsRead_;
        if (t.isDeleted())
            return;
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
    };
    // The kept values name the jobs to read while they are the table's
    // (found again from the next job on when another lane changed one).
    const bool plainText = std::all_of(w.wanted.begin(), w.wanted.end(), [](QChar c) { return c.unicode() < 0x80; });
    const bool jobsKept = jobValues_ && jobValues_->current(t);
    const bool clientsKept = w.box == JobSearch::BarCode || (clientValues_ && clientValues_->current(w.clients));
    if (plainText && ((jobsKept && (!w.candidates || !clientsKept)) || (w.candidates && !jobsKept)))
        findCandidates();
    const uint64_t readBefore = rowsRead_;
    for (;;) {
        if (w.candidates) {
            while (taken < n && w.nextCandidate < w.candidates->size()) {
                const uint32_t r = (*w.candidates)[w.nextCandidate++];
                t.goTo(r);
                w.next = r + 1;
                consider();
            }
            if (taken < n)
                w.next = std::max(w.next, w.keptCount + 1);   // then the jobs added since
        }
        // From the record the last page stopped at, reading ahead as a walk does.
        const uint32_t count = t.recordCount();
        bool pass = false;
        if (taken < n && w.next <= count) {
            t.goTo(w.next);
            while (taken < n && !t.eof() && t.recNo() != 0) {
                w.next = t.recNo() + 1;
                consider();
                if (t.recNo() >= count)
                    break;
                // Few jobs match: the kept values name the rest.
                if (plainText && !w.candidates && rowsRead_ - readBefore >= kJobRowsBeforePass) {
                    pass = true;
                    break;
                }
                t.next();
            }
        }
        if (!pass)
            break;
        findCandidates();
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
