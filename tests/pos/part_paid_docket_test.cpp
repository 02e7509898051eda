// A docket paid in part by card and completed later through the review:
// both card payments are recorded, and the banking screen, the audit and
// the payment type report read the whole amount.
#include "fixture_shop.h"
#include "review_fixture.h"
#include "data/sql/Connection.h"
#include "endofday/AuditReport.h"
#include "endofday/BankingFigures.h"
#include "endofday/DayTotals.h"
#include "endofday/PaymentTypeReport.h"
#include "pos/CounterReview.h"
#include "pos/DocketDiscount.h"
#include "pos/LineCommands.h"
#include "pos/LineDialogs.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "support/FakePrinters.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

TEST(PartPaidDocket, TheSecondCardPaymentIsRecordedAndTheDayReadsTheWholeAmount)
{
    ScopedFakePrinters printers;
    ShopOptions noReceipt;
    noReceipt.settings = {{"PROMPTRECP", 1}};
    FixtureShop shop(noReceipt);
    auto counter = shop.openCounter();
    ASSERT_TRUE(sellAtCounter(*counter, "PLAIN", "12"));
    ASSERT_EQ(counter->dueText(), "30.00");
    const double slip = counter->dCurrSlipNo;

    // 10.00 approved on the card: stored as a part payment.
    SaleCompletionFlow flow(*counter);
    shop.fakes.tenders.tenderResults.push_back({true, true, 10, 0, 0, 0});
    flow.TenderKey(TenderCode::Eftpos);
    ASSERT_TRUE(isPartPaidEftpos(*counter->records().header(slip)));

    // Reviewed ("not fully paid", 20.00 due) and 20.00 approved.
    FakeDocketScreens screens;
    screens.reviews.push_back(ReviewChoice{docketKey(slip, 1), QString::number(slip), true});
    CounterReview review(*counter, screens);
    review.ReviewSale(false);
    ASSERT_EQ(counter->dCurrSlipNo, slip);
    ASSERT_EQ(counter->dueText(), "20.00");
    // "Refresh due Amount" keeps what is still to pay.
    counter->RefreshDueAmount();
    ASSERT_EQ(counter->dueText(), "20.00");
    shop.fakes.tenders.tenderResults.push_back({true, true, 20, 0, 0, 0});
    flow.TenderKey(TenderCode::Eftpos);
    ASSERT_EQ(shop.fakes.tenders.tenders.size(), 2u);

    const DocketHeader h = *counter->records().header(slip);
    EXPECT_DOUBLE_EQ(h.netAmt, 30);
    EXPECT_DOUBLE_EQ(h.tendered, 30);
    EXPECT_EQ(paymentRowCount(counter->records(), slip), 2);

    const QDate day = shop.clock.now().date();
    data::sql::Connection db(shop.dataDir);
    const endofday::BankingFigures banking = endofday::BankingFigures::of(endofday::readDayTotals(db, 1, day), 150);
    EXPECT_EQ(banking.electronic, 3000);
    EXPECT_EQ(banking.eftpos, 3000);
    const endofday::AuditData audit = endofday::readAudit(db, shop.dataDir, 1, day);
    EXPECT_DOUBLE_EQ(audit.summary.dTotEFT, 30);
    const endofday::PaymentSummaryData summary =
        endofday::readPaymentSummary(db, shop.dataDir, 1, endofday::PaymentPeriod::oneDay(day));
    EXPECT_DOUBLE_EQ(summary.dTotEFTPOS, 30);
}

// A docket paid in part keeps its payment until it is completed: a docket
// discount (whose header rewrite sets TENDERED back to 0) is refused, and
// the credit card key adds no surcharge to what is still to pay.
TEST(PartPaidDocket, NeitherADiscountNorASurchargeTakesItsPaymentOff)
{
    ScopedFakePrinters printers;
    ShopOptions options;
    options.settings = {{"PROMPTRECP", 1}, {"SURCHARGE", 1}, {"SURAMOUNT", 2.5}, {"VOUCHDISC", 1}};
    FixtureShop shop(options);
    auto counter = shop.openCounter();
    ASSERT_TRUE(sellAtCounter(*counter, "PLAIN", "12"));
    const double slip = counter->dCurrSlipNo;
    SaleCompletionFlow flow(*counter);
    shop.fakes.tenders.tenderResults.push_back({true, true, 10, 0, 0, 0});
    flow.TenderKey(TenderCode::Eftpos);
    FakeDocketScreens screens;
    screens.reviews.push_back(ReviewChoice{docketKey(slip, 1), QString::number(slip), true});
    CounterReview(*counter, screens).ReviewSale(false);
    ASSERT_TRUE(counter->bToProcess);

    DocketDiscount discount(*counter);
    EXPECT_FALSE(discount.approve() && discount.IncludeVoucherDiscount(DiscountKind::Dollar, 5));
    EXPECT_DOUBLE_EQ(counter->records().header(slip)->tendered, 10) << "the card part stays recorded";
    EXPECT_EQ(counter->dueText(), "20.00");

    shop.fakes.tenders.tenderResults.push_back({true, true, 20, 0, 0, 0});
    flow.TenderKey(TenderCode::CreditCard);
    ASSERT_EQ(shop.fakes.tenders.tenders.size(), 2u);
    EXPECT_DOUBLE_EQ(shop.fakes.tenders.tenders[1].dTotal, 20) << "what is still to pay, no surcharge";
    const DocketHeader h = *counter->records().header(slip);
    EXPECT_DOUBLE_EQ(h.netAmt, 30);
    EXPECT_DOUBLE_EQ(h.tendered, 30);
    EXPECT_EQ(paymentRowCount(counter->records(), slip), 2);
}

// Caught: the void on a docket paid in part counted the goods left as the
// lines stood, not as the docket would charge them once the line is gone:
// four loaves at 50 % off (5.00), key cutting (15.00), three loaves returned
// (3.75 back), 10.00 paid by card; voiding the loaves' sale takes the
// return's price back up to full (7.50), leaving 7.50 of goods under the
// 10.00 paid -- the docket owing the customer 2.50 and the banking 10.00
// out.  The void is decided on the docket priced again after it.
TEST(PartPaidDocket, AVoidIsDecidedOnTheDocketPricedAgainAfterIt)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    auto counter = shop.openCounter();
    ASSERT_TRUE(sellAtCounter(*counter, "PLAIN", "4"));
    LineDialogs dialogs(*counter, {[](QtyDiscount& q) {
                                       q.edDiscountChange("50");
                                       q.accept();
                                   },
                                   {}});
    ASSERT_TRUE(dialogs.AdvSmoothButton10Click(counter->lines().front()));
    ASSERT_TRUE(sellAtCounter(*counter, "SERVICE", "1"));
    counter->bRefund = true;
    ASSERT_TRUE(sellAtCounter(*counter, "PLAIN", "3"));
    ASSERT_EQ(counter->dueText(), "16.25");
    const double slip = counter->dCurrSlipNo;
    shop.fakes.tenders.tenderResults.push_back({true, true, 10, 0, 0, 0});
    SaleCompletionFlow(*counter).TenderKey(TenderCode::Eftpos);
    FakeDocketScreens screens;
    screens.reviews.push_back(ReviewChoice{docketKey(slip, 1), QString::number(slip), true});
    CounterReview(*counter, screens).ReviewSale(false);
    ASSERT_EQ(counter->dCurrSlipNo, slip);
    ASSERT_EQ(counter->dueText(), "6.25");

    const std::vector<DocketLine> before = counter->records().lines(slip);
    shop.dialogs.clearRecord();
    EXPECT_EQ(LineCommands(*counter).voidItem(before.front()), VoidOutcome::Refused);
    EXPECT_TRUE(shop.dialogs.texts().contains(CommandText::voidUnderPayment(10)));
    EXPECT_EQ(counter->records().lines(slip).size(), before.size());
    EXPECT_EQ(counter->dueText(), "6.25");
    // The return voided instead leaves more goods than were paid for.
    EXPECT_EQ(LineCommands(*counter).voidItem(before.back()), VoidOutcome::Voided);
    EXPECT_EQ(counter->dueText(), "10.00");
}
