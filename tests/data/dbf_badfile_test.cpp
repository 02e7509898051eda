// Damaged table and memo files give a clear error naming the file, never a
// crash or a wrong read.
#include "data/RowBatch.h"
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TableImpl.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "LaneProcesses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace brindle::data;

namespace {

class DbfBadFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* file) const { return QDir(dir.path()).filePath(file); }

    void SetUp() override
    {
        createTable(dir.path(), "Bad", {ColumnDef::character("CODE", 8), ColumnDef::numeric("PRICE", 8, 2),
                                           ColumnDef::memo("NOTES")});
        Table t;
        t.open(dir.path(), "Bad");
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.field("CODE").setString(QString("C%1").arg(i));
            t.field("NOTES").setString("some memo text");
            t.post();
        }
    }

    void patch(const char* file, const std::function<void(QByteArray&)>& change)
    {
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        change(bytes);
        f.resize(0);
        f.seek(0);
        f.write(bytes);
    }

    QByteArray contents(const char* file) const
    {
        QFile f(path(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static uint32_t le16(const QByteArray& b, int at) { return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8; }

    // The error of a step, empty when it went through.
    static std::string errorOf(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const DataError& e) {
            return e.what();
        }
        return std::string();
    }
    std::string sqlError(const char* statement) const
    {
        return errorOf([&] {
            brindle::data::sql::Connection db(dir.path());
            brindle::data::sql::Query q(db);
            q.setSql(statement);
            q.open();
            while (!q.eof())
                q.next();
        });
    }

    // Opens and reads every field of every row; returns the error text.
    std::string openAndReadAll()
    {
        try {
            Table t;
            t.open(dir.path(), "Bad");
            for (t.first(); !t.eof(); t.next())
                for (const char* name : {"CODE", "PRICE", "NOTES"})
                    (void)t.field(name).asString();
        } catch (const DataError& e) {
            return e.what();
        }
        return std::string();
    }
};

TEST_F(DbfBadFileTest, DamagedTablesAreRefusedNamingTheFile)
{
    constexpr int headerLength = 32 + 3 * 32 + 1 + 263;
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"truncated inside the records", [](QByteArray& b) { b.chop(30); }, "counts 3 records"},
        {"header counts more rows", [](QByteArray& b) { b[4] = 9; }, "counts 9 records"},
        {"shorter than a header", [](QByteArray& b) { b.truncate(20); }, "shorter than a table header"},
        {"header length past the end", [](QByteArray& b) { b[8] = char(0xFF); b[9] = char(0x7F); }, "header length"},
        {"record length lies", [](QByteArray& b) { b[10] = 50; }, "record length"},
        {"unknown field type", [](QByteArray& b) { b[32 + 11] = 'X'; }, "unknown type"},
        {"impossible numeric width", [](QByteArray& b) { b[32 + 32 + 16] = 40; }, "impossible size"},
        {"unknown version", [](QByteArray& b) { b[0] = 0x42; }, "version"},
        {"no end of fields", [](QByteArray& b) {
             for (int i = 32 + 3 * 32; i < headerLength; ++i)
                 b[i] = 'Z';
         }, "field"},
    };
    QFile original(path("Bad.dbf"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray good = original.readAll();
    original.close();
    for (const Case& c : cases) {
        patch("Bad.dbf", [&](QByteArray& b) {
            b = good;
            c.change(b);
        });
        const std::string error = openAndReadAll();
        EXPECT_NE(error.find("Bad.dbf"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(DbfBadFileTest, MissingOrDamagedMemoFileIsNamed)
{
    // The first value's length running past the end of the file (damage no
    // power cut makes: a memo file a cut shortened is mended, see
    // memo_cut_test.cpp).
    patch("Bad.fpt", [](QByteArray& b) { b.replace(512 + 4, 4, QByteArray("\x7F\xFF\xFF\xFF", 4)); });
    std::string error = openAndReadAll();
    EXPECT_NE(error.find("Bad.fpt"), std::string::npos) << error;
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;

    ASSERT_TRUE(QFile::remove(path("Bad.fpt")));
    error = openAndReadAll();
    EXPECT_NE(error.find("Bad.fpt"), std::string::npos) << error;
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(DbfBadFileTest, LeftoverBytesOfAnUnfinishedAppendAreIgnored)
{
    // A lane that died between writing a record and counting it in the header.
    patch("Bad.dbf", [](QByteArray& b) {
        b.chop(1);
        b.append(QByteArray(" HALF   ", 8));
    });
    Table t;
    t.open(dir.path(), "Bad");
    EXPECT_EQ(t.recordCount(), 3u);
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        ++n;
    EXPECT_EQ(n, 3);
    t.append();
    t.field("CODE").setString("NEW");
    t.post();
    t.close();
    t.open(dir.path(), "Bad");
    t.last();
    EXPECT_EQ(t.recNo(), 4u);
    EXPECT_EQ(t.field("CODE").asString(), QString("NEW"));
    EXPECT_EQ(t.field("NOTES").asString(), QString());
}

// A table file grown with zeros where no row was ever written (a header
// counting rows a fault added, the file sparse): every lane step refuses it
// at once, naming the file and the first record that is not a row, without
// reading the file through or keying a record.
TEST_F(DbfBadFileTest, RowsOfZerosAreRefusedAtOnceAndNothingIsKeyedFromThem)
{
    cdx::reindexTable(dir.path(), "Bad", {"CODE"});
    const QByteArray index = contents("Bad.cdx");
    ASSERT_FALSE(index.isEmpty());
    const QByteArray good = contents("Bad.dbf");
    const uint32_t headerLength = le16(good, 8), recordLength = le16(good, 10);
    // A hundred thousand records of zeros, and two hundred million (a file
    // of 4 GB, which the disk holds as a hole).
    for (const uint32_t zeros : {100000u, 200000000u}) {
        SCOPED_TRACE(zeros);
        patch("Bad.dbf", [&](QByteArray& b) {
            b = good;
            const uint32_t count = 3 + zeros;
            for (int i = 0; i < 4; ++i)
                b[4 + i] = char(count >> (8 * i));
        });
        {
            QFile f(path("Bad.dbf"));
            ASSERT_TRUE(f.resize(qint64(headerLength) + qint64(3 + zeros) * recordLength + 1));
        }
        for (const std::string& error : {openAndReadAll(), sqlError("SELECT COUNT(*) FROM Bad"),
                                         errorOf([&] {
                                             Table t;
                                             t.open(dir.path(), "Bad", OpenMode::Exclusive);
                                         })}) {
            EXPECT_NE(error.find(path("Bad.dbf").toStdString()), std::string::npos) << error;
            EXPECT_NE(error.find("record 4 is not a row"), std::string::npos) << error;
        }
        EXPECT_TRUE(contents("Bad.cdx") == index) << "the index was written";
        if (HasFailure())
            return;   // (the code before this check would key every record)
    }
}

// A record inside the table that is not a row (its flag byte zeroed): the
// table opens (the look at open sees its first and last rows), and every
// step that reads the record refuses it, naming it, instead of showing or
// changing a row of zeros.
TEST_F(DbfBadFileTest, ARecordThatIsNotARowIsRefusedWhereverItIsRead)
{
    patch("Bad.dbf", [&](QByteArray& b) { b[int(le16(b, 8) + le16(b, 10))] = '\0'; });
    auto namesRecord2 = [&](const std::string& error) {
        EXPECT_NE(error.find(path("Bad.dbf").toStdString()), std::string::npos) << error;
        EXPECT_NE(error.find("record 2 is not a row (its deleted flag is 0x00"), std::string::npos) << error;
    };
    Table t;
    t.open(dir.path(), "Bad");
    t.goTo(3);
    EXPECT_EQ(t.field("CODE").asString(), "C2");
    namesRecord2(errorOf([&] {
        for (t.first(); !t.eof(); t.next()) {
        }
    }));
    namesRecord2(errorOf([&] { t.goTo(2); }));
    namesRecord2(errorOf([&] {
        t.setShowDeleted(true);
        t.locate({"CODE"}, {"C9"});
    }));
    t.close();
    namesRecord2(openAndReadAll());
    namesRecord2(sqlError("SELECT CODE FROM Bad"));
}

// Writes into a table whose rows a read refuses, the damage away from the
// row written: records 700 to 799 of 1,000 zeroed (the look at open sees
// sound first and last rows), a row naming a memo block past the end of the
// memo file, the last memo value's length running past it (a memo file that
// a power cut shortened is mended instead: see memo_cut_test.cpp).
// An append, and a change of a row, is refused with the read's own words
// and the record, and neither file changes.
TEST_F(DbfBadFileTest, WritesIntoATableWhoseRowsAReadRefusesAreRefused)
{
    {
        Table t;
        t.open(dir.path(), "Bad");
        for (int i = 3; i < 1000; ++i)
            t.appendRow([&](Table& row) { row.field("CODE").setString(QString("C%1").arg(i)); });
    }
    const QByteArray table = contents("Bad.dbf"), memo = contents("Bad.fpt");
    const int headerLength = int(le16(table, 8)), recordLength = int(le16(table, 10));
    const int notes = 1 + 8 + 8;
    ASSERT_EQ(int(uint8_t(table[32 + 2 * 32 + 16])), 4) << "NOTES holds a binary block number";
    const int lastMemo = memo.size() - 64;   // record 3's value, the last written
    struct Case {
        const char* what;
        std::function<void(QByteArray& dbf, QByteArray& fpt)> tear;
        const char* damage;   // as a read of every row reports it
    };
    const Case cases[] = {
        {"records 700 to 799 zeroed",
         [&](QByteArray& dbf, QByteArray&) {
             dbf.replace(headerLength + 699 * recordLength, 100 * recordLength, QByteArray(100 * recordLength, '\0'));
         },
         "record 700 is not a row"},
        {"a memo block past the end of the memo file",
         [&](QByteArray& dbf, QByteArray&) { dbf.replace(headerLength + recordLength + notes, 4, QByteArray("\0\0\x10\0", 4)); },
         "block 1048576 lies past the end of the file"},
        {"the last memo running past the end of the memo file",
         [&](QByteArray&, QByteArray& fpt) { fpt.replace(lastMemo + 4, 4, QByteArray("\0\0\x10\0", 4)); },
         "has a length running past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray dbf = table, fpt = memo;
        c.tear(dbf, fpt);
        patch("Bad.dbf", [&](QByteArray& b) { b = dbf; });
        patch("Bad.fpt", [&](QByteArray& b) { b = fpt; });
        std::string read = openAndReadAll();
        ASSERT_NE(read.find(c.damage), std::string::npos) << read;
        read.pop_back();   // its full stop: the write goes on to name the record
        const std::vector<std::function<void(Table&)>> writes = {
            [](Table& t) { t.appendRow([](Table& row) { row.field("CODE").setString("NEW"); }); },
            [](Table& t) {
                t.goTo(2);
                t.editRow([](Table& row) { row.field("PRICE").setFloat(9.5); });
            },
        };
        for (const auto& write : writes) {
            const std::string error = errorOf([&] {
                Table t;
                t.open(dir.path(), "Bad");
                write(t);
            });
            EXPECT_EQ(error.rfind(read, 0), 0u) << error;
            EXPECT_NE(error.find(path("Bad.dbf").toStdString()), std::string::npos) << error;
        }
        EXPECT_TRUE(contents("Bad.dbf") == dbf) << "the table was written";
        EXPECT_TRUE(contents("Bad.fpt") == fpt) << "the memo file was written";
    }
}

// Caught: the look before a step's first write read only the rows the
// table held when this lane last counted them, so a row another lane added
// since, damaged, let the look pass and refused the step at its write, half
// way through.
TEST_F(DbfBadFileTest, TheLookBeforeAWriteTakesInRowsAnotherLaneAddedSince)
{
    Table t;
    t.open(dir.path(), "Bad");
    t.checkBeforeWrite();
    ASSERT_EQ(brindle::testing::inAnotherLane([&] {
                  Table other;
                  other.open(dir.path(), "Bad");
                  for (int i = 4; i <= 8; ++i)
                      other.appendRow([&](Table& row) { row.field("CODE").setString(QString("L%1").arg(i)); });
              }),
              "done");
    const QByteArray table = contents("Bad.dbf");
    const int headerLength = int(le16(table, 8)), recordLength = int(le16(table, 10));
    ASSERT_GE(table.size(), headerLength + 8 * recordLength) << "the other lane's rows are not in the file";
    patch("Bad.dbf", [&](QByteArray& b) {
        b.replace(headerLength + 5 * recordLength, recordLength, QByteArray(recordLength, '\0'));
    });
    const std::string looked = errorOf([&] { t.checkBeforeWrite(); });
    EXPECT_NE(looked.find("record 6 is not a row"), std::string::npos) << looked;
    EXPECT_EQ(looked, errorOf([&] { t.appendRow([](Table& row) { row.field("CODE").setString("NEW"); }); }))
        << "the look and the write refuse alike";
}

// The writes of the table, each in a table opened afresh, as the counter's
// one-step writes open one; each names the record it writes.
struct WriteRoad {
    const char* what;
    std::function<void(Table&)> write;
};
const std::vector<WriteRoad>& writeRoads()
{
    static const std::vector<WriteRoad> roads = {
        {"an append", [](Table& t) { t.appendRow([](Table& row) { row.field("CODE").setString("NEW"); }); }},
        {"an edit of record 1",
         [](Table& t) {
             t.goTo(1);
             t.editRow([](Table& row) { row.field("PRICE").setFloat(9.5); });
         }},
        {"a delete of record 1",
         [](Table& t) {
             t.goTo(1);
             t.deleteRecord();
         }},
        {"a counter raise in record 1", [](Table& t) { (void)t.incrementCounter("PRICE", 1); }},
        {"the look alone", [](Table& t) { t.checkBeforeWrite(); }},
    };
    return roads;
}

// Caught: the look before a write read every row of the table once for
// each table opened, and the counter's one-step writes open one each: a
// sale stored read the whole docket table again.  Now a write in a table
// opened afresh reads the rows written since the last flush (here another
// lane's, not flushed), and a table that has looked reads only the rows
// other lanes added since.
TEST_F(DbfBadFileTest, AWriteLooksAtTheRowsSinceTheLastFlushNotAtTheTable)
{
    constexpr uint32_t kRows = 5000;
    {
        Table t;
        t.open(dir.path(), "Bad", OpenMode::Exclusive);
        for (uint32_t i = t.recordCount(); i < kRows; ++i) {
            t.append();
            t.field("CODE").setString(QString("C%1").arg(i));
            t.post();
        }
        t.flush();
    }
    const auto addInAnotherLane = [&](int rows) {
        return brindle::testing::inAnotherLane([&] {
            Table other;
            other.open(dir.path(), "Bad");
            for (int i = 0; i < rows; ++i)
                other.appendRow([&](Table& row) { row.field("CODE").setString(QString("L%1").arg(i)); });
        });
    };
    ASSERT_EQ(addInAnotherLane(3), "done");
    auto& looked = Table::Impl::rowsLookedBeforeWrites;
    for (const WriteRoad& road : writeRoads()) {
        SCOPED_TRACE(road.what);
        Table t;
        t.open(dir.path(), "Bad");
        const uint64_t since = t.recordCount() - kRows;   // the other lane's rows and this test's appends
        const uint64_t before = looked.load();
        road.write(t);
        EXPECT_EQ(looked.load() - before, since) << "rows looked at by the write";
    }
    // A table that has looked: the rows another lane added since, no more.
    Table t;
    t.open(dir.path(), "Bad");
    t.checkBeforeWrite();
    ASSERT_EQ(addInAnotherLane(2), "done");
    const uint64_t before = looked.load();
    t.appendRow([](Table& row) { row.field("CODE").setString("LAST"); });
    EXPECT_EQ(looked.load() - before, 2u);
}

// Caught: the look before a write read the length of the last memo value
// only, so a row whose memo a read refuses (record 1's, its length running
// past the end of the memo file, with values after it) took writes: an
// append beside it, the row's delete and its counter raise.  Now each row
// a write looks at has its memo values' lengths read: the rows written
// since the last flush (here, with no flush, all of them) by every write,
// and the row a write changes by that write (here the others are flushed).
TEST_F(DbfBadFileTest, ARowWhoseMemoAReadRefusesTakesNoWrite)
{
    const QByteArray table = contents("Bad.dbf");
    const int headerLength = int(le16(table, 8)), notes = 1 + 8 + 8;
    const uint32_t block = uint8_t(table[headerLength + notes]) | uint32_t(uint8_t(table[headerLength + notes + 1])) << 8;
    ASSERT_GT(block, 0u) << "record 1 names its memo";
    const auto tearRecord1Memo = [&] {
        patch("Bad.fpt", [&](QByteArray& b) {
            ASSERT_GT(b.size(), int(block * 64 + 64)) << "values follow record 1's";
            b.replace(int(block * 64 + 4), 4, QByteArray("\x00\x10\x00\x00", 4));   // 1 MiB
        });
    };
    struct Case {
        const char* what;
        bool flushed;   // the rows counted by a flush before the damage
        std::vector<WriteRoad> roads;
    };
    const auto& roads = writeRoads();
    const Case cases[] = {
        {"no flush: every write", false, roads},
        {"flushed: the writes of record 1", true, {roads[1], roads[2], roads[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.flushed) {
            Table t;
            t.open(dir.path(), "Bad");
            t.flush();
        }
        tearRecord1Memo();
        const QByteArray dbf = contents("Bad.dbf"), fpt = contents("Bad.fpt");
        std::string read = openAndReadAll();
        ASSERT_NE(read.find("has a length running past the end of the file"), std::string::npos) << read;
        read.pop_back();   // its full stop: the write goes on to name the record
        for (const WriteRoad& road : c.roads) {
            SCOPED_TRACE(road.what);
            const std::string error = errorOf([&] {
                Table t;
                t.open(dir.path(), "Bad");
                road.write(t);
            });
            EXPECT_EQ(error.rfind(read, 0), 0u) << error;
            EXPECT_NE(error.find("record 1 of table Bad"), std::string::npos) << error;
        }
        EXPECT_TRUE(contents("Bad.dbf") == dbf) << "the table was written";
        EXPECT_TRUE(contents("Bad.fpt") == fpt) << "the memo file was written";
        ASSERT_TRUE(QFile::remove(path("Bad.dbf")) && QFile::remove(path("Bad.fpt")));
        SetUp();   // the table afresh for the next case
    }
}

// Rows another lane added after the last flush, one of them torn (zeros
// where its second row should be, as a lane stopped half way may leave
// them), found by lanes whose tables were open before the rows came (an
// opener mends such a tail at once): no lane writes anything into the
// table, whichever row it writes, this one or one of another process.  The
// refusal names the record as a read does; the file is left as it was.
TEST_F(DbfBadFileTest, NoLaneWritesBesideATornTailAnotherLaneLeft)
{
    {
        Table t;
        t.open(dir.path(), "Bad");
        t.flush();
    }
    // The writes that add rows after the tail, and the look alone.
    const std::vector<WriteRoad> roads = {
        writeRoads().front(),
        {"a batch of appends",
         [](Table& t) {
             AppendBatch batch(t);
             if (!batch.hold())
                 throw DataError("no batch");
             t.append();
             t.field("CODE").setString("NEW");
             t.post();
             batch.commit();
         }},
        writeRoads().back(),
    };
    std::vector<std::unique_ptr<Table>> tables;
    for (size_t i = 0; i < roads.size(); ++i) {
        tables.push_back(std::make_unique<Table>());
        tables.back()->open(dir.path(), "Bad");
    }
    brindle::testing::Signal ready, torn;
    const pid_t waiting = brindle::testing::startLane([&] {
        std::vector<std::unique_ptr<Table>> own;
        for (size_t i = 0; i < roads.size(); ++i) {
            own.push_back(std::make_unique<Table>());
            own.back()->open(dir.path(), "Bad");
        }
        ready.send();
        if (!torn.wait())
            return 100;
        int wrote = 0;
        for (size_t i = 0; i < roads.size(); ++i)
            if (errorOf([&] { roads[i].write(*own[i]); }).find("record 5 is not a row") == std::string::npos)
                ++wrote;
        return wrote;
    });
    ASSERT_TRUE(ready.wait());
    ASSERT_EQ(brindle::testing::inAnotherLane([&] {
                  Table other;
                  other.open(dir.path(), "Bad");
                  for (int i = 0; i < 3; ++i)
                      other.appendRow([&](Table& row) { row.field("CODE").setString(QString("L%1").arg(i)); });
              }),
              "done");
    patch("Bad.dbf", [&](QByteArray& b) {
        const int headerLength = int(le16(b, 8)), recordLength = int(le16(b, 10));
        b.replace(headerLength + 4 * recordLength, recordLength, QByteArray(recordLength, '\0'));
    });
    const QByteArray tornTable = contents("Bad.dbf");
    torn.send();
    EXPECT_EQ(brindle::testing::laneResult(waiting), "done") << "the other lane's writes that went through";
    for (size_t i = 0; i < roads.size(); ++i) {
        SCOPED_TRACE(roads[i].what);
        const std::string error = errorOf([&] { roads[i].write(*tables[i]); });
        EXPECT_NE(error.find("The table file " + path("Bad.dbf").toStdString() + " is damaged: record 5 is not a row"),
            std::string::npos)
            << error;
    }
    EXPECT_TRUE(contents("Bad.dbf") == tornTable) << "the table was written";
}

// Records a program appended without keying them, one of which is not a
// row: the opener that would key them refuses the table, naming the
// record, and nothing is keyed.
TEST_F(DbfBadFileTest, AnIndexIsNotBroughtUpToDateFromARecordThatIsNotARow)
{
    cdx::reindexTable(dir.path(), "Bad", {"CODE"});
    const QByteArray index = contents("Bad.cdx");
    patch("Bad.dbf", [&](QByteArray& b) {
        const int headerLength = int(le16(b, 8)), recordLength = int(le16(b, 10));
        const QByteArray row = b.mid(headerLength, recordLength);
        b.truncate(headerLength + 3 * recordLength);
        b += row + QByteArray(recordLength, '\0') + row + QByteArray(1, '\x1A');
        b[4] = 6;
    });
    const std::string error = openAndReadAll();
    EXPECT_NE(error.find("record 5 is not a row"), std::string::npos) << error;
    EXPECT_TRUE(contents("Bad.cdx") == index) << "keys were added";
}

} // namespace
