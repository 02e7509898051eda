// Dockets and the lanes that have them open, with the other lane a process
// of its own: a docket rung up on a live lane is neither counted as
// interrupted nor taken by another lane's review until that lane dies; a
// held docket paid through the review is held no longer and is paid once.
#include "data/LaneProcesses.h"
#include "fixture_shop.h"
#include "lane_fixture.h"
#include "review_fixture.h"
#include "pos/CounterReview.h"
#include "pos/DocketLifeCycle.h"
#include "pos/DocketReview.h"
#include "pos/HeldDockets.h"
#include "pos/LineCommands.h"
#include "pos/OpenDockets.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "support/FakePrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

TEST(OpenDocketLanes, ADocketRungUpOnALiveLaneIsNotInterruptedUntilThatLaneDies)
{
    ScopedFakePrinters printers;
    FixtureShop shop;
    const double slipA = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
    Signal rungUp, never;
    const pid_t laneA = startLane([&] {
        LaneChecks checks;
        auto counter = shop.openCounter();
        checks.expect(counter->dCurrSlipNo == slipA, "lane A's docket");
        checks.expect(sellAtCounter(*counter, "PLAIN", "2"), "5.00 rung up");
        rungUp.send();
        never.wait();   // the docket stays open until the lane is killed
        return checks.failures;
    });
    ASSERT_TRUE(rungUp.wait());
    SaleRecords records(shop.dataDir, 1);
    ASSERT_DOUBLE_EQ(records.header(slipA)->netAmt, 5);

    // Lane B starts while lane A rings up.
    shop.dialogs.clearRecord();
    auto b = shop.openCounter();
    EXPECT_FALSE(shop.dialogs.texts().contains(CounterText::interrupted(1)));
    EXPECT_EQ(records.interruptedDockets(), 0);
    EXPECT_EQ(records.logonDockets().interrupted, 0);
    EXPECT_FALSE(lists(interruptedList(shop.dataDir), slipA));
    FakeDocketScreens screens;
    CounterReview review(*b, screens);
    screens.reviews.push_back(reviewChoiceOf(*records.header(slipA)));
    const double bDocket = b->dCurrSlipNo;
    review.ReviewSale(false);
    EXPECT_EQ(b->dCurrSlipNo, bDocket);
    EXPECT_TRUE(shop.dialogs.texts().contains(ReviewCounterText::OpenOnAnotherLane));
    EXPECT_EQ(b->dueText(), "0.00");

    // Lane A dies with the docket open: now it is interrupted, and lane B
    // completes it, once.
    ::kill(laneA, SIGKILL);
    EXPECT_EQ(laneResult(laneA), "killed by signal 9");
    EXPECT_EQ(records.interruptedDockets(), 1);
    EXPECT_EQ(records.logonDockets().interrupted, 1);
    EXPECT_TRUE(lists(interruptedList(shop.dataDir), slipA));
    screens.reviews.push_back(reviewChoiceOf(*records.header(slipA)));
    review.ReviewSale(false);
    ASSERT_EQ(b->dCurrSlipNo, slipA);
    EXPECT_EQ(b->dueText(), "5.00");
    shop.fakes.prompts.answerConfirm(false);
    shop.fakes.tenders.tenderResults.push_back({true, true, 5, 5, 0, 0});
    SaleCompletionFlow(*b).TenderKey(TenderCode::Cash);
    EXPECT_EQ(records.header(slipA)->saleType, SaleType::Cash);
    EXPECT_EQ(paymentRowCount(records, slipA), 1);
    EXPECT_EQ(records.interruptedDockets(), 0);
}

TEST(OpenDocketLanes, AHeldDocketPaidThroughTheReviewIsHeldNoLongerAndPaidOnce)
{
    ScopedFakePrinters printers;
    FixtureShop shop;
    double held = 0;
    {
        auto a = shop.openCounter();
        ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "2"));
        held = a->dCurrSlipNo;
        LineCommands commands(*a);
        FakeDocketScreens screens;
        ASSERT_TRUE(DocketLifeCycle(*a, commands, screens).HoldSale());
        a->FormClose();
    }
    SaleRecords records(shop.dataDir, 1);

    // Lane B finds the held docket through the review (its customer search
    // lists held dockets) and takes 5.00 for it.
    const std::string laneB = inAnotherLane([&] {
        auto b = shop.openCounter();
        FakeDocketScreens screens;
        screens.reviews.push_back(reviewChoiceOf(*SaleRecords(shop.dataDir, 1).header(held)));
        CounterReview(*b, screens).ReviewSale(false);
        if (b->dCurrSlipNo != held || b->dueText() != "5.00")
            _exit(1);
        shop.fakes.prompts.answerConfirm(false);
        shop.fakes.tenders.tenderResults.push_back({true, true, 5, 5, 0, 0});
        SaleCompletionFlow(*b).TenderKey(TenderCode::Cash);
        b->FormClose();
    });
    ASSERT_EQ(laneB, "done");
    const DocketHeader h = *records.header(held);
    EXPECT_EQ(h.saleType, SaleType::Cash);
    EXPECT_NE(h.linkCode, DocketState::Held);
    EXPECT_EQ(paymentRowCount(records, held), 1);

    // Lane C's "Rel. sale": the paid docket is not on the held list and
    // cannot be released to be sold again.
    HeldDockets heldList(shop.dataDir, 1);
    EXPECT_FALSE(lists(numbersOf(heldList.list()), held));
    auto c = shop.openCounter();
    LineCommands commands(*c);
    FakeDocketScreens screens;
    screens.helds.push_back(HeldChoice{docketKey(held, 1), docketNumberText(held)});
    shop.dialogs.clearRecord();
    EXPECT_FALSE(DocketLifeCycle(*c, commands, screens).ReleaseSale());
    EXPECT_NE(c->dCurrSlipNo, held);
    EXPECT_EQ(paymentRowCount(records, held), 1);
}

// Another road of a lane opening and closing the marks file (the review's
// probe, the start's completion of journals) dropped the lane's mark where
// the share keeps byte locks per process, and a second lane took the docket.
TEST(OpenDocketLanes, AMarkStaysWhileOtherRoadsOfItsLaneOpenAndCloseTheMarks)
{
    FixtureShop shop;
    const double slip = 77;
    struct Road {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Road> roads = {
        {"the review's probe", [&] { (void)OpenDockets(shop.dataDir).openElsewhere(slip + 1, 1); }},
        {"another mark of the lane, of another docket, gone",
         [&] { (void)OpenDockets(shop.dataDir, "laneA2").claim(slip + 1, 1); }},
        {"the count of interrupted dockets", [&] { (void)SaleRecords(shop.dataDir, 1).interruptedDockets(); }},
        {"the start's completion of journals left", [&] { (void)completeSaleLeftInJournal(*shop.paths); }},
    };
    for (const bool perProcess : {false, true}) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.name) + (perProcess ? ", locks per process" : ", the plain folder"));
            const OpenDockets::LockCall call = perProcess ? processLocks : nullptr;
            Signal marked, done;
            const pid_t laneA = startLane([&] {
                ScopedLockCall share(call);
                LaneChecks checks;
                OpenDockets mine(shop.dataDir, "laneA");
                checks.expect(mine.claim(slip, 1) == OpenDockets::Claim::Claimed, "lane A marks the docket");
                road.run();
                checks.expect(OpenDockets(shop.dataDir, "laneA3").claim(slip, 1) == OpenDockets::Claim::OpenElsewhere,
                              "another object of lane A is refused the docket");
                marked.send();
                done.wait();
                return checks.failures;
            });
            ASSERT_TRUE(marked.wait());
            {
                ScopedLockCall share(call);
                OpenDockets laneB(shop.dataDir, "laneB");
                EXPECT_EQ(laneB.claim(slip, 1), OpenDockets::Claim::OpenElsewhere);
                EXPECT_EQ(laneB.openElsewhere(slip, 1), OpenDockets::Answer::Yes);
                EXPECT_EQ(laneB.laneWith(slip, 1), "laneA");
            }
            done.send();
            EXPECT_EQ(laneResult(laneA), "done");
        }
    }
}
