// The data folder's lock between lanes: work spanning tables holds it
// shared, a copy of the whole folder exclusively.
#include "data/DataError.h"
#include "data/DeletePlan.h"
#include "data/FolderLock.h"
#include "data/PlanJournal.h"
#include "platform/FileLock.h"

#include "LaneProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <grp.h>
#include <sys/stat.h>

namespace folder_lock_test {

using namespace brindle;
using brindle::data::FolderLock;
using brindle::testing::inAnotherLane;
using brindle::testing::LaneChecks;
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

// Caught: the lock files and journals were made with the lane's umask
// (0644), so a lane of another user of the shop's group (folder 2770) could
// not store a sale, bank or claim a run the first user's lane left.
TEST(FolderLock, ALaneOfAnotherUserOfTheGroupTakesEveryLockAndClaimsARunLeft)
{
    // Run as root, the lanes are two users of one group; otherwise one
    // user, and the modes tell.  The other user must reach the folder: the
    // tests' own temporary folder may be closed to others, /tmp is not.
    const bool twoUsers = ::geteuid() == 0;
    QTemporaryDir dir(twoUsers ? QStringLiteral("/tmp/brindle-group-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/brindle-group-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    constexpr gid_t kShopGroup = 4242;
    if (twoUsers)
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kShopGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), twoUsers ? 02770 : 0770), 0);
    const auto asUser = [&](uid_t uid, const std::function<int()>& work) {
        return laneResult(startLane([&] {
            if (twoUsers && (::setgroups(1, &kShopGroup) != 0 || ::setgid(kShopGroup) != 0 || ::setuid(uid) != 0))
                return 90;
            ::umask(022);
            return work();
        }));
    };
    const QString lockFile = QDir(folder).filePath("BankDeposit.lock");
    const QString deletePlan = QDir(folder).filePath("Delete-1.jnl");
    EXPECT_EQ(asUser(5001, [&] {
        FolderLock storing(folder, FolderLock::Mode::Shared, 0);
        const platform::FileLock banking(lockFile, 0);
        const int held = data::lockedJournal(deletePlan, true);
        // A run cut short: its journal stays.
        const auto run = data::PlanJournal::create(folder, "PriceChange-", QByteArrayLiteral("the plan"));
        return banking.held() && held >= 0 ? 0 : 1;
    }), "done");
    const QStringList made = {FolderLock::kFileName, "BankDeposit.lock", "Delete-1.jnl",
                              data::PlanJournal::pending(folder, "PriceChange-").value(0)};
    for (const QString& name : made) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st), 0) << name.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0660u) << name.toStdString() << " takes the folder's mode";
    }
    EXPECT_EQ(asUser(5002, [&] {
        LaneChecks checks;
        try {
            FolderLock storing(folder, FolderLock::Mode::Exclusive, 0);
        } catch (const data::DataError& e) {
            checks.expect(false, e.what());
        }
        checks.expect(platform::FileLock(lockFile, 0).held(), "the bank deposit's lock");
        const int held = data::lockedJournal(deletePlan, false);
        checks.expect(held >= 0, "the delete plan's journal");
        const QStringList left = data::PlanJournal::pending(folder, "PriceChange-");
        const auto run = left.isEmpty() ? nullptr : data::PlanJournal::claim(folder, left.front());
        checks.expect(run && run->read() == "the plan", "the run left half done");
        if (run)
            run->finish();
        return checks.failures;
    }), "done");
}

} // namespace folder_lock_test
