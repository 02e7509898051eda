/*
 * Runs the price list load and update screens through their models and checks both what the user
 * would see (labels, panels, messages, enabled buttons) and the stock records left in the shop
 * folder. A run goes in a fixed order: set iCoyCode, call activate(), choose a source entry and a
 * file, then call load() or update(). The ScreenOutcome tells whether the run started (ran),
 * whether it succeeded (ok) and which messages to show. PriceShop supplies the folder and the
 * input files, and reads items back so that the messages can be compared with the data.
 */
#include "pricelists/InventoryFile.h"
#include "pricelists/ListScreens.h"

#include "pricelists_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace list_screens_test {

using namespace brindle::pricelists;
using brindle::testing::PriceShop;

// Positions in entries(), not identifiers. The two screens list their sources separately (14
// entries for load, 13 for update), so Brindle is at 10 on one and 9 on the other, while position
// 0 serves both. Inserting a source into either list shifts these numbers.
constexpr int kPlacemakers = 0;
constexpr int kLoadBrindle = 10;
constexpr int kUpdateBrindle = 9;

// GoogleTest builds a new fixture object for each test, so items added to shop in one test are not
// carried into the next through this member.
class ListScreensTest : public ::testing::Test {
protected:
    QString inventoryFile(const QByteArray& rows, bool linesAndGroups = true)
    {
        return shop.writeFile("YWInventory.csv",
                              inventoryHeaderBytes(linesAndGroups ? InventoryLayout::LinesGroups
                                                                  : InventoryLayout::Standard)
                                  + rows);
    }
    PriceShop shop;
};

TEST_F(ListScreensTest, ActivationReadsTheCompanyAndResetsTheScreen)
{
    PriceLoadModel m(shop.folder());
    m.iCoyCode = 1;
    m.bFrmCash = false;
    // A leftover value, set so that the 0 expected below can only come from activate() resetting
    // it.
    m.iInvLine = 5;
    m.activate();
    EXPECT_EQ(m.caption, "Import stock lists for:  Corner Shop");
    EXPECT_TRUE(m.bGSTEnabled);
    EXPECT_DOUBLE_EQ(m.dGSTPercent, 15);
    EXPECT_EQ(m.iInvLine, 0);
    EXPECT_EQ(m.label, "No file selected");
    EXPECT_FALSE(m.loadEnabled());
    EXPECT_EQ(m.entries().size(), 14);

    PriceLoadModel other(shop.folder());
    other.iCoyCode = 2;
    other.activate();
    EXPECT_FALSE(other.bGSTEnabled);
    EXPECT_DOUBLE_EQ(other.dGSTPercent, 0);   // a rate on file does not count without GST
}

TEST_F(ListScreensTest, TheSupplierCheckRunsOnEveryLoadAgainstTheEditAsItStands)
{
    PriceLoadModel m(shop.folder());
    m.iCoyCode = 1;
    m.activate();
    m.chooseEntry(kLoadBrindle);
    // Brindle loads with no supplier code set, which leaves the edit empty for the source chosen
    // next.
    m.fileChosen(inventoryFile("A1,,\"a\",,,S,EA,1,1,1,1,1\r\n"));
    ScreenOutcome o = m.load();
    ASSERT_TRUE(o.ok) << o.messages.join("|").toStdString();
    // A source that needs a supplier, after one that did not: the empty edit
    // no longer passes.
    m.chooseEntry(kPlacemakers);
    m.fileChosen(shop.writeFile("pl.txt", "x\r\n"));
    o = m.load();
    // ran is false when the screen refuses before starting. The chosen file survives such a
    // refusal: the load further down succeeds without another fileChosen().
    EXPECT_FALSE(o.ran);
    EXPECT_EQ(o.messages, QStringList({"Please select a supplier code that matches the list source."}));
    m.setSupplierCode("NOPE");
    EXPECT_EQ(m.supplierLabel, "Cannot find this supplier code.");
    m.setSupplierCode("ACME");
    EXPECT_EQ(m.supplierLabel, "Acme Wholesale");
    // With the company's own supplier the list loads, under that supplier.
    o = m.load();
    EXPECT_TRUE(o.ran);
    EXPECT_TRUE(o.ok) << o.messages.join("|").toStdString();
    // The row's code x is stored with STOCKCODE x-PL for this source. trimmed() removes any
    // padding around the field value.
    EXPECT_EQ(shop.item(1, "x", {"SUPPCODE", "STOCKCODE"}).value("STOCKCODE").toString().trimmed(), "x-PL");
    EXPECT_EQ(shop.item(1, "x", {"SUPPCODE"}).value("SUPPCODE").toString().trimmed(), "ACME");
    // Another company's supplier of the same code does not count.
    PriceLoadModel two(shop.folder());
    two.iCoyCode = 2;
    two.activate();
    two.setSupplierCode("ACME");
    EXPECT_FALSE(two.bHasSupp);
}

TEST_F(ListScreensTest, ABrindleLoadReportsItsCountsAndLeavesTheScreenIdle)
{
    PriceLoadModel m(shop.folder());
    m.iCoyCode = 1;
    m.activate();
    m.chooseEntry(kLoadBrindle);
    EXPECT_TRUE(m.panels.import);
    EXPECT_TRUE(m.includesLinesAndGroups);
    EXPECT_FALSE(m.panels.addGstEnabled);
    EXPECT_TRUE(m.panels.distributorPrice);
    m.fileChosen(inventoryFile("A1,,\"a\",FRUIT,,S,EA,1,1,1,1,1\r\n\r\nA2,,\"b\",FRUIT,,S,EA,1,1,1,1,1\r\n"));
    EXPECT_EQ(m.label, "Loading stock list from:  " + m.sFileName);
    ASSERT_TRUE(m.loadEnabled());
    std::vector<RunProgress> seen;
    // The callback gets a reference, so each report is copied into seen to be examined after
    // load() returns.
    const ScreenOutcome o = m.load([&](const RunProgress& p) { seen.push_back(p); });
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.messages.size(), 1);
    // The list ends at its first empty line; the line after it is listed as not read.
    EXPECT_TRUE(o.messages[0].startsWith("Stock list load completed. 1 successfully loaded.")) << o.messages[0].toStdString();
    // A2 lies beyond the end of the list, so it is reported as not read and does not add to the
    // skipped count.
    EXPECT_TRUE(o.messages[0].contains("skipped: 0")) << o.messages[0].toStdString();
    EXPECT_TRUE(o.messages[0].contains("Line 3: the list ends at this empty line; line 4 was not read."))
        << o.messages[0].toStdString();
    EXPECT_EQ(m.iRecLoaded, 1);
    EXPECT_FALSE(m.bLoading);
    EXPECT_FALSE(m.loadEnabled());
    EXPECT_TRUE(m.label.isEmpty());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().phase, RunProgress::Phase::Writing);
    EXPECT_EQ(seen.back().rowsWritten, 1);
    EXPECT_EQ(seen.back().linesTotal, 4);
}

TEST_F(ListScreensTest, AnUnreadableFileEndsTheLoadWithAMessageAndTheScreenIdle)
{
    PriceLoadModel m(shop.folder());
    m.iCoyCode = 1;
    m.activate();
    m.chooseEntry(kLoadBrindle);
    m.fileChosen(shop.data.root() + "/Gone.CSV");
    const ScreenOutcome o = m.load();
    EXPECT_FALSE(o.ok);
    // The first message gives the cause and the second the general result. The size is asserted
    // first because both are indexed below.
    ASSERT_EQ(o.messages.size(), 2);
    EXPECT_TRUE(o.messages[0].contains("Gone.CSV")) << o.messages[0].toStdString();   // the path as chosen
    EXPECT_EQ(o.messages[1], "Stock list load did not complete. You may need to run update.");
    EXPECT_FALSE(m.bLoading);
    // A failed run also uses up the file choice, unlike a refused one, so the user has to choose a
    // file again.
    EXPECT_FALSE(m.loadEnabled());
}

TEST_F(ListScreensTest, ReservedInvoiceLinesStopTheLoad)
{
    PriceLoadModel m(shop.folder());
    m.iCoyCode = 1;
    m.activate();
    // Must come after activate(), which sets the invoice line back to 0. That 0 is accepted, as
    // the other loads here run with it.
    m.iInvLine = 2;
    m.chooseEntry(kLoadBrindle);
    m.fileChosen(inventoryFile("A1,,\"a\",,,S,EA,1,1,1,1,1\r\n"));
    const ScreenOutcome o = m.load();
    EXPECT_FALSE(o.ran);
    EXPECT_EQ(o.messages, QStringList({"Please select an appropriate invoice line ... 1 and 2 are reserved."}));
    EXPECT_EQ(shop.itemCount(1), 0);
}

TEST_F(ListScreensTest, PanelsFollowTheSourceChoice)
{
    // One model goes through several choices, so the checks also show that a new choice clears the
    // panels of the one before, as with carters after MasterTrade.
    PriceLoadModel m(shop.folder());
    m.iCoyCode = 1;
    m.activate();
    m.chooseEntry(1);   // Carters with groups
    EXPECT_TRUE(m.panels.carters);
    m.chooseEntry(3);   // MasterTrade
    EXPECT_TRUE(m.panels.micoMasterTrade);
    EXPECT_TRUE(m.panels.importDivision);
    EXPECT_TRUE(m.panels.lineGroupBox);
    EXPECT_FALSE(m.panels.carters);
    m.chooseEntry(7);   // Rizava price breaks
    EXPECT_TRUE(m.panels.rizava);
    EXPECT_FALSE(m.panels.supplierControls);
    // Choosing this source puts 0.00 in the multiplier, a value the load refuses, so the user has
    // to type a rate.
    EXPECT_EQ(m.multiplier, "0.00");
    m.chooseEntry(12);   // Orvanel Complete
    EXPECT_TRUE(m.panels.myobOrvanel);
    EXPECT_EQ(m.panels.myobOrvanelTitle, "Orvanel Complete stock import.");
    EXPECT_TRUE(m.panels.supplierControls);
}

// The currency multiplier is read as a typed number: text that is no number
// greater than 0 (not a number at all, infinite, in exponent form, 0 or
// less) is refused with the screen's message and nothing is written.
TEST(ListScreensMultiplier, OnlyANumberGreaterThanZeroConvertsPrices)
{
    // Plain TEST with its own shop, because the fixture class builds its PriceShop without
    // arguments.
    PriceShop shop({"rizavaspl.DBF"});
    // BRINDLE_FIXTURE_DIR has to be a string literal, since it is joined to the path at compile
    // time.
    QFile fixture(QStringLiteral(BRINDLE_FIXTURE_DIR "/pricelists/rizava_breaks.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString list = shop.writeFile("Rizava.csv", fixture.readAll());
    const QString refusedLoad = "Enter the currency conversion multiplier. Or supplier record not created";
    // 1e308 is a finite double and 1.6x starts with a valid number, so a check that merely parses
    // a leading number or tests for infinity would let them through.
    for (const char* typed : {"nan", "inf", "-inf", "1e308", "0", "-1.6", "1.6x", ""}) {
        SCOPED_TRACE(typed);
        PriceLoadModel m(shop.folder());
        m.iCoyCode = 1;
        m.activate();
        // Looked up by label, so a reordered list does not matter. A changed label gives -1, and
        // the assert on the rizava panel guards against going on with the wrong source.
        m.chooseEntry(int(m.entries().indexOf("RizAvas - with price breaks")));
        ASSERT_TRUE(m.panels.rizava);
        m.fileChosen(list);
        // Set after chooseEntry(), which writes 0.00 into the multiplier for this source.
        m.multiplier = QString::fromLatin1(typed);
        const ScreenOutcome o = m.load();
        EXPECT_FALSE(o.ok);
        ASSERT_FALSE(o.messages.isEmpty());
        EXPECT_TRUE(o.messages[0].startsWith(refusedLoad)) << o.messages[0].toStdString();
        EXPECT_EQ(shop.data.recordCount("Materials.DBF"), 0u);
    }
    PriceLoadModel m(shop.folder());
    m.iCoyCode = 1;
    m.activate();
    m.chooseEntry(int(m.entries().indexOf("RizAvas - with price breaks")));
    m.fileChosen(list);
    // Spaces around the number are accepted. This load also creates rz1 at 16.0, the price that
    // the refused updates below must leave unchanged.
    m.multiplier = QStringLiteral(" 1.6 ");
    const ScreenOutcome o = m.load();
    ASSERT_TRUE(o.ok) << o.messages.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(shop.item(1, "rz1", {"MATPRICE"}).value("MATPRICE").toDouble(), 16.0);

    // The update screen reads it the same way.
    for (const char* typed : {"nan", "inf", "1e308", "0"}) {
        SCOPED_TRACE(typed);
        PriceUpdateModel u(shop.folder());
        u.iCoyCode = 1;
        u.activate();
        // The update screen words this source differently, so the label from the load screen would
        // not be found here.
        u.chooseEntry(int(u.entries().indexOf("Rizavas/Electus - with price breaks")));
        ASSERT_TRUE(u.panels.rizava);
        u.fileChosen(list);
        u.multiplier = QString::fromLatin1(typed);
        const ScreenOutcome uo = u.update();
        EXPECT_FALSE(uo.ok);
        ASSERT_FALSE(uo.messages.isEmpty());
        EXPECT_TRUE(uo.messages[0].startsWith("Please enter the currency conversion multiplier."))
            << uo.messages[0].toStdString();
        EXPECT_DOUBLE_EQ(shop.item(1, "rz1", {"MATPRICE"}).value("MATPRICE").toDouble(), 16.0);
    }
}

TEST_F(ListScreensTest, TheUpdateScreenChecksItsSupplierOnlyForNewItems)
{
    shop.addItem(1, "A1", {{"MATPRICE", 1.0}});
    PriceUpdateModel m(shop.folder());
    m.iCoyCode = 1;
    m.activate();
    EXPECT_EQ(m.caption, "Update price lists from selected supplier for:  Corner Shop");
    EXPECT_EQ(m.label, "No file selected.");
    EXPECT_EQ(m.entries().size(), 13);
    m.setCreateNewItems(true);
    EXPECT_TRUE(m.panels.supplierControls);
    EXPECT_EQ(m.suppCode, "ACME");   // the company's first supplier
    EXPECT_EQ(m.supplierLabel, "Acme Wholesale");
    // Switching on new items filled in ACME, so the code has to be emptied to reach the refusal.
    m.setSupplierCode("");
    m.fileChosen(shop.writeFile("pl.txt", "x\r\n"));
    ScreenOutcome o = m.update();
    EXPECT_EQ(o.messages, QStringList({"Please select a supplier."}));
    m.setCreateNewItems(false);
    // With new items off, the empty supplier code no longer blocks the update.
    EXPECT_TRUE(m.bCanCont);

    m.chooseEntry(kUpdateBrindle);
    EXPECT_TRUE(m.panels.stockLevels);
    EXPECT_TRUE(m.panels.addGst);
    m.includeStockLevels = true;
    // Standard layout: 4.5 is the sixth field and ends up in MATPRICE, 9 is the ninth and ends up
    // in NOITEMS. The lower-case a1 updates the existing item A1.
    m.fileChosen(inventoryFile("a1,,\"x\",S,EA,4.5,1,1,9,1\r\n", false));
    o = m.update();
    ASSERT_TRUE(o.ok) << o.messages.size() << " " << qPrintable(o.messages.join("|"));
    EXPECT_TRUE(o.messages[0].startsWith("Price list update completed.")) << o.messages[0].toStdString();
    EXPECT_TRUE(o.messages[0].contains("updated: 1"));
    const QVariantMap a1 = shop.item(1, "A1", {"MATPRICE", "NOITEMS"});
    EXPECT_DOUBLE_EQ(a1["MATPRICE"].toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(a1["NOITEMS"].toDouble(), 9);
    EXPECT_FALSE(m.updateEnabled());

    // Choosing another source hides the Brindle options.
    m.chooseEntry(kPlacemakers);
    EXPECT_FALSE(m.panels.addGst);
    EXPECT_FALSE(m.panels.stockLevels);
}

TEST_F(ListScreensTest, TheGstTickAppliesWhileItsBoxIsHiddenByAnotherSource)
{
    brindle::testing::CodePriceReader reader;
    // Registers a pointer to a local object, so it must be taken out again before reader is
    // destroyed.
    setListReader(ListSource::Placemakers, &reader);
    // A shared_ptr calls its deleter even when it holds null, which makes this a scope guard.
    // Being declared after reader, it is destroyed first, and it also runs when an ASSERT leaves
    // the test early.
    const std::shared_ptr<void> unset(nullptr, [](void*) { setListReader(ListSource::Placemakers, nullptr); });
    shop.addItem(1, "A1", {{"STOCKCODE", "A1-PL"}, {"MATPRICE", 1.0}});
    PriceUpdateModel m(shop.folder());
    m.iCoyCode = 1;
    m.activate();
    ASSERT_TRUE(m.panels.addGst);   // shown on activation, Placemakers chosen
    m.bAddGST = true;
    m.fileChosen(shop.writeFile("pl.txt", "A1,10.00\r\n"));
    ScreenOutcome o = m.update();
    EXPECT_TRUE(o.ok) << o.messages.join("|").toStdString();
    // Company 1 has a GST rate of 15, so 10.00 becomes 10.00 x 1.15 = 11.5. The second run below
    // gives 20.00 x 1.15 = 23 in the same way.
    EXPECT_DOUBLE_EQ(shop.item(1, "A1", {"MATPRICE"})["MATPRICE"].toDouble(), 11.5);

    // Choosing the entry hides the box; its tick stays and still counts.
    m.chooseEntry(kPlacemakers);
    EXPECT_FALSE(m.panels.addGst);
    EXPECT_TRUE(m.bAddGST);
    m.fileChosen(shop.writeFile("pl.txt", "A1,20.00\r\n"));
    o = m.update();
    EXPECT_TRUE(o.ok);
    EXPECT_DOUBLE_EQ(shop.item(1, "A1", {"MATPRICE"})["MATPRICE"].toDouble(), 23);
    // The box shows again, ticked, with the source that shows it.
    m.chooseEntry(kUpdateBrindle);
    EXPECT_TRUE(m.panels.addGst);
    EXPECT_TRUE(m.bAddGST);

    // GST not enabled for the company: the rate is 0.
    shop.addItem(2, "B1", {{"STOCKCODE", "B1-PL"}, {"MATPRICE", 1.0}});
    PriceUpdateModel two(shop.folder());
    two.iCoyCode = 2;
    two.activate();
    // The tick is on, yet 10.00 stays 10 because company 2 works with a rate of 0.
    two.bAddGST = true;
    two.fileChosen(shop.writeFile("pl2.txt", "B1,10.00\r\n"));
    EXPECT_TRUE(two.update().ok);
    EXPECT_DOUBLE_EQ(shop.item(2, "B1", {"MATPRICE"})["MATPRICE"].toDouble(), 10);
}

TEST_F(ListScreensTest, ARowThatFailsTheUpdateIsNamedWithTheSourcesMessage)
{
    PriceUpdateModel m(shop.folder());
    m.iCoyCode = 1;
    m.activate();
    m.chooseEntry(kUpdateBrindle);
    m.fileChosen(inventoryFile("A1,,\"x\",S,EA,cheap,1,1,9,1\r\n", false));
    const ScreenOutcome o = m.update();
    EXPECT_FALSE(o.ok);
    ASSERT_EQ(o.messages.size(), 2);
    EXPECT_TRUE(o.messages[0].startsWith("Updating of Brindle's stock file failed.\nYWInventory.csv, line 2:"))
        << o.messages[0].toStdString();
    EXPECT_EQ(o.messages[1], "Price list update failed. Make sure you have the correct list.");
}

TEST_F(ListScreensTest, LoadFromFileOpensOnlyForACompanyWithoutItems)
{
    // An item of company 2 must not block company 1. nullopt means the load screen may open;
    // otherwise the result holds the text to show.
    shop.addItem(2, "OTHER");
    EXPECT_EQ(loadFromFileRefusal(shop.folder(), 1), std::nullopt);
    shop.addItem(1, "MINE");
    EXPECT_EQ(loadFromFileRefusal(shop.folder(), 1),
              "You may not load from a text file.  There are already stock items.  Use 'Update from file' to update.");
}

TEST_F(ListScreensTest, CompletedRunsAreReportedWhenAScreenOpens)
{
    // With no completed runs the message is empty, so there is nothing to report when the screen
    // opens.
    EXPECT_TRUE(completedRunsMessage({}).isEmpty());
    RunReport r;
    r.kind = RunKind::Load;
    r.fileName = "YWInventory.csv";
    r.ok = true;
    r.written = 3;
    EXPECT_TRUE(completedRunsMessage({r}).startsWith("The load of YWInventory.csv that was cut short has been completed."));
}

} // namespace list_screens_test
