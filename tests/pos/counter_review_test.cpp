// Docket review at the counter over the shop of review_fixture.h: loading a
// stored docket, the part-paid docket handed back for completion, the
// reprint and the end of the review.
#include "pos/CounterReview.h"
#include "pos/SaleEntry.h"
#include "pos/SaleJournal.h"
#include "pos/seams/SecondMonitor.h"
#include "review_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// A lane logged on as cashier 101 with one empty docket open, wrapped by the review under test.
// Members are destroyed in reverse order, so the review goes before the counter it was built on,
// and the counter before the shop that made it; keep that order when adding a field.
struct ReviewCounter {
    ReviewShop shop;
    FakeDocketScreens screens;
    std::unique_ptr<CounterSession> counter;
    std::unique_ptr<CounterReview> review;

    ReviewCounter()
    {
        // The first docket takes the number after LASTSLIPNO, so 200 makes the open docket 201 and
        // the one after it 202. The tests below rely on both numbers.
        shop.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 200.0}});
        // The logon is scripted before FormActivate, because that call is what asks for the
        // cashier.
        shop.fakes.prompts.onLogon(typeCashier("101"));
        counter = shop.session();
        counter->FormActivate();
        review = std::make_unique<CounterReview>(*counter, screens);
        // Messages and beeps of the start-up are dropped, so the exact counts in the tests belong
        // to the review alone.
        shop.dialogs.clearRecord();
    }

    // Queues the answer the fake review screen gives when it opens, so it must run before
    // ReviewSale. With nothing queued the screen closes without a choice.
    void choose(int slipNo, bool notProcessed)
    {
        screens.reviews.push_back(
            ReviewChoice{docketKey(slipNo, 1), QString::number(slipNo), notProcessed});
    }
};

} // namespace

TEST(CounterReview, ADocketWithLinesIsNotLeftForAReview)
{
    ReviewCounter t;
    // 201 is the docket now open, so this line makes it a sale in progress rather than an empty
    // docket the review may replace.
    t.shop.line(201, "MILK", "Milk 1L", 1, 2.50);
    t.review->ReviewSale(false);
    EXPECT_TRUE(t.screens.selectEnabled.empty()) << "the review screen never opened";
    EXPECT_EQ(t.shop.dialogs.texts(), QStringList{ReviewCounterText::VoidOrTenderFirst});
    EXPECT_EQ(t.shop.dialogs.beeps(), 2);
    EXPECT_EQ(t.counter->dCurrSlipNo, 201);
}

TEST(CounterReview, APaidDocketIsShownForReviewAndReprintedWhenItEnds)
{
    ReviewCounter t;
    t.choose(101, false);
    // The argument says an entry is being edited and reaches the screen inverted: true here opens
    // it with selecting disabled, false elsewhere opens it enabled.
    t.review->ReviewSale(true);
    EXPECT_EQ(t.screens.selectEnabled, std::vector<bool>{false}) << "no choosing while an entry is edited";
    EXPECT_TRUE(t.counter->bReviewing);
    EXPECT_FALSE(t.counter->bToProcess);
    EXPECT_EQ(t.counter->dCurrSlipNo, 101);
    EXPECT_EQ(t.counter->dueText(), "20.00");
    EXPECT_EQ(t.counter->sCliCode, "C1");
    EXPECT_EQ(t.review->otherTendersCaption(), "Clear review");
    EXPECT_EQ(t.review->changeItemCaption(), "Review Details F7");
    EXPECT_FALSE(t.counter->records().header(201)) << "the empty docket left for the review is gone";
    EXPECT_TRUE(t.shop.dialogs.texts().isEmpty());
    EXPECT_TRUE(t.counter->Button5Click()) << "a reviewed docket lets the counter close";

    // The answer must be in place before ClearReview, which asks about the reprint while it runs.
    t.shop.fakes.prompts.answerConfirm(true);
    t.review->ClearReview();
    EXPECT_EQ(t.shop.fakes.prompts.shown.last(), "confirm: Reprint sales receipt?");
    ASSERT_EQ(t.shop.fakes.documents.receipts.size(), 1u);
    const ReceiptRequest& r = t.shop.fakes.documents.receipts[0];
    EXPECT_EQ(r.dSlipNo, 101);
    EXPECT_TRUE(r.bReview);
    EXPECT_EQ(r.iCoyCode, 1);
    EXPECT_FALSE(t.counter->bReviewing);
    // The empty docket 201 was deleted when the review began, yet its number is not handed out
    // again.
    EXPECT_EQ(t.counter->dCurrSlipNo, 202) << "the next docket takes a new number";
    EXPECT_EQ(t.counter->dueText(), "0.00");
    EXPECT_EQ(t.review->otherTendersCaption(), "Other tender");
    EXPECT_EQ(t.review->changeItemCaption(), "Change item F7");
    EXPECT_TRUE(t.counter->records().header(101)) << "the reviewed docket stays";
}

TEST(CounterReview, ClearReviewAnsweredNoPrintsNothingAndStartsTheNextDocket)
{
    ReviewCounter t;
    t.choose(105, false);
    t.review->ReviewSale(false);
    t.shop.fakes.prompts.answerConfirm(false);
    t.review->ClearReview();
    EXPECT_TRUE(t.shop.fakes.documents.receipts.empty());
    EXPECT_EQ(t.counter->dCurrSlipNo, 202);
    EXPECT_TRUE(t.counter->docketOpen());
}

// The second monitor as the counter sees it: each refresh recorded.
struct ReviewSecondMonitor : SecondMonitor {
    // One entry per refresh, slip number without decimals and then the due text, for example "202
    // 0.00".
    QStringList refreshes;
    void refresh(const QString& dueText, double slipNo) override
    {
        refreshes << QString::number(slipNo, 'f', 0) + " " + dueText;
    }
};

TEST(CounterReview, ClearReviewResetsTheEntryTheDiscountsAndPayOutsAndRefreshesTheSecondMonitor)
{
    ReviewCounter t;
    ReviewSecondMonitor monitor;
    t.counter->bUse2ndScrn = true;
    t.counter->secondMonitor = &monitor;
    t.choose(101, false);
    t.review->ReviewSale(false);
    // What a reviewed docket can leave behind on the counter.
    SaleEntry& e = t.counter->entry();
    // Each value set here differs from what the reset should leave, so a field the reset forgets
    // shows up. The reference is read again after ClearReview, so the entry has to be reset in
    // place, not replaced by a new object.
    e.dItemDisc = 1.5;
    e.bPerDisc = e.bDollDisc = true;
    e.bPayment = e.bCashOut = true;
    e.dPayment = 4;
    e.dCashOut = 20;
    e.noUnitsText = "3";
    e.unitPriceText = "9.99";
    // Set to the opposite of the lane's default, whichever that is, so the check below cannot pass
    // by chance.
    e.bOverRide = !t.counter->settings.bManDef;
    t.counter->bRefund = t.counter->bTaxExempt = true;
    t.counter->dCashOut = 20;
    // Loading docket 101 may already have refreshed the monitor; clearing here lets the test
    // demand exactly one refresh from ClearReview.
    monitor.refreshes.clear();

    t.shop.fakes.prompts.answerConfirm(false);
    t.review->ClearReview();
    EXPECT_EQ(e.dItemDisc, 0);
    EXPECT_FALSE(e.bPerDisc);
    EXPECT_FALSE(e.bDollDisc);
    EXPECT_FALSE(e.bPayment);
    EXPECT_FALSE(e.bCashOut);
    EXPECT_EQ(e.dPayment, 0);
    EXPECT_EQ(e.dCashOut, 0);
    EXPECT_EQ(e.noUnitsText, "1");
    EXPECT_EQ(e.unitPriceText, "00.00");
    EXPECT_EQ(e.bOverRide, t.counter->settings.bManDef) << "back to the lane's entry mode";
    EXPECT_FALSE(t.counter->bRefund);
    EXPECT_FALSE(t.counter->bTaxExempt);
    EXPECT_EQ(t.counter->dCashOut, 0);
    EXPECT_EQ(t.counter->dTotRefund, 0);
    EXPECT_EQ(t.review->refundCaption(), "Refund / credit F9");
    EXPECT_EQ(monitor.refreshes, QStringList{"202 0.00"}) << "the customer sees the new, empty docket";
}

TEST(CounterReview, APartPaidDocketIsHandedBackToBeCompleted)
{
    ReviewCounter t;
    t.choose(103, true);
    t.review->ReviewSale(false);
    EXPECT_FALSE(t.counter->bReviewing) << "the review ends at once";
    EXPECT_TRUE(t.counter->bToProcess);
    EXPECT_EQ(t.shop.dialogs.texts(),
              QStringList{"This docket has not been fully paid. There is $10.00 still to pay."});
    EXPECT_EQ(t.shop.dialogs.beeps(), 2);
    // The due amount becomes what is left to pay, and the tender screen is later asked for this
    // same 10.00, not for the docket's full total.
    EXPECT_EQ(t.counter->dueText(), "10.00");
    EXPECT_EQ(t.review->otherTendersCaption(), "Other tender");

    // The fake tender screen hands back queued results, so this one must be pushed before
    // tenderOutstanding opens it.
    t.shop.fakes.tenders.tenderResults.push_back({true, true, 10.0, 0, 0, 0});
    const TenderResult paid = t.review->tenderOutstanding(TenderCode::Eftpos);
    EXPECT_TRUE(paid.bAccept);
    ASSERT_EQ(t.shop.fakes.tenders.tenders.size(), 1u);
    const TenderRequest& r = t.shop.fakes.tenders.tenders[0];
    EXPECT_DOUBLE_EQ(r.dTotal, 10.0);
    EXPECT_EQ(r.dCurrSlipNo, 103);
    EXPECT_TRUE(r.bToProcess);
    EXPECT_EQ(r.sPayType, "EFTPOS");
}

// Regression: the review's completion of a part-paid docket opened the
// tender screen without the approval hook the tender keys use: a card
// approved there and the lane stopped before the sale was stored left no
// journal, so the next start stored nothing.
TEST(CounterReview, ACardApprovedCompletingAPartPaidDocketIsJournalledFirst)
{
    ReviewCounter t;
    t.shop.line(103, "TEA", "Tea", 1, 30.00);
    t.choose(103, true);
    t.review->ReviewSale(false);
    std::optional<StoredSale> journalled;
    // Runs while the tender screen is still open and plays the card terminal approving. A failed
    // ASSERT in here leaves just the lambda, but journalled then stays empty and the ASSERT after
    // the tender stops the test.
    t.shop.fakes.tenders.duringTender = [&](const TenderRequest& r) {
        ASSERT_TRUE(r.approved);
        r.approved(TenderResult{true, true, 10.0, 0, 0, 0});
        // Read at this moment because the order is what matters: the journal must exist as soon as
        // the approval hook returns, before tenderOutstanding goes on to store the sale.
        journalled = SaleJournal(t.shop.programDir).read();
    };
    t.shop.fakes.tenders.tenderResults.push_back({true, true, 10.0, 0, 0, 0});
    t.shop.fakes.prompts.answerConfirm(false);   // no receipt
    t.review->tenderOutstanding(TenderCode::Eftpos);
    ASSERT_TRUE(journalled.has_value()) << "journalled before the screen stamps the docket";
    EXPECT_EQ(journalled->slipNo, 103);
    EXPECT_EQ(journalled->saleType, SaleType::Eftpos);
}

TEST(CounterReview, OnlyAnAmountStillOwedInWholeCentsEndsTheReview)
{
    struct Case {
        double net, tendered;
        bool fromHold;
        QString message;
    } const cases[] = {
        {30.00, 20.00, false, "This docket has not been fully paid. There is $10.00 still to pay."},
        {20.004, 20.00, false, ""},   // less than half a cent
        {30.00, 20.00, true, ""},     // a released held docket never says so
        {-12.00, 0, false, ""},       // a refund owes nothing
    };
    // Each case gets a fresh counter and shop, so docket 300 and the recorded messages do not
    // carry over. For 30.00 less 20.00 the message names 10.00; for 20.004 less 20.00 the 0.004
    // left is under half a cent and nothing is said.
    for (const Case& c : cases) {
        ReviewCounter t;
        t.shop.docket(300, c.net, "EFTPOS", c.tendered, "06/03/2026");
        EXPECT_TRUE(t.review->DisplaySalesSlip("300-1", c.fromHold));
        // Joining the texts turns "no message" into an empty string, so one comparison serves both
        // kinds of case.
        EXPECT_EQ(t.shop.dialogs.texts().join(""), c.message) << c.net << " " << c.fromHold;
        EXPECT_EQ(t.counter->dCurrSlipNo, 300);
        // A negative net is carried into the refund total as it stands, -12.00 in the last case; a
        // sale leaves the total at 0.
        EXPECT_EQ(t.counter->dTotRefund, c.net < 0 ? c.net : 0);
    }
}

TEST(CounterReview, ClosingTheReviewScreenWithoutAChoiceKeepsTheDocket)
{
    // No choice is queued, so the screen opens and closes empty-handed. Docket 201 must survive
    // this, whereas a chosen docket causes the empty one to be deleted.
    ReviewCounter t;
    t.review->ReviewSale(false);
    EXPECT_EQ(t.screens.selectEnabled, std::vector<bool>{true});
    EXPECT_FALSE(t.counter->bReviewing);
    EXPECT_EQ(t.counter->dCurrSlipNo, 201);
    EXPECT_TRUE(t.counter->records().header(201));
    EXPECT_FALSE(t.review->DisplaySalesSlip("999-1", false)) << "no such docket";
}
