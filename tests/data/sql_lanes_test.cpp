// Query results while other lanes (processes of their own) write the table:
// a live result shows a row as the table now holds it, whatever its size,
// and no row a query reads is ever half written.
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TableImpl.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"

#include "LaneProcesses.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <vector>

using namespace brindle::data;
using namespace brindle::data::sql;
using namespace brindle::testing;

namespace {

// Another lane sets the CODE of record recno.
void changeInAnotherLane(const QString& folder, uint32_t recno, const QString& code)
{
    ASSERT_EQ(inAnotherLane([&] {
        Table t;
        t.open(folder, "Dockets");
        t.goTo(recno);
        t.edit();
        t.field("CODE").setString(code);
        t.post();
    }),
        "done");
}

// A result small enough to keep its values, and one too large to.
class SqlLiveResultTest : public ::testing::TestWithParam<int> {};

TEST_P(SqlLiveResultTest, ShowsARowAsAnotherLaneLastChangedIt)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    createTable(folder, "Dockets", {ColumnDef::character("CODE", 10), ColumnDef::integer("SEQ")});
    {
        Table t;
        t.open(folder, "Dockets", OpenMode::Exclusive);
        for (int i = 1; i <= GetParam(); ++i) {
            t.append();
            t.field("CODE").setString(QString("D%1").arg(i));
            t.field("SEQ").setInteger(i);
            t.post();
        }
    }
    cdx::reindexTable(folder, "Dockets", {"CODE"});
    Connection db(folder);
    Query q(db);
    q.setSql("SELECT * FROM DOCKETS");
    q.open();
    ASSERT_TRUE(q.isLive());
    ASSERT_EQ(q.rowCount(), GetParam());
    q.next();
    ASSERT_EQ(q.recNo(), 2u);
    EXPECT_EQ(q.field("CODE").asString(), "D2");

    changeInAnotherLane(folder, 2, "CHANGED");
    changeInAnotherLane(folder, 3, "LATER");
    EXPECT_EQ(q.field("CODE").asString(), "D2") << "the fields of the row the result is on belong together";
    q.next();
    EXPECT_EQ(q.field("CODE").asString(), "LATER") << "a row the result moves to";
    q.prior();
    EXPECT_EQ(q.field("CODE").asString(), "CHANGED") << "the row it was on, when it comes back";
    EXPECT_EQ(q.field("SEQ").asInteger(), 2);

    changeInAnotherLane(folder, 2, "AGAIN");
    QStringList walk;
    for (q.first(); !q.eof() && walk.size() < 3; q.next())
        walk << q.field("CODE").asString();
    EXPECT_EQ(walk, (QStringList{"D1", "AGAIN", "LATER"})) << "a row read again once already";
    changeInAnotherLane(folder, 3, "LAST");
    EXPECT_TRUE(q.locate({"CODE"}, {"LAST"}));
    EXPECT_EQ(q.recNo(), 3u);

    // A row the query itself changed shows what it wrote.
    q.edit();
    q.field("CODE").setString("OURS");
    q.post();
    EXPECT_EQ(q.field("CODE").asString(), "OURS");
    q.first();
    EXPECT_EQ(q.field("CODE").asString(), "D1");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SqlLiveResultTest, ::testing::Values(3, 2100));

// A writer lane rewrites one row with two whole patterns in turn; the row
// starts in one page of the file and ends in the next, where a read that
// does not respect the row's lock catches half of each.  Read through the tag of its key (together
// with the rows beside it that share the key) and from a live result that
// keeps its values.
TEST(SqlLanesTest, AQueryNeverSeesARowHalfWritten)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    createTable(folder, "Wide", {ColumnDef::character("KEY", 10), ColumnDef::character("LEFT", 200),
                                    ColumnDef::character("RIGHT", 200)});
    uint32_t across = 1;
    {
        Table t;
        t.open(folder, "Wide", OpenMode::Exclusive);
        const uint32_t length = t.structure().recordLength;
        QFile file(t.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(12);
        const uint32_t headerLength = uint8_t(head[8]) | uint32_t(uint8_t(head[9])) << 8;
        while (headerLength + across * length <= 4096)
            ++across;
        ASSERT_LT(headerLength + (across - 1) * length, 4096u);
        for (uint32_t r = 1; r <= 200; ++r) {
            t.append();
            t.field("KEY").setString(r + 1 >= across && r <= across + 1 ? QString("RUN") : QString("K%1").arg(r));
            t.field("LEFT").setString(QString(200, 'A'));
            t.field("RIGHT").setString(QString(200, 'A'));
            t.post();
        }
    }
    cdx::reindexTable(folder, "Wide", {"KEY"});

    // The writer writes as another FoxPro program does, under the row's
    // record lock alone, and raises the change mark as a lane of ours does.
    Signal started;
    const pid_t writer = startLane([&] {
        Table w;
        w.open(folder, "Wide");
        Table::Impl& impl = TableInternals::of(w);
        const RecordLayout& layout = w.structure();
        std::vector<uint8_t> row(layout.recordLength);
        w.readRecord(across, row.data());
        for (int i = 0;; ++i) {
            for (const char* name : {"LEFT", "RIGHT"}) {
                const FieldDesc& f = layout.fields[size_t(w.fieldIndex(name))];
                std::memset(row.data() + f.offset, i % 2 ? 'A' : 'B', f.length);
            }
            if (!dbf::lockWithin(impl.fd, dbf::LockKind::Write, dbf::recordLockOffset(across), 1, 60000))
                return 1;
            dbf::writeAt(impl.fd, row.data(), row.size(), impl.recordOffset(across), impl.files.dbf);
            dbf::unlock(impl.fd, dbf::recordLockOffset(across), 1);
            impl.raiseChangeMark();
            if (i == 1)
                started.send();
        }
        return 0;
    });
    ASSERT_TRUE(started.wait());

    Connection db(folder);
    Query keyed(db);
    keyed.setSql("SELECT * FROM WIDE WHERE KEY = :k");
    keyed.setParam("k", "RUN");
    Query held(db);
    held.setSql("SELECT * FROM WIDE");
    held.open();
    ASSERT_TRUE(held.isLive());
    int torn = 0, tornHeld = 0, sawA = 0, sawB = 0, runs = 0;
    auto whole = [](const QString& left, const QString& right) {
        return left == right && (left == QString(200, 'A') || left == QString(200, 'B'));
    };
    for (int i = 0; i < 1500; ++i) {
        keyed.open();
        if (keyed.rowCount() == 3)
            ++runs;
        for (keyed.first(); !keyed.eof(); keyed.next()) {
            const QString left = keyed.field("LEFT").asString(), right = keyed.field("RIGHT").asString();
            if (!whole(left, right))
                ++torn;
            else if (keyed.recNo() == across)
                ++(left.front() == 'A' ? sawA : sawB);
        }
        ASSERT_TRUE(held.locate({"KEY"}, {"RUN"}));
        held.next();
        ASSERT_EQ(held.recNo(), across);
        if (!whole(held.field("LEFT").asString(), held.field("RIGHT").asString()))
            ++tornHeld;
    }
    kill(writer, SIGKILL);
    EXPECT_EQ(laneResult(writer), "killed by signal 9");
    EXPECT_EQ(torn, 0) << "through the tag";
    EXPECT_EQ(tornHeld, 0) << "kept by a live result";
    EXPECT_EQ(runs, 1500) << "the three rows of the key were found every time";
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
}

} // namespace
