// Tables we write are read by independent tools (the Debian python3-dbf and
// python3-dbfread packages), and tables they write are read by us.
#include "data/Table.h"
#include "support/SourceTree.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dbf_oracle_test {

using namespace brindle::data;

namespace {

QString oracleScript()
{
    return brindle::testing::sourceFile("tests/data/oracle/dbf_oracle.py");
}

QByteArray runOracle(const QStringList& args)
{
    QProcess p;
    p.start("/usr/bin/python3", QStringList{oracleScript()} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    return p.readAllStandardOutput();
}

std::vector<ColumnDef> oracleColumns()
{
    ColumnDef qty = ColumnDef::numeric("QTY", 10, 2);
    qty.nullable = true;
    ColumnDef note = ColumnDef::character("NOTE", 10);
    note.nullable = true;
    ColumnDef num = ColumnDef::integer("NUM");
    num.nullable = true;
    return {qty, note, num,
        ColumnDef::character("CODE", 20), ColumnDef::numeric("PRICE", 12, 2), ColumnDef::floating("RATE", 10, 4),
        ColumnDef::integer("COYCODE"), ColumnDef::doubleValue("WEIGHT", 3), ColumnDef::currency("AMOUNT"),
        ColumnDef::date("SALEDATE"), ColumnDef::dateTime("STAMP"), ColumnDef::logical("ACTIVE"),
        ColumnDef::memo("NOTES"), ColumnDef::nvarchar("FDESC", 250)};
}

TEST(DbfOracleTest, IndependentToolsReadWhatWeWrite)
{
    QTemporaryDir dir;
    createTable(dir.path(), "Ours", oracleColumns());
    {
        Table t;
        t.open(dir.path(), "Ours");
        t.append();
        t.field("QTY").setFloat(1.5);
        t.field("NOTE").setString("café");
        t.field("NUM").setInteger(7);
        t.field("CODE").setString("ABC");
        t.field("PRICE").setFloat(1234.5);
        t.field("RATE").setFloat(0.125);
        t.field("COYCODE").setInteger(1);
        t.field("WEIGHT").setFloat(2.5);
        t.field("AMOUNT").setFloat(19.99);
        t.field("SALEDATE").setDate(QDate(2024, 2, 29));
        t.field("STAMP").setDateTime(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
        t.field("ACTIVE").setBoolean(true);
        t.field("NOTES").setString(QString::fromUtf8("memo € ") + QString(500, 'm'));
        t.field("FDESC").setString(QString::fromUtf8("寿司 ♥"));
        t.post();
        t.append();
        t.field("CODE").setString("DEL");
        t.field("QTY").clear();
        t.field("NOTE").clear();
        t.field("NUM").clear();
        t.post();
        t.deleteRecord();
        t.append();
        t.field("QTY").setFloat(-2);
        t.field("COYCODE").setInteger(3);
        t.post();
    }
    const QJsonObject out = QJsonDocument::fromJson(runOracle({"read", QDir(dir.path()).filePath("Ours.dbf")})).object();
    const QJsonArray live = out["dbfread"].toArray();
    ASSERT_EQ(live.size(), 2);   // the deleted row is skipped
    const QJsonObject r1 = live[0].toObject();
    EXPECT_EQ(r1["QTY"].toDouble(), 1.5);
    EXPECT_EQ(r1["NOTE"].toString(), QString::fromUtf8("café"));
    EXPECT_EQ(r1["NUM"].toInt(), 7);
    EXPECT_EQ(r1["CODE"].toString(), "ABC");
    EXPECT_EQ(r1["PRICE"].toDouble(), 1234.5);
    EXPECT_EQ(r1["RATE"].toDouble(), 0.125);
    EXPECT_EQ(r1["COYCODE"].toInt(), 1);
    EXPECT_EQ(r1["WEIGHT"].toDouble(), 2.5);
    EXPECT_EQ(r1["AMOUNT"].toDouble(), 19.99);
    EXPECT_EQ(r1["SALEDATE"].toString(), "2024-02-29");
    EXPECT_EQ(r1["STAMP"].toString(), "2023-12-31T23:59:58");
    EXPECT_EQ(r1["ACTIVE"].toBool(), true);
    EXPECT_EQ(r1["NOTES"].toString(), QString::fromUtf8("memo € ") + QString(500, 'm'));
    EXPECT_EQ(r1["FDESC"].toObject()["utf8"].toString(), QString::fromUtf8("寿司 ♥"));
    const QJsonObject r3 = live[1].toObject();
    EXPECT_EQ(r3["QTY"].toDouble(), -2.0);
    EXPECT_EQ(r3["COYCODE"].toInt(), 3);
    EXPECT_TRUE(r3["SALEDATE"].isNull());

    const QJsonArray all = out["dbf"].toArray();
    ASSERT_EQ(all.size(), 3);
    const QJsonObject d2 = all[1].toObject();
    EXPECT_TRUE(d2["deleted"].toBool());
    EXPECT_FALSE(all[0].toObject()["deleted"].toBool());
    const QJsonObject f2 = d2["fields"].toObject();
    EXPECT_TRUE(f2["QTY"].isNull());
    EXPECT_TRUE(f2["NOTE"].isNull());
    EXPECT_TRUE(f2["NUM"].isNull());
    EXPECT_EQ(f2["CODE"].toString(), "DEL");
    const QJsonObject f1 = all[0].toObject()["fields"].toObject();
    EXPECT_EQ(f1["QTY"].toDouble(), 1.5);
    EXPECT_EQ(f1["NOTE"].toString(), QString::fromUtf8("café"));
    EXPECT_EQ(f1["NUM"].toInt(), 7);
}

TEST(DbfOracleTest, WeReadWhatAnIndependentToolWritesAndItReadsOurChanges)
{
    QTemporaryDir dir;
    runOracle({"write", dir.path()});
    Table t;
    t.open(dir.path(), "theirs");
    ASSERT_EQ(t.recordCount(), 3u);
    t.first();
    EXPECT_EQ(t.field("QTY").asFloat(), 1.5);
    EXPECT_EQ(t.field("NOTE").asString(), QString::fromUtf8("café"));
    EXPECT_EQ(t.field("NUM").asInteger(), 7);
    EXPECT_EQ(t.field("CODE").asString(), "ABC");
    EXPECT_EQ(t.field("PRICE").asFloat(), 1234.5);
    EXPECT_EQ(t.field("RATE").asFloat(), 0.125);
    EXPECT_EQ(t.field("COYCODE").asInteger(), 1);
    EXPECT_EQ(t.field("WEIGHT").asFloat(), 2.5);
    EXPECT_EQ(t.field("AMOUNT").asFloat(), 19.99);
    EXPECT_EQ(t.field("SALEDATE").asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(t.field("STAMP").asDateTime(), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    EXPECT_TRUE(t.field("ACTIVE").asBoolean());
    EXPECT_EQ(t.field("NOTES").asString(), QString::fromUtf8("memo €"));
    EXPECT_EQ(t.field("FDESC").asString(), QString::fromUtf8("寿司 ♥"));
    t.next();
    EXPECT_EQ(t.recNo(), 3u);   // row 2 is deleted
    EXPECT_EQ(t.field("QTY").asFloat(), -2.0);
    EXPECT_TRUE(t.field("SALEDATE").isNull());
    t.setShowDeleted(true);
    t.goTo(2);
    EXPECT_TRUE(t.isDeleted());
    EXPECT_TRUE(t.field("QTY").isNull());
    EXPECT_EQ(t.field("QTY").asFloat(), 0.0);

    // Our changes to their table: an edit with a longer memo and an append.
    t.goTo(1);
    t.edit();
    t.field("NOTES").setString(QString(300, 'z'));
    t.field("PRICE").setFloat(99.95);
    t.post();
    t.append();
    t.field("CODE").setString("OURS");
    t.field("QTY").clear();
    t.field("FDESC").setString(QString::fromUtf8("ünï"));
    t.post();
    t.close();
    const QJsonObject out = QJsonDocument::fromJson(runOracle({"read-dbf", QDir(dir.path()).filePath("Theirs.dbf")}))
                                .object();
    const QJsonArray all = out["dbf"].toArray();
    ASSERT_EQ(all.size(), 4);
    const QJsonObject f1 = all[0].toObject()["fields"].toObject();
    EXPECT_EQ(f1["NOTES"].toString(), QString(300, 'z'));
    EXPECT_EQ(f1["PRICE"].toDouble(), 99.95);
    const QJsonObject f4 = all[3].toObject()["fields"].toObject();
    EXPECT_EQ(f4["CODE"].toString(), "OURS");
    EXPECT_TRUE(f4["QTY"].isNull());
    EXPECT_EQ(f4["FDESC"].toObject()["utf8"].toString(), QString::fromUtf8("ünï"));
}

TEST(DbfOracleTest, OlderFoxProAndDbaseTablesAreReadAndWritten)
{
    QTemporaryDir dir;
    runOracle({"write-old", dir.path()});
    {
        Table t;
        t.open(dir.path(), "FOX2");
        ASSERT_EQ(t.recordCount(), 2u);
        EXPECT_EQ(t.field("CODE").asString(), "A1");
        EXPECT_EQ(t.field("PRICE").asFloat(), 12.5);
        EXPECT_EQ(t.field("RATE").asFloat(), 0.5);
        EXPECT_EQ(t.field("NOTES").asString(), QString::fromUtf8("FoxPro memo é"));
        EXPECT_EQ(t.field("D").asDate(), QDate(1999, 12, 31));
        EXPECT_TRUE(t.field("OK").asBoolean());
        t.next();
        EXPECT_EQ(t.field("PRICE").asFloat(), -1.0);
        EXPECT_TRUE(t.field("D").isNull());
        t.edit();
        t.field("NOTES").setString("second memo");
        t.post();
        t.append();
        t.field("CODE").setString("C3");
        t.field("NOTES").setString("third memo");
        t.post();
    }
    {
        Table t;
        t.open(dir.path(), "dbase3");
        EXPECT_EQ(t.field("CODE").asString(), "OLD");
        EXPECT_EQ(t.field("PRICE").asFloat(), 3.25);
        EXPECT_EQ(t.field("D").asDate(), QDate(1990, 5, 6));
        EXPECT_FALSE(t.field("OK").asBoolean());
    }
    const QJsonObject out = QJsonDocument::fromJson(runOracle({"read", QDir(dir.path()).filePath("Fox2.dbf")})).object();
    const QJsonArray rows = out["dbfread"].toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toObject()["NOTES"].toString(), QString::fromUtf8("FoxPro memo é"));
    EXPECT_EQ(rows[1].toObject()["NOTES"].toString(), "second memo");
    EXPECT_EQ(rows[2].toObject()["CODE"].toString(), "C3");
    EXPECT_EQ(rows[2].toObject()["NOTES"].toString(), "third memo");
}

} // namespace

namespace {

// The Visual FoxPro types the Debian tools leave undecoded (varchar,
// varbinary, blob) are read by dbfread with a small parser of the oracle's
// own, which decodes them and every null flag from the documented layout.
TEST(DbfOracleTest, VarcharVarbinaryBlobAndAutoIncrementAreReadByTheTool)
{
    QTemporaryDir dir;
    ColumnDef maybe = ColumnDef::varchar("MAYBE", 10);
    maybe.nullable = true;
    ColumnDef qty = ColumnDef::numeric("QTY", 8, 2);
    qty.nullable = true;
    createTable(dir.path(), "Vfp", {ColumnDef::varchar("KITCH2", 30), ColumnDef::varchar("FULL", 5), maybe,
                                       ColumnDef::varbinary("RAW", 8), ColumnDef::blob("PIC"), qty,
                                       ColumnDef::autoInc("TC"), ColumnDef::nvarchar("FDESC", 250)});
    {
        Table t;
        t.open(dir.path(), "Vfp");
        t.append();
        t.field("KITCH2").setString(QString::fromUtf8("Kitchen é"));
        t.field("FULL").setString("ABCDE");
        t.field("MAYBE").clear();
        t.field("RAW").setBytes(QByteArray("\x01\x02\x00", 3));
        t.field("PIC").setBytes(QByteArray("\x00\x01\xff\x7f", 4));
        t.field("QTY").clear();
        t.field("FDESC").setString(QString::fromUtf8("寿司"));
        t.post();
        t.append();
        t.field("FULL").setString("ab");
        t.field("MAYBE").setString(QString::fromUtf8("café"));
        t.field("RAW").setBytes(QByteArray("\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8", 8));
        t.field("QTY").setFloat(2.5);
        t.post();
        t.append();
        t.post();
        t.deleteRecord();
        t.append();
        t.field("MAYBE").setString("");
        t.post();
    }
    const QJsonObject out =
        QJsonDocument::fromJson(runOracle({"read-vfp", QDir(dir.path()).filePath("Vfp.dbf")})).object();
    const QJsonArray rows = out["dbfread"].toArray();
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject r1 = rows[0].toObject(), r2 = rows[1].toObject(), r4 = rows[2].toObject();
    EXPECT_EQ(r1["KITCH2"].toString(), QString::fromUtf8("Kitchen é"));
    EXPECT_EQ(r1["FULL"].toString(), "ABCDE");
    EXPECT_TRUE(r1["MAYBE"].isNull());
    EXPECT_EQ(r1["RAW"].toObject()["hex"].toString(), "010200");
    EXPECT_EQ(r1["PIC"].toObject()["hex"].toString(), "0001ff7f");
    EXPECT_TRUE(r1["QTY"].isNull());
    EXPECT_EQ(r1["TC"].toInt(), 1);
    EXPECT_EQ(r1["FDESC"].toObject()["utf8"].toString(), QString::fromUtf8("寿司"));
    EXPECT_EQ(r2["KITCH2"].toString(), "");
    EXPECT_EQ(r2["FULL"].toString(), "ab");
    EXPECT_EQ(r2["MAYBE"].toString(), QString::fromUtf8("café"));
    EXPECT_EQ(r2["RAW"].toObject()["hex"].toString(), "fffefdfcfbfaf9f8");
    EXPECT_EQ(r2["QTY"].toDouble(), 2.5);
    EXPECT_EQ(r2["TC"].toInt(), 2);
    EXPECT_TRUE(r2["PIC"].isNull());   // an empty memo has no block
    EXPECT_EQ(r4["TC"].toInt(), 4);     // the deleted row kept its number
    EXPECT_EQ(r4["MAYBE"].toString(), "");
    EXPECT_FALSE(r4["MAYBE"].isNull());
}

// The start-up upgrade adds columns to tables of older FoxPro versions: the
// table becomes a Visual FoxPro table (integer, double and Unicode columns
// need it) that both tools still read, memos included.
TEST(DbfOracleTest, ColumnsAddedToAnOlderFoxProTableAreReadByTheTools)
{
    QTemporaryDir dir;
    runOracle({"write-old", dir.path()});
    ColumnDef nonstock = ColumnDef::integer("NONSTOCK");
    nonstock.defaultValue = 0;
    ColumnDef packItems = ColumnDef::doubleValue("PACKITEMS", 2);
    packItems.defaultValue = 1.5;
    addColumns(dir.path(), "FOX2", {nonstock, packItems, ColumnDef::nvarchar("fdesc", 250)});
    addColumns(dir.path(), "DBASE3", {ColumnDef::character("DEPT", 20)});
    {
        Table t;
        t.open(dir.path(), "Fox2");
        t.edit();
        t.field("FDESC").setString(QString::fromUtf8("ünï"));
        t.post();
    }
    QJsonObject out = QJsonDocument::fromJson(runOracle({"read", QDir(dir.path()).filePath("Fox2.dbf")})).object();
    for (const char* tool : {"dbfread", "dbf"}) {
        SCOPED_TRACE(tool);
        const QJsonArray rows = out[tool].toArray();
        ASSERT_EQ(rows.size(), 2);
        auto fields = [&](int i) {
            const QJsonObject row = rows[i].toObject();
            return row.contains("fields") ? row["fields"].toObject() : row;
        };
        EXPECT_EQ(fields(0)["CODE"].toString(), "A1");
        EXPECT_EQ(fields(0)["NOTES"].toString(), QString::fromUtf8("FoxPro memo é"));
        EXPECT_EQ(fields(0)["NONSTOCK"].toInt(-1), 0);
        EXPECT_EQ(fields(0)["PACKITEMS"].toDouble(), 1.5);
        EXPECT_EQ(fields(0)["FDESC"].toObject()["utf8"].toString(), QString::fromUtf8("ünï"));
        EXPECT_EQ(fields(1)["PRICE"].toDouble(), -1.0);
        EXPECT_EQ(fields(1)["NONSTOCK"].toInt(-1), 0);
    }
    out = QJsonDocument::fromJson(runOracle({"read", QDir(dir.path()).filePath("Dbase3.dbf")})).object();
    const QJsonArray rows = out["dbfread"].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["CODE"].toString(), "OLD");
    EXPECT_EQ(rows[0].toObject()["DEPT"].toString(), "");
}

} // namespace

} // namespace dbf_oracle_test
