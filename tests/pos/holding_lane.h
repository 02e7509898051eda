#pragma once
// One lane's counter on the fixture shop with the commands that hold and
// release its dockets, for the tests of dockets put aside and brought back.
//
//   HoldingLane lane(shop);
//   lane.sell("PLAIN", "2");
//   lane.life->HoldSale();
//   lane.release(held);   // "Rel. sale", the held docket chosen
#include "fixture_shop.h"
#include "review_fixture.h"
#include "pos/DocketLifeCycle.h"
#include "pos/LineCommands.h"
#include "pos/SaleEntry.h"

#include <memory>

namespace brindle::testing {

struct HoldingLane {
    std::unique_ptr<pos::CounterSession> counter;
    FakeDocketScreens screens;
    std::unique_ptr<pos::LineCommands> commands;
    std::unique_ptr<pos::DocketLifeCycle> life;

    explicit HoldingLane(FixtureShop& shop) : counter(shop.openCounter())
    {
        commands = std::make_unique<pos::LineCommands>(*counter);
        life = std::make_unique<pos::DocketLifeCycle>(*counter, *commands, screens);
    }

    // The code, the units, "Accept item".
    bool sell(const QString& code, const QString& qty = QStringLiteral("1"))
    {
        pos::SaleEntry& e = counter->entry();
        e.MatCodeEditChange(code);
        e.setNoUnitsText(qty);
        return e.UpDateEntry();
    }

    // The held docket the next "Rel. sale" chooses.
    void choose(double slipNo)
    {
        screens.helds.push_back(pos::HeldChoice{pos::docketKey(slipNo, 1), pos::docketNumberText(slipNo)});
    }

    // "Rel. sale" of the held docket: true when it is the docket in hand.
    bool release(double slipNo)
    {
        choose(slipNo);
        return life->ReleaseSale() && counter->dCurrSlipNo == slipNo;
    }
};

} // namespace brindle::testing
