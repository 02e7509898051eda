// Rows added in bulk to a table held exclusively: the header on the disk
// counts them (and moves the automatic counter on) once the bulk append
// ends, at a flush, or at close; until then the table reads them itself.  A
// lane killed half way leaves the table as it was, and the next rows take
// the places of the ones it never counted.  A shared table refuses; a table
// with an index writes its header row by row.
#include "CountOnDisk.h"
#include "LaneProcesses.h"
#include "data/BulkAppend.h"
#include "data/DataError.h"
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using namespace brindle::data;
using namespace brindle::testing;

namespace bulk_append_test {

class BulkAppendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createTable(folder, "RSalesDet",
                    {ColumnDef::character("MATCODE", 10), ColumnDef::integer("QTY"), ColumnDef::autoInc("TRANCOUNT")});
        Table t;
        t.open(folder, "RSalesDet");
        add(t, "FIRST", 1);
        path = t.filePath();
    }
    static void add(Table& t, const QString& code, int qty)
    {
        t.append();
        t.field("MATCODE").setString(code);
        t.field("QTY").setInteger(qty);
        t.post();
    }
    // Every row as "code/qty/trancount", in record order.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        Table t;
        t.open(folder, "RSalesDet");
        for (t.first(); !t.eof(); t.next())
            out.push_back((t.field("MATCODE").asString().trimmed() + "/" + QString::number(t.field("QTY").asInteger())
                           + "/" + QString::number(t.field("TRANCOUNT").asInteger()))
                              .toStdString());
        return out;
    }

    QTemporaryDir dir;
    QString folder;
    QString path;
};

TEST_F(BulkAppendTest, TheHeaderCountsTheRowsWhenItEndsAndTheCounterGoesOn)
{
    {
        Table t;
        t.open(folder, "RSalesDet", OpenMode::Exclusive);
        BulkAppend bulk(t);
        for (int i = 1; i <= 3; ++i)
            add(t, QString("BULK%1").arg(i), i * 10);
        // The table has them; the file's header does not count them yet.
        EXPECT_EQ(t.recordCount(), 4u);
        t.goTo(3);
        EXPECT_EQ(t.field("MATCODE").asString().trimmed(), "BULK2");
        EXPECT_EQ(t.field("TRANCOUNT").asInteger(), 3);
        EXPECT_EQ(countOnDisk(path), 1u);
        bulk.finish();
        EXPECT_EQ(countOnDisk(path), 4u);
        // Row by row again afterwards.
        add(t, "AFTER", 5);
        EXPECT_EQ(countOnDisk(path), 5u);
    }
    // A lane appending next takes the counter on from there.
    Table t;
    t.open(folder, "RSalesDet");
    add(t, "SHARED", 6);
    EXPECT_EQ(rows(), (std::vector<std::string>{"FIRST/1/1", "BULK1/10/2", "BULK2/20/3", "BULK3/30/4", "AFTER/5/5",
                                                "SHARED/6/6"}));
}

TEST_F(BulkAppendTest, AFlushOrCloseWritesTheHeaderToo)
{
    Table t;
    t.open(folder, "RSalesDet", OpenMode::Exclusive);
    BulkAppend bulk(t);
    add(t, "A", 1);
    add(t, "B", 2);
    t.flush();
    EXPECT_EQ(countOnDisk(path), 3u);
    add(t, "C", 3);
    EXPECT_EQ(countOnDisk(path), 3u);
    t.close();
    EXPECT_EQ(countOnDisk(path), 4u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"FIRST/1/1", "A/1/2", "B/2/3", "C/3/4"}));
}

TEST_F(BulkAppendTest, ALaneKilledHalfWayLeavesTheTableAsItWas)
{
    // The lane adds rows in bulk and dies before it ends: no destructor,
    // no close, the rows in the file beyond the header's count.
    const pid_t lane = startLane([&] {
        Table t;
        t.open(folder, "RSalesDet", OpenMode::Exclusive);
        BulkAppend bulk(t);
        for (int i = 1; i <= 50; ++i)
            add(t, QString("LOST%1").arg(i), i);
        _exit(countOnDisk(path) == 1 ? 0 : 1);
        return 0;
    });
    ASSERT_EQ(laneResult(lane), "done");
    EXPECT_EQ(rows(), (std::vector<std::string>{"FIRST/1/1"}));
    Table t;
    t.open(folder, "RSalesDet");
    add(t, "NEXT", 2);
    EXPECT_EQ(rows(), (std::vector<std::string>{"FIRST/1/1", "NEXT/2/2"}));
}

// An append that fails half way through a bulk append (the disk refuses
// the row: here the file size limit) leaves the rows before it counted
// once the next one goes in after them.
TEST_F(BulkAppendTest, AFailedAppendKeepsTheRowsBeforeIt)
{
    const pid_t lane = startLane([&] {
        LaneChecks checks;
        Table t;
        t.open(folder, "RSalesDet", OpenMode::Exclusive);
        BulkAppend bulk(t);
        add(t, "KEPT1", 1);
        add(t, "KEPT2", 2);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit was{};
        getrlimit(RLIMIT_FSIZE, &was);
        rlimit tight = was;
        tight.rlim_cur = rlim_t(QFile(path).size());
        setrlimit(RLIMIT_FSIZE, &tight);
        bool refused = false;
        try {
            add(t, "REFUSED", 3);
        } catch (const DataError&) {
            refused = true;
            t.cancel();
        }
        checks.expect(refused, "the row beyond the size limit is refused");
        setrlimit(RLIMIT_FSIZE, &was);
        add(t, "NEXT", 4);
        bulk.finish();
        return checks.failures;
    });
    ASSERT_EQ(laneResult(lane), "done");
    EXPECT_EQ(rows(), (std::vector<std::string>{"FIRST/1/1", "KEPT1/1/2", "KEPT2/2/3", "NEXT/4/4"}));
}

TEST_F(BulkAppendTest, OnlyForATableHeldExclusively)
{
    Table t;
    t.open(folder, "RSalesDet");
    EXPECT_THROW(BulkAppend bulk(t), DataError);
    Table closed;
    EXPECT_THROW(BulkAppend bulk(closed), DataError);
}

TEST_F(BulkAppendTest, ATableWithAnIndexCountsEachRowAsItGoes)
{
    cdx::reindexTable(folder, "RSalesDet", {"MATCODE"});
    Table t;
    t.open(folder, "RSalesDet", OpenMode::Exclusive);
    ASSERT_NE(t.index(), nullptr);
    BulkAppend bulk(t);
    add(t, "INDEXED", 2);
    EXPECT_EQ(countOnDisk(path), 2u);
    bulk.finish();
    t.close();
    EXPECT_EQ(rows(), (std::vector<std::string>{"FIRST/1/1", "INDEXED/2/2"}));
}

} // namespace bulk_append_test
