// Stock take: loading the work table, counting, and writing the counts to
// the items' stock on hand while other lanes sell.
#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "purchasing/StockTake.h"
#include "order_shop_fixture.h"

#include <gtest/gtest.h>

namespace stock_take_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::PurchasingShop;
using platform::Answer;

// Collects the codes in the order of the grid, so that one comparison checks both which items were
// taken and how they are sorted.
QStringList gridCodes(const StockTake& take)
{
    QStringList codes;
    for (int i = 0; i < take.rowCount(); ++i)
        codes << take.row(i).matCode;
    return codes;
}

// Each test gets a new shop and a stock take for company 1 that is not yet activated. Tests go
// through loaded() when they need rows, count items with count(), and then look at the grid, the
// table files and the dialogs' record. Because every test has its own data directory, changes to
// stock do not reach the next one.
struct StockTakeTest : ::testing::Test {
    // A stock take of every stocked item of company 1, loaded.
    StockTake& loaded()
    {
        // EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
        // value. After a failed load the test therefore runs on with whatever rows there are.
        EXPECT_TRUE(take.FormActivate());
        EXPECT_TRUE(take.load(StockTakeSelection::All, {}));
        // Drops the message of the successful load, so that tests can compare the whole record
        // with the messages of their own steps.
        shop.dialogs.clearRecord();
        return take;
    }
    // Another lane sells items as a sale posts them: on hand down, sold up.
    std::string sellInAnotherLane(const QString& matCodeCoy, double sold) const
    {
        // The sale runs in a process of its own, and the returned text tells how that process
        // ended: "done" when the work ran through. The directory is copied into the lambda.
        return brindle::testing::inAnotherLane([&, dir = shop.dataDir()] {
            data::Table t;
            t.open(dir, "Materials.DBF");
            // Item keys are the code, a dash and the company number, such as APPLE-1. When the
            // item is missing the lane exits at once, and the caller's comparison with "done" is
            // there to catch it.
            if (!t.locate({"MATCODECOY"}, {matCodeCoy}))
                _exit(1);
            t.edit();
            // The new figures are worked out from the record as it stands inside the edit, and
            // both fields are written by one post. Selling 2 of 10 apples gives 8 on hand and 2
            // more sold.
            t.field("NOITEMS").setFloat(t.field("NOITEMS").asFloat() - sold);
            t.field("ITEMSOLD").setFloat(t.field("ITEMSOLD").asFloat() + sold);
            t.post();
        });
    }
    // Leaves the counted row as the current one, which is why tests can read the result through
    // currentRow() right afterwards.
    void count(const QString& code, const QString& typed)
    {
        ASSERT_TRUE(take.locateCode(code)) << code.toStdString();
        ASSERT_TRUE(take.Edit());
        ASSERT_TRUE(take.Save(typed));
    }

    // The shop has to be declared before the take: members are built in this order, and the take
    // needs the shop's data directory. They are destroyed in reverse, so the directory outlasts
    // the take.
    PurchasingShop shop;
    StockTake take{shop.dataDir(), 1};
};

TEST_F(StockTakeTest, AllTakesPackageAndComboParentsButNotNonStockItems)
{
    ASSERT_TRUE(take.FormActivate());
    EXPECT_EQ(take.caption(), "Carrying out stock take for:  Corner Shop");
    // Activating the form loads nothing by itself while there are no work rows from before.
    EXPECT_TRUE(take.isEmpty());
    ASSERT_TRUE(take.load(StockTakeSelection::All, {}));
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"Stock take table was successfully created."});
    // HAMPER and COMBO1 are in although they are parents of other items, and SERVICE is out as a
    // non-stock item. The rows come sorted by code.
    EXPECT_EQ(gridCodes(take), (QStringList{"APPLE", "BANANA", "CHEESE", "COMBO1", "HAMPER", "MINUS"}));
    const StockTakeRow apple = take.row(0);
    EXPECT_EQ(apple.barCode, "9400001");
    EXPECT_EQ(apple.matDesc, "Apple box");
    EXPECT_EQ(apple.noItems, 10.0);
    // A fresh row starts with count 0, the same value as an item counted as 0. An update therefore
    // treats an uncounted item as having none left.
    EXPECT_EQ(apple.stkAmount, 0.0);
    EXPECT_EQ(apple.linkCode, "NO");
    EXPECT_EQ(apple.author, "Appl");
    // Row 5 is MINUS: negative stock is taken over as it is, not raised to 0.
    EXPECT_EQ(take.row(5).noItems, -2.0);
    EXPECT_EQ(shop.column("StkTake.DBF", "MATCODE", 2).size(), 0) << "the other company has no stock take";
}

TEST_F(StockTakeTest, ByLineTakesNeitherPackagesNorCombosNorNonStockItems)
{
    ASSERT_TRUE(take.FormActivate());
    // The blanks around the line code are trimmed before the search, so " FRUIT " finds the items
    // of FRUIT.
    ASSERT_TRUE(take.load(StockTakeSelection::ByLine, QStringLiteral(" FRUIT ")));
    EXPECT_EQ(gridCodes(take), (QStringList{"APPLE", "BANANA"}));
}

TEST_F(StockTakeTest, LoadsThatAreRefusedChangeNothing)
{
    // Each case names the exact messages and the number of beeps, because the two kinds of load
    // differ in both. Refused while counting, All gives two messages and two beeps, by line one
    // message and no beep.
    struct Case {
        const char* what;
        StockTakeSelection selection;
        const char* line;
        bool loadedBefore;
        QStringList messages;
        int beeps;
    };
    const Case cases[] = {
        {"All while counting", StockTakeSelection::All, "", true,
         {"Cannot update - complete the stock take process first or clear the table.",
          "Stock take table was not created."},
         2},
        {"by line while counting", StockTakeSelection::ByLine, "DELI", true,
         {"Cannot update - complete the stock take process or clear the table."}, 0},
        {"by line without a line", StockTakeSelection::ByLine, "  ", false, {"Stock take table was not created."}, 1},
        {"another company's line", StockTakeSelection::ByLine, "TOOLS", false, {"No stock items in this line."}, 1},
    };
    for (const Case& c : cases) {
        // Every case has its own shop, which hides nothing left over from the case before: no
        // rows, messages or beeps.
        PurchasingShop s;
        StockTake t(s.dataDir(), 1);
        ASSERT_TRUE(t.FormActivate());
        if (c.loadedBefore) {
            // The load leaves a row current, so Edit works without a search first. The saved 7 is
            // the count that a refused load must not lose.
            ASSERT_TRUE(t.load(StockTakeSelection::ByLine, "FRUIT"));
            ASSERT_TRUE(t.Edit());
            ASSERT_TRUE(t.Save("7"));
        }
        // Taken after the count and before the refused load. In the cases without an earlier load
        // the list is empty, and the comparison then proves that no row was added.
        const QVariantList before = s.column("StkTake.DBF", "STKAMOUNT");
        s.dialogs.clearRecord();
        EXPECT_FALSE(t.load(c.selection, QString::fromLatin1(c.line))) << c.what;
        EXPECT_EQ(s.dialogs.texts(), c.messages) << c.what;
        EXPECT_EQ(s.dialogs.beeps(), c.beeps) << c.what;
        EXPECT_EQ(s.column("StkTake.DBF", "STKAMOUNT"), before) << c.what << ": the counts stay";
    }

    // A company with no stocked item at all.
    PurchasingShop empty(false);
    StockTake none(empty.dataDir(), 1);
    ASSERT_TRUE(none.FormActivate());
    EXPECT_FALSE(none.load(StockTakeSelection::All, {}));
    EXPECT_EQ(empty.dialogs.texts(), (QStringList{"Could not update stock take table.  Something has gone wrong.",
                                                  "Stock take table was not created."}));
    EXPECT_EQ(empty.dialogs.beeps(), 2);
}

TEST_F(StockTakeTest, ACountReplacesTheLastOneAndZeroIsACount)
{
    loaded();
    count("CHEESE", "5");
    count("CHEESE", "3");
    EXPECT_EQ(take.row(take.currentRow()).stkAmount, 3.0) << "a count replaces, it is not added";
    // Blanks around the number are ignored, and 0 is stored like any other count instead of being
    // read as "nothing typed".
    count("CHEESE", " 0 ");
    EXPECT_EQ(take.row(take.currentRow()).stkAmount, 0.0) << "a wrong count can be corrected to 0";
    // Negative and fractional counts are accepted as typed.
    count("BANANA", "-1.5");
    EXPECT_EQ(take.row(take.currentRow()).stkAmount, -1.5);
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

TEST_F(StockTakeTest, SaveWithTheBoxUntouchedKeepsTheEarlierCount)
{
    loaded();
    count("APPLE", "8");
    ASSERT_TRUE(take.Edit());
    // The second argument says that the box was not touched. Read as a number, "00" would be 0 and
    // wipe out the 8, so the text is ignored; Save still succeeds and ends the editing.
    EXPECT_TRUE(take.Save("00", false));
    EXPECT_FALSE(take.editing());
    EXPECT_EQ(take.row(take.currentRow()).stkAmount, 8.0);
}

TEST_F(StockTakeTest, ACountThatIsNotANumberIsReportedAndEditingGoesOn)
{
    loaded();
    ASSERT_TRUE(take.locateCode("APPLE"));
    ASSERT_TRUE(take.Edit());
    // The second character is the letter O. The whole text must be a number: taking just the
    // leading digit would store a count of 1.
    EXPECT_FALSE(take.Save("1O"));
    // An empty box is refused too, so that it cannot pass for a count of 0.
    EXPECT_FALSE(take.Save(""));
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"\"1O\" is not a number.  Type the number counted.",
                                                 "\"\" is not a number.  Type the number counted."}));
    // A refused text keeps the row in editing, and the user can correct it. Cancel is the way out,
    // and it leaves the count at its old value.
    EXPECT_TRUE(take.editing());
    take.Cancel();
    EXPECT_FALSE(take.editing());
    EXPECT_EQ(take.row(take.currentRow()).stkAmount, 0.0);
}

TEST_F(StockTakeTest, EditWithoutRowsSaysSo)
{
    ASSERT_TRUE(take.FormActivate());
    // The form is active but nothing was loaded, so there is no current row to edit.
    EXPECT_FALSE(take.Edit());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"There are no records to edit."});
}

TEST_F(StockTakeTest, UpdateWritesTheCountsAndAnUncountedItemGetsZero)
{
    loaded();
    count("APPLE", "12");
    count("CHEESE", "6");   // equal to the stock: left as it is
    count("MINUS", "0");
    std::vector<StockTakeProgress> seen;
    // The answer has to be queued before UpdateStock asks. The text given with it is the question
    // that the update is expected to put.
    shop.dialogs.answer(Answer::Yes, "Are you sure? If stock level is zero that will be the new level.");
    ASSERT_TRUE(take.UpdateStock([&](const StockTakeProgress& p) { seen.push_back(p); }));
    EXPECT_EQ(shop.itemValue(1, "APPLE", "NOITEMS").toDouble(), 12.0);
    EXPECT_EQ(shop.itemValue(1, "CHEESE", "NOITEMS").toDouble(), 6.0);
    EXPECT_EQ(shop.itemValue(1, "MINUS", "NOITEMS").toDouble(), 0.0);
    // BANANA had 4 in stock and was left at its starting count of 0, so the update writes 0.
    // HAMPER goes the same way but had 0 already.
    EXPECT_EQ(shop.itemValue(1, "BANANA", "NOITEMS").toDouble(), 0.0) << "not counted: stock 0";
    EXPECT_EQ(shop.itemValue(1, "HAMPER", "NOITEMS").toDouble(), 0.0);
    EXPECT_EQ(shop.itemValue(1, "SERVICE", "NOITEMS").toDouble(), 9.0) << "non-stock items are not taken";
    EXPECT_EQ(shop.itemValue(2, "APPLE", "NOITEMS").toDouble(), 7.0) << "the other company's item";
    EXPECT_TRUE(take.isEmpty());
    EXPECT_TRUE(shop.column("StkTake.DBF", "MATCODE", 1).isEmpty()) << "the work rows are cleared";
    EXPECT_EQ(shop.dialogs.beeps(), 1);

    ASSERT_FALSE(seen.empty());
    // Finds the last report of one phase and checks on the way that its done count does not fall.
    // Phases are compared separately, since each counts its rows anew. For a phase that was not
    // reported the default value comes back, which the checks below would show.
    const auto last = [&](const QString& what) {
        StockTakeProgress at;
        for (const StockTakeProgress& p : seen)
            if (p.what == what) {
                EXPECT_GE(p.done, at.done) << "progress only moves on";
                at = p;
            }
        return at;
    };
    const StockTakeProgress updated = last("Updating stock");
    // All six work rows are passed, including CHEESE, whose count equals its stock.
    EXPECT_EQ(updated.done, 6);
    EXPECT_EQ(updated.total, 6);
    EXPECT_EQ(last("Clearing").done, 6);
}

TEST_F(StockTakeTest, UpdateRefusedWithoutRowsOrWhenTheAnswerIsNo)
{
    ASSERT_TRUE(take.FormActivate());
    // Without rows the update is refused before any question, so no answer is queued here.
    EXPECT_FALSE(take.UpdateStock());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"No stock take records exist. Nothing to update from."});
    EXPECT_EQ(shop.dialogs.beeps(), 1);

    // Activates the same take a second time, now with a load, and clears the message checked
    // above.
    loaded();
    count("APPLE", "12");
    shop.dialogs.answer(Answer::No, "Are you sure? If stock level is zero that will be the new level.");
    EXPECT_FALSE(take.UpdateStock());
    EXPECT_EQ(shop.itemValue(1, "APPLE", "NOITEMS").toDouble(), 10.0);
    // After a No the rows are all still there, and counting can go on from where it was.
    EXPECT_EQ(take.rowCount(), 6);
}

TEST_F(StockTakeTest, AnItemGoneSinceTheLoadIsSkippedAndListed)
{
    loaded();
    count("APPLE", "12");
    {
        // The block closes this table before the update starts, so that the deletion is finished
        // and the test's own handle is out of the way.
        data::Table t;
        t.open(shop.dataDir(), "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {"BANANA-1"}));
        t.deleteRecord();
    }
    shop.dialogs.answer(Answer::Yes);
    ASSERT_TRUE(take.UpdateStock());
    EXPECT_EQ(shop.itemValue(1, "APPLE", "NOITEMS").toDouble(), 12.0);
    // CHEESE comes after BANANA in the grid and was not counted. Its stock going from 6 to 0 shows
    // that the missing item did not end the run.
    EXPECT_EQ(shop.itemValue(1, "CHEESE", "NOITEMS").toDouble(), 0.0) << "the update went on after the gone item";
    EXPECT_EQ(shop.dialogs.texts().last(),
              "These counted items are no longer among the company's items; they were skipped:\nBANANA");
    // The work row of the missing item is cleared with the others; left behind, it would be
    // skipped and listed again at each update.
    EXPECT_TRUE(take.isEmpty());
}

TEST_F(StockTakeTest, ASaleOnAnotherLaneDuringTheCountIsListedAndItsWriteKept)
{
    loaded();
    count("APPLE", "9");
    // Another lane sells two apples while the count goes on.
    ASSERT_EQ(sellInAnotherLane("APPLE-1", 2), "done");

    // An item counts as moved when its stock now differs from the stock noted at the load, here 8
    // against 10. The count plays no part in that; it is just reported alongside.
    const std::vector<MovedItem> moved = take.movedItems();
    ASSERT_EQ(moved.size(), size_t(1));
    EXPECT_EQ(moved[0].matCode, "APPLE");
    EXPECT_EQ(moved[0].loaded, 10.0);
    EXPECT_EQ(moved[0].now, 8.0);
    EXPECT_EQ(moved[0].counted, 9.0);

    shop.dialogs.answer(Answer::Yes);
    ASSERT_TRUE(take.UpdateStock());
    ASSERT_FALSE(shop.dialogs.messages().empty());
    EXPECT_EQ(shop.dialogs.texts().first(),
              "The stock of these items changed since the stock take was loaded (sales on other lanes).  \"Update "
              "stock\" replaces the stock as it stands now by the count:\nAPPLE  Apple box: at the load 10.00, now "
              "8.00, counted 9.00")
        << "listed before the question";
    // The count replaces the stock as it stands: 9, not 9 less the 2 sold meanwhile. That is why
    // the moved items are listed before the user agrees.
    EXPECT_EQ(shop.itemValue(1, "APPLE", "NOITEMS").toDouble(), 9.0);
    // The update leaves the sold figure of the item alone, so the 2 from the other lane survive.
    EXPECT_EQ(shop.itemValue(1, "APPLE", "ITEMSOLD").toDouble(), 2.0) << "the sale's own write is kept";
}

TEST_F(StockTakeTest, AnUpdateStoppedPartWayAppliesEachCountOnceWhenRunAgain)
{
    // Regression: the second run wrote every count again, so an item sold
    // between the runs was set back to its count.
    loaded();
    count("APPLE", "12");
    count("MINUS", "4");
    QString heldCode;
    {
        // The item of the last work row is held by another lane: the run
        // stops there, after the rows before it were written.
        data::Table w;
        w.open(shop.dataDir(), "StkTake.DBF");
        // Walks the table in its own order and overwrites the code each time, so the last row of
        // company 1 is what remains. The order in the file decides here, not the order of the
        // grid.
        for (w.first(); !w.eof(); w.next())
            if (w.field("COYCODE").asInteger() == 1)
                heldCode = w.field("MATCODE").asString();
    }
    // APPLE has to be among the rows written before the stop, or the checks on it below would
    // prove nothing.
    ASSERT_NE(heldCode, "APPLE");
    {
        // The item stays locked by another lane until release() or the end of the block. Its
        // "done" confirms that the holder itself ran without trouble.
        brindle::testing::ItemHeldElsewhere held(shop.dataDir(), heldCode + "-1");
        // A short wait for the lock keeps the test quick; the update gives up on the held item
        // once it is over.
        take.setLockWait(50);
        shop.dialogs.answer(Answer::Yes);
        EXPECT_FALSE(take.UpdateStock());
        EXPECT_EQ(held.release(), "done");
    }
    EXPECT_EQ(shop.dialogs.texts().last(), "Inventory update did not complete successfully.");
    EXPECT_EQ(shop.itemValue(1, "APPLE", "NOITEMS").toDouble(), 12.0);
    // Rows whose counts were written have left the work table. The second run therefore starts
    // with the held item alone and cannot touch APPLE again.
    EXPECT_EQ(take.rowCount(), 1) << "only the held item's count waits";

    // Two apples sold on another lane between the runs.
    ASSERT_EQ(sellInAnotherLane("APPLE-1", 2), "done");

    shop.dialogs.answer(Answer::Yes);
    ASSERT_TRUE(take.UpdateStock());
    // 12 counted less 2 sold is 10. Writing the count a second time would bring back 12 and lose
    // the sale.
    EXPECT_EQ(shop.itemValue(1, "APPLE", "NOITEMS").toDouble(), 10.0) << "the sale between the runs stands";
    // MINUS was counted as 4. The other possible last rows were not counted, so they get 0.
    EXPECT_EQ(shop.itemValue(1, heldCode, "NOITEMS").toDouble(), heldCode == "MINUS" ? 4.0 : 0.0);
    EXPECT_TRUE(take.isEmpty());
}

// Regression: a lane stopped after a batch's counts were in the items but
// before its work rows went left the rows, and the next run wrote their
// counts again over the sales made since.
TEST_F(StockTakeTest, AnUpdateKilledBetweenItsCountsAndItsWorkRowsWritesNoCountTwice)
{
    loaded();
    count("APPLE", "12");
    count("CHEESE", "3");
    count("MINUS", "4");
    EXPECT_EQ(brindle::testing::inAnotherLane([&] {
                  // This lane does no load of its own: activating the form picks up the work rows
                  // that the test's take has counted. If that fails it returns early, and the
                  // outcome is then not the expected kill.
                  StockTake lane{shop.dataDir(), 1};
                  if (!lane.FormActivate())
                      return;
                  shop.dialogs.answer(Answer::Yes);
                  // The hook runs between writing the items and removing their work rows. SIGKILL
                  // cannot be caught, so no destructor or cleanup gets to run, as when a machine
                  // loses power at that moment.
                  StockTake::afterItemsWritten = [] { ::raise(SIGKILL); };
                  lane.UpdateStock();
              }),
              "killed by signal 9");
    EXPECT_EQ(shop.itemValue(1, "APPLE", "NOITEMS").toDouble(), 12.0) << "the killed run's counts are in";
    EXPECT_EQ(shop.itemValue(1, "CHEESE", "NOITEMS").toDouble(), 3.0);
    EXPECT_EQ(shop.column("StkTake.DBF", "MATCODE").size(), 6) << "the work rows stayed";

    // Two apples sold on another lane before the run is started again.
    ASSERT_EQ(sellInAnotherLane("APPLE-1", 2), "done");

    // The screen opened again.
    ASSERT_TRUE(take.FormActivate()) << shop.dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(take.isEmpty()) << "the killed run's rows are cleared as it is opened";
    EXPECT_EQ(shop.itemValue(1, "APPLE", "NOITEMS").toDouble(), 10.0) << "the sale since the count stands";
    EXPECT_EQ(shop.itemValue(1, "CHEESE", "NOITEMS").toDouble(), 3.0);
    EXPECT_EQ(shop.itemValue(1, "MINUS", "NOITEMS").toDouble(), 4.0);
    // With no rows left the update refuses, and the stock checked after it is unchanged.
    EXPECT_FALSE(take.UpdateStock()) << "nothing is left to update";
    EXPECT_EQ(shop.itemValue(1, "APPLE", "NOITEMS").toDouble(), 10.0);
}

TEST_F(StockTakeTest, ClearAsksFirst)
{
    loaded();
    // The question is put before anything is deleted, so a No leaves all six rows.
    shop.dialogs.answer(Answer::No, "Clearing the stock take table means you need to load it again. Proceed?");
    EXPECT_FALSE(take.ClearStockTake());
    EXPECT_EQ(take.rowCount(), 6);
    shop.dialogs.answer(Answer::Yes);
    EXPECT_TRUE(take.ClearStockTake());
    EXPECT_TRUE(take.isEmpty());
    // Read without a company, so the table must be empty altogether and not just for company 1.
    EXPECT_TRUE(shop.column("StkTake.DBF", "MATCODE").isEmpty());
    EXPECT_EQ(shop.itemValue(1, "APPLE", "NOITEMS").toDouble(), 10.0) << "clearing changes no stock";
}

TEST_F(StockTakeTest, SearchesFindBarCodesBeforeCodes)
{
    loaded();
    EXPECT_TRUE(take.searchCode("9400003"));
    EXPECT_EQ(take.row(take.currentRow()).matCode, "CHEESE");
    // Part of a code is enough, and upper and lower case are treated alike: "ban" finds BANANA.
    EXPECT_TRUE(take.searchCode("ban"));
    EXPECT_EQ(take.row(take.currentRow()).matCode, "BANANA") << "no bar code holds it: the codes are searched";
    EXPECT_TRUE(take.searchDescription("HAMP"));
    EXPECT_EQ(take.row(take.currentRow()).matCode, "HAMPER");
    // A blank search text finds nothing instead of matching every row. This and the failed search
    // after it leave the current row where it was, on HAMPER.
    EXPECT_FALSE(take.searchCode("   "));
    EXPECT_FALSE(take.searchDescription("nothing like it"));
    EXPECT_EQ(take.row(take.currentRow()).matCode, "HAMPER");
}

TEST_F(StockTakeTest, LoadShowsItsProgress)
{
    ASSERT_TRUE(take.FormActivate());
    std::vector<StockTakeProgress> seen;
    ASSERT_TRUE(take.load(StockTakeSelection::All, {}, [&](const StockTakeProgress& p) { seen.push_back(p); }));
    // At least a report at the start and one at the end are expected. How many come between is
    // left open, so that the reporting steps may change.
    ASSERT_GE(seen.size(), size_t(2));
    EXPECT_EQ(seen.front().done, 0);
    EXPECT_EQ(seen.back().what, "Loading");
    EXPECT_EQ(seen.back().done, 6);
    EXPECT_EQ(seen.back().total, 6);
}

TEST(StockLines, TheLoadingDialogsLineLabel)
{
    // The shop has no items here but still has its stock lines, so the lines do not depend on
    // items using them.
    PurchasingShop shop(false);
    const std::vector<StockLineChoice> lines = companyStockLines(shop.dataDir(), 1);
    ASSERT_EQ(lines.size(), size_t(2));
    EXPECT_EQ(lines[0].code, "DELI");
    EXPECT_EQ(stockLineLabel(lines, "FRUIT"), "Fresh fruit");
    // TOOLS is a line of the other company and counts as unknown here. An empty code gives an
    // empty label instead, so that a box not yet filled in shows no complaint.
    EXPECT_EQ(stockLineLabel(lines, "TOOLS"), "Stock line code not found.");
    EXPECT_EQ(stockLineLabel(lines, ""), "");
}

} // namespace stock_take_test
