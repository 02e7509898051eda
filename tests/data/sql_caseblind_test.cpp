// "UPPER(col) = UPPER(:p)" conditions: answered through the column's tag
// for plain text, by reading every record otherwise, and always giving the
// rows UPPER gives (checked against the comparison worked out here).
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "data/sql/SqlDialect.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sql_caseblind_test {

using namespace brindle::data;
using namespace brindle::data::sql;

// The codes of the lines, one line each, repeated kCaseBlindRounds times
// (one line of the first round deleted).
const char* const kCaseBlindCodes[] = {"ITEM1", "item1", "Item1", "ITEM10", "ITEM2", "i-1", "I-1",
                                       "STRAßE", "strasse", "éclair", "ÉCLAIR", "ITEM1X", "", "7UP"};
// A hundred rounds of the 14 codes give 1400 records, so a search through the tag (300 records for
// ITEM1) stands well apart from a read of the whole table.
constexpr int kCaseBlindRounds = 100;
constexpr int kCaseBlindCodeCount = int(sizeof kCaseBlindCodes / sizeof kCaseBlindCodes[0]);

// The table is built once for the suite and the tests only query it, so record numbers stay as
// expected() works them out. Whoever changes the order of the appends or the record that is
// deleted must change expected() with it.
class SqlCaseBlind : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        const QString folder = dir_->path();
        createTable(folder, "Lines",
                    {ColumnDef::integer("COYCODE"), ColumnDef::character("MATCODE", 25),
                     ColumnDef::doubleValue("NETPRICE", 2)});
        Table t;
        t.open(folder, "Lines", OpenMode::Exclusive);
        for (int round = 0; round < kCaseBlindRounds; ++round)
            for (int i = 0; i < kCaseBlindCodeCount; ++i) {
                t.append();
                // Even rounds belong to company 1 and odd rounds to company 2. NETPRICE below is
                // the code's place in the list, so a price picks out one code: 4 is ITEM2.
                t.field("COYCODE").setInteger(1 + round % 2);
                t.field("MATCODE").setString(QString::fromUtf8(kCaseBlindCodes[i]));
                t.field("NETPRICE").setFloat(i);
                t.post();
            }
        t.goTo(2);   // "item1" of the first round
        t.deleteRecord();
        t.close();
        // The tags are built once the rows and the deletion are in. The tests count the deleted
        // record among those read through the tag: ITEM1 reads 300 records and gives 299 rows.
        cdx::reindexTable(folder, "Lines", {"COYCODE", "MATCODE"});
    }

    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    // The record numbers the comparison lets through, worked out here.
    // (withDeleted: the deleted record too, when it would pass.)
    static std::vector<uint32_t> expected(const std::function<bool(const QString& code, int coy, int price)>& keep,
                                          bool withDeleted = false)
    {
        std::vector<uint32_t> out;
        for (int round = 0; round < kCaseBlindRounds; ++round)
            for (int i = 0; i < kCaseBlindCodeCount; ++i) {
                // Record numbers start at 1 and follow the order of the appends: round 0 holds
                // records 1 to 14, and the first code of round 1 is record 15.
                const uint32_t r = uint32_t(round * kCaseBlindCodeCount + i + 1);
                // Record 2 is the one SetUpTestSuite deletes. Leaving it out gives the rows a
                // query must return; withDeleted puts it back for counting reads.
                if ((r != 2 || withDeleted) && keep(QString::fromUtf8(kCaseBlindCodes[i]), 1 + round % 2, i))
                    out.push_back(r);
            }
        return out;
    }

    // Runs one statement on a connection of its own and gives the record numbers of its rows with
    // the count of records read. The values go to the parameters by position, in the order
    // paramNames() gives, so there must be at least as many values as names.
    static std::pair<std::vector<uint32_t>, uint64_t> run(const QString& sql, const QVariantList& values)
    {
        Connection db(dir_->path());
        Query q(db);
        q.setSql(sql);
        const QStringList names = q.paramNames();
        for (qsizetype i = 0; i < names.size(); ++i)
            q.setParam(names[i], values[i]);
        // Reset just before the open and read just after it, so the count holds what opening the
        // query read and nothing of the walk over the rows below.
        db.resetRecordsRead();
        q.open();
        const uint64_t read = db.recordsRead();
        std::vector<uint32_t> recnos;
        for (q.first(); !q.eof(); q.next())
            recnos.push_back(q.recNo());
        // A search through the tag need not give rows in record order, while expected() lists them
        // ascending; sorting makes the two comparable.
        std::sort(recnos.begin(), recnos.end());
        return {recnos, read};
    }

    static QTemporaryDir* dir_;
};

QTemporaryDir* SqlCaseBlind::dir_ = nullptr;

// QString's upper-casing makes "SS" of a sharp s, so "STRAßE" and "strasse" count as equal here,
// as the Strasse case below needs.
bool sameUpper(const QString& a, const QString& b) { return a.toUpper() == b.toUpper(); }

TEST(SqlCaseBlindTranslation, AStandaloneComparisonGainsTheCollatedTwin)
{
    struct Case {
        const char* statement;
        bool twin;
    };
    // The twin is expected where UPPER stands on both sides of a plain "=", also inside an OR.
    // LIKE, LOWER, a comparison that is itself compared with 1, and UPPER on one side only must go
    // without it.
    const Case cases[] = {
        {"SELECT * FROM T WHERE UPPER(MATCODE) = UPPER(:m)", true},
        {"SELECT * FROM T S WHERE S.COYCODE =:c AND UPPER(S.MATCODE) = UPPER(:m) ORDER BY S.MATCODE", true},
        {"SELECT * FROM T WHERE (UPPER(MATCODE) = UPPER(:m) OR NETPRICE = 0)", true},
        {"SELECT * FROM T WHERE UPPER(MATCODE) LIKE UPPER(:m)", false},
        {"SELECT * FROM T WHERE LOWER(MATCODE) = LOWER(:m)", false},
        {"SELECT * FROM T WHERE UPPER(MATCODE) = UPPER(:m) = 1", false},
        {"SELECT * FROM T WHERE UPPER(MATCODE) = :m", false},
    };
    for (const Case& c : cases) {
        const std::string sql = translate(QString::fromLatin1(c.statement)).sqlite;
        EXPECT_EQ(sql.find("COLLATE CASEBLIND") != std::string::npos, c.twin) << c.statement << "\n" << sql;
    }
    const Translation t = translate("SELECT * FROM T S WHERE UPPER(S.MATCODE) = UPPER(:m)");
    // The UPPER comparison stays in place and the collated one is joined to it by AND, so the twin
    // can narrow the search but never let in a row UPPER refuses. Both use ?1, hence the single
    // entry in paramColumns.
    EXPECT_NE(t.sqlite.find("(UPPER(\"S\".\"MATCODE\") = UPPER(?1) AND \"S\".\"MATCODE\" = ?1 COLLATE CASEBLIND)"),
              std::string::npos)
        << t.sqlite;
    ASSERT_EQ(t.paramColumns.size(), 1u);
    EXPECT_EQ(t.paramColumns[0].column, "MATCODE");
}

TEST_F(SqlCaseBlind, RowsAreThoseUpperGivesAndPlainTextReadsOnlyThem)
{
    struct Case {
        const char* name;
        QString sql;
        QVariantList values;
        // Decides on code, company and price whether a row belongs in the result.
        std::function<bool(const QString&, int, int)> keep;
        bool throughTag;   // reads only the matching records
        // The records read through the tag, when not those kept.
        std::function<bool(const QString&, int, int)> readThrough = {};
    };
    const QString plain = "SELECT * FROM LINES WHERE UPPER(MATCODE) = UPPER(:m)";
    const Case cases[] = {
        {"one code in three cases, not its longer neighbours", plain, {"iTeM1"},
         [](const QString& c, int, int) { return sameUpper(c, "ITEM1"); }, true},
        {"a code with no letters after its first", plain, {"7up"},
         [](const QString& c, int, int) { return c == "7UP"; }, true},
        {"a blank code", plain, {""}, [](const QString& c, int, int) { return c.isEmpty(); }, true},
        {"trailing blanks of the value count for nothing", plain, {"i-1   "},
         [](const QString& c, int, int) { return sameUpper(c, "I-1"); }, true},
        {"no such code", plain, {"ITEM3"}, [](const QString&, int, int) { return false; }, true},
        // The code's tag before the company's: the company's lines are read
        // of that code only.
        {"qualified, with the company", "SELECT * FROM LINES S WHERE S.COYCODE =:c AND UPPER(S.MATCODE) = UPPER(:m)",
         {2, "item1"}, [](const QString& c, int coy, int) { return coy == 2 && sameUpper(c, "ITEM1"); }, true,
         [](const QString& c, int, int) { return sameUpper(c, "ITEM1"); }},
        // UPPER makes "SS" of the sharp s, which the tag keeps: every record.
        {"a value upper-cased to SS", plain, {"Strasse"},
         [](const QString& c, int, int) { return sameUpper(c, "STRASSE"); }, false},
        {"a value beyond plain ASCII", plain, {"Éclair"},
         [](const QString& c, int, int) { return sameUpper(c, "ÉCLAIR"); }, false},
        {"within OR", "SELECT * FROM LINES WHERE (UPPER(MATCODE) = UPPER(:m) OR NETPRICE = 4)", {"item2"},
         [](const QString& c, int, int price) { return sameUpper(c, "ITEM2") || price == 4; }, false},
        {"under NOT", "SELECT * FROM LINES WHERE NOT UPPER(MATCODE) = UPPER(:m)", {"item1"},
         [](const QString& c, int, int) { return !sameUpper(c, "ITEM1"); }, false},
        // (A fourteenth of the table: read in record order, as before.)
        {"an exact comparison stays exact", "SELECT * FROM LINES WHERE MATCODE =:m", {"item1"},
         [](const QString& c, int, int) { return c == "item1"; }, false},
    };
    // Rows must match exactly, reads by kind. Through the tag the count equals the matching
    // records, the deleted one included; company 2 with "item1" gives 150 rows but reads the 300
    // records of that code in both companies. Otherwise the count need only be larger than the
    // matches, so the test does not fix how the records are read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [rows, read] = run(c.sql, c.values);
        const std::vector<uint32_t> want = expected(c.keep);
        EXPECT_EQ(rows, want);
        if (c.throughTag)
            EXPECT_EQ(read, uint64_t(expected(c.readThrough ? c.readThrough : c.keep, true).size()));
        else
            EXPECT_GT(read, uint64_t(expected(c.keep, true).size()));
    }
}

TEST_F(SqlCaseBlind, CaseBlindSearchThroughTheTagReadsNoOtherRecord)
{
    // Sorted apart from the record order the scan gives; the deleted record
    // is passed over.
    const auto [rows, read] = run("SELECT NETPRICE FROM LINES WHERE UPPER(MATCODE) = UPPER(:m) ORDER BY NETPRICE",
                                  {"ITEM1"});
    const auto keep = [](const QString& c, int, int) { return sameUpper(c, "ITEM1"); };
    std::vector<uint32_t> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected(keep));
    // 300 records read for 299 rows: three spellings in each of 100 rounds, less the deleted one.
    EXPECT_EQ(read, uint64_t(expected(keep, true).size()));   // the deleted "item1" is read and passed over
}

} // namespace sql_caseblind_test
