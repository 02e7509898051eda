// Conditions on tagged columns read only the matching records through the
// tag: counted on a table of 200,000 docket lines.
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sql_index_test {

using namespace brindle::data;
using namespace brindle::data::sql;

namespace {

// The row count and the two group sizes fix each expected record number and read count below. Row
// i, counted from 0, becomes record i + 1 and falls on day i / 2000, so the table covers days 0 to
// 99. The table is built once, and run() returns the rows of a statement together with the number
// of records read to open it.
constexpr int kRows = 200000;
constexpr int kLinesPerSlip = 4;
constexpr int kRowsPerDay = 2000;

// Integer division puts four rows in a row on one key: rows 4 to 7 all give "1-1".
QString slipKey(int row) { return QString("%1-1").arg(row / kLinesPerSlip); }
QDate dayOf(int row) { return QDate(2024, 1, 1).addDays(row / kRowsPerDay); }

class SqlIndexTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        const QString folder = dir_->path();
        createTable(folder, "Lines",
                    {ColumnDef::integer("COYCODE"), ColumnDef::character("SLIPCOY", 20),
                     ColumnDef::character("MATCODE", 25), ColumnDef::doubleValue("NETPRICE", 2),
                     ColumnDef::date("SALEDATE")});
        {
            // The block closes the exclusive open before the tags are built on the same table.
            Table t;
            t.open(folder, "Lines", OpenMode::Exclusive);
            for (int i = 0; i < kRows; ++i) {
                t.append();
                t.field("COYCODE").setInteger(1);
                t.field("SLIPCOY").setString(slipKey(i));
                t.field("MATCODE").setString(QString("M%1").arg(i % 1000));
                t.field("NETPRICE").setFloat(i % 100);
                t.field("SALEDATE").setDate(dayOf(i));
                t.post();
            }
        }
        // MATCODE is left without a tag on purpose: equality() uses it as the column that needs a
        // full read.
        cdx::reindexTable(folder, "Lines", {"COYCODE", "SLIPCOY", "SALEDATE"});
    }

    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the folder, and with it the Heads table that join()
        // adds.
        delete dir_;
        dir_ = nullptr;
    }

    // Runs the statement; the record numbers of its rows and the records read.
    std::pair<std::vector<uint32_t>, uint64_t> run(const QString& sql, const QVariantList& values)
    {
        // A new connection for each call, so that no statement profits from what an earlier one
        // has read. The values go by position to the names paramNames() returns, so there must be
        // one for each name.
        Connection db(dir_->path());
        Query q(db);
        q.setSql(sql);
        const QStringList names = q.paramNames();
        for (qsizetype i = 0; i < names.size(); ++i)
            q.setParam(names[i], values[i]);
        db.resetRecordsRead();
        q.open();
        // Taken before the walk over the rows, so that moving through the result can't add to the
        // count.
        const uint64_t read = db.recordsRead();
        std::vector<uint32_t> recnos;
        for (q.first(); !q.eof(); q.next())
            recnos.push_back(q.recNo());
        return {recnos, read};
    }

    void equality();
    void dateRanges();
    void join();

    static QTemporaryDir* dir_;
};

QTemporaryDir* SqlIndexTest::dir_ = nullptr;

// Both ends are included: range(5, 8) is 5, 6, 7, 8. With from above to it is empty.
std::vector<uint32_t> range(uint32_t from, uint32_t to)
{
    std::vector<uint32_t> v;
    for (uint32_t r = from; r <= to; ++r)
        v.push_back(r);
    return v;
}


// One test: building the 200,000 rows is the slow part.
TEST_F(SqlIndexTest, ConditionsOnTaggedColumnsReadOnlyTheirRecords)
{
    equality();
    dateRanges();
    join();
}

void SqlIndexTest::equality()
{
    SCOPED_TRACE("equality");
    // "1-1" is a prefix of "10-1", "100-1" ...: only the exact key is read.
    auto [rows, read] = run("SELECT * FROM LINES WHERE COYCODE =:c AND SLIPCOY =:s", {1, "1-1"});
    // Rows 4 to 7 carry "1-1", which are records 5 to 8. COYCODE is 1 in every record, so four
    // reads show that the SLIPCOY tag did the narrowing.
    EXPECT_EQ(rows, range(5, 8));
    EXPECT_EQ(read, 4u);

    // The last key is 199999 / 4, "49999-1", so this one is missing and the tag alone settles it.
    auto [none, readNone] = run("SELECT * FROM LINES WHERE SLIPCOY =:s", {"999999-1"});
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(readNone, 0u);

    // The same kind of condition on a column without a tag reads every record.
    auto [byCode, readAll] = run("SELECT * FROM LINES WHERE MATCODE =:m", {"M7"});
    EXPECT_EQ(byCode.size(), size_t(kRows / 1000));
    EXPECT_EQ(readAll, uint64_t(kRows));
}

void SqlIndexTest::dateRanges()
{
    SCOPED_TRACE("date ranges, in record order");
    const QDate from = dayOf(0).addDays(10), to = dayOf(0).addDays(11);
    auto [rows, read] = run("SELECT * FROM LINES WHERE (SALEDATE BETWEEN :a AND :b)", {from, to});
    // BETWEEN includes both days: days 10 and 11 are records 20001 to 24000.
    EXPECT_EQ(rows, range(10 * kRowsPerDay + 1, 12 * kRowsPerDay));
    EXPECT_EQ(read, uint64_t(2 * kRowsPerDay));

    // The last row falls on day 99, so the bound is day 98 and the tail is records 196001 to
    // 200000.
    const QDate lastDays = dayOf(kRows - 1).addDays(-1);
    auto [tail, readTail] = run("SELECT * FROM LINES WHERE SALEDATE >=:a", {lastDays});
    EXPECT_EQ(tail, range(kRows - 2 * kRowsPerDay + 1, kRows));
    EXPECT_EQ(readTail, uint64_t(2 * kRowsPerDay));

    // Day 1 itself is excluded: its first record, 2001, must be neither returned nor read.
    auto [head, readHead] = run("SELECT * FROM LINES WHERE SALEDATE <:a", {dayOf(0).addDays(1)});
    EXPECT_EQ(head, range(1, kRowsPerDay));
    EXPECT_EQ(readHead, uint64_t(kRowsPerDay));

    // The sum over one day reads that day only.
    Connection db(dir_->path());
    Query q(db);
    q.setSql("SELECT SUM(NETPRICE) FROM LINES WHERE COYCODE =:c AND SALEDATE =:d");
    q.setParam("c", 1);
    q.setParam("d", dayOf(0).addDays(3));
    db.resetRecordsRead();
    q.open();
    EXPECT_EQ(db.recordsRead(), uint64_t(kRowsPerDay));
    // The day's 2000 rows hold the prices 0 to 99 twenty times over: 4950 * 20 = 99000.
    EXPECT_DOUBLE_EQ(q.field(0).asFloat(), 99.0 * 100 / 2 * (kRowsPerDay / 100));
}

void SqlIndexTest::join()
{
    SCOPED_TRACE("join reading the inner table through its tag");
    const QString folder = dir_->path();
    // Heads gets no tag, so its two records are read in full and the saving has to come from
    // Lines.
    createTable(folder, "Heads", {ColumnDef::character("SLIPCOY", 20), ColumnDef::character("CASHIER", 10)});
    {
        Table t;
        t.open(folder, "Heads");
        for (const char* key : {"17-1", "18-1"}) {
            t.append();
            t.field("SLIPCOY").setString(key);
            t.field("CASHIER").setString("7");
            t.post();
        }
    }
    auto [rows, read] = run("SELECT L.* FROM HEADS H, LINES L WHERE H.CASHIER =:c AND L.SLIPCOY = H.SLIPCOY "
                            "ORDER BY L.SLIPCOY",
                            {"7"});
    // Two slips of four lines each.
    EXPECT_EQ(rows.size(), 8u);
    // Two heads and eight lines are the most that may be read; a scan of Lines would read 200,000.
    EXPECT_LE(read, 2u + 8u);
}

} // namespace

} // namespace sql_index_test
