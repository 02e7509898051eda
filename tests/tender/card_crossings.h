#pragma once
// The card tables' crossings: a request the lane's ledger holds (its
// screen closed without a result) met on another road than the one that
// sent it -- the docket paid by coupon on "Other tenders", a card refund
// handed back in cash, the held approval taken on the "Cash and EFTPOS"
// key or on "Other tenders"' "EFTPOS / Coupon", the second part of a split
// with cash-out held while the first stays paid and the rest is paid in
// cash -- each keyed as the cashier keys it, on the counter's real screens
// against a simulated serial terminal (serial_card_counter.h), on the
// docket in hand of a lane that may have run other rows before.  Each
// checks itself: only the request's own result settles it, and what the
// terminal moved is on the payment rows or told to the cashier.
//
//   CounterTerminal t(variantNamed("TwoWay"));
//   const qint64 told = runCrossing(t, Crossing::PaidByCoupon);
#include "card_counter.h"
#include "review_fixture.h"
#include "serial_card_counter.h"

#include "payment/HeldRequest.h"
#include "pos/CounterReview.h"
#include "pos/SaleCompletion.h"
#include "shell/MainMenuModel.h"
#include "shell/StartUp.h"
#include "pos/SaleCompletionFlow.h"
#include "tender/forms/TenderForms.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle::testing::card_crossings {

using serial_cards::CounterTerminal;
using Answer = CounterTerminal::Answer;

enum class Crossing {
    PaidByCoupon,
    RefundedInCash,
    TakenOnCashAndEftpos,
    TakenOnEftposCoupon,
    SecondPartWithCashOut
};
inline constexpr int kCrossings = 5;

// Where the held request is met: on the lane that left it, or after the
// lane's restart (restartLane below).
enum class Road { SameLane, AfterRestart };

inline const char* roadName(Road r)
{
    return r == Road::SameLane ? "SameLane" : "AfterRestart";
}

inline const char* crossingName(Crossing c)
{
    switch (c) {
    case Crossing::PaidByCoupon: return "PaidByCoupon";
    case Crossing::RefundedInCash: return "RefundedInCash";
    case Crossing::TakenOnCashAndEftpos: return "TakenOnCashAndEftpos";
    case Crossing::TakenOnEftposCoupon: return "TakenOnEftposCoupon";
    case Crossing::SecondPartWithCashOut: return "SecondPartWithCashOut";
    }
    return "";
}

// The docket in hand by card for card, the terminal silent: "Cancel"
// closes the screen and the ledger keeps the request.
inline payment::HeldRequest leaveHeld(CounterTerminal& t, const QString& card)
{
    t.tenderKey([&](payment::EftposTender& s) {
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
inline void payByCoupon(card_counter::CardCounter& t, const QString& amount)
{
    t.lane.dialogs.onModal(
        [](QDialog& form) {
            static_cast<payment::TTSQSPayMethodForm&>(form).BitBtn13->click();
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSQSPayMethodForm");
    t.lane.dialogs.onModal(
        [amount](QDialog& form) {
            payment::EftposTender& s = static_cast<payment::TTSEFTPOSPayForm&>(form).tender;
            s.amounts.setText(1, amount);
            s.Button11Click();
            EXPECT_TRUE(s.closed() && s.amounts.bAccept) << s.amounts.Label4.toStdString();
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    t.lane.fakes.prompts.answerConfirm(false);   // no receipt
    ASSERT_TRUE(pos::SaleCompletionFlow(*t.counter).SaveSale());
}

// The held approval's road: "Cash and EFTPOS" (the key), or "Other
// tenders" and "EFTPOS / Coupon" (the payment-method screen cancelled when
// the tender leaves it open); the tender screen, keyed 4.00 of the other
// part and 6.00 of card, runs onTender.  The sale, once paid, asks for no
// receipt.
inline void takeOnSplitRoad(card_counter::CardCounter& t, Crossing road,
                            const std::function<void(payment::EftposTender&)>& onTender)
{
    const bool coupon = road == Crossing::TakenOnEftposCoupon;
    if (coupon)
        t.lane.dialogs.onModal(
            [](QDialog& form) {
                auto& screen = static_cast<payment::TTSQSPayMethodForm&>(form);
                screen.BitBtn10->click();
                if (!screen.rules.closed)
                    screen.BitBtn1->click();
                return int(QDialog::Rejected);
            },
            "brindle::payment::TTSQSPayMethodForm");
    t.lane.dialogs.onModal(
        [&](QDialog& form) {
            payment::EftposTender& s = static_cast<payment::TTSEFTPOSPayForm&>(form).tender;
            s.amounts.setText(1, "4.00");
            s.amounts.setText(2, "6.00");
            onTender(s);
            EXPECT_TRUE(s.closed() && s.amounts.bAccept) << s.edMessage.toStdString();
            if (coupon && s.closed() && s.amounts.bAccept)
                t.lane.fakes.prompts.answerConfirm(false);   // no receipt
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    pos::SaleCompletionFlow flow(*t.counter);
    if (coupon)
        ASSERT_TRUE(flow.SaveSale());
    else
        flow.TenderKey(pos::TenderCode::CashEftpos);
}

// The lane starts again: its counter closes, the main menu's start
// selects, connects and logs on to the lane's terminal (settings) with a
// provider of its own and its poll runs (menuPoll); then the counter
// starts on tenders.
inline void restartLane(card_counter::CardCounter& t, pos::TenderScreens& tenders,
                        const shell::EftposSettings& settings, const std::function<void()>& menuPoll)
{
    t.counter.reset();
    {
        payment::LaneEftposProvider menuProvider;
        shell::MainMenuModel menu(t.lane.dataDir, menuProvider);
        shell::selectAndConnectEftpos(menu, settings);
        menuPoll();
        menuProvider.stopPoll();
    }
    t.start(tenders);
    EXPECT_TRUE(t.counter->bLoggedOn);
    EXPECT_TRUE(payment::HeldRequestFile(t.lane.programDir).read().has_value())
        << "the lane's start keeps the request the terminal may have";
}

// A docket the counter moved on from (paid in part, or left by the lane
// before its restart) taken up through the review.
inline void reviewDocket(card_counter::CardCounter& t, double slip)
{
    FakeDocketScreens dockets;
    dockets.reviews.push_back(pos::ReviewChoice{pos::docketKey(slip, 1), pos::docketNumberText(slip), true});
    pos::CounterReview(*t.counter, dockets).ReviewSale(false);
    ASSERT_EQ(t.counter->dCurrSlipNo, slip);
}

// The "Cash" key for what the docket is due (a refund: handed back).
inline void payByCash(card_counter::CardCounter& t)
{
    t.lane.dialogs.onModal(
        [](QDialog& form) {
            payment::EftposTender& s = static_cast<payment::TTSEFTPOSPayForm&>(form).tender;
            s.amounts.setText(1, QString::number(s.amounts.dTotal - s.amounts.dAmtPaid, 'f', 2));
            s.Button11Click();
            EXPECT_TRUE(s.closed() && s.amounts.bAccept)
                << s.amounts.Label4.toStdString() << " | due " << s.amounts.dTotal - s.amounts.dAmtPaid;
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    pos::SaleCompletionFlow(*t.counter).TenderKey(pos::TenderCode::Cash);
}

// The next docket's card payment of 5.00 while the terminal still has the
// earlier request: "To pinpad" sends nothing new and waits on it; the
// terminal approves it late (unless it did while the lane's main menu ran:
// approvedBefore), which settles it as another docket's (told to the
// cashier as told); then the 5.00 goes out and is approved.
inline void nextDocketMeetsTheHeldRequest(CounterTerminal& t, const QString& told, bool approvedBefore = false)
{
    t.addLine(5);
    const int requests = t.cardRequests();
    t.tenderKey([&](payment::EftposTender& s) {
        card_counter::press(s, "5.00", {});
        t.terminal.settle();
        if (approvedBefore) {
            pumpUntil([&] { return t.wasTold(told) || s.closed(); });
        } else {
            ASSERT_EQ(t.cardRequests(), requests) << "nothing new while the terminal may approve the held request";
            t.approveLate(s, [&] { return t.wasTold(told); });
        }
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

// A docket's payment rows: card money and cash, and how many.
struct DocketPaid {
    qint64 eftpos = 0;
    qint64 cash = 0;
    qint64 coupon = 0;
    qint64 cashOut = 0;
    int rows = 0;
};

inline DocketPaid docketPaid(const card_counter::CardCounter& t, double slip)
{
    DocketPaid d;
    for (const pos::PaymentRow& p : paymentRows(t.lane.dataDir)) {
        if (p.receiptNo.trimmed() != pos::docketNumberText(slip))
            continue;
        ++d.rows;
        d.eftpos += card_counter::cents(p.eftpos);
        d.cash += card_counter::cents(p.cash);
        d.coupon += card_counter::cents(p.coupon);
        d.cashOut += card_counter::cents(p.cashOut);
    }
    return d;
}

// Runs the crossing from the docket in hand and checks it; returns what
// the terminal moved that no payment row holds because the cashier was
// told of it (an approval kept charged where there is no reversal, a
// refund that stays refunded).
inline qint64 runCrossing(CounterTerminal& t, Crossing crossing, Road road = Road::SameLane)
{
    // The serial lane's restart, its main menu's poll ticking a while; a
    // TwoWay terminal, which sends its result unasked, approves the held
    // request while the menu reads the line (VXLink answers when asked: at
    // the next screen).
    bool approvedInMenu = false;
    const auto restartHere = [&] {
        if (road != Road::AfterRestart)
            return;
        restartLane(t, t.screens, {1, t.terminal.devicePath(), QString::fromLatin1(t.variant.eftProv), {}}, [&] {
            t.tick();
            if (!t.variant.vx) {
                t.mode = Answer::Approve;
                t.charge(std::exchange(t.pending, 0));
                t.terminal.send(serial_lane::result(t.variant, "APPROVED")
                                + twoWayMessage("DPAYMARK EFTPOS"));
                approvedInMenu = true;
            }
            for (int k = 0; k < 10; ++k)
                t.tick();
        });
        if (approvedInMenu) {
            const std::optional<payment::HeldRequest> noted = payment::HeldRequestFile(t.lane.programDir).read();
            EXPECT_TRUE(noted && noted->result == payment::HeldRequest::Result::Approved)
                << "the main menu notes the answer it read in the ledger";
        }
    };
    using card_counter::cents;
    t.requestsBefore += t.cardRequests();
    t.lane.dialogs.clearRecord();
    const qint64 chargedBefore = t.charged;
    const qint64 cardBefore = card_counter::dayTotals(t.lane).eftpos;
    const bool reverses = !t.variant.vx;   // VXLink has no reversal
    qint64 told = 0;
    switch (crossing) {
    case Crossing::PaidByCoupon: {
        t.addLine(10);
        const double first = t.counter->dCurrSlipNo;
        const payment::HeldRequest held = leaveHeld(t, "10.00");
        if (::testing::Test::HasFatalFailure())
            return 0;
        payByCoupon(t, "10.00");
        if (::testing::Test::HasFatalFailure())
            return 0;
        EXPECT_EQ(t.counter->records().header(first)->saleType.trimmed(), "Coupon");
        restartHere();
        nextDocketMeetsTheHeldRequest(
            t, reverses ? payment::HeldText::approvedLate(held) : payment::HeldText::keptCharged(held), approvedInMenu);
        if (::testing::Test::HasFatalFailure())
            return 0;
        if (reverses)
            EXPECT_TRUE(t.wasTold(payment::HeldText::reversed(held))) << t.told().join('|').toStdString();
        told = reverses ? 0 : 1000;
        EXPECT_EQ(docketPaid(t, first).eftpos, 0) << "the docket paid by coupon holds no card money";
        EXPECT_EQ(t.charged - chargedBefore, 500 + told)
            << "the late approval reversed or told, the next docket charged once";
        break;
    }
    case Crossing::RefundedInCash: {
        t.addLine(-12.3);
        const double first = t.counter->dCurrSlipNo;
        const payment::HeldRequest held = leaveHeld(t, "-12.30");
        if (::testing::Test::HasFatalFailure())
            return 0;
        EXPECT_EQ(held.kind, payment::HeldRequest::Kind::Refund);
        payByCash(t);
        EXPECT_TRUE(pos::hasPaymentRow(t.counter->records(), first)) << "refunded in cash";
        // No terminal takes a refund back: it stays refunded, told.
        restartHere();
        nextDocketMeetsTheHeldRequest(t, payment::HeldText::keptCharged(held), approvedInMenu);
        if (::testing::Test::HasFatalFailure())
            return 0;
        told = -1230;
        EXPECT_EQ(t.charged - chargedBefore, 500 + told) << "the card refund stays, the next docket charged once";
        break;
    }
    case Crossing::TakenOnCashAndEftpos:
    case Crossing::TakenOnEftposCoupon: {
        t.addLine(10);
        const double slip = t.counter->dCurrSlipNo;
        leaveHeld(t, "10.00");
        if (::testing::Test::HasFatalFailure())
            return 0;
        restartHere();
        if (road == Road::AfterRestart)
            reviewDocket(t, slip);
        if (::testing::Test::HasFatalFailure())
            return 0;
        const int requests = t.cardRequests();
        const pos::TillFloat before = t.tillFloat();
        takeOnSplitRoad(t, crossing, [&](payment::EftposTender& s) {
            s.BitBtn3Click();
            t.terminal.settle();
            EXPECT_EQ(t.cardRequests(), requests) << "nothing new while the terminal may approve the held request";
            if (approvedInMenu)
                pumpUntil([&] { return s.closed(); });
            else
                t.approveLate(s, [&] { return s.closed(); });
        });
        if (::testing::Test::HasFatalFailure())
            return 0;
        EXPECT_EQ(t.charged - chargedBefore, 1000);
        const DocketPaid paid = docketPaid(t, slip);
        EXPECT_EQ(paid.rows, 1);
        EXPECT_EQ(paid.eftpos, 1000) << "the card paid what it was asked";
        EXPECT_EQ(paid.cash, 0) << "no cash came";
        EXPECT_EQ(paid.coupon, 0) << "no coupon came";
        EXPECT_EQ(cents(t.counter->records().header(slip)->tendered), 1000);
        const pos::TillFloat after = t.tillFloat();
        EXPECT_EQ(cents(after.totInTill), cents(before.totInTill)) << "the till took in no cash";
        EXPECT_EQ(cents(after.cashIn), cents(before.cashIn));
        EXPECT_EQ(cents(after.totSales) - cents(before.totSales), 1000);
        break;
    }
    case Crossing::SecondPartWithCashOut: {
        t.addLine(20);
        const double first = t.counter->dCurrSlipNo;
        t.tenderKey([&](payment::EftposTender& s) {
            t.mode = Answer::Approve;
            card_counter::press(s, "10.00", {});
            t.terminal.settle();
            t.run(s);
            ASSERT_EQ(cents(s.amounts.dAmtPaid), 1000) << s.edMessage.toStdString();
            t.mode = Answer::Silent;
            card_counter::press(s, "10.00", "20.00");
            t.terminal.settle();
            t.run(s);
            ASSERT_FALSE(s.closed());
            // "Cancel": the part paid is kept (asked where it could be
            // reversed).
            if (reverses)
                t.lane.dialogs.answer(platform::Answer::No, payment::EftposText::RefundQuestion);
            s.Button13Click();
            ASSERT_TRUE(s.closed()) << s.edMessage.toStdString();
        });
        if (::testing::Test::HasFatalFailure())
            return 0;
        const std::optional<payment::HeldRequest> held = payment::HeldRequestFile(t.lane.programDir).read();
        EXPECT_TRUE(held.has_value()) << "the ledger keeps the second part";
        if (!held)
            return 0;
        EXPECT_EQ(held->cashOutCents, 2000);
        // The docket paid in part is taken up again, the rest paid in cash.
        reviewDocket(t, first);
        if (::testing::Test::HasFatalFailure())
            return 0;
        payByCash(t);
        EXPECT_TRUE(pos::hasPaymentRow(t.counter->records(), first));
        restartHere();
        nextDocketMeetsTheHeldRequest(
            t, reverses ? payment::HeldText::approvedLate(*held) : payment::HeldText::keptCharged(*held),
            approvedInMenu);
        if (::testing::Test::HasFatalFailure())
            return 0;
        if (reverses)
            EXPECT_TRUE(t.wasTold(payment::HeldText::reversed(*held))) << t.told().join('|').toStdString();
        told = reverses ? 0 : 3000;
        const DocketPaid paid = docketPaid(t, first);
        EXPECT_EQ(paid.eftpos, 1000) << "the first part paid by card";
        EXPECT_EQ(paid.cashOut, 0) << "no cash-out given";
        EXPECT_EQ(paid.cash, 1000) << "the rest in cash";
        EXPECT_EQ(t.charged - chargedBefore, 1000 + 500 + told)
            << "the late approval reversed or told, the next docket charged once";
        break;
    }
    }
    EXPECT_EQ(card_counter::dayTotals(t.lane).eftpos - cardBefore, t.charged - chargedBefore - told)
        << "the payment rows' card money is what the terminal charged, but what the cashier was told of";
    EXPECT_FALSE(payment::HeldRequestFile(t.lane.programDir).read().has_value()) << "no card request left held";
    return told;
}

} // namespace brindle::testing::card_crossings
