#include "data/RowLog.h"

#include "data/dbf/FileIo.h"
#include "platform/FileStamps.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <utility>

namespace brindle::data {

namespace {

constexpr uint64_t kMagic = 0x32474f4c574f5242ull;   // "BROWLOG2"
// Room for the writes of several busy lanes between two keystrokes.
constexpr uint64_t kEntries = 4096;

struct Entry {
    uint64_t seq;        // the entry's number; 0 while it is being written
    uint32_t first;
    uint32_t count;      // 0: the write could not be vouched for
    RowLog::Stamp before;   // the file's stamps before the write
    RowLog::Stamp after;    // and after it, the lane's own modification time
};

template <class T>
T load(const T& v, int order = __ATOMIC_RELAXED)
{
    return __atomic_load_n(&v, order);
}

template <class T>
void store(T& v, T value, int order = __ATOMIC_RELAXED)
{
    __atomic_store_n(&v, value, order);
}

RowLog::Stamp stampOf(const struct stat& st)
{
    return {int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

// A file system whose stamps a write can be told by: fine ones, on this
// machine.  A share's client keeps a file's attributes for a while, and
// stamps as its server's clock has it.
constexpr int64_t kFinestUntrustedTickNs = 100'000'000;

std::string ringName(uint64_t device, uint64_t inode)
{
    char name[64];
    std::snprintf(name, sizeof name, "/brindle-rows-%llx-%llx", static_cast<unsigned long long>(device),
                  static_cast<unsigned long long>(inode));
    return name;
}

// The machine's count of rings made and removed: a reader adds one once its
// ring is there and again once it removed a ring's name, so a writer looks
// for its file's ring again only when the count moved since it last looked.
// The count only grows, never goes back: a writer that looked at count n
// and sees n still has seen every ring there is (a count that went back to
// n after a ring was made and removed would leave it deaf to a later one).
// Never removed (a count made afresh would start again from nothing).
constexpr char kGenerationName[] = "/brindle-rows-generation";

struct Generation {
    uint64_t count;
};

// The count as this process maps it: the object, kept open to see whether
// its name still leads to it, and how many times it was mapped afresh.
struct MappedGeneration {
    Generation* count = nullptr;
    int fd = -1;
    dev_t device = 0;   // the object fd was opened on: a descriptor closed
    ino_t inode = 0;    // behind our back and its number reused is not it
    uint64_t mapping = 0;
};

std::mutex generationMutex;

// The count mapped for this process (a forked child keeps the mapping), as
// its name now has it: a count whose name was removed (the user's shared
// memory cleared, a clean-up of brindle-rows-*) is counted in no more by a
// reader that maps it afresh, so the name's object is mapped instead, and
// `mapping` moves.  Null when it cannot be had, and then every writer looks
// each time.  A mapping let go stays mapped: a thread may still read it.
// Without `checkName` a count already mapped is taken as it is: for the
// second look of one write, whose first look checked the name.
MappedGeneration generation(bool checkName = true)
{
    const std::lock_guard<std::mutex> lock(generationMutex);
    static MappedGeneration mapped;
    if (mapped.count && !checkName)
        return mapped;
    if (mapped.count) {
        struct stat st {};
        const bool ours = ::fstat(mapped.fd, &st) == 0 && st.st_dev == mapped.device && st.st_ino == mapped.inode;
        if (ours && st.st_nlink > 0)
            return mapped;
        if (ours)
            ::close(mapped.fd);
        mapped.count = nullptr;
        mapped.fd = -1;
    }
    const int fd = ::shm_open(kGenerationName, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return mapped;
    struct stat st {};
    // ftruncate of an object already that long changes nothing.
    if (::fstat(fd, &st) != 0 || (size_t(st.st_size) < sizeof(Generation) && ::ftruncate(fd, sizeof(Generation)) != 0)) {
        ::close(fd);
        return mapped;
    }
    void* p = ::mmap(nullptr, sizeof(Generation), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        ::close(fd);
        return mapped;
    }
    mapped.count = static_cast<Generation*>(p);
    mapped.fd = fd;
    mapped.device = st.st_dev;
    mapped.inode = st.st_ino;
    ++mapped.mapping;
    return mapped;
}

void announceRings()
{
    if (Generation* g = generation().count)
        __atomic_add_fetch(&g->count, 1, __ATOMIC_SEQ_CST);
}

} // namespace

struct RowLog::Ring {
    uint64_t magic;
    uint64_t device;
    uint64_t inode;
    uint32_t readers;
    uint32_t unused;
    uint64_t next;
    Entry entries[kEntries];
};

namespace {

// A ring mapped by this process, with the descriptor that tells whether its
// name was removed meanwhile.
struct Mapped {
    RowLog::Ring* ring = nullptr;
    int fd = -1;
    bool looked = false;    // looked for since the process began
    uint64_t lookedAt = 0;  // the machine's count of rings then
    uint64_t lookedIn = 0;  // in this mapping of the count
};

RowLog::Ring* mapRing(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || size_t(st.st_size) < sizeof(RowLog::Ring))
        return nullptr;
    void* p = ::mmap(nullptr, sizeof(RowLog::Ring), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<RowLog::Ring*>(p);
}

void unmap(Mapped& m)
{
    if (m.ring)
        ::munmap(m.ring, sizeof(RowLog::Ring));
    if (m.fd >= 0)
        ::close(m.fd);
    m.ring = nullptr;
    m.fd = -1;
}

// The rings this process's writers found, by the table file's identity.
std::mutex writersMutex;
std::map<std::pair<uint64_t, uint64_t>, Mapped>& writerRings()
{
    static auto* rings = new std::map<std::pair<uint64_t, uint64_t>, Mapped>;
    return *rings;
}

// The writers' ring of the file, opened (again, when the one held was
// removed) only while a reader keeps one; looked for only when the
// machine's count of rings moved since the last look (`checkName`: see
// generation()).
RowLog::Ring* writerRing(uint64_t device, uint64_t inode, bool checkName = true)
{
    Mapped& m = writerRings()[{device, inode}];
    // Taken before the look: a ring made after it moves the count again.
    // A count mapped afresh says nothing of the last look.
    const MappedGeneration g = generation(checkName);
    const uint64_t count = g.count ? __atomic_load_n(&g.count->count, __ATOMIC_SEQ_CST) : 0;
    if (g.count && m.looked && m.lookedIn == g.mapping && m.lookedAt == count)
        return m.ring;
    m.looked = g.count != nullptr;
    m.lookedAt = count;
    m.lookedIn = g.mapping;
    if (m.ring) {
        struct stat st {};
        if (::fstat(m.fd, &st) == 0 && st.st_nlink > 0)
            return m.ring;
        unmap(m);   // the last reader left: a later reader has made another
    }
    const int fd = ::shm_open(ringName(device, inode).c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    RowLog::Ring* ring = mapRing(fd);
    if (!ring || load(ring->magic, __ATOMIC_ACQUIRE) != kMagic || ring->device != device || ring->inode != inode) {
        if (ring)
            ::munmap(ring, sizeof(RowLog::Ring));
        ::close(fd);
        return nullptr;
    }
    m.ring = ring;
    m.fd = fd;
    return ring;
}

} // namespace

RowLog::Before::Before(Before&& o) noexcept
    : device(o.device), inode(o.inode), stamp(o.stamp), known(o.known), guarded(o.guarded),
      fileSystem(o.fileSystem), fd_(o.fd_), locked_(std::move(o.locked_))
{
    o.fd_ = -1;
    o.locked_.clear();
}

RowLog::Before& RowLog::Before::operator=(Before&& o) noexcept
{
    if (this != &o) {
        release();
        device = o.device;
        inode = o.inode;
        stamp = o.stamp;
        known = o.known;
        guarded = o.guarded;
        fileSystem = o.fileSystem;
        fd_ = o.fd_;
        locked_ = std::move(o.locked_);
        o.fd_ = -1;
        o.locked_.clear();
    }
    return *this;
}

void RowLog::Before::release()
{
    for (const LockRange& r : locked_)
        dbf::unlock(fd_, r.start, r.length);
    locked_.clear();
    fd_ = -1;
}

namespace {

// The range of the table's record locks but for `own`, locked shared
// without waiting: all of it, or nothing (false).
bool lockRowsAround(int fd, const std::vector<RowLog::LockRange>& given, std::vector<RowLog::LockRange>& locked)
{
    // In order of their start; a writer holds a lock or two of its own, sorted
    // here without an allocation.
    constexpr size_t kFew = 8;
    std::array<RowLog::LockRange, kFew> few;
    std::vector<RowLog::LockRange> many;
    std::span<RowLog::LockRange> own;
    if (given.size() <= kFew) {
        std::copy(given.begin(), given.end(), few.begin());
        own = std::span<RowLog::LockRange>(few.data(), given.size());
    } else {
        many = given;
        own = many;
    }
    std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    locked.reserve(own.size() + 1);
    const off_t end = dbf::kFileLockStart + dbf::kFileLockLength;
    off_t from = dbf::kFileLockStart;
    const auto take = [&](off_t to) {
        if (to <= from)
            return true;
        if (!dbf::tryLock(fd, dbf::LockKind::Read, from, to - from))
            return false;
        locked.push_back({from, to - from});
        return true;
    };
    for (const RowLog::LockRange& r : own) {
        if (!take(std::min(r.start, end)))
            return false;
        from = std::max(from, r.start + r.length);
    }
    return take(end);
}

} // namespace

RowLog::Before RowLog::before(int fd, const std::vector<LockRange>& own)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return before(fd, uint64_t(st.st_dev), uint64_t(st.st_ino), own);
}

RowLog::Before RowLog::before(int fd, uint64_t device, uint64_t inode, const std::vector<LockRange>& own,
                              std::optional<platform::FileSystemKind> fileSystem)
{
    Before b;
    b.device = device;
    b.inode = inode;
    b.fileSystem = fileSystem;
    {
        const std::lock_guard<std::mutex> lock(writersMutex);
        if (!writerRing(b.device, b.inode))
            return b;   // no reader keeps a log: the write is noted nowhere
    }
    b.fd_ = fd;
    b.guarded = lockRowsAround(fd, own, b.locked_);
    if (!b.guarded)
        b.release();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || uint64_t(st.st_dev) != b.device || uint64_t(st.st_ino) != b.inode)
        return {};
    b.stamp = stampOf(st);
    b.known = true;
    return b;
}

int64_t RowLog::timeSetAfter(int64_t clockNs)
{
    const int64_t t = clockNs + 1;
    return t % 100 == 0 ? t + 1 : t;
}

void RowLog::written(int fd, Before& b, uint32_t first, uint32_t count)
{
    if (!b.known || count == 0)
        return;
    const std::lock_guard<std::mutex> lock(writersMutex);
    // before() looked at the count's name a moment ago, under the locks of
    // the same write: a count removed and made again since is one more
    // reader's, whose stamps taken after ours see this write as a gap.
    Ring* ring = writerRing(b.device, b.inode, false);
    if (!ring)
        return;
    // The write's modification time is the file system's clock at its tick
    // (or, once the file's times were asked for, the finer clock), which
    // another program's write later in the tick leaves as it is.  The time
    // is set instead to this machine's clock now and a nanosecond: later
    // than the write's, and given by no write.  A write in the tick of the
    // setting stamps the file with the tick, the setting's own change time,
    // which therefore must differ from it; a write in a later tick moves the
    // change time.  Where the time cannot be set and read back (coarse or
    // shared stamps, a file of another owner) the entry vouches for nothing:
    // a file system of coarser stamps than a nanosecond reads back another
    // time, the time set being no whole step of theirs.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int64_t own = timeSetAfter(int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(own / 1'000'000'000), long(own % 1'000'000'000)}};
    const platform::StampClock clock = b.fileSystem ? platform::stampClock(*b.fileSystem, times[1])
                                                    : platform::stampClock(fd, times[1]);
    Stamp after {};
    struct stat st {};
    // Without the table's record locks held since the stamps before, a
    // locking writer's write may lie between them and the entry.
    if (b.guarded && clock.tickNs < kFinestUntrustedTickNs && ::futimens(fd, times) == 0 && ::fstat(fd, &st) == 0
        && uint64_t(st.st_dev) == b.device && uint64_t(st.st_ino) == b.inode && stampOf(st).modifiedNs == own
        && stampOf(st).changedNs != own)
        after = stampOf(st);
    else
        count = 0;
    // A seqlock: the entry's number goes to 0 while its fields change, and
    // to the number once they are whole.
    const uint64_t seq = __atomic_add_fetch(&ring->next, 1, __ATOMIC_SEQ_CST);
    Entry& e = ring->entries[seq % kEntries];
    store(e.seq, uint64_t(0));
    __atomic_thread_fence(__ATOMIC_RELEASE);
    store(e.first, first);
    store(e.count, count);
    store(e.before.modifiedNs, b.stamp.modifiedNs);
    store(e.before.changedNs, b.stamp.changedNs);
    store(e.after.modifiedNs, after.modifiedNs);
    store(e.after.changedNs, after.changedNs);
    store(e.seq, seq, __ATOMIC_RELEASE);
    b.release();
}

RowLog::Reader::Reader(uint64_t device, uint64_t inode) : device_(device), inode_(inode)
{
    if (device == 0 && inode == 0)
        return;
    const int fd = ::shm_open(ringName(device, inode).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    // Made at its full size by whichever reader came first; ftruncate of
    // an object of that size already changes nothing.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && size_t(st.st_size) < sizeof(Ring) && ::ftruncate(fd, sizeof(Ring)) != 0) {
        ::close(fd);
        return;
    }
    Ring* ring = mapRing(fd);
    ::close(fd);
    if (!ring)
        return;
    // A new object is all zeros; readers making it at once write the same.
    if (load(ring->magic, __ATOMIC_ACQUIRE) == 0) {
        store(ring->device, device);
        store(ring->inode, inode);
        store(ring->magic, kMagic, __ATOMIC_RELEASE);
    }
    if (load(ring->magic, __ATOMIC_ACQUIRE) != kMagic || load(ring->device) != device || load(ring->inode) != inode) {
        ::munmap(ring, sizeof(Ring));
        return;
    }
    __atomic_add_fetch(&ring->readers, 1u, __ATOMIC_SEQ_CST);
    ring_ = ring;
    // Writers that looked before the ring was there look again.
    announceRings();
}

RowLog::Reader::~Reader()
{
    if (!ring_)
        return;
    // The last reader removes the name; a writer that holds the ring sees
    // it removed and opens the next reader's.
    if (__atomic_sub_fetch(&ring_->readers, 1u, __ATOMIC_SEQ_CST) == 0) {
        ::shm_unlink(ringName(device_, inode_).c_str());
        announceRings();   // writers let the ring go; the count still only grows
    }
    ::munmap(ring_, sizeof(Ring));
}

uint64_t RowLog::Reader::next() const
{
    return ring_ ? load(ring_->next, __ATOMIC_SEQ_CST) : 0;
}

std::optional<RowLog::Stamp> RowLog::Reader::leftBy(uint64_t seq) const
{
    if (!ring_ || seq == 0)
        return std::nullopt;
    const Entry& e = ring_->entries[seq % kEntries];
    if (load(e.seq, __ATOMIC_ACQUIRE) != seq)
        return std::nullopt;
    const uint32_t count = load(e.count);
    const Stamp after {load(e.after.modifiedNs), load(e.after.changedNs)};
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
    if (load(e.seq) != seq || count == 0)
        return std::nullopt;
    return after;
}

std::optional<std::vector<uint32_t>> RowLog::Reader::rowsSince(uint64_t from, uint64_t to, Stamp stampBefore,
                                                               Stamp stampNow) const
{
    if (!ring_ || to < from || to - from >= kEntries)
        return std::nullopt;
    std::vector<uint32_t> rows;
    Stamp stamp = stampBefore;
    for (uint64_t seq = from + 1; seq <= to; ++seq) {
        const Entry& e = ring_->entries[seq % kEntries];
        if (load(e.seq, __ATOMIC_ACQUIRE) != seq)
            return std::nullopt;   // lapped, or still being written
        const uint32_t first = load(e.first), count = load(e.count);
        const Stamp before {load(e.before.modifiedNs), load(e.before.changedNs)};
        const Stamp after {load(e.after.modifiedNs), load(e.after.changedNs)};
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        if (load(e.seq) != seq || count == 0 || before != stamp)
            return std::nullopt;
        stamp = after;
        for (uint32_t k = 0; k < count; ++k)
            rows.push_back(first + k);
    }
    if (stamp != stampNow)
        return std::nullopt;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace brindle::data
