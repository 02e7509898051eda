// Existing rows changed a batch at a time: the batch's rows reach the file
// only at its commit (the table itself reads them as changed meanwhile, the
// index follows keys that change), a batch dropped or cut short by a kill
// writes nothing, another lane's edit of a row in the span waits for the
// batch, and a row another lane keeps locked makes the batch step aside so
// that each row locks itself.
#include "CountOnDisk.h"
#include "LaneProcesses.h"
#include "data/DataError.h"
#include "data/DeletePlan.h"
#include "data/KeptValues.h"
#include "data/dbf/FileIo.h"
#include "data/RowBatch.h"
#include "data/Table.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TableImpl.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>

#include <fcntl.h>

using namespace brindle::data;
using namespace brindle::testing;

namespace row_batch_test {

class RowBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createTable(folder, "Materials", {ColumnDef::character("MATCODE", 10), ColumnDef::integer("QTY")});
        Table t;
        t.open(folder, "Materials");
        for (int i = 1; i <= 10; ++i)
            t.appendRow([&](Table& r) {
                r.field("MATCODE").setString(QStringLiteral("C%1").arg(i));
                r.field("QTY").setInteger(i);
            });
        t.close();
        cdx::reindexTable(folder, "Materials", {"MATCODE"});
    }
    // Every row as another lane reads it from the file: "code/qty", "*" for a deleted row.
    std::vector<std::string> rows()
    {
        Table t;
        t.open(folder, "Materials");
        t.setShowDeleted(true);
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back((t.isDeleted() ? "*" : "") + t.field("MATCODE").asString().toStdString() + "/"
                          + std::to_string(t.field("QTY").asInteger()));
        return out;
    }
    // Rows C11/11 ... up to C<last>/<last> after the ten made.
    void addRowsUpTo(int last)
    {
        Table t;
        t.open(folder, "Materials");
        for (int i = 11; i <= last; ++i)
            t.appendRow([&](Table& r) {
                r.field("MATCODE").setString(QStringLiteral("C%1").arg(i));
                r.field("QTY").setInteger(i);
            });
    }
    static void setQty(Table& t, uint32_t recNo, int qty)
    {
        t.goTo(recNo);
        t.edit();
        t.field("QTY").setInteger(qty);
        t.post();
    }
    QTemporaryDir dir;
    QString folder;
    const std::vector<std::string> asMade = {"C1/1", "C2/2", "C3/3", "C4/4", "C5/5",
                                             "C6/6", "C7/7", "C8/8", "C9/9", "C10/10"};
};

TEST_F(RowBatchTest, ChangedRowsReachTheFileAtCommitWithTheirKeys)
{
    Table t;
    t.open(folder, "Materials");
    RowBatch batch(t);
    ASSERT_TRUE(batch.hold({2, 9, {3, 5, 7}}));
    setQty(t, 3, 30);
    t.goTo(5);
    t.edit();
    t.field("MATCODE").setString("NEW5");
    t.post();
    t.setShowDeleted(true);
    t.goTo(7);
    t.deleteRecord();
    // The table reads its own changes; the file does not have them yet.
    t.goTo(3);
    EXPECT_EQ(t.field("QTY").asInteger(), 30);
    t.goTo(7);
    EXPECT_TRUE(t.isDeleted());
    EXPECT_EQ(rows(), asMade);

    batch.commit();
    EXPECT_EQ(rows(), (std::vector<std::string>{"C1/1", "C2/2", "C3/30", "C4/4", "NEW5/5", "C6/6", "*C7/7", "C8/8",
                                                "C9/9", "C10/10"}));
    Table other;
    other.open(folder, "Materials");
    other.setOrder("MATCODE");
    EXPECT_TRUE(other.seek({"NEW5"}));
    EXPECT_EQ(other.recNo(), 5u);
    EXPECT_FALSE(other.seek({"C5"})) << "the old key left the index";
    EXPECT_TRUE(other.seek({"C3"}));
    EXPECT_EQ(other.recNo(), 3u);
    // The rows are free again: another table edits one at once.
    other.setLockWait(0);
    setQty(other, 4, 40);
    EXPECT_EQ(rows()[3], "C4/40");
}

TEST_F(RowBatchTest, ABatchDroppedOrKilledWritesNothingAndLetsGo)
{
    {
        Table t;
        t.open(folder, "Materials");
        RowBatch batch(t);
        ASSERT_TRUE(batch.hold({1, 10, {1, 10}}));
        setQty(t, 1, 100);
        setQty(t, 10, 1000);
        // dropped: no commit
        EXPECT_EQ(t.recNo(), 10u);
    }
    EXPECT_EQ(rows(), asMade);

    Signal posted;
    const pid_t lane = startLane([&] {
        Table t;
        t.open(folder, "Materials");
        RowBatch batch(t);
        if (!batch.hold({1, 10, {2, 3}}))
            return 1;
        setQty(t, 2, 200);
        setQty(t, 3, 300);
        posted.send();
        for (;;)
            pause();   // killed here
    });
    ASSERT_TRUE(posted.wait());
    ::kill(lane, SIGKILL);
    EXPECT_EQ(laneResult(lane), "killed by signal 9");
    EXPECT_EQ(rows(), asMade);
    Table t;
    t.open(folder, "Materials");
    t.setLockWait(0);
    setQty(t, 2, 22);
    EXPECT_EQ(rows()[1], "C2/22");
}

TEST_F(RowBatchTest, AnotherLanesEditWaitsForTheBatchAndALockedRowMakesItStepAside)
{
    Signal held, tried, committed, editing, done;
    const pid_t lane = startLane([&] {
        Table t;
        t.open(folder, "Materials");
        t.setLockWait(100);
        held.wait();
        int failed = 0;
        try {
            setQty(t, 6, 60);   // in the span the batch holds
            ++failed;
        } catch (const DataError&) {
        }
        tried.send();
        committed.wait();
        setQty(t, 6, 61);   // free once committed
        // Now this lane keeps row 8 in an edit while the other's batch tries.
        t.goTo(8);
        t.edit();
        editing.send();
        done.wait();
        t.cancel();
        return failed;
    });
    Table t;
    t.open(folder, "Materials");
    {
        RowBatch batch(t);
        ASSERT_TRUE(batch.hold({5, 7, {5, 7}}));
        held.send();
        ASSERT_TRUE(tried.wait());
        setQty(t, 5, 50);
        batch.commit();
    }
    committed.send();
    ASSERT_TRUE(editing.wait());
    t.setLockWait(100);
    {
        RowBatch batch(t);
        EXPECT_FALSE(batch.hold({7, 9, {7, 8, 9}})) << "row 8 is kept locked by the other lane";
        setQty(t, 7, 70);   // each row locks itself
        EXPECT_THROW(setQty(t, 8, 80), DataError);
        t.cancel();
        setQty(t, 9, 90);
        batch.commit();   // nothing held: nothing to do
    }
    done.send();
    EXPECT_EQ(laneResult(lane), "done");
    EXPECT_EQ(rows(), (std::vector<std::string>{"C1/1", "C2/2", "C3/3", "C4/4", "C5/50", "C6/61", "C7/70", "C8/8",
                                                "C9/90", "C10/10"}));
}

// Caught: a walk of the same table onto records beside the span read a
// block overlapping it under a shared lock of the same open file, which
// turned the batch's locks into a shared one and let it go after the read;
// another lane then changed a row of the span and the commit wrote over it.
TEST_F(RowBatchTest, TheSpanStaysLockedWhateverTheTableReadsMeanwhile)
{
    addRowsUpTo(40);
    struct Walk {
        const char* what;
        std::function<void(Table&)> walk;
    };
    const std::vector<Walk> walks = {
        {"a walk onto rows 1-14", [](Table& t) { for (t.first(); t.recNo() < 14; t.next()) {} }},
        {"a walk onto rows 26-40", [](Table& t) { for (t.goTo(26); !t.eof(); t.next()) {} }},
        {"a walk back from row 40 to 26", [](Table& t) { for (t.goTo(40); t.recNo() > 26; t.prior()) {} }},
        {"a seek by the index", [](Table& t) { t.setOrder("MATCODE"); t.seek({"C14"}); t.setOrder(""); }},
    };
    int qty = 200;
    for (const Walk& w : walks) {
        Table t;
        t.open(folder, "Materials");
        RowBatch batch(t);
        ASSERT_TRUE(batch.hold({15, 25, {20}})) << w.what;
        setQty(t, 20, ++qty);
        w.walk(t);
        const std::string edit = inAnotherLane([&] {
            Table other;
            other.open(folder, "Materials");
            other.setLockWait(100);
            try {
                setQty(other, 20, 999);
            } catch (const DataError&) {
                _exit(0);   // refused: the batch still holds the row
            }
            _exit(1);
        });
        EXPECT_EQ(edit, "done") << w.what << ": another lane changed a row of the span";
        batch.commit();
        EXPECT_EQ(rows()[19], "C20/" + std::to_string(qty)) << w.what;
    }
}

// Caught: a walk over rows another lane held in a batch waited the short
// wait for a foreign write at every held row (10 ms a row: two seconds for
// two hundred).  The rows read are the rows as they stand in the file.
TEST_F(RowBatchTest, AWalkOverRowsAnotherLaneHoldsInABatchDoesNotWaitARow)
{
    addRowsUpTo(300);
    Signal holding, letGo;
    const pid_t lane = startLane([&] {
        Table t;
        t.open(folder, "Materials");
        RowBatch batch(t);
        RowSpan span{51, 250, {}};
        for (uint32_t r = 51; r <= 250; ++r)
            span.rows.push_back(r);
        if (!batch.hold(span))
            return 1;
        setQty(t, 100, -1);   // kept in the batch: not in the file yet
        holding.send();
        letGo.wait();
        return 0;
    });
    ASSERT_TRUE(holding.wait());
    Table t;
    t.open(folder, "Materials");
    const auto start = std::chrono::steady_clock::now();
    int sum = 0, rows = 0;
    for (t.first(); !t.eof(); t.next(), ++rows)
        sum += int(t.field("QTY").asInteger());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    letGo.send();
    EXPECT_EQ(laneResult(lane), "done");
    EXPECT_EQ(rows, 300);
    EXPECT_EQ(sum, 300 * 301 / 2);
    EXPECT_LT(ms, 1000) << "the walk waited for the batch at its rows";
}

// Rows changed a few records apart are written together with the rows
// between them; another lane waiting to change one of those rows changes it
// after the commit, and keeps its change.
TEST_F(RowBatchTest, ARowBetweenChangedRowsIsWrittenAsReadAndAWaitingLaneKeepsItsChange)
{
    Signal held, waiting;
    const pid_t lane = startLane([&] {
        Table t;
        t.open(folder, "Materials");
        t.setLockWait(20000);
        held.wait();
        t.goTo(4);
        waiting.send();
        t.edit();   // waits for the batch
        t.field("QTY").setInteger(t.field("QTY").asInteger() + 40);
        t.post();
        return 0;
    });
    Table t;
    t.open(folder, "Materials");
    {
        RowBatch batch(t);
        ASSERT_TRUE(batch.hold({2, 9, {3, 5, 6, 9}}));
        held.send();
        ASSERT_TRUE(waiting.wait());
        setQty(t, 3, 30);
        setQty(t, 5, 50);
        setQty(t, 6, 60);
        setQty(t, 9, 90);
        EXPECT_EQ(rows(), asMade);
        batch.commit();
    }
    EXPECT_EQ(laneResult(lane), "done");
    EXPECT_EQ(rows(), (std::vector<std::string>{"C1/1", "C2/2", "C3/30", "C4/44", "C5/50", "C6/60", "C7/7", "C8/8",
                                                "C9/90", "C10/10"}));
}

// A lane killed as the batch's commit writes its first rows: a row whose key
// changes, lying between rows that do not, is written only after its index
// hears of it, so the file never holds its new key without the index.
TEST_F(RowBatchTest, AKeyedRowBetweenChangedRowsIsNotWrittenAheadOfItsIndex)
{
    const pid_t lane = startLane([&] {
        Table t;
        t.open(folder, "Materials");
        RowBatch batch(t);
        if (!batch.hold({2, 9, {3, 4, 5}}))
            return 1;
        setQty(t, 3, 30);
        t.goTo(4);
        t.edit();
        t.field("MATCODE").setString("NEW4");
        t.post();
        setQty(t, 5, 50);
        Table::Impl::afterRecordWritten = [](uint32_t) { ::raise(SIGKILL); };
        batch.commit();
        return 0;
    });
    EXPECT_EQ(laneResult(lane), "killed by signal 9");
    const std::vector<std::string> now = rows();
    EXPECT_EQ(now[3], "C4/4") << "the keyed row was not written before its index step";
    Table other;
    other.open(folder, "Materials");
    other.setOrder("MATCODE");
    EXPECT_TRUE(other.seek({"C4"}));
    EXPECT_EQ(other.recNo(), 4u);
    EXPECT_FALSE(other.seek({"NEW4"}));
}

// Regression: while a reader on this machine kept a log of the table, a
// logged write of the commit (a run of plain rows, or a keyed row) took the
// batch's own record locks into its shared hold and let them go with it:
// the rows written after it were written with no lock of the batch's, and
// another lane could lock and write them between.  The span stays locked
// (refusing even a reader's shared lock) until the commit is done.
TEST_F(RowBatchTest, TheSpanStaysLockedThroughTheCommitWhileAReaderKeepsALog)
{
    Table reader;
    reader.open(folder, "Materials");
    KeptValues kept({"MATCODE"});
    kept.update(reader);
    const QString path = findTableFile(folder, "Materials");
    // Whether another lane gets record recno's lock of that kind at once.
    const auto lockable = [&](uint32_t recno, dbf::LockKind kind) {
        return laneResult(startLane([&] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
            const bool got = fd >= 0 && dbf::tryLock(fd, kind, dbf::recordLockOffset(recno), 1);
            ::close(fd);
            return got ? 0 : 1;
        }));
    };
    const struct Case {
        const char* what;
        uint32_t plainRow;          // its QTY changed (0: none)
        std::vector<uint32_t> keyedRows;   // their MATCODE changed
        size_t probeAtWrite;        // the row written (1-based) after which the rows are tried
        std::vector<uint32_t> probed;
    } cases[] = {
        {"after a run of plain rows, before a keyed row", 3, {4}, 1, {4, 7}},
        {"between two keyed rows", 0, {5, 6}, 2, {6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.open(folder, "Materials");
        RowBatch batch(t);
        ASSERT_TRUE(batch.hold({2, 9, {}}));
        if (c.plainRow)
            setQty(t, c.plainRow, 100);
        for (const uint32_t r : c.keyedRows) {
            t.goTo(r);
            t.edit();
            t.field("MATCODE").setString(QStringLiteral("NEW%1").arg(r));
            t.post();
        }
        size_t writes = 0;
        std::vector<std::string> during;
        Table::Impl::afterRecordWritten = [&](uint32_t) {
            if (++writes == c.probeAtWrite)
                for (const uint32_t r : c.probed)
                    during.push_back(lockable(r, dbf::LockKind::Read));
        };
        batch.commit();
        Table::Impl::afterRecordWritten = nullptr;
        EXPECT_EQ(during, std::vector<std::string>(c.probed.size(), "1 failed checks"))
            << "another lane could lock rows of the span before the commit was done";
        EXPECT_EQ(lockable(c.probed.front(), dbf::LockKind::Write), "done");
        for (const uint32_t r : c.keyedRows)
            EXPECT_EQ(rows()[r - 1], "NEW" + std::to_string(r) + "/" + std::to_string(r));
    }
}

// Appends a batch at a time: other lanes count none of the batch's rows
// until its commit, then all of them with their keys and counters; another
// lane's append waits for the batch; a lane killed part way leaves no row
// counted, and the next append takes the place.
// The rows of a value are deleted a batch at a time, each checked for the
// value on the batch's read: by the tag on the column (MATCODE), and by
// reading the rows (QTY has no tag).
TEST_F(RowBatchTest, TheRowsOfAValueAreDeletedAndNoOther)
{
    {
        Table t;
        t.open(folder, "Materials");
        for (const auto& [r, code, qty] : std::vector<std::tuple<uint32_t, QString, int>>{
                 {2, "K", 42}, {5, "K", 42}, {6, "K2", 420}, {9, "K", 42}}) {
            t.goTo(r);
            t.edit();
            t.field("MATCODE").setString(code);
            t.field("QTY").setInteger(qty);
            t.post();
        }
        t.goTo(3);
        t.edit();
        t.field("QTY").setInteger(42);
        t.post();
        t.goTo(3);
        t.deleteRecord();   // deleted before: left as it is
    }
    Table t;
    t.open(folder, "Materials");
    deleteRowsWithValue(t, "MATCODE", QStringLiteral("K"));
    t.close();
    EXPECT_EQ(rows(), (std::vector<std::string>{"C1/1", "*K/42", "*C3/42", "C4/4", "*K/42", "K2/420", "C7/7", "C8/8",
                                                "*K/42", "C10/10"}));
    t.open(folder, "Materials");
    t.goTo(5);
    t.recall();
    deleteRowsWithValue(t, "QTY", 42);
    t.close();
    EXPECT_EQ(rows(), (std::vector<std::string>{"C1/1", "*K/42", "*C3/42", "C4/4", "*K/42", "K2/420", "C7/7", "C8/8",
                                                "*K/42", "C10/10"}));
    t.open(folder, "Materials");
    EXPECT_FALSE(t.locate({"MATCODE"}, {"K"}));
    EXPECT_TRUE(t.locate({"MATCODE"}, {"K2"}));
}

class AppendBatchTest : public RowBatchTest {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createTable(folder, "StkTake", {ColumnDef::character("MATCODE", 10), ColumnDef::autoInc("LINE")});
        cdx::reindexTable(folder, "StkTake", {"MATCODE"});
    }
    static void add(Table& t, const QString& code)
    {
        t.append();
        t.field("MATCODE").setString(code);
        t.post();
    }
    // Every row as "code/line" as another lane reads it, and the rows a seek of code finds.
    std::vector<std::string> lines()
    {
        Table t;
        t.open(folder, "StkTake");
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.field("MATCODE").asString().toStdString() + "/"
                          + std::to_string(t.field("LINE").asInteger()));
        return out;
    }
    uint32_t seekCode(const QString& code)
    {
        Table t;
        t.open(folder, "StkTake");
        t.setOrder("MATCODE");
        return t.seek({code}) ? t.recNo() : 0;
    }
};

TEST_F(AppendBatchTest, RowsAreCountedAndKeyedAtCommitWhileOtherLanesWait)
{
    Table t;
    t.open(folder, "StkTake");
    add(t, "A");
    Signal opened, held;
    const pid_t waiting = startLane([&] {
        Table other;
        other.open(folder, "StkTake");
        other.setLockWait(50);
        opened.send();
        held.wait();
        other.append();
        other.field("MATCODE").setString("X");
        try {
            other.post();
            return 1;   // the batch holds the header: the append must wait
        } catch (const DataError&) {
            return 0;
        }
    });
    ASSERT_TRUE(opened.wait());
    AppendBatch batch(t);
    ASSERT_TRUE(batch.hold());
    add(t, "B");
    EXPECT_EQ(t.recNo(), 2u);
    add(t, "C");
    EXPECT_EQ(batch.rows(), 2u);
    t.goTo(2);
    EXPECT_EQ(t.field("MATCODE").asString(), "B") << "the table reads its own batch";
    EXPECT_EQ(countOnDisk(t.filePath()), 1u) << "other lanes count none of the batch's rows";
    held.send();
    EXPECT_EQ(laneResult(waiting), "done");

    batch.commit();
    EXPECT_EQ(lines(), (std::vector<std::string>{"A/1", "B/2", "C/3"}));
    EXPECT_EQ(seekCode("C"), 3u);
    Table other;
    other.open(folder, "StkTake");
    other.setLockWait(0);
    add(other, "D");
    EXPECT_EQ(lines().back(), "D/4") << "the counter went on from the batch";
    EXPECT_EQ(seekCode("D"), 4u);
}

TEST_F(AppendBatchTest, ALaneKilledPartWayLeavesNoRowCounted)
{
    {
        Table t;
        t.open(folder, "StkTake");
        add(t, "A");
    }
    Signal posted;
    const pid_t lane = startLane([&] {
        Table t;
        t.open(folder, "StkTake");
        AppendBatch batch(t);
        if (!batch.hold())
            return 1;
        for (int i = 0; i < 50; ++i)
            add(t, QStringLiteral("K%1").arg(i));
        posted.send();
        for (;;)
            pause();   // killed here
    });
    ASSERT_TRUE(posted.wait());
    ::kill(lane, SIGKILL);
    EXPECT_EQ(laneResult(lane), "killed by signal 9");
    EXPECT_EQ(lines(), (std::vector<std::string>{"A/1"}));
    EXPECT_EQ(seekCode("K0"), 0u);
    Table t;
    t.open(folder, "StkTake");
    t.setLockWait(0);
    add(t, "B");
    EXPECT_EQ(lines(), (std::vector<std::string>{"A/1", "B/2"}));
    EXPECT_EQ(seekCode("B"), 2u);
    {
        AppendBatch dropped(t);
        ASSERT_TRUE(dropped.hold());
        add(t, "GONE");
    }
    EXPECT_EQ(t.recordCount(), 2u) << "a dropped batch counts nothing";
    add(t, "C");
    EXPECT_EQ(lines(), (std::vector<std::string>{"A/1", "B/2", "C/3"}));
}

// The keys of a batch go into each tag sorted, a leaf at a time: a lane
// killed while the index takes them leaves its rows counted, and the next
// lane to open the table finds every one of them in every tag; a row another
// lane adds afterwards is kept and keyed too.
TEST_F(AppendBatchTest, ALaneKilledWhileTheBatchIsKeyedLeavesEveryRowKeyedAtTheNextOpen)
{
    cdx::reindexTable(folder, "StkTake", {"MATCODE", "LINE"});
    {
        Table t;
        t.open(folder, "StkTake");
        add(t, "A");
    }
    const int batchRows = 300;   // keys over many leaves of each tag
    const pid_t lane = startLane([&] {
        Table t;
        t.open(folder, "StkTake");
        AppendBatch batch(t);
        if (!batch.hold())
            return 1;
        for (int i = 0; i < batchRows; ++i)
            add(t, QStringLiteral("K%1").arg((i * 7919) % batchRows));
        cdx::CdxFile::midCommit = [] { ::raise(SIGKILL); };   // inside the index's commit
        batch.commit();
        return 2;
    });
    EXPECT_EQ(laneResult(lane), "killed by signal 9");
    Table t;
    t.open(folder, "StkTake");
    t.setLockWait(0);
    add(t, "B");
    const std::vector<std::string> all = lines();
    ASSERT_EQ(all.size(), size_t(batchRows) + 2);
    EXPECT_EQ(all.front(), "A/1");
    EXPECT_EQ(all.back(), "B/" + std::to_string(batchRows + 2));
    for (int i = 0; i < batchRows; ++i)
        ASSERT_EQ(seekCode(QStringLiteral("K%1").arg((i * 7919) % batchRows)), uint32_t(i + 2)) << i;
    EXPECT_EQ(seekCode("B"), uint32_t(batchRows + 2));
    t.setOrder("LINE");
    std::vector<qint64> byLine;
    for (t.first(); !t.eof(); t.next())
        byLine.push_back(t.field("LINE").asInteger());
    ASSERT_EQ(byLine.size(), size_t(batchRows) + 2);
    EXPECT_TRUE(std::is_sorted(byLine.begin(), byLine.end()));
    EXPECT_EQ(byLine.back(), batchRows + 2);
}

TEST(RowBatchSpans, NeighbouringRowsShareASpanOfAtMostTheMostRecords)
{
    struct Case {
        std::vector<uint32_t> rows;
        uint32_t most;
        std::vector<std::pair<uint32_t, uint32_t>> spans;   // first, last
        std::vector<size_t> rowsPerSpan;
    };
    const std::vector<Case> cases = {
        {{}, 512, {}, {}},
        {{4}, 512, {{4, 4}}, {1}},
        {{1, 2, 3, 600, 601, 1200}, 512, {{1, 3}, {600, 601}, {1200, 1200}}, {3, 2, 1}},
        {{1, 512, 513}, 512, {{1, 512}, {513, 513}}, {2, 1}},
        {{10, 11, 12, 13, 14}, 2, {{10, 11}, {12, 13}, {14, 14}}, {2, 2, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<RowSpan> got = RowBatch::spans(c.rows, c.most);
        ASSERT_EQ(got.size(), c.spans.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.spans[i].first);
            EXPECT_EQ(got[i].last, c.spans[i].second);
            EXPECT_EQ(got[i].rows.size(), c.rowsPerSpan[i]);
        }
    }
}

} // namespace row_batch_test
