// Stock level entry in the stock hub of one lane while another lane sells
// the same item at the counter: both write the item's stock on hand in
// locked steps on a fresh read, so no count is lost.
#include "data/LaneProcesses.h"
#include "fixture_shop.h"
#include "pos/SaleEntry.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/StockLevels.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::testing;

namespace {

// One sale of the item at the counter.
bool sellOne(pos::CounterSession& counter, const QString& code)
{
    pos::SaleEntry& e = counter.entry();
    e.MatCodeEditChange(code);
    e.setNoUnitsText("1");
    return e.UpDateEntry();
}

} // namespace

// Regression: the booking added to the stock the hub had read, so a sale
// another lane posted after the item was found was lost.  Each round the
// counter lane sells one between the hub lane finding the item and booking
// two to it; then both run freely at once.
TEST(StockLevelLanes, BookingWhileAnotherLaneSellsLosesNoCount)
{
    constexpr int kRounds = 10;
    constexpr int kFree = 20;
    FixtureShop shop;
    ASSERT_EQ(shop.inStock("PLAIN"), 100);
    Signal sell, sold, go;

    const pid_t counterLane = startLane([&] {
        LaneChecks checks;
        auto counter = shop.openCounter();
        for (int i = 0; i < kRounds; ++i) {
            sell.wait();
            checks.expect(sellOne(*counter, "PLAIN"), "sale " + std::to_string(i));
            sold.send();
        }
        go.wait();
        for (int i = 0; i < kFree; ++i)
            checks.expect(sellOne(*counter, "PLAIN"), "free sale " + std::to_string(i));
        return checks.failures;
    });
    const pid_t hubLane = startLane([&] {
        LaneChecks checks;
        stock::StockHubRequest request;
        request.iCoyCode = 1;
        request.bFrmCashReg = true;
        stock::StockHub hub(shop.dataDir, request);
        hub.FormActivate(stock::StockHub::Activation::FirstShow);
        stock::StockLevels levels(hub);
        auto book = [&](const std::string& what) {
            checks.expect(levels.accept("2") == stock::StockLevels::Booking::Booked, what);
        };
        for (int i = 0; i < kRounds; ++i) {
            levels.codeChanged("PLAIN");
            checks.expect(levels.bFound, "found " + std::to_string(i));
            sell.send();
            sold.wait();
            book("booked " + std::to_string(i));
        }
        go.send();
        for (int i = 0; i < kFree; ++i) {
            levels.codeChanged("PLAIN");
            book("free booking " + std::to_string(i));
        }
        return checks.failures;
    });
    EXPECT_EQ(laneResult(counterLane), "done");
    EXPECT_EQ(laneResult(hubLane), "done");
    EXPECT_EQ(shop.inStock("PLAIN"), 100 + (kRounds + kFree) * (2 - 1));
    EXPECT_EQ(shop.sold("PLAIN"), kRounds + kFree);
}
