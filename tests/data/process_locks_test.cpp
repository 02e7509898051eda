// A lane's locks on a table stay while another object of the same lane opens
// and closes the same file, on the local disk and where a share's client
// keeps byte locks per process (NFS, SMB, FUSE: the lock call that keeps
// them so), and objects of one lane refuse each other as two lanes do.
#include "data/DataError.h"
#include "data/DeletePlan.h"
#include "data/PlanJournal.h"
#include "data/RowBatch.h"
#include "data/Table.h"
#include "support/ProcessLocks.h"

#include "LaneProcesses.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>

using namespace brindle::data;
namespace platform = brindle::platform;

namespace process_locks_test {

using brindle::testing::laneResult;
using brindle::testing::LaneChecks;
using brindle::testing::processLocks;
using brindle::testing::ScopedProcessLockCall;
using brindle::testing::Signal;
using brindle::testing::startLane;

const QString kTable = QStringLiteral("Items");

void makeItems(const QString& folder)
{
    createTable(folder, kTable, {ColumnDef::character("CODE", 10)});
    Table t;
    t.open(folder, kTable);
    for (int row = 1; row <= 3; ++row)
        t.appendRow([&](Table& r) { r.field("CODE").setString(QString::number(row)); });
}

// True when t had row 2's record lock (let go again at once).
bool editsRowTwo(Table& t)
{
    t.goTo(2);
    try {
        t.edit();
    } catch (const DataError&) {
        return false;
    }
    t.cancel();
    return true;
}

// A lock a lane holds on the table, and whether another table object (of
// this lane or another) has the same lock.
struct Hold {
    const char* name;
    std::function<std::shared_ptr<void>(Table&)> take;   // null when not had
    std::function<bool(Table&)> had;
};

const std::vector<Hold>& holds()
{
    static const std::vector<Hold> all = {
        {"a row being edited",
         [](Table& t) -> std::shared_ptr<void> {
             t.goTo(2);
             t.edit();   // DataError when not had
             return std::make_shared<int>(0);
         },
         editsRowTwo},
        {"a batch of rows",
         [](Table& t) -> std::shared_ptr<void> {
             auto batch = std::make_shared<RowBatch>(t);
             return batch->hold(RowSpan{1, 3, {1, 2, 3}}) ? batch : nullptr;
         },
         editsRowTwo},
        {"the append lock of a batch of appends",
         [](Table& t) -> std::shared_ptr<void> {
             auto batch = std::make_shared<AppendBatch>(t);
             return batch->hold() ? batch : nullptr;
         },
         [](Table& t) { return AppendBatch(t).hold(); }},
    };
    return all;
}

// Another road of the lane that opens the table's file and closes it.
struct Road {
    const char* name;
    std::function<void(const QString& folder, const Hold& hold)> run;
};

const std::vector<Road>& roads()
{
    static const std::vector<Road> all = {
        {"another table object opened and closed",
         [](const QString& folder, const Hold&) {
             Table other;
             other.open(folder, kTable);
             (void)other.recordCount();
         }},
        {"another table object refused the lock, then closed",
         [](const QString& folder, const Hold& hold) {
             Table other;
             other.open(folder, kTable);
             other.setLockWait(0);
             (void)hold.had(other);
         }},
    };
    return all;
}

// The lock a lane held through one table object was dropped where the
// share keeps byte locks per process as soon as another object of the lane
// closed the same file, and a second lane took it (edited the row, appended).
TEST(ProcessLocks, ALaneKeepsItsTableLocksWhileAnotherObjectOpensAndClosesTheFile)
{
    for (const bool perProcess : {false, true})
        for (const Hold& hold : holds())
            for (const Road& road : roads()) {
                SCOPED_TRACE(std::string(hold.name) + ", " + road.name
                             + (perProcess ? ", locks per process" : ", the local disk"));
                QTemporaryDir dir;
                makeItems(dir.path());
                const platform::LockCall call = perProcess ? processLocks : nullptr;
                Signal held, done;
                const pid_t laneA = startLane([&] {
                    ScopedProcessLockCall share(call);
                    LaneChecks checks;
                    Table mine;
                    mine.open(dir.path(), kTable);
                    const std::shared_ptr<void> holding = hold.take(mine);
                    checks.expect(holding != nullptr, "lane A takes the lock");
                    road.run(dir.path(), hold);
                    Table another;
                    another.open(dir.path(), kTable);
                    another.setLockWait(20);
                    checks.expect(!hold.had(another), "another object of lane A is refused the lock");
                    held.send();
                    done.wait();
                    return checks.failures;
                });
                ASSERT_TRUE(held.wait());
                {
                    ScopedProcessLockCall share(call);
                    Table laneB;
                    laneB.open(dir.path(), kTable);
                    laneB.setLockWait(20);
                    EXPECT_FALSE(hold.had(laneB)) << "lane B had the lock lane A holds";
                }
                done.send();
                EXPECT_EQ(laneResult(laneA), "done");
            }
}

// Two objects of one lane on one file: a write lock one holds refuses the
// other's read and write, read locks are shared, and a lock is let go for
// other lanes only when the last object of the lane holding it lets go.
TEST(ProcessLocks, ObjectsOfOneLaneRefuseEachOtherAsLanesDo)
{
    QTemporaryDir dir;
    makeItems(dir.path());
    const std::string path = (dir.path() + QStringLiteral("/lock.bin")).toStdString();
    for (const bool perProcess : {false, true}) {
        SCOPED_TRACE(perProcess ? "locks per process" : "the local disk");
        ScopedProcessLockCall share(perProcess ? processLocks : nullptr);
        const int a = platform::openSharedFile(path, O_RDWR | O_CREAT);
        const int b = platform::openSharedFile(path, O_RDWR);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        EXPECT_TRUE(platform::tryLock(a, platform::LockKind::Write, 10, 5));
        EXPECT_FALSE(platform::tryLock(b, platform::LockKind::Read, 12, 1));
        EXPECT_FALSE(platform::lockWithin(b, platform::LockKind::Write, 14, 3, 20));
        EXPECT_TRUE(platform::tryLock(b, platform::LockKind::Write, 15, 1));   // beyond a's bytes
        platform::unlock(a, 10, 5);
        EXPECT_TRUE(platform::tryLock(a, platform::LockKind::Read, 0, 10));
        EXPECT_TRUE(platform::tryLock(b, platform::LockKind::Read, 5, 10));
        // b lets its read go; a still reads bytes 5 to 9, so another lane
        // is refused them but has 10 to 14.
        platform::unlock(b, 5, 10);
        const std::string seen = brindle::testing::inAnotherLane([&] {
            ScopedProcessLockCall share(perProcess ? processLocks : nullptr);
            const int c = platform::openSharedFile(path, O_RDWR);
            if (platform::tryLock(c, platform::LockKind::Write, 7, 1) || !platform::tryLock(c, platform::LockKind::Write, 10, 5))
                _exit(1);
        });
        EXPECT_EQ(seen, "done");
        platform::closeSharedFile(b);
        platform::closeSharedFile(a);
    }
}

// Caught: a delete journal let go by its lane (closed, or removed when
// done) kept its lock on the lane's one description of the file, so no
// other lane, nor the lane itself, could take up an unfinished delete.
TEST(ProcessLocks, ADeleteJournalLetGoIsFreeForEveryLane)
{
    for (const bool perProcess : {false, true}) {
        SCOPED_TRACE(perProcess ? "locks per process" : "the local disk");
        ScopedProcessLockCall share(perProcess ? processLocks : nullptr);
        QTemporaryDir dir;
        {
            DeletePlanJournal mine(dir.path(), "JobDelete", "J1");
            ASSERT_TRUE(mine.acquire());
            EXPECT_FALSE(DeletePlanJournal(dir.path(), "JobDelete", "J1").acquire()) << "two roads of a lane held it";
        }
        EXPECT_EQ(brindle::testing::inAnotherLane([&] {
                      ScopedProcessLockCall lane(perProcess ? processLocks : nullptr);
                      if (!DeletePlanJournal(dir.path(), "JobDelete", "J1").acquire())
                          _exit(1);
                  }),
                  "done")
            << "the lock outlived the journal that held it";
        const int open = brindle::testing::openDescriptors();
        DeletePlanJournal again(dir.path(), "JobDelete", "J1");
        EXPECT_TRUE(again.acquire());
        again.remove();
        EXPECT_EQ(brindle::testing::openDescriptors(), open) << "the removed journal is still open";
    }
}

// Caught: a run's new journal was held through a descriptor of its own, so
// the lane's own claim of it, refused, closed another descriptor of the file
// and dropped the record lock where a share keeps locks per process; a lane
// of the build before, which looks at the record lock only, took up the run
// still going.
TEST(ProcessLocks, ARunsJournalStaysLockedWhileItsLaneIsRefusedIt)
{
    for (const bool perProcess : {false, true}) {
        SCOPED_TRACE(perProcess ? "locks per process" : "the local disk");
        ScopedProcessLockCall share(perProcess ? processLocks : nullptr);
        QTemporaryDir dir;
        const std::unique_ptr<PlanJournal> run = PlanJournal::create(dir.path(), "PriceRun-", "plan");
        const QString name = QFileInfo(run->path()).fileName();
        EXPECT_EQ(PlanJournal::claim(dir.path(), name), nullptr) << "the lane took up its own run";
        EXPECT_EQ(brindle::testing::inAnotherLane([&] {
                      ScopedProcessLockCall lane(perProcess ? processLocks : nullptr);
                      const int fd = ::open(run->path().toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
                      if (fd < 0 || platform::tryLock(fd, platform::LockKind::Write, 0, 0))
                          _exit(1);
                  }),
                  "done")
            << "a lane of the build before had the record lock of a run going on";
    }
}

} // namespace process_locks_test
