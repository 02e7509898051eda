// The log of rows this machine's lanes rewrote, between real processes: a
// writer looks for a table's log only when the machine's count of logs
// moved, so a log made after a writer last looked, or removed and made
// again, still hears of the writer's rows.
#include "data/RowLog.h"
#include "data/Table.h"
#include "LaneProcesses.h"
#include "platform/FileSystemKind.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

// The reader of a process started afresh (exec'd, so it maps the machine's
// count of logs as it is now, not as this process mapped it): told the
// table file's device and inode and two descriptors by the environment, it
// opens a log, writes a byte to `ready`, waits for a byte on `go`, and ends
// 0 when its log holds exactly row 3 since it opened it, 1 when the log
// holds other rows, 2 when the log cannot account for the table's stamps.
constexpr char kFreshReaderVariable[] = "BRINDLE_ROW_LOG_FRESH_READER";

RowLog::Stamp stampOfPath(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

// The fresh reader's whole life, when the environment names it: before
// main, so that the test program's own start touches no shared memory.
[[noreturn]] void runFreshReader(const QByteArray& spec)
{
    const QList<QByteArray> parts = spec.split(':');
    if (parts.size() != 5)
        _exit(6);
    const QString path = QString::fromUtf8(QByteArray::fromHex(parts[0]));
    const int ready = parts[3].toInt(), go = parts[4].toInt();
    int result = 0;
    {
        RowLog::Reader log(parts[1].toULongLong(), parts[2].toULongLong());   // removed as it goes
        if (!log.open())
            _exit(3);
        const uint64_t seen = log.next();
        const RowLog::Stamp before = stampOfPath(path);
        char c = 'x';
        if (::write(ready, &c, 1) != 1 || ::read(go, &c, 1) != 1)
            _exit(4);
        const auto rows = log.rowsSince(seen, log.next(), before, stampOfPath(path));
        result = !rows ? 2 : *rows == std::vector<uint32_t>({3}) ? 0 : 1;
    }
    _exit(result);
}

[[maybe_unused]] const bool freshReader = [] {
    const QByteArray spec = qgetenv(kFreshReaderVariable);
    if (!spec.isEmpty())
        runFreshReader(spec);
    return false;
}();

} // namespace

// Regression: the machine's count of logs is a name in /dev/shm like the
// logs, and goes with them when the user's shared memory is cleared (a
// logout with RemoveIPC, a clean-up of brindle-rows-*).  A writer that
// mapped the count before still hears of a log a reader makes afterwards,
// though that reader counts in the count made again.
TEST(RowLog, AWriterHearsOfALogAfterTheCountOfLogsWasRemovedAndMadeAgain)
{
    LoggedTable table;
    Signal go, done;
    const pid_t lane = renamingLane(table, {2, 3}, go, done);
    go.send();
    ASSERT_TRUE(done.wait());   // written with no log: the writer looked at the count
    ::shm_unlink("/brindle-rows-generation");

    int ready[2], check[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(check), 0);
    const struct stat st = table.stats();
    const QByteArray spec = QFile::encodeName(table.path).toHex() + ':' + QByteArray::number(qulonglong(st.st_dev)) + ':'
                            + QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(ready[1]) + ':'
                            + QByteArray::number(check[0]);
    const pid_t reader = fork();
    if (reader == 0) {
        alarm(20);
        ::setenv(kFreshReaderVariable, spec.constData(), 1);
        ::execl("/proc/self/exe", "row_log_fresh_reader", nullptr);
        _exit(5);
    }
    ::close(ready[1]);
    ::close(check[0]);
    char c = 'x';
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the fresh reader did not open its log";
    go.send();
    ASSERT_TRUE(done.wait());
    ASSERT_EQ(laneResult(lane), "done");
    ASSERT_EQ(::write(check[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    ::close(ready[0]);
    ::close(check[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: other rows in the log, 2: the writer's row is not in the log";
}

namespace {

// A lane that, for each pair of signals, renames the rows of its step (a
// table and a row each, in order), as the shop does.
using Step = std::vector<std::pair<const LoggedTable*, uint32_t>>;

pid_t steppingLane(std::vector<Step> steps, Signal& go, Signal& done)
{
    return startLane([steps, &go, &done] {
        std::map<const LoggedTable*, std::unique_ptr<Table>> open;
        for (const Step& step : steps) {
            if (!go.wait())
                return 1;
            for (const auto& [table, row] : step) {
                const uint32_t r = row;
                auto& t = open[table];
                if (!t) {
                    t = std::make_unique<Table>();
                    t->open(table->dir.path(), "Things");
                }
                t->goTo(r);
                t->editRow([&](Table& row) { row.field("NAME").setString(QString("Sold %1").arg(r)); });
            }
            done.send();
        }
        return 0;
    });
}

} // namespace

// Regression: a writer keeps what it last saw of the count of logs for each
// table it writes.  Two long-lived writers of two tables: once one table's
// log is made, the writer that next writes the other table first (and finds
// no log there) still looks again for the first table's, and each writer's
// rows are in the log in the order written.
TEST(RowLog, EachTablesLogHearsOfEveryWriterWhicheverTableItWritesFirst)
{
    LoggedTable a, b;
    Signal go1, done1, go2, done2;
    const pid_t first = steppingLane({{{&a, 1}, {&b, 1}}, {{&a, 2}, {&b, 2}}}, go1, done1);
    const pid_t second = steppingLane({{{&b, 1}, {&a, 1}}, {{&b, 3}, {&a, 3}}}, go2, done2);
    go1.send();
    ASSERT_TRUE(done1.wait());
    go2.send();
    ASSERT_TRUE(done2.wait());   // both looked for both tables' logs, and found none
    const auto log = b.reader();
    ASSERT_TRUE(log->open());
    const uint64_t seen = log->next();
    const RowLog::Stamp before = b.stamp();
    go1.send();
    ASSERT_TRUE(done1.wait());
    go2.send();
    ASSERT_TRUE(done2.wait());
    ASSERT_EQ(laneResult(first), "done");
    ASSERT_EQ(laneResult(second), "done");
    const auto rows = log->rowsSince(seen, log->next(), before, b.stamp());
    ASSERT_TRUE(rows.has_value()) << "a writer's row of the table is not in its log";
    EXPECT_EQ(*rows, std::vector<uint32_t>({2, 3}));
}

// A table's writes are told by the kind of file system its open found (an
// open file never moves): the file system is not asked again at each write,
// and a table opened on a share leaves entries that vouch for nothing, as
// a share's stamps can, whatever a later question would answer.
TEST(RowLog, ATablesWritesGoByTheFileSystemItsOpenFound)
{
    using brindle::platform::FileSystemKind;
    struct Case {
        const char* name;
        FileSystemKind atOpen;
        bool vouched;
    };
    const Case cases[] = {
        {"opened on a local disk", FileSystemKind::Local, true},
        {"opened on a share", FileSystemKind::Shared, false},
    };
    LoggedTable table;
    uint32_t row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        FileSystemKind kind = c.atOpen;
        brindle::platform::setFileSystemKindProbe([&](int) {
            ++asked;
            return kind;
        });
        {
            Table t;
            t.open(table.dir.path(), "Things");
            // The other answer from now on: a write that asks gets it.
            kind = c.atOpen == FileSystemKind::Local ? FileSystemKind::Shared : FileSystemKind::Local;
            asked = 0;
            const auto log = table.reader();
            ASSERT_TRUE(log->open());
            const uint64_t seen = log->next();
            const RowLog::Stamp before = table.stamp();
            for (int k = 0; k < 2; ++k, ++row) {
                t.goTo(row);
                t.editRow([&](Table& r) { r.field("NAME").setString(QString("Sold %1").arg(row)); });
            }
            const auto rows = log->rowsSince(seen, log->next(), before, table.stamp());
            EXPECT_EQ(rows.has_value(), c.vouched);
            if (c.vouched && rows)
                EXPECT_EQ(*rows, std::vector<uint32_t>({row - 2, row - 1}));
            EXPECT_EQ(asked, 0) << "a write asked the file system's kind again";
        }
        brindle::platform::setFileSystemKindProbe({});
    }
}

// A lane's logged write leaves the file a modification time of its own:
// later than the write, and one no write is stamped with (a write in the
// tick of the time's setting is stamped with that tick, the change time
// the setting left, which differs).  Another program's write straight
// after, in that tick or a later one, moves the stamps the lane's entry
// vouches for, and its row is never taken for one of the lane's.
TEST(RowLog, StampsALoggedWriteLeftMoveAtAnotherProgramsWriteStraightAfter)
{
    struct Case {
        const char* name;
        bool append;
        bool wholeSecond;   // the file last stamped in whole seconds (copied from a share, say)
    };
    const Case cases[] = {
        {"a row rewritten in place", false, false},
        {"a row added", true, false},
        {"a row rewritten in a file stamped in whole seconds", false, true},
    };
    constexpr int kRounds = 5;
    LoggedTable table;
    Signal go, done;
    const pid_t lane = startLane([&] {
        Table t;
        t.open(table.dir.path(), "Things");
        for (const Case& c : cases) {
            for (int k = 0; k < kRounds; ++k) {
                if (!go.wait())
                    return 1;
                if (c.append) {
                    t.appendRow([&](Table& r) { r.field("NAME").setString(QString("Added %1").arg(k)); });
                } else {
                    t.goTo(2);
                    t.editRow([&](Table& r) { r.field("NAME").setString(QString("Sold %1").arg(k)); });
                }
                done.send();
            }
        }
        return 0;
    });
    const auto log = table.reader();
    ASSERT_TRUE(log->open());
    // The other program: row 1's name, written in place with no lock and no log.
    const int other = ::open(QFile::encodeName(table.path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    uint8_t head[12] {};
    ASSERT_EQ(::pread(other, head, sizeof head, 0), ssize_t(sizeof head));
    const off_t nameAt = off_t(head[8] | head[9] << 8) + 1;   // row 1, after its deletion flag
    uint32_t rows = 4;
    for (const Case& c : cases) {
        for (int k = 0; k < kRounds; ++k) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(k));
            if (c.wholeSecond) {
                const timespec earlier[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
                ASSERT_EQ(::futimens(other, earlier), 0);
            }
            const uint64_t seen = log->next();
            const RowLog::Stamp before = table.stamp();
            timespec clock {};
            ::clock_gettime(CLOCK_REALTIME, &clock);
            const int64_t sent = int64_t(clock.tv_sec) * 1'000'000'000 + clock.tv_nsec;
            go.send();
            ASSERT_TRUE(done.wait());
            const RowLog::Stamp left = table.stamp();
            const uint32_t row = c.append ? ++rows : 2;
            const auto logged = log->rowsSince(seen, log->next(), before, left);
            ASSERT_TRUE(logged.has_value()) << "the lane's write is not vouched for";
            EXPECT_EQ(*logged, std::vector<uint32_t>({row}));
            EXPECT_EQ(log->leftBy(log->next()), left);
            EXPECT_GT(left.modifiedNs, sent) << "the time set is earlier than the write";
            EXPECT_NE(left.modifiedNs, left.changedNs) << "a write in the setting's tick would be stamped so";
            ASSERT_EQ(::pwrite(other, "Elsewhere", 9, nameAt), 9);
            const RowLog::Stamp moved = table.stamp();
            EXPECT_NE(moved, left) << "another program's write left the stamps the lane's entry vouches for";
            EXPECT_FALSE(log->rowsSince(seen, log->next(), before, moved).has_value());
        }
    }
    ::close(other);
    ASSERT_EQ(laneResult(lane), "done");
}

// The time a logged write sets is later than the clock and never a whole
// step of a file system stamping in tenths of a microsecond or coarser, so
// such a file system reads back another time and the entry vouches for
// nothing there, whatever the clock read.
TEST(RowLog, TheTimeALoggedWriteSetsIsNoStepOfACoarseFileSystem)
{
    const int64_t second = 1'797'576'880LL * 1'000'000'000;
    const struct {
        int64_t clockNs;
        int64_t set;
    } cases[] = {
        {second + 123'456'788, second + 123'456'789},   // a nanosecond on
        {second + 123'456'799, second + 123'456'801},   // would be a whole tenth of a microsecond
        {second - 1, second + 1},                        // would be a whole second
        {second + 9'999'999, second + 10'000'001},       // a whole hundredth
        {second + 99, second + 101},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brindle::data::RowLog::timeSetAfter(c.clockNs), c.set) << c.clockNs;
    for (int64_t ns = second - 1000; ns < second + 1000; ++ns) {
        const int64_t t = brindle::data::RowLog::timeSetAfter(ns);
        ASSERT_GT(t, ns);
        ASSERT_LE(t, ns + 2);
        ASSERT_NE(t % 100, 0) << ns;
    }
}

// Another program that writes a row and then gives the file back the
// modification time the lane's entry vouches for (as a copying tool keeps a
// file's times), or writes twice over, each in its own process straight
// after the lane's write and before anyone here looked at the file again:
// the stamps the entry vouches for have moved all the same, and the rows
// since are never the lane's alone.
TEST(RowLog, AnotherProgramPuttingTheTimeBackStillMovesTheStamps)
{
    enum class Other { PutsTheTimeBack, WritesTwice, TouchesOnly };
    struct Case {
        const char* name;
        Other other;
    };
    const Case cases[] = {
        {"a row written, then the time put back", Other::PutsTheTimeBack},
        {"a row written twice", Other::WritesTwice},
        {"only the time set to the entry's", Other::TouchesOnly},
    };
    constexpr int kRounds = 4;
    LoggedTable table;
    Signal go, done;
    const pid_t lane = startLane([&] {
        Table t;
        t.open(table.dir.path(), "Things");
        for (int k = 0; k < int(std::size(cases)) * kRounds; ++k) {
            if (!go.wait())
                return 1;
            t.goTo(3);
            t.editRow([&](Table& r) { r.field("NAME").setString(QString("Lane %1").arg(k)); });
            done.send();
        }
        return 0;
    });
    const auto log = table.reader();
    ASSERT_TRUE(log->open());
    const QByteArray path = QFile::encodeName(table.path);
    uint8_t head[12] {};
    {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pread(fd, head, sizeof head, 0), ssize_t(sizeof head));
        ::close(fd);
    }
    const off_t nameAt = off_t(head[8] | head[9] << 8) + 1;   // row 1, after its deletion flag
    for (const Case& c : cases) {
        for (int k = 0; k < kRounds; ++k) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(k));
            const uint64_t seen = log->next();
            const RowLog::Stamp before = table.stamp();
            go.send();
            ASSERT_TRUE(done.wait());
            // The entry's stamps, from the log alone: the file not looked at.
            const std::optional<RowLog::Stamp> vouched = log->leftBy(log->next());
            ASSERT_TRUE(vouched.has_value()) << "the lane's write is not vouched for";
            const pid_t program = fork();
            if (program == 0) {
                const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
                if (fd < 0)
                    _exit(1);
                const timespec back[2] = {{0, UTIME_OMIT},
                                          {time_t(vouched->modifiedNs / 1'000'000'000),
                                           long(vouched->modifiedNs % 1'000'000'000)}};
                bool ok = true;
                if (c.other != Other::TouchesOnly)
                    ok = ::pwrite(fd, "Elsewhere", 9, nameAt) == 9;
                if (ok && c.other == Other::WritesTwice)
                    ok = ::pwrite(fd, "Otherwise", 9, nameAt) == 9;
                if (ok && c.other != Other::WritesTwice)
                    ok = ::futimens(fd, back) == 0;
                ::close(fd);
                _exit(ok ? 0 : 2);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(program, &status, 0), program);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program failed";
            const RowLog::Stamp now = table.stamp();
            EXPECT_NE(now, *vouched) << "the file's stamps are still the ones the lane's entry vouches for";
            EXPECT_FALSE(log->rowsSince(seen, log->next(), before, now).has_value())
                << "the rows since were taken for the lane's alone";
            // With the stamps the entry left, the lane's row alone: the log
            // is heard at all.
            const auto lanes = log->rowsSince(seen, log->next(), before, *vouched);
            ASSERT_TRUE(lanes.has_value());
            EXPECT_EQ(*lanes, std::vector<uint32_t>({3}));
        }
    }
    ASSERT_EQ(laneResult(lane), "done");
}
