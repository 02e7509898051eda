#pragma once
// The crossings of card_crossings.h on the network providers' terminals
// (net_card_counter.h): a request the lane's ledger holds (its screen gave
// it up without a result and was closed) met on another road -- the docket
// paid by coupon, a card refund handed back in cash, the held approval
// taken on the "Cash and EFTPOS" key or "EFTPOS / Coupon", a split's second
// part with cash-out held while its first stays paid and the rest is paid
// in cash -- with the terminal approving the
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

#include "payment/HeldRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brindle::testing::net_crossings {

using card_crossings::Crossing;
using net_cards::NetCounter;
using net_terminals::Account;

using card_crossings::Road;
using card_crossings::roadName;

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

// The lane starts again (card_crossings::restartLane), the main menu's
// poll served by the terminal.
inline void restartLane(NetCounter& c)
{
    card_crossings::restartLane(
        c, c.watch, {1, c.terminal->rig->ocxLoc(), c.terminal->rig->eftProv(), c.terminal->rig->merchId()},
        [&] { net_terminals::runTerminal(c.lane.clock, *c.terminal, [] { return false; }, 30); });
    c.watch.records = &c.counter->records();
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

// A docket of 20.00: its first part of 10.00 approved, the second of 10.00
// with 20.00 cash-out left without a result; "Cancel" keeps the part paid
// (the cashier says not to reverse it where the provider could) and the
// counter moves on.  Returns the second part's entry.
inline payment::HeldRequest leaveSecondPartHeld(NetCounter& c)
{
    c.addLine(20);
    c.tenderKey([&](payment::EftposTender& s) {
        c.account().mode = Account::Mode::Approve;
        c.press(s, "10.00", {});
        c.run(s);
        ASSERT_EQ(card_counter::cents(s.amounts.dAmtPaid), 1000) << s.edMessage.toStdString();
        c.account().mode = Account::Mode::Silent;
        c.press(s, "10.00", "20.00");
        c.runSilent(s);
        c.cashier.reversePartPaid = false;
        for (int k = 0; k < 2 && !s.closed(); ++k) {
            s.Button13Click();
            c.runSilent(s);
        }
        c.cashier.reversePartPaid = true;
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString();
    });
    const std::optional<payment::HeldRequest> held = payment::HeldRequestFile(c.lane.programDir).read();
    EXPECT_TRUE(held && held->cashOutCents == 2000) << "the ledger keeps the second part with its cash-out";
    return held.value_or(payment::HeldRequest{});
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
    const bool split = crossing == Crossing::TakenOnCashAndEftpos || crossing == Crossing::TakenOnEftposCoupon;
    const double first = c.counter->dCurrSlipNo;
    payment::HeldRequest held;
    if (crossing == Crossing::SecondPartWithCashOut) {
        held = leaveSecondPartHeld(c);
    } else {
        c.addLine(refund ? -12.3 : 10);
        held = leaveHeld(c, refund ? "-12.30" : "10.00");
    }
    if (::testing::Test::HasFatalFailure())
        return 0;
    // The docket paid (or handed back, or its rest paid) some other way.
    if (crossing == Crossing::PaidByCoupon) {
        card_crossings::payByCoupon(c, "10.00");
        EXPECT_EQ(c.counter->records().header(first)->saleType.trimmed(), "Coupon");
    } else if (refund) {
        card_crossings::payByCash(c);
    } else if (crossing == Crossing::SecondPartWithCashOut) {
        card_crossings::reviewDocket(c, first);
        if (::testing::Test::HasFatalFailure())
            return 0;
        card_crossings::payByCash(c);
    }
    if (::testing::Test::HasFatalFailure())
        return 0;
    if (!split)
        EXPECT_TRUE(pos::hasPaymentRow(c.counter->records(), first)) << "the docket is paid";
    // The terminal approves the request while no screen waits on it.
    c.terminal->approveWhileStopped();
    if (road == Road::AfterRestart)
        restartLane(c);
    const int requests = c.account().requestCount();
    const pos::TillFloat before = c.tillFloat();
    if (split) {
        if (road == Road::AfterRestart) {
            card_crossings::reviewDocket(c, first);
            if (::testing::Test::HasFatalFailure())
                return 0;
        }
        card_crossings::takeOnSplitRoad(c, crossing,
                                        [&](payment::EftposTender& s) { payOn(c, s, [&] { s.BitBtn3Click(); }); });
    } else {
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
    const qint64 firstPart = crossing == Crossing::SecondPartWithCashOut ? 1000 : 0;
    qint64 off = 0;
    if (learns) {
        // Settled by its own result: a purchase reversed, a refund kept
        // and told, an approval on its own docket's screen taken as it was
        // asked.
        if (refund) {
            EXPECT_TRUE(told.contains(payment::HeldText::keptCharged(held))) << trace;
            off = held.signedCardCents();
        } else if (split) {
            EXPECT_EQ(paid.eftpos, 1000) << "the card paid what it was asked" << trace;
            EXPECT_EQ(paid.cash + paid.coupon, 0) << "no cash or coupon came";
            EXPECT_EQ(cents(c.tillFloat().totInTill), cents(before.totInTill)) << "the till took in no cash";
        } else {
            EXPECT_TRUE(told.contains(payment::HeldText::approvedLate(held))) << trace;
            EXPECT_TRUE(told.contains(payment::HeldText::reversed(held))) << trace;
        }
        EXPECT_EQ(c.account().requestCount() - requests, split ? 0 : refund ? 1 : 2)
            << "the reversal, and the next docket's own, each once" << trace;
    } else {
        // Asked before anything new went out, the request named with its
        // amount; the cashier saw it approved and kept it back.
        EXPECT_TRUE(told.contains(payment::HeldText::releaseQuestion(held))) << trace;
        off = held.signedCardCents() + held.cashOutCents;
        if (split) {
            EXPECT_EQ(paid.eftpos, 600) << trace;
            EXPECT_EQ(paid.cash + paid.coupon, 400);
        }
        EXPECT_EQ(c.account().requestCount() - requests, 1) << "this tender's own, once" << trace;
    }
    if (!split) {
        EXPECT_EQ(paid.eftpos, firstPart) << "the docket paid another way holds no card money of the request";
        EXPECT_EQ(paid.cashOut, 0) << "no cash-out given";
    }
    EXPECT_EQ(recorded, charged - off)
        << "the payment rows' card money is what the terminal charged, but what the cashier was told of" << trace;
    EXPECT_FALSE(payment::HeldRequestFile(c.lane.programDir).read().has_value()) << "no card request left held";
    return off;
}

} // namespace brindle::testing::net_crossings
