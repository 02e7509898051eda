// A card request the lane's ledger holds is settled by its own result, on
// whatever road the docket is then paid: only the sale journalled with its
// approval lets it go.  The crossings (card_crossings.h) keyed as the
// cashier keys them, on each simulated serial terminal:
//  - PaidByCoupon.  Regression: docket 10.00, "To pinpad", no result,
//    "Cancel"; the customer pays by coupon.  The ledger let the request go
//    at the next screen (the header's TENDERED of 10.00, paid as a
//    coupon, was taken for its approval), and the next docket's "To
//    pinpad" sent a new request while the terminal still had the first:
//    its late 10.00 approval was recorded nowhere.
//  - RefundedInCash.  Regression: a card refund of -12.30 without a
//    result, then handed back in cash: the header (SALETYPE "Refund",
//    TENDERED -12.30) was taken for the card refund's approval and the
//    request let go; a later card request went out while the terminal
//    still had the refund.  Approved late, it stays refunded, told.
//  - TakenOnCashAndEftpos.  Regression: a held purchase of 10.00 taken on
//    the "Cash and EFTPOS" key keyed as 4.00 cash and 6.00 card: the late
//    approval of the 10.00 was stored as 6.00 card and 4.00 cash, and the
//    float took in 4.00 of cash that never came.  An approval taken from
//    the ledger records what the terminal was asked.
// The same crossings on the network providers, on the same lane and after
// its restart, below; and in the seeded card days (card_days_test.cpp).
#include "card_crossings.h"
#include "net_crossings.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace card_own_sale_test {

using namespace brindle::testing::card_crossings;
using brindle::testing::serial_lane::variantNamed;

using brindle::testing::card_crossings::Road;
using Param = std::tuple<std::string, Crossing, Road>;

// Every crossing on every serial terminal on the same lane; across the
// lane's restart, each crossing on one terminal, the terminals turning
// over the crossings (every pair with BRINDLE_CARD_TABLE_WHOLE set).
std::vector<Param> serialCrossings()
{
    const bool whole = qEnvironmentVariableIsSet("BRINDLE_CARD_TABLE_WHOLE");
    const std::vector<std::string> terminals = {"TwoWay", "TwoWay1", "Wolfstrike", "VXLink"};
    std::vector<Param> out;
    for (std::size_t t = 0; t < terminals.size(); ++t)
        for (int c = 0; c < brindle::testing::card_crossings::kCrossings; ++c) {
            out.push_back({terminals[t], Crossing(c), Road::SameLane});
            if (whole || std::size_t(c) % terminals.size() == t)
                out.push_back({terminals[t], Crossing(c), Road::AfterRestart});
        }
    return out;
}

class CardRequestOwnSale : public ::testing::TestWithParam<Param> {};

TEST_P(CardRequestOwnSale, SettledByItsOwnResultOnAnyRoad)
{
    CounterTerminal t(variantNamed(std::get<0>(GetParam())));
    runCrossing(t, std::get<1>(GetParam()), std::get<2>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Serial, CardRequestOwnSale, ::testing::ValuesIn(serialCrossings()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::get<0>(info.param) + "_" + crossingName(std::get<1>(info.param)) + "_"
                                    + roadName(std::get<2>(info.param));
                         });

// The same crossings on each network provider, on the same lane and after
// the lane's restart (net_crossings.h).  The other providers' take a
// second or two each and run on both roads.  NZ EFTPOS's wait out its 150 s
// give-up on the fake clock, ten seconds or more of a run each: it runs
// three (the held purchase paid by coupon and the split's second part
// across a restart, the cash refund on the same lane), every crossing on
// both roads with BRINDLE_CARD_TABLE_WHOLE set.
using NetParam = std::tuple<std::string, Crossing, Road>;

bool nzEftposRuns(Crossing c, Road r)
{
    switch (c) {
    case Crossing::PaidByCoupon:
    case Crossing::SecondPartWithCashOut: return r == Road::AfterRestart;
    case Crossing::RefundedInCash: return r == Road::SameLane;
    default: return false;
    }
}

std::vector<NetParam> netCrossings()
{
    const bool whole = qEnvironmentVariableIsSet("BRINDLE_CARD_TABLE_WHOLE");
    std::vector<NetParam> out;
    for (const char* p : {"Dps", "Nitro", "SmartLink", "NzEftpos", "SmartConnect"})
        for (int c = 0; c < brindle::testing::card_crossings::kCrossings; ++c)
            for (Road r : {Road::SameLane, Road::AfterRestart})
                if (whole || std::string(p) != "NzEftpos" || nzEftposRuns(Crossing(c), r))
                    out.push_back({p, Crossing(c), r});
    return out;
}

class CardRequestOwnSaleNet : public ::testing::TestWithParam<NetParam> {};

TEST_P(CardRequestOwnSaleNet, SettledByItsOwnResultOrToldOnAnyRoad)
{
    brindle::testing::net_cards::NetCounter c(std::get<0>(GetParam()));
    brindle::testing::net_crossings::runNetCrossing(c, std::get<1>(GetParam()), std::get<2>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Network, CardRequestOwnSaleNet, ::testing::ValuesIn(netCrossings()),
                         [](const ::testing::TestParamInfo<NetParam>& info) {
                             return std::get<0>(info.param) + "_" + crossingName(std::get<1>(info.param)) + "_"
                                    + roadName(std::get<2>(info.param));
                         });

} // namespace card_own_sale_test
