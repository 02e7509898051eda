// The log of rows this machine's lanes rewrote, between real processes: a
// writer looks for a table's log only when the machine's count of logs
// moved, so a log made after a writer last looked, or removed and made
// again, still hears of the writer's rows.
#include "data/RowLog.h"
#include "data/Table.h"
#include "LaneProcesses.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace brindle::data;
using brindle::testing::laneResult;
using brindle::testing::Signal;
using brindle::testing::startLane;

namespace {

struct LoggedTable {
    QTemporaryDir dir;
    QString path;

    LoggedTable()
    {
        createTable(dir.path(), "Things", {ColumnDef::character("NAME", 20)});
        Table t;
        t.open(dir.path(), "Things");
        for (int i = 1; i <= 4; ++i)
            t.appendRow([&](Table& r) { r.field("NAME").setString(QString("Thing %1").arg(i)); });
        path = t.filePath();
    }

    struct stat stats() const
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st;
    }
    RowLog::Stamp stamp() const
    {
        const struct stat st = stats();
        return {int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
    }
    std::unique_ptr<RowLog::Reader> reader() const
    {
        const struct stat st = stats();
        return std::make_unique<RowLog::Reader>(uint64_t(st.st_dev), uint64_t(st.st_ino));
    }
};

// A lane that renames row r as the shop does (Table::editRow), once for each
// pair of signals: it waits for `go`, writes, then sends `done`.
pid_t renamingLane(const LoggedTable& table, std::vector<uint32_t> rows, Signal& go, Signal& done)
{
    return startLane([&table, rows, &go, &done] {
        Table t;
        t.open(table.dir.path(), "Things");
        for (uint32_t r : rows) {
            if (!go.wait())
                return 1;
            t.goTo(r);
            t.editRow([&](Table& row) { row.field("NAME").setString(QString("Sold %1").arg(r)); });
            done.send();
        }
        return 0;
    });
}

} // namespace

// Regression: a writer that looked for the table's log before any reader
// made one keeps looking as the count of logs moves, and its next write is
// in the log a reader made since.
TEST(RowLog, ALogMadeAfterAWriterLookedHearsOfItsNextWrite)
{
    LoggedTable table;
    Signal go, done;
    const pid_t lane = renamingLane(table, {2, 3}, go, done);
    go.send();
    ASSERT_TRUE(done.wait());   // written with no log to note it in
    const auto log = table.reader();
    ASSERT_TRUE(log->open());
    const uint64_t seen = log->next();
    const RowLog::Stamp before = table.stamp();
    go.send();
    ASSERT_TRUE(done.wait());
    ASSERT_EQ(laneResult(lane), "done");
    const auto rows = log->rowsSince(seen, log->next(), before, table.stamp());
    ASSERT_TRUE(rows.has_value()) << "the write after the log was made is not in it";
    EXPECT_EQ(*rows, std::vector<uint32_t>({3}));
}

// Regression: the count of logs only grows.  A writer that found a log,
// which its last reader then removed, and another reader made again, writes
// into the new log, not into the old one it still holds (a count that went
// down as the log went and up as the next came would look unmoved to it).
TEST(RowLog, ALogRemovedAndMadeAgainHearsOfTheWritersNextWrite)
{
    LoggedTable table;
    Signal go, done;
    const pid_t lane = renamingLane(table, {2, 3}, go, done);
    {
        const auto first = table.reader();
        ASSERT_TRUE(first->open());
        const uint64_t seen = first->next();
        const RowLog::Stamp before = table.stamp();
        go.send();
        ASSERT_TRUE(done.wait());
        const auto rows = first->rowsSince(seen, first->next(), before, table.stamp());
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(*rows, std::vector<uint32_t>({2}));
    }   // the last reader leaves: the log is removed
    const auto again = table.reader();
    ASSERT_TRUE(again->open());
    const uint64_t seen = again->next();
    const RowLog::Stamp before = table.stamp();
    go.send();
    ASSERT_TRUE(done.wait());
    ASSERT_EQ(laneResult(lane), "done");
    const auto rows = again->rowsSince(seen, again->next(), before, table.stamp());
    ASSERT_TRUE(rows.has_value()) << "the write went to the removed log";
    EXPECT_EQ(*rows, std::vector<uint32_t>({3}));
}
