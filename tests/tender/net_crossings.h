#pragma once
// The crossings of card_crossings.h on the network providers' terminals
// (net_card_counter.h): a request the lane's ledger holds (its screen gave
// it up without a result and was closed) met on another road -- the docket
// paid by coupon, a card refund handed back in cash, the held approval
// taken on the "Cash and EFTPOS" key -- with the terminal approving the
// request while no screen waits on it; on the same lane, or after the
// lane's restart (its counter closed, the main menu's start and poll run by
// a provider of its own, the counter started again and the docket left
// unpaid taken up through the review).
//
// Only NZ EFTPOS learns a held request's result from its terminal (the
// answer left in its exchange folder): the next screen settles it by it
// (a purchase approved for a docket paid meanwhile is reversed, a refund
// stays refunded and the cashier is told, an approval on the docket's own
// screen is this tender's at what the terminal was asked).  The others ask
// the cashier before anything new goes out; the cashier, who sees the
// approval, keeps the request back and is told its amount, deals with it
// by hand, then lets it go.  Either way each crossing checks that what the
// terminal moved is on the payment rows or told to the cashier, naming the
// amount, that nothing went out while the terminal had the request, and
// that the ledger ends empty.
//
//   NetCounter c("NzEftpos");
//   runNetCrossing(c, Crossing::PaidByCoupon, Road::AfterRestart);
#include "card_crossings.h"
#include "net_card_counter.h"
#include "review_fixture.h"

#include "payment/HeldRequest.h"
#include "pos/CounterReview.h"
#include "shell/MainMenuModel.h"
#include "shell/StartUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brindle::testing::net_crossings {

using card_crossings::Crossing;
using net_cards::NetCounter;
using net_terminals::Account;

enum class Road { SameLane, AfterRestart };

inline const char* roadName(Road r)
{
    return r == Road::SameLane ? "SameLane" : "AfterRestart";
}

// The provider learns a held request's result from its terminal.
inline bool learnsHeldResult(const NetCounter& c)
{
    return c.name == "NzEftpos";
}

// The docket in hand by card for card, the terminal silent: the screen
// gives the request up, "Cancel" closes it and the ledger keeps it.
inline payment::HeldRequest leaveHeld(NetCounter& c, const QString& card)
{
    c.tenderKey([&](payment::EftposTender& s) {
        c.account().mode = Account::Mode::Silent;
        c.press(s, card, {});
        c.runSilent(s);
        ASSERT_FALSE(s.closed());
        // "Cancel" (DPS's waits out the terminal's answer to its cancel
        // first, none coming).
        for (int k = 0; k < 2 && !s.closed(); ++k) {
            s.Button13Click();
            c.runSilent(s);
        }
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString();
    });
    const std::optional<payment::HeldRequest> held = payment::HeldRequestFile(c.lane.programDir).read();
    EXPECT_TRUE(held.has_value()) << "the ledger keeps the request without a result";
    EXPECT_TRUE(c.account().held) << "the terminal has it";
    return held.value_or(payment::HeldRequest{});
}

// The lane starts again: its counter closes, the main menu's start selects,
// connects and logs on to the terminal (a provider of its own) and its
// poll runs a while; then the counter starts.
inline void restartLane(NetCounter& c)
{
    c.counter.reset();
    {
        payment::LaneEftposProvider menuProvider;
        shell::MainMenuModel menu(c.lane.dataDir, menuProvider);
        shell::selectAndConnectEftpos(menu, {1, c.terminal->rig->ocxLoc(), c.terminal->rig->eftProv(),
                                             c.terminal->rig->merchId()});
        net_terminals::runTerminal(c.lane.clock, *c.terminal, [] { return false; }, 30);
        menuProvider.stopPoll();
    }
    c.start(c.watch);
    c.watch.records = &c.counter->records();
}

// The docket left unpaid by the lane before its restart taken up through
// the review.
inline void reviewDocket(NetCounter& c, double slip)
{
    FakeDocketScreens dockets;
    dockets.reviews.push_back(pos::ReviewChoice{pos::docketKey(slip, 1), pos::docketNumberText(slip), true});
    pos::CounterReview(*c.counter, dockets).ReviewSale(false);
    ASSERT_EQ(c.counter->dCurrSlipNo, slip);
}

// "To pinpad" on the screen open, the terminal approving what goes out,
// until the screen closes: a request the cashier kept back (the terminal
// shows it approved) is dealt with by hand, and let go at the next press.
inline void payOn(NetCounter& c, payment::EftposTender& s, const std::function<void()>& press)
{
    c.account().mode = Account::Mode::Approve;
    for (int k = 0; k < 4 && !s.closed(); ++k) {
        press();
        c.run(s);
        if (c.cashier.keptBack) {
            c.account().moveOn();
            c.cashier.keptBack = false;
        }
    }
}

// Runs the crossing from the docket in hand on the road and checks it;
// returns what the terminal moved that no payment row holds because the
// cashier was told of it.
inline qint64 runNetCrossing(NetCounter& c, Crossing crossing, Road road)
{
    using card_counter::cents;
    const qsizetype toldBefore = c.cashier.told.size();
    const qint64 chargedBefore = c.account().chargedCents();
    const qint64 cardBefore = card_counter::dayTotals(c.lane).eftpos;
    const bool learns = learnsHeldResult(c);
    const bool refund = crossing == Crossing::RefundedInCash;
    c.addLine(refund ? -12.3 : 10);
    const double first = c.counter->dCurrSlipNo;
    const payment::HeldRequest held = leaveHeld(c, refund ? "-12.30" : "10.00");
    if (::testing::Test::HasFatalFailure())
        return 0;
    // The docket paid (or handed back) some other way.
    if (crossing == Crossing::PaidByCoupon)
        card_crossings::payByCoupon(c, "10.00");
    else if (refund)
        card_crossings::payByCash(c);
    if (::testing::Test::HasFatalFailure())
        return 0;
    // The terminal approves the request while no screen waits on it.
    c.terminal->approveWhileStopped();
    if (road == Road::AfterRestart) {
        restartLane(c);
        EXPECT_TRUE(c.counter->bLoggedOn);
        EXPECT_TRUE(payment::HeldRequestFile(c.lane.programDir).read().has_value())
            << "the lane's start keeps the request the terminal may have";
    }
    const int requests = c.account().requestCount();
    const pos::TillFloat before = c.tillFloat();
    if (crossing == Crossing::TakenOnCashAndEftpos) {
        if (road == Road::AfterRestart) {
            reviewDocket(c, first);
            if (::testing::Test::HasFatalFailure())
                return 0;
        }
        c.lane.dialogs.onModal(
            [&](QDialog& form) {
                payment::EftposTender& s = static_cast<payment::TTSEFTPOSPayForm&>(form).tender;
                s.amounts.setText(1, "4.00");
                s.amounts.setText(2, "6.00");
                payOn(c, s, [&] { s.BitBtn3Click(); });
                EXPECT_TRUE(s.closed() && s.amounts.bAccept) << s.edMessage.toStdString();
                return int(QDialog::Rejected);
            },
            "brindle::payment::TTSEFTPOSPayForm");
        pos::SaleCompletionFlow(*c.counter).TenderKey(pos::TenderCode::CashEftpos);
    } else {
        if (crossing == Crossing::PaidByCoupon)
            EXPECT_EQ(c.counter->records().header(first)->saleType.trimmed(), "Coupon");
        else
            EXPECT_TRUE(pos::hasPaymentRow(c.counter->records(), first)) << "refunded in cash";
        // The next docket's card payment of 5.00.
        c.addLine(5);
        c.tenderKey([&](payment::EftposTender& s) {
            payOn(c, s, [&] { c.press(s, "5.00", {}); });
            ASSERT_TRUE(s.closed()) << s.edMessage.toStdString();
        });
    }
    if (::testing::Test::HasFatalFailure())
        return 0;

    const QStringList told = c.cashier.told.mid(toldBefore);
    const std::string trace = " | told: " + told.join(" | ").toStdString();
    EXPECT_FALSE(c.account().sentWhileHeld) << "a request went out while the terminal had one without a result"
                                            << trace;
    const qint64 charged = c.account().chargedCents() - chargedBefore;
    const qint64 recorded = card_counter::dayTotals(c.lane).eftpos - cardBefore;
    const card_crossings::DocketPaid paid = card_crossings::docketPaid(c, first);
    qint64 off = 0;
    if (learns) {
        // Settled by its own result: a purchase reversed, a refund kept
        // and told, an approval on its own docket's screen taken as it was
        // asked.
        switch (crossing) {
        case Crossing::PaidByCoupon:
            EXPECT_TRUE(told.contains(payment::HeldText::approvedLate(held))) << trace;
            EXPECT_TRUE(told.contains(payment::HeldText::reversed(held))) << trace;
            break;
        case Crossing::RefundedInCash:
            EXPECT_TRUE(told.contains(payment::HeldText::keptCharged(held))) << trace;
            off = -1230;
            break;
        case Crossing::TakenOnCashAndEftpos:
            EXPECT_EQ(paid.eftpos, 1000) << "the card paid what it was asked" << trace;
            EXPECT_EQ(paid.cash, 0) << "no cash came";
            EXPECT_EQ(cents(c.tillFloat().totInTill), cents(before.totInTill)) << "the till took in no cash";
            break;
        }
        EXPECT_EQ(c.account().requestCount() - requests,
                  (crossing == Crossing::PaidByCoupon ? 2 : crossing == Crossing::RefundedInCash ? 1 : 0))
            << "the reversal, and the next docket's own, each once" << trace;
    } else {
        // Asked before anything new went out, the request named with its
        // amount; the cashier saw it approved and kept it back.
        EXPECT_TRUE(told.contains(payment::HeldText::releaseQuestion(held))) << trace;
        off = held.signedCardCents();
        if (crossing == Crossing::TakenOnCashAndEftpos) {
            EXPECT_EQ(paid.eftpos, 600) << trace;
            EXPECT_EQ(paid.cash, 400);
        }
        EXPECT_EQ(c.account().requestCount() - requests, 1) << "this tender's own, once" << trace;
    }
    if (crossing == Crossing::PaidByCoupon)
        EXPECT_EQ(paid.eftpos, 0) << "the docket paid by coupon holds no card money";
    if (refund)
        EXPECT_EQ(paid.eftpos, 0) << "the docket refunded in cash holds no card money";
    EXPECT_EQ(recorded, charged - off)
        << "the payment rows' card money is what the terminal charged, but what the cashier was told of" << trace;
    EXPECT_FALSE(payment::HeldRequestFile(c.lane.programDir).read().has_value()) << "no card request left held";
    return off;
}

} // namespace brindle::testing::net_crossings
