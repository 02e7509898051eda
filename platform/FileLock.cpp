#include "platform/FileLock.h"
#include "platform/DurableSteps.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <limits>
#include <memory>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::platform {

namespace {

int systemLockCall(int fd, int cmd, struct flock* fl)
{
    return ::fcntl(fd, cmd, fl);
}

std::atomic<LockCall> processLockCall{systemLockCall};

// call: a file's own lock call, or null for setLockCall's.
int callLock(LockCall call, int fd, int cmd, struct flock* fl)
{
    return (call ? call : processLockCall.load(std::memory_order_relaxed))(fd, cmd, fl);
}

bool setLock(int fd, short type, off_t start, off_t length, int command = F_OFD_SETLK, LockCall call = nullptr)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;   // required for open file description locks
    for (;;) {
        if (callLock(call, fd, command, &fl) == 0)
            return true;
        if (errno == EINTR && command == F_OFD_SETLK)
            continue;
        return false;
    }
}

short lockType(LockKind kind) { return kind == LockKind::Read ? F_RDLCK : F_WRLCK; }

// How long a lane waits by tries before it takes the lock's turn.
constexpr int kTurnAfterMs = 10;
// How often a lane waiting in the kernel wakes to look about it.
constexpr long kLookEveryMs = 4;
// How long a lock nobody holds may stay untaken while its turn is held
// before a waiter takes it regardless of the turn: the lane holding the
// turn would have had it at once, so it is stopped (frozen, suspended, cut
// off from the share while the server keeps its locks).
constexpr int kStoppedTurnMs = 20;

// True when another open of the file holds the byte in a way that stands in
// the way of kind (any holder for a writer, a writer for a reader).
bool byteTaken(int fd, LockKind kind, off_t start, off_t length, LockCall call = nullptr)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = kind == LockKind::Read ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;
    return callLock(call, fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// The read locks this process holds through lockWithin, by file: a lane
// that already reads a lock's bytes (a walk inside a walk, on another open
// of the file) takes a second read lock at once instead of queueing behind
// a writer that waits for the first to go.
struct HeldRead {
    int fd;
    dev_t dev;
    ino_t ino;
    off_t start;
    off_t length;
};

// The device and inode of fd: those openSharedFile found for its file, else
// by a stat of it.  False when neither can tell.  Takes the process's lock
// of its shared files: never called under it.
bool identityOf(int fd, dev_t& dev, ino_t& ino);

class HeldReads {
public:
    void add(int fd, off_t start, off_t length)
    {
        struct stat st;
        if (!identityOf(fd, st.st_dev, st.st_ino))
            return;
        const std::lock_guard lock(mutex_);
        // A descriptor closed without letting its reads go (closing lets
        // them go) is forgotten once it names another file.
        std::erase_if(held_, [](const HeldRead& h) {
            struct stat now;
            return ::fstat(h.fd, &now) != 0 || now.st_dev != h.dev || now.st_ino != h.ino;
        });
        held_.push_back({fd, st.st_dev, st.st_ino, start, length});
        any_ = true;
    }
    // Forgets the reads of fd that lie within the span let go.
    void remove(int fd, off_t start, off_t length)
    {
        if (!any_.load(std::memory_order_relaxed))
            return;
        const std::lock_guard lock(mutex_);
        std::erase_if(held_, [&](const HeldRead& h) {
            return h.fd == fd && h.start >= start && (length == 0 || h.start + h.length <= start + length);
        });
        any_ = !held_.empty();
    }
    bool holds(int fd, off_t start) const
    {
        if (!any_.load(std::memory_order_relaxed))
            return false;
        // Asked under the process's lock of its shared files (a try of
        // lockShared): a stat, not identityOf.
        struct stat st;
        if (fstat(fd, &st) != 0)
            return false;
        const std::lock_guard lock(mutex_);
        return std::any_of(held_.begin(), held_.end(), [&](const HeldRead& h) {
            return h.dev == st.st_dev && h.ino == st.st_ino && start >= h.start && start < h.start + h.length;
        });
    }

private:
    mutable std::mutex mutex_;
    std::vector<HeldRead> held_;
    std::atomic<bool> any_{false};
};

HeldReads& heldReads()
{
    static HeldReads reads;
    return reads;
}

void ignoreWake(int) {}

// The deadline of one wait: a timer of this thread that sends
// lockWaitSignal() every few milliseconds (a signal that came just before
// the thread began to wait in the kernel is followed by another), which
// ends a wait in the kernel with EINTR so that the waiter can look about
// and see whether its deadline has passed.
class Deadline {
public:
    explicit Deadline(int timeoutMs)
        : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs))
    {
        static std::once_flag installed;
        std::call_once(installed, [] {
            struct sigaction sa;
            std::memset(&sa, 0, sizeof sa);
            sa.sa_handler = ignoreWake;
            sigemptyset(&sa.sa_mask);
            sa.sa_flags = 0;   // no SA_RESTART: the wait returns EINTR
            sigaction(lockWaitSignal(), &sa, nullptr);
        });
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, lockWaitSignal());
        pthread_sigmask(SIG_UNBLOCK, &wake, &before_);
        struct sigevent ev;
        std::memset(&ev, 0, sizeof ev);
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = lockWaitSignal();
        ev._sigev_un._tid = gettid();
        if (timer_create(CLOCK_MONOTONIC, &ev, &timer_) != 0)
            return;
        struct itimerspec when;
        std::memset(&when, 0, sizeof when);
        // The first signal comes at the deadline or a look about, whichever
        // is sooner, then one every look about.
        const long first = std::min<long>(timeoutMs, kLookEveryMs);
        when.it_value.tv_sec = first / 1000;
        when.it_value.tv_nsec = (first % 1000) * 1000000L;
        when.it_interval.tv_nsec = kLookEveryMs * 1000000L;
        if (timeoutMs <= 0 || timer_settime(timer_, 0, &when, nullptr) != 0) {
            timer_delete(timer_);
            return;
        }
        timed_ = true;
    }
    ~Deadline()
    {
        if (timed_)
            timer_delete(timer_);
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    bool passed() const { return std::chrono::steady_clock::now() >= end_; }
    // False when no timer could be made: the wait then polls.
    bool timed() const { return timed_; }

private:
    std::chrono::steady_clock::time_point end_;
    timer_t timer_{};
    bool timed_ = false;
    sigset_t before_{};
};

// Tries lockCall(false) or, with a timer, waits in the kernel by
// lockCall(true) (which fails with EINTR at every look about) until the
// deadline; lookAbout, called every few milliseconds while it waits, ends
// the wait with true when it has had what the waiter waits for by other
// means.
bool waitFor(const std::function<bool(bool wait)>& lockCall, const Deadline& deadline,
             const std::function<bool()>& lookAbout = {})
{
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        if (deadline.passed())
            return lockCall(false) || (lookAbout && lookAbout());
        if (!deadline.timed()) {
            // Without a timer: tries with short pauses.
            if (lockCall(false))
                return true;
            std::this_thread::sleep_for(pause);
            pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(1));
        } else if (lockCall(true)) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
        if (lookAbout && lookAbout())
            return true;
    }
}

bool setFlock(int fd, bool wait)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0)
            return true;
        if (errno == EINTR && !wait)
            continue;
        return false;
    }
}

// What a wait is for: a byte range of fd (length 0: to the end of all
// files) and, for a whole lock file, its flock() as well; its turn is the
// byte turn of turnFd, or of the file turnPath names, opened when the lane
// first waits its turn.
struct Wanted {
    int fd = -1;
    LockKind kind = LockKind::Write;
    off_t start = 0;
    off_t length = 0;
    bool withFlock = false;
    int turnFd = -1;
    off_t turn = 0;
    QString turnPath;
    LockCall call = nullptr;   // the file's own lock call, or null
};

// The whole of what is wanted, without waiting; nothing is held when false.
bool take(const Wanted& w)
{
    if (!setLock(w.fd, lockType(w.kind), w.start, w.length, F_OFD_SETLK, w.call))
        return false;
    if (!w.withFlock || setFlock(w.fd, false))
        return true;
    setLock(w.fd, F_UNLCK, w.start, w.length, F_OFD_SETLK, w.call);
    return false;
}

// Waits in the kernel for the whole of it, holding none of it while it
// waits: a waiter stopped in its wait (frozen, suspended) then keeps no free
// lock from the lanes that look about them.  For a lock file it waits for
// the flock() and takes the range only if that is free at once: lanes of
// this build hold both or neither and let the range go before the flock()
// (closing the file lets the record locks go first), so behind them the
// range is free when the flock() comes: one wait in the kernel.  A lane of
// a build before that holds only the range is waited for with the flock()
// let go, and once the range is had the flock() is taken only if it is
// free at once; and so on in turn.
bool waitTake(const Wanted& w, const Deadline& deadline)
{
    const short type = lockType(w.kind);
    const auto range = [&](bool wait) {
        return setLock(w.fd, type, w.start, w.length, wait ? F_OFD_SETLKW : F_OFD_SETLK, w.call);
    };
    if (!w.withFlock)
        return waitFor(range, deadline);
    for (;;) {
        if (!waitFor([&](bool wait) { return setFlock(w.fd, wait); }, deadline))
            return false;
        if (range(false))
            return true;
        ::flock(w.fd, LOCK_UN);
        if (!waitFor(range, deadline))
            return false;
        if (setFlock(w.fd, false))
            return true;
        setLock(w.fd, F_UNLCK, w.start, w.length, F_OFD_SETLK, w.call);
        if (deadline.passed())
            return false;
    }
}

bool waitInTurn(Wanted& w, int timeoutMs)
{
    // A writer waits behind any lane waiting its turn; a reader behind a
    // writer waiting its turn, unless this lane already reads the lock.
    const auto attempt = [&] {
        return (w.turnFd < 0 || !byteTaken(w.turnFd, w.kind, w.turn, 1, w.call)
                || (w.kind == LockKind::Read && heldReads().holds(w.fd, w.start)))
            && take(w);
    };
    if (attempt())
        return true;
    if (timeoutMs <= 0)
        return false;
    // A short wait tries again with short pauses: lanes that take a lock one
    // after another then go on without a wait in the kernel (and a switch
    // of process) at every turn.
    const auto begun = std::chrono::steady_clock::now();
    const auto claimAt = begun + std::chrono::milliseconds(std::min(timeoutMs, kTurnAfterMs));
    auto pause = std::chrono::microseconds(50);
    while (std::chrono::steady_clock::now() < claimAt) {
        std::this_thread::sleep_for(pause);
        if (attempt())
            return true;
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(1));
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
    const int left = waited.count() >= timeoutMs ? 0 : timeoutMs - int(waited.count());
    if (left <= 0)
        return attempt();
    if (w.turnFd < 0 && !w.turnPath.isEmpty())
        w.turnFd = openShared(w.turnPath, O_NOFOLLOW);
    const Deadline deadline(left);
    if (w.turnFd < 0)
        return waitTake(w, deadline);   // nowhere to keep a turn
    // A longer one waits its turn.  Readers waiting together share the turn
    // (a file open for reading only can take no other lock); writers take
    // it one at a time.  A lock that nobody holds while the turn stays
    // taken is taken regardless of the turn: the lane holding the turn has
    // stopped.
    std::optional<std::chrono::steady_clock::time_point> freeSince;
    bool tookFree = false;
    const auto lookAbout = [&] {
        if (byteTaken(w.fd, LockKind::Write, w.start, w.length, w.call)) {
            freeSince.reset();
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!freeSince)
            freeSince = now;
        else if (now - *freeSince >= std::chrono::milliseconds(kStoppedTurnMs)) {
            tookFree = take(w);
            if (!tookFree && w.withFlock)
                freeSince.reset();   // flock() held by a lane of a build before
        }
        return tookFree;
    };
    const short type = lockType(w.kind);
    if (!waitFor(
            [&](bool wait) { return setLock(w.turnFd, type, w.turn, 1, wait ? F_OFD_SETLKW : F_OFD_SETLK, w.call); },
            deadline, lookAbout))
        return false;
    if (tookFree)
        return true;
    const bool got = waitTake(w, deadline);
    setLock(w.turnFd, F_UNLCK, w.turn, 1, F_OFD_SETLK, w.call);
    return got;
}

// ---------------------------------------------------------------- one description of a file per process

constexpr off_t kToTheEnd = std::numeric_limits<off_t>::max();
off_t endOf(off_t start, off_t length) { return length == 0 ? kToTheEnd : start + length; }
off_t lengthOf(off_t start, off_t end) { return end == kToTheEnd ? 0 : end - start; }

// Bytes start to end (exclusive) that one opener holds.
struct Holding {
    int opener;   // the opener's descriptor
    LockKind kind;
    off_t start;
    off_t end;
    bool flocked = false;   // a whole lock file's lock, flock() with it
};

// A file this process has open through openSharedFile.
struct OpenFile {
    pid_t pid = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    LockCall call = nullptr;
    // The descriptions opened, with their access (O_RDONLY or O_RDWR): one,
    // or two when the file was opened for reading before it was for writing.
    std::vector<std::pair<int, int>> descriptions;
    std::unordered_map<int, int> descriptionOf;   // an opener's descriptor: its description
    // Openers' descriptors closed, with their description: kept open until
    // the last opener goes (closing one would drop the process's locks where
    // a share keeps them per process) and handed to the next opener.
    std::vector<std::pair<int, int>> closed;
    std::vector<Holding> held;                    // what each opener holds, as asked (waits included)
};

// This process's id: asked at every lock of a shared file, and getpid() is
// a system call each time.  A fork handler gives a child its own.
std::atomic<pid_t> thisProcess{0};
void noteProcess() { thisProcess.store(::getpid(), std::memory_order_relaxed); }
pid_t processId() { return thisProcess.load(std::memory_order_relaxed); }

// Every OpenFile of the process and the descriptors that lead to them.
struct OpenFiles {
    std::mutex mutex;
    std::condition_variable changed;   // a lock let go: waiters in the process look again
    std::vector<std::shared_ptr<OpenFile>> files;
    std::unordered_map<int, std::shared_ptr<OpenFile>> byFd;
    std::atomic<bool> any{false};

    // The file fd is an opener of in this process; null for any other
    // descriptor (one a forked child has from its parent among them).
    std::shared_ptr<OpenFile> of(int fd) const
    {
        const auto it = byFd.find(fd);
        if (it == byFd.end() || it->second->pid != processId() || !it->second->descriptionOf.contains(fd))
            return nullptr;
        return it->second;
    }
    std::shared_ptr<OpenFile> find(dev_t dev, ino_t ino) const
    {
        const pid_t pid = processId();
        for (const std::shared_ptr<OpenFile>& f : files)
            if (f->pid == pid && f->dev == dev && f->ino == ino)
                return f;
        return nullptr;
    }
};

OpenFiles& openFiles()
{
    static auto* files = [] {
        noteProcess();
        ::pthread_atfork(nullptr, nullptr, noteProcess);
        return new OpenFiles;   // outlives the objects that close files at exit
    }();
    return *files;
}

bool identityOf(int fd, dev_t& dev, ino_t& ino)
{
    OpenFiles& o = openFiles();
    if (o.any.load(std::memory_order_relaxed)) {
        const std::lock_guard lock(o.mutex);
        if (const std::shared_ptr<OpenFile> f = o.of(fd)) {
            dev = f->dev;
            ino = f->ino;
            return true;
        }
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

// The holding of another opener that stands in the way of kind over start
// to end; null when none does.
const Holding* inTheWay(const OpenFile& f, int opener, LockKind kind, off_t start, off_t end)
{
    for (const Holding& h : f.held)
        if (h.opener != opener && h.start < end && start < h.end
            && (kind == LockKind::Write || h.kind == LockKind::Write))
            return &h;
    return nullptr;
}

// Takes out of the opener's holdings the bytes start to end; returns what
// it held of them (a piece of a whole lock file's lock is its lock).
std::vector<Holding> dropHeld(OpenFile& f, int opener, off_t start, off_t end)
{
    std::vector<Holding> dropped;
    const auto overlaps = [&](const Holding& h) { return h.opener == opener && h.start < end && start < h.end; };
    std::vector<Holding>& held = f.held;
    const auto first = std::find_if(held.begin(), held.end(), overlaps);
    if (first == held.end())
        return dropped;   // the opener held none of them: nothing moves
    // In place from the first it held: each holding kept, or the piece of it
    // before start, moves down over the ones dropped; a piece after end goes
    // to the back (the holdings are a set: their order means nothing).
    std::vector<Holding> after;
    size_t kept = size_t(first - held.begin());
    for (size_t i = kept; i < held.size(); ++i) {
        const Holding h = held[i];
        if (h.opener != opener || h.end <= start || end <= h.start) {
            held[kept++] = h;
            continue;
        }
        dropped.push_back({opener, h.kind, std::max(h.start, start), std::min(h.end, end), h.flocked});
        if (h.start < start)
            held[kept++] = {opener, h.kind, h.start, start, false};
        if (end < h.end)
            after.push_back({opener, h.kind, end, h.end, false});
    }
    held.resize(kept);
    held.insert(held.end(), after.begin(), after.end());
    return dropped;
}

// Unlocks in the kernel the bytes start to end of the opener's description
// that no other opener of that description holds.
void unlockFree(const OpenFile& f, int opener, off_t start, off_t end)
{
    const int description = f.descriptionOf.at(opener);
    std::vector<std::pair<off_t, off_t>> others;
    for (const Holding& h : f.held)
        if (h.opener != opener && h.start < end && start < h.end && f.descriptionOf.at(h.opener) == description)
            others.emplace_back(std::max(h.start, start), std::min(h.end, end));
    std::sort(others.begin(), others.end());
    off_t from = start;
    for (const auto& [s, e] : others) {
        if (s > from)
            setLock(opener, F_UNLCK, from, lengthOf(from, s), F_OFD_SETLK, f.call);
        from = std::max(from, e);
    }
    if (from < end)
        setLock(opener, F_UNLCK, from, lengthOf(from, end), F_OFD_SETLK, f.call);
}

// Lets go in the kernel what the opener held of dropped: the bytes no other
// opener of its description holds, then a whole lock file's flock().
void letGo(const OpenFile& f, int opener, const std::vector<Holding>& dropped)
{
    bool flocked = false;
    for (const Holding& h : dropped) {
        unlockFree(f, opener, h.start, h.end);
        flocked = flocked || h.flocked;
    }
    if (flocked)
        ::flock(opener, LOCK_UN);
}

// A lock of a shared file's bytes: waits up to timeoutMs while another
// opener of this process holds them in the way, notes them as this
// opener's (so that no other opener takes them while the kernel is asked),
// then has kernel take them from the other lanes with the time left; on
// failure the opener holds what it held before.
template <class Kernel>   // bool(LockCall call, int leftMs)
bool lockShared(OpenFiles& o, int fd, LockKind kind, off_t start, off_t length, int timeoutMs, bool flocked,
                const Kernel& kernel)
{
    std::unique_lock lock(o.mutex);
    const std::shared_ptr<OpenFile> f = o.of(fd);
    if (!f) {
        lock.unlock();
        return kernel(nullptr, timeoutMs);
    }
    const off_t end = endOf(start, length);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (inTheWay(*f, fd, kind, start, end)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EAGAIN;
            return false;
        }
        o.changed.wait_until(lock, deadline);
    }
    std::vector<Holding> before = dropHeld(*f, fd, start, end);
    f->held.push_back({fd, kind, start, end, flocked});
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int leftMs = timeoutMs <= 0 ? timeoutMs : std::max(0, int(left.count()));
    // A try takes no time: it is made under the process's lock; a wait is
    // made without it, the bytes noted as this opener's meanwhile.
    bool got = false;
    if (leftMs <= 0) {
        got = kernel(f->call, leftMs);
    } else {
        lock.unlock();
        got = kernel(f->call, leftMs);
        lock.lock();
    }
    if (!got) {
        const int err = errno;
        dropHeld(*f, fd, start, end);
        f->held.insert(f->held.end(), before.begin(), before.end());
        o.changed.notify_all();
        errno = err;
    }
    return got;
}

} // namespace

int lockWaitSignal()
{
    return SIGRTMIN + 7;
}

void setLockCall(LockCall call)
{
    processLockCall = call ? call : systemLockCall;
}

LockCall lockCall()
{
    return processLockCall.load(std::memory_order_relaxed);
}

bool tryLock(int fd, LockKind kind, off_t start, off_t length)
{
    OpenFiles& o = openFiles();
    if (!o.any.load(std::memory_order_relaxed))
        return setLock(fd, lockType(kind), start, length);
    return lockShared(o, fd, kind, start, length, 0, false,
                      [&](LockCall call, int) { return setLock(fd, lockType(kind), start, length, F_OFD_SETLK, call); });
}

bool lockWithin(int fd, LockKind kind, off_t start, off_t length, int timeoutMs)
{
    const auto inTurn = [&](LockCall call, int leftMs) {
        Wanted w;
        w.fd = w.turnFd = fd;
        w.kind = kind;
        w.start = start;
        w.length = length;
        w.turn = turnOffset(start);
        w.call = call;
        return waitInTurn(w, leftMs);
    };
    OpenFiles& o = openFiles();
    const bool got = o.any.load(std::memory_order_relaxed) ? lockShared(o, fd, kind, start, length, timeoutMs, false, inTurn)
                                                           : inTurn(nullptr, timeoutMs);
    if (got && kind == LockKind::Read)
        heldReads().add(fd, start, length);
    return got;
}

void unlock(int fd, off_t start, off_t length)
{
    // What other lanes may see once a write lock goes is a durable step.
    const bool wrote = durable::hooked() && !heldReads().holds(fd, start);
    OpenFiles& o = openFiles();
    if (o.any.load(std::memory_order_relaxed)) {
        std::unique_lock lock(o.mutex);
        if (const std::shared_ptr<OpenFile> f = o.of(fd)) {
            letGo(*f, fd, dropHeld(*f, fd, start, endOf(start, length)));
            o.changed.notify_all();
            heldReads().remove(fd, start, length);
            lock.unlock();
            if (wrote)
                durable::unlocked(fd);
            return;
        }
    }
    setLock(fd, F_UNLCK, start, length);
    heldReads().remove(fd, start, length);
    if (wrote)
        durable::unlocked(fd);
}

bool lockWholeWithin(int fd, const QString& turnPath, int timeoutMs)
{
    const auto inTurn = [&](LockCall call, int leftMs) {
        Wanted w;
        w.fd = fd;
        w.withFlock = true;
        w.turn = turnOffset(0);
        w.turnPath = turnPath;
        w.call = call;
        // The turn is looked at when some lane ever waited for this lock.
        if (!turnPath.isEmpty())
            w.turnFd = ::open(QFile::encodeName(turnPath).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        const bool got = waitInTurn(w, leftMs);
        if (w.turnFd >= 0)
            ::close(w.turnFd);
        return got;
    };
    const int wait = timeoutMs < 0 ? INT_MAX : timeoutMs;
    OpenFiles& o = openFiles();
    return o.any.load(std::memory_order_relaxed) ? lockShared(o, fd, LockKind::Write, 0, 0, wait, true, inTurn)
                                                 : inTurn(nullptr, wait);
}

int heldBy(int fd, struct flock* fl)
{
    OpenFiles& o = openFiles();
    LockCall call = nullptr;
    if (o.any.load(std::memory_order_relaxed)) {
        const std::lock_guard lock(o.mutex);
        if (const std::shared_ptr<OpenFile> f = o.of(fd)) {
            const LockKind kind = fl->l_type == F_RDLCK ? LockKind::Read : LockKind::Write;
            if (const Holding* h = inTheWay(*f, fd, kind, fl->l_start, endOf(fl->l_start, fl->l_len))) {
                fl->l_type = h->kind == LockKind::Read ? F_RDLCK : F_WRLCK;
                fl->l_whence = SEEK_SET;
                fl->l_start = h->start;
                fl->l_len = lengthOf(h->start, h->end);
                fl->l_pid = -1;   // as the kernel names the holder of a description's lock
                return 0;
            }
            call = f->call;
        }
    }
    fl->l_pid = 0;
    return callLock(call, fd, F_OFD_GETLK, fl);
}

namespace {

// The opener of a shared file: a descriptor of the process's description
// of the file that open (called when it has none that will do) opens.
int openOnce(const char* path, int flags, LockCall call, const std::function<int()>& open)
{
    OpenFiles& o = openFiles();
    const std::lock_guard lock(o.mutex);
    const int access = flags & O_ACCMODE;
    const auto fitting = [&](const OpenFile& f) {
        for (const auto& [fd, has] : f.descriptions)
            if (has == O_RDWR || has == access)
                return fd;
        return -1;
    };
    struct stat st;
    std::shared_ptr<OpenFile> f;
    // O_EXCL makes a file: one found open already is not the one wanted.
    if (!(flags & O_EXCL) && ((flags & O_NOFOLLOW) ? ::lstat(path, &st) : ::stat(path, &st)) == 0)
        f = o.find(st.st_dev, st.st_ino);
    int description = f ? fitting(*f) : -1;
    if (description < 0) {
        const int opened = open();
        if (opened < 0)
            return -1;
        if (::fstat(opened, &st) != 0) {
            const int err = errno;
            ::close(opened);
            errno = err;
            return -1;
        }
        f = o.find(st.st_dev, st.st_ino);
        if (!f) {
            f = std::make_shared<OpenFile>();
            f->pid = processId();
            f->dev = st.st_dev;
            f->ino = st.st_ino;
            f->call = call;
            o.files.push_back(f);
        }
        // Its access as opened: one opened for writing serves readers too.
        const int has = ::fcntl(opened, F_GETFL);
        f->descriptions.emplace_back(opened, has >= 0 ? has & O_ACCMODE : access);
        description = opened;
    }
    int fd = -1;
    if (const auto kept = std::find_if(f->closed.begin(), f->closed.end(),
                                       [&](const std::pair<int, int>& c) { return c.second == description; });
        kept != f->closed.end()) {
        fd = kept->first;
        f->closed.erase(kept);
    } else if (!std::any_of(f->descriptionOf.begin(), f->descriptionOf.end(),
                            [&](const auto& opener) { return opener.first == description; })) {
        fd = description;   // the first opener has the description's own descriptor: no second one per file
    } else {
        fd = ::fcntl(description, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return -1;   // the description is closed with the file's last opener
    }
    f->descriptionOf[fd] = description;
    o.byFd[fd] = f;
    o.any = true;
    return fd;
}

} // namespace

int openSharedFile(const std::string& path, int flags, unsigned mode, LockCall call)
{
    return openOnce(path.c_str(), flags & ~O_TRUNC, call, [&] {
        // A reader's description is opened for writing where the file lets
        // it: a writer of the process later shares it.  Two descriptions of
        // one file would be one holder where a share keeps locks per
        // process, and a reader letting a byte go would let go a writer's.
        const int wanted = (flags & ~O_TRUNC) | O_CLOEXEC;
        if ((flags & O_ACCMODE) == O_RDONLY) {
            const int fd = ::open(path.c_str(), (wanted & ~O_ACCMODE) | O_RDWR, mode);
            if (fd >= 0)
                return fd;
        }
        return ::open(path.c_str(), wanted, mode);
    });
}

int openSharedFile(const QString& path, int flags, LockCall call)
{
    const QByteArray name = QFile::encodeName(path);
    return openOnce(name.constData(), O_RDWR | flags, call, [&] { return openShared(path, flags); });
}

bool isSharedFile(int fd)
{
    OpenFiles& o = openFiles();
    if (!o.any.load(std::memory_order_relaxed))
        return false;
    const std::lock_guard lock(o.mutex);
    return o.of(fd) != nullptr;
}

void closeSharedFile(int fd)
{
    if (fd < 0)
        return;
    OpenFiles& o = openFiles();
    if (o.any.load(std::memory_order_relaxed)) {
        const std::lock_guard lock(o.mutex);
        if (const std::shared_ptr<OpenFile> f = o.of(fd)) {
            letGo(*f, fd, dropHeld(*f, fd, 0, kToTheEnd));
            heldReads().remove(fd, 0, 0);
            f->closed.emplace_back(fd, f->descriptionOf.at(fd));
            f->descriptionOf.erase(fd);
            o.changed.notify_all();
            if (!f->descriptionOf.empty())
                return;   // closed with the file's last opener
            for (const auto& [c, description] : f->closed) {
                o.byFd.erase(c);
                if (c != description)
                    ::close(c);
            }
            for (const auto& [d, access] : f->descriptions)
                ::close(d);
            std::erase(o.files, f);
            return;
        }
        // A descriptor a forked child has from its parent: the parent's
        // opener is no longer this process's.
        if (const auto it = o.byFd.find(fd); it != o.byFd.end() && it->second->pid != processId())
            o.byFd.erase(it);
    }
    ::close(fd);
}

unsigned sharedFileMode(const QString& folder)
{
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return 0644;
    return unsigned(st.st_mode & 0666) | 0600;
}

int openShared(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    const unsigned mode = sharedFileMode(QFileInfo(path).absolutePath());
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | flags);
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & mode) != mode)
                (void)::fchmod(fd, (st.st_mode & 07777) | mode);
            return fd;
        }
        if (errno != ENOENT)
            return -1;
        // Made under a name of its own, given its mode, then linked to the
        // name: no lane finds the name with the umask's mode.
        const QByteArray made = name + ".new" + QByteArray::number(::getpid()) + "-" + QByteArray::number(attempt);
        fd = ::open(made.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return -1;
        const bool given = ::fchmod(fd, mode) == 0;
        const bool linked = given && ::link(made.constData(), name.constData()) == 0;
        const int err = errno;
        ::unlink(made.constData());
        if (linked)
            return fd;
        ::close(fd);
        if (!given || err != EEXIST) {
            errno = err;
            return -1;
        }
        // Another lane made it meanwhile: open theirs.
    }
    errno = EAGAIN;
    return -1;
}

FileLock::FileLock(const QString& path, int waitMs)
{
    const int fd = openSharedFile(path);
    if (fd < 0)
        return;
    if (lockWholeWithin(fd, path + QStringLiteral(".turn"), waitMs))
        fd_ = fd;
    else
        closeSharedFile(fd);
}

FileLock::~FileLock()
{
    if (fd_ < 0)
        return;
    closeSharedFile(fd_);   // lets both locks go
}

} // namespace brindle::platform
