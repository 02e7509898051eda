// The compound index behind the table API: maintenance on append, edit,
// delete and recall; order, seek, ranges and navigation by tag; errors for
// a missing, damaged or out-of-date index and a missing tag; re-index and
// pack; and several processes writing one indexed table at once.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxTableIndex.h"
#include "TagChecks.h"
#include "oracle/CdxOracle.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle::data;
using namespace brindle::data::cdx;
namespace cdxoracle = brindle::testing::cdxoracle;

namespace {

class CdxTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createTable(folder, "Materials",
                    {ColumnDef::integer("COYCODE"), ColumnDef::character("MATCODE", 25),
                     ColumnDef::character("BARCODE", 25), ColumnDef::doubleValue("MATPRICE", 2),
                     ColumnDef::date("ITEMDATE")});
        reindexTable(folder, "Materials", {"BARCODE", "COYCODE", "MATCODE"});
    }
    void TearDown() override { resetTableIndexFactory(); }

    void add(Table& t, int coy, const QString& code, const QString& bar, double price = 1.0)
    {
        t.append();
        t.field("COYCODE").setInteger(coy);
        t.field("MATCODE").setString(code);
        t.field("BARCODE").setString(bar);
        t.field("MATPRICE").setFloat(price);
        t.field("ITEMDATE").setDate(QDate(2024, 1, 1).addDays(coy));
        t.post();
    }

    QStringList walk(Table& t, const char* fieldName)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.field(fieldName).asString();
        return out;
    }

    // Rows A and B added through the index, then row C by a program that
    // does not keep it: the index is out of date.
    void addRowsTheLastOneUnindexed()
    {
        {
            Table t;
            t.open(folder, "Materials");
            add(t, 1, "A", "1");
            add(t, 1, "B", "2");
        }
        setTableIndexFactory(nullptr);
        {
            Table t;
            t.open(folder, "Materials");
            add(t, 2, "C", "3");
        }
        resetTableIndexFactory();
    }

    // Every tag holds exactly one key per record, in key order, and the
    // index file is where the table looks for it.
    void expectTagsMatchRebuild()
    {
        bool exists = false;
        indexPathFor(findTableFile(folder, "Materials").toStdString(), &exists);
        ASSERT_TRUE(exists);
        brindle::testing::expectTagsMatchRecords(folder, "Materials");
    }

    // A writer that died half way through a change of the tag directory:
    // the dirty flag set, the directory's root pointing into nowhere.
    static void breakTagDirectory(const std::string& cdx)
    {
        std::fstream f(cdx, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f.put(0x40);   // not on a page
        f.seekp(0x104);
        f.put(1);
    }

    QTemporaryDir dir;
    QString folder;
};

} // namespace

TEST_F(CdxTableTest, OrdersSeeksAndRangesFollowTheTags)
{
    Table t;
    t.open(folder, "Materials");
    add(t, 2, "PEAR", "9400000000002");
    add(t, 1, "APPLE", "9400000000001");
    add(t, 1, "APRICOT", "9400000000003");
    add(t, 2, "BANANA", "");
    add(t, 1, "ZUCCHINI", "123");

    t.setOrder("matcode");
    EXPECT_EQ(t.orderName(), "MATCODE");
    EXPECT_EQ(walk(t, "MATCODE"), QStringList({"APPLE", "APRICOT", "BANANA", "PEAR", "ZUCCHINI"}));
    t.last();
    EXPECT_EQ(t.field("MATCODE").asString(), "ZUCCHINI");
    t.prior();
    EXPECT_EQ(t.field("MATCODE").asString(), "PEAR");

    EXPECT_TRUE(t.seek({"APRICOT"}));
    EXPECT_EQ(t.field("MATCODE").asString(), "APRICOT");
    EXPECT_FALSE(t.seek({"APR"}));
    EXPECT_TRUE(t.seek({"APR"}, SeekMode::Partial));
    EXPECT_EQ(t.field("MATCODE").asString(), "APRICOT");
    EXPECT_TRUE(t.seek({"B"}, SeekMode::Nearest));
    EXPECT_EQ(t.field("MATCODE").asString(), "BANANA");
    EXPECT_TRUE(t.seek({"Q"}, SeekMode::Nearest));
    EXPECT_EQ(t.field("MATCODE").asString(), "ZUCCHINI");
    EXPECT_FALSE(t.seek({"ZZ"}, SeekMode::Nearest));

    t.setOrder("BARCODE");
    EXPECT_TRUE(t.seek({"9400000000003"}));
    EXPECT_EQ(t.field("MATCODE").asString(), "APRICOT");

    // The rows of one company, in key order of COYCODE (record order within it).
    t.setOrder("COYCODE");
    t.setRange({1}, {1});
    EXPECT_EQ(walk(t, "MATCODE"), QStringList({"APPLE", "APRICOT", "ZUCCHINI"}));
    EXPECT_TRUE(t.seek({1}));
    EXPECT_FALSE(t.seek({2}));
    t.setRange({2}, {2});
    EXPECT_EQ(walk(t, "MATCODE"), QStringList({"PEAR", "BANANA"}));
    t.clearRange();
    EXPECT_EQ(walk(t, "MATCODE").size(), 5);

    EXPECT_THROW(t.seek({"x", "y"}), DataError);
    for (auto bad : {std::function<void()>([&] { t.seek({"abc"}); }), std::function<void()>([&] { t.setRange({"abc"}, {2}); })}) {
        try {
            bad();
            ADD_FAILURE() << "no error for a value that is no number";
        } catch (const DataError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("COYCODE"), std::string::npos) << m;
            EXPECT_NE(m.find("Materials"), std::string::npos) << m;
            EXPECT_NE(m.find("abc"), std::string::npos) << m;
        }
    }
    try {
        t.setOrder("NOPE");
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("NOPE"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Materials"), std::string::npos) << e.what();
    }
}

TEST_F(CdxTableTest, EditsDeletesAndRecallsKeepEveryTagRight)
{
    {
        Table t;
        t.open(folder, "Materials");
        for (int i = 0; i < 300; ++i)
            add(t, 1 + i % 3, QString("ITEM%1").arg((i * 37) % 300, 4, 10, QChar('0')), QString::number(9400000 + i));
        t.setOrder("MATCODE");
        ASSERT_TRUE(t.seek({"ITEM0100"}));
        t.edit();
        t.field("MATCODE").setString("AAA");
        t.field("COYCODE").setInteger(9);
        t.post();
        t.first();
        EXPECT_EQ(t.field("MATCODE").asString(), "AAA");
        // A deleted row is hidden, and seek finds its live duplicate.
        add(t, 1, "DUP", "D1");
        add(t, 1, "DUP", "D2");
        ASSERT_TRUE(t.seek({"DUP"}));
        EXPECT_EQ(t.field("BARCODE").asString(), "D1");
        t.deleteRecord();
        ASSERT_TRUE(t.seek({"DUP"}));
        EXPECT_EQ(t.field("BARCODE").asString(), "D2");
        t.deleteRecord();
        EXPECT_FALSE(t.seek({"DUP"}));
        t.setShowDeleted(true);
        ASSERT_TRUE(t.seek({"DUP"}));
        t.recall();
        t.setShowDeleted(false);
        EXPECT_TRUE(t.seek({"DUP"}));
    }
    expectTagsMatchRebuild();
}

TEST_F(CdxTableTest, SeekFindsTheFirstRowOfTheKeyThatTheTableShows)
{
    Table t;
    t.open(folder, "Materials");
    add(t, 1, "DUP", "D1");
    add(t, 1, "DUP", "D2");
    add(t, 1, "DUP", "D3");
    add(t, 1, "OTHER", "O1");
    t.setOrder("MATCODE");

    // A filter hides the first rows of the key: the seek lands on the first
    // one it shows, and fails only when it shows none.
    t.setFilter([](const Table& row) { return row.field("BARCODE").asString() != "D1"; });
    ASSERT_TRUE(t.seek({"DUP"}));
    EXPECT_EQ(t.field("BARCODE").asString(), "D2");
    ASSERT_TRUE(t.seek({"DU"}, SeekMode::Partial));
    EXPECT_EQ(t.field("BARCODE").asString(), "D2");
    t.setFilter([](const Table& row) { return !row.field("BARCODE").asString().startsWith("D"); });
    EXPECT_FALSE(t.seek({"DUP"}));
    EXPECT_EQ(t.field("BARCODE").asString(), "O1");   // stays where it was
    t.clearFilter();

    // Deleted rows shown: the first row of the key in key order, deleted or not.
    ASSERT_TRUE(t.seek({"DUP"}));
    t.deleteRecord();
    ASSERT_TRUE(t.seek({"DUP"}));
    EXPECT_EQ(t.field("BARCODE").asString(), "D2");
    t.setShowDeleted(true);
    ASSERT_TRUE(t.seek({"DUP"}));
    EXPECT_EQ(t.field("BARCODE").asString(), "D1");
    EXPECT_TRUE(t.isDeleted());
}

TEST_F(CdxTableTest, MissingDamagedOrStaleIndexesAreReportedAndReindexMendsThem)
{
    addRowsTheLastOneUnindexed();
    bool exists = false;
    const std::string cdx = indexPathFor(findTableFile(folder, "Materials").toStdString(), &exists);
    ASSERT_TRUE(exists);
    auto expectOpenError = [&](const char* words) {
        Table t;
        try {
            t.open(folder, "Materials");
            ADD_FAILURE() << "opened";
        } catch (const DataError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("Materials"), std::string::npos) << m;
            EXPECT_NE(m.find(words), std::string::npos) << m;
            EXPECT_NE(m.find("re-index"), std::string::npos) << m;
        }
    };
    // Rows added by a program that did not keep the index: the next opener
    // adds their keys.
    expectTagsMatchRebuild();

    // A writer that died half way: the next opener rebuilds every tag.
    {
        std::fstream f(cdx, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0x104);
        f.put(1);
    }
    expectTagsMatchRebuild();

    // The index claims more rows than the table has, as a power cut can
    // leave it (its pages on the disk, the rows not): the opener builds the
    // tags again from the table.
    {
        std::fstream f(cdx, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0x108);
        f.put(7);
    }
    expectTagsMatchRebuild();
    {
        std::ifstream f(cdx, std::ios::binary);
        f.seekg(0x108);
        EXPECT_EQ(f.get(), 3) << "the index still claims rows the table lacks";
    }
    reindexTable(folder, "Materials", {"BARCODE", "COYCODE", "MATCODE"});
    expectTagsMatchRebuild();

    // Half written, with a list of tags that cannot be read: nothing to
    // rebuild from but the catalogue.
    breakTagDirectory(cdx);
    expectOpenError("damaged");
    reindexTable(folder, "Materials", {"BARCODE", "COYCODE", "MATCODE"});
    expectTagsMatchRebuild();

    // No index file although the table says it has one.
    std::remove(cdx.c_str());
    expectOpenError("missing");
    reindexTable(folder, "Materials", {"BARCODE", "COYCODE", "MATCODE"});
    expectTagsMatchRebuild();
    Table t;
    t.open(folder, "Materials");
    t.setOrder("MATCODE");
    EXPECT_EQ(walk(t, "MATCODE"), QStringList({"A", "B", "C"}));
}

TEST_F(CdxTableTest, AnAppendTheIndexCannotTakeStoresNothing)
{
    bool exists = false;
    const std::string cdx = indexPathFor(findTableFile(folder, "Materials").toStdString(), &exists);
    ASSERT_TRUE(exists);
    Table t;
    t.open(folder, "Materials");
    add(t, 1, "A", "1");
    // Another lane's writer died half way while this table was open, in a
    // change that left the list of tags unreadable.
    breakTagDirectory(cdx);
    t.append();
    t.field("MATCODE").setString("B");
    try {
        t.post();
        ADD_FAILURE() << "the row was taken";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("re-index"), std::string::npos) << e.what();
    }
    t.cancel();
    t.refresh();
    EXPECT_EQ(t.recordCount(), 1u);   // nothing stored, so a second try cannot store it twice
    t.close();

    reindexTable(folder, "Materials", {"BARCODE", "COYCODE", "MATCODE"});
    t.open(folder, "Materials");
    add(t, 1, "B", "2");
    t.setOrder("MATCODE");
    EXPECT_EQ(walk(t, "MATCODE"), QStringList({"A", "B"}));
    t.close();
    expectTagsMatchRebuild();
}

TEST_F(CdxTableTest, PackRebuildsTheIndex)
{
    {
        Table t;
        t.open(folder, "Materials");
        for (int i = 0; i < 50; ++i)
            add(t, 1, QString("K%1").arg(i, 2, 10, QChar('0')), QString::number(i));
        t.setOrder("MATCODE");
        for (int i = 0; i < 50; i += 2) {
            ASSERT_TRUE(t.seek({QString("K%1").arg(i, 2, 10, QChar('0'))}));
            t.deleteRecord();
        }
    }
    pack(folder, "Materials");
    expectTagsMatchRebuild();
    Table t;
    t.open(folder, "Materials");
    EXPECT_EQ(t.recordCount(), 25u);
    t.setOrder("MATCODE");
    ASSERT_TRUE(t.seek({"K49"}));
    EXPECT_EQ(t.field("BARCODE").asString(), "49");
}

// Four lanes at once append rows and raise a counter (as in the table's own
// multi-process test), and also change tagged fields of their rows and
// delete some of them, on a table with three tags.  Afterwards every tag
// holds one key per record (compared with a rebuild), an order walks exactly
// the live rows in key order, and Perl's XBase::Index reads the same.
TEST_F(CdxTableTest, FourProcessesAppendAndCountWithThreeTags)
{
    {
        Table t;
        t.open(folder, "Materials");
        add(t, 0, "COUNTER", "0", 0.0);
    }
    const int perProcess = 2000;
    std::vector<pid_t> kids;
    for (int p = 0; p < 4; ++p) {
        pid_t pid = fork();
        if (pid == 0) {
            int rc = 0;
            try {
                Table t;
                t.open(folder, "Materials");
                t.setLockWait(60000);
                for (int i = 0; i < perProcess; ++i) {
                    add(t, 1 + p, QString("P%1-%2").arg(p).arg(i, 5, 10, QChar('0')), QString::number(p * 100000 + i));
                    const uint32_t mine = t.recNo();
                    if (i % 10 == 3) {   // a new bar code, and for some a new code
                        t.goTo(mine);
                        t.edit();
                        t.field("BARCODE").setString(QString("E%1").arg(p * 100000 + i));
                        if (i % 20 == 3)
                            t.field("MATCODE").setString(QString("Q%1-%2").arg(p).arg(i, 5, 10, QChar('0')));
                        t.post();
                    }
                    if (i % 7 == 5) {
                        t.goTo(mine);
                        t.deleteRecord();
                    }
                    t.incrementCounter("MATPRICE", 1);
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child %d: %s\n", p, e.what());
                rc = 1;
            }
            _exit(rc);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Table t;
    t.open(folder, "Materials");
    ASSERT_EQ(t.recordCount(), 1u + 4 * perProcess);
    t.goTo(1);
    EXPECT_EQ(t.field("MATPRICE").asFloat(), 4.0 * perProcess);
    expectTagsMatchRebuild();

    // Each order walks the live rows once, in the order of the field's value.
    struct Row {
        uint32_t recno;
        int coy;
        QString code, bar;
    };
    std::vector<Row> live;
    t.setShowDeleted(true);
    for (uint32_t r = 1; r <= t.recordCount(); ++r) {
        t.goTo(r);
        if (!t.isDeleted())
            live.push_back({r, int(t.field("COYCODE").asInteger()), t.field("MATCODE").asString(),
                            t.field("BARCODE").asString()});
    }
    t.setShowDeleted(false);
    EXPECT_EQ(live.size(), 1u + 4 * (perProcess - perProcess / 7));
    auto walkOrder = [&](const char* tag) {
        std::vector<uint32_t> out;
        t.setOrder(tag);
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.recNo());
        return out;
    };
    auto expected = [&](auto less) {
        std::vector<Row> rows = live;
        std::stable_sort(rows.begin(), rows.end(), less);
        std::vector<uint32_t> out;
        for (const Row& r : rows)
            out.push_back(r.recno);
        return out;
    };
    EXPECT_EQ(walkOrder("MATCODE"), expected([](const Row& a, const Row& b) { return a.code < b.code; }));
    EXPECT_EQ(walkOrder("BARCODE"), expected([](const Row& a, const Row& b) { return a.bar < b.bar; }));
    EXPECT_EQ(walkOrder("COYCODE"), expected([](const Row& a, const Row& b) { return a.coy < b.coy; }));

    // The independent reader finds the same keys and records in every tag.
    auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
    ASSERT_NE(ix, nullptr);
    CdxFile::ReadLock lock(ix->file());
    for (const auto& b : ix->bound()) {
        SCOPED_TRACE(b.name);
        const auto ours = cdxoracle::rawLines(ix->file().entries(ix->file().findTag(b.name)), b.spec.trail);
        EXPECT_EQ(ours.size(), t.recordCount());
        EXPECT_TRUE(cdxoracle::run("'" + ix->file().path() + "' " + b.name + " raw") == ours);
    }
}

TEST_F(CdxTableTest, DescendingTagsReadBackwardsAndTagsCanBeAddedAndDeleted)
{
    Table t;
    t.open(folder, "Materials");
    const double prices[] = {5.0, -2.5, 12.0, 5.0, 0.0};
    for (int i = 0; i < 5; ++i)
        add(t, 1, QString("P%1").arg(i), QString::number(i), prices[i]);
    auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
    ASSERT_NE(ix, nullptr);
    RecordSource source;
    source.recordCount = t.recordCount();
    source.forEach = [&](const std::function<void(uint32_t, const uint8_t*)>& visit) {
        for (uint32_t r = 1; r <= source.recordCount; ++r) {
            t.goTo(r);
            visit(r, t.recordData());
        }
    };
    ix->addTag("MATPRICE", "MATPRICE", true, source);
    t.setOrder("MATPRICE");
    // Highest first; equal keys in reverse record order, as FoxPro reads a
    // descending tag.
    EXPECT_EQ(walk(t, "MATCODE"), QStringList({"P2", "P3", "P0", "P4", "P1"}));
    EXPECT_TRUE(t.seek({5.0}));
    EXPECT_EQ(t.field("MATCODE").asString(), "P3");
    EXPECT_TRUE(t.seek({3.0}, SeekMode::Nearest));   // the next key in reading order
    EXPECT_EQ(t.field("MATCODE").asString(), "P4");
    t.setRange({0.0}, {5.0});
    EXPECT_EQ(walk(t, "MATCODE"), QStringList({"P3", "P0", "P4"}));
    t.setOrder("");
    EXPECT_TRUE(ix->deleteTag("matprice"));
    EXPECT_EQ(ix->tagNames(), (std::vector<std::string>{"BARCODE", "COYCODE", "MATCODE"}));
    EXPECT_THROW(t.setOrder("MATPRICE"), DataError);
    EXPECT_EQ(ix->tagForField("barcode"), "BARCODE");
    EXPECT_EQ(ix->tagForField("MATPRICE"), "");
}

// An appending lane killed at any moment: the index is either complete or
// reported (damaged when killed inside an index change, out of date when
// killed between writing the row and adding its keys).
TEST_F(CdxTableTest, AnAppenderKilledHalfWayLeavesAConsistentOrADetectedIndex)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        pid_t pid = fork();
        if (pid == 0) {
            try {
                Table t;
                t.open(folder, "Materials");
                for (int i = 0;; ++i)
                    add(t, 1 + i % 5, QString("K%1-%2").arg(round).arg(i), QString::number(i));
            } catch (...) {
            }
            _exit(0);
        }
        ::usleep(static_cast<useconds_t>(150000 + round * 37000));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        bool usable = true;
        try {
            Table t;
            t.open(folder, "Materials");
        } catch (const DataError& e) {
            usable = false;
            EXPECT_NE(std::string(e.what()).find("re-index"), std::string::npos) << e.what();
        }
        if (usable)
            expectTagsMatchRebuild();
        reindexTable(folder, "Materials", {"BARCODE", "COYCODE", "MATCODE"});
        expectTagsMatchRebuild();
    }
}

// Adding columns and emptying the table replace the file: the tags stay,
// rebuilt for the new file, and keep working for the rows added afterwards.
TEST_F(CdxTableTest, StructureChangesKeepEveryTagUpToDate)
{
    {
        Table t;
        t.open(folder, "Materials");
        for (int i = 0; i < 30; ++i)
            add(t, 1 + i % 2, QString("C%1").arg(29 - i, 2, 10, QChar('0')), QString::number(500 + i));
    }
    addColumns(folder, "Materials", {ColumnDef::character("NOTE", 5)});
    expectTagsMatchRebuild();
    {
        Table t;
        t.open(folder, "Materials");
        t.setOrder("MATCODE");
        ASSERT_TRUE(t.seek({"C05"}));
        EXPECT_EQ(t.field("BARCODE").asString(), "524");
        add(t, 3, "A00", "1");
        t.setOrder("COYCODE");
        t.setRange({3}, {3});
        EXPECT_EQ(walk(t, "MATCODE"), QStringList({"A00"}));
    }
    zap(folder, "Materials");
    {
        Table t;
        t.open(folder, "Materials");
        auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
        ASSERT_NE(ix, nullptr);
        EXPECT_EQ(ix->tagNames(), (std::vector<std::string>{"BARCODE", "COYCODE", "MATCODE"}));
        t.setOrder("MATCODE");
        EXPECT_TRUE(t.eof() && t.bof());
        EXPECT_FALSE(t.seek({"C05"}));
        add(t, 1, "NEW", "777");
        t.setOrder("BARCODE");
        ASSERT_TRUE(t.seek({"777"}));
        EXPECT_EQ(t.recNo(), 1u);
    }
    expectTagsMatchRebuild();
}

// Rows added by a program that does not keep the index, then a re-index of
// only some tags (as the repair screen does for the tags it knows): the other
// tags must not be left without those rows while the index claims to be up
// to date.
TEST_F(CdxTableTest, AReindexOfSomeTagsOfAStaleIndexBringsTheOthersUpToDate)
{
    addRowsTheLastOneUnindexed();
    reindexTable(folder, "Materials", {"MATCODE"});
    expectTagsMatchRebuild();
    Table t;
    t.open(folder, "Materials");
    t.setOrder("BARCODE");
    ASSERT_TRUE(t.seek({"3"}));
    EXPECT_EQ(t.field("MATCODE").asString(), "C");

    // An index that is up to date keeps its other tags as they are.
    t.close();
    reindexTable(folder, "Materials", {"COYCODE"});
    expectTagsMatchRebuild();
}
