// The docket soak, short (see bench/docket_soak_common.h; the long run is
// bench/docket_soak): four lanes selling, holding, releasing and reviewing
// dockets at random, killed at random moments, the payment table away now
// and then; afterwards every docket is paid exactly once and none was open
// on two lanes at once.
#include "bench/docket_soak_common.h"
#include "support/FakePrinters.h"

#include <gtest/gtest.h>

TEST(DocketSoak, FourLanesKilledAtRandomPayEveryDocketOnceAndShareNone)
{
    brindle::testing::ScopedFakePrinters printers;
    counterbench::Lane shop(20);
    docketsoak::Settings s;
    s.lanes = 4;
    s.stepsPerLane = 16;
    s.kills = 4;
    s.killMinMs = 20;
    s.killMaxMs = 120;
    s.seed = 11;
    const docketsoak::Outcome out = docketsoak::run(shop, s);
    for (const std::string& f : out.failures)
        ADD_FAILURE() << f;
    EXPECT_GT(out.stored, 0);
    EXPECT_GT(out.kills, 0);
    EXPECT_GT(out.notes, 0);
}
