// The compound index as several lanes meet it: rows a killed appender left
// without keys are keyed by the next lane, a change killed half way through
// the index file is rebuilt in place, the index lock gives up after the
// table's lock wait, text ranges and exact seeks take the whole key, search
// text is encoded in the table's code page, and an index holding two tags
// of one name is refused until a re-index rebuilds it.
#include "data/DataError.h"
#include "data/RowBatch.h"
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TableImpl.h"
#include "fuzz/FuzzTargets.h"
#include "support/DataFixture.h"
#include "LaneProcesses.h"
#include "TagChecks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle::data;
using namespace brindle::data::cdx;
using brindle::testing::laneResult;
using brindle::testing::Signal;
using brindle::testing::startLane;

namespace {

// The warnings the data layer logs while a test runs.
QStringList g_logged;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) { g_logged << text; }

class CdxLanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createTable(folder, "Materials",
                    {ColumnDef::character("MATCODE", 10), ColumnDef::character("MATDESC", 20),
                     ColumnDef::numeric("PRICE", 10, 2)});
        reindexTable(folder, "Materials", {"MATCODE", "PRICE"});
        g_logged.clear();
        previousHandler = qInstallMessageHandler(keepMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        CdxTableIndex::beforeAppendKeys = nullptr;
        CdxFile::midCommit = nullptr;
        Table::Impl::afterRecordWritten = nullptr;
    }

    static void add(Table& t, const QString& code, double price = 1.0)
    {
        t.append();
        t.field("MATCODE").setString(code);
        t.field("MATDESC").setString("row " + code);
        t.field("PRICE").setFloat(price);
        t.post();
    }

    // Opens the table and adds rows K00, K01 ... priced 0, 1 ...
    void openWithRows(Table& t, int rows)
    {
        t.open(folder, "Materials");
        for (int i = 0; i < rows; ++i)
            add(t, QString("K%1").arg(i, 2, 10, QChar('0')), i);
    }

    // A lane that appends a row of code and is killed after the row is in
    // the table (and counted) but before its keys are in the index.
    void appendInLaneKilledBeforeItsKeys(const QString& code)
    {
        inKilledLane([this, code] {
            Table t;
            t.open(folder, "Materials");
            CdxTableIndex::beforeAppendKeys = [](uint32_t) { ::raise(SIGKILL); };
            add(t, code);
        });
    }

    static QStringList walk(Table& t)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.field("MATCODE").asString();
        return out;
    }

    std::string cdxPath() const { return indexPathFor(findTableFile(folder, "Materials").toStdString()); }

    // Runs change in a child lane that is killed at the point a hook marks;
    // the test fails when the child ends any other way.
    static void inKilledLane(const std::function<void()>& change)
    {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                change();
            } catch (...) {
            }
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the lane was not killed";
    }

    static bool logged(const QString& words)
    {
        return std::any_of(g_logged.begin(), g_logged.end(), [&](const QString& m) { return m.contains(words); });
    }

    QTemporaryDir dir;
    QString folder;
    QtMessageHandler previousHandler = nullptr;
};

} // namespace

// ------------------------------------------------------------------ killed lanes

// A lane killed after its new row is in the table (and counted) but before
// the row's keys are in the index.  Whoever next takes the index lock to
// write, or opens the table, keys the row and logs that it did: the row is
// found by seek, by a tag walk and by a locate that asks the tag.
TEST_F(CdxLanesTest, ARowWhoseAppenderDiedBeforeItsKeysIsKeyedByTheNextLane)
{
    struct Case {
        const char* name;
        bool openLaneAppends;   // else a new lane opens the table
    };
    for (const Case c : {Case{"a lane open all along appends", true}, Case{"a new lane opens", false}}) {
        SCOPED_TRACE(c.name);
        zap(folder, "Materials");
        g_logged.clear();
        Table open;
        openWithRows(open, 5);
        appendInLaneKilledBeforeItsKeys("DEAD");
        if (c.openLaneAppends)
            add(open, "AFTER");
        Table t;
        t.open(folder, "Materials");
        EXPECT_TRUE(logged("lacked records 6 to 6")) << g_logged.join("\n").toStdString();
        ASSERT_TRUE(t.locate({"MATCODE"}, {"DEAD"}));
        EXPECT_EQ(t.recNo(), 6u);
        t.setOrder("MATCODE");
        ASSERT_TRUE(t.seek({"DEAD"}));
        EXPECT_EQ(t.recNo(), 6u);
        EXPECT_TRUE(walk(t).contains("DEAD"));
        EXPECT_EQ(walk(t).size(), c.openLaneAppends ? 7 : 6);
        t.close();
        open.close();
        brindle::testing::expectTagsMatchRecords(folder, "Materials");
    }
}

// A batch of appends keys such rows when it takes the header lock, so the
// rows a look-up under its lock asks the tag for include them.
TEST_F(CdxLanesTest, ABatchOfAppendsKeysARowWhoseAppenderDiedBeforeItsKeys)
{
    Table open;
    openWithRows(open, 5);
    appendInLaneKilledBeforeItsKeys("DEAD");
    AppendBatch batch(open);
    ASSERT_TRUE(batch.hold());
    const std::optional<std::vector<uint32_t>> rows = open.index()->recordsWithKey("MATCODE", QString("DEAD"), false);
    batch.commit();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, std::vector<uint32_t>{6});
}

// A lane killed while it writes the pages of an index change leaves the file
// marked half written.  The next lane that looks (here one that was open all
// along) rebuilds every tag in place from the table, with the other lanes
// still open, and goes on.
TEST_F(CdxLanesTest, AnIndexChangeKilledHalfWayIsRebuiltInPlaceByTheNextLane)
{
    Table reader;
    openWithRows(reader, 40);
    reader.setOrder("MATCODE");
    inKilledLane([this] {
        Table t;
        t.open(folder, "Materials");
        t.goTo(7);
        t.edit();
        t.field("MATCODE").setString("CHANGED");
        t.field("PRICE").setFloat(99);
        CdxFile::midCommit = [] { ::raise(SIGKILL); };
        t.post();
    });
    {
        std::ifstream f(cdxPath(), std::ios::binary);
        f.seekg(0x104);
        ASSERT_EQ(f.get(), 1) << "the kill did not leave the file half written";
    }
    ASSERT_TRUE(reader.seek({"CHANGED"}));
    EXPECT_EQ(reader.recNo(), 7u);
    EXPECT_FALSE(reader.seek({"K06"}));
    EXPECT_TRUE(logged("rebuilt")) << g_logged.join("\n").toStdString();
    add(reader, "NEW", 5);
    EXPECT_EQ(walk(reader).size(), 41);
    reader.close();
    brindle::testing::expectTagsMatchRecords(folder, "Materials");
}

// A pack builds the tags again from the rows it kept; the index it finds
// beside the smaller table is not a power cut's damage and is not reported
// as one.
TEST_F(CdxLanesTest, APackBuildsTheTagsWithoutReportingDamage)
{
    {
        Table t;
        openWithRows(t, 3);
        t.goTo(2);
        t.deleteRecord();
    }
    pack(folder, "Materials");
    EXPECT_FALSE(logged("power cut")) << g_logged.join("\n").toStdString();
    Table t;
    t.open(folder, "Materials");
    EXPECT_EQ(t.recordCount(), 2u);
    t.setOrder("MATCODE");
    EXPECT_FALSE(t.seek({"K01"}));
    EXPECT_TRUE(t.seek({"K02"}));
    EXPECT_EQ(t.recNo(), 2u);
    t.close();
    brindle::testing::expectTagsMatchRecords(folder, "Materials");
}

// A batch of appends whose keys go into the index page by page, killed
// part way through writing those pages, while another lane changed a key
// of a row of its own meanwhile: the batch's rows stand whole (they were
// counted before their keys), the next lane rebuilds the half written index
// from the table, and every row of the batch and the other lane's change
// are found by their keys.
TEST_F(CdxLanesTest, ABatchOfAppendsKilledHalfWayThroughItsKeysLeavesEveryRowKeyedAndKeepsAnotherLanesChange)
{
    Table reader;
    openWithRows(reader, 40);
    reader.setOrder("MATCODE");
    constexpr int kRows = 200;
    // Codes that fall before, among and after the rows there, out of order.
    const auto codeOf = [](int i) {
        const int n = (i * 37) % kRows;
        return n % 3 == 0 ? QString("A%1").arg(n, 3, 10, QChar('0')) : QString("K%1x").arg(n, 3, 10, QChar('0'));
    };
    Signal appended, changed;
    const pid_t lane = startLane([&] {
        Table t;
        t.open(folder, "Materials");
        AppendBatch batch(t);
        if (!batch.hold())
            return 1;
        for (int i = 0; i < kRows; ++i)
            add(t, codeOf(i), i);
        appended.send();
        if (!changed.wait())
            return 1;
        int pages = 0;
        CdxFile::midCommit = [&] {
            if (++pages == 3)
                ::raise(SIGKILL);
        };
        batch.commit();
        return 0;
    });
    ASSERT_TRUE(appended.wait());
    reader.goTo(7);   // K06, not in the batch's span
    reader.edit();
    reader.field("MATCODE").setString("CHANGED");
    reader.post();
    changed.send();
    EXPECT_EQ(laneResult(lane), "killed by signal 9");
    {
        std::ifstream f(cdxPath(), std::ios::binary);
        f.seekg(0x104);
        ASSERT_EQ(f.get(), 1) << "the kill did not leave the index half written";
    }
    Table t;
    t.open(folder, "Materials");
    t.setOrder("MATCODE");
    for (int i = 0; i < kRows; ++i) {
        ASSERT_TRUE(t.seek({codeOf(i)})) << codeOf(i).toStdString();
        EXPECT_EQ(t.recNo(), uint32_t(41 + i));
    }
    ASSERT_TRUE(t.seek({"CHANGED"}));
    EXPECT_EQ(t.recNo(), 7u);
    EXPECT_FALSE(t.seek({"K06"}));
    EXPECT_TRUE(logged("rebuilt")) << g_logged.join("\n").toStdString();
    add(reader, "NEW", 5);
    EXPECT_EQ(walk(t).size(), 40 + kRows + 1);
    t.close();
    reader.close();
    brindle::testing::expectTagsMatchRecords(folder, "Materials");
}

// A live lane's change that straddles such a rebuild: the rebuild took the
// record's new bytes, so the old key the lane then removes is gone already,
// which is no damage.
TEST_F(CdxLanesTest, ALiveChangeAcrossAnInPlaceRebuildIsNoDamage)
{
    Table a;
    openWithRows(a, 10);
    bool inside = false;
    Table::Impl::afterRecordWritten = [&](uint32_t) {
        if (inside)
            return;
        inside = true;
        {
            // Meanwhile another lane died half way through an index change.
            std::fstream f(cdxPath(), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(0x104);
            f.put(1);
        }
        Table c;
        ASSERT_NO_THROW(c.open(folder, "Materials"));
        c.setOrder("MATCODE");
        EXPECT_TRUE(c.seek({"A3"}));   // rebuilt from the record as it is now
    };
    a.goTo(4);
    a.edit();
    a.field("MATCODE").setString("A3");
    EXPECT_NO_THROW(a.post());
    EXPECT_TRUE(inside);
    Table::Impl::afterRecordWritten = nullptr;
    a.close();
    brindle::testing::expectTagsMatchRecords(folder, "Materials");
}

// ------------------------------------------------------------------ lock wait

TEST_F(CdxLanesTest, TheIndexLockGivesUpAfterTheTablesLockWait)
{
    Table t;
    t.open(folder, "Materials");
    add(t, "A");
    t.setOrder("MATCODE");
    t.setLockWait(50);
    Table other;
    other.open(folder, "Materials");
    auto* ix = dynamic_cast<CdxTableIndex*>(other.index());
    ASSERT_NE(ix, nullptr);
    auto expectLocked = [](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "no error while another lane holds the index";
        } catch (const DataError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("Materials"), std::string::npos) << m;
            EXPECT_NE(m.find("is locked by another lane"), std::string::npos) << m;
        }
    };
    {
        CdxFile::WriteTxn held(ix->file());   // another lane in the middle of an index change
        expectLocked([&] { t.seek({"A"}); });
        t.append();
        t.field("MATCODE").setString("B");
        expectLocked([&] { t.post(); });
        t.cancel();
    }
    t.refresh();
    EXPECT_EQ(t.recordCount(), 1u);   // the refused row was not stored
    add(t, "B");
    EXPECT_EQ(walk(t), QStringList({"A", "B"}));
}

// ------------------------------------------------------------------ reads without the lock

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes bytes over the file in place, as a copy of another file over it
// does: the same inode, truncated and written again.
void writeOver(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

// A seek made again while nothing changed reads no page and takes no lock;
// another lane's change in between moves the header, and the seek after it
// finds the row that lane added.
TEST_F(CdxLanesTest, ASeekAnsweredWithoutTheLockSeesAnotherLanesChange)
{
    Table t;
    t.open(folder, "Materials");
    add(t, "A");
    t.setOrder("MATCODE");
    auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
    ASSERT_NE(ix, nullptr);
    EXPECT_FALSE(t.seek({"B"}));
    const uint64_t quietBefore = ix->file().quietReads();
    EXPECT_FALSE(t.seek({"B"}));
    EXPECT_TRUE(t.seek({"A"}));
    EXPECT_GT(ix->file().quietReads(), quietBefore);   // answered from the pages read before
    ASSERT_EQ(brindle::testing::inAnotherLane([this] {
                  Table other;
                  other.open(folder, "Materials");
                  add(other, "B");
              }),
              "done");
    ASSERT_TRUE(t.seek({"B"}));
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_EQ(walk(t), QStringList({"A", "B"}));
}

// Regression: an index file copied over (or cut short) while a lane keeps
// the answer of a seek from its pages gives the answer of the file as it is
// now, or an error, and never a signal.
TEST_F(CdxLanesTest, AnIndexCopiedOverWhileALaneKeepsASeeksAnswerGivesTheFreshAnswer)
{
    Table t;
    t.open(folder, "Materials");
    add(t, "A");
    add(t, "B");
    const std::string keyedAB = fileBytes(cdxPath());
    t.goTo(2);
    t.editRow([](Table& row) { row.field("MATCODE").setString("C"); });
    t.setOrder("MATCODE");
    ASSERT_TRUE(t.seek({"C"}));
    ASSERT_TRUE(t.seek({"C"}));   // the answer kept, from the pages read
    EXPECT_EQ(t.recNo(), 2u);
    writeOver(cdxPath(), keyedAB);   // an index of A and B, with no key C
    EXPECT_FALSE(t.seek({"C"}));
    ASSERT_TRUE(t.seek({"A"}));
    EXPECT_EQ(t.recNo(), 1u);
    ASSERT_EQ(::truncate(cdxPath().c_str(), 0), 0);
    EXPECT_THROW(t.seek({"A"}), DataError);
}

// Another lane empties the index file under a lane that has the table
// open.  That lane's next row is refused with the re-index remedy and puts
// nothing into the empty file; the table's rows stay as they were; a
// re-index builds every tag, and the table is read and added to by its
// keys again.
TEST_F(CdxLanesTest, AnIndexEmptiedByAnotherLaneIsNotWrittenUntilAReindex)
{
    Table t;
    t.open(folder, "Materials");
    add(t, "B", 2);
    add(t, "A", 1);
    t.setOrder("MATCODE");
    ASSERT_TRUE(t.seek({"B"}));
    ASSERT_EQ(brindle::testing::inAnotherLane([this] {
                  if (::truncate(cdxPath().c_str(), 0) != 0)
                      throw DataError("cannot empty the index");
              }),
              "done");
    try {
        add(t, "C", 3);
        ADD_FAILURE() << "a row was keyed into an emptied index";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("re-index"), std::string::npos) << e.what();
        t.cancel();
    }
    EXPECT_EQ(fileBytes(cdxPath()).size(), 0u);
    const uint32_t rows = t.recordCount();
    ASSERT_GE(rows, 2u);
    t.setOrder("");
    QStringList stored;
    for (uint32_t r = 1; r <= rows; ++r) {
        t.goTo(r);
        stored << t.field("MATCODE").asString();
    }
    EXPECT_EQ(stored.mid(0, 2), QStringList({"B", "A"}));
    t.close();   // (a re-index has the table to itself)
    reindexTable(folder, "Materials", {"MATCODE", "PRICE"});
    stored.sort();
    {
        Table fresh;
        fresh.open(folder, "Materials");
        fresh.setOrder("MATCODE");
        EXPECT_EQ(walk(fresh), stored);
        fresh.setOrder("PRICE");
        ASSERT_TRUE(fresh.seek({2.0}));
        EXPECT_EQ(fresh.field("MATCODE").asString(), "B");
    }
    t.open(folder, "Materials");
    t.setOrder("MATCODE");
    ASSERT_TRUE(t.seek({"A"}));
    EXPECT_EQ(t.recNo(), 2u);
    add(t, "D", 4);
    stored << "D";
    Table fresh;
    fresh.open(folder, "Materials");
    fresh.setOrder("MATCODE");
    EXPECT_EQ(walk(fresh), stored);
    fresh.setOrder("PRICE");
    ASSERT_TRUE(fresh.seek({4.0}));
    EXPECT_EQ(fresh.field("MATCODE").asString(), "D");
}

// A flush syncs the index only between two lanes' changes: synced beside a
// change, the disk could keep the header of the change before it with some
// of this change's pages (a tag short of keys after a power cut, and whole
// by every count).  While another lane is in the middle of an index change
// the flush waits for it, and gives up after the lock wait.
TEST_F(CdxLanesTest, AFlushSyncsTheIndexOnlyBetweenChanges)
{
    Table t;
    openWithRows(t, 3);
    t.setLockWait(50);
    Table other;
    other.open(folder, "Materials");
    auto* ix = dynamic_cast<CdxTableIndex*>(other.index());
    ASSERT_NE(ix, nullptr);
    {
        CdxFile::WriteTxn held(ix->file());
        try {
            t.flush();
            ADD_FAILURE() << "the index was synced in the middle of another lane's change";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find("is locked by another lane"), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(t.flush());
    EXPECT_EQ(walk(t).size(), 3);
}

// A flush of a handle's own changes syncs the index only when that handle
// wrote to it: a row changed without its keys changing is on the disk with
// the table file's sync alone, while another lane is in the middle of an
// index change; a key changed waits for that lane's change, as flush() does,
// and a later flush with nothing new written leaves the index alone again.
TEST_F(CdxLanesTest, AFlushOfOwnChangesSyncsTheIndexOnlyWhenTheHandleWroteToIt)
{
    struct Case {
        const char* what;
        const char* column;
        bool keyChanges;
    };
    for (const Case& c : {Case{"an untagged column", "MATDESC", false}, Case{"a tagged column", "PRICE", true}}) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("Own") + c.column;
        createTable(folder, name,
                    {ColumnDef::character("MATCODE", 10), ColumnDef::character("MATDESC", 20),
                     ColumnDef::numeric("PRICE", 10, 2)});
        reindexTable(folder, name, {"MATCODE", "PRICE"});
        Table t;
        t.open(folder, name);
        for (const char* code : {"K00", "K01", "K02"})
            add(t, code);
        t.setLockWait(50);
        EXPECT_NO_THROW(t.flushOwnChanges());   // the appends' keys
        t.goTo(2);
        t.edit();
        if (c.keyChanges)
            t.field(c.column).setFloat(42);
        else
            t.field(c.column).setString("changed");
        t.post();
        Table other;
        other.open(folder, name);
        auto* ix = dynamic_cast<CdxTableIndex*>(other.index());
        ASSERT_NE(ix, nullptr);
        {
            CdxFile::WriteTxn held(ix->file());
            bool indexSynced = false;
            try {
                t.flushOwnChanges();
            } catch (const DataError& e) {
                indexSynced = true;
                EXPECT_NE(std::string(e.what()).find("is locked by another lane"), std::string::npos) << e.what();
            }
            EXPECT_EQ(indexSynced, c.keyChanges);
            // flush() takes every change to the table, whoever wrote it.
            EXPECT_THROW(t.flush(), DataError);
        }
        EXPECT_NO_THROW(t.flushOwnChanges());
        {
            CdxFile::WriteTxn held(ix->file());
            EXPECT_NO_THROW(t.flushOwnChanges());   // nothing new written since
        }
        other.goTo(2);
        if (c.keyChanges)
            EXPECT_EQ(other.field(c.column).asFloat(), 42);
        else
            EXPECT_EQ(other.field(c.column).asString().trimmed(), "changed");
    }
}

// ------------------------------------------------------------------ keys

TEST_F(CdxLanesTest, TextRangesAndExactSeeksCompareTheWholeKey)
{
    Table t;
    t.open(folder, "Materials");
    for (const char* code : {"12-10", "12-1", "12-11", "12-2", "12-1", "12-"})
        add(t, code);
    t.setOrder("MATCODE");
    struct Range {
        const char* low;
        const char* high;
        QStringList rows;
    };
    for (const Range& r : {Range{"12-1", "12-1", {"12-1", "12-1"}},
                           Range{"12-1", "12-10", {"12-1", "12-1", "12-10"}},
                           Range{"12-", "12-1", {"12-", "12-1", "12-1"}},
                           Range{"12-11", "12-2", {"12-11", "12-2"}}}) {
        SCOPED_TRACE(std::string(r.low) + ".." + r.high);
        t.setRange({r.low}, {r.high});
        EXPECT_EQ(walk(t), r.rows);
    }
    t.clearRange();

    ASSERT_TRUE(t.seek({"12-1"}));
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_FALSE(t.seek({"12-1      X"}));   // longer than the field: no key equals it
    EXPECT_TRUE(t.seek({"12-1      "}));     // blanks past the field are padding
    // Partial matching is what SeekMode and LocateOptions ask for.
    ASSERT_TRUE(t.seek({"12-1"}, SeekMode::Partial));
    EXPECT_EQ(t.field("MATCODE").asString(), "12-1");
    ASSERT_TRUE(t.seek({"12-10"}, SeekMode::Partial));
    EXPECT_EQ(t.recNo(), 1u);
    t.setOrder("");
    ASSERT_TRUE(t.locate({"MATCODE"}, {"12-1"}));
    EXPECT_EQ(t.recNo(), 2u);
    ASSERT_TRUE(t.locate({"MATCODE"}, {"12-1"}, {.partialKey = true}));
    EXPECT_EQ(t.recNo(), 1u);
}

TEST_F(CdxLanesTest, SeekEncodesTextInTheTablesCodePage)
{
    createTable(folder, "Cakes", {ColumnDef::character("NAME", 12)});
    {
        // Code page 850 (DOS Western Europe), as the header's byte 29 says.
        std::fstream f(findTableFile(folder, "Cakes").toStdString(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(29);
        f.put(0x02);
    }
    reindexTable(folder, "Cakes", {"NAME"});
    Table t;
    t.open(folder, "Cakes");
    for (const char* name : {"Eclair", "Éclair", "Ölkuchen"}) {
        t.append();
        t.field("NAME").setString(QString::fromUtf8(name));
        t.post();
    }
    t.setOrder("NAME");
    ASSERT_TRUE(t.seek({QString::fromUtf8("Éclair")}));
    EXPECT_EQ(t.recNo(), 2u);
    ASSERT_TRUE(t.seek({QString::fromUtf8("Ölk")}, SeekMode::Partial));
    EXPECT_EQ(t.recNo(), 3u);
    t.setRange({QString::fromUtf8("Éclair")}, {QString::fromUtf8("Éclair")});
    t.first();
    EXPECT_EQ(t.recNo(), 2u);
    t.next();
    EXPECT_TRUE(t.eof());
    t.clearRange();
    t.setOrder("");
    ASSERT_TRUE(t.locate({"NAME"}, {QString::fromUtf8("Éclair")}));
    EXPECT_EQ(t.recNo(), 2u);
}

// ------------------------------------------------------------------ two tags of one name

TEST_F(CdxLanesTest, AnIndexWithTwoTagsOfOneNameIsRefusedUntilAReindex)
{
    {
        Table t;
        t.open(folder, "Materials");
        add(t, "A", 1);
        add(t, "B", 2);
    }
    brindle::fuzz::addSecondTagNamed(folder, "Materials", "MATCODE", "PRICE");
    for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
        try {
            Table t;
            t.open(folder, "Materials", mode);
            add(t, "C");   // an exclusive open reports it at the first use
            ADD_FAILURE() << "a row was added";
        } catch (const DataError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(cdxPath()), std::string::npos) << m;
            EXPECT_NE(m.find("two tags named MATCODE"), std::string::npos) << m;
            EXPECT_NE(m.find("re-index"), std::string::npos) << m;
        }
    }
    reindexTable(folder, "Materials", {"MATCODE", "PRICE"});
    Table t;
    t.open(folder, "Materials");
    auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
    ASSERT_NE(ix, nullptr);
    EXPECT_EQ(ix->tagNames(), (std::vector<std::string>{"MATCODE", "PRICE"}));
    add(t, "C", 3);
    t.setOrder("MATCODE");
    EXPECT_EQ(walk(t), QStringList({"A", "B", "C"}));
    t.close();
    brindle::testing::expectTagsMatchRecords(folder, "Materials");
}

// The folder checker reports such an index, and the folder's index rebuild
// builds the tags from the catalogue.
TEST(CdxDuplicateTags, TheCheckerReportsThemAndTheRebuildMendsThem)
{
    brindle::testing::DataFixture f;
    f.create();
    f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "M1"}, {"BARCODE", "941"}});
    brindle::fuzz::addSecondTagNamed(f.path(), "Materials", "MATCODE", "COYCODE");
    auto materialsProblems = [&] {
        QStringList out;
        for (const FolderDifference& d : checkDataFolder(f.path()))
            if (d.table.compare("Materials.DBF", Qt::CaseInsensitive) == 0)
                out << d.text;
        return out;
    };
    const QStringList found = materialsProblems();
    ASSERT_EQ(found.size(), 1) << found.join("\n").toStdString();
    EXPECT_TRUE(found.front().contains("two tags named MATCODE")) << found.front().toStdString();
    rebuildIndexes(f.path());
    EXPECT_EQ(materialsProblems(), QStringList());
    Table t;
    t.open(f.path(), "Materials");
    t.setOrder("MATCODE");
    ASSERT_TRUE(t.seek({"M1"}));
}
