// Holding, releasing, clearing and voiding the docket at the counter, over
// the fixture shop.
#include "data/catalogue/DataFolder.h"
#include "data/catalogue/Catalogue.h"
#include "docket_lines.h"
#include "endofday/Housekeeping.h"
#include "pos/DocketList.h"
#include "fixture_shop.h"
#include "holding_lane.h"
#include "pos/DocketLifeCycle.h"
#include "pos/LineCommands.h"
#include "pos/SaleEntry.h"
#include "review_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace docket_life_cycle_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// One lane's counter with its commands, and a package's lines written
// straight into the docket.
struct Lane : HoldingLane {
    using HoldingLane::HoldingLane;

    // A package's own line has an empty packId and carries the price. A component line has the
    // package's code as its packId, with netPrice 0 and packItems 1 in the tests below.
    DocketLine packageLine(const QString& code, const QString& packId, double netPrice, double packItems = 0)
    {
        return appendDocketLine(*counter, code, packId, netPrice, packItems);
    }
};

// Codes come out in docket order with repeats kept, so comparing the result checks the order and
// number of lines as well as their codes.
QStringList codes(const std::vector<DocketLine>& lines)
{
    QStringList out;
    for (const DocketLine& l : lines)
        out << l.matCode;
    return out;
}

} // namespace

TEST(DocketLifeCycle, HoldWithNothingDueIsRefused)
{
    FixtureShop shop;
    Lane lane(shop);
    const double slip = lane.counter->dCurrSlipNo;
    // Drops whatever was recorded while the lane opened, because the texts are compared as a whole
    // list and the beeps as an exact count.
    shop.dialogs.clearRecord();
    EXPECT_FALSE(lane.life->SmthBtn1Click());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{LifeCycleText::HoldNeedsItem});
    EXPECT_EQ(shop.dialogs.beeps(), 1);
    EXPECT_EQ(lane.counter->dCurrSlipNo, slip);
}

TEST(DocketLifeCycle, HoldKeyRefusesWhilePartPaidOrChangingALine)
{
    FixtureShop shop;
    Lane lane(shop);
    // With 5.00 due, the refusal of an empty docket cannot be what answers the key here.
    ASSERT_TRUE(lane.sell("PLAIN", "2"));
    struct Case {
        bool toProcess;
        bool editing;
        QString message;
    };
    for (const Case& c : {Case{true, false, LifeCycleText::CompleteTendering},
                          Case{false, true, LifeCycleText::AcceptOrCancelToHold}}) {
        SCOPED_TRACE(c.message.toStdString());
        // Both flags are written on each pass, so the second case also switches off the first
        // case's part-paid state and each refusal is tested alone.
        lane.counter->bToProcess = c.toProcess;
        lane.counter->entry().bEditing = c.editing;
        shop.dialogs.clearRecord();
        EXPECT_FALSE(lane.life->SmthBtn1Click());
        EXPECT_EQ(shop.dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(shop.dialogs.beeps(), 2);
        // An empty linkCode shows that the refused key did not park the docket; a hold writes HOLD
        // there.
        EXPECT_TRUE(lane.counter->records().header(lane.counter->dCurrSlipNo)->linkCode.isEmpty());
    }
}

TEST(DocketLifeCycle, HoldParksTheDocketAndStartsTheNext)
{
    FixtureShop shop;
    Lane lane(shop);
    CounterSession& c = *lane.counter;
    ASSERT_TRUE(lane.sell("PLAIN", "2"));
    c.bLineDispOk = true;
    // Customer and tax exemption are set by hand so that the checks after the hold can show them
    // reset. If they survived, the next docket would start with this customer's terms.
    c.sCliCode = "C1";
    c.bIsCust = true;
    c.bTaxExempt = true;
    const double held = c.dCurrSlipNo;
    // Selling may already have written to the display, and the calls are compared below as one
    // complete, ordered list.
    shop.fakes.display.calls.clear();
    ASSERT_TRUE(lane.life->SmthBtn1Click());

    const std::optional<DocketHeader> h = c.records().header(held);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->linkCode, "HOLD");
    EXPECT_DOUBLE_EQ(h->netAmt, 5.00);
    EXPECT_EQ(c.records().lines(held).size(), 1u);
    // The parked docket keeps its number, so the lane moves on to the next one up.
    EXPECT_EQ(c.dCurrSlipNo, held + 1);
    EXPECT_TRUE(c.lines().empty());
    EXPECT_EQ(c.dueText(), "0.00");
    EXPECT_TRUE(c.sCliCode.isEmpty());
    EXPECT_FALSE(c.bIsCust);
    EXPECT_FALSE(c.bTaxExempt);
    EXPECT_EQ(shop.fakes.display.calls,
              (QStringList{"clear", "text 0,0 Corner Shop", "text 1,0 Welcome"}));
}

TEST(DocketLifeCycle, ReleaseBringsBackTheHeldDocketAndDropsTheEmptyOne)
{
    FixtureShop shop;
    Lane lane(shop);
    CounterSession& c = *lane.counter;
    ASSERT_TRUE(lane.sell("PLAIN", "2"));
    const double held = c.dCurrSlipNo;
    ASSERT_TRUE(lane.life->HoldSale());
    // The hold has already opened a new docket. Its number is noted here because releasing the
    // held one must delete this empty header.
    const double empty = c.dCurrSlipNo;
    // The choice has to be set before ReleaseSale, which opens the selection screen and takes its
    // answer within the same call.
    lane.choose(held);
    ASSERT_TRUE(lane.life->ReleaseSale());
    EXPECT_EQ(lane.screens.selectEnabled, std::vector<bool>{true});
    EXPECT_EQ(c.dCurrSlipNo, held);
    EXPECT_EQ(c.dueText(), "5.00");
    EXPECT_EQ(codes(c.lines()), QStringList{"PLAIN"});
    EXPECT_TRUE(c.records().header(held)->linkCode.isEmpty());
    EXPECT_FALSE(c.records().header(empty));   // its number is not reused
    // The released docket sells on.
    ASSERT_TRUE(lane.sell("PLAIN", "1"));
    // 5.00 brought back plus one more PLAIN at 2.50 makes 7.50, so the new line adds to the
    // released amount instead of starting again from zero.
    EXPECT_EQ(c.dueText(), "7.50");
}

TEST(DocketLifeCycle, ReleaseWithAnAmountDueOrNoChoiceChangesNothing)
{
    FixtureShop shop;
    Lane lane(shop);
    CounterSession& c = *lane.counter;
    ASSERT_TRUE(lane.sell("PLAIN", "2"));
    shop.dialogs.clearRecord();
    EXPECT_FALSE(lane.life->ReleaseSale());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{LifeCycleText::FinishOrHold});
    // No entry here means the refusal came before the selection screen was opened.
    EXPECT_TRUE(lane.screens.selectEnabled.empty());

    ASSERT_TRUE(lane.life->HoldSale());
    // After the hold nothing is due, so this second release gets as far as the screen. The empty
    // docket it starts from must survive when nothing is chosen.
    const double current = c.dCurrSlipNo;
    EXPECT_FALSE(lane.life->ReleaseSale());   // the screen closed without a choice
    EXPECT_EQ(c.dCurrSlipNo, current);
    EXPECT_TRUE(c.records().header(current));
}

// Mend: a held docket is released by one lane only.
TEST(DocketLifeCycle, ASecondLaneIsToldTheDocketIsOpenElsewhere)
{
    FixtureShop shop;
    Lane a(shop);
    Lane b(shop);
    ASSERT_TRUE(a.sell("PLAIN", "2"));
    const double held = a.counter->dCurrSlipNo;
    ASSERT_TRUE(a.life->HoldSale());
    a.choose(held);
    // Lane b picks the docket while it is still held but acts on the choice only after lane a has
    // taken it, so the claim has to look at the docket's state at the time of release.
    b.choose(held);
    const double bDocket = b.counter->dCurrSlipNo;
    ASSERT_TRUE(a.life->ReleaseSale());
    shop.dialogs.clearRecord();
    EXPECT_FALSE(b.life->ReleaseSale());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{LifeCycleText::OpenElsewhere});
    EXPECT_EQ(b.counter->dCurrSlipNo, bDocket);
    EXPECT_TRUE(b.counter->records().header(bDocket));   // b keeps its own docket
    EXPECT_EQ(a.counter->dCurrSlipNo, held);
}

TEST(DocketLifeCycle, TwoProcessesReleasingOneHeldDocket)
{
    FixtureShop shop;
    Lane lane(shop);
    ASSERT_TRUE(lane.sell("PLAIN", "2"));
    ASSERT_TRUE(lane.sell("SERVICE", "1"));
    const double held = lane.counter->dCurrSlipNo;
    ASSERT_TRUE(lane.life->HoldSale());
    const QString key = docketKey(held, 1);

    // The pipe is a starting gate: both children block in read until the parent writes, which
    // brings their two claims as close together as possible.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // A child stuck waiting is killed by the alarm signal. It then has not exited
            // normally, and the WIFEXITED check fails the test instead of letting it hang.
            alarm(20);
            // Each child gives up its copy of the write end. Otherwise, if the parent closed the
            // pipe without writing, read would never see the end of it.
            close(go[1]);
            char ch;
            // Exit codes: 0 claimed, 1 any other claim result, 2 an exception, 3 no start byte
            // received. Only the pair 0 and 1 passes, so an error in the losing child is not
            // mistaken for a refusal.
            int rc = 3;
            if (read(go[0], &ch, 1) == 1) {
                try {
                    rc = DocketLifeCycle::claimHeld(shop.dataDir, key) == ClaimResult::Claimed ? 0 : 1;
                } catch (...) {
                    rc = 2;
                }
            }
            // Leaves at once, so the child neither returns into the test with its copies of the
            // shop and lane nor runs the parent's exit handlers.
            _exit(rc);
        }
        pids.push_back(pid);
    }
    close(go[0]);
    // Two bytes, one for each child, as each reads exactly one.
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    close(go[1]);
    std::vector<int> results;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        results.push_back(WEXITSTATUS(status));
    }
    // Either child may win, so the results are sorted before they are compared.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int>{0, 1}));   // one claimed, one refused
    const std::optional<DocketHeader> h = lane.counter->records().header(held);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->linkCode.isEmpty());
    // Two PLAIN at 2.50 and one SERVICE at 15.00 make 20.00. Claiming clears the hold mark and
    // leaves the amount and lines alone.
    EXPECT_DOUBLE_EQ(h->netAmt, 20.00);
    EXPECT_EQ(codes(lane.counter->records().lines(held)), (QStringList{"PLAIN", "SERVICE"}));
}

TEST(DocketLifeCycle, ClearFieldsEndsRefundModeAndTheChange)
{
    FixtureShop shop;
    Lane lane(shop);
    CounterSession& c = *lane.counter;
    SaleEntry& e = c.entry();
    // The state is set directly, away from its resting values, so each check after CancelSale
    // shows a real change.
    c.bRefund = true;
    c.bTaxExempt = true;
    lane.life->refundCaption = "Sale F9";
    lane.life->refundLabel = "REFUND";
    e.bEditing = true;
    e.bPayment = true;
    e.MatCodeEditChange("PLAIN");
    lane.life->CancelSale();
    EXPECT_FALSE(c.bRefund);
    EXPECT_FALSE(c.bTaxExempt);
    EXPECT_EQ(lane.life->refundCaption, "Refund / credit F9");
    EXPECT_TRUE(lane.life->refundLabel.isEmpty());
    EXPECT_FALSE(e.bEditing);
    EXPECT_TRUE(e.bAdding);
    EXPECT_FALSE(e.bPayment);
    EXPECT_TRUE(e.matCodeText.isEmpty());
    EXPECT_FALSE(e.bValidCode);
    EXPECT_EQ(e.noUnitsText, "1");

    // Nothing happens during a review.
    c.bReviewing = true;
    // The first CancelSale cleared this flag, so it is set again; still being true afterwards
    // shows that the call did nothing.
    c.bRefund = true;
    lane.life->CancelSale();
    EXPECT_TRUE(c.bRefund);
}

TEST(DocketLifeCycle, VoidingAnEmptyDocketOnlyLogs)
{
    FixtureShop shop;
    Lane lane(shop);
    const double slip = lane.counter->dCurrSlipNo;
    lane.life->voidDocket();
    // Exactly one log entry is expected even though there is no line to void, and the docket keeps
    // its number and header.
    EXPECT_EQ(shop.purposes().filter("Clearing docket").size(), 1);
    EXPECT_EQ(lane.counter->dCurrSlipNo, slip);
    EXPECT_TRUE(lane.counter->records().header(slip));
}

TEST(DocketLifeCycle, VoidDocketWhileChangingALineIsRefusedAndLogged)
{
    FixtureShop shop;
    Lane lane(shop);
    ASSERT_TRUE(lane.sell("PLAIN", "2"));
    lane.counter->entry().bEditing = true;
    shop.dialogs.clearRecord();
    lane.life->voidDocket();
    EXPECT_EQ(shop.dialogs.texts(), QStringList{LifeCycleText::AcceptOrCancelFirst});
    EXPECT_EQ(codes(lane.counter->lines()), QStringList{"PLAIN"});
    EXPECT_TRUE(shop.purposes().contains("Clearing docket"));
}

TEST(DocketLifeCycle, VoidDocketDuringReviewOrTenderingDoesNothing)
{
    FixtureShop shop;
    Lane lane(shop);
    ASSERT_TRUE(lane.sell("PLAIN", "2"));
    for (int i = 0; i < 2; ++i) {
        // The first pass has only the review flag set, the second only the tendering flag, so each
        // must stop the void by itself.
        lane.counter->bReviewing = i == 0;
        lane.counter->bToProcess = i == 1;
        lane.life->voidDocket();
        EXPECT_EQ(lane.counter->lines().size(), 1u);
    }
    // These two states leave no log entry, unlike the refusal while a line is being changed, which
    // is logged.
    EXPECT_FALSE(shop.purposes().contains("Clearing docket"));
}

TEST(DocketLifeCycle, VoidDocketVoidsEveryLineAndGivesTheStockBack)
{
    FixtureShop shop;
    Lane lane(shop);
    CounterSession& c = *lane.counter;
    ASSERT_TRUE(lane.sell("PLAIN", "2"));
    ASSERT_TRUE(lane.sell("SPECIAL", "1"));
    ASSERT_TRUE(lane.sell("SERVICE", "1"));
    // Shows that the sale took two from 100, so the 100 checked after the void is stock given back
    // and not stock that never moved.
    EXPECT_EQ(shop.inStock("PLAIN"), 98);
    const double slip = c.dCurrSlipNo;
    lane.life->voidDocket();
    EXPECT_TRUE(c.lines().empty());
    EXPECT_EQ(shop.inStock("PLAIN"), 100);
    EXPECT_EQ(shop.inStock("SPECIAL"), 50);
    EXPECT_EQ(c.dueText(), "0.00");
    EXPECT_TRUE(shop.purposes().contains("Clearing docket"));
    // Regression: the void that emptied the docket deleted its header and
    // took the next number, leaving a gap.  The docket stays open under its
    // number, and the next sale goes onto it.
    EXPECT_EQ(c.dCurrSlipNo, slip);
    ASSERT_TRUE(c.records().header(slip));
    EXPECT_DOUBLE_EQ(c.records().header(slip)->netAmt, 0);
    EXPECT_DOUBLE_EQ(c.records().header(slip)->gstAmt, 0);
    // The next number offered is still one above the open docket, so the void used up none.
    EXPECT_DOUBLE_EQ(c.records().provisionalDocketNumber(), slip + 1);
    ASSERT_TRUE(lane.sell("PLAIN", "1"));
    EXPECT_EQ(c.lines().size(), 1u);
    EXPECT_EQ(c.dCurrSlipNo, slip);
    // Just the new PLAIN at 2.50: nothing of the voided lines remains in the header's amount.
    EXPECT_DOUBLE_EQ(c.records().header(slip)->netAmt, 2.50);
}

// A component line that refuses its void is passed over: the pass ends.
TEST(DocketLifeCycle, VoidDocketEndsAfterOnePassOverPackageComponents)
{
    FixtureShop shop;
    Lane lane(shop);
    CounterSession& c = *lane.counter;
    // This line stands first on purpose: the pass must step over its refusal to reach the lines
    // behind it, and must not keep coming back to it.
    lane.packageLine("PLAIN", "OTHER", 0, 1);   // a component whose package is not on the docket
    ASSERT_TRUE(lane.sell("SPECIAL", "1"));
    lane.packageLine("PACK", "", 12.00);
    lane.packageLine("PLAIN", "PACK", 0, 1);
    lane.packageLine("SERVICE", "PACK", 0, 1);
    shop.dialogs.clearRecord();
    lane.life->voidDocket();
    EXPECT_EQ(codes(c.lines()), QStringList{"PLAIN"});
    // PACK also had a PLAIN component, so the code alone does not tell which line stayed; the
    // packId does.
    EXPECT_EQ(c.lines().at(0).packId, "OTHER");
    // A single message means the stray component was tried once, and that PACK's own components
    // went without a refusal.
    EXPECT_EQ(shop.dialogs.texts(), QStringList{LineCommandText::VoidThePackage});
    EXPECT_TRUE(shop.purposes().contains("Clearing docket"));
}

// Regression: "Copy transactions to library" took a held docket (and the
// docket open on a lane) to the library: it left the held list, could never
// be paid, and its goods were already off the stock counters.
TEST(DocketLifeCycle, TheLibraryCopyLeavesHeldAndOpenDocketsAtTheCounter)
{
    FixtureShop shop;
    for (const char* library : {"RCashSales.dbf", "RSalesDet.dbf", "RReceipt.dbf"}) {
        if (!data::tableExists(shop.dataDir, library))
            data::createCatalogueTable(shop.dataDir, *data::schema::findTable(library));
    }
    // Declared outside the block because the lane that supplies the numbers is gone before the
    // copy runs.
    double held = 0, open = 0;
    {
        Lane lane(shop);
        ASSERT_TRUE(lane.sell("PLAIN", "2"));
        held = lane.counter->dCurrSlipNo;
        ASSERT_TRUE(lane.life->HoldSale());
        open = lane.counter->dCurrSlipNo;
        ASSERT_TRUE(lane.sell("PLAIN", "1"));
    }   // the lane closes with its docket open

    const endofday::CopyOutcome out = endofday::LibraryCopy(shop.dataDir).run();
    // A copy that was refused or failed would also leave both dockets in place, so the checks
    // below count only once it has succeeded.
    ASSERT_TRUE(out.ok()) << out.refusal.toStdString() << out.failure.toStdString();
    // The lane is closed, so the dockets are read back through a separate SaleRecords on the same
    // data folder.
    SaleRecords records(shop.dataDir, 1);
    for (const double slip : {held, open}) {
        EXPECT_TRUE(records.header(slip)) << slip;
        EXPECT_EQ(records.lines(slip).size(), 1u) << slip;
    }
    for (const char* library : {"RCashSales.dbf", "RSalesDet.dbf"}) {
        data::Table t;
        t.open(shop.dataDir, library);
        EXPECT_EQ(t.recordCount(), 0u) << library;
    }
    // The list is filtered on the hold mark, so finding the docket in it shows that the mark
    // survived the copy as well as the header.
    DocketList list(shop.dataDir, 1, [](const DocketHeader& h) { return h.linkCode == DocketState::Held; },
                    DocketState::Held);
    list.fetchAll();
    EXPECT_GE(list.indexOf(held), 0) << "still on the held list";

    // A newly opened lane completes the check: the held docket can still be released, with its two
    // PLAIN at 2.50 due as 5.00.
    Lane next(shop);
    next.choose(held);
    ASSERT_TRUE(next.life->ReleaseSale());
    EXPECT_EQ(next.counter->dCurrSlipNo, held);
    EXPECT_EQ(next.counter->dueText(), "5.00");
}

} // namespace docket_life_cycle_test

