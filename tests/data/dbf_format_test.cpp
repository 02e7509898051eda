// Reading and writing the field types, nulls, memo values, code page and
// the dataset navigation of the table layer.
#include "data/Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brindle::data;

namespace {

std::vector<ColumnDef> allTypes()
{
    ColumnDef nullableNum = ColumnDef::numeric("QTY", 10, 2);
    nullableNum.nullable = true;
    ColumnDef nullableChar = ColumnDef::character("NOTE", 10);
    nullableChar.nullable = true;
    return {
        nullableNum,
        nullableChar,
        ColumnDef::character("CODE", 20),
        ColumnDef::numeric("PRICE", 12, 2),
        ColumnDef::floating("RATE", 10, 4),
        ColumnDef::integer("COYCODE"),
        ColumnDef::autoInc("TRANCOUNT"),
        ColumnDef::doubleValue("WEIGHT", 3),
        ColumnDef::currency("AMOUNT"),
        ColumnDef::date("SALEDATE"),
        ColumnDef::dateTime("STAMP"),
        ColumnDef::logical("ACTIVE"),
        ColumnDef::memo("NOTES"),
        ColumnDef::blob("PICTURE"),
        ColumnDef::varchar("KITCH2", 30),
        ColumnDef::varbinary("RAW", 8),
        ColumnDef::nvarchar("FDESC", 250),
    };
}

class DbfFormatTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path(); }
};

TEST_F(DbfFormatTest, EveryTypeRoundTripsThroughTheFile)
{
    createTable(folder(), "Sales", allTypes());
    const QDate day(2024, 2, 29);
    const QDateTime stamp(QDate(2023, 12, 31), QTime(23, 59, 58, 250));
    {
        Table t;
        t.open(folder(), "Sales");
        t.append();
        t.field("QTY").setFloat(-3.25);
        t.field("NOTE").setString("café");
        t.field("CODE").setString("ABCD  ");
        t.field("PRICE").setFloat(1234567.89);
        t.field("RATE").setFloat(0.1234);
        t.field("COYCODE").setInteger(-7);
        t.field("WEIGHT").setFloat(2.5);
        t.field("AMOUNT").setFloat(19.9999);
        t.field("SALEDATE").setDate(day);
        t.field("STAMP").setDateTime(stamp);
        t.field("ACTIVE").setBoolean(true);
        t.field("NOTES").setString(QString("line one\r\nline two € ") + QString(300, 'x'));
        t.field("PICTURE").setBytes(QByteArray("\x00\x01\xff\x7f", 4));
        t.field("KITCH2").setString("Kitchen 2");
        t.field("RAW").setBytes(QByteArray("\x01\x02\x00", 3));
        t.field("FDESC").setString(QString::fromUtf8("寿司 and ♥ – 한국어"));
        t.post();
        EXPECT_EQ(t.recNo(), 1u);
        t.append();
        t.field("CODE").setString("SECOND");
        t.post();
    }
    Table t;
    t.open(folder(), "sales.DBF");
    ASSERT_EQ(t.recordCount(), 2u);
    t.first();
    EXPECT_DOUBLE_EQ(t.field("QTY").asFloat(), -3.25);
    EXPECT_EQ(t.field("NOTE").asString(), QString("café"));
    EXPECT_EQ(t.field("CODE").asString(), QString("ABCD"));
    EXPECT_DOUBLE_EQ(t.field("PRICE").asFloat(), 1234567.89);
    EXPECT_DOUBLE_EQ(t.field("RATE").asFloat(), 0.1234);
    EXPECT_EQ(t.field("COYCODE").asInteger(), -7);
    EXPECT_EQ(t.field("TRANCOUNT").asInteger(), 1);
    EXPECT_DOUBLE_EQ(t.field("WEIGHT").asFloat(), 2.5);
    EXPECT_DOUBLE_EQ(t.field("AMOUNT").asFloat(), 19.9999);
    EXPECT_EQ(t.field("SALEDATE").asDate(), day);
    EXPECT_EQ(t.field("STAMP").asDateTime(), stamp);
    EXPECT_TRUE(t.field("ACTIVE").asBoolean());
    EXPECT_EQ(t.field("NOTES").asString(), QString("line one\r\nline two € ") + QString(300, 'x'));
    EXPECT_EQ(t.field("PICTURE").asBytes(), QByteArray("\x00\x01\xff\x7f", 4));
    EXPECT_EQ(t.field("KITCH2").asString(), QString("Kitchen 2"));
    EXPECT_EQ(t.field("RAW").asBytes(), QByteArray("\x01\x02\x00", 3));
    EXPECT_EQ(t.field("FDESC").asString(), QString::fromUtf8("寿司 and ♥ – 한국어"));
    t.next();
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.field("CODE").asString(), QString("SECOND"));
    EXPECT_EQ(t.field("TRANCOUNT").asInteger(), 2);
    EXPECT_EQ(t.field("FDESC").asString(), QString());
    EXPECT_TRUE(t.field("SALEDATE").isNull());
    EXPECT_FALSE(t.field("ACTIVE").asBoolean());
}

TEST_F(DbfFormatTest, NullNumbersReadAsZeroAndClearMakesNull)
{
    createTable(folder(), "N", allTypes());
    Table t;
    t.open(folder(), "N");
    t.append();
    t.field("QTY").setFloat(5);
    t.field("NOTE").setString("x");
    t.post();
    EXPECT_FALSE(t.field("QTY").isNull());
    t.edit();
    t.field("QTY").clear();
    t.field("NOTE").clear();
    t.field("PRICE").clear();   // not nullable: blank, which reads as an empty number
    t.post();
    t.refresh();
    EXPECT_TRUE(t.field("QTY").isNull());
    EXPECT_EQ(t.field("QTY").asFloat(), 0.0);
    EXPECT_EQ(t.field("QTY").asInteger(), 0);
    EXPECT_TRUE(t.field("NOTE").isNull());
    EXPECT_EQ(t.field("NOTE").asString(), QString());
    EXPECT_TRUE(t.field("PRICE").isNull());
    EXPECT_EQ(t.field("PRICE").asFloat(), 0.0);
    EXPECT_FALSE(t.field("CODE").isNull());
    EXPECT_TRUE(t.field("QTY").value().isNull());
}

TEST_F(DbfFormatTest, TextIsStoredInTheTableCodePage)
{
    createTable(folder(), "Cp", {ColumnDef::character("NAME", 12)});
    {
        Table t;
        t.open(folder(), "Cp");
        t.append();
        t.field("NAME").setString(QString::fromUtf8("€uro café ♥"));
        t.post();
    }
    QFile f(QDir(folder()).filePath("Cp.dbf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Windows-1252: euro sign 0x80, e-acute 0xE9; the heart has no byte and becomes '?'
    EXPECT_TRUE(bytes.contains(QByteArray("\x80uro caf\xe9 ?", 11)));
    Table t;
    t.open(folder(), "CP");
    EXPECT_EQ(t.field("NAME").asString(), QString::fromUtf8("€uro café ?"));
}

// The Unicode columns are binary memos holding UTF-8; one that another
// program filled with code page text reads in the table's code page, and an
// ordinary character column in the place of a Unicode one reads as text.
TEST_F(DbfFormatTest, UnicodeColumnsReadUtf8AndCodePageText)
{
    createTable(folder(), "U", {ColumnDef::nvarchar("FDESC", 250), ColumnDef::character("OLDDESC", 20)});
    Table t;
    t.open(folder(), "U");
    const struct {
        QByteArray stored;
        QString read;
    } cases[] = {
        {QByteArray("caf\xc3\xa9 \xe2\x99\xa5"), QString::fromUtf8("café ♥")},
        {QByteArray("caf\xe9 \x80"), QString::fromUtf8("café €")},
        {QByteArray("plain"), QString("plain")},
    };
    for (const auto& c : cases) {
        t.append();
        t.field("FDESC").setBytes(c.stored);
        t.field("OLDDESC").setString(c.read);
        t.post();
        EXPECT_EQ(t.field("FDESC").asString(), c.read);
        EXPECT_EQ(t.field("OLDDESC").asString(), c.read.contains(QChar(0x2665)) ? QString("café ?") : c.read);
    }
}

TEST_F(DbfFormatTest, NumbersThatDoNotFitAreRefusedNotCut)
{
    createTable(folder(), "Fit", {ColumnDef::numeric("SMALL", 5, 2), ColumnDef::integer("I")});
    Table t;
    t.open(folder(), "Fit");
    t.append();
    t.field("SMALL").setFloat(99.99);
    EXPECT_THROW(t.field("SMALL").setFloat(100.0), DataError);
    EXPECT_THROW(t.field("I").setFloat(3e9), DataError);
    t.post();
    EXPECT_DOUBLE_EQ(t.field("SMALL").asFloat(), 99.99);
}

TEST_F(DbfFormatTest, NavigationHidesDeletedRowsAndKeepsEdges)
{
    createTable(folder(), "Nav", {ColumnDef::integer("N")});
    Table t;
    t.open(folder(), "Nav");
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 0u);
    for (int i = 1; i <= 5; ++i) {
        t.append();
        t.field("N").setInteger(i);
        t.post();
    }
    t.goTo(2);
    t.deleteRecord();
    EXPECT_EQ(t.field("N").asInteger(), 3);   // moved on to the next row
    t.goTo(5);
    t.deleteRecord();
    EXPECT_EQ(t.field("N").asInteger(), 4);   // the last row went: back to the new last
    std::vector<qint64> seen;
    for (t.first(); !t.eof(); t.next())
        seen.push_back(t.field("N").asInteger());
    EXPECT_EQ(seen, (std::vector<qint64>{1, 3, 4}));
    EXPECT_EQ(t.field("N").asInteger(), 4);   // stays on the last row at eof
    t.prior();
    EXPECT_EQ(t.field("N").asInteger(), 3);
    t.first();
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.field("N").asInteger(), 1);
    t.last();
    EXPECT_EQ(t.recNo(), 4u);

    t.setShowDeleted(true);
    seen.clear();
    for (t.first(); !t.eof(); t.next())
        seen.push_back(t.field("N").asInteger());
    EXPECT_EQ(seen.size(), 5u);
    t.goTo(2);
    EXPECT_TRUE(t.isDeleted());
    t.recall();
    t.setShowDeleted(false);
    seen.clear();
    for (t.first(); !t.eof(); t.next())
        seen.push_back(t.field("N").asInteger());
    EXPECT_EQ(seen, (std::vector<qint64>{1, 2, 3, 4}));
}

TEST_F(DbfFormatTest, LocateFilterAndBookmarks)
{
    createTable(folder(), "Items", {ColumnDef::character("MATCODE", 10), ColumnDef::integer("COYCODE"),
                                       ColumnDef::numeric("PRICE", 8, 2)});
    Table t;
    t.open(folder(), "Items");
    const struct { const char* code; int coy; double price; } rows[] = {
        {"ABC", 1, 1.5}, {"abcd", 1, 2.5}, {"ABC", 2, 3.5}, {"XYZ", 1, 4.5}};
    for (const auto& r : rows) {
        t.append();
        t.field("MATCODE").setString(r.code);
        t.field("COYCODE").setInteger(r.coy);
        t.field("PRICE").setFloat(r.price);
        t.post();
    }
    struct Case { QStringList fields; QVariantList values; LocateOptions options; bool found; uint32_t recno; };
    const Case cases[] = {
        {{"MATCODE"}, {"ABC"}, {}, true, 1},
        {{"MATCODE", "COYCODE"}, {"ABC", 2}, {}, true, 3},
        {{"matcode"}, {"ABCD"}, {}, false, 0},
        {{"MATCODE"}, {"ABCD"}, {true, false}, true, 2},
        {{"MATCODE"}, {"ab"}, {false, true}, true, 2},
        {{"MATCODE"}, {"ab"}, {true, true}, true, 1},
        {{"PRICE"}, {4.5}, {}, true, 4},
        {{"MATCODE"}, {"NONE"}, {true, true}, false, 0},
    };
    for (const Case& c : cases) {
        t.goTo(4);
        EXPECT_EQ(t.locate(c.fields, c.values, c.options), c.found) << c.fields.join(",").toStdString();
        EXPECT_EQ(t.recNo(), c.found ? c.recno : 4u) << c.fields.join(",").toStdString();
    }
    EXPECT_THROW(t.locate({"NOPE"}, {1}), DataError);

    t.goTo(3);
    const Bookmark b = t.bookmark();
    t.setFilter([](const Table& table) { return table.field("COYCODE").asInteger() == 1; });
    std::vector<uint32_t> seen;
    for (t.first(); !t.eof(); t.next())
        seen.push_back(t.recNo());
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 4}));
    t.clearFilter();
    t.gotoBookmark(b);
    EXPECT_EQ(t.field("PRICE").asFloat(), 3.5);
}

TEST_F(DbfFormatTest, EditCancelLeavesTheRowAndSettersNeedEditMode)
{
    createTable(folder(), "E", {ColumnDef::character("A", 5), ColumnDef::memo("M")});
    Table t;
    t.open(folder(), "E");
    t.append();
    t.field("A").setString("one");
    t.field("M").setString("memo one");
    t.post();
    EXPECT_THROW(t.field("A").setString("x"), DataError);
    t.edit();
    t.field("A").setString("two");
    t.field("M").setString("memo two");
    EXPECT_EQ(t.field("M").asString(), QString("memo two"));
    t.cancel();
    EXPECT_EQ(t.field("A").asString(), QString("one"));
    EXPECT_EQ(t.field("M").asString(), QString("memo one"));
    EXPECT_THROW(t.field("MISSING"), DataError);
    try {
        t.field("MISSING");
        FAIL() << "a missing field was handed out";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("table E "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("MISSING"), std::string::npos) << e.what();
    }
}

TEST_F(DbfFormatTest, OpensTablesWhateverTheLetterCase)
{
    createTable(folder(), "Materials", {ColumnDef::character("MATCODE", 5)});
    EXPECT_TRUE(tableExists(folder(), "MATERIALS"));
    EXPECT_TRUE(tableExists(folder(), "materials.dbf"));
    EXPECT_FALSE(tableExists(folder(), "Material"));
    Table t;
    EXPECT_NO_THROW(t.open(folder(), "materials.DBF"));
    EXPECT_EQ(QFileInfo(t.filePath()).fileName(), QString("Materials.dbf"));
    Table missing;
    try {
        missing.open(folder(), "Nothing");
        FAIL();
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("Nothing"), std::string::npos);
    }
}

// A name found by listing the folder is remembered, but only used while
// its file is there: a file renamed to another letter case, removed or
// made again is found as it is now.
TEST_F(DbfFormatTest, ANameFoundByListingTheFolderFollowsTheFileOnDisk)
{
    createTable(folder(), "Stock", {ColumnDef::character("CODE", 5)});
    const auto fileName = [&](const QString& asked) { return QFileInfo(findTableFile(folder(), asked)).fileName(); };
    EXPECT_EQ(fileName("STOCK"), "Stock.dbf");
    EXPECT_EQ(fileName("STOCK"), "Stock.dbf") << "remembered";
    ASSERT_TRUE(QDir(folder()).rename("Stock.dbf", "STOCK.DBF"));
    EXPECT_EQ(fileName("stock"), "STOCK.DBF");
    EXPECT_EQ(fileName("Stock"), "STOCK.DBF");
    Table t;
    ASSERT_NO_THROW(t.open(folder(), "stock"));
    EXPECT_EQ(QFileInfo(t.filePath()).fileName(), "STOCK.DBF");
    t.close();
    ASSERT_TRUE(QFile::remove(folder() + "/STOCK.DBF"));
    EXPECT_TRUE(findTableFile(folder(), "STOCK").isEmpty());
    EXPECT_FALSE(tableExists(folder(), "Stock"));
    createTable(folder(), "sTOCK", {ColumnDef::character("CODE", 5)});
    EXPECT_EQ(fileName("STOCK"), "sTOCK.dbf");
}

} // namespace
