/*
 * Runs price lists against a shop's tables and checks the report, the rows and the journals left
 * behind. A run checks its whole list before it writes, then writes rows in batches while a
 * journal stands in the data folder; completePriceRuns takes up the journal of a killed run and
 * writes what is still missing. Forked child processes play the killed run or another lane, and
 * row hooks fix the moment at which a lane acts. Hooks, batch size and list readers are set
 * outside the fixtures, so the fixtures put them back.
 */
#include "pricelists/InventoryExport.h"
#include "pricelists/InventoryFile.h"
#include "pricelists/LineCursor.h"
#include "pricelists/PriceRules.h"
#include "pricelists/PriceRun.h"
#include "stock/PriceChange.h"
#include "stock/StockValues.h"

#include "pricelists_fixture.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace price_run_test {

using namespace brindle::pricelists;
using brindle::testing::PriceShop;

const QByteArray kLinesHeader = inventoryHeaderBytes(InventoryLayout::LinesGroups);
const QByteArray kPlainHeader = inventoryHeaderBytes(InventoryLayout::Standard);

class PriceRunTest : public ::testing::Test {
protected:
    // The day is fixed so that LAST_SOLD can be compared with a known value. Some tests switch on
    // further options in the returned request before they run it.
    RunRequest request(RunKind kind, const QString& path, int coy = 1)
    {
        RunRequest r;
        r.kind = kind;
        r.source = ListSource::BrindleInventory;
        r.path = path;
        r.options.iCoyCode = coy;
        r.options.today = QDate(2024, 3, 10);
        return r;
    }

    // Writes the list under one fixed name, which the problem texts are checked for, and runs it
    // at once. The bytes must already hold the header that goes with linesAndGroups.
    RunReport load(const QByteArray& bytes, bool linesAndGroups = false, int coy = 1)
    {
        RunRequest r = request(RunKind::Load, shop.writeFile("YWInventory.csv", bytes), coy);
        r.options.linesAndGroups = linesAndGroups;
        return runPriceList(shop.folder(), r);
    }

    // GoogleTest calls this even when an ASSERT ended the test early. A hook left in place would
    // be called by the next test's run with references to locals that are gone, and a small batch
    // size would change where that run's batches end.
    void TearDown() override
    {
        setRowWrittenHook({});
        setRowHeldHook({});
        setRunBatchRows(0);
    }

    PriceShop shop;
};

TEST_F(PriceRunTest, ALoadMakesItemsLinesAndSuppliers)
{
    // The quoted comma stays inside the description. Of the five numbers at the end of the first
    // row, 12.5 goes to MATPRICE, 8 to MATBUY, 3 to NOITEMS and 6 to ITEMSTOCK; the second row
    // leaves line and group blank.
    const RunReport r = load(kLinesHeader + "saw1,9400000000017,\"Hand saw, big\",TOOLS,SAWS,BOLT,EA,12.5,10,8,3,6\r\n"
                                            "NUT,,\"Nut\",,,S,EA,0.5,0.4,0.3,100,0\r\n",
                             true);
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.rowsRead, 2);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.recLoaded, 2);
    const QVariantMap saw = shop.item(1, "SAW1", {"MATCODECOY", "STOCKCODE", "SUPPCODE", "MATDESC", "STKLINE",
                                                  "STKGROUP", "MATPRICE", "MATCOST", "MATBUY", "NOITEMS", "ITEMSTOCK",
                                                  "ITEMSOLD", "MATACTIVE", "AUTOLOAD", "UNITS", "LAST_SOLD"});
    ASSERT_FALSE(saw.isEmpty());
    // The key is the upper-case code and the company number, SAW1 and 1, so two companies can
    // stock the same code without a clash.
    EXPECT_EQ(saw["MATCODECOY"].toString(), "SAW1-1");
    EXPECT_EQ(saw["STOCKCODE"].toString(), "saw1-BOLT");   // the code as written in the file
    EXPECT_EQ(saw["SUPPCODE"].toString(), "BOLT");
    EXPECT_EQ(saw["MATDESC"].toString(), "Hand saw, big");
    EXPECT_EQ(saw["STKLINE"].toString(), "TOOLS");
    EXPECT_EQ(saw["STKGROUP"].toString(), "SAWS");
    EXPECT_DOUBLE_EQ(saw["MATPRICE"].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(saw["NOITEMS"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(saw["ITEMSTOCK"].toDouble(), 6);   // On Order goes back to the quantity on order
    EXPECT_DOUBLE_EQ(saw["ITEMSOLD"].toDouble(), 0);
    EXPECT_EQ(saw["MATACTIVE"].toInt(), 1);
    EXPECT_EQ(saw["AUTOLOAD"].toInt(), 1);
    EXPECT_EQ(saw["LAST_SOLD"].toDate(), QDate(2024, 3, 10));
    const QVariantMap nut = shop.item(1, "NUT", {"SUPPCODE", "STOCKCODE"});
    EXPECT_EQ(nut["SUPPCODE"].toString(), "");   // "S" is no supplier
    EXPECT_EQ(nut["STOCKCODE"].toString(), "");
    // Company 2's line TOOLS does not stand in for company 1's.
    EXPECT_EQ(shop.rows("StkLine.dbf", {"STKCOY"}, "CNTRLCODE", "TOOLS").size(), 2u);
    // The lookup by code alone sees both companies' TOOLS rows, while linesCreated counts just the
    // one this run added. NUT's blank line adds none.
    EXPECT_EQ(r.linesCreated, 1);
    const auto bolt = shop.rows("JXSupp.DBF", {"SUPPCOY", "BUSNAME", "GSTREG"}, "SUPPCODE", "BOLT");
    ASSERT_EQ(bolt.size(), 1u);
    EXPECT_EQ(bolt[0]["SUPPCOY"].toString(), "1-BOLT");
    EXPECT_EQ(bolt[0]["GSTREG"].toInt(), 1);
    EXPECT_TRUE(pendingPriceRuns(shop.folder()).isEmpty());
}

TEST_F(PriceRunTest, ABadRowAtLine7NamesFileAndLineAndWritesNothing)
{
    QByteArray bytes = kPlainHeader;
    for (int i = 2; i <= 9; ++i)
        bytes += QByteArray("C") + QByteArray::number(i) + ",,\"d\",ACME,EA," + (i == 7 ? "1.2.3" : "1") + ",1,1,1,1\r\n";
    const RunReport r = load(bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.contains("YWInventory.csv, line 7:")) << r.problem.toStdString();
    EXPECT_TRUE(r.problem.contains("1.2.3"));
    EXPECT_EQ(shop.itemCount(1), 0);
    EXPECT_TRUE(shop.rows("JXSupp.DBF", {"SUPPCODE"}, "COYNO", 1).size() == 1);
    EXPECT_TRUE(pendingPriceRuns(shop.folder()).isEmpty());
}

TEST_F(PriceRunTest, AnEmptyLineInTheMiddleEndsTheListAndWhatFollowsIsListedAsNotRead)
{
    const RunReport r = load(kPlainHeader + "A1,,\"a\",S,EA,1,1,1,1,1\r\n\r\nA2,,\"b\",S,EA,1,1,1,1,1\r\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.skipped, 0);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0].lineNo, 3);
    EXPECT_TRUE(shop.item(1, "A2", {"MATPRICE"}).isEmpty());
    EXPECT_TRUE(r.summary().contains("Rows read: 1, written: 1, updated: 0, skipped: 0.\nLine 3: the list ends at this "
                                     "empty line; line 4 was not read."))
        << r.summary().toStdString();
}

TEST_F(PriceRunTest, RowsWithoutACodeAreNotCountedAndDuplicatesListed)
{
    const RunReport r = load(kPlainHeader + ",,\"nothing\",S,EA,1,1,1,1,1\r\nA1,,\"a\",S,EA,1,1,1,1,1\r\n"
                                            "a1,,\"again\",S,EA,2,1,1,1,1\r\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.recLoaded, 2);   // the code-less row is not counted; the duplicate was read
    // One skip is the row without a code, the other is a1, which equals A1 once case is ignored.
    // The first row of a code wins, so the price stays 1 and not 2.
    EXPECT_EQ(r.skipped, 2);
    EXPECT_DOUBLE_EQ(shop.item(1, "A1", {"MATPRICE"})["MATPRICE"].toDouble(), 1);
}

TEST_F(PriceRunTest, AnUnreadableOrEmptyFileIsRefusedWithAMessage)
{
    RunReport r = runPriceList(shop.folder(), request(RunKind::Load, shop.data.root() + "/missing.csv"));
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.contains("missing.csv"));
    r = load(kPlainHeader);
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.contains("no data line"));
    EXPECT_EQ(shop.itemCount(1), 0);
}

TEST_F(PriceRunTest, ALoadIntoACompanyWithItemsIsRefused)
{
    shop.addItem(1, "THERE");
    const RunReport r = load(kPlainHeader + "A1,,\"a\",S,EA,1,1,1,1,1\r\n");
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.problem, "Cannot load the inventory.  It already exists. Use update.");
    EXPECT_EQ(shop.itemCount(1), 1);
}

TEST_F(PriceRunTest, AHeaderThatDoesNotMatchTheOptionsIsRefused)
{
    // The last argument announces line and group columns that this header lacks. Refusing at the
    // header keeps the run from reading S as a stock line and EA as a group.
    const RunReport r = load(kPlainHeader + "A1,,\"a\",S,EA,1,1,1,1,1\r\n", true);
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.contains("line 1")) << r.problem.toStdString();
    EXPECT_EQ(shop.itemCount(1), 0);
}

TEST_F(PriceRunTest, CodesTooLongForTheirColumnsAreCutAndListed)
{
    const QString longLine = QString(24, QLatin1Char('L'));
    const QString longSupp = "SUPPLIER12345";
    const RunReport r = load(kLinesHeader + "A1,,\"a\"," + longLine.toLatin1() + ",G," + longSupp.toLatin1()
                                 + ",EA,1,1,1,1,1\r\n",
                             true);
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    // The item and the supplier table get the same cut code, 10 of the 13 characters, so the two
    // still match; the line code keeps 20 of 24. The notes quote the full codes, since the tables
    // no longer hold them.
    EXPECT_EQ(shop.item(1, "A1", {"SUPPCODE"})["SUPPCODE"].toString(), "SUPPLIER12");
    EXPECT_EQ(shop.rows("StkLine.dbf", {"CNTRLCODE"}, "CNTRLCODE", QString(20, QLatin1Char('L'))).size(), 1u);
    EXPECT_EQ(shop.rows("JXSupp.DBF", {"BUSNAME"}, "SUPPCODE", "SUPPLIER12").size(), 1u);
    QString notes = r.summary();
    EXPECT_TRUE(notes.contains("SUPPLIER12345")) << notes.toStdString();
    EXPECT_TRUE(notes.contains(longLine)) << notes.toStdString();
}

TEST_F(PriceRunTest, AnUpdateRepricesByCodeInAnyCaseAndLeavesOtherColumns)
{
    // The item starts with a line but no group, so one list shows both cases: a filled field is
    // kept and a blank one is filled.
    shop.addItem(1, "SAW1", {{"MATPRICE", 1.0}, {"NOITEMS", 7.0}, {"RETURNED", 4.0}, {"ITEMSOLD", 33.0},
                             {"STKLINE", "FRUIT"}, {"STKGROUP", ""}, {"SUPPCODE", "ACME"}});
    RunRequest q = request(RunKind::Update, shop.writeFile("u.csv", kLinesHeader
                                                                         + "saw1,,\"x\",TOOLS,SAWS,BOLT,EA,12.5,10,8,3,6\r\n"
                                                                           "new1,,\"n\",,,S,EA,1,1,1,1,1\r\n"));
    // linesAndGroups says that the list has these columns; updateLinesAndGroups decides whether
    // they replace values the item already has.
    q.options.linesAndGroups = true;
    RunReport r = runPriceList(shop.folder(), q);
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.skipped, 1);   // not stocked, "Create new items" off
    QVariantMap saw = shop.item(1, "SAW1", {"MATPRICE", "MATCOST", "MATBUY", "NOITEMS", "RETURNED", "ITEMSTOCK",
                                            "ITEMSOLD", "STKLINE", "STKGROUP", "SUPPCODE", "MATDESC"});
    EXPECT_DOUBLE_EQ(saw["MATPRICE"].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(saw["MATBUY"].toDouble(), 8);
    EXPECT_DOUBLE_EQ(saw["NOITEMS"].toDouble(), 7);    // without "Include stock levels"
    EXPECT_DOUBLE_EQ(saw["RETURNED"].toDouble(), 4);   // without "Includes distributor price"
    // ITEMSTOCK takes the list's 6 although stock levels are off; that option governs NOITEMS.
    EXPECT_DOUBLE_EQ(saw["ITEMSTOCK"].toDouble(), 6);
    EXPECT_DOUBLE_EQ(saw["ITEMSOLD"].toDouble(), 33);
    EXPECT_EQ(saw["STKLINE"].toString(), "FRUIT");     // set, and "Update lines and groups" off
    EXPECT_EQ(saw["STKGROUP"].toString(), "SAWS");     // was blank
    EXPECT_EQ(saw["SUPPCODE"].toString(), "ACME");     // "Update supplier codes" off
    EXPECT_EQ(shop.itemCount(1), 1);

    // The same list runs again with the options on. SAW1 is updated a second time, and new1,
    // skipped before, is now written.
    q.options.updateLinesAndGroups = true;
    q.options.updateSupplierCodes = true;
    q.options.stockLevels = true;
    q.options.createNewItems = true;
    r = runPriceList(shop.folder(), q);
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.written, 1);
    saw = shop.item(1, "SAW1", {"NOITEMS", "STKLINE", "SUPPCODE", "STOCKCODE"});
    EXPECT_DOUBLE_EQ(saw["NOITEMS"].toDouble(), 3);
    EXPECT_EQ(saw["STKLINE"].toString(), "TOOLS");
    EXPECT_EQ(saw["SUPPCODE"].toString(), "BOLT");
    EXPECT_EQ(saw["STOCKCODE"].toString(), "saw1-BOLT");
    EXPECT_EQ(shop.item(1, "NEW1", {"MATCODECOY"})["MATCODECOY"].toString(), "NEW1-1");
}

// An update holds a row's texts to their columns whether or not it may add
// items: a unit too wide refuses the list, a long description is cut and
// listed, as when the row names an item to add.
TEST_F(PriceRunTest, AnUpdateHoldsTextsToTheirColumnsWithOrWithoutNewItems)
{
    shop.addItem(1, "A1", {{"MATPRICE", 1.0}});
    const QByteArray longDesc(300, 'd');
    const QByteArray wideUnit = "BOX OF 1000 SCREWS";
    // The order matters: without new items first. Were N1 added in the first pass, the second
    // would find it stocked and report two updates instead of one.
    for (const bool createNewItems : {false, true}) {
        SCOPED_TRACE(createNewItems ? "with new items" : "without new items");
        RunRequest q = request(RunKind::Update,
                               shop.writeFile("u.csv", kPlainHeader + "A1,,\"a\",S," + wideUnit + ",5,1,1,1,1\r\n"));
        q.options.createNewItems = createNewItems;
        // Read afresh in each pass, because the first leaves A1 at 5 where it started at 1.
        const double before = shop.item(1, "A1", {"MATPRICE"})["MATPRICE"].toDouble();
        RunReport r = runPriceList(shop.folder(), q);
        EXPECT_TRUE(r.refused);
        EXPECT_TRUE(r.problem.contains("line 2") && r.problem.contains("UNITS")) << r.problem.toStdString();
        EXPECT_DOUBLE_EQ(shop.item(1, "A1", {"MATPRICE"})["MATPRICE"].toDouble(), before);

        q.path = shop.writeFile("u.csv", kPlainHeader + "A1,,\"a\",S,EA,5,1,1,1,1\r\nN1,,\"" + longDesc
                                             + "\",S,EA,6,1,1,1,1\r\n");
        r = runPriceList(shop.folder(), q);
        ASSERT_TRUE(r.ok) << r.problem.toStdString();
        EXPECT_EQ(r.updated, 1);
        EXPECT_EQ(r.written, createNewItems ? 1 : 0);
        // With new items off the N1 row is skipped, and its cut from 300 to 240 characters is
        // listed all the same.
        EXPECT_TRUE(r.summary().contains("cut to 240 characters")) << r.summary().toStdString();
    }
    EXPECT_EQ(shop.item(1, "N1", {"MATDESC"})["MATDESC"].toString().trimmed(), QString(240, 'd'));
}

TEST_F(PriceRunTest, TwoItemsWhoseCodesDifferOnlyInCaseUpdateTheFirstInFileOrder)
{
    // Caught: the key map kept the last row of a key, not the first.
    const uint32_t first = shop.addItem(1, "A1", {{"MATPRICE", 1.0}});
    const uint32_t second = shop.addItem(1, "a1", {{"MATPRICE", 1.0}});
    const RunReport r = runPriceList(
        shop.folder(), request(RunKind::Update, shop.writeFile("u.csv", kPlainHeader + "A1,,\"x\",S,EA,7,1,1,1,1\r\n")));
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.updated, 1);
    EXPECT_DOUBLE_EQ(shop.data.value("Materials.DBF", first, "MATPRICE").toDouble(), 7);
    EXPECT_DOUBLE_EQ(shop.data.value("Materials.DBF", second, "MATPRICE").toDouble(), 1);
}

TEST_F(PriceRunTest, AnExportLoadsIntoCompany2Whole)
{
    // The description holds a comma and quotes, so it comes back whole only if export and load
    // agree on quoting. NUT leaves barcode, line, group and supplier unset to check that blanks
    // stay blank.
    shop.addItem(1, "SAW1", {{"BARCODE", "9400000000017"}, {"MATDESC", "Saw, \"big\" one"}, {"STKLINE", "TOOLS"},
                             {"STKGROUP", "SAWS"}, {"SUPPCODE", "ACME"}, {"UNITS", "EA"}, {"MATPRICE", 12.5},
                             {"MATCOST", 10.25}, {"MATBUY", 8.0}, {"RETURNED", 9.5}, {"NOITEMS", 3.0},
                             {"ITEMSTOCK", 6.0}});
    shop.addItem(1, "NUT", {{"MATDESC", "Nut"}, {"UNITS", "BOX"}, {"MATPRICE", 0.35}});
    const QString path = inventoryPath(shop.data.root());
    ExportOptions o;
    o.linesAndGroups = true;
    o.distributorPrice = true;
    ASSERT_EQ(exportInventory(shop.folder(), 1, o, path).rows, 2);

    RunRequest q = request(RunKind::Load, path, 2);
    // These two options must match those of the export, since they decide which header the load
    // accepts.
    q.options.linesAndGroups = true;
    q.options.distributorPrice = true;
    const RunReport r = runPriceList(shop.folder(), q);
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.written, 2);
    const QStringList columns = {"BARCODE", "MATDESC", "STKLINE", "STKGROUP", "SUPPCODE", "UNITS", "MATPRICE",
                                 "MATCOST", "MATBUY", "RETURNED", "NOITEMS", "ITEMSTOCK"};
    for (const QString code : {"SAW1", "NUT"}) {
        const QVariantMap from = shop.item(1, code, columns);
        const QVariantMap to = shop.item(2, code, columns);
        for (const QString& c : columns)
            EXPECT_EQ(to[c].toString(), from[c].toString()) << code.toStdString() << " " << c.toStdString();
    }
    EXPECT_EQ(shop.rows("JXSupp.DBF", {"SUPPCOY"}, "SUPPCOY", "2-ACME").size(), 1u);
}

// An inventory list of items K0, K1 ... of supplier ACME, item i priced i.
QString writeNumberedList(PriceShop& shop, int rows)
{
    // With price and number alike, a look at one item shows whether it got its own row's values,
    // as K119 at 119 does below.
    QByteArray bytes = kPlainHeader;
    for (int i = 0; i < rows; ++i)
        bytes += "K" + QByteArray::number(i) + ",,\"item\",ACME,EA," + QByteArray::number(i) + ",1,1,1,1\r\n";
    return shop.writeFile("YWInventory.csv", bytes);
}

TEST_F(PriceRunTest, ARunKilledHalfWayIsCompletedAtTheNextStart)
{
    constexpr int kRows = 120;
    const QString path = writeNumberedList(shop, kRows);

    ASSERT_TRUE(brindle::testing::runKilledAfter(50, [&] { runPriceList(shop.folder(), request(RunKind::Load, path)); }));

    EXPECT_EQ(shop.itemCount(1), 50);
    ASSERT_EQ(pendingPriceRuns(shop.folder()).size(), 1);

    const std::vector<RunReport> done = completePriceRuns(shop.folder());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].problem.toStdString();
    EXPECT_TRUE(done[0].fromJournal);
    // The 50 rows the killed run got in are recognised and left alone, and the other 70 are
    // written: together the 120 of the list.
    EXPECT_EQ(done[0].written, kRows - 50);
    EXPECT_EQ(done[0].alreadyDone, 50);
    EXPECT_EQ(shop.itemCount(1), kRows);
    EXPECT_DOUBLE_EQ(shop.item(1, "K119", {"MATPRICE"})["MATPRICE"].toDouble(), 119);
    EXPECT_TRUE(pendingPriceRuns(shop.folder()).isEmpty());
    // Nothing is left to do on a second start.
    EXPECT_TRUE(completePriceRuns(shop.folder()).empty());
}

TEST_F(PriceRunTest, ADamagedJournalIsSetAsideAndReported)
{
    // The text opens with a mark like a journal's but carries no readable plan. Once set aside it
    // is no longer pending, so a later start doesn't meet it again.
    shop.writeFile("data/PriceRun-x.jnl", "BRPLRUN2 not a plan");
    const std::vector<RunReport> done = completePriceRuns(shop.folder());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].ok);
    EXPECT_TRUE(done[0].problem.contains("PriceRun-x.jnl"));
    EXPECT_TRUE(pendingPriceRuns(shop.folder()).isEmpty());
}

// Ten items at 1.00 and an update raising them to 5.00, killed (a real
// process, SIGKILL) once three of them are written.
class CutShortUpdateTest : public PriceRunTest {
protected:
    static constexpr int kItems = 10;
    static constexpr int kWrittenBeforeKill = 3;

    // Leaves K0 to K2 at 5, K3 to K9 at 1 and one journal pending. A failed ASSERT here keeps the
    // test body from running on a wrong start.
    void SetUp() override
    {
        for (int i = 0; i < kItems; ++i)
            shop.addItem(1, "K" + QString::number(i), {{"MATPRICE", 1.0}});
        ASSERT_TRUE(brindle::testing::runKilledAfter(kWrittenBeforeKill, [&] { runPriceList(shop.folder(), update(5)); }));
        ASSERT_EQ(pendingPriceRuns(shop.folder()).size(), 1);
    }

    // The file name carries the price, u5.csv or u7.csv, so a summary shows which run it speaks
    // of.
    RunRequest update(int price)
    {
        QByteArray bytes = kPlainHeader;
        for (int i = 0; i < kItems; ++i)
            bytes += "K" + QByteArray::number(i) + ",,\"item\",S,EA," + QByteArray::number(price) + ",1,1,1,1\r\n";
        return request(RunKind::Update, shop.writeFile("u" + QString::number(price) + ".csv", bytes));
    }

    double price(int i) { return shop.item(1, "K" + QString::number(i), {"MATPRICE"})["MATPRICE"].toDouble(); }
};

TEST_F(CutShortUpdateTest, ANewerRunCompletesTheOlderFirstAndIsNeverUndoneByIt)
{
    // Starting a run first finishes the pending journal, taking all ten to 5, and then writes 7.
    // The other way round the old plan would put 5 over the newer price.
    const RunReport newer = runPriceList(shop.folder(), update(7));
    ASSERT_TRUE(newer.ok) << newer.problem.toStdString();
    EXPECT_TRUE(newer.summary().contains("u5.csv cut short earlier was completed first")) << newer.summary().toStdString();
    EXPECT_TRUE(pendingPriceRuns(shop.folder()).isEmpty());
    // The next start finds nothing to complete: no price goes back to 5.
    EXPECT_TRUE(completePriceRuns(shop.folder()).empty());
    for (int i = 0; i < kItems; ++i)
        EXPECT_DOUBLE_EQ(price(i), 7) << "K" << i;
}

TEST_F(CutShortUpdateTest, RowsAnotherRunWroteSinceAreNotReplayed)
{
    // Another lane's percentage change runs before any lane starts again:
    // the three written go 5 -> 7, the seven left go 1 -> 1.4.
    ASSERT_TRUE(brindle::stock::changePrices(shop.folder(), 1, 40, brindle::stock::PriceCoverage::RetailOnly).ok);
    const std::vector<RunReport> done = completePriceRuns(shop.folder());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].problem.toStdString();
    // K4 stands at 1.4, which is neither the 1 it had before the update nor the 5 the update meant
    // to write, so someone else has changed it. Completing then leaves the row alone, lists it and
    // still clears the journal.
    EXPECT_EQ(done[0].updated, 0);
    EXPECT_TRUE(done[0].summary().contains("K4 was written by another run since")) << done[0].summary().toStdString();
    for (int i = 0; i < kItems; ++i)
        EXPECT_DOUBLE_EQ(price(i), i < kWrittenBeforeKill ? 7 : 1.4) << "K" << i;
    EXPECT_TRUE(pendingPriceRuns(shop.folder()).isEmpty());
}

TEST_F(CutShortUpdateTest, CompletingWritesOnlyTheRowsTheRunHadNotReached)
{
    const std::vector<RunReport> done = completePriceRuns(shop.folder());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].problem.toStdString();
    EXPECT_EQ(done[0].updated, kItems - kWrittenBeforeKill);
    EXPECT_EQ(done[0].alreadyDone, kWrittenBeforeKill);
    for (int i = 0; i < kItems; ++i)
        EXPECT_DOUBLE_EQ(price(i), 5) << "K" << i;
}

// The journal of an update as the build before wrote it: the plan without
// the rows' values before the run, framed by its mark and checksum.
QByteArray journalOfTheBuildBefore(const QStringList& codes, double price)
{
    QByteArray items;
    {
        QDataStream s(&items, QIODevice::WriteOnly);
        // The version is pinned so that strings and variants are encoded the same way whichever Qt
        // the tests are built with.
        s.setVersion(QDataStream::Qt_6_0);
        // Each cast fixes how many bytes a number takes. On a 64-bit build size() would otherwise
        // go out as eight bytes instead of four, and all that follows would be read from the wrong
        // place.
        s << quint32(codes.size());
        int line = 2;
        for (const QString& code : codes) {
            s << qint32(line++) << code << code << true << false;
            s << quint32(0);                                        // no new-item fields
            s << quint32(1) << quint16(0) << quint8(0) << QVariant(price);   // MATPRICE, always
        }
        s << quint32(0);                                            // no side rows
    }
    QByteArray payload;
    {
        QDataStream s(&payload, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << qint32(RunKind::Update) << qint32(ListSource::BrindleInventory) << qint32(1) << QString("u.csv")
          << QString("MATCODE");
        s << quint32(0) << quint32(0) << quint32(0) << QStringList{"MATPRICE"};
    }
    // Appended as raw bytes. Sending items through the stream would put a length in front of it,
    // which the payload doesn't have.
    payload += items;
    // The checksum covers the payload alone, without the mark in front, and comes last.
    return "BRPLRUN3" + payload + QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
}

TEST_F(PriceRunTest, AJournalLeftByTheBuildBeforeIsCompleted)
{
    for (const QString code : {"A1", "A2"})
        shop.addItem(1, code, {{"MATPRICE", 1.0}});
    shop.writeFile("data/PriceRun-00000000-0000-0000-0000-000000000001.jnl", journalOfTheBuildBefore({"A1", "A2"}, 5));
    // With no earlier values in the plan the run can't compare rows with their state before it;
    // both items, at 1, are still taken to 5.
    const std::vector<RunReport> done = completePriceRuns(shop.folder());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].problem.toStdString();
    EXPECT_EQ(done[0].updated, 2);
    EXPECT_DOUBLE_EQ(shop.item(1, "A1", {"MATPRICE"})["MATPRICE"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(shop.item(1, "A2", {"MATPRICE"})["MATPRICE"].toDouble(), 5);
    EXPECT_TRUE(pendingPriceRuns(shop.folder()).isEmpty());
}

// A selling lane, in a child process: takes one of code off stock on hand
// and adds one to its sold count under the row's lock, writing a byte to
// found (when given) once it has found the item; exits 0 when the sale went
// in.
[[noreturn]] void sellOneAndExit(const QString& folder, const QString& code, int found = -1)
{
    int status = 1;
    try {
        brindle::data::Table t;
        t.open(folder, "Materials.DBF");
        if (t.locate({"MATCODE"}, {code})) {
            // Sent before edit(), which may wait for a lock, so the parent can go on without
            // waiting for the sale itself.
            if (found >= 0) {
                const char c = 'x';
                (void)!::write(found, &c, 1);
            }
            // The lock comes first and the fields are read after it. Values read earlier could be
            // out of date by the time the lock is granted, and writing them back would lose
            // another lane's change.
            t.edit();
            t.field("NOITEMS").setFloat(t.field("NOITEMS").asFloat() - 1);
            t.field("ITEMSOLD").setFloat(t.field("ITEMSOLD").asFloat() + 1);
            t.post();
            status = 0;
        }
    } catch (...) {
    }
    // _exit ends the child at once, without running the destructors and exit handlers it copied
    // from the parent. Returning instead would let the child carry on with the test as a second
    // copy.
    _exit(status);
}

TEST_F(PriceRunTest, ASaleOnAnotherLaneDuringAnUpdateIsKept)
{
    shop.addItem(1, "A1", {{"MATPRICE", 1.0}, {"NOITEMS", 10.0}});
    // Expected for A2: price 6 from the list, stock 10 - 1 = 9 and sold 2 + 1 = 3 from the sale.
    // The list's 99 is not taken, as stock levels are off.
    shop.addItem(1, "A2", {{"MATPRICE", 1.0}, {"NOITEMS", 10.0}, {"ITEMSOLD", 2.0}});
    const QString path = shop.writeFile("u.csv", kPlainHeader + "A1,,\"a\",S,EA,5,4,3,99,0\r\n"
                                                                 "A2,,\"b\",S,EA,6,4,3,99,0\r\n");
    // After the update wrote A1, another lane sells one A2: it takes one off
    // stock on hand and adds one to the sold count under A2's lock.  Each
    // row is a batch of its own here, so the sale comes between them.
    setRunBatchRows(1);
    const QString folder = shop.folder();
    setRowWrittenHook([&](int written) {
        if (written != 1)
            return;
        const pid_t pid = fork();
        if (pid == 0)
            sellOneAndExit(folder, "A2");
        int status = 0;
        // The hook returns once the child has ended, so the sale is in the table before the run
        // goes on to A2.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the selling lane failed";
    });
    const RunReport r = runPriceList(shop.folder(), request(RunKind::Update, path));
    setRowWrittenHook({});
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.updated, 2);
    const QVariantMap a2 = shop.item(1, "A2", {"MATPRICE", "NOITEMS", "ITEMSOLD"});
    EXPECT_DOUBLE_EQ(a2["MATPRICE"].toDouble(), 6);   // the update's price
    EXPECT_DOUBLE_EQ(a2["NOITEMS"].toDouble(), 9);    // the sale's stock on hand, not a stale copy
    EXPECT_DOUBLE_EQ(a2["ITEMSOLD"].toDouble(), 3);
}

// A lane selling an item whose row a batch of the update holds waits for
// the batch, within its lock wait, and its sale is kept: the batch wrote
// the new price on its own fresh read, the sale follows on the row as the
// batch left it.
TEST_F(PriceRunTest, ASaleWaitingForAHeldBatchGetsItsTurnAndIsKept)
{
    QByteArray bytes = kPlainHeader;
    constexpr int kItems = 40;
    for (int i = 0; i < kItems; ++i) {
        shop.addItem(1, "B" + QString::number(i), {{"MATPRICE", 1.0}, {"NOITEMS", 10.0}, {"ITEMSOLD", 2.0}});
        bytes += "B" + QByteArray::number(i) + ",,\"b\",S,EA,6,4,3,99,0\r\n";
    }
    const QString path = shop.writeFile("u.csv", bytes);
    const QString folder = shop.folder();
    pid_t seller = -1;
    int heard[2];
    ASSERT_EQ(pipe(heard), 0);
    setRowHeldHook([&](int held) {
        // The seller is forked once: after that its process number is no longer -1 and the hook
        // returns, even should another batch start counting at 1.
        if (held != 1 || seller >= 0)
            return;
        seller = fork();
        if (seller == 0)
            sellOneAndExit(folder, "B39", heard[1]);   // its edit waits for the batch holding the row
        char c = 0;
        // Holds up the run until the child has found B39, so the sale is under way before the
        // batch goes further.
        EXPECT_EQ(::read(heard[0], &c, 1), 1) << "the selling lane did not find the item";
    });
    const RunReport r = runPriceList(shop.folder(), request(RunKind::Update, path));
    ::close(heard[0]);
    ::close(heard[1]);
    ASSERT_GT(seller, 0);
    int status = 0;
    // The wait stands after the run and not in the hook. There the run would wait for a seller
    // that itself waits for the batch to let go of the row.
    ASSERT_EQ(waitpid(seller, &status, 0), seller);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the selling lane did not get its turn";
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.updated, kItems);
    const QVariantMap sold = shop.item(1, "B39", {"MATPRICE", "NOITEMS", "ITEMSOLD"});
    EXPECT_DOUBLE_EQ(sold["MATPRICE"].toDouble(), 6);
    EXPECT_DOUBLE_EQ(sold["NOITEMS"].toDouble(), 9);
    EXPECT_DOUBLE_EQ(sold["ITEMSOLD"].toDouble(), 3);
}

// Items another lane adds while a load runs are not added twice: the
// run's batches look their items up under the header lock they hold, and
// one of them that is there by then is listed, not written.
TEST_F(PriceRunTest, AnItemAnotherLaneAddsDuringALoadIsNotAddedAgain)
{
    const QString path = writeNumberedList(shop, 8);
    // With three rows to a batch, K0 to K2 go in first, then K3 to K5, then K6 and K7. K4 and K7
    // are taken by the other lane in between, so the run writes 3 + 2 + 1 = 6 and skips 2.
    setRunBatchRows(3);
    const QString folder = shop.folder();
    setRowWrittenHook([&](int written) {
        if (written != 3)
            return;
        // The first batch is in; the other lane adds two of the items the
        // next batches are to add.
        const pid_t pid = fork();
        if (pid == 0) {
            int status = 1;
            try {
                shop.addItem(1, "K4", {{"MATPRICE", 40.0}});
                shop.addItem(1, "K7", {{"MATPRICE", 70.0}});
                status = 0;
            } catch (...) {
            }
            _exit(status);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other lane failed";
    });
    const RunReport r = runPriceList(shop.folder(), request(RunKind::Load, path));
    setRowWrittenHook({});
    EXPECT_EQ(r.written, 6);
    EXPECT_EQ(r.skipped, 2);
    const QString notes = r.summary();
    EXPECT_TRUE(notes.contains("item K4 was added by another lane meanwhile")) << notes.toStdString();
    EXPECT_TRUE(notes.contains("item K7 was added by another lane meanwhile")) << notes.toStdString();
    EXPECT_EQ(shop.itemCount(1), 8);
    EXPECT_DOUBLE_EQ(shop.item(1, "K4", {"MATPRICE"})["MATPRICE"].toDouble(), 40);   // the other lane's row
    EXPECT_DOUBLE_EQ(shop.item(1, "K5", {"MATPRICE"})["MATPRICE"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(shop.item(1, "K7", {"MATPRICE"})["MATPRICE"].toDouble(), 70);
}

// A lane killed while a batch holds rows leaves nothing of the batch in the
// tables; the next start writes the whole run.
TEST_F(PriceRunTest, ALoadKilledInsideABatchLeavesNoneOfItAndIsCompleted)
{
    constexpr int kRows = 120;
    const QString path = writeNumberedList(shop, kRows);

    ASSERT_TRUE(brindle::testing::runKilledWhileHeld(
        30, 50, [&] { runPriceList(shop.folder(), request(RunKind::Load, path)); }));
    // No item is in, yet the journal is pending: the plan is on disk before the first batch
    // reaches the table, and so nothing of the run is lost.
    EXPECT_EQ(shop.itemCount(1), 0);
    ASSERT_EQ(pendingPriceRuns(shop.folder()).size(), 1);

    const std::vector<RunReport> done = completePriceRuns(shop.folder());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].problem.toStdString();
    EXPECT_EQ(done[0].written, kRows);
    EXPECT_EQ(done[0].alreadyDone, 0);
    EXPECT_EQ(shop.itemCount(1), kRows);
    EXPECT_DOUBLE_EQ(shop.item(1, "K29", {"MATPRICE"})["MATPRICE"].toDouble(), 29);
    // The table's own count and keys agree: an item is found by its code.
    brindle::data::Table t;
    // Opens the table directly to count its records: exactly 120 means the killed batch left no
    // stray ones behind.
    t.open(shop.folder(), "Materials.DBF");
    EXPECT_EQ(t.recordCount(), uint32_t(kRows));
    EXPECT_TRUE(t.locate({"MATCODECOY"}, {"K119-1"}));
}

TEST_F(PriceRunTest, AnUpdateKilledInsideABatchLeavesNoneOfItAndIsCompleted)
{
    QByteArray bytes = kPlainHeader;
    constexpr int kItems = 10;
    for (int i = 0; i < kItems; ++i) {
        shop.addItem(1, "K" + QString::number(i), {{"MATPRICE", 1.0}});
        bytes += "K" + QByteArray::number(i) + ",,\"item\",S,EA,5,1,1,1,1\r\n";
    }
    const QString path = shop.writeFile("u.csv", bytes);
    ASSERT_TRUE(brindle::testing::runKilledWhileHeld(
        6, 10, [&] { runPriceList(shop.folder(), request(RunKind::Update, path)); }));
    // Rows the batch already held when it died still stand at 1 like the others, so completing
    // finds none done and updates all ten.
    for (int i = 0; i < kItems; ++i)
        EXPECT_DOUBLE_EQ(shop.item(1, "K" + QString::number(i), {"MATPRICE"})["MATPRICE"].toDouble(), 1) << i;

    const std::vector<RunReport> done = completePriceRuns(shop.folder());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].problem.toStdString();
    EXPECT_EQ(done[0].updated, kItems);
    EXPECT_EQ(done[0].alreadyDone, 0);
    for (int i = 0; i < kItems; ++i)
        EXPECT_DOUBLE_EQ(shop.item(1, "K" + QString::number(i), {"MATPRICE"})["MATPRICE"].toDouble(), 5) << i;
}

class SupplierListRunTest : public ::testing::Test {
protected:
    // The source is given the fixture's own reader by address. TearDown takes it back before the
    // fixture is destroyed, so no later run is left with a pointer to a dead object.
    void SetUp() override { setListReader(ListSource::Placemakers, &reader); }
    void TearDown() override { setListReader(ListSource::Placemakers, nullptr); }

    RunReport update(const QByteArray& bytes, bool createNew = false, bool gst = false)
    {
        RunRequest r;
        r.kind = RunKind::Update;
        r.source = ListSource::Placemakers;
        r.path = shop.writeFile("pl.txt", bytes);
        r.options.iCoyCode = 1;
        r.options.today = QDate(2024, 3, 10);
        r.options.createNewItems = createNew;
        r.options.suppCode = "ACME";
        r.options.addGst = gst;
        r.options.gstPercent = 15;
        return runPriceList(shop.folder(), r);
    }

    brindle::testing::CodePriceReader reader;
    PriceShop shop;
};

TEST_F(SupplierListRunTest, AnUnstockedRowRefusesTheWholeUpdateAndIsListed)
{
    shop.addItem(1, "A1", {{"STOCKCODE", "A1-PL"}, {"MATPRICE", 1.0}});
    // One stocked and one unknown code. An inventory update would skip the unknown one, but a
    // supplier list is refused as a whole, so A1 keeps its price 1.
    const RunReport r = update("a1,5\r\nZZ9,6\r\n");
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.startsWith("Updating of Placemakers price list failed.")) << r.problem.toStdString();
    EXPECT_TRUE(r.problem.contains("Line 2: ZZ9")) << r.problem.toStdString();
    EXPECT_DOUBLE_EQ(shop.item(1, "A1", {"MATPRICE"})["MATPRICE"].toDouble(), 1);   // the earlier row too
}

TEST_F(SupplierListRunTest, CreateNewItemsAddsThemWithTheSupplierAndGstAddOn)
{
    shop.addItem(1, "A1", {{"STOCKCODE", "A1-PL"}, {"MATPRICE", 1.0}});
    // The add-on takes 10.00 to 10.00 x 1.15 = 11.5. The lower-case zz9 is stored as ZZ9, with its
    // STOCKCODE ending in -PL like that of A1.
    const RunReport r = update("a1,10.00\r\nzz9,0\r\n", true, true);
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.written, 1);
    EXPECT_DOUBLE_EQ(shop.item(1, "A1", {"MATPRICE"})["MATPRICE"].toDouble(), 11.5);
    const QVariantMap zz = shop.item(1, "ZZ9", {"MATPRICE", "STOCKCODE", "SUPPCODE", "MATCODECOY"});
    EXPECT_DOUBLE_EQ(zz["MATPRICE"].toDouble(), 0);   // 0 stays 0
    EXPECT_EQ(zz["STOCKCODE"].toString(), "ZZ9-PL");
    EXPECT_EQ(zz["SUPPCODE"].toString(), "ACME");
    EXPECT_EQ(zz["MATCODECOY"].toString(), "ZZ9-1");
    // The same list again finds both: no duplicates for lower-case codes.
    const RunReport again = update("a1,10.00\r\nzz9,0\r\n", true, true);
    EXPECT_EQ(again.updated, 2);
    // Zero written means zz9 was found as the ZZ9 added above; an exact comparison of case would
    // have added a second row, and the count would be 3.
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(shop.itemCount(1), 2);
}

} // namespace price_run_test
