// Lanes sharing one table, each lane a process of its own: a lane that keeps
// the table open finds the rows others append through seek, locate and tag
// walks (which never spin), shows rows it read ahead as another lane changed
// them, never reads a row half written, and cannot edit a row another lane
// deleted.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TableFiles.h"
#include "data/dbf/TableImpl.h"
#include "LaneProcesses.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace brindle::data;
using namespace brindle::testing;

namespace {

class DbfLanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createTable(folder, "Dockets", {ColumnDef::character("CODE", 10), ColumnDef::integer("SEQ")});
    }
    // Opens the table in the order of its CODE tag.
    void openByCode(Table& t)
    {
        t.open(folder, "Dockets");
        t.setOrder("CODE");
    }
    void add(Table& t, const QString& code, int seq)
    {
        t.append();
        t.field("CODE").setString(code);
        t.field("SEQ").setInteger(seq);
        t.post();
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(DbfLanesTest, ALaneWithTheTableOpenFindsRowsOtherLanesAppendAndItsWalksEnd)
{
    cdx::reindexTable(folder, "Dockets", {"CODE"});
    Table t;
    t.open(folder, "Dockets");
    add(t, "D10", 1);
    add(t, "D20", 2);
    add(t, "D30", 3);
    Signal ready, go;
    const pid_t reader = startLane([&] {
        LaneChecks c;
        Table r;
        openByCode(r);
        r.seek({"D30"});
        ready.send();
        go.wait();
        // The rows below were appended after this lane read the count.
        c.expect(r.seek({"D25"}) && r.field("SEQ").asInteger() == 5, "seek finds an appended row");
        c.expect(r.seek({"D35"}, SeekMode::Nearest) && r.field("CODE").asString() == "D40",
            "a nearest seek lands on an appended row");
        c.expect(r.locate({"SEQ"}, {4}) && r.field("CODE").asString() == "D40", "locate finds an appended row");
        r.seek({"D30"});
        r.next();
        c.expect(!r.eof() && r.field("CODE").asString() == "D40", "the walk from the last row read moves on");
        QStringList forward, back;
        for (r.first(); !r.eof(); r.next())
            forward << r.field("CODE").asString();
        for (r.last(); !r.bof(); r.prior())
            back << r.field("CODE").asString();
        c.expect(forward == QStringList({"D10", "D20", "D25", "D30", "D40"}), "forward walk: " + forward.join(',').toStdString());
        c.expect(back == QStringList({"D40", "D30", "D25", "D20", "D10"}), "backward walk: " + back.join(',').toStdString());
        r.setOrder("");
        c.expect(r.locate({"CODE"}, {"D40"}) && r.recNo() == 4, "a locate in record order finds an appended row");
        return c.failures;
    });
    ASSERT_TRUE(ready.wait());
    add(t, "D40", 4);
    add(t, "D25", 5);
    go.send();
    EXPECT_EQ(laneResult(reader), "done");
}

// While a lane is between writing a row's new key and telling the index,
// the row's bytes no longer give the key the tag holds it under; a lane
// walking the tag then walks past it, once, and on.
TEST_F(DbfLanesTest, ATagWalkMovesOnFromARowWhoseNewKeyTheIndexHasNotHeardOfYet)
{
    cdx::reindexTable(folder, "Dockets", {"CODE"});
    {
        Table t;
        t.open(folder, "Dockets");
        for (int i = 1; i <= 5; ++i)
            add(t, QString("D%1").arg(i * 10), i);
    }
    Signal ready, go;
    const pid_t reader = startLane([&] {
        LaneChecks c;
        Table r;
        openByCode(r);
        r.first();
        ready.send();
        go.wait();
        std::vector<uint32_t> forward, back;
        for (r.first(); !r.eof() && forward.size() < 20; r.next())
            forward.push_back(r.recNo());
        for (r.last(); !r.bof() && back.size() < 20; r.prior())
            back.push_back(r.recNo());
        c.expect(forward == std::vector<uint32_t>({1, 2, 3, 4, 5}), "the forward walk visits every row once");
        c.expect(back == std::vector<uint32_t>({5, 4, 3, 2, 1}), "the backward walk visits every row once");
        return c.failures;
    });
    ASSERT_TRUE(ready.wait());
    Signal written;
    const pid_t writer = startLane([&] {
        Table t;
        t.open(folder, "Dockets");
        t.goTo(4);
        Table::Impl::afterRecordWritten = [&](uint32_t) {
            written.send();
            pause();   // until the test ends this lane
        };
        t.edit();
        t.field("CODE").setString("D15");
        t.post();
        return 0;
    });
    ASSERT_TRUE(written.wait());
    go.send();
    EXPECT_EQ(laneResult(reader), "done");
    kill(writer, SIGKILL);
    EXPECT_EQ(laneResult(writer), "killed by signal 9");
}

TEST_F(DbfLanesTest, ReadRecordReadsARowAnotherLaneAppendedWhole)
{
    Table t;
    t.open(folder, "Dockets");
    add(t, "D10", 1);
    ASSERT_EQ(inAnotherLane([&] {
        Table other;
        other.open(folder, "Dockets");
        add(other, "D20", 2);
    }),
        "done");
    std::vector<uint8_t> row(t.structure().recordLength);
    t.readRecord(2, row.data());
    const int code = t.fieldIndex("CODE");
    const FieldDesc& f = t.structure().fields[size_t(code)];
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(row.data()) + f.offset, 3), "D20");
    EXPECT_EQ(t.recordCount(), 2u);
    EXPECT_THROW(t.readRecord(3, row.data()), DataError);
}

TEST_F(DbfLanesTest, ARowAnotherLaneDeletedCannotBeEdited)
{
    Table t;
    t.open(folder, "Dockets");
    add(t, "D10", 1);
    add(t, "D20", 2);
    add(t, "D30", 3);
    t.goTo(2);
    ASSERT_EQ(inAnotherLane([&] {
        Table other;
        other.open(folder, "Dockets");
        other.goTo(2);
        other.deleteRecord();
    }),
        "done");
    try {
        t.edit();
        FAIL() << "edit of a deleted row went through";
    } catch (const DataError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Record 2"), std::string::npos) << message;
        EXPECT_NE(message.find("Dockets"), std::string::npos) << message;
        EXPECT_NE(message.find("deleted"), std::string::npos) << message;
    }
    EXPECT_EQ(t.state(), TableState::Browse);
    EXPECT_THROW(t.field("CODE").setString("LOST"), DataError);

    // The record lock was let go, and a table that shows deleted rows may
    // still change one it knows to be deleted.
    Table shown;
    shown.open(folder, "Dockets");
    shown.setLockWait(0);
    shown.setShowDeleted(true);
    shown.goTo(2);
    ASSERT_TRUE(shown.isDeleted());
    shown.edit();
    shown.field("CODE").setString("D21");
    shown.post();
    shown.refresh();
    EXPECT_EQ(shown.field("CODE").asString(), "D21");
    EXPECT_TRUE(shown.isDeleted());
}

// Caught: a lane deleting the row it had locked let the lock go before it
// marked the row deleted, so a lane waiting for the row changed it on what it
// read while live (an order line received after its delete had taken its
// outstanding units off on order).
TEST_F(DbfLanesTest, ARowBeingEditedIsDeletedBeforeItsLockIsLetGo)
{
    Table t;
    t.open(folder, "Dockets");
    add(t, "D10", 1);
    add(t, "D20", 2);
    t.goTo(2);
    t.edit();
    Signal waiting;
    const pid_t other = startLane([&] {
        LaneChecks c;
        Table o;
        o.open(folder, "Dockets");
        o.setLockWait(20000);
        o.goTo(2);
        waiting.send();
        try {
            o.edit();
            o.field("SEQ").setInteger(99);
            o.post();
            c.expect(false, "the row was changed after its delete had begun");
        } catch (const DataError& e) {
            c.expect(std::string(e.what()).find("deleted") != std::string::npos, e.what());
        }
        return c.failures;
    });
    waiting.wait();
    // The other lane queues for the row: it holds the row lock's turn.
    const int probe = ::open(dbf::locateTable(folder, "Dockets").dbf.c_str(), O_RDWR);
    ASSERT_GE(probe, 0);
    const off_t turn = dbf::turnOffset(dbf::recordLockOffset(2));
    for (int i = 0; i < 2000 && dbf::tryLock(probe, dbf::LockKind::Read, turn, 1); ++i) {
        dbf::unlock(probe, turn, 1);
        ::usleep(1000);
    }
    const bool queued = !dbf::tryLock(probe, dbf::LockKind::Read, turn, 1);
    ::close(probe);
    ASSERT_TRUE(queued) << "the other lane never waited for the row";
    t.deleteRecord();
    EXPECT_EQ(laneResult(other), "done");
    Table check;
    check.open(folder, "Dockets");
    check.setShowDeleted(true);
    check.goTo(2);
    EXPECT_TRUE(check.isDeleted());
    EXPECT_EQ(check.field("SEQ").asInteger(), 2);
}

TEST_F(DbfLanesTest, RowsReadAheadShowWhatAnotherLaneChangedSince)
{
    Table t;
    t.open(folder, "Dockets");
    for (int i = 1; i <= 50; ++i)
        add(t, QString("D%1").arg(i), i);
    t.first();
    t.next();   // a walk: the rows after this one are read ahead
    ASSERT_EQ(inAnotherLane([&] {
        Table other;
        other.open(folder, "Dockets");
        other.goTo(5);
        other.edit();
        other.field("CODE").setString("CHANGED");
        other.post();
        other.goTo(7);
        other.deleteRecord();
    }),
        "done");
    for (int i = 0; i < 3; ++i)
        t.next();
    ASSERT_EQ(t.recNo(), 5u);
    EXPECT_EQ(t.field("CODE").asString(), "CHANGED");
    t.next();
    t.next();
    EXPECT_EQ(t.recNo(), 8u) << "the row deleted meanwhile is hidden";
}

// A walk that edits its rows one by one keeps reading ahead; rows another
// lane changed before one of those edits still show as changed.
TEST_F(DbfLanesTest, AWalkThatEditsItsRowsShowsItsOwnAndAnotherLanesChanges)
{
    Table t;
    t.open(folder, "Dockets");
    for (int i = 1; i <= 50; ++i)
        add(t, QString("D%1").arg(i), i);
    t.first();
    t.next();   // rows read ahead
    t.edit();
    t.field("SEQ").setInteger(200);
    t.post();   // our own change only: the block stays
    ASSERT_EQ(inAnotherLane([&] {
        Table other;
        other.open(folder, "Dockets");
        other.goTo(5);
        other.edit();
        other.field("CODE").setString("CHANGED");
        other.post();
    }),
        "done");
    t.next();
    t.edit();
    t.field("SEQ").setInteger(300);
    t.post();   // after the other lane's change: the block goes
    t.next();
    t.next();
    ASSERT_EQ(t.recNo(), 5u);
    EXPECT_EQ(t.field("CODE").asString(), "CHANGED");
    t.prior();
    t.prior();
    EXPECT_EQ(t.field("SEQ").asInteger(), 300);
    t.prior();
    EXPECT_EQ(t.field("SEQ").asInteger(), 200);
    for (int i = 0; i < 10; ++i) {   // edits in a row, then the walk on and back
        t.next();
        t.edit();
        t.field("SEQ").setInteger(1000 + i);
        t.post();
    }
    t.next();
    EXPECT_EQ(t.field("SEQ").asInteger(), 13);
    t.prior();
    EXPECT_EQ(t.field("SEQ").asInteger(), 1009);
    Table fresh;
    fresh.open(folder, "Dockets");
    fresh.goTo(5);
    EXPECT_EQ(fresh.field("CODE").asString(), "CHANGED");
    EXPECT_EQ(fresh.field("SEQ").asInteger(), 1002);
}

TEST_F(DbfLanesTest, AReaderNeverSeesARowHalfWrittenAcrossAPageBoundary)
{
    createTable(folder, "Wide", {ColumnDef::character("LEFT", 200), ColumnDef::character("RIGHT", 200)});
    Table t;
    t.open(folder, "Wide");
    const uint32_t length = t.structure().recordLength;
    QFile file(t.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(12);
    const uint32_t headerLength = uint8_t(head[8]) | uint32_t(uint8_t(head[9])) << 8;
    // The first record that starts in the first page and ends in the second.
    uint32_t across = 1;
    while (headerLength + across * length <= 4096)
        ++across;
    ASSERT_LT(headerLength + (across - 1) * length, 4096u);
    for (uint32_t r = 1; r <= across + 2; ++r) {
        t.append();
        t.field("LEFT").setString(QString(200, 'A'));
        t.field("RIGHT").setString(QString(200, 'A'));
        t.post();
    }
    Signal started;
    const pid_t writer = startLane([&] {
        Table w;
        w.open(folder, "Wide");
        w.setLockWait(60000);
        w.goTo(across);
        for (int i = 0;; ++i) {
            const QString pattern(200, i % 2 ? 'A' : 'B');
            w.edit();
            w.field("LEFT").setString(pattern);
            w.field("RIGHT").setString(pattern);
            w.post();
            if (i == 1)
                started.send();
        }
        return 0;
    });
    ASSERT_TRUE(started.wait());
    t.goTo(across);
    int torn = 0, sawA = 0, sawB = 0;
    for (int i = 0; i < 4000; ++i) {
        t.refresh();
        const QString left = t.field("LEFT").asString(), right = t.field("RIGHT").asString();
        const bool whole = left == right && (left == QString(200, 'A') || left == QString(200, 'B'));
        if (!whole)
            ++torn;
        else if (left.front() == 'A')
            ++sawA;
        else
            ++sawB;
    }
    kill(writer, SIGKILL);
    EXPECT_EQ(laneResult(writer), "killed by signal 9");
    EXPECT_EQ(torn, 0);
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
}

} // namespace
