// A stored docket another lane changes while this lane is taking it: lane B,
// a process of its own, takes its step between lane A's read of the docket's
// header and lane A's mark on it.  Lane A either takes the docket as it now
// stands or refuses it and is left exactly as it was: its own docket, marked
// as its own, in the state it had, the next entry taken; the docket refused
// is left for any other lane to take.
#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "fixture_shop.h"
#include "holding_lane.h"
#include "lane_fixture.h"
#include "review_fixture.h"
#include "pos/CounterReview.h"
#include "pos/Money.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "support/FakePrinters.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace taken_docket_lanes_test {

// Lane A's lock call on the marks file: just before lane A marks the
// docket's byte, the step runs (once, in lane A's process alone).
struct BeforeTheMark {
    pid_t lane = 0;
    long long byte = -1;
    std::function<void()> step;
};
BeforeTheMark beforeTheMark;

int markAfterTheStep(int fd, int cmd, struct flock* fl)
{
    BeforeTheMark& b = beforeTheMark;
    if (b.step && ::getpid() == b.lane && (cmd == F_OFD_SETLK || cmd == F_SETLK) && fl->l_type == F_WRLCK
        && fl->l_start == b.byte) {
        const std::function<void()> step = std::move(b.step);
        b.step = nullptr;
        step();
    }
    return ::fcntl(fd, cmd, fl);
}

enum class Road { Release, Review };
// The docket as lane A reads it: held, left open by a lane that stopped,
// or open on lane B.
enum class Docket { Held, Interrupted, OnLaneB };
enum class Step { VoidsWhole, PaysWhole, PaysPart, AddsAndHolds, VoidsALineAndHolds, KeepsOpen, Holds };

// Lane B takes the docket the way a lane can: "Rel. sale" while it is held,
// the review's recall while it was left open.
bool takeOver(HoldingLane& b, double docket, bool held)
{
    if (held)
        return b.release(docket);
    b.screens.reviews.push_back(reviewChoiceOf(*b.counter->records().header(docket)));
    CounterReview(*b.counter, b.screens).ReviewSale(false);
    return b.counter->dCurrSlipNo == docket;
}

// Lane A refused the docket, saying so (says, when given), and is as it
// was: its own docket, open, marked as its own, due nothing, taking the
// next entry; the docket refused is left for any lane to take.
void expectRefused(FixtureShop& shop, HoldingLane& a, double own, double docket, const QString& says = {})
{
    SaleRecords records(shop.dataDir, 1);
    EXPECT_FALSE(shop.dialogs.texts().isEmpty());
    if (!says.isEmpty())
        EXPECT_TRUE(shop.dialogs.texts().contains(says)) << shop.dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(a.counter->dCurrSlipNo, own);
    EXPECT_EQ(stateName(a.counter->docketState()).toStdString(), stateName(CounterState::Open).toStdString());
    EXPECT_FALSE(a.counter->bReviewing);
    EXPECT_FALSE(a.counter->bToProcess);
    EXPECT_EQ(a.counter->dueText().toStdString(), "0.00");
    EXPECT_TRUE(records.header(own)) << "lane A's own docket is still stored";
    {
        OtherLane laneC(shop, "laneC");
        auto third = laneC.open();
        EXPECT_EQ(third->claimDocket(own), CounterSession::DocketClaim::OpenElsewhere);
        EXPECT_EQ(third->claimDocket(docket), CounterSession::DocketClaim::Claimed);
    }
    EXPECT_TRUE(a.sell("PLAIN"));
    EXPECT_NEAR(records.header(own) ? records.header(own)->netAmt : 0, 2.50, 0.001);
    EXPECT_EQ(records.lines(own).size(), 1u);
}

// Faults it guards: the review's recall marked a docket another lane voided
// whole between the review's read and the mark, deleted the lane's own
// empty docket and then found nothing to show: the lane was left under
// review on a docket with no header (its next entry failed), marked as
// having the gone docket, its own unmarked for any lane to take, and
// nothing said.  The recall went by the hold the review's read saw: a
// docket held on lane B since was taken with its hold still set, and one
// paid on lane B since was refused as open on another lane.  "Rel. sale"
// said a held docket voided whole on lane B had been opened on another
// lane.  The other roads and steps, refused or taken, are drawn beside them.
TEST(TakenDocketLanes, AnotherLaneBetweenTheReadAndTheMarkLeavesTheLaneWholeOrTheDocketAsItStands)
{
    struct Case {
        const char* name;
        Road road;
        Docket docket;
        Step step;
        bool taken;            // lane A has the docket once its road is done
        double total;          // of the docket taken
        CounterState state;    // of lane A once it has taken it
        double due = -1;       // shown once taken, when not the total
        bool restarted = false;   // lane A started again before its road
    };
    const CounterState none = CounterState::NoneOpen;
    const Case cases[] = {
        {"Rel. sale; voided whole", Road::Release, Docket::Held, Step::VoidsWhole, false, 0, none},
        {"Rel. sale; paid whole", Road::Release, Docket::Held, Step::PaysWhole, false, 0, none},
        {"Rel. sale; a line added, held again", Road::Release, Docket::Held, Step::AddsAndHolds, true, 7.50,
         CounterState::Open},
        {"Rel. sale; kept open", Road::Release, Docket::Held, Step::KeepsOpen, false, 0, none},
        {"Rel. sale; paid in part", Road::Release, Docket::Held, Step::PaysPart, false, 0, none},
        {"Rel. sale; a line voided, held again", Road::Release, Docket::Held, Step::VoidsALineAndHolds, true, 3.00,
         CounterState::Open},
        {"review of a held docket; voided whole", Road::Review, Docket::Held, Step::VoidsWhole, false, 0, none},
        // A paid docket is one to review.
        {"review of a held docket; paid whole", Road::Review, Docket::Held, Step::PaysWhole, true, 5.00,
         CounterState::UnderReview},
        {"review of a held docket; a line added, held again", Road::Review, Docket::Held, Step::AddsAndHolds, true,
         7.50, CounterState::PartPaid},
        {"review of a held docket; kept open", Road::Review, Docket::Held, Step::KeepsOpen, false, 0, none},
        // What is still to pay is due; its lines keep what they were paid at.
        {"review of a held docket; paid in part", Road::Review, Docket::Held, Step::PaysPart, true, 5.00,
         CounterState::PartPaid, 4.00},
        {"review of a held docket; a line voided, held again", Road::Review, Docket::Held, Step::VoidsALineAndHolds,
         true, 3.00, CounterState::PartPaid},
        {"review of a docket left open; voided whole", Road::Review, Docket::Interrupted, Step::VoidsWhole, false, 0,
         none},
        {"review of a docket left open; kept open", Road::Review, Docket::Interrupted, Step::KeepsOpen, false, 0,
         none},
        {"review of a docket left open; paid in part", Road::Review, Docket::Interrupted, Step::PaysPart, true, 5.00,
         CounterState::PartPaid, 4.00},
        {"review of a docket left open; paid whole", Road::Review, Docket::Interrupted, Step::PaysWhole, true, 5.00,
         CounterState::UnderReview},
        {"after a restart, Rel. sale; voided whole", Road::Release, Docket::Held, Step::VoidsWhole, false, 0, none,
         -1, true},
        {"after a restart, review of a held docket; paid in part", Road::Review, Docket::Held, Step::PaysPart, true,
         5.00, CounterState::PartPaid, 4.00, true},
        {"after a restart, review of a docket left open; voided whole", Road::Review, Docket::Interrupted,
         Step::VoidsWhole, false, 0, none, -1, true},
        // Held now: it leaves hold as the review takes it.
        {"review of a docket open on lane B; held there", Road::Review, Docket::OnLaneB, Step::Holds, true, 5.00,
         CounterState::PartPaid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop(ShopOptions::noReceipt());
        SaleRecords records(shop.dataDir, 1);
        const bool held = c.docket == Docket::Held;

        // The docket: 5.00 of PLAIN, held on lane A, left open by a lane
        // that stopped, or rung up on lane B.
        double docket = records.provisionalDocketNumber();
        std::unique_ptr<HoldingLane> a;
        if (held) {
            a = std::make_unique<HoldingLane>(shop);
            ASSERT_TRUE(a->sell("PLAIN", "2"));
            docket = a->counter->dCurrSlipNo;
            ASSERT_TRUE(a->life->HoldSale());
        } else if (c.docket == Docket::Interrupted) {
            ASSERT_EQ(laneResult(startLane([&] {
                          LaneChecks checks;
                          HoldingLane k(shop);
                          checks.expect(k.counter->dCurrSlipNo == docket, "lane K's docket");
                          checks.expect(k.sell("PLAIN", "2"), "5.00 rung up");
                          return checks.failures;
                      })),
                      "done");
            a = std::make_unique<HoldingLane>(shop);
        }
        if (c.restarted) {
            a.reset();
            a = std::make_unique<HoldingLane>(shop);
        }

        // Lane B, waiting for lane A to read the docket.
        Signal ready, go, stepped, end;
        const Step step = c.step;
        const bool onLaneB = c.docket == Docket::OnLaneB;
        const pid_t laneB = startLane([&] {
            LaneChecks checks;
            std::unique_ptr<HoldingLane> lane;
            if (onLaneB) {
                lane = std::make_unique<HoldingLane>(shop);
                checks.expect(lane->counter->dCurrSlipNo == docket, "lane B's docket");
                checks.expect(lane->sell("PLAIN", "2"), "5.00 rung up");
                ready.send();
            }
            if (!go.wait())
                return 1;
            {
                if (!lane) {
                    lane = std::make_unique<HoldingLane>(shop);
                    checks.expect(takeOver(*lane, docket, held), "lane B has the docket");
                }
                HoldingLane& b = *lane;
                switch (step) {
                case Step::VoidsWhole:
                    for (int i = 0; i < 4 && !b.counter->records().lines(docket).empty(); ++i)
                        b.commands->voidItem(b.counter->records().lines(docket).back());
                    checks.expect(!b.counter->records().header(docket), "the docket is gone");
                    break;
                case Step::PaysWhole: {
                    shop.fakes.tenders.tenderResults.push_back({true, true, 5.00, 5.00, 0, 0});
                    SaleCompletionFlow(*b.counter).TenderKey(TenderCode::Cash);
                    const std::optional<DocketHeader> paid = b.counter->records().header(docket);
                    checks.expect(paid && !paid->saleType.trimmed().isEmpty(), "the docket is paid");
                    break;
                }
                case Step::PaysPart: {
                    shop.fakes.tenders.tenderResults.push_back({true, true, 1.00, 0, 0, 0});
                    SaleCompletionFlow(*b.counter).TenderKey(TenderCode::Eftpos);
                    const std::optional<DocketHeader> paid = b.counter->records().header(docket);
                    checks.expect(paid && paid->tendered == 1.00, "1.00 of it paid");
                    break;
                }
                case Step::VoidsALineAndHolds: {
                    checks.expect(b.sell("NOGST"), "a line added");
                    for (const DocketLine& l : b.counter->records().lines(docket))
                        if (l.matCode.trimmed() == "PLAIN")
                            b.commands->voidItem(l);
                    checks.expect(b.counter->records().lines(docket).size() == 1, "PLAIN voided");
                    checks.expect(b.life->HoldSale(), "held again");
                    break;
                }
                case Step::AddsAndHolds:
                    checks.expect(b.sell("PLAIN"), "a line added");
                    checks.expect(b.life->HoldSale(), "held again");
                    break;
                case Step::KeepsOpen:
                    stepped.send();
                    end.wait();
                    break;
                case Step::Holds:
                    checks.expect(b.life->HoldSale(), "held");
                    break;
                }
                lane.reset();
            }
            return checks.failures;
        });
        if (onLaneB) {
            ASSERT_TRUE(ready.wait());
            a = std::make_unique<HoldingLane>(shop);
        }
        const double own = a->counter->dCurrSlipNo;
        ASSERT_NE(own, docket);
        ASSERT_EQ(records.lines(own).size(), 0u);
        std::string laneBResult;
        beforeTheMark = {::getpid(), OpenDockets::byteOf(docket, 1), [&] {
                             go.send();
                             if (step == Step::KeepsOpen)
                                 stepped.wait();
                             else
                                 laneBResult = laneResult(laneB);   // its marks gone with it
                         }};
        shop.dialogs.clearRecord();
        {
            ScopedLockCall lockCall(markAfterTheStep);
            if (c.road == Road::Release) {
                a->release(docket);
            } else {
                a->screens.reviews.push_back(reviewChoiceOf(*records.header(docket)));
                CounterReview(*a->counter, a->screens).ReviewSale(false);
            }
        }
        const bool stepTaken = !beforeTheMark.step;
        beforeTheMark = {};
        if (step == Step::KeepsOpen) {
            end.send();
            laneBResult = laneResult(laneB);
        } else if (!stepTaken) {
            go.send();
            laneResult(laneB);
        }
        ASSERT_TRUE(stepTaken) << "lane A marked the docket";
        ASSERT_EQ(laneBResult, "done");

        if (c.taken) {
            EXPECT_EQ(a->counter->dCurrSlipNo, docket);
            if (a->counter->dCurrSlipNo != docket || !records.header(docket))
                continue;
            const DocketHeader h = *records.header(docket);
            EXPECT_NE(h.linkCode.trimmed().toStdString(), DocketState::Held.toStdString());
            EXPECT_EQ(Money::cents(h.netAmt), docketTotalCents(records.lines(docket)));
            EXPECT_EQ(Money::cents(h.netAmt), Money::cents(c.total));
            EXPECT_EQ(a->counter->dueText().toStdString(), Money::text(c.due < 0 ? c.total : c.due).toStdString());
            EXPECT_EQ(stateName(a->counter->docketState()).toStdString(), stateName(c.state).toStdString());
            OtherLane laneC(shop, "laneC");
            EXPECT_EQ(laneC.open()->claimDocket(docket), CounterSession::DocketClaim::OpenElsewhere);
            continue;
        }
        // One voided whole is no longer there to take, and said so.
        const QString gone = c.step != Step::VoidsWhole ? QString()
                             : c.road == Road::Release ? LifeCycleText::NoLongerStored
                                                       : ReviewCounterText::NoLongerStored;
        expectRefused(shop, *a, own, docket, gone);
    }
}

// Fault it guards: a held docket whose header row another lane kept locked
// past the lock wait (its hold could not be lifted) was refused on
// "Rel. sale" and in the review with the lane's mark left on it: the lane's
// own docket was unmarked, for any lane to take, and no other lane could
// take the refused one ("open on lane ...") while this lane went on.
TEST(TakenDocketLanes, AHeldDocketWhoseRowStaysLockedIsRefusedWithTheLaneAsItWas)
{
    for (const Road road : {Road::Release, Road::Review}) {
        SCOPED_TRACE(road == Road::Release ? "Rel. sale" : "review");
        ScopedFakePrinters printers;
        FixtureShop shop;
        SaleRecords records(shop.dataDir, 1);
        HoldingLane a(shop);
        ASSERT_TRUE(a.sell("PLAIN", "2"));
        const double docket = a.counter->dCurrSlipNo;
        ASSERT_TRUE(a.life->HoldSale());
        const double own = a.counter->dCurrSlipNo;

        // Lane B holds the lock of the held docket's header row.
        Signal locked, done;
        const pid_t laneB = startLane([&] {
            data::Table t;
            t.open(shop.dataDir, kDocketHeaderTable);
            t.setOrder(QStringLiteral("SLIPCOY"));
            if (!t.seek({docketKey(docket, 1)}))
                return 1;
            t.edit();
            locked.send();
            done.wait();
            t.cancel();
            return 0;
        });
        ASSERT_TRUE(locked.wait());
        shop.dialogs.clearRecord();
        if (road == Road::Release) {
            EXPECT_FALSE(a.release(docket));
        } else {
            a.screens.reviews.push_back(reviewChoiceOf(*records.header(docket)));
            CounterReview(*a.counter, a.screens).ReviewSale(false);
        }
        done.send();
        ASSERT_EQ(laneResult(laneB), "done");

        EXPECT_EQ(records.header(docket)->linkCode.trimmed().toStdString(), DocketState::Held.toStdString());
        expectRefused(shop, a, own, docket);
    }
}

} // namespace taken_docket_lanes_test
