// A card request the lane's ledger holds is settled by its own result, on
// whatever road the docket is then paid: only the sale journalled with its
// approval lets it go.  Each test is keyed as the cashier keys it, on the
// counter's real screens against the simulated TwoWay terminal (the
// terminal holds the request it was sent until the test has it answer).
#include "card_counter.h"
#include "serial_card_counter.h"

#include "payment/HeldRequest.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "tender/forms/TenderForms.h"

#include <gtest/gtest.h>

namespace card_own_sale_test {

using namespace brindle;
using namespace brindle::testing::serial_cards;
using brindle::testing::paymentRows;
namespace card_counter = brindle::testing::card_counter;
using Answer = CounterTerminal::Answer;

// The docket in hand by card for card, the terminal silent: "Cancel"
// closes the screen and the ledger keeps the request.
payment::HeldRequest leaveHeld(CounterTerminal& t, const QString& card)
{
    t.tenderKey([&](EftposTender& s) {
        t.mode = Answer::Silent;
        card_counter::press(s, card, {});
        t.terminal.settle();
        t.run(s);
        ASSERT_FALSE(s.closed());
        s.Button13Click();
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString();
    });
    const std::optional<payment::HeldRequest> held = payment::HeldRequestFile(t.lane.programDir).read();
    EXPECT_TRUE(held.has_value()) << "the ledger keeps the request without a result";
    return held.value_or(payment::HeldRequest{});
}

// "Other tenders", "Coupon" for the whole docket, "Accept F2".
void payByCoupon(CounterTerminal& t, const QString& amount)
{
    t.lane.dialogs.onModal(
        [](QDialog& form) {
            static_cast<payment::TTSQSPayMethodForm&>(form).BitBtn13->click();
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSQSPayMethodForm");
    t.lane.dialogs.onModal(
        [&](QDialog& form) {
            EftposTender& s = static_cast<payment::TTSEFTPOSPayForm&>(form).tender;
            s.amounts.setText(1, amount);
            s.Button11Click();
            EXPECT_TRUE(s.closed() && s.amounts.bAccept) << s.amounts.Label4.toStdString();
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    t.lane.fakes.prompts.answerConfirm(false);   // no receipt
    ASSERT_TRUE(pos::SaleCompletionFlow(*t.counter).SaveSale());
}

// The "Cash" key for what the docket is due (a refund: handed back).
void payByCash(CounterTerminal& t)
{
    t.lane.dialogs.onModal(
        [&](QDialog& form) {
            EftposTender& s = static_cast<payment::TTSEFTPOSPayForm&>(form).tender;
            s.amounts.setText(1, QString::number(s.amounts.dTotal, 'f', 2));
            s.Button11Click();
            EXPECT_TRUE(s.closed() && s.amounts.bAccept) << s.amounts.Label4.toStdString();
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    pos::SaleCompletionFlow(*t.counter).TenderKey(pos::TenderCode::Cash);
}

qint64 dayCard(const CounterTerminal& t)
{
    return card_counter::dayTotals(t.lane).eftpos;
}

// The next docket's card payment of 5.00 while the terminal still has the
// earlier request: "To pinpad" sends nothing new and waits on it; the
// terminal approves it late, which settles it as another docket's (told
// to the cashier as told); then the 5.00 goes out and is approved.
void nextDocketMeetsTheHeldRequest(CounterTerminal& t, const QString& told)
{
    t.addLine(5);
    const int requests = t.cardRequests();
    t.tenderKey([&](EftposTender& s) {
        card_counter::press(s, "5.00", {});
        t.terminal.settle();
        ASSERT_EQ(t.cardRequests(), requests) << "nothing new while the terminal may approve the held request";
        t.approveLate(s, [&] { return t.wasTold(told); });
        ASSERT_TRUE(t.wasTold(told)) << t.told().join('|').toStdString();
        t.run(s);   // a reversal, where there is one, and its answer
        for (int k = 0; k < 3 && !s.closed(); ++k) {
            t.mode = Answer::Approve;
            card_counter::press(s, "5.00", {});
            t.run(s);
        }
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString() << " | told: " << t.told().join('|').toStdString();
    });
}

// The tests run on each serial terminal.
class CardRequestOwnSale : public ::testing::TestWithParam<std::string> {};

// Regression: docket 10.00, "To pinpad", no result, "Cancel"; the
// customer pays by coupon.  The ledger let the request go at the next
// screen (the header's TENDERED of 10.00, paid as a coupon, was taken for
// its approval), and the next docket's "To pinpad" sent a new request
// while the terminal still had the first: its late 10.00 approval was
// recorded nowhere.
TEST_P(CardRequestOwnSale, ADocketPaidByCouponLeavesItsRequestToItsResult)
{
    CounterTerminal t(variantNamed(GetParam()));
    t.addLine(10);
    const double first = t.counter->dCurrSlipNo;
    const payment::HeldRequest held = leaveHeld(t, "10.00");
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(payByCoupon(t, "10.00"));
    ASSERT_EQ(t.counter->records().header(first)->saleType.trimmed(), "Coupon");
    // VXLink has no reversal: the cashier is told the card stays charged.
    const bool reverses = !t.variant.vx;
    ASSERT_NO_FATAL_FAILURE(nextDocketMeetsTheHeldRequest(
        t, reverses ? payment::HeldText::approvedLate(held) : payment::HeldText::keptCharged(held)));
    if (reverses)
        EXPECT_TRUE(t.wasTold(payment::HeldText::reversed(held))) << t.told().join('|').toStdString();
    EXPECT_EQ(t.charged, reverses ? 500 : 1500) << "the late approval reversed or told, the next docket charged once";
    EXPECT_EQ(dayCard(t), 500) << "the payment rows' card money: the next docket's";
    EXPECT_FALSE(payment::HeldRequestFile(t.lane.programDir).read().has_value());
}

// Regression: a card refund of -12.30 without a result, then handed back
// in cash.  The header (SALETYPE "Refund", TENDERED -12.30) was taken for
// the card refund's approval and the request let go; a later card request
// went out while the terminal still had the refund.  The refund approved
// late stays refunded and the cashier is told.
TEST_P(CardRequestOwnSale, ARefundHandedBackInCashLeavesTheCardRefundToItsResult)
{
    CounterTerminal t(variantNamed(GetParam()));
    t.addLine(-12.3);
    const double first = t.counter->dCurrSlipNo;
    const payment::HeldRequest held = leaveHeld(t, "-12.30");
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(held.kind, payment::HeldRequest::Kind::Refund);
    ASSERT_NO_FATAL_FAILURE(payByCash(t));
    ASSERT_TRUE(pos::hasPaymentRow(t.counter->records(), first)) << "refunded in cash";
    ASSERT_NO_FATAL_FAILURE(nextDocketMeetsTheHeldRequest(t, payment::HeldText::keptCharged(held)));
    EXPECT_EQ(t.charged, -1230 + 500) << "the card refund stays, the next docket charged once";
    EXPECT_FALSE(payment::HeldRequestFile(t.lane.programDir).read().has_value());
}

// Regression: a held purchase of 10.00 taken on the "Cash and EFTPOS" key
// keyed as 4.00 cash and 6.00 card: the terminal's late approval of the
// 10.00 was stored as 6.00 card and 4.00 cash, and the float took in 4.00
// of cash that never came.  An approval taken from the ledger records what
// the terminal was asked.
TEST_P(CardRequestOwnSale, AHeldApprovalTakenOnCashAndEftposRecordsTheRequestAsSent)
{
    CounterTerminal t(variantNamed(GetParam()));
    t.addLine(10);
    const double slip = t.counter->dCurrSlipNo;
    leaveHeld(t, "10.00");
    if (::testing::Test::HasFatalFailure())
        return;
    const pos::TillFloat before = t.tillFloat();
    t.lane.dialogs.onModal(
        [&](QDialog& form) {
            EftposTender& s = static_cast<payment::TTSEFTPOSPayForm&>(form).tender;
            s.amounts.setText(1, "4.00");
            s.amounts.setText(2, "6.00");
            s.BitBtn3Click();
            t.terminal.settle();
            EXPECT_EQ(t.cardRequests(), 1) << "nothing new while the terminal may approve the held request";
            t.approveLate(s, [&] { return s.closed(); });
            EXPECT_TRUE(s.closed() && s.amounts.bAccept) << s.edMessage.toStdString();
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    pos::SaleCompletionFlow(*t.counter).TenderKey(pos::TenderCode::CashEftpos);
    EXPECT_EQ(t.charged, 1000);
    const std::vector<pos::PaymentRow> rows = paymentRows(t.lane.dataDir);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(cents(rows[0].eftpos), 1000) << "the card paid what it was asked";
    EXPECT_EQ(cents(rows[0].cash), 0) << "no cash came";
    EXPECT_EQ(cents(t.counter->records().header(slip)->tendered), 1000);
    const pos::TillFloat after = t.tillFloat();
    EXPECT_EQ(cents(after.totInTill), cents(before.totInTill)) << "the till took in no cash";
    EXPECT_EQ(cents(after.cashIn), cents(before.cashIn));
    EXPECT_EQ(cents(after.totSales) - cents(before.totSales), 1000);
}

INSTANTIATE_TEST_SUITE_P(Serial, CardRequestOwnSale, ::testing::Values("TwoWay", "TwoWay1", "Wolfstrike", "VXLink"));

} // namespace card_own_sale_test
