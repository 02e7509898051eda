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
#include <unordered_map>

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

// The text searched for as kept values are tested against it: its letters
// case folded, as a case-blind search compares them, then its ASCII
// characters in capitals and every other one as kAnyHigh.
constexpr char kAnyHigh = char(0x80);
QByteArray keptPattern(const QString& foldedText)
{
    QByteArray p(foldedText.size(), kAnyHigh);
    for (qsizetype i = 0; i < foldedText.size(); ++i) {
        const char16_t c = foldedText[i].unicode();
        if (c < 0x80)
            p[i] = c >= 'a' && c <= 'z' ? char(c - 32) : char(c);
    }
    return p;
}

// Whether a kept value (bytes of the table's single-byte code page) may
// hold the text: false only when it surely does not.  A byte of the value
// below 0x80 is its ASCII character and holds only that character, in
// either case; a byte from 0x80 on may stand for any character.
bool mayHold(std::string_view value, const QByteArray& pattern)
{
    const size_t m = size_t(pattern.size());
    for (size_t at = 0; at + m <= value.size(); ++at) {
        size_t i = 0;
        for (; i < m; ++i) {
            const auto b = uint8_t(value[at + i]);
            const char capital = b >= 'a' && b <= 'z' ? char(b - 32) : char(b);
            if (b < 0x80 && capital != pattern[qsizetype(i)])
                break;
        }
        if (i == m)
            return true;
    }
    return false;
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

// The values the searches keep from one keystroke to the next.
struct JobList::Kept {
    static constexpr uint32_t kNoKey = UINT32_MAX;
    data::KeptValues jobs{{QStringLiteral("CLIJOBNO"), QStringLiteral("CLIENTCOY")}};
    data::KeptValues clients{
        {QStringLiteral("COYCODE"), QStringLiteral("CLIENTCOY"), QStringLiteral("CLICODE"), QStringLiteral("LNAME")}};
    // The company's customer keys (trimmed) numbered; each kept customer's
    // number and each kept job's (kNoKey: deleted, another company's, or
    // no customer of the company holds the job's key).
    std::unordered_map<std::string, uint32_t> keyIds;
    std::vector<uint32_t> clientKey;
    std::vector<uint32_t> jobKey;
    // The jobs the last search found among every kept job, in record order.
    struct Found {
        JobSearch box;
        QString folded;   // the text, case folded
        std::shared_ptr<const std::vector<uint32_t>> records;
    };
    std::optional<Found> last;
};

// One search's walk of the job table.
struct JobList::Walk {
    JobSearch box;
    QString wanted;
    QString coy;
    data::Table jobs;
    data::Table clients;
    uint32_t next = 1;      // the record the next page starts at
    bool atEnd = false;
    // The bar code tested in the record's bytes first (no text made for
    // the rows passed over): the text as mayHold takes it.
    QByteArray pattern;
    const data::FieldDesc* barField = nullptr;
    // The company's customers looked up so far, by key (none: not the company's).
    QHash<QString, std::optional<JobRow>> customers;
    // The jobs that may match, as the kept values tell (the rows are tested
    // as read; those from nextCandidate on are still to read); none: the
    // jobs are walked one by one.
    std::shared_ptr<const std::vector<uint32_t>> candidates;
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
    if (box == JobSearch::BarCode && bar >= 0) {
        const data::FieldDesc& f = w->jobs.structure().fields[size_t(bar)];
        if (f.type == data::FieldType::Character && f.nullBit < 0) {
            w->barField = &f;
            w->pattern = keptPattern(wanted.toCaseFolded());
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
    if (!kept_)
        kept_ = std::make_unique<Kept>();
    Kept& k = *kept_;
    // The jobs read again whole lose their join; any change, the jobs found.
    const uint32_t jobsHad = k.jobs.current(w.jobs) ? k.jobs.count() : 0;
    rowsRead_ += k.jobs.update(w.jobs);
    if (jobsHad == 0)
        k.jobKey.clear();
    if (jobsHad != k.jobs.count())
        k.last.reset();
    const QString folded = w.wanted.toCaseFolded();
    const QByteArray pattern = keptPattern(folded);
    // Whether the company's customers of each key may hold the text.
    std::vector<uint8_t> keyHolds;
    if (w.box != JobSearch::BarCode) {
        const std::optional<uint32_t> clientsHad =
            k.clients.current(w.clients) ? std::optional<uint32_t>(k.clients.count()) : std::nullopt;
        k.clients.update(w.clients);
        if (clientsHad != k.clients.count()) {
            const QByteArray coy = w.coy.toLatin1();
            k.keyIds.clear();
            k.clientKey.assign(k.clients.count(), Kept::kNoKey);
            for (uint32_t r = 1; r <= k.clients.count(); ++r)
                if (!k.clients.deleted(r) && trimmedBytes(k.clients.value(0, r)) == coy.constData())
                    k.clientKey[r - 1] = k.keyIds.emplace(std::string(trimmedBytes(k.clients.value(1, r))),
                                                          uint32_t(k.keyIds.size()))
                                             .first->second;
            k.jobKey.clear();
            k.last.reset();
        }
        for (uint32_t r = uint32_t(k.jobKey.size()) + 1; r <= k.jobs.count(); ++r) {
            const auto at = k.jobs.deleted(r) ? k.keyIds.end()
                                              : k.keyIds.find(std::string(trimmedBytes(k.jobs.value(1, r))));
            k.jobKey.push_back(at == k.keyIds.end() ? Kept::kNoKey : at->second);
        }
        const size_t field = w.box == JobSearch::CustomerCode ? 2 : 3;
        keyHolds.assign(k.keyIds.size(), 0);
        for (uint32_t r = 1; r <= k.clients.count(); ++r)
            if (k.clientKey[r - 1] != Kept::kNoKey && mayHold(k.clients.value(field, r), pattern))
                keyHolds[k.clientKey[r - 1]] = 1;
    }
    const auto mayMatch = [&](uint32_t r) {
        ++valuesTested_;
        if (w.box == JobSearch::BarCode)
            return !k.jobs.deleted(r) && mayHold(k.jobs.value(0, r), pattern);
        return k.jobKey[r - 1] != Kept::kNoKey && keyHolds[k.jobKey[r - 1]] != 0;
    };
    // A text that holds the last one, in the same box, is held only by jobs
    // the last one found.
    auto found = std::make_shared<std::vector<uint32_t>>();
    if (k.last && k.last->box == w.box && folded.contains(k.last->folded)) {
        for (const uint32_t r : *k.last->records)
            if (mayMatch(r))
                found->push_back(r);
    } else {
        for (uint32_t r = 1; r <= k.jobs.count(); ++r)
            if (mayMatch(r))
                found->push_back(r);
    }
    k.last = Kept::Found{w.box, folded, found};
    w.nextCandidate = size_t(std::lower_bound(found->begin(), found->end(), w.next) - found->begin());
    w.candidates = std::move(found);
    w.keptCount = k.jobs.count();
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
        const bool passed = w.barField
            && !mayHold({reinterpret_cast<const char*>(t.recordData()) + w.barField->offset, w.barField->length},
                        w.pattern);
        const QString cliJobNo = passed ? QString() : t.field(col.cliJobNo).asString();
        const bool barWanted =
            w.box != JobSearch::BarCode || (!passed && cliJobNo.contains(w.wanted, Qt::CaseInsensitive));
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
    const bool jobsKept = kept_ && kept_->jobs.current(t);
    const bool clientsKept = w.box == JobSearch::BarCode || (kept_ && kept_->clients.current(w.clients));
    if ((jobsKept && (!w.candidates || !clientsKept)) || (w.candidates && !jobsKept))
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
                if (!w.candidates && rowsRead_ - readBefore >= kJobRowsBeforePass) {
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
