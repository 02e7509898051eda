// How long a lane waits for a lock other lanes keep taking: writer processes
// take a lock one after another without pause while a reader process takes
// it for reading now and then, and the reader's longest wait is measured.
//
//   lock_wait_bench [--writers N] [--seconds S] [--tables] [--lines N] [--lockfile]
//
// By default the lock is the index lock byte of a file, held by each writer
// for 200 microseconds at a time, and the run is made twice: first with
// every process waiting as the data layer once did (non-blocking tries with
// pauses of up to a millisecond, the baseline, copied below), then with the
// data layer's lockWithin; prints the reader's longest wait and its failed
// waits (5 seconds each) for both, and their ratio.
//
// --tables runs the shop's case instead, with the data layer as built: the
// writers append lines to SalesDet (each a locked append: the table's header
// lock, then the index's write lock for the keys), starting from --lines
// lines (100,000 unless given), while the reader walks the SLIPCOY tag from
// end to end again and again; each step of the walk is timed (a step that
// waits for the index's read lock waits in it), and a walk the lock wait
// failed ("... is locked by another lane") is counted and begun again.
//
// --lockfile runs the lock of a lock file (FileLock: the ini updates, the
// bank deposit) the same way: the writers are lanes taking it one after
// another, the last of them a lane of the build before that takes only the
// record lock of the whole file, by tries with pauses; the reader is a lane
// of this build that takes it now and then.  The baseline is the index lock
// byte waited for with lockWithin by as many lanes in the same run; prints
// both and the ratio of the reader's longest waits.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "data/dbf/FileIo.h"
#include "platform/FileLock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle::data;
using Clock = std::chrono::steady_clock;

namespace {

constexpr off_t kIndexLock = 0x7FFFFFFE;
constexpr int kLockWaitMs = 5000;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The baseline: the wait as it was, tries with short pauses.
bool pollingLock(int fd, dbf::LockKind kind, off_t start, int timeoutMs, off_t length = 1)
{
    if (dbf::tryLock(fd, kind, start, length))
        return true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::microseconds(50);
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        if (dbf::tryLock(fd, kind, start, length))
            return true;
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(1));
    }
    return false;
}

struct Stats {
    double longestMs = 0;
    long done = 0;     // locks had, or walk steps
    long failed = 0;   // waits that ran out
    long rounds = 0;   // walks (tables)
};

// A child process running body until the stop file exists; its stats come
// back through a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const std::function<Stats()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(2);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Stats s;
        try {
            s = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        (void)!::write(fds[1], &s, sizeof s);
        ::_exit(0);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

Stats collect(const Child& c)
{
    Stats s;
    (void)!::read(c.out, &s, sizeof s);
    ::close(c.out);
    ::waitpid(c.pid, nullptr, 0);
    return s;
}

bool stopped(const std::string& stop) { return ::access(stop.c_str(), F_OK) == 0; }

struct Outcome {
    Stats reader;
    Stats writers;   // summed, the longest of all
};

Outcome runProcesses(int writers, int seconds, const std::string& stop, const std::function<Stats(int)>& writer,
                     const std::function<Stats()>& reader)
{
    ::unlink(stop.c_str());
    std::vector<Child> ws;
    for (int i = 0; i < writers; ++i)
        ws.push_back(spawn([&, i] { return writer(i); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the writers are at it
    const Child r = spawn(reader);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const int fd = ::open(stop.c_str(), O_WRONLY | O_CREAT, 0644);
    ::close(fd);
    Outcome o;
    o.reader = collect(r);
    for (const Child& c : ws) {
        const Stats s = collect(c);
        o.writers.longestMs = std::max(o.writers.longestMs, s.longestMs);
        o.writers.done += s.done;
        o.writers.failed += s.failed;
    }
    return o;
}

// ------------------------------------------------------------------ the lock byte

using LockStep = std::function<bool(int fd, dbf::LockKind kind)>;

// A writer's work under the lock.
void holdBriefly()
{
    const auto until = Clock::now() + std::chrono::microseconds(200);
    while (Clock::now() < until) {
    }
}

Outcome rawRun(const std::string& path, int writers, int seconds, const LockStep& lock)
{
    const std::string stop = path + ".stop";
    auto writer = [&](int) {
        const int fd = ::open(path.c_str(), O_RDWR);
        Stats s;
        for (long n = 0; n % 64 != 0 || !stopped(stop); ++n) {
            const auto start = Clock::now();
            if (!lock(fd, dbf::LockKind::Write)) {
                ++s.failed;
                continue;
            }
            s.longestMs = std::max(s.longestMs, msSince(start));
            ++s.done;
            holdBriefly();
            dbf::unlock(fd, kIndexLock, 1);
        }
        return s;
    };
    auto reader = [&] {
        const int fd = ::open(path.c_str(), O_RDWR);
        Stats s;
        while (!stopped(stop)) {
            const auto start = Clock::now();
            const bool got = lock(fd, dbf::LockKind::Read);
            s.longestMs = std::max(s.longestMs, msSince(start));
            if (!got) {
                ++s.failed;
                continue;
            }
            ++s.done;
            dbf::unlock(fd, kIndexLock, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return s;
    };
    return runProcesses(writers, seconds, stop, writer, reader);
}

void printOutcome(const char* what, const Outcome& o)
{
    std::printf("%s: the reader had the lock %ld times, longest wait %.1f ms, %ld waits failed after %d s; the "
                "writers had it %ld times, longest wait %.1f ms, %ld failed\n",
                what, o.reader.done, o.reader.longestMs, o.reader.failed, kLockWaitMs / 1000, o.writers.done,
                o.writers.longestMs, o.writers.failed);
}

int rawBench(int writers, int seconds)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("lock.cdx").toStdString();
    ::close(::open(path.c_str(), O_RDWR | O_CREAT, 0644));
    const Outcome before = rawRun(path, writers, seconds, [](int fd, dbf::LockKind kind) {
        return pollingLock(fd, kind, kIndexLock, kLockWaitMs);
    });
    printOutcome("waiting by tries with pauses (baseline)", before);
    const Outcome after = rawRun(path, writers, seconds, [](int fd, dbf::LockKind kind) {
        return dbf::lockWithin(fd, kind, kIndexLock, 1, kLockWaitMs);
    });
    printOutcome("waiting in turn (lockWithin)", after);
    std::printf("%d writers: the reader's longest wait in turn / by tries: %.3f\n", writers,
                after.reader.longestMs / std::max(0.001, before.reader.longestMs));
    return 0;
}

// ------------------------------------------------------------------ a lock file

Outcome lockFileRun(const std::string& path, int writers, int seconds)
{
    const std::string stop = path + ".stop";
    const QString lockFile = QString::fromStdString(path);
    auto writer = [&](int me) {
        Stats s;
        const bool before = writers > 1 && me == writers - 1;
        const int fd = before ? ::open(path.c_str(), O_RDWR) : -1;
        for (long n = 0; n % 64 != 0 || !stopped(stop); ++n) {
            const auto start = Clock::now();
            if (before) {
                // The build before: the record lock of the whole file alone.
                if (!pollingLock(fd, dbf::LockKind::Write, 0, kLockWaitMs, 0)) {
                    ++s.failed;
                    continue;
                }
                s.longestMs = std::max(s.longestMs, msSince(start));
                ++s.done;
                holdBriefly();
                dbf::unlock(fd, 0, 0);
                continue;
            }
            const brindle::platform::FileLock lock(lockFile, kLockWaitMs);
            if (!lock.held()) {
                ++s.failed;
                continue;
            }
            s.longestMs = std::max(s.longestMs, msSince(start));
            ++s.done;
            holdBriefly();
        }
        return s;
    };
    auto reader = [&] {
        Stats s;
        while (!stopped(stop)) {
            const auto start = Clock::now();
            {
                const brindle::platform::FileLock lock(lockFile, kLockWaitMs);
                s.longestMs = std::max(s.longestMs, msSince(start));
                ++(lock.held() ? s.done : s.failed);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return s;
    };
    return runProcesses(writers, seconds, stop, writer, reader);
}

int lockFileBench(int writers, int seconds)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("lock.cdx").toStdString();
    ::close(::open(path.c_str(), O_RDWR | O_CREAT, 0644));
    const Outcome byte = rawRun(path, writers, seconds, [](int fd, dbf::LockKind kind) {
        return dbf::lockWithin(fd, kind, kIndexLock, 1, kLockWaitMs);
    });
    printOutcome("the index lock byte, waiting in turn (lockWithin, baseline)", byte);
    const std::string lockFile = dir.filePath("BankDeposit.lock").toStdString();
    ::close(::open(lockFile.c_str(), O_RDWR | O_CREAT, 0644));
    const Outcome file = lockFileRun(lockFile, writers, seconds);
    printOutcome(writers > 1 ? "a lock file (FileLock), the last writer a lane of the build before"
                             : "a lock file (FileLock)",
                 file);
    std::printf("%d writers: the reader's longest wait for the lock file / for the lock byte: %.3f\n", writers,
                file.reader.longestMs / std::max(0.001, byte.reader.longestMs));
    return 0;
}

// ------------------------------------------------------------------ the shop's tables

void appendLine(Table& lines, int slip, int line)
{
    lines.append();
    lines.field("COYCODE").setInteger(1);
    lines.field("SLIPCOY").setString(QString("%1-1").arg(slip));
    lines.field("SLIPNO").setInteger(slip);
    lines.field("MATCODE").setString(QString("M%1").arg(line));
    lines.field("NETPRICE").setFloat(1.5);
    lines.field("NOITEMS").setFloat(1);
    lines.post();
}

int tableBench(int writers, int seconds, int prefill)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    createDataFolder(folder);
    {
        Table lines;
        lines.open(folder, "SalesDet", OpenMode::Exclusive);
        for (int i = 0; i < prefill; ++i)
            appendLine(lines, 1 + i / 4, i % 4);
    }
    const std::string stop = dir.filePath("stop").toStdString();
    auto writer = [&](int me) {
        Table lines;
        lines.open(folder, "SalesDet");
        Stats s;
        for (int n = 0; !stopped(stop); ++n) {
            const auto start = Clock::now();
            try {
                appendLine(lines, 1000000 * (me + 1) + n / 4, n % 4);
                ++s.done;
            } catch (const DataError&) {
                lines.cancel();
                ++s.failed;
            }
            s.longestMs = std::max(s.longestMs, msSince(start));
        }
        return s;
    };
    auto reader = [&] {
        Table lines;
        lines.open(folder, "SalesDet");
        lines.setOrder("SLIPCOY");
        Stats s;
        while (!stopped(stop)) {
            try {
                auto start = Clock::now();
                for (lines.first(); !lines.eof() && !stopped(stop); lines.next()) {
                    s.longestMs = std::max(s.longestMs, msSince(start));
                    ++s.done;
                    start = Clock::now();
                }
                ++s.rounds;
            } catch (const DataError& e) {
                ++s.failed;
                if (s.failed == 1)
                    std::fprintf(stderr, "the reader: %s\n", e.what());
            }
        }
        return s;
    };
    const Outcome o = runProcesses(writers, seconds, stop, writer, reader);
    Table lines;
    lines.open(folder, "SalesDet");
    std::printf("%d writers appended %ld lines to SalesDet (from %d to %u), longest append %.1f ms, %ld failed; the "
                "reader walked the SLIPCOY tag %ld times (%ld steps), longest step %.1f ms, %ld walks failed\n",
                writers, o.writers.done, prefill, lines.recordCount(), o.writers.longestMs, o.writers.failed,
                o.reader.rounds, o.reader.done, o.reader.longestMs, o.reader.failed);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int writers = 8, seconds = 10, prefill = 100000;
    bool tables = false, lockFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasNext = i + 1 < argc;
        if (a == "--writers" && hasNext)
            writers = std::atoi(argv[++i]);
        else if (a == "--seconds" && hasNext)
            seconds = std::atoi(argv[++i]);
        else if (a == "--lines" && hasNext)
            prefill = std::atoi(argv[++i]);
        else if (a == "--tables")
            tables = true;
        else if (a == "--lockfile")
            lockFile = true;
        else {
            std::fprintf(stderr,
                         "usage: lock_wait_bench [--writers N] [--seconds S] [--tables] [--lines N] [--lockfile]\n");
            return 2;
        }
    }
    try {
        if (lockFile)
            return lockFileBench(writers, seconds);
        return tables ? tableBench(writers, seconds, prefill) : rawBench(writers, seconds);
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
