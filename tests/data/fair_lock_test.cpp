// Waiting for a lock is fair: a lane waiting for a lock that other lanes
// keep taking (writers appending one after another) has it within the
// wait, in real processes; the wait still ends at its deadline; a lane
// holding a read lock is never held up by a writer waiting behind it.
#include "data/dbf/FileIo.h"

#include "LaneProcesses.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace fair_lock_test {

using namespace brindle::data::dbf;
using brindle::testing::laneResult;
using brindle::testing::startLane;
using Clock = std::chrono::steady_clock;

constexpr off_t kLockByte = 0x7FFFFFFE;   // the header lock of a table, the index lock of an index

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class FairLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath("lock.dbf").toStdString();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    void TearDown() override { stopWriters(); }

    int openFile() const { return ::open(path.c_str(), O_RDWR); }

    // Writers that take the lock, hold it a while and take it again at
    // once, until the stop file appears.
    void startWriters(int count, int holdUs)
    {
        const std::string stop = stopPath();
        for (int i = 0; i < count; ++i)
            writers.push_back(startLane([this, stop, holdUs] {
                const int fd = openFile();
                int failed = 0;
                for (int n = 0; n % 64 != 0 || ::access(stop.c_str(), F_OK) != 0; ++n) {
                    if (!lockWithin(fd, LockKind::Write, kLockByte, 1, 20000)) {
                        ++failed;
                        continue;
                    }
                    const auto until = Clock::now() + std::chrono::microseconds(holdUs);
                    while (Clock::now() < until) {
                    }
                    unlock(fd, kLockByte, 1);
                }
                return failed;
            }));
        ::usleep(100000);   // every writer is taking the lock
    }
    void stopWriters()
    {
        if (writers.empty())
            return;
        const int fd = ::open(stopPath().c_str(), O_WRONLY | O_CREAT, 0644);
        ::close(fd);
        for (pid_t w : writers)
            EXPECT_EQ(laneResult(w), "done") << "a writer";
        writers.clear();
    }
    std::string stopPath() const { return dir.filePath("stop").toStdString(); }

    QTemporaryDir dir;
    std::string path;
    std::vector<pid_t> writers;
};

// Caught: a reader polling for the index lock behind eight lanes appending
// failed after the whole 5-second wait.
TEST_F(FairLockTest, ALaneWaitingBehindWritersThatKeepWritingHasTheLockWithinTheWait)
{
    startWriters(6, 1000);
    for (const LockKind kind : {LockKind::Read, LockKind::Write}) {
        const char* what = kind == LockKind::Read ? "reader" : "writer";
        // The waiting lane is a process of its own; its exit code is the
        // longest wait in tens of milliseconds, 255 when a wait failed.
        const pid_t waiter = ::fork();
        if (waiter == 0) {
            // The reader has the file open for reading only, as an index
            // check opens the table.
            const int fd = kind == LockKind::Read ? ::open(path.c_str(), O_RDONLY) : openFile();
            double longest = 0;
            for (int i = 0; i < 20; ++i) {
                const auto start = Clock::now();
                if (!lockWithin(fd, kind, kLockByte, 1, 3000))
                    ::_exit(255);
                longest = std::max(longest, msSince(start));
                unlock(fd, kLockByte, 1);
                ::usleep(2000);
            }
            std::fprintf(stderr, "the %s's longest wait: %.1f ms\n", kind == LockKind::Read ? "reader" : "writer",
                         longest);
            ::_exit(std::min(254, int(longest / 10)));
        }
        int status = 0;
        ::waitpid(waiter, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << what;
        EXPECT_NE(WEXITSTATUS(status), 255) << "the " << what << " did not have the lock within 3 s";
        EXPECT_LT(WEXITSTATUS(status), 50) << "the " << what << "'s longest wait was "
                                           << WEXITSTATUS(status) * 10 << " ms or more";
    }
    stopWriters();
}

TEST_F(FairLockTest, AWaitEndsAtItsDeadlineAndLetsTheNextWaiterHaveItsTurn)
{
    const int holder = openFile(), waiter = openFile();
    ASSERT_TRUE(tryLock(holder, LockKind::Write, kLockByte, 1));

    const auto start = Clock::now();
    EXPECT_FALSE(lockWithin(waiter, LockKind::Read, kLockByte, 1, 200));
    const double waited = msSince(start);
    EXPECT_GE(waited, 195);
    EXPECT_LT(waited, 1000);

    // The turn the failed wait held is free again: the next lane waits its
    // turn and has the lock once the holder lets go.
    const pid_t nextLane = startLane([this] {
        const int fd = openFile();
        return lockWithin(fd, LockKind::Write, kLockByte, 1, 3000) ? 0 : 1;
    });
    ::usleep(100000);
    unlock(holder, kLockByte, 1);
    EXPECT_EQ(laneResult(nextLane), "done");
    ::close(holder);
    ::close(waiter);
}

TEST_F(FairLockTest, AReadLockIsSharedAtOnceWhileAWriterWaitsItsTurn)
{
    const int reading = openFile(), again = openFile();
    ASSERT_TRUE(lockWithin(reading, LockKind::Read, kLockByte, 1, 100));
    // Another lane's writer waits for the read lock to go.
    const pid_t writer = startLane([this] {
        const int fd = openFile();
        return lockWithin(fd, LockKind::Write, kLockByte, 1, 5000) ? 0 : 1;
    });
    ::usleep(100000);
    // A second read on another open of the file (a walk inside a walk)
    // shares the lock at once instead of queueing behind that writer.
    const auto start = Clock::now();
    EXPECT_TRUE(lockWithin(again, LockKind::Read, kLockByte, 1, 2000));
    EXPECT_LT(msSince(start), 100);
    unlock(again, kLockByte, 1);
    unlock(reading, kLockByte, 1);
    EXPECT_EQ(laneResult(writer), "done");
    ::close(reading);
    ::close(again);
}

// True when some open of the file holds the turn byte of the lock: a lane
// waits its turn.
bool turnHeld(int fd)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = turnOffset(kLockByte);
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// Caught: a lane stopped (SIGSTOP: frozen, suspended, cut off from the
// share) while it waited its turn kept every later writer out after the
// holder let go, though nobody held the lock.
TEST_F(FairLockTest, ALockNobodyHoldsIsHadWithinTheWaitWhateverAStoppedWaiterDoes)
{
    for (const LockKind waiting : {LockKind::Write, LockKind::Read}) {
        const char* what = waiting == LockKind::Read ? "a stopped reader" : "a stopped writer";
        const int holder = openFile();
        ASSERT_TRUE(tryLock(holder, LockKind::Write, kLockByte, 1));
        const pid_t stopped = startLane([this, waiting] {
            const int fd = openFile();
            return lockWithin(fd, waiting, kLockByte, 1, 15000) ? 0 : 1;
        });
        // The waiter has queued once it holds the lock's turn.
        while (!turnHeld(holder))
            std::this_thread::yield();
        ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(stopped, &status, WUNTRACED), stopped);   // stopped before the holder lets go
        ASSERT_TRUE(WIFSTOPPED(status));
        unlock(holder, kLockByte, 1);
        ::close(holder);

        const int later = openFile();
        const auto start = Clock::now();
        EXPECT_TRUE(lockWithin(later, LockKind::Write, kLockByte, 1, 3000)) << what;
        EXPECT_LT(msSince(start), 1000) << what;
        ::close(later);
        ::kill(stopped, SIGCONT);
        EXPECT_EQ(laneResult(stopped), "done") << what;
    }
}

// Caught: two lanes passing a read lock to each other (each holds it a
// while and lets go once the other has it) kept a waiting writer out for
// its whole wait: readers never looked at the turn.
TEST_F(FairLockTest, AQueuedWriterHasTheLockWhileReadersHoldsOverlap)
{
    struct Shared {
        std::atomic<int> holding[2];
        std::atomic<int> turns;
        std::atomic<bool> stop;
    };
    void* map = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto* shared = new (map) Shared{};
    std::vector<pid_t> readers;
    for (int me = 0; me < 2; ++me)
        readers.push_back(startLane([this, shared, me] {
            const int fd = openFile();
            int failed = 0;
            while (!shared->stop.load()) {
                if (!lockWithin(fd, LockKind::Read, kLockByte, 1, 10000)) {
                    ++failed;
                    continue;
                }
                shared->holding[me] = 1;
                ++shared->turns;
                // Holds the lock 20 ms, then until the other reader has it
                // too (at most 100 ms more).
                const auto held = Clock::now();
                while (msSince(held) < 20
                       || (!shared->holding[1 - me].load() && msSince(held) < 120 && !shared->stop.load())) {
                }
                shared->holding[me] = 0;
                unlock(fd, kLockByte, 1);
            }
            return failed;
        }));
    // The readers pass the lock to each other.
    while (shared->turns.load() < 6)
        std::this_thread::yield();

    const int writer = openFile();
    const auto start = Clock::now();
    EXPECT_TRUE(lockWithin(writer, LockKind::Write, kLockByte, 1, 3000));
    const double waited = msSince(start);
    EXPECT_LT(waited, 1000);
    std::fprintf(stderr, "the writer waited %.1f ms\n", waited);
    unlock(writer, kLockByte, 1);
    ::close(writer);
    shared->stop = true;
    for (pid_t r : readers)
        EXPECT_EQ(laneResult(r), "done") << "a reader";
    ::munmap(map, sizeof(Shared));
}

} // namespace fair_lock_test
