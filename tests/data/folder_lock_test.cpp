// The data folder's lock between lanes: work spanning tables holds it
// shared, a copy of the whole folder exclusively.
#include "data/DataError.h"
#include "data/FolderLock.h"

#include "LaneProcesses.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folder_lock_test {

using namespace brindle;
using brindle::data::FolderLock;
using brindle::testing::inAnotherLane;
using brindle::testing::laneResult;
using brindle::testing::Signal;
using brindle::testing::startLane;

namespace {

const QString kStoring = QStringLiteral("A sale is being stored, or the data saved or restored, on another lane.  "
                                        "Try again in a moment.");

QString inUse(const QString& dir)
{
    return "The data in " + dir + " is being saved or restored on another lane.  Try again when that has finished.";
}

} // namespace

TEST(FolderLock, SharedHoldersShareAndAnExclusiveOneWaitsForThemAll)
{
    struct Case {
        FolderLock::Mode held;
        FolderLock::Mode wanted;
        bool granted;
    };
    const Case cases[] = {
        {FolderLock::Mode::Shared, FolderLock::Mode::Shared, true},
        {FolderLock::Mode::Shared, FolderLock::Mode::Exclusive, false},
        {FolderLock::Mode::Exclusive, FolderLock::Mode::Shared, false},
        {FolderLock::Mode::Exclusive, FolderLock::Mode::Exclusive, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.held) * 10 + int(c.wanted));
        QTemporaryDir dir;
        Signal holding, done;
        const pid_t other = startLane([&] {
            FolderLock lock(dir.path(), c.held, 0);
            holding.send();
            done.wait();
            return 0;
        });
        ASSERT_TRUE(holding.wait());
        FolderLock mine;
        const QString refusal = mine.acquire(dir.path(), c.wanted, 20);
        if (c.granted)
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_EQ(refusal, c.wanted == FolderLock::Mode::Shared ? inUse(dir.path()) : kStoring);
        EXPECT_EQ(mine.held(), c.granted);
        done.send();
        EXPECT_EQ(laneResult(other), "done");
        // Once the other lane has let go, either kind is granted.
        EXPECT_EQ(mine.acquire(dir.path(), c.wanted, 0), QString());
    }
}

TEST(FolderLock, ALaneKilledWhileHoldingItLetsItGo)
{
    QTemporaryDir dir;
    Signal holding;
    const pid_t other = startLane([&] {
        FolderLock lock(dir.path(), FolderLock::Mode::Shared, 0);
        holding.send();
        pause();
        return 0;
    });
    ASSERT_TRUE(holding.wait());
    EXPECT_THROW(FolderLock(dir.path(), FolderLock::Mode::Exclusive, 0), data::DataError);
    kill(other, SIGKILL);
    EXPECT_EQ(laneResult(other), "killed by signal 9");
    EXPECT_NO_THROW(FolderLock(dir.path(), FolderLock::Mode::Exclusive, 0));
    // The lock file is made once and holds nothing.
    EXPECT_EQ(inAnotherLane([&] { FolderLock(dir.path(), FolderLock::Mode::Shared, 0); }), "done");
    EXPECT_EQ(QFileInfo(dir.path() + "/" + FolderLock::kFileName).size(), 0);
}

} // namespace folder_lock_test
