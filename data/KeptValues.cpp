#include "data/KeptValues.h"

#include "data/Bytes.h"
#include "data/DataError.h"
#include "data/Table.h"
#include "platform/FileStamps.h"

#include <QFile>

#include <sys/stat.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace brindle::data {

namespace {

// Rows are read about a megabyte at a time: one lock and one read of the
// file per block, and the block is still in the processor's cache while
// the values are taken out of it.
constexpr size_t kBlockBytes = size_t(1) << 20;
// A pass over many blocks is read in runs side by side: the copying of the
// rows out of the file's pages is most of its cost.
constexpr int kRuns = 3;
// The file's time taken in its tick is taken again once the tick passed
// when that is a short wait (a local file system's tick is a few
// milliseconds), a few times at most while other lanes write.
constexpr int64_t kLongestSettleWaitNs = 20'000'000;
constexpr int kSettleRounds = 3;
// The generations whose changed records are kept (KeptValues::changedSince):
// a list another list's keystrokes left behind catches up by them.
constexpr size_t kGenerationsKept = 64;
// An update that changed at most these records keeps what they were
// (KeptValues::changesSince).
constexpr size_t kEarlierKept = 64;

} // namespace

KeptValues::KeptValues(QStringList fields) : fields_(std::move(fields)), columns_(size_t(fields_.size())) {}

KeptValues::FileState KeptValues::fileState(const Table& t)
{
    struct stat st {};
    if (::stat(QFile::encodeName(t.filePath()).constData(), &st) != 0)
        return {};
    return {uint64_t(st.st_dev), uint64_t(st.st_ino),
            {int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
             int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec},
            int64_t(st.st_size)};
}

KeptValues::Seen KeptValues::observe(const Table& t)
{
    if (const FileState file = fileState(t);
        file.known() && (!log_ || log_->device() != file.device || log_->inode() != file.inode))
        log_ = std::make_unique<RowLog::Reader>(file.device, file.inode);
    for (int round = 1;; ++round) {
        Seen seen;
        seen.logNext = log_ ? log_->next() : 0;
        seen.mark = t.changeMark();
        seen.file = fileState(t);
        if (!seen.file.known())
            return seen;
        // Stamps a lane's logged write left move at any later write.
        if (log_ && log_->leftBy(seen.logNext) == seen.file.stamp) {
            seen.settled = true;
            return seen;
        }
        const int64_t ns = seen.file.stamp.modifiedNs;
        const platform::StampClock c = platform::stampClock(QFile::encodeName(t.filePath()).constData(),
                                                            {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)});
        // Until the clock is past the tick of the time taken, a write may
        // leave the time as it is: a short wait for the tick to pass, then
        // the state is taken again.
        const int64_t wait = ns + c.tickNs - c.nowNs;
        seen.settled = wait < 0;
        if (seen.settled || wait > kLongestSettleWaitNs || round == kSettleRounds)
            return seen;
        std::this_thread::sleep_for(std::chrono::nanoseconds(wait + 1000));
    }
}

bool KeptValues::current(const Table& t) const
{
    awaitAside();
    const std::optional<uint32_t> mark = t.changeMark();
    return settled_ && mark && mark == mark_ && file_.known() && fileState(t) == file_;
}

bool KeptValues::readsFew(const Table& t) const
{
    if (readingAside())
        return false;
    awaitAside();
    if (!mark_ || !file_.known() || !settled_)
        return false;
    const uint64_t logNext = log_ ? log_->next() : 0;
    const std::optional<uint32_t> mark = t.changeMark();
    const FileState file = fileState(t);
    if (!mark || file.device != file_.device || file.inode != file_.inode)
        return false;
    if (mark == mark_ && file == file_)
        return true;
    return log_ && logKnown_ && file.size >= file_.size
        && log_->rowsSince(logSeen_, logNext, file_.stamp, file.stamp).has_value();
}

// A pass aside, and whoever waits for it.
struct KeptValues::Aside {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

namespace {

// The passes aside running in this process.  A process forked while one
// runs would hold, in its one thread, whatever that thread held at the fork
// (a lock of the data layer's, the file names' table) with nobody to let it
// go: a fork waits for them to end first.  A program that quits stops them
// at their next block and waits, before anything they use is taken down.
struct Passes {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::atomic<bool> quitting{false};
    // A fork is under way (from the wait for the passes to the fork's end):
    // no pass starts, so the child inherits none.
    std::atomic<bool> forking{false};
    // The passes' threads, joined once their pass ended: by the next pass
    // that starts, and by a fork (so the child is forked from a process of
    // one thread) or the program's end.
    std::vector<std::pair<std::thread, std::shared_ptr<KeptValues::Aside>>> threads;
};

Passes& passes()
{
    static auto* p = new Passes;   // never taken down: the passes outlive the program's objects
    return *p;
}

// Joins the threads whose pass ended (every one once none runs).
void joinEnded(std::unique_lock<std::mutex>& lock)
{
    auto& threads = passes().threads;
    std::vector<std::thread> ended;
    std::erase_if(threads, [&](auto& e) {
        const std::lock_guard<std::mutex> own(e.second->mutex);
        if (!e.second->done)
            return false;
        ended.push_back(std::move(e.first));
        return true;
    });
    lock.unlock();
    for (std::thread& th : ended)
        th.join();
    lock.lock();
}

void awaitPasses()
{
    Passes& p = passes();
    std::unique_lock<std::mutex> lock(p.mutex);
    p.ended.wait(lock, [&] { return p.running == 0; });
    joinEnded(lock);
}

// Before a fork: every pass ended and its thread joined, and the passes'
// lock held until the fork is done, so that no pass starts in between (a
// list opening on another thread starts none) and the child never inherits
// the lock held by a thread it does not have.
void holdPassesForFork()
{
    Passes& p = passes();
    std::unique_lock<std::mutex> lock(p.mutex);
    for (;;) {
        p.ended.wait(lock, [&] { return p.running == 0; });
        if (p.threads.empty())
            break;
        joinEnded(lock);
    }
    p.forking.store(true, std::memory_order_relaxed);
    lock.release();
}

void letPassesGoAfterFork()
{
    passes().forking.store(false, std::memory_order_relaxed);
    passes().mutex.unlock();
}

void watchForksAndQuitting()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ::pthread_atfork(holdPassesForFork, letPassesGoAfterFork, letPassesGoAfterFork);
        std::atexit([] {
            passes().quitting.store(true, std::memory_order_relaxed);
            awaitPasses();
        });
    });
}

} // namespace

KeptValues::~KeptValues()
{
    abandon_.store(true, std::memory_order_relaxed);
    awaitAside();
}

bool KeptValues::readingAside() const
{
    if (!aside_)
        return false;
    const std::lock_guard<std::mutex> lock(aside_->mutex);
    return !aside_->done;
}

void KeptValues::awaitAside() const
{
    if (!aside_)
        return;
    {
        std::unique_lock<std::mutex> lock(aside_->mutex);
        aside_->ended.wait(lock, [&] { return aside_->done; });
    }
    aside_.reset();
    std::unique_lock<std::mutex> lock(passes().mutex);
    joinEnded(lock);
}

void KeptValues::updateAside(const QString& dataFolder, const QString& table)
{
    if (readingAside())
        return;
    awaitAside();
    watchForksAndQuitting();
    if (passes().quitting.load(std::memory_order_relaxed) || passes().forking.load(std::memory_order_relaxed))
        return;
    auto aside = std::make_shared<Aside>();
    std::unique_lock<std::mutex> lock(passes().mutex);
    joinEnded(lock);
    ++passes().running;
    aside_ = aside;
    // Its end is told through `aside`, which it shares; the thread is
    // joined later (Passes).
    passes().threads.emplace_back(std::thread([this, aside, dataFolder, table] {
        try {
            Table t;
            t.open(dataFolder, table);
            updateHere(t);
        } catch (...) {
            // Met again by the next update(), which reads every row.
        }
        {
            const std::lock_guard<std::mutex> lock(aside->mutex);
            aside->done = true;
            aside->ended.notify_all();
        }
        // `this` may be gone from here on.
        Passes& p = passes();
        const std::lock_guard<std::mutex> lock(p.mutex);
        --p.running;
        p.ended.notify_all();
    }), aside);
}

uint64_t KeptValues::update(Table& t)
{
    awaitAside();
    return updateHere(t);
}

uint64_t KeptValues::updateHere(Table& t)
{
    // The log's count, the mark and the file's state are read before the
    // rows they cover.
    const Seen seen = observe(t);
    const uint64_t logNext = seen.logNext;
    const std::optional<uint32_t> mark = seen.mark;
    const FileState file = seen.file;
    std::vector<const FieldDesc*> fields;
    for (const QString& name : fields_) {
        const int i = t.fieldIndex(name);
        if (i < 0)
            throw DataError("The table " + t.tableName().toStdString() + " has no field " + name.toStdString() + ".");
        fields.push_back(&t.structure().fields[size_t(i)]);
    }
    // Kept values of the same file serve: the rows appended since are read
    // on.  Once anything else moved, the rows this machine's lanes wrote
    // are read again when the log accounts for every move of the file's
    // time (RowLog); otherwise every row is read again and compared with
    // the values kept, to tell which records changed.
    const bool sameFile = mark_ && file.known() && file.device == file_.device && file.inode == file_.inode;
    // Values read while the file's time was still in its tick are trusted
    // for nothing: a write later in that tick left the time as they saw it.
    const bool unchanged = sameFile && settled_ && mark == mark_ && file == file_;
    std::optional<std::vector<uint32_t>> logged;
    if (!unchanged && sameFile && settled_ && mark && log_ && logKnown_ && file.size >= file_.size)
        logged = log_->rowsSince(logSeen_, logNext, file_.stamp, file.stamp);
    const bool readOn = unchanged || logged;
    const bool compare = sameFile && mark && !readOn;
    const uint32_t keptBefore = sameFile ? count_ : 0;
    std::vector<uint32_t> rewritten;
    std::vector<Earlier> earlier;
    if (logged) {
        try {
            rewritten = readAgain(t, *logged, fields, earlier);
        } catch (...) {
            forget();
            throw;
        }
    }
    std::vector<Values> before;
    std::vector<uint8_t> deletedBefore;
    if (!readOn) {
        if (compare) {
            before = std::move(columns_);
            deletedBefore = std::move(deleted_);
        }
        mark_.reset();
        count_ = 0;
        deleted_.clear();
        columns_.assign(size_t(fields_.size()), Values{});
    }
    t.refresh();
    const uint32_t total = t.recordCount();
    const size_t length = t.structure().recordLength;
    uint64_t read = 0;
    if (count_ == 0) {
        deleted_.reserve(total);
        for (Values& c : columns_)
            c.ends.reserve(size_t(total) + 1);
    }
    try {
        // Each run's values apart (its ends from its own bytes' start),
        // then joined in record order.
        struct Run {
            std::vector<Values> columns;
            std::vector<uint8_t> deleted;
        };
        std::vector<Run> runs(kRuns, Run{std::vector<Values>(fields.size(), Values{{}, {}}), {}});
        const uint32_t from = count_ + 1;
        t.readRuns(from, total, kRuns, kBlockBytes, [&](int k, uint32_t, uint32_t n, const uint8_t* rows) {
            if (abandon_.load(std::memory_order_relaxed) || passes().quitting.load(std::memory_order_relaxed))
                throw DataError("The values of " + t.tableName().toStdString() + " were no longer wanted.");
            Run& run = runs[size_t(k)];
            for (size_t f = 0; f < fields.size(); ++f) {
                Values& c = run.columns[f];
                const size_t width = fields[f]->length;
                const uint8_t* value = rows + fields[f]->offset;
                const bool firstBlock = c.ends.empty();
                for (uint32_t i = 0; i < n; ++i, value += length) {
                    c.bytes.append(reinterpret_cast<const char*>(value), trimmedLength(value, width));
                    c.ends.push_back(uint32_t(c.bytes.size()));
                }
                // Room for the rest of the run at the length of its first
                // block's values (an eighth more): the bytes are copied once
                // or twice a pass, not at every doubling.
                if (firstBlock)
                    c.bytes.reserve(c.bytes.size() / n * ((total - count_) / kRuns + 1) * 9 / 8 + 64);
            }
            for (uint32_t i = 0; i < n; ++i)
                run.deleted.push_back(rows[size_t(i) * length] == '*');
        });
        for (Run& run : runs) {
            for (size_t f = 0; f < fields.size(); ++f) {
                Values& c = columns_[f];
                const uint32_t base = uint32_t(c.bytes.size());
                c.bytes += run.columns[f].bytes;
                for (const uint32_t end : run.columns[f].ends)
                    c.ends.push_back(base + end);
                run.columns[f] = Values{};
            }
            deleted_.insert(deleted_.end(), run.deleted.begin(), run.deleted.end());
            count_ += uint32_t(run.deleted.size());
            read += run.deleted.size();
            run.deleted = {};
        }
    } catch (...) {
        forget();
        throw;
    }
    mark_ = mark;
    // The file's state was taken before the rows: a write meanwhile shows
    // at the next update.
    file_ = file;
    settled_ = seen.settled;
    logSeen_ = logNext;
    logKnown_ = log_ && log_->open();
    read += logged ? logged->size() : 0;
    if (unchanged && read == 0)
        return 0;
    if (!readOn && !compare) {
        moveGeneration(std::nullopt);   // nothing kept to compare with: every record is new
        return read;
    }
    if (count_ < keptBefore) {
        moveGeneration(std::nullopt);   // records gone (the table was cut back)
        return read;
    }
    // The records read again whose values differ from those kept, then
    // the records added.
    std::vector<uint32_t> changed = std::move(rewritten);
    if (compare) {
        for (uint32_t r = 1; r <= keptBefore; ++r) {
            bool differs = deletedBefore[r - 1] != deleted_[r - 1];
            for (size_t f = 0; !differs && f < columns_.size(); ++f) {
                const Values& b = before[f];
                differs = std::string_view(b.bytes).substr(b.ends[r - 1], b.ends[r] - b.ends[r - 1]) != value(f, r);
            }
            if (differs) {
                changed.push_back(r);
                if (changed.size() <= kEarlierKept) {
                    Earlier e{r, true, deletedBefore[r - 1] != 0, {}};
                    for (const Values& b : before)
                        e.values.emplace_back(std::string_view(b.bytes).substr(b.ends[r - 1], b.ends[r] - b.ends[r - 1]));
                    earlier.push_back(std::move(e));
                }
            }
        }
    }
    for (uint32_t r = keptBefore + 1; r <= count_; ++r)
        changed.push_back(r);
    // The records added were none before.
    if (changed.size() <= kEarlierKept)
        for (uint32_t r = keptBefore + 1; r <= count_; ++r)
            earlier.push_back(Earlier{r, false, false, {}});
    moveGeneration(std::move(changed), std::move(earlier));
    return read;
}

void KeptValues::forget()
{
    mark_.reset();
    file_ = {};
    settled_ = false;
    logKnown_ = false;
    moveGeneration(std::nullopt);
}

void KeptValues::moveGeneration(std::optional<std::vector<uint32_t>> changed, std::vector<Earlier> earlier)
{
    ++generation_;
    changed_ = std::move(changed);
    // A change of many records is kept as unknown: what is built on the
    // values is made again as cheaply as it is mended.
    const bool many = changed_ && changed_->size() > count_ / 8 + 64;
    Update u{generation_, many ? std::nullopt : changed_, std::nullopt};
    if (u.changed && u.changed->size() <= kEarlierKept && earlier.size() == u.changed->size())
        u.earlier = std::move(earlier);
    history_.push_back(std::move(u));
    while (history_.size() > kGenerationsKept)
        history_.pop_front();
}

std::optional<std::vector<uint32_t>> KeptValues::changedSince(uint64_t since) const
{
    if (since > generation_ || generation_ - since > history_.size())
        return std::nullopt;
    std::vector<uint32_t> records;
    for (auto it = history_.end() - std::ptrdiff_t(generation_ - since); it != history_.end(); ++it) {
        if (!it->changed)
            return std::nullopt;
        records.insert(records.end(), it->changed->begin(), it->changed->end());
    }
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

std::optional<std::vector<KeptValues::Earlier>> KeptValues::changesSince(uint64_t since) const
{
    if (since > generation_ || generation_ - since > history_.size())
        return std::nullopt;
    // Each record as the first update since found it.
    std::vector<Earlier> records;
    for (auto it = history_.end() - std::ptrdiff_t(generation_ - since); it != history_.end(); ++it) {
        if (!it->earlier)
            return std::nullopt;
        for (const Earlier& e : *it->earlier)
            if (std::none_of(records.begin(), records.end(), [&](const Earlier& k) { return k.recno == e.recno; }))
                records.push_back(e);
        if (records.size() > kEarlierKept)
            return std::nullopt;
    }
    std::sort(records.begin(), records.end(), [](const Earlier& a, const Earlier& b) { return a.recno < b.recno; });
    return records;
}

std::vector<uint32_t> KeptValues::readAgain(Table& t, const std::vector<uint32_t>& rows,
                                            const std::vector<const FieldDesc*>& fields, std::vector<Earlier>& earlier)
{
    std::vector<uint32_t> changed;
    const size_t length = t.structure().recordLength;
    std::vector<uint8_t> row(length);
    for (const uint32_t r : rows) {
        if (r == 0 || r > count_)
            continue;   // appended: read on with the others
        if (t.readRecords(r, 1, row.data()) != 1)
            throw DataError("The table file " + t.filePath().toStdString() + " lost record " + std::to_string(r) + ".");
        // What the record was, kept for the first few that differ.
        Earlier was{r, true, deleted_[r - 1] != 0, {}};
        for (size_t f = 0; f < fields.size(); ++f)
            was.values.emplace_back(value(f, r));
        bool differs = deleted_[r - 1] != (row[0] == '*');
        deleted_[r - 1] = row[0] == '*';
        for (size_t f = 0; f < fields.size(); ++f) {
            const uint8_t* at = row.data() + fields[f]->offset;
            const std::string_view now(reinterpret_cast<const char*>(at), trimmedLength(at, fields[f]->length));
            if (now == value(f, r))
                continue;
            differs = true;
            // The value put in its place; the values after it move along.
            Values& c = columns_[f];
            const uint32_t start = c.ends[r - 1], was = c.ends[r] - start;
            c.bytes.replace(start, was, now);
            const int64_t by = int64_t(now.size()) - int64_t(was);
            if (by != 0)
                for (size_t k = r; k < c.ends.size(); ++k)
                    c.ends[k] = uint32_t(int64_t(c.ends[k]) + by);
        }
        if (differs) {
            changed.push_back(r);
            if (earlier.size() < kEarlierKept)
                earlier.push_back(std::move(was));
        }
    }
    return changed;
}

} // namespace brindle::data
