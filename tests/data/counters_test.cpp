// The number counters: a raise is on the disk before its number is handed
// out, and a counter left behind the numbers its tables hold (by a power
// cut, or by a program that kept it otherwise) is raised to the highest of
// them by the mend a lane's start and brindle-data check run.
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/Counters.h"

#include "support/DataFixture.h"
#include "support/SyncedDisk.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <utility>
#include <vector>

namespace counters_test {

using namespace brindle::data;
using brindle::testing::DataFixture;
using brindle::testing::Row;
using brindle::testing::SyncedDisk;

// A folder of the counters' tables and the tables holding their numbers.
void createCounterTables(DataFixture& f)
{
    // The fixture takes the tables to leave out, so the list is turned round below: each catalogue
    // table not named here is left out. A case that uses a further table must add it here. Letter
    // case is ignored in the comparison.
    const QStringList keep = {"StkCntrl.DBF", "CshSales.dbf", "StkOrder.DBF", "JXRequisition.DBF",
                              "JXCntrl.DBF",  "Clients.DBF",  "JXSupp.DBF",   "Creditors.DBF"};
    QStringList leaveOut;
    for (const schema::TableDef& t : schema::catalogue())
        if (!keep.contains(QString::fromStdString(t.fileName), Qt::CaseInsensitive))
            leaveOut << QString::fromStdString(t.fileName);
    f.create({.leaveOut = leaveOut});
}

// Opens a Table of its own, so the value comes from the folder's files and not from the record
// buffer of a Table the test holds. The row is the record number that the fixture's insert
// returned. Text that is no number reads as 0.
double counterOf(const QString& folder, const QString& table, uint32_t row, const QString& column)
{
    Table t;
    t.open(folder, table);
    t.goTo(row);
    return t.field(column).asFloat();
}

// Caught: the raise reached the disk only with a later flush of the table,
// so after a power cut the counter stood behind numbers handed out.
TEST(Counters, ARaiseIsOnTheDiskBeforeItsNumberIsReturned)
{
    DataFixture f;
    createCounterTables(f);
    const uint32_t row = f.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 41.0}});
    double taken = 0;
    {
        // Set up before the table is opened, so that the open and the raise both happen while it
        // is in place.
        SyncedDisk disk(f.path());
        Table t;
        t.open(f.path(), "StkCntrl");
        taken = t.incrementCounter("LASTSLIPNO", row);
        // The cut is taken while t is still open. After the closing brace, a flush made on closing
        // the table could hide a raise that had not reached the disk by itself.
        disk.cutTo(f.root() + "/cut");
    }
    // The call returns the raised value, 41 + 1, not the one it found. The copy must hold the same
    // 42, or the next raise after a power cut would hand out 42 again.
    EXPECT_EQ(taken, 42);
    EXPECT_EQ(counterOf(f.root() + "/cut", "StkCntrl", row, "LASTSLIPNO"), 42) << "the disk kept the counter behind";
}

// One counter row, the rows that hold numbers, and the outcome expected of a single mend. Where
// heldIn is empty no mend may be reported, and after is then simply what the counter reads as.
struct MendCase {
    const char* name;
    Row counter;                                     // the counter's row
    const char* counterTable;
    const char* column;
    std::vector<std::pair<const char*, Row>> held;   // rows holding numbers
    double after;                                    // the counter afterwards
    const char* heldIn;                              // the mend's table, "" when none
};

class CounterMends : public ::testing::TestWithParam<MendCase> {};

TEST_P(CounterMends, ACounterBehindItsNumbersIsRaisedToTheHighestOnce)
{
    const MendCase& c = GetParam();
    DataFixture f;
    createCounterTables(f);
    // The record number is kept because the counter is read back by position, whatever its company
    // or supplier.
    const uint32_t row = f.insert(c.counterTable, c.counter);
    for (const auto& [table, values] : c.held)
        f.insert(table, values);

    const std::vector<CounterMend> mends = mendCounters(f.path());
    EXPECT_EQ(counterOf(f.path(), c.counterTable, row, c.column), c.after);
    // The counter's value has been checked above for both kinds of case. This branch returns
    // before mends[0] is used, since the list is empty here; the message calls front() only when
    // the check fails, and then there is an entry.
    if (*c.heldIn == 0) {
        EXPECT_TRUE(mends.empty()) << mends.front().text().toStdString();
        return;
    }
    // An assert, not an expect: the lines below index the first entry.
    ASSERT_EQ(mends.size(), 1u);
    EXPECT_EQ(mends[0].table, c.counterTable);
    EXPECT_EQ(mends[0].column, c.column);
    EXPECT_EQ(mends[0].raisedTo, c.after);
    EXPECT_EQ(mends[0].heldIn, c.heldIn);
    // The second run starts from the raised counter, which now equals the highest number held.
    // Equal is not behind, so nothing may be reported.
    EXPECT_TRUE(mendCounters(f.path()).empty()) << "mended twice";
}

// Each case mixes numbers that count with some that must not. Docket: company 1 holds 40 and 42,
// so 41 becomes 42, while the 90 of company 11 is passed over although its key 90-11 also contains
// 90-1. Requisition and Order share the counter LASTSTKORD between two tables: 9 against REQ-12
// gives 12, and 15 against REQ-12 gives 15, with heldIn naming the table of the higher one.
// CustomerCode: SMITH is no number and 40 is company 2's, which leaves 17. SupplierTransaction:
// the 30 is another supplier's, which leaves 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, CounterMends,
    ::testing::Values(
        MendCase{"Docket", {{"COYCODE", 1}, {"LASTSLIPNO", 41.0}}, "StkCntrl.DBF", "LASTSLIPNO",
                 {{"CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 40.0}, {"SLIPCOY", "40-1"}}},
                  {"CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 42.0}, {"SLIPCOY", "42-1"}}},
                  {"CshSales.dbf", {{"COYCODE", 11}, {"SLIPNO", 90.0}, {"SLIPCOY", "90-11"}}}},
                 42, "CshSales.dbf"},
        MendCase{"DocketOfAnotherCompany", {{"COYCODE", 1}, {"LASTSLIPNO", 50.0}}, "StkCntrl.DBF", "LASTSLIPNO",
                 {{"CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 49.0}, {"SLIPCOY", "49-1"}}},
                  {"CshSales.dbf", {{"COYCODE", 11}, {"SLIPNO", 90.0}, {"SLIPCOY", "90-11"}}}},
                 50, ""},
        MendCase{"Requisition", {{"COYCODE", 1}, {"LASTSTKORD", 7.0}}, "StkCntrl.DBF", "LASTSTKORD",
                 {{"StkOrder.DBF", {{"COYCODE", "1"}, {"ORDERNO", "9"}, {"ORDCOYNO", "9-1"}}},
                  {"JXRequisition.DBF", {{"COYCODE", 1}, {"REQNO", "REQ-12"}, {"REQNOCOY", "REQ-12-1"}}}},
                 12, "JXRequisition.DBF"},
        MendCase{"Order", {{"COYCODE", 1}, {"LASTSTKORD", 7.0}}, "StkCntrl.DBF", "LASTSTKORD",
                 {{"StkOrder.DBF", {{"COYCODE", "1"}, {"ORDERNO", "15"}, {"ORDCOYNO", "15-1"}}},
                  {"JXRequisition.DBF", {{"COYCODE", 1}, {"REQNO", "REQ-12"}, {"REQNOCOY", "REQ-12-1"}}}},
                 15, "StkOrder.DBF"},
        MendCase{"CustomerCode", {{"COYCODE", 1}, {"SCHEDTABNO", 3.0}}, "JXCntrl.DBF", "SCHEDTABNO",
                 {{"Clients.DBF", {{"CLICODE", "17"}, {"COYCODE", "1"}, {"CLIENTCOY", "17-1"}}},
                  {"Clients.DBF", {{"CLICODE", "SMITH"}, {"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}}},
                  {"Clients.DBF", {{"CLICODE", "40"}, {"COYCODE", "2"}, {"CLIENTCOY", "40-2"}}}},
                 17, "Clients.DBF"},
        MendCase{"SupplierTransaction",
                 {{"SUPPCODE", "ACME"}, {"COYNO", 1}, {"SUPPCOY", "1-ACME"}, {"SUPTRNO", "4"}}, "JXSupp.DBF", "SUPTRNO",
                 {{"Creditors.DBF", {{"COYCODE", "1"}, {"SUPPCOY", "1-ACME"}, {"SUPTRNO", "5"}, {"INVSUPCOY", "A-ACME-1"}}},
                  {"Creditors.DBF", {{"COYCODE", "1"}, {"SUPPCOY", "1-ACME"}, {"SUPTRNO", "6"}, {"INVSUPCOY", "B-ACME-1"}}},
                  {"Creditors.DBF", {{"COYCODE", "1"}, {"SUPPCOY", "1-OTHER"}, {"SUPTRNO", "30"}, {"INVSUPCOY", "C-OTHER-1"}}}},
                 6, "Creditors.DBF"},
        // The invoice screen refuses a counter that is not a number; the mend leaves it so.
        MendCase{"SupplierCounterNotANumber",
                 {{"SUPPCODE", "ACME"}, {"COYNO", 1}, {"SUPPCOY", "1-ACME"}, {"SUPTRNO", "X4"}}, "JXSupp.DBF", "SUPTRNO",
                 {{"Creditors.DBF", {{"COYCODE", "1"}, {"SUPPCOY", "1-ACME"}, {"SUPTRNO", "6"}, {"INVSUPCOY", "A-ACME-1"}}}},
                 0, ""}),
    [](const ::testing::TestParamInfo<MendCase>& info) { return std::string(info.param.name); });

// Many dockets of two companies: the walk down the SLIPNO tag finds each
// company's highest; a deleted header's number counts; only a company's
// first stock-control row is its counter.
TEST(Counters, EachCompanysHighestDocketCountsDeletedOnesToo)
{
    DataFixture f;
    createCounterTables(f);
    const uint32_t one = f.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 250.0}});
    // Company 11's highest docket below is 1050, so its counter at 1060 is ahead and must stay.
    const uint32_t eleven = f.insert("StkCntrl.DBF", {{"COYCODE", 11}, {"LASTSLIPNO", 1060.0}});
    const uint32_t second = f.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 5.0}});
    std::vector<Row> headers;
    for (int n = 1; n <= 300; ++n) {
        headers.push_back({{"COYCODE", 1}, {"SLIPNO", double(n)}, {"SLIPCOY", QString("%1-1").arg(n)}});
        // Every sixth round adds a docket for company 11, numbered 1001 (n = 6) to 1050 (n = 300).
        // All fifty lie above company 1's highest, 300, so a walk down from the top number meets
        // them first and must go on past them to find company 1's.
        if (n % 6 == 0)
            headers.push_back({{"COYCODE", 11}, {"SLIPNO", 1000.0 + n / 6}, {"SLIPCOY", QString("%1-11").arg(1000 + n / 6)}});
    }
    f.insertRows("CshSales.dbf", headers);
    {
        Table t;
        t.open(f.path(), "CshSales");
        t.goTo(t.recordCount());   // docket 300
        t.deleteRecord();
    }
    const std::vector<CounterMend> mends = mendCounters(f.path());
    // Just one entry: company 1's first row. Neither company 11 nor company 1's second row may add
    // another.
    ASSERT_EQ(mends.size(), 1u);
    EXPECT_EQ(mends[0].owner, "company 1");
    // The owner and the old value go into the sentence checked next, which the folder check prints
    // too.
    EXPECT_EQ(mends[0].was, 250);
    EXPECT_EQ(mends[0].text(),
              "The counter LASTSLIPNO of company 1 in StkCntrl.DBF stood at 250 while CshSales.dbf holds 300; it was "
              "raised to 300.");
    EXPECT_EQ(counterOf(f.path(), "StkCntrl", one, "LASTSLIPNO"), 300);
    EXPECT_EQ(counterOf(f.path(), "StkCntrl", eleven, "LASTSLIPNO"), 1060);
    // Left at 5, though it is far behind 300, because it is not company 1's first row.
    EXPECT_EQ(counterOf(f.path(), "StkCntrl", second, "LASTSLIPNO"), 5);
}

TEST(Counters, TheFolderCheckRaisesACounterBehindAndSaysSo)
{
    DataFixture f;
    // Creates the folder with no table left out, since the tool checks the folder as a whole.
    f.create();
    const uint32_t row = f.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 3.0}});
    f.insert("CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 8.0}, {"SLIPCOY", "8-1"}});
    QProcess tool;
    tool.start(BRINDLE_DATA_TOOL, {"check", f.path()});
    // The wait also fails if the tool could not be started; the assert then ends the test before
    // an exit code is read.
    ASSERT_TRUE(tool.waitForFinished(60000));
    // Both streams are joined, so the sentence is found whichever one the tool writes it to.
    const QString said = QString::fromLocal8Bit(tool.readAllStandardOutput() + tool.readAllStandardError());
    // A raised counter is reported but is no failure: the tool still exits with 0.
    EXPECT_EQ(tool.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("The counter LASTSLIPNO of company 1 in StkCntrl.DBF stood at 3 while CshSales.dbf "
                              "holds 8; it was raised to 8."))
        << said.toStdString();
    // Read from the table again, so the report alone is not enough: the 3 must have become 8 in
    // the file.
    EXPECT_EQ(counterOf(f.path(), "StkCntrl", row, "LASTSLIPNO"), 8);
}

} // namespace counters_test
