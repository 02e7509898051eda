// Queries as datasets: live single-table results edited through, read-only
// joins and sums, tables and columns that appear while a connection is open,
// ALTER TABLE through the table layer, and the connection aliases.
#include "data/DataError.h"
#include "data/Dataset.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/catalogue/DataFolder.h"
#include "platform/Paths.h"
#include "support/DataFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace brindle::data;
using namespace brindle::data::sql;
using brindle::testing::DataFixture;

namespace {

// Each test gets a fresh data folder with the same few records, changes or reads them through a
// Query, and then checks the outcome by another route: a Table opened separately, or the fixture's
// own value(). That way a result that merely remembers an edit doesn't pass for one that wrote it.
// OrdDetail holds records 1 to 3 for order "7-1" with amounts 10, 20 and 30, and record 4 for
// "8-1" with amount 1. StkOrder holds the one order "7-1", so a join leaves record 4 out.
class SqlQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.create();
        for (int i = 1; i <= 3; ++i)
            f.insert("OrdDetail.dbf", {{"COYCODE", 1}, {"ORDNOCOY", "7-1"}, {"STOCKNO", QString("ITEM%1").arg(i)},
                                       {"LINEUNITS", double(i)}, {"LINEAMT", 10.0 * i}});
        f.insert("OrdDetail.dbf", {{"COYCODE", 1}, {"ORDNOCOY", "8-1"}, {"STOCKNO", "OTHER"}, {"LINEAMT", 1.0}});
        f.insert("StkOrder.DBF", {{"COYCODE", "1"}, {"ORDERNO", "7"}, {"ORDCOYNO", "7-1"}, {"SUPPCODE", "S1"}});
    }

    // The record numbers the ORDNOCOY tag finds for a key.
    std::vector<uint32_t> byTag(const QString& key)
    {
        // A table opened anew for each call, so that the answer comes from the tag as it is stored
        // and not from the query under test.
        Table t;
        t.open(f.path(), "OrdDetail");
        t.setOrder("ORDNOCOY");
        std::vector<uint32_t> found;
        t.setRange({key}, {key});
        // The key in the record is compared as well, so a tag entry leading to a record that now
        // holds another key is not counted.
        for (t.first(); !t.eof(); t.next())
            if (t.field("ORDNOCOY").asString() == key)
                found.push_back(t.recNo());
        return found;
    }

    DataFixture f;
};

TEST_F(SqlQueryTest, LiveResultEditsAppendsAndDeletesTheTablesRecords)
{
    Connection db(f.path());
    Query q(db);
    q.setSql({"SELECT * FROM ORDDETAIL", "WHERE ORDNOCOY =:sOrdNoCoy"});
    q.setParam("sOrdNoCoy", "7-1");
    q.open();
    ASSERT_TRUE(q.isLive());
    ASSERT_EQ(q.rowCount(), 3);

    // Edit: the second line's amount and its key (which moves it in the tag).
    q.next();
    EXPECT_EQ(q.field("STOCKNO").asString(), "ITEM2");
    // Kept so that the record can be found again by number once its key has changed.
    const uint32_t second = q.recNo();
    q.edit();
    EXPECT_EQ(q.state(), TableState::Edit);
    q.field("LINEAMT").setFloat(99.5);
    // The row no longer meets the WHERE condition after this, yet it stays in the open result: the
    // append below brings the count to 4, not 3.
    q.field("ORDNOCOY").setString("9-1");
    q.post();
    EXPECT_EQ(q.field("LINEAMT").asFloat(), 99.5);
    {
        Table t;
        t.open(f.path(), "OrdDetail");
        t.goTo(second);
        EXPECT_DOUBLE_EQ(t.field("LINEAMT").asFloat(), 99.5);
    }
    // The old entry has to go as well as the new one come: "9-1" finds record 2, and "7-1" is left
    // with two records.
    EXPECT_EQ(byTag("9-1"), std::vector<uint32_t>{second});
    EXPECT_EQ(byTag("7-1").size(), 2u);

    // Append: a new record at the end of the table and of the result.
    q.append();
    q.field("COYCODE").setInteger(1);
    q.field("ORDNOCOY").setString("7-1");
    q.field("STOCKNO").setString("NEWLINE");
    q.field("LINEAMT").setFloat(5);
    q.post();
    EXPECT_EQ(q.rowCount(), 4);
    // Rows count from 0, so the fourth row has index 3.
    EXPECT_EQ(q.rowIndex(), 3);
    EXPECT_EQ(q.field("STOCKNO").asString(), "NEWLINE");
    const uint32_t added = q.recNo();
    // The table held four records, "8-1" among them, so the new one is number 5, although it is
    // the fourth row of the result.
    EXPECT_EQ(added, 5u);
    EXPECT_EQ(f.value("OrdDetail.dbf", added, "STOCKNO").toString(), "NEWLINE");
    // Record 2 is missing here because its key is now "9-1".
    EXPECT_EQ(byTag("7-1"), (std::vector<uint32_t>{1, 3, added}));

    // Cancelled edits leave the record alone.
    q.first();
    q.edit();
    q.field("LINEAMT").setFloat(-1);
    q.cancel();
    // Both the result and the file are checked: the value typed before cancel() must survive in
    // neither.
    EXPECT_DOUBLE_EQ(q.field("LINEAMT").asFloat(), 10);
    EXPECT_DOUBLE_EQ(f.value("OrdDetail.dbf", 1, "LINEAMT").toDouble(), 10);

    // Delete: the record is deleted and the row leaves the result.
    q.deleteRecord();
    EXPECT_EQ(q.rowCount(), 3);
    // The result is now on the row that followed the deleted one. That is record 2, still listed
    // in spite of its new key.
    EXPECT_EQ(q.field("STOCKNO").asString(), "ITEM2");
    {
        Table t;
        t.open(f.path(), "OrdDetail");
        // Deleted records have to be shown for record 1 to be looked at; it is still in the table,
        // marked as deleted.
        t.setShowDeleted(true);
        t.goTo(1);
        EXPECT_TRUE(t.isDeleted());
    }
    // Running the statement again sees the table as it now is.
    q.open();
    QStringList codes;
    for (q.first(); !q.eof(); q.next())
        codes << q.field("STOCKNO").asString();
    EXPECT_EQ(codes, QStringList({"ITEM3", "NEWLINE"}));
}

TEST_F(SqlQueryTest, MovingWhileEditingPostsAndAnEmptyResultHasNoRow)
{
    Connection db(f.path());
    Query q(db);
    q.setSql("SELECT STOCKNO, LINEAMT FROM ORDDETAIL WHERE ORDNOCOY =:k");
    q.setParam("k", "7-1");
    q.open();
    ASSERT_TRUE(q.isLive());
    // A result that names some of the table's columns is live too, as long as they are plain
    // columns; an expression makes it read-only, as the next test shows.
    EXPECT_EQ(q.fieldCount(), 2);
    q.edit();
    q.field("LINEAMT").setFloat(42);
    // Moving off the row posts the edit: no post() is called, yet the file holds 42 and the state
    // is Browse again.
    q.next();
    EXPECT_EQ(q.state(), TableState::Browse);
    EXPECT_DOUBLE_EQ(f.value("OrdDetail.dbf", 1, "LINEAMT").toDouble(), 42);
    q.last();
    q.next();
    EXPECT_TRUE(q.eof());
    // Going past the end sets eof() but leaves the fields on the last row.
    EXPECT_EQ(q.field("STOCKNO").asString(), "ITEM3");

    // The parameter is changed and the statement run again without a close().
    q.setParam("k", "none");
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.bof());
    EXPECT_TRUE(q.isEmpty());
    // With no row there is nothing to edit, which is an error, while reading a field just gives
    // empty text.
    EXPECT_THROW(q.edit(), DataError);
    EXPECT_EQ(q.field("STOCKNO").asString(), "");
}

TEST_F(SqlQueryTest, JoinsAndSumsAreReadOnly)
{
    Connection db(f.path());
    // Three reasons for a result to be read-only: two tables, an aggregate, and an expression in
    // place of a column.
    const QStringList statements = {
        "SELECT * FROM STKORDER O, ORDDETAIL D WHERE O.COYCODE =:c AND D.ORDNOCOY = O.ORDCOYNO",
        "SELECT SUM(LINEAMT) FROM ORDDETAIL WHERE COYCODE =:c",
        "SELECT UPPER(STOCKNO) FROM ORDDETAIL WHERE COYCODE =:c",
    };
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        Query q(db);
        q.setSql(sql);
        q.setParam("c", 1);
        q.open();
        EXPECT_FALSE(q.isLive());
        EXPECT_FALSE(q.canModify());
        // Without a row, edit() and deleteRecord() would throw for that reason alone and prove
        // nothing about being read-only.
        ASSERT_FALSE(q.eof());
        EXPECT_THROW(q.edit(), DataError);
        EXPECT_THROW(q.append(), DataError);
        EXPECT_THROW(q.deleteRecord(), DataError);
    }
    Query join(db);
    join.setSql(statements[0]);
    // The company is bound as text here and as a number in the loop above; the join finds rows
    // either way.
    join.setParam("c", "1");
    join.open();
    // Order "7-1" has three lines; the line of "8-1" has no order to join.
    EXPECT_EQ(join.rowCount(), 3);
    EXPECT_EQ(join.field("SUPPCODE").asString(), "S1");
    EXPECT_EQ(join.field("STOCKNO").asString(), "ITEM1");
}

TEST_F(SqlQueryTest, RowsTablesAndColumnsThatAppearAreSeenByTheNextStatement)
{
    Connection db(f.path());
    Query q(db);
    q.setSql("SELECT SUM(LINEAMT) FROM ORDDETAIL WHERE COYCODE =:c");
    q.setParam("c", 1);
    q.open();
    // 10 + 20 + 30 + 1.
    EXPECT_DOUBLE_EQ(q.field(0).asFloat(), 61);

    // Another lane appends a row.
    f.insert("OrdDetail.dbf", {{"COYCODE", 1}, {"LINEAMT", 100.0}});
    // Run again while still open: the new 100 must be in the sum, so it can't come from rows kept
    // since the first run.
    q.open();
    EXPECT_DOUBLE_EQ(q.field(0).asFloat(), 161);
    q.close();

    // A table that did not exist when the connection was made.
    Query t(db);
    t.setSql("SELECT * FROM extratab");
    // The missing table is reported by open(), not by setSql(). The same query then opens once the
    // table exists, with its text unchanged and the name in another case.
    EXPECT_THROW(t.open(), DataError);
    createTable(f.path(), "ExtraTab", {ColumnDef::character("NAME", 10)});
    f.insert("ExtraTab.dbf", {{"NAME", "first"}});
    t.open();
    EXPECT_EQ(t.field("NAME").asString(), "first");
    // Closed first, so that the query doesn't hold the table while its structure changes.
    t.close();

    // A column added behind the connection's back.
    addColumns(f.path(), "ExtraTab", {ColumnDef::integer("QTY")});
    t.setSql("SELECT NAME, QTY FROM EXTRATAB");
    t.open();
    // The record is older than the column and reads as 0.
    EXPECT_EQ(t.field("QTY").asInteger(), 0);
}

TEST_F(SqlQueryTest, AlterTableAddsEveryUpgradeColumnType)
{
    createTable(f.path(), "Upgrade", {ColumnDef::character("CODE", 5)});
    f.insert("Upgrade.dbf", {{"CODE", "A"}});
    Connection db(f.path());
    Query q(db);
    // Read the table first so the connection holds it: the change must still run.
    q.setSql("SELECT * FROM upgrade");
    q.open();
    q.close();
    // The table and column names come in mixed case on purpose, and one statement adds two columns
    // at once.
    const QStringList statements = {
        "ALTER TABLE UPGRADE ADD DATESTR CHAR(25)",
        "ALTER TABLE upgrade ADD NONSTOCK INTEGER",
        "ALTER TABLE Upgrade ADD keepitbtn integer default '0'",
        "ALTER TABLE UPGRADE ADD PRINTNO integer default '3'",
        "ALTER TABLE UPGRADE ADD TRANCOUNT AUTOINC",
        "ALTER TABLE UPGRADE ADD PACKITEMS DOUBLE(10,2)",
        "ALTER TABLE UPGRADE ADD MANDATE DATE, ADD EXPDATE DATE",
        "ALTER TABLE UPGRADE ADD DONE LOGICAL",
        "ALTER TABLE UPGRADE ADD NOTES MEMO",
        "ALTER TABLE upgrade ADD kitch2 varchar(250)",
        "ALTER TABLE upgrade ADD fdesc nvarchar(250)",
        "ALTER TABLE upgrade ADD linerecpt nVarChar(50)",
    };
    for (const QString& s : statements) {
        q.setSql(s);
        q.exec();
    }
    // The columns are checked through the table layer, so the types are those in the file and not
    // what SQL makes of them.
    Table t;
    t.open(f.path(), "Upgrade");
    auto desc = [&](const char* name) { return t.field(name).desc(); };
    EXPECT_EQ(desc("DATESTR").type, FieldType::Character);
    EXPECT_EQ(desc("DATESTR").length, 25);
    EXPECT_EQ(desc("NONSTOCK").type, FieldType::Integer);
    EXPECT_EQ(desc("KEEPITBTN").type, FieldType::Integer);
    EXPECT_EQ(desc("TRANCOUNT").flags & 0x0C, 0x0C);
    EXPECT_EQ(desc("PACKITEMS").type, FieldType::Double);
    EXPECT_EQ(desc("PACKITEMS").decimals, 2);
    EXPECT_EQ(desc("MANDATE").type, FieldType::Date);
    EXPECT_EQ(desc("EXPDATE").type, FieldType::Date);
    EXPECT_EQ(desc("DONE").type, FieldType::Logical);
    EXPECT_EQ(desc("NOTES").type, FieldType::Memo);
    // The 250 characters of a varchar stay a Varchar column, while an nvarchar becomes a Memo
    // whatever its length: FDESC asked for 250, LINERECPT for 50.
    EXPECT_EQ(desc("KITCH2").type, FieldType::Varchar);
    EXPECT_EQ(desc("KITCH2").length, 250);
    EXPECT_EQ(desc("FDESC").type, FieldType::Memo);
    EXPECT_EQ(desc("LINERECPT").type, FieldType::Memo);
    t.first();
    EXPECT_EQ(t.field("CODE").asString(), "A");
    // The default is also written to the record that was there before the column: PRINTNO is 3 in
    // it, not 0.
    EXPECT_EQ(t.field("PRINTNO").asInteger(), 3);
    EXPECT_EQ(t.field("KEEPITBTN").asInteger(), 0);
    t.close();

    // The next statement sees the new columns, and Unicode text goes through.
    Query w(db);
    w.setSql("SELECT * FROM UPGRADE");
    w.open();
    ASSERT_TRUE(w.isLive());
    w.edit();
    // Two Japanese characters, which Windows-1252 lacks, followed by "café": the text has to be
    // stored as Unicode to come back.
    w.field("FDESC").setString(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac caf\xc3\xa9"));
    w.post();
    w.close();
    w.setSql("SELECT CODE FROM UPGRADE WHERE FDESC LIKE :s AND PRINTNO = 3");
    // The leading % covers the Japanese characters, so the match rests on the accented ending. The
    // second condition needs the default 3 in the same record.
    w.setParam("s", QString::fromUtf8("%caf\xc3\xa9"));
    w.open();
    EXPECT_EQ(w.rowCount(), 1);
    w.close();

    // A column that is already there: the error names it, the table stays.
    q.setSql("ALTER TABLE UPGRADE ADD DATESTR CHAR(25)");
    // DATESTR was added by the first statement of the list above.
    EXPECT_THROW(q.exec(), DataError);
    q.setSql("ALTER TABLE NOSUCH ADD X INTEGER");
    EXPECT_THROW(q.exec(), DataError);
    EXPECT_EQ(f.value("Upgrade.dbf", 1, "CODE").toString(), "A");
}

TEST_F(SqlQueryTest, AliasYwqIsTheDataFolderAndTheProgramFolderHasItsOwnTables)
{
    f.createLaneSettings(true);
    brindle::platform::Paths paths(f.programDir(), f.path());
    // setPaths() is given the address of a local object, so it must be set back to nullptr before
    // this test returns. The inner block ends the connections before that.
    brindle::platform::setPaths(&paths);
    {
        // The alias is accepted in lower case.
        Connection shared = Connection::alias("ywq");
        EXPECT_EQ(shared.folder(), f.path());
        Connection lane = Connection::programFolder();
        EXPECT_EQ(lane.folder(), f.programDir());
        // The change is made in the program folder's own WZGlobal, as the Table opened from that
        // folder confirms.
        lane.exec("ALTER TABLE wzglobal ADD kitch2 varchar(250)");
        Table local;
        local.open(f.programDir(), "WZGlobal");
        EXPECT_TRUE(local.hasField("KITCH2"));
        local.close();
        Query q(shared);
        q.setSql("SELECT * FROM ORDDETAIL");
        q.open();
        EXPECT_EQ(q.rowCount(), 4);
        // An unknown alias is an error, not a connection to some default folder.
        EXPECT_THROW(Connection::alias("OTHER"), DataError);
    }
    brindle::platform::setPaths(nullptr);
}

TEST_F(SqlQueryTest, LocateMovesToTheFirstMatchingRowOrStaysPut)
{
    Connection db(f.path());
    Query q(db);
    q.setSql("SELECT * FROM ORDDETAIL WHERE COYCODE =:c");
    q.setParam("c", 1);
    q.open();
    // Starts from row 1, so that a locate that fails and goes back to the first row would show.
    // The rows are ITEM1, ITEM2, ITEM3, OTHER.
    q.next();
    EXPECT_TRUE(q.locate({"STOCKNO"}, {"ITEM3"}));
    EXPECT_EQ(q.rowIndex(), 2);
    // Case counts unless asked otherwise, and a miss leaves the result on row 2.
    EXPECT_FALSE(q.locate({"STOCKNO"}, {"item1"}));
    EXPECT_EQ(q.rowIndex(), 2);
    // The search covers the result from its first row, not from the current one: "item" begins all
    // three ITEM codes, and from row 2 it finds row 0.
    EXPECT_TRUE(q.locate({"STOCKNO"}, {"item"}, {.caseInsensitive = true, .partialKey = true}));
    EXPECT_EQ(q.rowIndex(), 0);
    // Both columns must match in the same row, and the whole number 1 equals the stored 1.0.
    EXPECT_TRUE(q.locate({"ORDNOCOY", "LINEAMT"}, {"8-1", 1}));
    EXPECT_EQ(q.field("STOCKNO").asString(), "OTHER");
    // A column that doesn't exist throws; false is kept for a value that isn't found.
    EXPECT_THROW(q.locate({"NOSUCH"}, {1}), DataError);

    Query join(db);
    join.setSql("SELECT D.STOCKNO, O.SUPPCODE FROM STKORDER O, ORDDETAIL D WHERE D.ORDNOCOY = O.ORDCOYNO");
    join.open();
    EXPECT_TRUE(join.locate({"STOCKNO"}, {"ITEM2"}));
    EXPECT_EQ(join.rowIndex(), 1);
    // OTHER is in the table but not in the join, so the search has to look at the rows of the
    // result.
    EXPECT_FALSE(join.locate({"STOCKNO"}, {"OTHER"}));
    EXPECT_EQ(join.rowIndex(), 1);
}

TEST_F(SqlQueryTest, TablesAreHeldOpenOnlyWhileAQueryIsOpen)
{
    Connection db(f.path());
    // An exclusive open fails while anyone else has the table open, so it tells whether the
    // connection still holds it. The table it opens is closed on return and doesn't disturb the
    // next check.
    auto exclusiveOpenWorks = [&] {
        Table t;
        try {
            t.open(f.path(), "OrdDetail", OpenMode::Exclusive);
            return true;
        } catch (const DataError&) {
            return false;
        }
    };
    {
        Query sum(db);
        sum.setSql("SELECT SUM(LINEAMT) FROM ORDDETAIL");
        sum.open();
        EXPECT_FALSE(exclusiveOpenWorks());   // kept open for the next statement
        sum.close();
        EXPECT_TRUE(exclusiveOpenWorks());
    }
    // A live result that was edited holds its table until it is closed; a
    // change of structure then fails with a message and leaves the table.
    Query live(db);
    live.setSql("SELECT * FROM ORDDETAIL WHERE ORDNOCOY =:k");
    live.setParam("k", "7-1");
    live.open();
    live.edit();
    live.field("LINEAMT").setFloat(1);
    live.post();
    // Needs the result still open: the same statement succeeds two lines further on, after
    // close().
    EXPECT_THROW(db.exec("ALTER TABLE ORDDETAIL ADD EXTRA INTEGER"), DataError);
    live.close();
    db.exec("ALTER TABLE ORDDETAIL ADD EXTRA INTEGER");
    Table t;
    t.open(f.path(), "OrdDetail");
    EXPECT_TRUE(t.hasField("EXTRA"));
    // All four records are still there after the change of structure.
    EXPECT_EQ(t.recordCount(), 4u);
}

TEST_F(SqlQueryTest, TableDatasetGivesATableTheSameShape)
{
    Table t;
    t.open(f.path(), "OrdDetail");
    TableDataset ds(t);
    // Used through the base class from here on, as code that takes either a query or a table would
    // use it.
    Dataset& d = ds;
    d.first();
    EXPECT_EQ(d.field("STOCKNO").asString(), "ITEM1");
    // The lookup ignores case, and the name comes back as the table spells it.
    EXPECT_EQ(d.fieldName(d.fieldIndex("lineamt")), "LINEAMT");
    d.edit();
    d.field("LINEAMT").setFloat(7.25);
    d.post();
    EXPECT_DOUBLE_EQ(f.value("OrdDetail.dbf", 1, "LINEAMT").toDouble(), 7.25);
    EXPECT_THROW(d.field("NOSUCH"), DataError);
}

// A live result larger than the rows a result keeps lists the statement's
// rows in its order and reads their values from the table; open(limit)
// keeps only the first rows.
TEST(SqlLargeResult, LargeLiveResultsListTheSameRowsInTheSameOrder)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    createCatalogueTable(folder, *schema::findTable("OrdDetail.dbf"), false);
    constexpr int kRows = 2600;
    {
        Table t;
        t.open(folder, "OrdDetail", OpenMode::Exclusive);
        for (int i = 0; i < kRows; ++i) {
            t.append();
            // Even rows are company 1, odd rows company 2, so the statements below give 1300 rows.
            t.field("COYCODE").setFloat(1 + i % 2);
            t.field("ORDNOCOY").setString(QString("%1-1").arg(i % 7));
            // Multiplying by 37 scatters the codes, so that record order is not already the
            // answer. They repeat every 1009 rows; among the even rows that makes ties 2018 apart,
            // such as rows 0 and 2018, both S0000. Padding to four digits makes text order agree
            // with number order.
            t.field("STOCKNO").setString(QString("S%1").arg((i * 37) % 1009, 4, 10, QChar('0')));
            t.field("LINEAMT").setFloat(i);
            t.post();
        }
    }
    // The order every statement below should give: company 1 (even rows),
    // by STOCKNO descending, ties in record order.
    std::vector<int> expected;
    for (int i = 0; i < kRows; i += 2)
        expected.push_back(i);
    // Must stay the same formula as the one that filled STOCKNO.
    auto stock = [](int i) { return QString("S%1").arg((i * 37) % 1009, 4, 10, QChar('0')); };
    // A stable sort keeps tied rows in record order, as the results are expected to list them.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return stock(a) > stock(b); });

    Connection db(folder);
    for (const char* sql : {"SELECT * FROM ORDDETAIL WHERE COYCODE = :c ORDER BY STOCKNO DESC",
                            // The order names a column of the list by its alias.
                            "SELECT STOCKNO AS S, LINEAMT FROM ORDDETAIL WHERE COYCODE = :c ORDER BY S DESC"}) {
        SCOPED_TRACE(sql);
        Query q(db);
        q.setSql(sql);
        q.setParam("c", 1);
        q.open();
        ASSERT_TRUE(q.isLive());
        ASSERT_EQ(q.rowCount(), int(expected.size()));
        size_t n = 0;
        for (q.first(); !q.eof(); q.next(), ++n) {
            // expected holds rows counted from 0, and record numbers start at 1. LINEAMT holds the
            // row number itself, so it shows that the values belong to the record listed.
            ASSERT_EQ(q.recNo(), uint32_t(expected[n] + 1)) << n;
            ASSERT_EQ(q.field("LINEAMT").asFloat(), expected[n]) << n;
        }
        q.close();
    }
    // Only the first rows, when asked.
    Query first(db);
    first.setSql("SELECT * FROM ORDDETAIL WHERE COYCODE = :c ORDER BY STOCKNO DESC");
    first.setParam("c", 1);
    first.open(1);
    EXPECT_EQ(first.rowCount(), 1);
    // The highest code, S1008, falls on even row 1718 alone, so this is record 1719.
    EXPECT_EQ(first.recNo(), uint32_t(expected[0] + 1));
    // A limit of 0 means no limit: all 1300 rows come back.
    first.open(0);
    EXPECT_EQ(first.rowCount(), int(expected.size()));
}

} // namespace

// A tag orders text by its Windows-1252 bytes ("€" is 0x80, "é" 0xE9) while
// SQLite compares code points (U+20AC after U+00E9): a text range read
// through the tag would lose "€uro".
TEST(SqlTextRange, RangeOnATaggedTextColumnKeepsRowsBeyondAscii)
{
    QTemporaryDir dir;
    createTable(dir.path(), "Names", {ColumnDef::character("NAME", 10)});
    {
        Table t;
        t.open(dir.path(), "Names");
        for (const char* name : {"apple", "€uro", "éclair", "Zed"}) {
            t.append();
            t.field("NAME").setString(QString::fromUtf8(name));
            t.post();
        }
    }
    // Without this tag there would be no index for the range to go through, and the test would
    // show nothing.
    cdx::reindexTable(dir.path(), "Names", {"NAME"});

    Connection db(dir.path());
    Query q(db);
    q.setSql("SELECT NAME FROM NAMES WHERE NAME > :p");
    // "éclair" is greater than "é" because it goes on after the same first letter; "apple" and
    // "Zed" start with lower code points and stay out.
    q.setParam("p", QString::fromUtf8("é"));
    q.open();
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.field("NAME").asString();
    // The statement has no ORDER BY; the two names are expected in the order they were appended.
    EXPECT_EQ(names, (QStringList{QString::fromUtf8("€uro"), QString::fromUtf8("éclair")}));
}
