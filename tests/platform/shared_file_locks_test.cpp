// A lock file a lane holds stays held while another road of the lane tries
// the same lock file and gives up, on the local disk and where a share's
// client keeps byte locks per process (the lock call that keeps them so).
#include "data/LaneProcesses.h"
#include "platform/FileLock.h"
#include "support/ProcessLocks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace shared_file_locks_test {

using brindle::platform::FileLock;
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

} // namespace shared_file_locks_test
