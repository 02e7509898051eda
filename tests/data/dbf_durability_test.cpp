// flush() as the commit point: a table whose header count ran ahead of the
// rows the disk kept (a power cut after the count reached the disk and
// before its row did) opens with every row its last flush wrote, counts only
// the rows kept whole, and takes new rows after them; a file missing rows a
// flush had written is damage.
#include "data/DataError.h"
#include "data/Table.h"

#include "support/SourceTree.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brindle::data;

namespace {

class DbfDurabilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createTable(folder, "CshSales", {ColumnDef::integer("SEQ"), ColumnDef::memo("NOTES")});
    }
    void add(Table& t, int seq)
    {
        t.append();
        t.field("SEQ").setInteger(seq);
        t.field("NOTES").setString(QString("sale %1").arg(seq));
        t.post();
    }
    // Adds flushed rows and flushes, then unflushed more, and closes.
    void writeRows(int flushed, int unflushed)
    {
        Table t;
        t.open(folder, "CshSales");
        for (int i = 1; i <= flushed; ++i)
            add(t, i);
        t.flush();
        for (int i = flushed + 1; i <= flushed + unflushed; ++i)
            add(t, i);
        path = t.filePath();
        recordLength = t.structure().recordLength;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(12);
        headerLength = uint8_t(head[8]) | uint32_t(uint8_t(head[9])) << 8;
    }
    // What a power cut leaves when the disk kept the header but not the
    // last rows: the file ends after the given number of rows.
    void cutAfter(uint32_t rows)
    {
        QFile f(path);
        ASSERT_TRUE(f.resize(qint64(headerLength) + qint64(rows) * recordLength));
    }

    QTemporaryDir dir;
    QString folder;
    QString path;
    uint32_t headerLength = 0, recordLength = 0;
};

TEST_F(DbfDurabilityTest, ACountAheadOfTheRowsKeptAfterTheLastFlushOpensWithTheRowsHeld)
{
    writeRows(3, 2);
    cutAfter(4);

    Table t;
    t.open(folder, "CshSales");
    EXPECT_EQ(t.recordCount(), 4u);
    int seq = 0;
    for (t.first(); !t.eof(); t.next())
        EXPECT_EQ(t.field("SEQ").asInteger(), ++seq);
    EXPECT_EQ(seq, 4);
    add(t, 5);
    EXPECT_EQ(t.recNo(), 5u);
    t.flush();
    t.close();
    t.open(folder, "CshSales");
    EXPECT_EQ(t.recordCount(), 5u);
    t.goTo(5);
    EXPECT_EQ(t.field("NOTES").asString(), "sale 5");
}

// A power cut that kept a row after the last flush as zeros and lost the
// next: the first writable open counts only the rows kept whole, so that
// other readers of the file (FoxPro, the dbf package) read what the lanes
// read.
TEST_F(DbfDurabilityTest, ATornTailAfterTheLastFlushIsCountedOutForEveryReader)
{
    writeRows(3, 3);
    cutAfter(5);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(headerLength) + 4 * qint64(recordLength)));
        ASSERT_EQ(f.write(QByteArray(int(recordLength), '\0')), qint64(recordLength));
    }
    Table t;
    t.open(folder, "CshSales");
    EXPECT_EQ(t.recordCount(), 4u);
    t.close();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(8);
    EXPECT_EQ(uint8_t(head[4]), 4) << "the header still counts the torn rows";
    f.close();
    auto oracleRows = [&](const char* mode) {
        QProcess p;
        p.start("/usr/bin/python3", {brindle::testing::sourceFile("tests/data/oracle/dbf_oracle.py"), mode, path});
        EXPECT_TRUE(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput();
        return out.count("\"SEQ\"");
    };
    EXPECT_EQ(oracleRows("read-vfp"), 4);   // dbfread: rows up to the end-of-file mark

    // A row written whose count never reached the disk: readers that go by
    // the end-of-file mark stop where the count does.
    {
        QFile h(path);
        ASSERT_TRUE(h.open(QIODevice::ReadWrite));
        ASSERT_TRUE(h.seek(4));
        const char three[4] = {3, 0, 0, 0};
        ASSERT_EQ(h.write(three, 4), 4);
    }
    t.open(folder, "CshSales");
    EXPECT_EQ(t.recordCount(), 3u);
    t.close();
    EXPECT_EQ(oracleRows("read-vfp"), 3);
}

TEST_F(DbfDurabilityTest, AFileMissingRowsAFlushWroteIsDamage)
{
    writeRows(3, 0);
    cutAfter(2);
    Table t;
    try {
        t.open(folder, "CshSales");
        FAIL() << "a table missing flushed rows opened";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("counts 3 records but the file holds only 2"), std::string::npos)
            << e.what();
    }
}

TEST_F(DbfDurabilityTest, FlushNeedsAnOpenTableAndKeepsAPendingEditPending)
{
    Table t;
    EXPECT_THROW(t.flush(), DataError);
    t.open(folder, "CshSales");
    add(t, 1);
    t.edit();
    t.field("SEQ").setInteger(7);
    t.flush();
    EXPECT_EQ(t.state(), TableState::Edit);
    t.post();
    t.flush();
    Table other;
    other.open(folder, "CshSales");
    EXPECT_EQ(other.field("SEQ").asInteger(), 7);
}

} // namespace
