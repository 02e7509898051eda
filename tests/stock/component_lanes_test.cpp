// Package components and set members written by two lanes at the same
// moment, each lane a process of its own: the package's running sums take
// both components, and one item linked by both lanes is stored once.
#include "stock/ComponentLists.h"
#include "stock/DiscountSets.h"

#include "data/LaneProcesses.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace component_lanes_test {

// Starts a lane that reports ready, waits for go and only then opens the list, so its setting up
// does not eat into the overlap. The signals are captured by reference because the test waits on
// and sends through the same ones.
pid_t componentLane(const QString& dir, const QString& code, Signal& ready, Signal& go)
{
    return startLane([=, &ready, &go] {
        ready.send();
        go.wait();
        ComponentList list(dir, 1, QStringLiteral("HAMPER"), ComponentScreen::Package);
        // The first save that does not succeed ends the lane with 1, so the result "done" stands
        // for five stored components.
        for (int i = 0; i < 5; ++i)
            if (!list.save({code, code, QStringLiteral("1"), QStringLiteral("1.00"), QStringLiteral("2.00")},
                           std::nullopt)
                     .ok())
                return 1;
        return 0;
    });
}

pid_t linkingLane(const QString& dir, int bucket, Signal& ready, Signal& go)
{
    return startLane([=, &ready, &go] {
        ready.send();
        go.wait();
        // The value 50 sets a refused link apart from a lane that fails in another way.
        return DiscountSets(dir, 1).link(bucket, QStringLiteral("APPLE")).ok() ? 0 : 50;
    });
}

TEST(ComponentLanes, TwoLanesAddingComponentsKeepThePackageSum)
{
    StockShop shop;   // HAMPER: 20.00 retail, no trade price
    Signal readyA, readyB, goA, goB;
    const pid_t a = componentLane(shop.dataDir(), "APPLE", readyA, goA);
    const pid_t b = componentLane(shop.dataDir(), "CHEESE", readyB, goB);
    // Both lanes must be ready before either gets its go, or the first could finish before the
    // second begins.
    readyA.wait();
    readyB.wait();
    goA.send();
    goB.send();
    EXPECT_EQ(laneResult(a), "done");
    EXPECT_EQ(laneResult(b), "done");
    const StockItem hamper = StockRecords(shop.dataDir()).item("HAMPER-1").value();
    // Two lanes with five components each add 10 × 2.00 to the 20.00 the package had, giving
    // 40.00. A sum overwritten by the other lane would come out lower.
    EXPECT_NEAR(hamper.matPrice, 20.00 + 10 * 2.00, 1e-9);
    EXPECT_NEAR(hamper.matCost, 10 * 1.00, 1e-9);
    EXPECT_EQ(ComponentList(shop.dataDir(), 1, "HAMPER", ComponentScreen::Package).rows().size(), 10u);
}

TEST(ComponentLanes, TwoLanesLinkingOneItemStoreItOnce)
{
    // Which lane comes first varies, so the race is run three times, each on a fresh shop.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        StockShop shop;
        const int bucket = DiscountSets(shop.dataDir(), 1).saveSet(std::nullopt, "2", "1.50").bucketCode;
        Signal readyA, readyB, goA, goB;
        const pid_t a = linkingLane(shop.dataDir(), bucket, readyA, goA);
        const pid_t b = linkingLane(shop.dataDir(), bucket, readyB, goB);
        readyA.wait();
        readyB.wait();
        goA.send();
        goB.send();
        const std::string ra = laneResult(a), rb = laneResult(b);
        // Either lane may win, but exactly one must.
        EXPECT_TRUE((ra == "done" && rb == "50 failed checks") || (rb == "done" && ra == "50 failed checks"))
            << ra << " / " << rb;
        EXPECT_EQ(DiscountSets(shop.dataDir(), 1).members(bucket).size(), 1u);
        EXPECT_EQ(shop.rowsWith("rizavaspl.DBF", "PRODCODE", "APPLE"), 1);
    }
}

} // namespace component_lanes_test
