// The table and its compound index together: locate through a tag gives
// what reading the rows gives, reading few of them; a lane killed between
// writing a changed record and updating its keys leaves an index that the
// next lane mends, never one that seeks wrongly, while a live lane's change
// in progress is no error; seeks see other lanes' changes at once; tables
// open with their compound index by default.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TableImpl.h"
#include "platform/FileStamps.h"
#include "FileBytes.h"
#include "TagChecks.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle::data;
using namespace brindle::data::cdx;

namespace {

class TableIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createTable(folder, "Materials",
                    {ColumnDef::character("MATCODE", 10), ColumnDef::character("MATDESC", 20),
                     ColumnDef::integer("COYCODE"), ColumnDef::numeric("PRICE", 10, 2),
                     ColumnDef::currency("COST"), ColumnDef::date("SOLD"), ColumnDef::logical("ACTIVE")});
    }
    void TearDown() override
    {
        Table::Impl::afterRecordWritten = nullptr;
        resetTableIndexFactory();
    }

    void index(const QStringList& tags = {"MATCODE", "COYCODE", "PRICE", "COST", "SOLD"})
    {
        reindexTable(folder, "Materials", tags);
    }

    // Tags on MATCODE and COYCODE; rows 1-40 codes C00..C09 each four times
    // far apart, 41-46 a run of "RUN" (44 described "HIDDEN", 43 deleted),
    // 47 one more "C03".
    void addSpreadCodesAndARun()
    {
        index({"MATCODE", "COYCODE"});
        Table t;
        t.open(folder, "Materials");
        for (int i = 0; i < 40; ++i)   // each code four times, far apart
            add(t, QString("C%1").arg(i % 10, 2, 10, QChar('0')), QString("D%1").arg(i), i % 3, i);
        for (int i = 0; i < 6; ++i)    // 41..46: one run of neighbours
            add(t, "RUN", i == 4 ? "HIDDEN" : "run", 7, i);
        add(t, "C03", "last", 1, 0);   // 47
        t.goTo(43);
        t.deleteRecord();
    }

    void add(Table& t, const QString& code, const QString& desc, int coy, double price, const QDate& sold = {})
    {
        t.append();
        t.field("MATCODE").setString(code);
        t.field("MATDESC").setString(desc);
        t.field("COYCODE").setInteger(coy);
        t.field("PRICE").setFloat(price);
        t.field("COST").setFloat(price / 2);
        if (sold.isValid())
            t.field("SOLD").setDate(sold);
        t.field("ACTIVE").setBoolean(coy % 2 == 0);
        t.post();
    }

    static uint64_t recordsRead(Table& t) { return TableInternals::of(t).recordsRead; }

    std::string indexPath()
    {
        return indexPathFor(findTableFile(folder, "Materials").toStdString());
    }

    QTemporaryDir dir;
    QString folder;
};

// ------------------------------------------------------------------ locate

struct LocateCase {
    const char* name;
    const char* field;
    QVariant value;
    LocateOptions options;
    bool showDeleted = false;
    bool filtered = false;   // a filter that hides MATDESC "HIDDEN"
};

TEST_F(TableIndexTest, LocateThroughATagFindsWhatReadingTheRowsFinds)
{
    index();
    {
        Table t;
        t.open(folder, "Materials");
        // Codes come in falling order, so the first match in record order
        // is not the first key of the tag; equal keys, deleted and hidden
        // rows among them.
        for (int i = 0; i < 60; ++i)
            add(t, QString("C%1").arg(99 - i, 2, 10, QChar('0')), QString("ROW %1").arg(i), i % 7, (i % 9) * 2.5,
                QDate(2024, 3, 1).addDays(i % 11));
        add(t, "DUP", "HIDDEN", 3, 12.5, QDate(2024, 3, 5));   // 61
        add(t, "DUP", "first live", 3, 12.5);                   // 62
        add(t, "DUP", "second live", 3, 12.5);                  // 63
        add(t, "Dup", "other case", 3, 0);                      // 64
        add(t, "A B", "inner blank", 8, 0);                     // 65
        t.goTo(61);
        t.deleteRecord();
        t.goTo(60);
        t.edit();
        t.field("MATDESC").setString("HIDDEN");
        t.post();
    }
    const LocateCase cases[] = {
        {"exact code", "MATCODE", "C42", {}},
        {"exact code with trailing blanks", "MATCODE", "C42   ", {}},
        {"equal keys, a deleted one first", "MATCODE", "DUP", {}},
        {"equal keys, deleted ones shown", "MATCODE", "DUP", {}, true},
        {"exact code hidden by a filter", "MATCODE", "C40", {}, false, true},
        {"letter case counts", "MATCODE", "dup", {}},
        {"letter case ignored reads the rows", "MATCODE", "dup", {true, false}},
        {"no such code", "MATCODE", "ZZZ", {}},
        {"longer than the field", "MATCODE", "C42C42C42C42", {}},
        {"inner blank", "MATCODE", "A B", {}},
        {"starts with, many keys", "MATCODE", "C4", {false, true}},
        {"starts with, first key hidden", "MATCODE", "C6", {false, true}, false, true},
        {"starts with, case counts", "MATCODE", "c", {false, true}},
        {"starts with nothing", "MATCODE", "", {false, true}},
        {"integer", "COYCODE", 3, {}},
        {"integer as text", "COYCODE", "5", {}},
        {"integer as a fraction", "COYCODE", 3.5, {}},
        {"integer out of range", "COYCODE", 1e12, {}},
        {"number", "PRICE", 12.5, {}},
        {"number as text", "PRICE", "7.50", {}},
        {"number zero", "PRICE", 0, {}},
        {"number not a number", "PRICE", "cheap", {}},
        {"currency", "COST", 6.25, {}},
        {"currency finer than it keeps", "COST", 6.25001, {}},
        {"date", "SOLD", QDate(2024, 3, 5), {}},
        {"date as text", "SOLD", "2024-03-07", {}},
        {"blank date", "SOLD", QDate(), {}},
        {"untagged field", "MATDESC", "ROW 7", {}},
        {"untagged logical", "ACTIVE", true, {}},
    };
    Table tagged;
    tagged.open(folder, "Materials");
    setTableIndexFactory(nullptr);
    Table scanned;
    scanned.open(folder, "Materials");
    ASSERT_EQ(scanned.index(), nullptr);
    ASSERT_NE(tagged.index(), nullptr);
    int found = 0;
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (Table* t : {&tagged, &scanned}) {
            t->setShowDeleted(c.showDeleted);
            if (c.filtered)
                t->setFilter([](const Table& row) { return row.field("MATDESC").asString() != "HIDDEN"; });
            else
                t->clearFilter();
            t->goTo(30);
        }
        const bool a = tagged.locate({c.field}, {c.value}, c.options);
        const bool b = scanned.locate({c.field}, {c.value}, c.options);
        EXPECT_EQ(a, b);
        EXPECT_EQ(tagged.recNo(), scanned.recNo());
        found += a;
    }
    EXPECT_GE(found, 15);   // the table of cases finds as well as misses
}

TEST_F(TableIndexTest, AWalkThroughChosenRecordsReadsAheadOverTheRecordsItSkips)
{
    {
        Table t;
        t.open(folder, "Materials");
        for (int i = 0; i < 3000; ++i)
            add(t, QString("M%1").arg(i), QString("D%1").arg(i), i % 5 == 4 ? 2 : 1, 1.0);
    }
    Table t;
    t.open(folder, "Materials");
    const Table::Impl& d = TableInternals::of(t);
    // A company's records without every 25th: one record in five or four
    // skipped, as a pass back over the records a scan chose goes.
    uint64_t before = d.blockReads;
    int visited = 0;
    for (uint32_t r = 1; r <= 3000; ++r) {
        const int row = int(r) - 1;
        if (row % 5 == 4 || row % 25 == 0)
            continue;
        t.goTo(r);
        ASSERT_EQ(t.field("MATCODE").asString(), QString("M%1").arg(row));
        ++visited;
    }
    EXPECT_EQ(visited, 2280);
    // Blocks doubling up to the most a read takes, not a read every few records.
    EXPECT_LE(d.blockReads - before, 20u);

    // A jump further on than the block just read reads the record alone.
    t.goTo(1);
    before = d.blockReads;
    t.goTo(4);   // two records past a block of one
    EXPECT_EQ(t.field("MATCODE").asString(), "M3");
    EXPECT_EQ(d.blockReads - before, 1u);
    EXPECT_EQ(d.cacheCount, 1u);
    t.goTo(5);   // the next record: the walk reads ahead
    EXPECT_EQ(t.field("MATCODE").asString(), "M4");
    EXPECT_GT(d.cacheCount, 1u);
}

TEST_F(TableIndexTest, LocateThroughATagReadsOnlyTheMatchingRecords)
{
    index({"MATCODE"});
    Table t;
    t.open(folder, "Materials");
    for (int i = 0; i < 2000; ++i)
        add(t, QString("M%1").arg(i), QString("D%1").arg(i), 1, 1.0);
    add(t, "M1500", "again", 1, 1.0);

    uint64_t before = recordsRead(t);
    ASSERT_TRUE(t.locate({"MATCODE"}, {"M1500"}));
    EXPECT_EQ(t.recNo(), 1501u);
    EXPECT_LE(recordsRead(t) - before, 2u);

    before = recordsRead(t);
    EXPECT_FALSE(t.locate({"MATCODE"}, {"M2500"}));
    EXPECT_EQ(t.recNo(), 1501u);   // stays put
    EXPECT_LE(recordsRead(t) - before, 1u);

    // A field without a tag is read row by row.
    before = recordsRead(t);
    ASSERT_TRUE(t.locate({"MATDESC"}, {"D1500"}));
    EXPECT_GE(recordsRead(t) - before, 1500u);

    // In a tag order the first match of that order is wanted: the rows are read.
    t.setOrder("MATCODE");
    before = recordsRead(t);
    ASSERT_TRUE(t.locate({"MATCODE"}, {"M1500"}));
    EXPECT_GE(recordsRead(t) - before, 100u);
}

// ------------------------------------------------------------------ forEachEqual

// Every matching row, in record order whatever the table's order: through
// a tag the same rows as reading every row, deleted and filtered ones
// hidden as the table hides them; afterwards the table is on the last row
// visited, or where it was.
TEST_F(TableIndexTest, ForEachEqualVisitsWhatReadingTheRowsFinds)
{
    addSpreadCodesAndARun();
    struct Case {
        const char* name;
        const char* field;
        QVariant value;
        bool showDeleted = false;
        bool filtered = false;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"code spread over the file", "MATCODE", "C03", false, false, {4, 14, 24, 34, 47}},
        {"a run, a deleted row in it", "MATCODE", "RUN", false, false, {41, 42, 44, 45, 46}},
        {"deleted rows shown", "MATCODE", "RUN", true, false, {41, 42, 43, 44, 45, 46}},
        {"filtered", "MATCODE", "RUN", false, true, {41, 42, 44, 46}},
        {"trailing blanks", "MATCODE", "RUN  ", false, false, {41, 42, 44, 45, 46}},
        {"letter case counts", "MATCODE", "run", false, false, {}},
        {"no such key", "MATCODE", "ZZZ", false, false, {}},
        {"integer", "COYCODE", 7, false, false, {41, 42, 44, 45, 46}},
        {"untagged field", "MATDESC", "last", false, false, {47}},
    };
    Table tagged;
    tagged.open(folder, "Materials");
    Table ordered;
    ordered.open(folder, "Materials");
    ordered.setOrder("MATCODE");
    setTableIndexFactory(nullptr);
    Table scanned;
    scanned.open(folder, "Materials");
    ASSERT_EQ(scanned.index(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Table* t : {&tagged, &ordered, &scanned}) {
            t->setShowDeleted(c.showDeleted);
            if (c.filtered)
                t->setFilter([](const Table& row) { return row.field("MATDESC").asString() != "HIDDEN"; });
            else
                t->clearFilter();
            t->goTo(20);
            std::vector<uint32_t> visited;
            t->forEachEqual(c.field, c.value, [&](const Table& row) {
                EXPECT_EQ(row.field(c.field).value().toString().trimmed(), c.value.toString().trimmed());
                visited.push_back(row.recNo());
            });
            EXPECT_EQ(visited, c.expected) << t->orderName().toStdString();
            EXPECT_EQ(t->recNo(), c.expected.empty() ? 20u : c.expected.back());
            EXPECT_FALSE(t->eof());
        }
    }
}

// Rows another lane appends or changes after the open count at once; a row
// another lane is editing (its lock held) is still read, as it stands.
TEST_F(TableIndexTest, ForEachEqualSeesOtherLanesRowsAndReadsARowBeingEdited)
{
    index({"MATCODE"});
    Table reader;
    reader.open(folder, "Materials");
    Table writer;
    writer.open(folder, "Materials");
    for (int i = 0; i < 5; ++i)
        add(writer, i % 2 ? "ODD" : "EVEN", QString("first %1").arg(i), 1, i);
    const auto descs = [&](const QString& code) {
        QStringList out;
        reader.forEachEqual("MATCODE", code, [&](const Table& row) { out << row.field("MATDESC").asString(); });
        return out;
    };
    EXPECT_EQ(descs("ODD"), (QStringList{"first 1", "first 3"}));
    add(writer, "ODD", "appended", 1, 9);
    writer.goTo(1);
    writer.edit();
    writer.field("MATCODE").setString("ODD");
    writer.post();
    EXPECT_EQ(descs("ODD"), (QStringList{"first 0", "first 1", "first 3", "appended"}));
    writer.goTo(2);
    writer.edit();   // held: the reader reads the row as it stands
    writer.field("MATDESC").setString("changing");
    EXPECT_EQ(descs("ODD"), (QStringList{"first 0", "first 1", "first 3", "appended"}));
    writer.field("MATCODE").setString("EVEN");
    writer.post();
    EXPECT_EQ(descs("ODD"), (QStringList{"first 0", "first 3", "appended"}));
    EXPECT_EQ(descs("EVEN"), (QStringList{"changing", "first 2", "first 4"}));
}

// ------------------------------------------------------------------ seek

// While it lives, file stamps are taken as a file system's whose clock
// ticks by the nanosecond.
struct FineStamps {
    FineStamps()
    {
        brindle::platform::setStampClockProbe([](const timespec&) {
            timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            return brindle::platform::StampClock {int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec, 1};
        });
    }
    ~FineStamps() { brindle::platform::setStampClockProbe({}); }
    FineStamps(const FineStamps&) = delete;
    FineStamps& operator=(const FineStamps&) = delete;
};

// Runs `change` in a process of its own, as another program that knows
// nothing of the lanes would; true when it did all it meant to.
bool inAnotherProgram(const std::function<bool()>& change)
{
    const pid_t other = fork();
    if (other == 0) {
        alarm(20);
        _exit(change() ? 0 : 1);
    }
    int status = 0;
    return other > 0 && waitpid(other, &status, 0) == other && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another program's write of bytes at `at` of the file, in place.
bool writeInPlace(const QString& path, off_t at, const std::string& bytes)
{
    return inAnotherProgram([&] {
        const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR);
        return fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), at) == ssize_t(bytes.size());
    });
}

// A seek that finds nothing leaves the table on its record as the file now
// holds it: taken from what the table holds when no lane changed a row
// since it was read, read again when one did (before the seek or while it
// looked, here from inside the filter the seek asks).  On a file system
// whose clock ticks by the nanosecond, so that the row read is read after
// the last write's tick.
TEST_F(TableIndexTest, AFailedSeekStaysOnItsRecordAsTheFileNowHoldsIt)
{
    const FineStamps fine;
    enum class Write { None, BeforeSeek, DuringSeek };
    struct Case {
        const char* name;
        Write when;
        uint32_t row;          // the row the other lane rewrites
        const char* sought;    // "C03" rows are all hidden by the filter
        const char* expected;  // the reader's MATDESC after the seek
    };
    const Case cases[] = {
        {"no lane wrote", Write::None, 0, "ZZZ", "D4"},
        {"another lane rewrote the row before the seek", Write::BeforeSeek, 5, "ZZZ", "rewritten"},
        {"another lane rewrote another row before the seek", Write::BeforeSeek, 6, "ZZZ", "D4"},
        {"another lane rewrote the row while the seek looked", Write::DuringSeek, 5, "C03", "rewritten"},
    };
    addSpreadCodesAndARun();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table writer;
        writer.open(folder, "Materials");
        const auto rewrite = [&] {
            writer.goTo(c.row);
            writer.edit();
            writer.field("MATDESC").setString("rewritten");
            writer.post();
        };
        Table reader;
        reader.open(folder, "Materials");
        reader.setOrder("MATCODE");
        bool seeking = false, wrote = false;
        reader.setFilter([&](const Table& t) {
            if (c.when == Write::DuringSeek && seeking && !wrote) {
                wrote = true;
                rewrite();
            }
            return t.field("MATCODE").asString() != "C03";
        });
        reader.goTo(5);
        ASSERT_EQ(reader.field("MATDESC").asString(), "D4");
        if (c.when == Write::BeforeSeek)
            rewrite();
        const uint64_t reads = TableInternals::of(reader).rowReads;
        seeking = true;
        EXPECT_FALSE(reader.seek({c.sought}));
        seeking = false;
        EXPECT_EQ(c.when == Write::DuringSeek, wrote);
        EXPECT_EQ(reader.recNo(), 5u);
        EXPECT_EQ(reader.field("MATDESC").asString(), c.expected);
        if (c.when == Write::None)
            EXPECT_EQ(TableInternals::of(reader).rowReads, reads) << "the record was read again";
        // The table walks on from the record as before.
        reader.next();
        EXPECT_EQ(reader.recNo(), 15u);
        writer.goTo(5);
        writer.edit();
        writer.field("MATDESC").setString("D4");
        writer.post();
    }
}

// A seek that found nothing, then another lane adds the key: the next seek
// finds the new row.
TEST_F(TableIndexTest, AKeyAnotherLaneAddsAfterAFailedSeekIsFound)
{
    addSpreadCodesAndARun();
    Table reader;
    reader.open(folder, "Materials");
    reader.setOrder("MATCODE");
    reader.goTo(5);
    ASSERT_FALSE(reader.seek({"NEW"}));
    EXPECT_EQ(reader.recNo(), 5u);
    const pid_t lane = fork();
    if (lane == 0) {
        alarm(20);
        int rc = 1;
        try {
            Table t;
            t.open(folder, "Materials");
            add(t, "NEW", "added", 1, 3);
            rc = t.recNo() == 48 ? 0 : 2;
        } catch (...) {
        }
        _exit(rc);
    }
    int status = 0;
    ASSERT_EQ(waitpid(lane, &status, 0), lane);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(reader.seek({"NEW"}));
    EXPECT_EQ(reader.recNo(), 48u);
    EXPECT_EQ(reader.field("MATDESC").asString(), "added");
}

// Another program (one that knows nothing of the lanes' change mark) writes
// the table file in place, in a process of its own, while a reader sits on
// record 5: a seek that finds nothing then leaves the reader on record 5 as
// the file holds it now, in either mode that stays put, and a step on from
// it goes where reading would.  A file cut short under the record is no
// record to stay on.
TEST_F(TableIndexTest, AFailedSeekSeesAnotherProgramsWriteInPlace)
{
    const FineStamps fine;   // the row is kept unless the stamps tell otherwise
    enum class Change { Rewrite, Delete, CutShort };
    struct Case {
        const char* name;
        Change change;
        const char* expected;   // MATDESC after the seek
        bool deleted;
    };
    const Case cases[] = {
        {"the row's text rewritten", Change::Rewrite, "elsewhere", false},
        {"the row marked deleted", Change::Delete, "D4", true},
        {"the file cut short before the row", Change::CutShort, nullptr, false},
    };
    const std::pair<const char*, SeekMode> modes[] = {{"exact", SeekMode::Exact}, {"partial", SeekMode::Partial}};
    addSpreadCodesAndARun();
    const QString dbf = findTableFile(folder, "Materials");
    const QByteArray original = brindle::testing::readAll(dbf);
    ASSERT_FALSE(original.isEmpty());
    for (const Case& c : cases) {
        for (const auto& [modeName, mode] : modes) {
            SCOPED_TRACE(std::string(c.name) + ", " + modeName);
            {
                Table reader;
                reader.open(folder, "Materials");
                reader.setOrder("MATCODE");
                reader.goTo(5);
                ASSERT_EQ(reader.field("MATDESC").asString(), "D4");
                const auto& h = TableInternals::of(reader).header;
                const off_t row = off_t(h.headerLength) + 4 * off_t(h.recordLength);
                // MATDESC lies after the deletion flag and MATCODE.
                bool done = false;
                if (c.change == Change::Rewrite)
                    done = writeInPlace(dbf, row + 11, "elsewhere           ");
                else if (c.change == Change::Delete)
                    done = writeInPlace(dbf, row, "*");
                else
                    done = inAnotherProgram([&] { return ::truncate(dbf.toLocal8Bit().constData(), row) == 0; });
                ASSERT_TRUE(done);
                if (c.change == Change::CutShort) {
                    EXPECT_THROW(reader.seek({"ZZZ"}, mode), DataError);
                } else {
                    EXPECT_FALSE(reader.seek({"ZZZ"}, mode));
                    EXPECT_EQ(reader.recNo(), 5u);
                    EXPECT_EQ(reader.field("MATDESC").asString().toStdString(), c.expected);
                    EXPECT_EQ(reader.isDeleted(), c.deleted);
                    reader.next();
                    EXPECT_EQ(reader.recNo(), 15u);
                }
            }
            brindle::testing::writeAll(dbf, original);
        }
    }
}

// Another program writes the row a reader sits on, again and again: each
// failed seek after a write shows it, and one after none keeps the row as
// read.
TEST_F(TableIndexTest, AFailedSeekSeesEachOfAnotherProgramsWritesInTurn)
{
    const FineStamps fine;
    struct Step {
        const char* written;   // MATDESC as the program writes it; null: no write
        const char* expected;
        bool readAgain;
    };
    const Step steps[] = {
        {nullptr, "D4", false},
        {"elsewhere", "elsewhere", true},
        {nullptr, "elsewhere", false},
        {"once more", "once more", true},
        {"and again", "and again", true},
        {nullptr, "and again", false},
    };
    addSpreadCodesAndARun();
    const QString dbf = findTableFile(folder, "Materials");
    Table reader;
    reader.open(folder, "Materials");
    reader.setOrder("MATCODE");
    reader.goTo(5);
    const auto& h = TableInternals::of(reader).header;
    const off_t desc = off_t(h.headerLength) + 4 * off_t(h.recordLength) + 11;
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        if (s.written)
            ASSERT_TRUE(writeInPlace(dbf, desc, QString(s.written).leftJustified(20).toStdString()));
        const uint64_t reads = TableInternals::of(reader).rowReads;
        EXPECT_FALSE(reader.seek({"ZZZ"}));
        EXPECT_EQ(reader.recNo(), 5u);
        EXPECT_EQ(reader.field("MATDESC").asString().toStdString(), s.expected);
        EXPECT_EQ(TableInternals::of(reader).rowReads > reads, s.readAgain);
    }
}

// A write is stamped with the file system's clock at its tick: a row read
// in the tick of the last write may be written again, by a program that
// moves no change mark, without moving the file's stamps.  Such a row is
// read again after a failed seek; one read a tick after it is kept.
TEST_F(TableIndexTest, AFailedSeekReadsAgainARowReadInTheTickOfTheLastWrite)
{
    struct Case {
        const char* name;
        int64_t tickNs;
        bool readAgain;
    };
    const Case cases[] = {
        {"stamps by the nanosecond", 1, false},
        {"stamps by the hour", 3'600'000'000'000, true},
    };
    addSpreadCodesAndARun();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brindle::platform::setStampClockProbe([&](const timespec&) {
            timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            return brindle::platform::StampClock {int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec, c.tickNs};
        });
        Table reader;
        reader.open(folder, "Materials");
        reader.setOrder("MATCODE");
        reader.goTo(5);
        const uint64_t reads = TableInternals::of(reader).rowReads;
        EXPECT_FALSE(reader.seek({"ZZZ"}));
        EXPECT_EQ(reader.recNo(), 5u);
        EXPECT_EQ(reader.field("MATDESC").asString().toStdString(), "D4");
        EXPECT_EQ(TableInternals::of(reader).rowReads > reads, c.readAgain);
        brindle::platform::setStampClockProbe({});
    }
}

// A long run of neighbouring rows (a company's items) is read a block at a
// time into a buffer of the read-ahead's size, which is filled again, not
// grown to the size of the run.
TEST_F(TableIndexTest, ForEachEqualReadsALongRunABlockAtATime)
{
    index({"COYCODE"});
    Table t;
    t.open(folder, "Materials");
    constexpr int kRun = 10000;
    for (int i = 0; i < kRun; ++i)
        add(t, QString("M%1").arg(i), QString("D%1").arg(i), 1, i);
    add(t, "OTHER", "other company", 2, 1);
    const size_t readAhead = 128 * 1024;   // the most a read-ahead block holds
    const size_t runBytes = size_t(kRun) * t.structure().recordLength;
    ASSERT_GT(runBytes, 4 * readAhead);
    const uint64_t before = TableInternals::of(t).rowReads;
    int next = 0;
    t.forEachEqual("COYCODE", 1, [&](const Table& row) {
        EXPECT_EQ(row.field("MATCODE").asString(), QString("M%1").arg(next));
        ++next;
    });
    EXPECT_EQ(next, kRun);
    const uint64_t reads = TableInternals::of(t).rowReads - before;
    EXPECT_GE(reads, runBytes / readAhead);
    EXPECT_LE(reads, runBytes / readAhead + 2);
    EXPECT_LE(TableInternals::of(t).cache.capacity(), readAhead);
}

// ------------------------------------------------------------------ forEachEqualIn

// Several values at once: every row that forEachEqual finds for any of the
// values, each once and in record order, told the first value it matches;
// through a tag, in a tag's order and with no index alike.
TEST_F(TableIndexTest, ForEachEqualInVisitsWhatForEachEqualFindsForEachValue)
{
    addSpreadCodesAndARun();
    struct Case {
        const char* name;
        const char* field;
        QVariantList values;
        bool showDeleted = false;
        bool filtered = false;
    };
    const Case cases[] = {
        {"codes spread over the file", "MATCODE", {"C03", "C07", "C01"}},
        {"a run and codes around it", "MATCODE", {"RUN", "C03"}},
        {"deleted rows shown", "MATCODE", {"RUN", "C05"}, true},
        {"filtered", "MATCODE", {"C02", "RUN"}, false, true},
        {"a value twice, blanks, a missing one", "MATCODE", {"C04", "ZZZ", "C04  ", "C09"}},
        {"one value", "MATCODE", {"C06"}},
        {"no value", "MATCODE", {}},
        {"integers", "COYCODE", {7, 2}},
        {"untagged field", "MATDESC", {"last", "D3", "HIDDEN"}},
    };
    Table tagged;
    tagged.open(folder, "Materials");
    Table ordered;
    ordered.open(folder, "Materials");
    ordered.setOrder("MATCODE");
    setTableIndexFactory(nullptr);
    Table scanned;
    scanned.open(folder, "Materials");
    ASSERT_EQ(scanned.index(), nullptr);
    size_t visits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Table* t : {&tagged, &ordered, &scanned}) {
            SCOPED_TRACE(t->orderName().toStdString() + (t->index() ? " indexed" : " no index"));
            t->setShowDeleted(c.showDeleted);
            if (c.filtered)
                t->setFilter([](const Table& row) { return row.field("MATDESC").asString() != "HIDDEN"; });
            else
                t->clearFilter();
            // What forEachEqual finds value by value, the first value a row matches kept.
            std::map<uint32_t, qsizetype> expected;
            for (qsizetype v = 0; v < c.values.size(); ++v)
                t->forEachEqual(c.field, c.values[v], [&](const Table& row) { expected.emplace(row.recNo(), v); });
            t->goTo(20);
            std::vector<std::pair<uint32_t, qsizetype>> visited;
            t->forEachEqualIn(c.field, c.values, [&](const Table& row, qsizetype v) {
                EXPECT_EQ(row.field(c.field).value().toString().trimmed(), c.values[v].toString().trimmed());
                visited.emplace_back(row.recNo(), v);
            });
            const std::vector<std::pair<uint32_t, qsizetype>> wanted(expected.begin(), expected.end());
            EXPECT_EQ(visited, wanted);
            EXPECT_EQ(t->recNo(), visited.empty() ? 20u : visited.back().first);
            EXPECT_FALSE(t->eof());
            visits += visited.size();
        }
    }
    EXPECT_GE(visits, 60u);   // the cases find rows, not only misses
}

// The rows of many values a little apart come in one read of the file;
// rows far apart are read each by itself, not with everything between.
TEST_F(TableIndexTest, ForEachEqualInReadsNeighbouringRowsTogether)
{
    index({"MATCODE"});
    Table t;
    t.open(folder, "Materials");
    for (int i = 0; i < 4000; ++i)
        add(t, QString("M%1").arg(i), QString("D%1").arg(i), 1, 1.0);
    const auto reads = [&] { return TableInternals::of(t).rowReads; };
    const auto codes = [](int from, int step, int n = 20) {
        QVariantList out;
        for (int i = 0; i < n; ++i)
            out << QString("M%1").arg(from + i * step);
        return out;
    };
    struct Case {
        const char* name;
        QVariantList values;
        uint64_t fileReads;
    };
    const Case cases[] = {
        {"ten rows apart", codes(1000, 10), 1},
        {"in reverse order", [&] { QVariantList v = codes(1000, 10); std::reverse(v.begin(), v.end()); return v; }(), 1},
        {"far apart", codes(100, 700, 5), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> visited;
        const uint64_t before = reads();
        t.forEachEqualIn("MATCODE", c.values, [&](const Table& row, qsizetype v) {
            EXPECT_EQ(row.field("MATCODE").asString(), c.values[v].toString());
            visited.push_back(row.recNo());
        });
        EXPECT_EQ(reads() - before, c.fileReads);
        ASSERT_EQ(visited.size(), size_t(c.values.size()));
        EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end()));
    }
    // Value by value, each row is a read of its own.
    const uint64_t before = reads();
    for (const QVariant& v : codes(1000, 10))
        t.forEachEqual("MATCODE", v, [](const Table&) {});
    EXPECT_GE(reads() - before, 20u);
}

// Other lanes' rows count at once: rows appended after the open and keys
// changed since are found; a row another lane holds locked (being edited)
// in the middle of a block is still read, as it stands, with the others.
TEST_F(TableIndexTest, ForEachEqualInSeesOtherLanesRowsAndReadsPastALockedRow)
{
    index({"MATCODE"});
    Table reader;
    reader.open(folder, "Materials");
    Table writer;
    writer.open(folder, "Materials");
    for (int i = 0; i < 30; ++i)
        add(writer, QString("K%1").arg(i % 3), QString("first %1").arg(i), 1, i);
    const auto descs = [&] {
        QStringList out;
        reader.forEachEqualIn("MATCODE", {"K1", "NEW"}, [&](const Table& row, qsizetype v) {
            out << row.field("MATDESC").asString() + (v ? "/new" : "");
        });
        return out;
    };
    QStringList k1;
    for (int i = 1; i < 30; i += 3)
        k1 << QString("first %1").arg(i);
    EXPECT_EQ(descs(), k1);
    add(writer, "NEW", "appended", 1, 0);
    writer.goTo(5);   // first 4, a K1
    writer.edit();
    writer.field("MATCODE").setString("NEW");
    writer.post();
    k1[1] = "first 4/new";
    EXPECT_EQ(descs(), k1 + QStringList{"appended/new"});
    writer.goTo(14);   // first 13, a K1: held, read as it stands
    writer.edit();
    writer.field("MATDESC").setString("changing");
    EXPECT_EQ(descs(), k1 + QStringList{"appended/new"});
    writer.field("MATCODE").setString("K2");
    writer.post();
    k1.removeAll("first 13");
    EXPECT_EQ(descs(), k1 + QStringList{"appended/new"});
}

// Opened exclusively (as pack and the structure upgrade do), a table whose
// index needs a rebuild still locates its rows; seeking says what is wrong.
TEST_F(TableIndexTest, ALocateWhileTheIndexNeedsARebuildReadsTheRows)
{
    index({"MATCODE"});
    {
        Table t;
        t.open(folder, "Materials");
        add(t, "A1", "x", 1, 1.0);
        add(t, "B2", "x", 1, 1.0);
    }
    {
        // The list of tags points into nowhere.
        std::fstream f(indexPath(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f.put(0x40);
    }
    EXPECT_THROW({ Table t; t.open(folder, "Materials"); }, DataError);
    Table t;
    t.open(folder, "Materials", OpenMode::Exclusive);
    ASSERT_NE(t.index(), nullptr);
    ASSERT_TRUE(t.locate({"MATCODE"}, {"B2"}));
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_THROW(t.setOrder("MATCODE"), DataError);
}

// ------------------------------------------------------------------ killed lanes

enum class Change { TaggedEdit, UntaggedEdit, Delete, TaggedCounter };

struct KillCase {
    const char* name;
    Change change;
    bool rolledForward;   // the keys were stale: the next lane brings them up to date
};

TEST_F(TableIndexTest, ALaneKilledBetweenTheRecordAndItsKeysIsRolledForwardByTheNextLane)
{
    const KillCase cases[] = {
        {"edit of a tagged field", Change::TaggedEdit, true},
        {"edit of a field without a tag", Change::UntaggedEdit, false},
        {"delete", Change::Delete, false},
        {"counter in a tagged field", Change::TaggedCounter, true},
    };
    index();
    {
        Table t;
        t.open(folder, "Materials");
        for (int i = 0; i < 20; ++i)
            add(t, QString("K%1").arg(i), "x", 1, i);
    }
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Table before;   // a lane that was open all along
        before.open(folder, "Materials");
        before.setOrder("MATCODE");
        before.setShowDeleted(true);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                Table t;
                t.open(folder, "Materials");
                t.goTo(5);
                Table::Impl::afterRecordWritten = [](uint32_t) { ::raise(SIGKILL); };
                switch (c.change) {
                case Change::TaggedEdit:
                    t.edit();
                    t.field("MATCODE").setString("NEW");
                    t.post();
                    break;
                case Change::UntaggedEdit:
                    t.edit();
                    t.field("MATDESC").setString("changed");
                    t.post();
                    break;
                case Change::Delete:
                    t.deleteRecord();
                    break;
                case Change::TaggedCounter:
                    t.incrementCounter("PRICE", 5);
                    break;
                }
            } catch (...) {
            }
            _exit(3);   // not killed: the hook was not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        if (c.rolledForward) {
            // The lane that was open all along mends the keys at its next
            // look at the index: the record is found by its new key alone.
            EXPECT_EQ(before.seek({"K4"}), c.change != Change::TaggedEdit);
            before.setOrder("PRICE");
            EXPECT_EQ(before.seek({4.0}), c.change != Change::TaggedCounter);
            before.close();
        } else {
            EXPECT_TRUE(before.seek({"K4"}));
            EXPECT_EQ(before.recNo(), 5u);
            before.close();
        }
        brindle::testing::expectTagsMatchRecords(folder, "Materials");
        Table t;
        t.open(folder, "Materials");
        t.setOrder("MATCODE");
        t.setShowDeleted(true);
        if (c.change == Change::TaggedEdit) {
            EXPECT_FALSE(t.seek({"K4"}));
            ASSERT_TRUE(t.seek({"NEW"}));
            EXPECT_EQ(t.recNo(), 5u);
            t.edit();   // put it back for the next case
            t.field("MATCODE").setString("K4");
            t.post();
        } else {
            ASSERT_TRUE(t.seek({"K4"}));
            EXPECT_EQ(t.recNo(), 5u);
            if (c.change == Change::Delete)
                t.recall();
        }
    }
}

// A lane in the middle of a change, seen from other lanes: opening and
// changing other records goes on, and the record being changed is not found
// under either key until its keys are written.
TEST_F(TableIndexTest, LanesChangingRecordsAtOnceAreNoErrorAndNeverSeekWrongly)
{
    index();
    {
        Table t;
        t.open(folder, "Materials");
        for (int i = 0; i < 10; ++i)
            add(t, QString("K%1").arg(i), "x", 1, i);
    }
    Table a, b;
    a.open(folder, "Materials");
    b.open(folder, "Materials");
    b.setOrder("MATCODE");
    bool inside = false;
    Table::Impl::afterRecordWritten = [&](uint32_t recno) {
        if (inside || recno != 3)
            return;
        inside = true;
        // Lane a has written record 3 as "A3" and holds its change open.
        Table c;
        EXPECT_NO_THROW(c.open(folder, "Materials"));
        c.setOrder("MATCODE");
        EXPECT_FALSE(c.seek({"K2"}));   // the old key: its record no longer has it
        EXPECT_FALSE(c.seek({"A3"}));   // the new key is not in the index yet
        // Another lane changes another record meanwhile.
        ASSERT_TRUE(b.seek({"K6"}));
        b.edit();
        b.field("MATCODE").setString("B7");
        b.post();
        EXPECT_TRUE(c.seek({"B7"}));
        EXPECT_EQ(c.recNo(), 7u);
    };
    a.goTo(3);
    a.edit();
    a.field("MATCODE").setString("A3");
    a.post();
    EXPECT_TRUE(inside);
    Table::Impl::afterRecordWritten = nullptr;
    brindle::testing::expectTagsMatchRecords(folder, "Materials");
    ASSERT_TRUE(b.seek({"A3"}));
    EXPECT_EQ(b.recNo(), 3u);
}

// A live lane's pending change is told from a dead lane's by the slot's lock.
TEST_F(TableIndexTest, AnOpenerTellsALiveLanesChangeFromADeadLanes)
{
    index();
    {
        Table t;
        t.open(folder, "Materials");
        for (int i = 0; i < 10; ++i)
            add(t, QString("K%1").arg(i), "x", 1, i);
    }
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        try {
            Table t;
            t.open(folder, "Materials");
            Table::Impl::afterRecordWritten = [&](uint32_t) {
                (void)!::write(ready[1], "r", 1);
                char ch;
                (void)!::read(go[0], &ch, 1);   // until the parent says, or kills us
            };
            t.goTo(8);
            t.edit();
            t.field("MATCODE").setString("LIVE");
            t.post();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char ch;
    ASSERT_EQ(::read(ready[0], &ch, 1), 1);
    {
        // A live lane's change: no error, and its keys are left to it.
        Table t;
        EXPECT_NO_THROW(t.open(folder, "Materials"));
        t.setOrder("MATCODE");
        EXPECT_FALSE(t.seek({"LIVE"}));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ::close(ready[0]);
    ::close(go[1]);
    // Now the change is a dead lane's: the next opener rolls it forward.
    Table t;
    t.open(folder, "Materials");
    t.setOrder("MATCODE");
    EXPECT_TRUE(t.seek({"LIVE"}));
    EXPECT_EQ(t.recNo(), 8u);
    EXPECT_FALSE(t.seek({"K7"}));
    t.close();
    brindle::testing::expectTagsMatchRecords(folder, "Materials");
}

// ------------------------------------------------------------------ fresh reads

TEST_F(TableIndexTest, SeeksSeeOtherLanesChangesWithoutARefresh)
{
    index({"MATCODE"});
    {
        Table t;
        t.open(folder, "Materials");
        for (int i = 0; i < 50; ++i)
            add(t, QString("K%1").arg(i), "before", 1, i);
    }
    Table reader;
    reader.open(folder, "Materials");
    reader.setOrder("MATCODE");
    ASSERT_TRUE(reader.seek({"K10"}));
    reader.next();   // K11, the record after K10's: the records after it are read ahead
    ASSERT_EQ(reader.recNo(), 12u);
    Table writer;
    writer.open(folder, "Materials");
    writer.goTo(20);
    writer.edit();
    writer.field("MATDESC").setString("after");
    writer.post();
    writer.goTo(30);
    writer.edit();
    writer.field("MATCODE").setString("Z30");
    writer.post();

    ASSERT_TRUE(reader.seek({"K19"}));
    EXPECT_EQ(reader.field("MATDESC").asString(), "after");
    EXPECT_FALSE(reader.seek({"K29"}));
    ASSERT_TRUE(reader.seek({"Z30"}));
    EXPECT_EQ(reader.field("MATCODE").asString(), "Z30");
    reader.setOrder("");
    ASSERT_TRUE(reader.locate({"MATCODE"}, {"Z30"}));
    EXPECT_EQ(reader.recNo(), 30u);
}

// ------------------------------------------------------------------ registration

TEST_F(TableIndexTest, TablesOpenWithTheirCompoundIndexUnlessATestSaysNone)
{
    index({"MATCODE"});
    {
        Table t;
        t.open(folder, "Materials");
        EXPECT_NE(dynamic_cast<CdxTableIndex*>(t.index()), nullptr);
    }
    setTableIndexFactory(nullptr);
    {
        Table t;
        t.open(folder, "Materials");
        EXPECT_EQ(t.index(), nullptr);
    }
    // The re-index works with its own index and leaves the choice alone.
    index({"MATCODE", "COYCODE"});
    EXPECT_FALSE(tableIndexFactory());
    resetTableIndexFactory();
    Table t;
    t.open(folder, "Materials");
    auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
    ASSERT_NE(ix, nullptr);
    EXPECT_EQ(ix->tagNames(), (std::vector<std::string>{"COYCODE", "MATCODE"}));
}

} // namespace

namespace {

// A table left on no record: a seek that finds nothing has no record to go
// back to, so it reads none and the table stays on none; a seek that finds
// one is on it as before.
TEST_F(TableIndexTest, ASeekThatFindsNothingOnATableLeftOnNoRecordReadsNoRow)
{
    index({"MATCODE"});
    Table t;
    t.open(folder, "Materials");
    add(t, "A1", "one", 1, 1.0);
    add(t, "B1", "two", 1, 2.0);
    t.setOrder("MATCODE");
    ASSERT_TRUE(t.seek({"B1"}));
    t.leaveRecord();
    EXPECT_EQ(t.recNo(), 0u);
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    const uint64_t before = recordsRead(t);
    EXPECT_FALSE(t.seek({"C1"}));
    EXPECT_FALSE(t.seek({"A"}, SeekMode::Exact));
    EXPECT_EQ(recordsRead(t), before);
    EXPECT_EQ(t.recNo(), 0u);
    EXPECT_TRUE(t.eof());
    ASSERT_TRUE(t.seek({"A1"}));
    EXPECT_EQ(t.recNo(), 1u);
    EXPECT_EQ(t.field("MATDESC").asString(), "one");
    // On a record, the same seek goes back to it.
    EXPECT_FALSE(t.seek({"C1"}));
    EXPECT_EQ(t.recNo(), 1u);
}

// editAt on a row another xBase program deleted in place (a write that
// moves no change mark of this program): the rows this handle read ahead
// are not trusted after, as after an edit() refused for the same row, so
// the table's own look at the row and a walk see it deleted.
TEST_F(TableIndexTest, EditAtOfARowDeletedInPlaceByAnotherProgramLeavesNoStaleCopy)
{
    index({"MATCODE"});
    Table t;
    t.open(folder, "Materials");
    add(t, "A1", "one", 1, 1.0);
    add(t, "B1", "two", 1, 2.0);
    add(t, "C1", "three", 1, 3.0);
    for (t.first(); !t.eof(); t.next()) {   // read ahead, the three rows at hand
    }
    {
        const int fd = ::open(QFile::encodeName(t.filePath()).constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        uint8_t h[10];
        ASSERT_EQ(::pread(fd, h, 10, 0), 10);
        const off_t headerLength = off_t(h[8] | h[9] << 8);
        const char flag = '*';
        ASSERT_EQ(::pwrite(fd, &flag, 1, headerLength + off_t(t.structure().recordLength)), 1);
        ::close(fd);
    }
    EXPECT_FALSE(t.editAt(2));
    t.goTo(2);
    EXPECT_TRUE(t.isDeleted());
    QStringList seen;
    for (t.first(); !t.eof(); t.next())
        seen << t.field("MATCODE").asString();
    EXPECT_EQ(seen, (QStringList{"A1", "C1"}));
}

// editAt: the row as it stands under its lock (another handle's change
// made after this one last read it), ready to change; a deleted row is not
// edited and is left unlocked; no such record is an error.
TEST_F(TableIndexTest, EditAtReadsTheRowUnderItsLockAndLeavesADeletedOneAlone)
{
    index({"MATCODE"});
    Table t;
    t.open(folder, "Materials");
    add(t, "A1", "one", 1, 1.0);
    add(t, "B1", "two", 1, 2.0);
    add(t, "C1", "three", 1, 3.0);
    t.goTo(2);
    Table other;
    other.open(folder, "Materials");
    other.setLockWait(0);
    other.goTo(2);
    other.editRow([](Table& r) { r.field("PRICE").setFloat(5); });
    other.goTo(3);
    other.deleteRecord();

    ASSERT_TRUE(t.editAt(2));
    EXPECT_EQ(t.state(), TableState::Edit);
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_EQ(t.field("PRICE").asFloat(), 5);
    // Held: another handle cannot change the row meanwhile.
    other.goTo(2);
    EXPECT_THROW(other.edit(), DataError);
    t.field("PRICE").setFloat(t.field("PRICE").asFloat() + 1);
    t.post();
    Table fresh;
    fresh.open(folder, "Materials");
    fresh.goTo(2);
    EXPECT_EQ(fresh.field("PRICE").asFloat(), 6);

    EXPECT_FALSE(t.editAt(3));
    EXPECT_EQ(t.state(), TableState::Browse);
    EXPECT_EQ(t.recNo(), 3u);
    EXPECT_TRUE(t.isDeleted());
    other.goTo(3);
    other.recall();   // not left locked
    EXPECT_FALSE(other.isDeleted());

    EXPECT_THROW(t.editAt(0), DataError);
    EXPECT_THROW(t.editAt(4), DataError);
}

} // namespace
