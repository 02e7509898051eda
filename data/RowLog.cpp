#include "data/RowLog.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace brindle::data {

namespace {

constexpr uint64_t kMagic = 0x31474f4c574f5242ull;   // "BROWLOG1"
// Room for the writes of several busy lanes between two keystrokes.
constexpr uint64_t kEntries = 4096;

struct Entry {
    uint64_t seq;        // the entry's number; 0 while it is being written
    uint32_t first;
    uint32_t count;
    int64_t before;      // the file's time before the write
    int64_t after;       // and after it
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

int64_t modifiedNs(const struct stat& st)
{
    return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

std::string ringName(uint64_t device, uint64_t inode)
{
    char name[64];
    std::snprintf(name, sizeof name, "/brindle-rows-%llx-%llx", static_cast<unsigned long long>(device),
                  static_cast<unsigned long long>(inode));
    return name;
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
    m = {};
}

// The rings this process's writers found, by the table file's identity.
std::mutex writersMutex;
std::map<std::pair<uint64_t, uint64_t>, Mapped>& writerRings()
{
    static auto* rings = new std::map<std::pair<uint64_t, uint64_t>, Mapped>;
    return *rings;
}

// The writers' ring of the file, opened (again, when the one held was
// removed) only while a reader keeps one.
RowLog::Ring* writerRing(uint64_t device, uint64_t inode)
{
    Mapped& m = writerRings()[{device, inode}];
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
    m = {ring, fd};
    return ring;
}

} // namespace

RowLog::Before RowLog::before(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return {uint64_t(st.st_dev), uint64_t(st.st_ino), modifiedNs(st), true};
}

void RowLog::written(int fd, const Before& b, uint32_t first, uint32_t count)
{
    if (!b.known || count == 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || uint64_t(st.st_dev) != b.device || uint64_t(st.st_ino) != b.inode)
        return;
    const std::lock_guard<std::mutex> lock(writersMutex);
    Ring* ring = writerRing(b.device, b.inode);
    if (!ring)
        return;
    // A seqlock: the entry's number goes to 0 while its fields change, and
    // to the number once they are whole.
    const uint64_t seq = __atomic_add_fetch(&ring->next, 1, __ATOMIC_SEQ_CST);
    Entry& e = ring->entries[seq % kEntries];
    store(e.seq, uint64_t(0));
    __atomic_thread_fence(__ATOMIC_RELEASE);
    store(e.first, first);
    store(e.count, count);
    store(e.before, b.modifiedNs);
    store(e.after, modifiedNs(st));
    store(e.seq, seq, __ATOMIC_RELEASE);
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
}

RowLog::Reader::~Reader()
{
    if (!ring_)
        return;
    // The last reader removes the name; a writer that holds the ring sees
    // it removed and opens the next reader's.
    if (__atomic_sub_fetch(&ring_->readers, 1u, __ATOMIC_SEQ_CST) == 0)
        ::shm_unlink(ringName(device_, inode_).c_str());
    ::munmap(ring_, sizeof(Ring));
}

uint64_t RowLog::Reader::next() const
{
    return ring_ ? load(ring_->next, __ATOMIC_SEQ_CST) : 0;
}

std::optional<std::vector<uint32_t>> RowLog::Reader::rowsSince(uint64_t from, uint64_t to, int64_t timeBefore,
                                                               int64_t timeNow) const
{
    if (!ring_ || to < from || to - from >= kEntries)
        return std::nullopt;
    std::vector<uint32_t> rows;
    int64_t time = timeBefore;
    for (uint64_t seq = from + 1; seq <= to; ++seq) {
        const Entry& e = ring_->entries[seq % kEntries];
        if (load(e.seq, __ATOMIC_ACQUIRE) != seq)
            return std::nullopt;   // lapped, or still being written
        const uint32_t first = load(e.first), count = load(e.count);
        const int64_t before = load(e.before), after = load(e.after);
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        if (load(e.seq) != seq || before != time)
            return std::nullopt;
        time = after;
        for (uint32_t k = 0; k < count; ++k)
            rows.push_back(first + k);
    }
    if (time != timeNow)
        return std::nullopt;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace brindle::data
