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
