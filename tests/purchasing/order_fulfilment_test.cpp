// Receiving an order: "Fullfilled", the "Selected" dialog with "All", the
// batch dialog, and deleting lines and orders with their stock reversed.
#include "data/Table.h"
#include "order_shop_fixture.h"
#include "purchasing/OrderFulfilment.h"

#include <gtest/gtest.h>

namespace order_fulfilment_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::OrderShop;
using platform::Answer;

// The fixture's addLine writes only the line and its amount and leaves the item's counters alone,
// so the item still starts at 3 on hand and 2 on order although 4 of the 10 are marked provided.
// The run must therefore add 10 - 4 = 6, giving 3 + 6 = 9 on hand, while 2 - 6 on order is cut off
// at 0.
TEST(Fullfilled, ReceivesWhatIsOutstandingAndClosesTheOrder)
{
    OrderShop s;   // WIDGET: 3 on hand, 2 on order
    s.addLine("WIDGET", 10, 4, 20);
    OrderPosting posting(s.ctx);
    // The answer is queued before the call, because fulfilWholeOrder asks its question while it
    // runs.
    s.shop.dialogs.answer(Answer::Yes, FulfilmentText::Confirm);
    ASSERT_TRUE(fulfilWholeOrder(posting));
    // Regression: the whole 10 was received again (13 on hand, -8 on order).
    EXPECT_EQ(s.stock("WIDGET"), 9.0) << "6 more";
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 0.0) << "on order stops at 0";
    EXPECT_EQ(s.lines()[0].ordProv, 10.0);
    EXPECT_TRUE(s.storedOrder()->closed());
    EXPECT_TRUE(s.storedOrder()->placed());
    EXPECT_EQ(s.shop.dialogs.beeps(), 1);
}

TEST(Fullfilled, NoMeansNothingIsReceived)
{
    OrderShop s;
    s.addLine("WIDGET", 10, 0, 20);
    OrderPosting posting(s.ctx);
    s.shop.dialogs.answer(Answer::No, FulfilmentText::Confirm);
    EXPECT_FALSE(fulfilWholeOrder(posting));
    EXPECT_EQ(s.stock("WIDGET"), 3.0);
    EXPECT_FALSE(s.storedOrder()->closed());
}

// Lines are received in the order they were added, and each one is finished before the next
// begins. A stop halfway thus leaves WIDGET received, GHOST untouched and kiwi not reached, and
// the provided count on each line is what lets a second run carry on from there.
TEST(Fullfilled, ARunStoppedByAMissingItemIsRepeatedWithoutCountingTwice)
{
    OrderShop s;
    s.addLine("WIDGET", 10, 4, 20);
    s.addLine("GHOST", 5, 0, 5);
    s.addLine("kiwi", 3, 0, 3);
    OrderPosting posting(s.ctx);
    const FulfilmentOutcome first = posting.fulfilOrder();
    EXPECT_FALSE(first.ok);
    EXPECT_TRUE(first.failure.contains("GHOST"));
    EXPECT_EQ(first.linesReceived, 1);
    EXPECT_EQ(s.stock("WIDGET"), 9.0);
    EXPECT_EQ(s.lines()[1].ordProv, 0.0) << "the line of the missing item is left as it was";
    EXPECT_EQ(s.stock("kiwi"), 1.0) << "the run stopped there";
    EXPECT_FALSE(s.storedOrder()->closed());

    // With GHOST on file the repeat can pass the line that stopped it. WIDGET has 10 - 10 = 0
    // outstanding and is not counted, so linesReceived is 2: GHOST goes from 0 to 5 and kiwi from
    // 1 to 4.
    s.shop.item(1, "GHOST", "Found again", "FRUIT", 0, 1.0, {{"SUPPCODE", "ACME"}});
    const FulfilmentOutcome second = posting.fulfilOrder();
    EXPECT_TRUE(second.ok) << second.failure.toStdString();
    EXPECT_EQ(second.linesReceived, 2);
    EXPECT_EQ(s.stock("WIDGET"), 9.0) << "received once";
    EXPECT_EQ(s.stock("GHOST"), 5.0);
    EXPECT_EQ(s.stock("kiwi"), 4.0);
    EXPECT_TRUE(s.storedOrder()->closed());
}

// The line and the item have to move together. If the line were marked provided while the item
// could not be written, the retry would find nothing outstanding and the 10 units would never
// reach stock.
TEST(Fullfilled, AnItemHeldByAnotherLaneStopsTheRunAndKeepsTheLine)
{
    OrderShop s;
    s.addLine("WIDGET", 10, 0, 20);
    brindle::testing::ItemHeldElsewhere held(s.shop.dataDir(), "WIDGET-1");
    OrderPosting posting(s.ctx);
    // A short wait makes the blocked run give up quickly instead of holding up the test.
    posting.setLockWait(50);
    EXPECT_FALSE(posting.fulfilOrder().ok);
    // The hold must end before the second fulfilOrder, which then receives the full 10 and brings
    // on hand from 3 to 13.
    EXPECT_EQ(held.release(), "done");
    EXPECT_EQ(s.lines()[0].ordProv, 0.0);
    EXPECT_EQ(s.stock("WIDGET"), 3.0);
    EXPECT_TRUE(posting.fulfilOrder().ok);
    EXPECT_EQ(s.stock("WIDGET"), 13.0);
}

// The number typed is the line's new total, not an amount to add. Going from 4 to 6 moves 2 units:
// on hand 3 + 2 = 5, and on order 5 - 2 = 3, or 0 when there was nothing on order to take from.
TEST(SelectedFulfilment, ProvidedFourToSixMovesTheItemByTwo)
{
    struct Case {
        const char* what;
        double onOrder;
        double onHandAfter, onOrderAfter;
    };
    for (const Case& c : {Case{"with stock on order", 5, 5, 3}, Case{"nothing on order", 0, 5, 0}}) {
        OrderShop s;
        // On order is set straight on the item's row, and posted before the dialog is used, so
        // that each case starts from a known count.
        data::Table t;
        t.open(s.shop.dataDir(), "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {"WIDGET-1"}));
        t.edit();
        t.field("ITEMSTOCK").setFloat(c.onOrder);
        t.post();
        s.addLine("WIDGET", 10, 4, 20);
        OrderFullEntry e(s.ctx);
        e.FormActivate();
        EXPECT_EQ(e.caption(), "Processing order fulfillment for order: 7");
        ASSERT_EQ(e.lines.size(), 1u);
        ASSERT_TRUE(e.postProvided(0, "6")) << c.what;
        EXPECT_EQ(s.stock("WIDGET"), c.onHandAfter) << c.what;
        EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), c.onOrderAfter) << c.what;
        EXPECT_EQ(s.lines()[0].ordProv, 6.0);
        ASSERT_TRUE(e.postProvided(0, "6")) << "posting the same number again moves nothing";
        EXPECT_EQ(s.stock("WIDGET"), c.onHandAfter);
        // Text that is not a number is refused before anything is written, so the line keeps its
        // 6.
        EXPECT_FALSE(e.postProvided(0, "six"));
        EXPECT_EQ(s.lines()[0].ordProv, 6.0);
        EXPECT_FALSE(s.storedOrder()->closed()) << "the header is left alone";
    }
}

// Regression: "All" counted the whole number ordered as new, whatever had
// been provided before.
TEST(SelectedFulfilment, AllCountsOnlyWhatTheLineHadNotReceived)
{
    OrderShop s;
    s.addLine("WIDGET", 10, 4, 20);
    OrderFullEntry e(s.ctx);
    e.FormActivate();
    ASSERT_TRUE(e.all(0));
    EXPECT_EQ(s.stock("WIDGET"), 9.0);
    EXPECT_EQ(s.lines()[0].ordProv, 10.0);
    // A second press finds 10 - 10 = 0 outstanding, so on hand stays at 9.
    ASSERT_TRUE(e.all(0));
    EXPECT_EQ(s.stock("WIDGET"), 9.0);
}

TEST(OrderBatch, NewBatchStartsTodayAndExpiresInThirtyDays)
{
    OrderShop s;
    const OrderLine line = s.addLine("WIDGET", 10, 0, 20);
    OrderBatchEntry b(s.ctx, line, QDate(2024, 3, 10));
    b.FormActivate();
    EXPECT_EQ(b.caption(), "Batch details for item: widget");
    EXPECT_FALSE(b.saveEnabled);
    EXPECT_EQ(b.manDate, QDate(2024, 3, 10));
    // Thirty days from 10 March are 21 days to the end of the month and 9 in April.
    EXPECT_EQ(b.expDate, QDate(2024, 4, 9));
    // Any change to the box enables saving, even to blanks; it is save() that turns a blank batch
    // down and keeps the dialog open.
    b.batchChanged("  ");
    EXPECT_TRUE(b.saveEnabled);
    EXPECT_EQ(b.save(), OrderBatchEntry::Stay);
    EXPECT_EQ(s.shop.dialogs.texts().last(), FulfilmentText::NoBatch);
    EXPECT_EQ(s.shop.dialogs.beeps(), 2);
    // The trailing space is there to show that the batch is stored trimmed.
    b.batchChanged("LOT-9 ");
    ASSERT_EQ(b.save(), OrderBatchEntry::Saved);
    const OrderLine stored = s.lines()[0];
    EXPECT_EQ(stored.batchId, "LOT-9");
    EXPECT_EQ(stored.expDate, QDate(2024, 4, 9));

    // Reopened with a later day, the dialog shows the dates stored on the line; the day passed in
    // serves only a line without a batch.
    OrderBatchEntry again(s.ctx, stored, QDate(2024, 5, 1));
    again.FormActivate();
    EXPECT_EQ(again.batchId, "LOT-9");
    EXPECT_EQ(again.manDate, QDate(2024, 3, 10));
    again.batchChanged("");
    EXPECT_EQ(again.save(), OrderBatchEntry::Close) << "a line with a batch closes without writing";
    EXPECT_EQ(s.lines()[0].batchId, "LOT-9");
}

// Deleting takes units - provided off on order and never touches on hand. With 10 ordered, 4
// received and 8 on order, 8 - 6 = 2 remain; with 4 on order and 10 outstanding the count stops at
// 0. A return of -2 works the other way and adds 2, so -2 becomes 0 and 0 becomes 2.
TEST(LineDeletion, TakesBackWhatTheLineLeftOnTheItem)
{
    // Regression: the whole number ordered came off on order (4 received of
    // 10 still took 10, other orders' share with it), and a return line
    // moved stock on hand.
    struct Case {
        const char* what;
        double units, provided;
        double onHand, onOrder;             // the item before
        double onHandAfter, onOrderAfter;
    };
    const Case cases[] = {
        {"10 ordered with 4 on order", 10, 0, 3, 4, 3, 0},
        {"10 ordered, 4 received, 8 on order", 10, 4, 3, 8, 3, 2},
        {"-2 units with 5 on hand, -2 on order", -2, 0, 5, -2, 5, 0},
        {"-2 units with -1 on hand", -2, 0, -1, 0, -1, 2},
    };
    for (const Case& c : cases) {
        OrderShop s;
        data::Table t;
        t.open(s.shop.dataDir(), "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {"WIDGET-1"}));
        t.edit();
        t.field("NOITEMS").setFloat(c.onHand);
        t.field("ITEMSTOCK").setFloat(c.onOrder);
        t.post();
        // A second line stays on the order, so the checks below can tell that only the deleted
        // line and its amount went: one line and 4.00 are left.
        s.addLine("CHEESE", 1, 0, 4);
        const OrderLine line = s.addLine("9411", c.units, c.provided, c.units * 2);   // by its bar code
        OrderPosting posting(s.ctx);
        const PostingOutcome r = posting.deleteLine(line.recNo);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.failure.toStdString();
        EXPECT_EQ(s.stock("WIDGET"), c.onHandAfter) << c.what;
        EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), c.onOrderAfter) << c.what;
        EXPECT_EQ(s.lines().size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(s.storedOrder()->ordAmount, 4.0) << c.what;
    }
}

// Here saveLine moves the stock itself, unlike the fixture's addLine, so the whole round trip is
// checked. With 1 provided on saving, WIDGET goes to 4 on hand and 11 on order; raising provided
// to 4 makes that 7 and 8; deleting takes off the outstanding 6 and leaves 7 and 2.
TEST(LineDeletion, ALineSavedReceivedAndDeletedLeavesOnlyWhatCameIn)
{
    struct Case {
        const char* what;
        double ordered, providedOnSave, providedAfter;
        double onHandAfter, onOrderAfter;   // WIDGET starts at 3 on hand, 2 on order
    };
    const Case cases[] = {
        {"10 ordered, 4 received", 10, 0, 4, 7, 2},
        {"10 ordered, 1 on the line screen, 3 more", 10, 1, 4, 7, 2},
        {"never received", 10, 0, 0, 3, 2},
        {"return of 2, never sent", -2, 0, 0, 3, 2},
    };
    for (const Case& c : cases) {
        OrderShop s;
        OrderPosting posting(s.ctx);
        LineSave save;
        save.itemKey = "WIDGET-1";
        save.stockNo = "WIDGET";
        save.ordered = c.ordered;
        save.provided = c.providedOnSave;
        save.lineAmtCents = qint64(c.ordered * 200);
        const PostingOutcome added = posting.saveLine(save);
        ASSERT_TRUE(added.ok) << c.what << ": " << added.failure.toStdString();
        // Cases with nothing further received go straight from saving to deleting.
        if (c.providedAfter != c.providedOnSave) {
            ASSERT_TRUE(posting.setProvided(added.line.recNo, c.providedAfter).ok) << c.what;
        }
        const PostingOutcome r = posting.deleteLine(added.line.recNo);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.failure.toStdString();
        EXPECT_EQ(s.stock("WIDGET"), c.onHandAfter) << c.what;
        EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), c.onOrderAfter) << c.what;
        EXPECT_DOUBLE_EQ(s.storedOrder()->ordAmount, 0.0) << c.what;
    }
}

TEST(LineDeletion, RefusedOnAPlacedOrderAndKeptWhenTheItemCannotBeWritten)
{
    OrderShop s;
    const OrderLine line = s.addLine("WIDGET", 10, 0, 20);
    {
        data::Table t;
        t.open(s.shop.dataDir(), kOrderTable);
        ASSERT_TRUE(t.locate({"ORDCOYNO"}, {"7-1"}));
        t.edit();
        // SENT on the stored header is what marks the order as placed, and deleteLine refuses on
        // that alone, before the line or its stock is touched.
        t.field("SENT").setInteger(1);
        t.post();
    }
    OrderPosting posting(s.ctx);
    PostingOutcome r = posting.deleteLine(line.recNo);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, "Cannot delete line.  Order has been placed.");
    EXPECT_EQ(s.lines().size(), 1u);

    // Regression: a reversal that failed was dropped and the line deleted.
    OrderShop open;
    const OrderLine other = open.addLine("WIDGET", 10, 0, 20);
    // The second half uses a fresh shop whose order is not placed, so the held item is the only
    // thing that can stop the delete. Line and order amount must both survive, or the 10 units
    // would stay on order with no line to account for them.
    brindle::testing::ItemHeldElsewhere held(open.shop.dataDir(), "WIDGET-1");
    OrderPosting waiting(open.ctx);
    waiting.setLockWait(50);
    r = waiting.deleteLine(other.recNo);
    EXPECT_EQ(held.release(), "done");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(open.lines().size(), 1u);
    EXPECT_EQ(open.storedOrder()->ordAmount, 20.0);
}

// Each line is reversed by the same rule as a single delete: WIDGET goes from 2 - 2 to 0 on order,
// and kiwi from 0 to 1 because its -1 is taken away. The lines and the header must both be gone
// afterwards.
TEST(OrderDeletion, EveryLineIsReversedThenTheHeaderGoes)
{
    OrderShop s;   // WIDGET 2 on order
    s.addLine("WIDGET", 2, 0, 4);
    s.addLine("kiwi", -1, 0, -1);
    OrderPosting posting(s.ctx);
    const PostingOutcome r = posting.deleteOrder();
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 0.0);
    EXPECT_EQ(s.stock("kiwi"), 1.0) << "a return line leaves on hand as it was";
    EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 1.0) << "and gives back the -1 it put on order";
    EXPECT_TRUE(s.lines().empty());
    EXPECT_FALSE(s.storedOrder());
}

} // namespace order_fulfilment_test
