// The item facts the docket's pricing keeps (pos/DocketItemFacts.h) are
// never used stale: a set's price changed in the price table while a
// docket was away (held and released here, or released, sold on and held
// again by another lane, a process of its own), or while it is open and
// the item is keyed again, is the price the entries keyed after it are
// charged; a line keyed before it keeps the set price it was rung up at.
#include "data/LaneProcesses.h"
#include "holding_lane.h"
#include "pos/Refunds.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace docket_item_facts_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// The set price of set 7 (SETA and SETB), as the back office changes it.
void setSetPrice(const QString& dataDir, double price)
{
    data::Table t;
    t.open(dataDir, QStringLiteral("rizavaspl.DBF"));
    for (t.first(); !t.eof(); t.next())
        if (t.field("AUTOORDER").asInteger() == 1)
            t.editRow([price](data::Table& row) { row.field("PRICE1").setFloat(price); });
}

std::map<QString, double> amounts(const std::vector<DocketLine>& lines)
{
    std::map<QString, double> out;
    for (const DocketLine& l : lines)
        out[l.matCode] += l.netPrice;
    return out;
}

} // namespace

// Fault it guards: the facts read for a docket served after the set price
// changed, so an entry keyed after the change was charged the old set
// price.  The line keyed before the change keeps the price it was rung up
// at, as it keeps its price of the day.
TEST(DocketItemFacts, ASetPriceChangedWhileTheDocketWasAwayIsTheOneChargedAfter)
{
    struct Road {
        const char* name;
        const char* units;   // the SETA units sold first: 2 make a whole set
        bool held;           // the docket is held once SETA is sold
        // Runs once the set price has gone from 1.50 to 1.20; ends with the
        // docket in hand on lane a.
        std::function<bool(FixtureShop&, HoldingLane&, double docket)> road;
        std::map<QString, double> lines;   // the docket's amounts after
    };
    const std::vector<Road> roads = {
        {"held, then released and sold on here", "2", true,
         [](FixtureShop&, HoldingLane& a, double docket) { return a.release(docket) && a.sell("PLAIN"); },
         {{"SETA", 3.00}, {"PLAIN", 2.50}}},
        {"held, released, sold on and held again by another lane, then released here", "1", true,
         [](FixtureShop& shop, HoldingLane& a, double docket) {
             const std::string other = inAnotherLane([&] {
                 HoldingLane b(shop);
                 if (!b.release(docket) || !b.sell("SETB") || !b.life->HoldSale())
                     _exit(1);
             });
             return other == "done" && a.release(docket) && a.sell("PLAIN");
         },
         {{"SETA", 1.50}, {"SETB", 1.20}, {"PLAIN", 2.50}}},
        {"open throughout, the item keyed again", "1", false,
         [](FixtureShop&, HoldingLane& a, double) { return a.sell("SETA"); },
         {{"SETA", 1.50 + 1.20}}},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        FixtureShop shop;
        HoldingLane a(shop);
        ASSERT_TRUE(a.sell("SETA", r.units));   // its set price read as 1.50
        const double docket = a.counter->dCurrSlipNo;
        if (r.held)
            ASSERT_TRUE(a.life->HoldSale());
        setSetPrice(shop.dataDir, 1.20);
        ASSERT_TRUE(r.road(shop, a, docket));
        const std::map<QString, double> lines = amounts(a.counter->records().lines(docket));
        ASSERT_EQ(lines.size(), r.lines.size());
        double total = 0;
        for (const auto& [code, amount] : r.lines) {
            ASSERT_TRUE(lines.count(code)) << code.toStdString();
            EXPECT_NEAR(lines.at(code), amount, 0.001) << code.toStdString();
            total += amount;
        }
        EXPECT_NEAR(a.counter->records().header(docket)->netAmt, total, 0.001);
    }
}

// Fault it guards: a refund of one set member read that member's price-table
// row afresh and kept the other member's earlier read, so the set's lines
// were charged from two reads of the set price, and holding and releasing
// the docket priced it again from another.  The lines keep the set price
// they were rung up at (1.50), whatever the refund read, held or not.
TEST(DocketItemFacts, ARefundOfOneSetMemberLeavesTheSetAtThePriceItWasRungUpAt)
{
    FixtureShop shop;
    HoldingLane a(shop);
    ASSERT_TRUE(a.sell("SETA", "2"));
    ASSERT_TRUE(a.sell("SETB", "2"));   // two whole sets at 1.50
    const double docket = a.counter->dCurrSlipNo;
    setSetPrice(shop.dataDir, 1.20);
    CounterRefunds(*a.counter).RefundCredit();
    ASSERT_TRUE(a.counter->bRefund);
    ASSERT_TRUE(a.sell("SETA", "1"));
    if (a.counter->bRefund)
        CounterRefunds(*a.counter).RefundCredit();

    // Two sets at 1.50 each; the unit returned leaves one whole set and one
    // unit at its own 2.00: 5.00 kept, 1.00 given back.
    const auto expectDocket = [&](const char* when) {
        SCOPED_TRACE(when);
        double setb = 0, setaSold = 0, setaBack = 0;
        for (const DocketLine& l : a.counter->records().lines(docket))
            (l.matCode.trimmed() == "SETB" ? setb : lineIsReturn(l) ? setaBack : setaSold) += l.netPrice;
        EXPECT_NEAR(setaSold, 3.00, 0.001);
        EXPECT_NEAR(setb, 3.00, 0.001);
        EXPECT_NEAR(setaBack, -1.00, 0.001);
        EXPECT_NEAR(a.counter->records().header(docket)->netAmt, 5.00, 0.001);
    };
    expectDocket("after the refund");
    ASSERT_TRUE(a.life->HoldSale());
    ASSERT_TRUE(a.release(docket));
    expectDocket("held and released");
}

} // namespace docket_item_facts_test
