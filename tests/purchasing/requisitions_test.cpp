// Requisitions: numbers from the shared order counter, the header, and what
// each line write does to the item's stock on hand.
#include "data/Table.h"
#include "order_shop_fixture.h"
#include "purchasing/Requisitions.h"
#include "purchasing/StockControl.h"

#include <gtest/gtest.h>

namespace requisitions_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::PurchasingShop;

// A shop whose order counter for company 1 stands at 0, so the first number taken is REQ-1 unless
// it is in use already.
struct ReqShop {
    ReqShop() { shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSTKORD", 0.0}}); }
    double onHand(const QString& code) const { return shop.itemValue(1, code, "NOITEMS").toDouble(); }
    // Saves a header without lines and returns its number. It uses EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    QString add(Requisitions& reqs, bool drawDown, const QString& who = "Sam")
    {
        Requisition r;
        r.reqNo = reqs.takeNumber();
        r.whoFor = who;
        r.reason = "Staff room";
        r.reqDate = QDate(2024, 3, 10);
        r.drawDown = drawDown;
        // The true marks a new requisition; the tests pass false to change one that is stored.
        EXPECT_TRUE(reqs.saveHeader(r, true).ok);
        return r.reqNo;
    }
    PurchasingShop shop;
};

// A number the program picks skips those taken (another program's
// requisitions, a counter behind them).
TEST(Requisitions, ANumberTakenAlreadyIsSkipped)
{
    ReqShop s;
    // REQNOCOY is the number followed by the company, so REQ-1 of company 1 has the key "REQ-1-1".
    // The same number may exist once for each company.
    s.shop.data.insert("JXRequisition.DBF", {{"COYCODE", 1}, {"REQNO", "REQ-1"}, {"REQNOCOY", "REQ-1-1"}});
    s.shop.data.insert("JXRequisition.DBF", {{"COYCODE", 1}, {"REQNO", "REQ-2"}, {"REQNOCOY", "REQ-2-1"}});
    s.shop.data.insert("JXRequisition.DBF", {{"COYCODE", 2}, {"REQNO", "REQ-3"}, {"REQNOCOY", "REQ-3-2"}});
    Requisitions reqs(s.shop.dataDir(), 1);
    EXPECT_EQ(s.add(reqs, false), "REQ-3") << "another company's REQ-3 is not company 1's";
    // The counter began at 0 and was moved past the skipped numbers and the 3 just used. Asking
    // for the next number also uses it up.
    EXPECT_EQ(StockControlRecords(s.shop.dataDir(), 1).takeOrderNumber(), 4.0);
}

TEST(Requisitions, NumbersShareTheOrderCounter)
{
    ReqShop s;
    Requisitions reqs(s.shop.dataDir(), 1);
    EXPECT_EQ(reqs.takeNumber(), "REQ-1");   // a number taken and not saved stays used
    const QString no = s.add(reqs, false);
    EXPECT_EQ(no, "REQ-2");
    EXPECT_EQ(StockControlRecords(s.shop.dataDir(), 1).takeOrderNumber(), 3.0);
    const std::optional<Requisition> r = reqs.find("REQ-2");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->reqNoCoy, "REQ-2-1");
    EXPECT_EQ(r->whoFor, "Sam");
    EXPECT_FALSE(r->drawDown);
    // A copy of a stored requisition saved as new must fail on its key and leave a single record
    // behind.
    Requisition again = *r;
    EXPECT_FALSE(reqs.saveHeader(again, true).ok);   // the key is there already
    EXPECT_EQ(reqs.all().size(), 1u);
}

// The draw-down table: each step, with draw-down on and off, and APPLE's
// on hand afterwards (it starts at 10; BANANA at 4).
TEST(Requisitions, DrawDownFollowsEveryLineWrite)
{
    // Each pass has its own shop, so both start from the same stock. With draw-down off, the same
    // steps must leave the stock as it was.
    for (const bool drawDown : {true, false}) {
        SCOPED_TRACE(drawDown);
        ReqShop s;
        Requisitions reqs(s.shop.dataDir(), 1);
        const QString no = s.add(reqs, drawDown);
        // nullopt adds a line. The outcome gives back the stored line, whose record number the
        // later steps use to change and delete it.
        const RequisitionOutcome added = reqs.saveLine(no, std::nullopt, "APPLE", 5);
        ASSERT_TRUE(added.ok) << added.failure.toStdString();
        EXPECT_EQ(s.onHand("APPLE"), drawDown ? 5.0 : 10.0);
        // Only the difference moves: going from 5 to 3 returns 2 units, so APPLE goes from 5 to 7.
        ASSERT_TRUE(reqs.saveLine(no, added.line.recNo, "APPLE", 3).ok);
        EXPECT_EQ(s.onHand("APPLE"), drawDown ? 7.0 : 10.0);
        // The item changes: APPLE gets its 3 back, BANANA gives up 2.
        ASSERT_TRUE(reqs.saveLine(no, added.line.recNo, "BANANA", 2).ok);
        EXPECT_EQ(s.onHand("APPLE"), 10.0);
        EXPECT_EQ(s.onHand("BANANA"), drawDown ? 2.0 : 4.0);
        // Changing the item rewrote the same record, so there is still one line.
        ASSERT_EQ(reqs.lines(no).size(), 1u);
        EXPECT_EQ(reqs.lines(no)[0].matCode, "BANANA");
        ASSERT_TRUE(reqs.deleteLine(added.line.recNo).ok);
        EXPECT_EQ(s.onHand("BANANA"), 4.0);
        EXPECT_TRUE(reqs.lines(no).empty());
        EXPECT_FALSE(reqs.deleteLine(added.line.recNo).ok);   // deleted once only
        EXPECT_EQ(s.onHand("BANANA"), 4.0);
    }
}

TEST(Requisitions, UnknownItemIsRefusedAndFractionsAreKept)
{
    ReqShop s;
    Requisitions reqs(s.shop.dataDir(), 1);
    const QString no = s.add(reqs, true);
    RequisitionOutcome r = reqs.saveLine(no, std::nullopt, "NOSUCH", 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, RequisitionText::ItemNotFound);
    // The outcome of a good save carries the line as stored, with its requisition number filled
    // in.
    EXPECT_FALSE(reqs.saveLine(no, std::nullopt, "APPLE", 1).line.reqNo.isEmpty());
    // A negative quantity gives stock back: CHEESE goes from 6 to 7.5.
    EXPECT_TRUE(reqs.saveLine(no, std::nullopt, "CHEESE", -1.5).ok);
    EXPECT_EQ(s.onHand("CHEESE"), 7.5);
    // Company 2's APPLE is not company 1's.
    EXPECT_EQ(s.shop.itemValue(2, "APPLE", "NOITEMS").toDouble(), 7.0);
}

// The draw-down flag decides whether deleting a line returns its units. If it could be switched
// off with lines present, the 4 units taken here would never come back.
TEST(Requisitions, DrawDownCannotBeSwitchedWhileLinesExist)
{
    ReqShop s;
    Requisitions reqs(s.shop.dataDir(), 1);
    const QString no = s.add(reqs, true);
    Requisition r = *reqs.find(no);
    r.drawDown = false;
    r.reason = "Cleaning";
    EXPECT_TRUE(reqs.saveHeader(r, false).ok);   // no lines yet
    // Switched on again while there are still no lines, so that the line saved next really takes
    // stock.
    r.drawDown = true;
    ASSERT_TRUE(reqs.saveHeader(r, false).ok);
    ASSERT_TRUE(reqs.saveLine(no, std::nullopt, "APPLE", 4).ok);
    r.drawDown = false;
    const RequisitionOutcome refused = reqs.saveHeader(r, false);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.failure, RequisitionText::DrawDownLocked);
    // Read again from the table: the refused save left the stored flag as it was.
    EXPECT_TRUE(reqs.find(no)->drawDown);
    EXPECT_EQ(reqs.find(no)->reason, "Cleaning");
}

// While another holder has the item, adding, changing and deleting a line must each fail as a
// whole, with neither the line nor the stock altered.
TEST(Requisitions, ItemHeldElsewhereKeepsNeitherLineNorStockChange)
{
    ReqShop s;
    Requisitions reqs(s.shop.dataDir(), 1);
    const QString no = s.add(reqs, true);
    const RequisitionOutcome first = reqs.saveLine(no, std::nullopt, "APPLE", 2);
    ASSERT_TRUE(first.ok);
    {
        // The lock is on APPLE of company 1, by the item's key, which is its code followed by the
        // company.
        brindle::testing::ItemHeldElsewhere held(s.shop.dataDir(), "APPLE-1");
        // A short wait makes the three refusals come quickly.
        reqs.setLockWait(50);
        EXPECT_FALSE(reqs.saveLine(no, std::nullopt, "APPLE", 5).ok);
        EXPECT_FALSE(reqs.saveLine(no, first.line.recNo, "APPLE", 6).ok);
        EXPECT_FALSE(reqs.deleteLine(first.line.recNo).ok);
        EXPECT_EQ(held.release(), "done");
    }
    ASSERT_EQ(reqs.lines(no).size(), 1u);
    EXPECT_EQ(reqs.lines(no)[0].quantity, 2.0);
    // Still 10 less the first line's 2; none of the refused quantities was taken.
    EXPECT_EQ(s.onHand("APPLE"), 8.0);
    // Retried once the lock is gone, the delete gives back exactly once.
    EXPECT_TRUE(reqs.deleteLine(first.line.recNo).ok);
    EXPECT_EQ(s.onHand("APPLE"), 10.0);
}

TEST(Requisitions, DeletingARequisitionGivesBackEveryLine)
{
    ReqShop s;
    Requisitions reqs(s.shop.dataDir(), 1);
    const QString no = s.add(reqs, true);
    const QString other = s.add(reqs, true, "Alex Smith");
    // APPLE is on two lines, so giving back by item code once would fall short. With the other
    // requisition's unit, three are taken and 7 remain.
    for (const char* code : {"APPLE", "BANANA", "APPLE"})
        ASSERT_TRUE(reqs.saveLine(no, std::nullopt, code, 1).ok);
    ASSERT_TRUE(reqs.saveLine(other, std::nullopt, "APPLE", 1).ok);
    EXPECT_EQ(s.onHand("APPLE"), 7.0);
    ASSERT_TRUE(reqs.deleteRequisition(no).ok);
    EXPECT_FALSE(reqs.find(no));
    EXPECT_TRUE(reqs.lines(no).empty());
    EXPECT_EQ(reqs.lines(other).size(), 1u);
    // The two units of the deleted requisition are back, while the other one keeps its unit: 9,
    // not 10.
    EXPECT_EQ(s.onHand("APPLE"), 9.0);
    EXPECT_EQ(s.onHand("BANANA"), 4.0);
    EXPECT_EQ(reqs.deleteRequisition("REQ-99").failure, RequisitionText::NotDeleted);
    // The picker's search: any letter case, anywhere in the name.
    ASSERT_EQ(reqs.search("smi").size(), 1u);
    EXPECT_EQ(reqs.search("  SMI ")[0].reqNo, other);
    // An empty search finds every requisition, and only one is left after the delete.
    EXPECT_EQ(reqs.search("").size(), 1u);
}

// Two processes each make five requisitions for one APPLE, sharing the counter and the item's
// stock through the files. A lost update would show as a repeated number or as stock left over.
TEST(Requisitions, TwoLanesNumberAndDrawDownWithoutLosingAChange)
{
    ReqShop s;
    const QString dir = s.shop.dataDir();
    std::vector<pid_t> lanes;
    for (int lane = 0; lane < 2; ++lane)
        lanes.push_back(brindle::testing::startLane([dir] {
            // Opened inside the lane, so each process works with its own object and only the files
            // are shared.
            Requisitions reqs(dir, 1);
            for (int i = 0; i < 5; ++i) {
                Requisition r;
                r.reqNo = reqs.takeNumber();
                r.drawDown = true;
                r.reqDate = QDate(2024, 3, 10);
                // A refused save ends the lane with 1, so its result is no longer "done".
                if (!reqs.saveHeader(r, true).ok || !reqs.saveLine(r.reqNo, std::nullopt, "APPLE", 1).ok)
                    return 1;
            }
            return 0;
        }));
    for (pid_t lane : lanes)
        EXPECT_EQ(brindle::testing::laneResult(lane), "done");
    Requisitions reqs(dir, 1);
    QStringList numbers;
    for (const Requisition& r : reqs.all())
        numbers << r.reqNo;
    numbers.removeDuplicates();
    // Two lanes of five give ten different numbers; a number used twice would have been dropped
    // just above.
    EXPECT_EQ(numbers.size(), 10);
    // All ten units that APPLE starts with are taken.
    EXPECT_EQ(s.onHand("APPLE"), 0.0);
}

// Regression: a line another lane saved while the requisition was being
// deleted (its lines given back one by one) outlived it, with its units
// never given back.  Run many times: the other lane's save falls anywhere in
// the delete.
TEST(Requisitions, NoLaneAddsALineToARequisitionBeingDeleted)
{
    ReqShop s;
    const QString dir = s.shop.dataDir();
    Requisitions reqs(dir, 1);
    // Read once, before the loop: every run has to bring the stock back to this same figure, so
    // units lost in one run are noticed.
    const double before = s.onHand("APPLE");
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        const QString no = s.add(reqs, true);
        // Three lines each of BANANA and APPLE, so the delete has several steps for the other
        // lane's save to fall between.
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(reqs.saveLine(no, std::nullopt, i % 2 ? "APPLE" : "BANANA", 1).ok);
        brindle::testing::Signal ready, go;
        const pid_t lane = brindle::testing::startLane([&] {
            Requisitions theirs(dir, 1);
            // The lane reports that it is open and then waits, so its start-up time does not
            // decide the race. The save and the delete begin at about the same moment.
            ready.send();
            go.wait();
            theirs.saveLine(no, std::nullopt, "APPLE", 3);   // saved before the delete, or refused
            return 0;
        });
        ready.wait();
        go.send();
        const RequisitionOutcome out = reqs.deleteRequisition(no);
        // Waits for the lane to finish. Checked earlier, the lines and the stock could still be
        // changed by its save.
        EXPECT_EQ(brindle::testing::laneResult(lane), "done");
        ASSERT_TRUE(out.ok) << out.failure.toStdString();
        EXPECT_TRUE(reqs.lines(no).empty()) << "no line outlives its requisition";
        EXPECT_EQ(s.onHand("APPLE"), before) << "every unit taken is given back";
    }
}

} // namespace requisitions_test
