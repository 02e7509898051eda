// A lock file a lane holds stays held while another road of the lane tries
// the same lock file and gives up, on the local disk and where a share's
// client keeps byte locks per process (the lock call that keeps them so).
#include "data/LaneProcesses.h"
#include "platform/FileLock.h"
#include "support/ProcessLocks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>

namespace shared_file_locks_test {

using brindle::platform::FileLock;
using brindle::platform::LockKind;
using brindle::testing::inAnotherLane;
using brindle::testing::openDescriptors;
using brindle::testing::laneResult;
using brindle::testing::LaneChecks;
using brindle::testing::processLocks;
using brindle::testing::ScopedProcessLockCall;
using brindle::testing::Signal;
using brindle::testing::startLane;

// A second FileLock of the lane, refused, closes its descriptor of the
// file: the first one's lock must stay for other lanes (two lanes would
// rewrite one settings file at once) and go once its holder lets it go.
TEST(SharedFileLocks, ALockFileStaysHeldWhileAnotherRoadOfTheLaneIsRefusedIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.lock"));
    for (const bool perProcess : {false, true}) {
        SCOPED_TRACE(perProcess ? "locks per process" : "the local disk");
        const brindle::platform::LockCall call = perProcess ? processLocks : nullptr;
        Signal held, done;
        const pid_t laneA = startLane([&] {
            ScopedProcessLockCall share(call);
            LaneChecks checks;
            const FileLock mine(path, 0);
            checks.expect(mine.held(), "lane A has the lock");
            checks.expect(!FileLock(path, 20).held(), "another road of lane A is refused the lock");
            held.send();
            done.wait();
            return checks.failures;
        });
        ASSERT_TRUE(held.wait());
        {
            ScopedProcessLockCall share(call);
            EXPECT_FALSE(FileLock(path, 20).held()) << "lane B had the lock lane A holds";
        }
        done.send();
        EXPECT_EQ(laneResult(laneA), "done");
        ScopedProcessLockCall share(call);
        EXPECT_TRUE(FileLock(path, 0).held()) << "lane A's lock went with it";
    }
}

// Caught: a file opened for reading and then for writing had two
// descriptions, one holder where a share keeps locks per process, so the
// reader letting its byte go let go the writer's read of it too, and
// another lane wrote under it.
TEST(SharedFileLocks, AReaderLettingGoKeepsTheWritersLockOfTheSameByte)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("Items.dbf")).toStdString();
    for (const bool perProcess : {false, true}) {
        SCOPED_TRACE(perProcess ? "locks per process" : "the local disk");
        ScopedProcessLockCall share(perProcess ? processLocks : nullptr);
        const int writer0 = brindle::platform::openSharedFile(path, O_RDWR | O_CREAT);   // made, then closed
        brindle::platform::closeSharedFile(writer0);
        const int reader = brindle::platform::openSharedFile(path, O_RDONLY);
        const int writer = brindle::platform::openSharedFile(path, O_RDWR);
        ASSERT_GE(reader, 0);
        ASSERT_GE(writer, 0);
        ASSERT_TRUE(brindle::platform::tryLock(reader, LockKind::Read, 5, 1));
        ASSERT_TRUE(brindle::platform::tryLock(writer, LockKind::Read, 5, 1));
        EXPECT_FALSE(brindle::platform::tryLock(writer, LockKind::Write, 5, 1)) << "the reader's read was passed over";
        brindle::platform::closeSharedFile(reader);
        EXPECT_EQ(inAnotherLane([&] {
                      ScopedProcessLockCall lane(perProcess ? processLocks : nullptr);
                      const int other = brindle::platform::openSharedFile(path, O_RDWR);
                      if (other < 0 || brindle::platform::tryLock(other, LockKind::Write, 5, 1))
                          _exit(1);
                  }),
                  "done")
            << "another lane wrote the byte the writer still reads";
        brindle::platform::closeSharedFile(writer);
    }
}

// Caught: every file opened through the process's one description took two
// descriptors (the description's and the opener's), so a lane with many
// tables open ran out of them twice as soon.
TEST(SharedFileLocks, ManyFilesOpenAtOnceTakeOneDescriptorEachAndGiveThemBack)
{
    QTemporaryDir dir;
    constexpr int kFiles = 40;
    const int before = openDescriptors();
    std::vector<int> fds;
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = dir.filePath(QStringLiteral("T%1.dbf").arg(i)).toStdString();
        fds.push_back(brindle::platform::openSharedFile(path, O_RDWR | O_CREAT));
        ASSERT_GE(fds.back(), 0);
        ASSERT_TRUE(brindle::platform::tryLock(fds.back(), LockKind::Write, 1, 1));
    }
    EXPECT_EQ(openDescriptors() - before, kFiles);
    // A second opener of each file takes one more; all closed, none is left.
    for (int i = 0; i < kFiles; ++i)
        fds.push_back(brindle::platform::openSharedFile(dir.filePath(QStringLiteral("T%1.dbf").arg(i)).toStdString(), O_RDONLY));
    EXPECT_EQ(openDescriptors() - before, 2 * kFiles);
    for (const int fd : fds)
        brindle::platform::closeSharedFile(fd);
    EXPECT_EQ(openDescriptors(), before);
}

// Letting go of the middle of a held run keeps the bytes on either side,
// for the lane's other openers and for other lanes alike; letting go of
// pieces of several runs at once keeps what lies outside the pieces.
TEST(SharedFileLocks, LettingGoOfPartOfARunKeepsTheRestOfIt)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("Lines.dbf")).toStdString();
    using brindle::platform::tryLock;
    using brindle::platform::unlock;
    for (const bool perProcess : {false, true}) {
        SCOPED_TRACE(perProcess ? "locks per process" : "the local disk");
        ScopedProcessLockCall share(perProcess ? processLocks : nullptr);
        const int a = brindle::platform::openSharedFile(path, O_RDWR | O_CREAT);
        const int b = brindle::platform::openSharedFile(path, O_RDWR);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        ASSERT_TRUE(tryLock(a, LockKind::Write, 0, 100));
        ASSERT_TRUE(tryLock(a, LockKind::Write, 200, 10));
        ASSERT_TRUE(tryLock(a, LockKind::Write, 220, 10));
        unlock(a, 40, 20);    // the middle of the first run
        unlock(a, 205, 20);   // the end of the second run, the start of the third
        // Taken back, byte by byte, by the lane's other opener.
        struct Byte {
            off_t at;
            bool free;
        };
        const Byte bytes[] = {{0, false},   {39, false},  {40, true},   {59, true},   {60, false},
                              {99, false},  {100, true},  {204, false}, {205, true},  {224, true},
                              {225, false}, {229, false}, {230, true}};
        for (const Byte& x : bytes)
            EXPECT_EQ(tryLock(b, LockKind::Write, x.at, 1), x.free) << "byte " << x.at << " for the lane's other opener";
        for (const Byte& x : bytes)
            if (x.free)
                unlock(b, x.at, 1);
        EXPECT_EQ(inAnotherLane([&] {
                      ScopedProcessLockCall lane(perProcess ? processLocks : nullptr);
                      const int other = brindle::platform::openSharedFile(path, O_RDWR);
                      if (other < 0)
                          _exit(1);
                      for (const Byte& x : bytes) {
                          if (brindle::platform::tryLock(other, LockKind::Write, x.at, 1) != x.free)
                              _exit(2);
                          if (x.free)
                              brindle::platform::unlock(other, x.at, 1);
                      }
                  }),
                  "done")
            << "another lane met the bytes otherwise";
        // All of it let go: every byte is the other opener's to take.
        unlock(a, 0, 300);
        for (const Byte& x : bytes)
            EXPECT_TRUE(tryLock(b, LockKind::Write, x.at, 1)) << "byte " << x.at << " after all was let go";
        brindle::platform::closeSharedFile(b);
        brindle::platform::closeSharedFile(a);
    }
}

} // namespace shared_file_locks_test
