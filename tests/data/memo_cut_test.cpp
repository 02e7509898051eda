// A power cut that kept a row's edit but not its new memo value (the value
// written at the end of the memo file, whose growth the disk lost): the next
// lane that opens the table writable gives the row an empty memo and logs it,
// and the table takes writes again; a memo file that no cut shortened, whose
// rows name values it never had, is damage and stays refused.  Cuts are made
// by hand from the memo file as it was before and after the edit.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/dbf/TableImpl.h"

#include "FileBytes.h"
#include "LaneProcesses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace brindle::data;

namespace memo_cut_test {

QStringList g_logged;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) { g_logged << text; }

using brindle::testing::readAll;
using brindle::testing::writeAll;

QString text(int row) { return QStringLiteral("line %1 of the option list").arg(row); }

class MemoCutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createTable(folder, "StkLine", {ColumnDef::character("STKLINE", 20), ColumnDef::memo("OPTIONS")});
        {
            Table t;
            t.open(folder, "StkLine");
            for (int row = 1; row <= 3; ++row)
                t.appendRow([&](Table& r) {
                    r.field("STKLINE").setString(QStringLiteral("LINE%1").arg(row));
                    r.field("OPTIONS").setString(text(row));
                });
            t.flush();
            before = readAll(fptPath());
            tableBefore = readAll(dbfPath());
            // The edit: its new value goes at the end of the memo file.
            t.goTo(2);
            t.editRow([](Table& r) { r.field("OPTIONS").setString(QString(300, QChar('x'))); });
            after = readAll(fptPath());
        }
        ASSERT_GT(after.size(), before.size());
        previousHandler = qInstallMessageHandler(keepMessage);
        g_logged.clear();
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }
    QString fptPath() const { return QDir(folder).filePath("StkLine.fpt"); }
    QString dbfPath() const { return QDir(folder).filePath("StkLine.dbf"); }

    QTemporaryDir dir;
    QString folder;
    QByteArray before, after, tableBefore;
    QtMessageHandler previousHandler = nullptr;
};

// Caught: every later write of every lane was refused ("block ... lies past
// the end of the file ... nothing was written") and the row could not be
// read, for good: nothing but a hand-made repair mended it.
TEST_F(MemoCutTest, AMemoTheCutLostIsEmptiedAtTheNextOpenAndTheTableTakesWritesAgain)
{
    struct Cut {
        const char* what;
        QByteArray memoFile;
    };
    const QByteArray headerKept = after.left(512) + before.mid(512);
    const Cut cuts[] = {
        {"the growth and the header lost", before},
        {"the growth lost, the header kept", headerKept},
        {"the start of the growth kept", after.left(before.size() + 64)},
    };
    const QByteArray table = readAll(dbfPath());
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        writeAll(dbfPath(), table);
        writeAll(fptPath(), cut.memoFile);

        // The first open mends it and says so, naming the table, the
        // record and the field.
        g_logged.clear();
        {
            Table t;
            t.open(folder, "StkLine");
        }
        const QStringList said = g_logged.filter("record 2");
        ASSERT_EQ(said.size(), 1) << g_logged.join("\n").toStdString();
        for (const char* named : {"StkLine", "OPTIONS", "power cut"})
            EXPECT_TRUE(said.front().contains(named)) << said.front().toStdString();

        // Another lane reads every row and writes.
        EXPECT_EQ(brindle::testing::inAnotherLane([&] {
            Table t;
            t.open(folder, "StkLine");
            t.goTo(2);
            if (!t.field("OPTIONS").asString().isEmpty())
                _exit(2);
            for (int row : {1, 3}) {
                t.goTo(uint32_t(row));
                if (t.field("OPTIONS").asString() != text(row))
                    _exit(3);
            }
            t.goTo(3);
            t.editRow([](Table& r) { r.field("OPTIONS").setString("changed after the cut"); });
            t.appendRow([](Table& r) {
                r.field("STKLINE").setString("LINE4");
                r.field("OPTIONS").setString(text(4));
            });
            t.flush();
        }), "done");

        // The rows as that lane left them; nothing more to mend.
        g_logged.clear();
        Table t;
        t.open(folder, "StkLine");
        EXPECT_TRUE(g_logged.filter("power cut").isEmpty()) << g_logged.join("\n").toStdString();
        ASSERT_EQ(t.recordCount(), 4u);
        t.goTo(1);
        EXPECT_EQ(t.field("OPTIONS").asString(), text(1));
        t.goTo(2);
        EXPECT_EQ(t.field("OPTIONS").asString(), "");
        t.goTo(3);
        EXPECT_EQ(t.field("OPTIONS").asString(), "changed after the cut");
        t.goTo(4);
        EXPECT_EQ(t.field("OPTIONS").asString(), text(4));
    }
}

// Caught: a cut that kept the value of an edit and not the memo file's
// header (its free-block pointer from before the edit) had the next value
// written over the kept one, so two rows showed one value.
TEST_F(MemoCutTest, AValueTheCutKeptPastTheFreeBlockTheHeaderNamesIsNotWrittenOver)
{
    writeAll(fptPath(), before.left(512) + after.mid(512));
    Table t;
    t.open(folder, "StkLine");
    t.appendRow([](Table& r) {
        r.field("STKLINE").setString("LINE4");
        r.field("OPTIONS").setString(text(4));
    });
    t.goTo(2);
    EXPECT_EQ(t.field("OPTIONS").asString(), QString(300, QChar('x')));
    t.goTo(4);
    EXPECT_EQ(t.field("OPTIONS").asString(), text(4));
}

// Where row 2's memo field lies in the table file, and its block number.
struct RowMemo {
    qsizetype at = 0;
    static RowMemo of(const QString& folder, const QByteArray& table, uint32_t row)
    {
        Table t;
        t.open(folder, "StkLine");
        const uint32_t offset = t.structure().fields.at(size_t(t.fieldIndex("OPTIONS"))).offset;
        const uint32_t headerLength = uint8_t(table[8]) | uint32_t(uint8_t(table[9])) << 8;
        return {qsizetype(headerLength + (row - 1) * t.structure().recordLength + offset)};
    }
    uint32_t block(const QByteArray& table) const
    {
        uint32_t b = 0;
        for (int i = 3; i >= 0; --i)
            b = b << 8 | uint8_t(table[at + i]);
        return b;
    }
    void setBlock(QByteArray& table, uint32_t block) const
    {
        for (int i = 0; i < 4; ++i)
            table[at + i] = char((block >> (8 * i)) & 0xFF);
    }
};

// Another xBase program's memo edit, made with plain writes as any such
// program makes it: the value at the end of the memo file (its free-block
// pointer raised or not), the row's block number written in place; the
// table's header (its memo-end note) untouched.
uint32_t foreignMemoEdit(QByteArray& memoFile, QByteArray& table, const RowMemo& field, const QByteArray& value,
    bool raiseFreePointer)
{
    const uint32_t block = uint32_t(memoFile.size() / 64);
    QByteArray stored(8, '\0');
    stored[3] = 1;
    for (int i = 0; i < 4; ++i)
        stored[7 - i] = char((value.size() >> (8 * i)) & 0xFF);
    stored += value;
    stored.append((64 - stored.size() % 64) % 64, '\0');
    memoFile += stored;
    if (raiseFreePointer) {
        const uint32_t next = uint32_t(memoFile.size() / 64);
        for (int i = 0; i < 4; ++i)
            memoFile[3 - i] = char((next >> (8 * i)) & 0xFF);
    }
    field.setBlock(table, block);
    return block;
}

// Caught: the next memo value any lane wrote went to the block an old row
// named, when the memo-end note did not tell of that row's value (a power
// cut took the table's first page with the memo file's growth, another
// program wrote the value, or wrote the note back lower), and the row read
// the other row's text as its own, every check clean.
TEST_F(MemoCutTest, ANewValueNeverGoesToABlockAnOldRowNamesWhateverTheNoteSays)
{
    const QByteArray edited = readAll(dbfPath());   // row 2 names its new value; the note counts it
    const RowMemo row2 = RowMemo::of(folder, edited, 2);
    const int headerLength = int(uint8_t(edited[8]) | uint32_t(uint8_t(edited[9])) << 8);
    const QByteArray oldHeader = tableBefore.left(headerLength);
    // The block the next value takes when the memo file is cut back.
    ASSERT_EQ(row2.block(edited), uint32_t(before.size() / 64));

    const QByteArray foreignText(200, 'f');
    struct Case {
        const char* what;
        std::function<void(QByteArray& table, QByteArray& memoFile)> make;
        bool readFirst = false;   // row 2 read before any new value: refused, as damage, until one
    };
    const auto headerLost = [&](QByteArray& table, QByteArray& memoFile) {
        table = oldHeader + edited.mid(headerLength);
        memoFile = before;
    };
    const Case cases[] = {
        {"our edit kept, the memo file's growth and the table's header lost", headerLost},
        {"the same, row 2 read first", headerLost, true},
        {"our edit, the note written back lower by another program, then the growth lost",
         [&](QByteArray& table, QByteArray& memoFile) {
             table = edited;
             for (int i = 16; i < 28; ++i)
                 table[i] = oldHeader[i];
             memoFile = before;
         }},
        {"another program's edit kept, the memo file's growth lost",
         [&](QByteArray& table, QByteArray& memoFile) {
             table = tableBefore;
             memoFile = before;
             foreignMemoEdit(memoFile, table, row2, foreignText, true);
             memoFile = before;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray table, memoFile;
        c.make(table, memoFile);
        writeAll(dbfPath(), table);
        writeAll(fptPath(), memoFile);
        g_logged.clear();
        if (c.readFirst) {
            Table t;
            t.open(folder, "StkLine");
            t.goTo(2);
            EXPECT_THROW(t.field("OPTIONS").asString(), DataError);
        }
        {
            // An old row's edit and an append, each with a new value.
            Table t;
            t.open(folder, "StkLine");
            t.goTo(3);
            t.editRow([](Table& r) { r.field("OPTIONS").setString("row 3, written after"); });
            t.appendRow([](Table& r) {
                r.field("STKLINE").setString("LINE4");
                r.field("OPTIONS").setString(text(4));
            });
            t.flush();
        }
        Table t;
        t.open(folder, "StkLine");
        t.goTo(2);
        EXPECT_EQ(t.field("OPTIONS").asString(), QString());
        t.goTo(3);
        EXPECT_EQ(t.field("OPTIONS").asString(), "row 3, written after");
        t.goTo(4);
        EXPECT_EQ(t.field("OPTIONS").asString(), text(4));
        const QStringList said = g_logged.filter("record 2");
        ASSERT_EQ(said.size(), 1) << g_logged.join("\n").toStdString();
        EXPECT_TRUE(said.front().contains("power cut")) << said.front().toStdString();
    }
}

// Caught: a value another program wrote past the free block the memo
// file's header names, while this table was open, was written over by the
// table's next value (the header's pointer was raised only at the open).
TEST_F(MemoCutTest, AValueAnotherProgramWroteMeanwhilePastTheFreeBlockIsNotWrittenOver)
{
    Table t;
    t.open(folder, "StkLine");
    t.goTo(1);
    t.editRow([](Table& r) { r.field("OPTIONS").setString("row 1 again"); });
    QByteArray table = readAll(dbfPath());
    QByteArray memoFile = readAll(fptPath());
    const RowMemo row2 = RowMemo::of(folder, table, 2);
    foreignMemoEdit(memoFile, table, row2, QByteArray(100, 'g'), false);
    writeAll(fptPath(), memoFile);
    writeAll(dbfPath(), table);
    t.goTo(3);
    t.editRow([](Table& r) { r.field("OPTIONS").setString("row 3 again"); });
    Table after;
    after.open(folder, "StkLine");
    after.goTo(2);
    EXPECT_EQ(after.field("OPTIONS").asString(), QString(100, QChar('g')));
    after.goTo(3);
    EXPECT_EQ(after.field("OPTIONS").asString(), "row 3 again");
}

// The look at the rows before a table's first memo value is made once for
// a run of opens with no cut between: an open while another holds the table
// reads no row for it; once every open has closed, the next one looks again.
TEST_F(MemoCutTest, TheRowsAreLookedAtOnceWhileAnyOpenOfTheTableLasts)
{
    auto& looked = Table::Impl::memoRowsLookedAt;
    auto editRow1 = [](Table& t, const QString& value) {
        t.goTo(1);
        t.editRow([&](Table& r) { r.field("OPTIONS").setString(value); });
    };
    auto first = std::make_unique<Table>();
    first->open(folder, "StkLine");
    uint64_t before = looked;
    editRow1(*first, "first");
    EXPECT_EQ(looked - before, 3u);
    {
        Table second;
        second.open(folder, "StkLine");
        before = looked;
        editRow1(second, "second");
        editRow1(second, "second again");
        EXPECT_EQ(looked - before, 0u);
    }
    first.reset();
    Table third;
    third.open(folder, "StkLine");
    before = looked;
    editRow1(third, "third");
    EXPECT_EQ(looked - before, 3u);
}

// Caught: a lane that kept the table open across a cut of the file
// server's disk (the lanes of the other machines live on) trusted its look
// at the rows from before the cut: the cut lost a value another machine's
// lane wrote for row 2, which this lane never saw the memo file hold, and
// this lane's next value went to the block row 2 names.
TEST_F(MemoCutTest, ALaneOpenAcrossACutOfTheServersDiskPutsNoValueInABlockARowNames)
{
    writeAll(dbfPath(), tableBefore);
    writeAll(fptPath(), before);
    const RowMemo row2 = RowMemo::of(folder, tableBefore, 2), row3 = RowMemo::of(folder, tableBefore, 3);
    Table t;
    t.open(folder, "StkLine");
    t.goTo(1);
    t.editRow([](Table& r) { r.field("OPTIONS").setString("row 1, before the cut"); });
    const QByteArray seen = readAll(fptPath());
    ASSERT_EQ(brindle::testing::inAnotherLane([&] {
        Table other;
        other.open(folder, "StkLine");
        other.goTo(2);
        other.editRow([](Table& r) { r.field("OPTIONS").setString(QString(300, QChar('x'))); });
    }), "done");
    // The cut: the memo file as this lane last saw it (the growth and the
    // header lost); row 2's page and the table's header kept.
    writeAll(fptPath(), seen);

    t.goTo(3);
    t.editRow([](Table& r) { r.field("OPTIONS").setString("row 3, after the cut"); });
    const QByteArray table = readAll(dbfPath());
    EXPECT_NE(row2.block(table), row3.block(table));
    Table after;
    after.open(folder, "StkLine");
    after.goTo(3);
    EXPECT_EQ(after.field("OPTIONS").asString(), "row 3, after the cut");
    after.goTo(2);
    EXPECT_NE(after.field("OPTIONS").asString().toStdString(), "row 3, after the cut");
}

// A row naming a value its memo file never had, where no cut shortened the
// file, is damage: reads and writes of the row are refused as before.
TEST_F(MemoCutTest, ARowNamingAValueTheFileNeverHadIsStillRefused)
{
    // The memo file as the edit left it; row 2 names a block within its
    // header (no value starts there), or past its end.
    uint32_t offset = 0, headerLength = 0, recordLength = 0;
    {
        Table t;
        t.open(folder, "StkLine");
        offset = t.structure().fields.at(size_t(t.fieldIndex("OPTIONS"))).offset;
        recordLength = t.structure().recordLength;
        const QByteArray head = readAll(dbfPath()).left(12);
        headerLength = uint8_t(head[8]) | uint32_t(uint8_t(head[9])) << 8;
    }
    const QByteArray table = readAll(dbfPath());
    for (const uint32_t block : {1u, uint32_t(after.size() / 64 + 5)}) {
        SCOPED_TRACE("block " + std::to_string(block));
        QByteArray damaged = table;
        const int at = int(headerLength + recordLength + offset);
        for (int i = 0; i < 4; ++i)
            damaged[at + i] = char((block >> (8 * i)) & 0xFF);
        writeAll(dbfPath(), damaged);
        writeAll(fptPath(), after);
        g_logged.clear();
        Table t;
        t.open(folder, "StkLine");
        t.goTo(2);
        EXPECT_THROW(t.field("OPTIONS").asString(), DataError);
        EXPECT_THROW(t.editRow([](Table& r) { r.field("STKLINE").setString("LINE2B"); }), DataError);
        EXPECT_TRUE(g_logged.filter("power cut").isEmpty()) << g_logged.join("\n").toStdString();
    }
}

} // namespace memo_cut_test
