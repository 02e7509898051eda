#pragma once
// A road of the counter taken on a docket something keeps from being paid
// (the data folder away, a paid sale waiting on another lane): the shop, a
// counter of cashier 101 with 5.00 rung up (two of PLAIN), the docket's
// block set, then the road taken with a tender screen that would take 5.00
// in cash.  No tender screen of either kind opens; the caller checks the
// rest once its block is gone.
//
//   takeRoadOnABlockedDocket(block, road, [](FixtureShop& shop, pos::CounterSession& c, double slip) { ... });
#include "fixture_shop.h"
#include "support/FakePrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace brindle::testing {

inline void takeRoadOnABlockedDocket(const std::function<void(FixtureShop&, double slip)>& block,
                                     const std::function<void(FixtureShop&, pos::CounterSession&)>& road,
                                     const std::function<void(FixtureShop&, pos::CounterSession&, double slip)>& after)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    auto counter = shop.openCounter();
    ASSERT_TRUE(sellAtCounter(*counter, "PLAIN", "2"));
    const double slip = counter->dCurrSlipNo;
    ASSERT_NO_FATAL_FAILURE(block(shop, slip));
    shop.dialogs.clearRecord();
    shop.fakes.tenders.tenderResults.push_back({true, true, 5, 5, 0, 0});
    road(shop, *counter);
    EXPECT_TRUE(shop.fakes.tenders.tenders.empty()) << "a tender screen opened";
    EXPECT_TRUE(shop.fakes.tenders.payMethods.empty()) << "the payment-method screen opened";
    after(shop, *counter, slip);
}

} // namespace brindle::testing
