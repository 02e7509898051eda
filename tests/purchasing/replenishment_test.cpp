// Stock replenishment: which items are due, the new or reused order, the
// lines with their on-order change, and the order value after a run.
#include "data/Table.h"
#include "order_shop_fixture.h"
#include "purchasing/Replenishment.h"

#include <gtest/gtest.h>

namespace replenishment_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::PurchasingShop;

// ACME's rules:         on hand  min  max  buy   autoload active
//   LOW                 2        5    10   2.00  1        1      due
//   ATMIN               5        5    4    1.50  1        1      due (at the minimum)
//   NOMAX               1        5    0    1.00  1        1      never (no maximum)
//   MANUAL              0        5    10   1.00  0        1      never
//   GONE                0        5    10   1.00  1        0      never
//   PLENTY              9        5    10   1.00  1        1      not yet
// and BETA's BLOW, due, which an ACME run never touches.
struct RepShop {
    RepShop()
    {
        shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSTKORD", 40.0}});
        rule("LOW", 2, 5, 10, 2.00);
        rule("ATMIN", 5, 5, 4, 1.50);
        rule("NOMAX", 1, 5, 0, 1.00);
        rule("MANUAL", 0, 5, 10, 1.00, 0);
        rule("GONE", 0, 5, 10, 1.00, 1, 0);
        rule("PLENTY", 9, 5, 10, 1.00);
        rule("BLOW", 0, 5, 10, 1.00, 1, 1, "BETA");
    }
    void rule(const QString& code, double onHand, double min, double max, double buy, int autoLoad = 1,
              int active = 1, const QString& supp = "ACME")
    {
        shop.item(1, code, code.toLower(), "FRUIT", onHand, buy,
                  {{"SUPPCODE", supp}, {"ITEMWARN", min}, {"TOTAL_ORD", max}, {"AUTOLOAD", autoLoad},
                   {"MATACTIVE", active}, {"ITEMSTOCK", 1.0}});
    }
    double onOrder(const QString& code) const { return shop.itemValue(1, code, "ITEMSTOCK").toDouble(); }
    std::vector<OrderLine> lines(const QString& no) const { return SupplierOrders(shop.dataDir(), 1).lines(no + "-1"); }
    PurchasingShop shop;
    const QDate today{2024, 3, 10};
};

TEST(Replenishment, NewOrderTakesEveryDueItemAtItsMaximum)
{
    RepShop s;
    Replenishment rep(s.shop.dataDir(), 1);
    ASSERT_TRUE(rep.openOrders("ACME").empty());
    const ReplenishOutcome r = rep.run(" ACME ", {}, s.today);
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_TRUE(r.newOrder);
    EXPECT_EQ(r.orderNo, "41");
    EXPECT_EQ(r.linesWritten, 2);
    EXPECT_EQ(r.runTotal, 26.0);
    const std::vector<OrderLine> lines = s.lines("41");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].stockNo, "LOW");
    EXPECT_EQ(lines[0].lineUnits, 10.0);
    EXPECT_EQ(lines[0].unitChar, 2.0);
    EXPECT_EQ(lines[0].lineAmt, 20.0);
    EXPECT_EQ(lines[0].netAmt, 4.0);
    EXPECT_EQ(lines[0].ordNum, "41");
    EXPECT_EQ(lines[1].stockNo, "ATMIN");
    EXPECT_EQ(lines[1].lineAmt, 6.0);
    const std::optional<SupplierOrder> o = SupplierOrders(s.shop.dataDir(), 1).order("41-1");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->desc, ReplenishText::Description);
    EXPECT_EQ(o->ordSupNo, "41-ACME");
    EXPECT_EQ(o->ordDate, s.today);
    EXPECT_EQ(o->ordAmount, 26.0);
    EXPECT_EQ(s.onOrder("LOW"), 11.0);
    EXPECT_EQ(s.onOrder("ATMIN"), 5.0);
    for (const char* code : {"NOMAX", "MANUAL", "GONE", "PLENTY", "BLOW"})
        EXPECT_EQ(s.onOrder(code), 1.0) << code;
}

TEST(Replenishment, ACounterBehindTheOrdersTakesTheNextFreeNumber)
{
    // Regressions: the header was appended without the key check, so order
    // 41 was made a second time and the run's lines joined the first one;
    // then the run was refused ("The order number 41 is taken already.")
    // and went through only on a retry, one number per try.  A number the
    // program picks itself skips the numbers taken.
    RepShop s;
    for (const char* no : {"41", "42"}) {
        SupplierOrder taken;
        taken.coyCode = "1";
        taken.orderNo = no;
        taken.ordCoyNo = QString(no) + "-1";
        taken.suppCode = "BETA";
        taken.desc = "Placed by hand";
        SupplierOrders(s.shop.dataDir(), 1).appendOrder(taken);
    }
    Replenishment rep(s.shop.dataDir(), 1);
    const ReplenishOutcome r = rep.run("ACME", {}, s.today);
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_EQ(r.orderNo, "43");
    EXPECT_EQ(s.lines("43").size(), 2u);
    EXPECT_EQ(SupplierOrders(s.shop.dataDir(), 1).order("41-1")->desc, "Placed by hand");
    EXPECT_EQ(SupplierOrders(s.shop.dataDir(), 1).order("42-1")->desc, "Placed by hand");
    EXPECT_TRUE(s.lines("41").empty());
    EXPECT_EQ(s.onOrder("LOW"), 11.0);
    EXPECT_EQ(StockControlRecords(s.shop.dataDir(), 1).takeOrderNumber(), 44.0) << "the counter raised past it";
}

TEST(Replenishment, ItemsAlreadyOnAnOpenOrderAreNotOrderedAgain)
{
    RepShop s;
    Replenishment rep(s.shop.dataDir(), 1);
    ASSERT_TRUE(rep.run("ACME", {}, s.today).ok);
    EXPECT_TRUE(rep.dueItems("ACME").empty());
    const ReplenishOutcome again = rep.run("ACME", "41", s.today);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.linesWritten, 0);
    EXPECT_EQ(s.onOrder("LOW"), 11.0);
    EXPECT_EQ(s.lines("41").size(), 2u);
    // Closed, the order no longer holds them back.
    data::Table t;
    t.open(s.shop.dataDir(), kOrderTable);
    ASSERT_TRUE(t.locate({"ORDCOYNO"}, {"41-1"}));
    t.edit();
    t.field("STATUS").setInteger(1);
    t.post();
    EXPECT_EQ(rep.dueItems("ACME").size(), 2u);
}

TEST(Replenishment, ReusedOrderValueIsTheSumOfAllItsLines)
{
    RepShop s;
    SupplierOrder o;
    o.coyCode = "1";
    o.orderNo = "7";
    o.ordCoyNo = "7-1";
    o.suppCode = "ACME";
    o.ordAmount = 100;   // as shown: the lines decide
    SupplierOrders(s.shop.dataDir(), 1).appendOrder(o);
    OrderLine old;
    old.coyCode = 1;
    old.ordNoCoy = "7-1";
    old.ordNum = "7";
    old.stockNo = "PLENTY";
    old.lineUnits = 50;
    old.lineAmt = 100;
    SupplierOrders(s.shop.dataDir(), 1).appendLine(old);
    Replenishment rep(s.shop.dataDir(), 1);
    const ReplenishOutcome r = rep.run("ACME", "7", s.today);
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_FALSE(r.newOrder);
    EXPECT_EQ(r.orderAmount, 126.0);
    EXPECT_EQ(SupplierOrders(s.shop.dataDir(), 1).order("7-1")->ordAmount, 126.0);
    EXPECT_EQ(s.lines("7").size(), 3u);
    // An order of another supplier, or one not there, is refused untouched.
    EXPECT_FALSE(Replenishment(s.shop.dataDir(), 1).run("BETA", "7", s.today).ok);
    EXPECT_FALSE(Replenishment(s.shop.dataDir(), 1).run("BETA", "99", s.today).ok);
    EXPECT_EQ(s.onOrder("BLOW"), 1.0);
}

TEST(Replenishment, ItemHeldElsewhereStopsTheRunWithTheValueOfWhatWasWritten)
{
    RepShop s;
    Replenishment rep(s.shop.dataDir(), 1);
    rep.setLockWait(50);
    ReplenishOutcome r;
    {
        brindle::testing::ItemHeldElsewhere held(s.shop.dataDir(), "ATMIN-1");
        r = rep.run("ACME", {}, s.today);
        EXPECT_EQ(held.release(), "done");
    }
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.failure.isEmpty());
    EXPECT_EQ(r.orderNo, "41");
    EXPECT_EQ(r.linesWritten, 1);
    ASSERT_EQ(s.lines("41").size(), 1u);
    EXPECT_EQ(SupplierOrders(s.shop.dataDir(), 1).order("41-1")->ordAmount, 20.0);
    EXPECT_EQ(s.onOrder("ATMIN"), 1.0);
    // Run again into the same order, only what is missing is added.
    const ReplenishOutcome rest = rep.run("ACME", "41", s.today);
    ASSERT_TRUE(rest.ok);
    EXPECT_EQ(rest.linesWritten, 1);
    EXPECT_EQ(rest.orderAmount, 26.0);
    EXPECT_EQ(s.onOrder("ATMIN"), 5.0);
}

TEST(Replenishment, TwoLanesReplenishingTheSameSupplierOrderEachItemOnce)
{
    RepShop s;
    const QString dir = s.shop.dataDir();
    std::vector<pid_t> lanes;
    for (int lane = 0; lane < 2; ++lane)
        lanes.push_back(brindle::testing::startLane([dir] {
            return Replenishment(dir, 1).run("ACME", {}, QDate(2024, 3, 10)).ok ? 0 : 1;
        }));
    for (pid_t lane : lanes)
        EXPECT_EQ(brindle::testing::laneResult(lane), "done");
    // Each due item is ordered once, by one lane or the other.
    const QVariantList codes = s.shop.column("OrdDetail.dbf", "STOCKNO", 1);
    EXPECT_EQ(codes.count(QVariant("LOW")), 1);
    EXPECT_EQ(codes.count(QVariant("ATMIN")), 1);
    EXPECT_EQ(s.onOrder("LOW"), 11.0);
    EXPECT_EQ(s.onOrder("ATMIN"), 5.0);
}

} // namespace replenishment_test
