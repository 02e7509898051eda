// The kept values of a table's fields: read in one pass a block of rows at
// a time, read on or again as other lanes change the table, and never kept
// for a file other than the one they were read from.
#include "data/KeptValues.h"
#include "data/Table.h"
#include "data/dbf/FileIo.h"
#include "data/LaneProcesses.h"
#include "data/RowBatch.h"
#include "platform/FileStamps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <atomic>
#include <thread>
#include <stdexcept>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brindle::data;
using brindle::testing::inAnotherLane;

namespace {

// Rows of about a kilobyte: a few thousand of them are several blocks.
std::vector<ColumnDef> thingColumns()
{
    return {ColumnDef::character("NAME", 30), ColumnDef::character("CODE", 10), ColumnDef::character("PAD1", 250),
            ColumnDef::character("PAD2", 250), ColumnDef::character("PAD3", 250), ColumnDef::character("PAD4", 250)};
}

QString nameOf(int i)
{
    // Some empty, some with blanks inside, one of letters beyond ASCII.
    if (i % 97 == 5)
        return {};
    if (i == 7)
        return QString::fromUtf8("Crème %1").arg(i);
    return QString("Thing  %1").arg(i);
}

void makeThings(const QString& folder, int rows, const std::function<QString(int)>& name = nameOf)
{
    createTable(folder, "Things", thingColumns());
    Table t;
    t.open(folder, "Things");
    for (int i = 0; i < rows; ++i)
        t.appendRow([&](Table& r) {
            r.field("NAME").setString(name(i));
            r.field("CODE").setString(QString("C%1").arg(i));
            r.field("PAD2").setString("pad");
        });
}

// The values kept are the rows' as read one at a time.
void expectTheRows(const KeptValues& v, const QString& folder)
{
    Table t;
    t.open(folder, "Things");
    t.setShowDeleted(true);
    ASSERT_EQ(v.count(), t.recordCount());
    for (uint32_t r = 1; r <= v.count(); ++r) {
        t.goTo(r);
        SCOPED_TRACE(r);
        ASSERT_EQ(v.deleted(r), t.isDeleted());
        const std::string_view name = v.value(0, r), code = v.value(1, r);
        ASSERT_EQ(QString::fromLatin1(name.data(), qsizetype(name.size())), t.field("NAME").asString());
        ASSERT_EQ(QString::fromLatin1(code.data(), qsizetype(code.size())), t.field("CODE").asString());
    }
}

// The header length of a table file (bytes 8 and 9).
uint16_t headerLengthOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(10);
    return head.size() < 10 ? 0 : uint16_t(uint8_t(head[8]) | uint8_t(head[9]) << 8);
}

TEST(KeptValues, AreEveryRowsFieldsAcrossBlocks)
{
    QTemporaryDir dir;
    makeThings(dir.path(), 2500);
    {
        Table t;
        t.open(dir.path(), "Things");
        t.goTo(1200);
        t.deleteRecord();
    }
    Table t;
    t.open(dir.path(), "Things");
    KeptValues v({"NAME", "CODE"});
    EXPECT_EQ(v.update(t), 2500u);
    expectTheRows(v, dir.path());
    EXPECT_TRUE(v.deleted(1200));
    EXPECT_EQ(v.value(0, 2), "Thing  1") << "blanks inside kept, trailing ones cut";
    EXPECT_EQ(v.value(0, 6), "");
    EXPECT_FALSE(v.changed()) << "the first pass has nothing to compare with";
}

// A row another lane holds locked (edited, not yet posted) while the
// values are read: the run whose block holds it leaves it to the guarded
// read, and every row's value is read whole.
TEST(KeptValues, ARowAnotherLaneHoldsIsReadAsTheGuardedReadReadsIt)
{
    QTemporaryDir dir;
    makeThings(dir.path(), 2500);
    brindle::testing::Signal editing, done;
    const pid_t lane = brindle::testing::startLane([&] {
        Table t;
        t.open(dir.path(), "Things");
        t.goTo(1700);
        t.edit();
        t.field("NAME").setString("Not posted");
        editing.send();
        done.wait();
        t.cancel();
        return 0;
    });
    ASSERT_TRUE(editing.wait());
    Table t;
    t.open(dir.path(), "Things");
    KeptValues v({"NAME", "CODE"});
    EXPECT_EQ(v.update(t), 2500u);
    done.send();
    EXPECT_EQ(brindle::testing::laneResult(lane), "done");
    expectTheRows(v, dir.path());
    EXPECT_EQ(v.value(0, 1700), "Thing  1699");
}

// What an update finds after another lane's step: the records whose kept
// values or deleted mark changed, and those added.
TEST(KeptValues, AnUpdateTellsWhichRecordsAnotherLaneChanged)
{
    const uint32_t rows = 2300;
    const struct Case {
        const char* what;
        std::function<void(Table&)> step;   // in another lane
        std::vector<uint32_t> changed;
    } cases[] = {
        {"rows appended", [](Table& t) {
             for (int i = 0; i < 2; ++i)
                 t.appendRow([&](Table& r) { r.field("NAME").setString("Added"); });
         }, {rows + 1, rows + 2}},
        {"a kept value changed", [](Table& t) {
             t.goTo(1500);
             t.editRow([](Table& r) { r.field("CODE").setString("NEW"); });
         }, {1500}},
        {"a field not kept changed", [](Table& t) {
             t.goTo(3);
             t.editRow([](Table& r) { r.field("PAD1").setString("other"); });
         }, {}},
        {"a row deleted", [](Table& t) {
             t.goTo(1);
             t.deleteRecord();
         }, {1}},
        {"values in two blocks changed and a row appended", [](Table& t) {
             t.goTo(2);
             t.editRow([](Table& r) { r.field("NAME").setString(QString::fromUtf8("Été")); });
             t.goTo(2299);
             t.editRow([](Table& r) { r.field("NAME").setString("Thing  2298 "); });   // the same value
             t.goTo(2300);
             t.editRow([](Table& r) { r.field("NAME").setString("Last"); });
             t.appendRow([&](Table& r) { r.field("CODE").setString("C9"); });
         }, {2, 2300, rows + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        makeThings(dir.path(), int(rows));
        Table t;
        t.open(dir.path(), "Things");
        KeptValues v({"NAME", "CODE"});
        v.update(t);
        const uint64_t generation = v.generation();
        EXPECT_EQ(v.update(t), 0u) << "nothing changed: nothing read";
        EXPECT_EQ(v.generation(), generation);
        EXPECT_EQ(inAnotherLane([&] {
                      Table other;
                      other.open(dir.path(), "Things");
                      c.step(other);
                  }),
                  "done");
        v.update(t);
        EXPECT_GT(v.generation(), generation);
        ASSERT_TRUE(v.changed());
        EXPECT_EQ(*v.changed(), c.changed);
        expectTheRows(v, dir.path());
    }
}

// Kept values of 300 things and another lane writing them, a step at a
// time: each step one write and one update, its generation noted.
struct SteppedThings {
    QTemporaryDir dir;
    Table t;
    Table lane;
    KeptValues v{QStringList{"NAME", "CODE"}};
    std::vector<uint64_t> generations;

    SteppedThings()
    {
        makeThings(dir.path(), 300);
        t.open(dir.path(), "Things");
        lane.open(dir.path(), "Things");
        v.update(t);
        generations.push_back(v.generation());
    }
    void step(const std::function<void()>& write)
    {
        write();
        v.update(t);
        generations.push_back(v.generation());
    }
    std::function<void()> rename(uint32_t r, const char* name)
    {
        return [this, r, name] {
            lane.goTo(r);
            lane.editRow([&](Table& row) { row.field("NAME").setString(QString::fromUtf8(name)); });
        };
    }
};

// What changed since an older generation is every update's records in
// between, so a list another list's keystrokes left behind mends its order
// from them; nothing when one of those updates could not tell (the first
// pass), or is too long ago to be kept.
TEST(KeptValues, TellTheRecordsChangedSinceAnyOfTheLastGenerations)
{
    SteppedThings things;
    const QTemporaryDir& dir = things.dir;
    Table& lane = things.lane;
    KeptValues& v = things.v;
    std::vector<uint64_t>& generations = things.generations;
    const auto step = [&](const std::function<void()>& write) { things.step(write); };
    const auto rename = [&](uint32_t r, const char* name) { return things.rename(r, name); };
    step(rename(5, "Five"));
    step([&] { lane.goTo(9); lane.editRow([](Table& row) { row.field("PAD1").setString("sold"); }); });
    step(rename(200, "Two hundred"));
    step(rename(5, "Five again"));
    step([&] { lane.appendRow([](Table& row) { row.field("NAME").setString("Added"); }); });
    ASSERT_EQ(generations.size(), 6u);
    for (size_t i = 1; i < generations.size(); ++i)
        ASSERT_EQ(generations[i], generations[i - 1] + 1) << "every step is one generation";
    const struct Case {
        const char* what;
        uint64_t since;
        std::optional<std::vector<uint32_t>> changed;
    } cases[] = {
        {"the first pass had nothing to compare with", generations[0] - 1, std::nullopt},
        {"since the first pass", generations[0], std::vector<uint32_t>{5, 200, 301}},
        {"a record changed twice is named once", generations[2], std::vector<uint32_t>{5, 200, 301}},
        {"the last step only", generations[4], std::vector<uint32_t>{301}},
        {"a value not kept changed (record 9) is not named", generations[1], std::vector<uint32_t>{5, 200, 301}},
        {"the last two steps", generations[3], std::vector<uint32_t>{5, 301}},
        {"nothing since", generations[5], std::vector<uint32_t>{}},
        {"a generation still to come", generations[5] + 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(v.changedSince(c.since), c.changed);
    }
    expectTheRows(v, dir.path());
    for (int i = 0; i < 70; ++i)
        step(rename(uint32_t(10 + i), "Renamed"));
    EXPECT_FALSE(v.changedSince(generations[0])) << "70 generations ago: no longer kept";
    EXPECT_EQ(v.changedSince(generations[generations.size() - 3]), (std::vector<uint32_t>{78, 79}));
}

// Regression: values kept of a table that was then replaced by another file
// at the same path (a restore), of as many changes, were taken as the new
// table's and only the rows past them read: the old table's values showed.
TEST(KeptValues, ATableReplacedAtItsPathIsReadWhole)
{
    QTemporaryDir dir, other;
    makeThings(dir.path(), 3);
    makeThings(other.path(), 4, [](int i) { return QString("Restored %1").arg(i); });
    KeptValues v({"NAME", "CODE"});
    {
        Table t;
        t.open(dir.path(), "Things");
        v.update(t);
        EXPECT_EQ(v.value(0, 1), "Thing  0");
    }
    const QString path = findTableFile(dir.path(), "Things");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(findTableFile(other.path(), "Things"), path));
    Table t;
    t.open(dir.path(), "Things");
    EXPECT_EQ(v.update(t), 4u);
    EXPECT_EQ(v.value(0, 1), "Restored 0");
    expectTheRows(v, dir.path());
    EXPECT_FALSE(v.changed());
}

// The file's time set back, as of a table last written a while ago: a
// write now is the only change of its time.
void writtenAWhileAgo(const QString& path)
{
    const timespec earlier[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), earlier, 0), 0);
}

// Another program's write: a row's NAME written in place, nothing else.
void writeNameInPlace(const Table& t, const QString& path, uint32_t recno, const char* name)
{
    const off_t at = off_t(headerLengthOf(path)) + off_t(recno - 1) * t.structure().recordLength
                   + off_t(t.structure().fields[size_t(t.fieldIndex("NAME"))].offset);
    char bytes[30];
    std::memset(bytes, ' ', sizeof bytes);
    std::memcpy(bytes, name, std::min(std::strlen(name), sizeof bytes));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes, sizeof bytes, at), ssize_t(sizeof bytes));
    ::close(fd);
}

// What the records changed since an older generation were then (their
// deleted mark and values, or none: added since), the first value a record
// changed twice had, whichever way the update found them (the rows a lane
// logged, every row compared after another program's write); none once an
// update in between changed more than a few records.
TEST(KeptValues, TellWhatTheRecordsChangedSinceWereThen)
{
    SteppedThings things;
    const QTemporaryDir& dir = things.dir;
    Table& t = things.t;
    Table& lane = things.lane;
    KeptValues& v = things.v;
    std::vector<uint64_t>& generations = things.generations;
    const auto step = [&](const std::function<void()>& write) { things.step(write); };
    const auto rename = [&](uint32_t r, const char* name) { return things.rename(r, name); };
    step(rename(5, "Five"));
    step(rename(8, "Huit \u00e9t\u00e9"));
    step([&] { lane.goTo(20); lane.deleteRecord(); });
    step([&] { lane.appendRow([](Table& row) { row.field("NAME").setString("Added"); }); });
    step(rename(301, "Added, renamed"));
    step([&] {
        writtenAWhileAgo(t.filePath());
        writeNameInPlace(t, t.filePath(), 5, "Five by another program");
    });
    ASSERT_EQ(generations.size(), 7u);
    using Earlier = KeptValues::Earlier;
    // Values as the table holds them (in its code page).
    const auto was = [](uint32_t r, bool deleted, const char* name, const char* code) {
        return Earlier{r, true, deleted, {name, code}};
    };
    const Earlier added{301, false, false, {}};
    const struct Case {
        const char* what;
        uint64_t since;
        std::optional<std::vector<Earlier>> changes;
    } cases[] = {
        {"since the first pass", generations[0],
         std::vector<Earlier>{was(5, false, "Thing  4", "C4"), was(8, false, "Cr\xe8me 7", "C7"),
                              was(20, false, "Thing  19", "C19"), added}},
        {"a record deleted, one added", generations[2],
         std::vector<Earlier>{was(5, false, "Five", "C4"), was(20, false, "Thing  19", "C19"), added}},
        {"a record added, renamed since", generations[4],
         std::vector<Earlier>{was(5, false, "Five", "C4"), was(301, false, "Added", "")}},
        {"another program's write, found comparing every row", generations[5],
         std::vector<Earlier>{was(5, false, "Five", "C4")}},
        {"nothing since", generations[6], std::vector<Earlier>{}},
        {"the first pass had nothing to compare with", generations[0] - 1, std::nullopt},
    };
    const auto text = [](const std::optional<std::vector<Earlier>>& changes) {
        if (!changes)
            return std::string("none");
        std::string out;
        for (const Earlier& e : *changes) {
            out += std::to_string(e.recno) + (e.kept ? "" : " added") + (e.deleted ? " deleted" : "");
            for (const std::string& value : e.values)
                out += " [" + value + "]";
            out += "; ";
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text(v.changesSince(c.since)), text(c.changes));
    }
    step([&] {
        for (uint32_t r = 100; r < 170; ++r)
            rename(r, "Many")();
    });
    EXPECT_EQ(v.changedSince(generations[6])->size(), 70u);
    EXPECT_FALSE(v.changesSince(generations[6])) << "70 records in one update";
    EXPECT_FALSE(v.changesSince(generations[5]));
    expectTheRows(v, dir.path());
}

// Regression: another lane's sale (its items' counts changed) made the
// values be read again whole, 210,000 items at a keystroke; now the rows the
// lane wrote are read, and a changed value is put in its place.
TEST(KeptValues, AnotherLanesChangesReadOnlyTheRowsItWrote)
{
    QTemporaryDir dir;
    makeThings(dir.path(), 2300);
    Table t;
    t.open(dir.path(), "Things");
    KeptValues v({"NAME", "CODE"});
    ASSERT_EQ(v.update(t), 2300u);
    const auto otherLane = [&](const std::function<void(Table&)>& step) {
        EXPECT_EQ(inAnotherLane([&] {
                      Table other;
                      other.open(dir.path(), "Things");
                      step(other);
                  }),
                  "done");
    };
    otherLane([](Table& o) {   // a sale: counts of rows 3 and 1500
        for (uint32_t r : {3u, 1500u}) {
            o.goTo(r);
            o.editRow([](Table& row) { row.field("PAD1").setString("sold"); });
        }
    });
    EXPECT_EQ(v.update(t), 2u);
    ASSERT_TRUE(v.changed());
    EXPECT_TRUE(v.changed()->empty());
    otherLane([](Table& o) {   // a description changed, shorter, and a row deleted
        o.goTo(7);
        o.editRow([](Table& row) { row.field("NAME").setString("Seven"); });
        o.goTo(2000);
        o.deleteRecord();
    });
    EXPECT_EQ(v.update(t), 2u);
    ASSERT_TRUE(v.changed());
    EXPECT_EQ(*v.changed(), (std::vector<uint32_t>{7, 2000}));
    EXPECT_EQ(v.value(0, 7), "Seven");
    expectTheRows(v, dir.path());
    EXPECT_EQ(v.update(t), 0u) << "nothing since";
}

// The rows a lane wrote reach the values of a list opened after the last
// one closed, and nothing of the log is left once no list keeps values.
TEST(KeptValues, TheLogOfTheNextListIsWrittenOnceTheLastListClosed)
{
    QTemporaryDir dir;
    makeThings(dir.path(), 50);
    const QString path = findTableFile(dir.path(), "Things");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    const QString logName = QString("/dev/shm/brindle-rows-%1-%2").arg(st.st_dev, 0, 16).arg(st.st_ino, 0, 16);
    Table t, lane;
    t.open(dir.path(), "Things");
    lane.open(dir.path(), "Things");
    const auto sell = [&](uint32_t r) {
        lane.goTo(r);
        lane.editRow([](Table& row) { row.field("PAD1").setString(QString("sold %1").arg(row.recNo())); });
    };
    {
        KeptValues first({"NAME"});
        first.update(t);
        EXPECT_TRUE(QFile::exists(logName));
        sell(4);
        EXPECT_EQ(first.update(t), 1u);
    }
    EXPECT_FALSE(QFile::exists(logName)) << "the last list removed it";
    KeptValues next({"NAME"});
    next.update(t);
    sell(5);   // the lane held the first list's log: it writes the next one's
    EXPECT_EQ(next.update(t), 1u);
}

// A table last written a while ago, its NAME and CODE kept.
struct KeptThings {
    explicit KeptThings(int rows)
    {
        makeThings(dir.path(), rows);
        path = findTableFile(dir.path(), "Things");
        writtenAWhileAgo(path);
        t.open(dir.path(), "Things");
        v.update(t);
    }
    QTemporaryDir dir;
    QString path;
    Table t;
    KeptValues v{{"NAME", "CODE"}};
};

// A write the log cannot account for (another program's, before a lane's
// logged one) has every row read again.
TEST(KeptValues, AWriteOfAnotherProgramBeforeALanesWriteIsStillSeen)
{
    KeptThings k(300);
    QTemporaryDir& dir = k.dir;
    const QString& path = k.path;
    Table& t = k.t;
    KeptValues& v = k.v;
    writeNameInPlace(t, path, 9, "Renamed");
    EXPECT_EQ(inAnotherLane([&] {
                  Table other;
                  other.open(dir.path(), "Things");
                  other.goTo(3);
                  other.editRow([](Table& row) { row.field("PAD1").setString("sold"); });
              }),
              "done");
    EXPECT_EQ(v.update(t), 300u);
    ASSERT_TRUE(v.changed());
    EXPECT_EQ(*v.changed(), std::vector<uint32_t>{9});
    expectTheRows(v, dir.path());
}

// Regression: another xBase program's write of a row's bytes moves
// neither this program's change mark nor the file's device and inode, so
// the values kept went on as the table's: a renamed row was never found.
TEST(KeptValues, ARowAnotherProgramWroteIsSeenAtTheNextUpdate)
{
    KeptThings k(40);
    QTemporaryDir& dir = k.dir;
    const QString& path = k.path;
    Table& t = k.t;
    KeptValues& v = k.v;
    ASSERT_EQ(v.value(0, 5), "Thing  4");
    ASSERT_TRUE(v.current(t));

    writeNameInPlace(t, path, 5, "Renamed");
    EXPECT_FALSE(v.current(t));
    v.update(t);
    EXPECT_EQ(v.value(0, 5), "Renamed");
    ASSERT_TRUE(v.changed());
    EXPECT_EQ(*v.changed(), std::vector<uint32_t>{5});
    expectTheRows(v, dir.path());
}

// The file system's clock standing in the tick of the file's time, on a
// file system stamping whole seconds or two (a share, FAT) or a coarse
// kernel tick: any write now leaves the time as it is.
struct ClockInTheTick {
    ClockInTheTick()
    {
        brindle::platform::setStampClockProbe([this](const timespec& modified) {
            const int64_t stamp = int64_t(modified.tv_sec) * 1'000'000'000 + modified.tv_nsec;
            return brindle::platform::StampClock{stamp + pastTheTick, 2'000'000'000};
        });
    }
    ~ClockInTheTick() { brindle::platform::setStampClockProbe({}); }
    int64_t pastTheTick = 0;   // set to move the clock on past the tick
};

// Regression: another program's write that keeps the file's size and lands
// in the same tick of the file system's clock as the table's last write
// moved nothing the values are kept by (the mark, the file's time), so the
// renamed row was never seen: values read while the file's time is in its
// tick are read again whole at the next update, until the tick is past.
TEST(KeptValues, ARowAnotherProgramWroteInTheSameTickIsSeenAtTheNextUpdate)
{
    const struct Case {
        const char* what;
        bool laneSold;   // a lane's logged sale just before the values were brought up
    } cases[] = {{"the values' first pass", false}, {"values brought up to a lane's sale", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeptThings kept(300);
        ClockInTheTick clock;
        KeptValues firstPass({"NAME", "CODE"});
        struct {
            QTemporaryDir& dir;
            QString& path;
            Table& t;
            KeptValues& v;
        } k{kept.dir, kept.path, kept.t, c.laneSold ? kept.v : firstPass};
        if (c.laneSold) {
            EXPECT_EQ(inAnotherLane([&] {
                          Table other;
                          other.open(k.dir.path(), "Things");
                          other.goTo(3);
                          other.editRow([](Table& row) { row.field("PAD1").setString("sold"); });
                      }),
                      "done");
            // On coarse stamps the lane's log vouches for nothing.
            EXPECT_EQ(k.v.update(k.t), 300u);
        } else {
            EXPECT_EQ(k.v.update(k.t), 300u);
        }
        EXPECT_FALSE(k.v.current(k.t));
        EXPECT_FALSE(k.v.readsFew(k.t));
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(k.path).constData(), &before), 0);
        writeNameInPlace(k.t, k.path, 9, "Renamed");
        const timespec sameTick[2] = {{0, UTIME_OMIT}, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(k.path).constData(), sameTick, 0), 0);

        EXPECT_EQ(k.v.update(k.t), 300u);
        EXPECT_EQ(k.v.value(0, 9), "Renamed");
        ASSERT_TRUE(k.v.changed());
        EXPECT_EQ(*k.v.changed(), std::vector<uint32_t>{9});
        // Read while the clock still stands in the tick: read whole once
        // more after it, then kept.
        clock.pastTheTick = 3'000'000'000;
        EXPECT_EQ(k.v.update(k.t), 300u);
        EXPECT_TRUE(k.v.current(k.t));
        EXPECT_EQ(k.v.update(k.t), 0u);
        expectTheRows(k.v, k.dir.path());
    }
}

// Another program's write of a row's deleted mark, nothing else.
void markDeletedInPlace(const Table& t, const QString& path, uint32_t recno)
{
    const off_t at = off_t(headerLengthOf(path)) + off_t(recno - 1) * t.structure().recordLength;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "*", 1, at), ssize_t(1));
    ::close(fd);
}

// What another program writes to row 9 of the table at path.
struct OtherProgramsWrite {
    const char* what;
    void (*write)(const Table& t, const QString& path);
};
const OtherProgramsWrite otherProgramsWrites[] = {
    {"a rename", [](const Table& t, const QString& path) { writeNameInPlace(t, path, 9, "Renamed"); }},
    {"a delete", [](const Table& t, const QString& path) { markDeletedInPlace(t, path, 9); }},
};

// Regression: another program's write in the tick of the file's clock that
// a lane's logged write ended in (after that write) leaves the time the log
// ends at: the log accounted for every move of the time, only the lane's
// row was read again, and the other program's row was never seen.
TEST(KeptValues, AnotherProgramsWriteInTheTickOfALanesLoggedWriteIsSeen)
{
    for (const OtherProgramsWrite& c : otherProgramsWrites) {
        SCOPED_TRACE(c.what);
        KeptThings k(300);
        ClockInTheTick clock;
        clock.pastTheTick = 3'000'000'000;   // every pass takes the file's state past its tick
        EXPECT_EQ(inAnotherLane([&] {
                      Table other;
                      other.open(k.dir.path(), "Things");
                      other.goTo(3);
                      other.editRow([](Table& row) { row.field("PAD1").setString("sold"); });
                  }),
                  "done");
        struct stat afterSale {};
        ASSERT_EQ(::stat(QFile::encodeName(k.path).constData(), &afterSale), 0);
        EXPECT_EQ(inAnotherLane([&] {
                      c.write(k.t, k.path);
                      const timespec sameTick[2] = {{0, UTIME_OMIT}, afterSale.st_mtim};
                      if (utimensat(AT_FDCWD, QFile::encodeName(k.path).constData(), sameTick, 0) != 0)
                          throw std::runtime_error("utimensat");
                  }),
                  "done");
        k.v.update(k.t);
        expectTheRows(k.v, k.dir.path());
    }
}

// A lane's write of row 3 as the table writes a row -- the log's stat, the
// row's bytes, the log's entry -- in a process of its own, stopping for the
// test after its stat or after its bytes: it sends `reached`, then waits for
// `goOn`.
pid_t laneWritingRowThree(KeptThings& k, bool stopAfterTheBytes, brindle::testing::Signal& reached,
                          brindle::testing::Signal& goOn)
{
    return brindle::testing::startLane([&k, stopAfterTheBytes, &reached, &goOn] {
        const int fd = ::open(QFile::encodeName(k.path).constData(), O_RDWR);
        if (fd < 0)
            return 1;
        RowLog::Before before = RowLog::before(fd);
        const off_t row3 = off_t(headerLengthOf(k.path)) + off_t(2) * k.t.structure().recordLength
                         + off_t(k.t.structure().fields[size_t(k.t.fieldIndex("PAD1"))].offset);
        if (stopAfterTheBytes && ::pwrite(fd, "sold", 4, row3) != 4)
            return 1;
        reached.send();
        goOn.wait();
        if (!stopAfterTheBytes && ::pwrite(fd, "sold", 4, row3) != 4)
            return 1;
        RowLog::written(fd, before, 3, 1);
        ::close(fd);
        return 0;
    });
}

// Regression: another program's write between a lane's stat of the file
// before its write and the write itself moves the time before the lane's
// write moves it again: the log's entry spans both, and only the lane's row
// was read again.
TEST(KeptValues, AnotherProgramsWriteWithinALanesLoggedWriteIsSeen)
{
    for (const OtherProgramsWrite& c : otherProgramsWrites) {
        SCOPED_TRACE(c.what);
        KeptThings k(300);
        ClockInTheTick clock;
        clock.pastTheTick = 3'000'000'000;
        brindle::testing::Signal statted, written;
        const pid_t lane = laneWritingRowThree(k, false, statted, written);
        ASSERT_TRUE(statted.wait());
        c.write(k.t, k.path);
        written.send();
        ASSERT_EQ(brindle::testing::laneResult(lane), "done");
        k.v.update(k.t);
        expectTheRows(k.v, k.dir.path());
    }
}

// Another program's write just after a lane's logged write, on a file
// system of fine stamps: where the kernel stamps by its coarse clock (the
// write in the tick of the lane's leaves the time as it was) the lane's
// moved time still moves.
TEST(KeptValues, AnotherProgramsWriteJustAfterALanesLoggedWriteIsSeen)
{
    for (const OtherProgramsWrite& c : otherProgramsWrites) {
        SCOPED_TRACE(c.what);
        KeptThings k(300);
        EXPECT_EQ(inAnotherLane([&] {
                      Table other;
                      other.open(k.dir.path(), "Things");
                      other.goTo(3);
                      other.editRow([](Table& row) { row.field("PAD1").setString("sold"); });
                      c.write(k.t, k.path);
                  }),
                  "done");
        k.v.update(k.t);
        expectTheRows(k.v, k.dir.path());
    }
}

// Values brought up to a lane's logged write are settled at once, with the
// clock still in the tick of the write: its stamps move at any later write.
TEST(KeptValues, ValuesBroughtUpToALanesLoggedWriteWaitForNoTick)
{
    KeptThings k(300);
    EXPECT_EQ(inAnotherLane([&] {
                  Table other;
                  other.open(k.dir.path(), "Things");
                  other.goTo(3);
                  other.editRow([](Table& row) { row.field("NAME").setString("Sold"); });
              }),
              "done");
    ClockInTheTick clock;   // the clock stands in the tick from here on
    EXPECT_EQ(k.v.update(k.t), 1u);
    EXPECT_EQ(k.v.value(0, 3), "Sold");
    EXPECT_TRUE(k.v.current(k.t));
    EXPECT_EQ(k.v.update(k.t), 0u);
    writeNameInPlace(k.t, k.path, 9, "Renamed");
    EXPECT_FALSE(k.v.current(k.t));
    k.v.update(k.t);
    expectTheRows(k.v, k.dir.path());
}

} // namespace

// A pass aside (a list that opens reads the values on a thread of its own)
// leaves the next update only what moved since it took the table's state:
// nothing, another lane's rewritten row, an appended row; an update called
// while the pass runs waits for it and reads nothing again.
TEST(KeptValues, APassAsideLeavesTheNextUpdateOnlyWhatMovedSince)
{
    const struct Case {
        const char* what;
        bool awaited;                          // the pass awaited before the step
        std::function<void(Table&)> step;      // another lane's, after the pass
        uint64_t reads;                        // at most
    } cases[] = {
        {"nothing since", true, {}, 0},
        {"updated while the pass runs", false, {}, 0},
        {"a row rewritten", true, [](Table& o) {
             o.goTo(7);
             o.editRow([](Table& row) { row.field("NAME").setString("Seven"); });
         }, 1},
        {"a row appended", true, [](Table& o) { o.appendRow([](Table& row) { row.field("NAME").setString("New"); }); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        makeThings(dir.path(), 2300);
        KeptValues v({"NAME", "CODE"});
        v.updateAside(dir.path(), "Things");
        if (c.awaited) {
            v.awaitAside();
            EXPECT_FALSE(v.readingAside());
        }
        if (c.step)
            EXPECT_EQ(inAnotherLane([&] {
                          Table other;
                          other.open(dir.path(), "Things");
                          c.step(other);
                      }),
                      "done");
        Table t;
        t.open(dir.path(), "Things");
        // (a row appended is counted as the log names it and as it is read on)
        EXPECT_LE(v.update(t), c.reads);
        expectTheRows(v, dir.path());
    }
}

namespace {

// Another program's write of row 9 as a FoxPro program writes a shared
// table: under the row's record lock, tried once (false: refused, nothing
// written).
bool lockedWrite(const OtherProgramsWrite& c, const Table& t, const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    if (fd < 0)
        return false;
    const bool locked = brindle::data::dbf::tryLock(fd, brindle::data::dbf::LockKind::Write,
                                                    brindle::data::dbf::recordLockOffset(9), 1);
    if (locked)
        c.write(t, path);
    ::close(fd);   // (the lock goes with the file)
    return locked;
}

// Regression: on a file system of fine stamps (no stand-in clock, so the
// lane's log vouches for its write), another program's write at a point
// inside a lane's logged write -- after the lane's stat, before or after its
// bytes -- was covered by the lane's entry: only the lane's row was read
// again and the other program's row showed as it was.  The lane holds the
// table's record locks meanwhile: the other program's lock is refused, and
// its write, tried again once the lane is done, is seen.
TEST(KeptValues, AnotherProgramsWriteInsideALanesLoggedWriteOnFineStampsIsSeen)
{
    const struct Point {
        const char* what;
        bool afterTheLanesBytes;
    } points[] = {{"between the lane's stat and its bytes", false}, {"between the lane's bytes and its entry", true}};
    for (const Point& at : points) {
        for (const OtherProgramsWrite& c : otherProgramsWrites) {
            SCOPED_TRACE(std::string(at.what) + ", " + c.what);
            KeptThings k(300);
            brindle::testing::Signal reached, goOn;
            const pid_t lane = laneWritingRowThree(k, at.afterTheLanesBytes, reached, goOn);
            ASSERT_TRUE(reached.wait());
            const bool wroteInside = lockedWrite(c, k.t, k.path);
            goOn.send();
            ASSERT_EQ(brindle::testing::laneResult(lane), "done");
            EXPECT_FALSE(wroteInside) << "the lane holds the table's record locks";
            if (!wroteInside)
                ASSERT_TRUE(lockedWrite(c, k.t, k.path));
            k.v.update(k.t);
            expectTheRows(k.v, k.dir.path());
        }
    }
}

} // namespace

namespace {

// Whether another process can lock record recno of the table file at path
// (tried once, as a FoxPro program's RLOCK()): "free" or "held".
std::string recordLockFree(const QString& path, uint32_t recno)
{
    const std::string result = brindle::testing::laneResult(brindle::testing::startLane([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        if (fd < 0)
            return 2;
        const bool got = dbf::tryLock(fd, dbf::LockKind::Write, dbf::recordLockOffset(recno), 1);
        ::close(fd);
        return got ? 0 : 1;
    }));
    return result == "done" ? "free" : result == "1 failed checks" ? "held" : result;
}

// Regression: a lane's logged write holds the table's record locks but its
// own; were its own taken into the shared hold, their release would let
// them go.  A lane holding a batch of rows appends and commits: the batch's
// locks stay the lane's alone until the commit, and both writes vouch for
// their rows (the reader reads only them).
TEST(KeptValues, ALanesLoggedWritesKeepItsOwnRecordLocksAndVouch)
{
    KeptThings k(300);
    Table w;
    w.open(k.dir.path(), "Things");
    RowBatch batch(w);
    ASSERT_TRUE(batch.hold({1, 10, {3}}));
    w.goTo(3);
    w.edit();
    w.field("NAME").setString("Batched");
    w.post();
    w.appendRow([](Table& row) { row.field("NAME").setString("Appended"); });
    EXPECT_EQ(recordLockFree(k.path, 5), "held") << "the batch's lock, after the logged append";
    EXPECT_EQ(recordLockFree(k.path, 20), "free");
    EXPECT_LE(k.v.update(k.t), 2u);
    batch.commit();
    EXPECT_EQ(recordLockFree(k.path, 5), "free");
    EXPECT_EQ(k.v.update(k.t), 1u);
    EXPECT_EQ(k.v.value(0, 3), "Batched");
    EXPECT_EQ(k.v.value(0, 301), "Appended");
    expectTheRows(k.v, k.dir.path());
}

} // namespace

namespace {

// The values of a 2300-row Things, checked inside a lane (a failed check
// throws: the lane reports it).
void checkTheRowsInALane(const KeptValues& v, const QString& folder)
{
    Table t;
    t.open(folder, "Things");
    t.setShowDeleted(true);
    if (v.count() != t.recordCount())
        throw std::runtime_error("count " + std::to_string(v.count()));
    for (uint32_t r = 1; r <= v.count(); ++r) {
        t.goTo(r);
        const std::string_view name = v.value(0, r);
        if (QString::fromLatin1(name.data(), qsizetype(name.size())) != t.field("NAME").asString())
            throw std::runtime_error("row " + std::to_string(r));
    }
}

// Regression: a lane forked while a pass aside ran had no thread to end it
// yet waited for it (hung), or could hold a lock the thread held at the
// fork; a fork now waits for the pass, so the lane's values are whole.  A
// list closed, or the program quitting, while the pass runs stops it.
TEST(KeptValues, APassAsideEndsBeforeAForkAndStopsWhenClosedOrQuitting)
{
    QTemporaryDir dir;
    makeThings(dir.path(), 2300);
    {
        SCOPED_TRACE("a lane forked while the pass runs");
        KeptValues v({"NAME", "CODE"});
        v.updateAside(dir.path(), "Things");
        EXPECT_EQ(inAnotherLane([&] {
                      if (v.readingAside())
                          throw std::runtime_error("the pass still runs in the lane");
                      Table t;
                      t.open(dir.path(), "Things");
                      if (const uint64_t read = v.update(t); read != 0)
                          throw std::runtime_error("the lane read " + std::to_string(read) + " rows again");
                      checkTheRowsInALane(v, dir.path());
                      KeptValues again({"NAME", "CODE"});   // and its own pass aside runs
                      again.updateAside(dir.path(), "Things");
                      again.awaitAside();
                      checkTheRowsInALane(again, dir.path());
                  }),
                  "done");
        Table t;
        t.open(dir.path(), "Things");
        EXPECT_EQ(v.update(t), 0u);
        expectTheRows(v, dir.path());
    }
    {
        SCOPED_TRACE("closed while the pass runs");
        auto v = std::make_unique<KeptValues>(QStringList{"NAME", "CODE"});
        v->updateAside(dir.path(), "Things");
        v.reset();   // (a pass that went on would write freed memory)
        KeptValues next({"NAME", "CODE"});
        Table t;
        t.open(dir.path(), "Things");
        EXPECT_EQ(next.update(t), 2300u);
        expectTheRows(next, dir.path());
    }
    {
        SCOPED_TRACE("the program quitting while the pass runs");
        EXPECT_EQ(brindle::testing::laneResult(brindle::testing::startLane([&] {
                      static KeptValues* neverClosed = new KeptValues({"NAME", "CODE"});
                      neverClosed->updateAside(dir.path(), "Things");
                      std::exit(0);
                      return 1;
                  })),
                  "done");
    }
}

} // namespace

namespace {

// A step the fork's own preparation runs after the data layer's (a handler
// registered before any pass aside ran runs after theirs).
std::atomic<std::function<void()>*> whileForking{nullptr};
[[maybe_unused]] const int whileForkingRegistered = ::pthread_atfork(
    [] {
        if (std::function<void()>* step = whileForking.load())
            (*step)();
    },
    nullptr, nullptr);

// Regression: a list opening on another thread just as a lane forked (after
// the fork had waited for the passes aside) started a pass the forked lane
// inherited without its thread: the lane waited for it for good, or took
// values it never read as read.  No pass starts while a fork is under way;
// that list's first keystroke reads the values itself.
TEST(KeptValues, AListOpeningOnAnotherThreadAsALaneForksLeavesTheLaneNoPass)
{
    QTemporaryDir dir;
    makeThings(dir.path(), 2300);
    KeptValues earlier({"NAME", "CODE"});   // (the fork's wait is set up by the first pass aside)
    earlier.updateAside(dir.path(), "Things");
    earlier.awaitAside();
    KeptValues opening({"NAME", "CODE"});
    std::function<void()> openOnAnotherThread = [&] {
        std::thread([&] { opening.updateAside(dir.path(), "Things"); }).join();
    };
    whileForking.store(&openOnAnotherThread);
    const pid_t lane = brindle::testing::startLane([&] {
        whileForking.store(nullptr);
        Table t;
        t.open(dir.path(), "Things");
        if (const uint64_t read = opening.update(t); read != 2300)
            throw std::runtime_error("the lane read " + std::to_string(read) + " rows: a pass read the others");
        checkTheRowsInALane(opening, dir.path());
        return 0;
    });
    whileForking.store(nullptr);
    EXPECT_EQ(brindle::testing::laneResult(lane), "done");
    Table t;
    t.open(dir.path(), "Things");
    opening.update(t);
    expectTheRows(opening, dir.path());
}

} // namespace
