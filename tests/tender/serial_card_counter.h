#pragma once
// The card scenario table's rows on a counter whose "EFTPOS" key reaches a
// simulated serial terminal (TwoWay plain, iCT and Wolfstrike, and VXLink)
// on a pseudo-terminal pair, through the lane's real provider and the real
// EFTPOS tender screen, on the fake clock; a row run on the docket in hand
// checks that what the terminal charged (its approvals with their sign,
// less its reversals) is what the lane recorded.
//
//   CounterTerminal t(variantNamed("TwoWay"));
//   runRowOn(t, {Kind::Purchase, Result::Released, Screen::Same});
#include "card_counter.h"
#include "card_rows.h"
#include "serial_lane_fixture.h"

#include "payment/HeldRequest.h"
#include "pos/SaleJournal.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace brindle::testing::serial_cards {

using namespace brindle::payment;
using namespace brindle::testing::card_rows;
using namespace brindle::testing::serial_lane;
using brindle::testing::pumpUntil;
using card_counter::cents;

// The table.  Not in it: an approval on a screen closed and opened again
// (an approval closes its screen, there is nothing left to open); the
// second part of a split on a screen opened again (closing a part-paid
// screen is the "Cancel" column's); and "Cancel" where nothing is paid or
// out (it only closes the screen).  The "Cancel" column: a request out
// (no result yet, the terminal approves it after "Cancel"), and for the
// split the first part paid and the second declined ("Cancel" while a
// later part is out with a part paid is not taken: the screen waits on
// the terminal's answer).
inline std::vector<Row> rows()
{
    std::vector<Row> out;
    for (Kind k : {Kind::Purchase, Kind::Refund, Kind::CashOut, Kind::SecondPart})
        for (Result r : {Result::Approved, Result::Declined, Result::LateApproval, Result::Released})
            for (Screen s : {Screen::Same, Screen::Reopened, Screen::CancelReversal}) {
                if (s == Screen::Reopened && (r == Result::Approved || k == Kind::SecondPart))
                    continue;
                if (s == Screen::CancelReversal
                    && (k == Kind::SecondPart ? r != Result::Declined : r != Result::LateApproval))
                    continue;
                out.push_back({k, r, s});
            }
    return out;
}

// A counter whose "EFTPOS" key reaches a serial terminal on a
// pseudo-terminal pair through the lane's real provider and the real
// EFTPOS tender screen.  The terminal answers every card request as mode
// says and keeps the record of what it charged (a purchase +, a refund or
// a reversal -).
struct CounterTerminal : card_counter::CardCounter {
    using Answer = CardAnswer;

    explicit CounterTerminal(const Variant& v)
        : CardCounter({{"EFTPOSON", 1}, {"PROMPTRECP", 1}}),   // no receipt
          variant(v),
          terminal(v.vx ? PtyTerminal::Protocol::VxLink : PtyTerminal::Protocol::TwoWay, lane.root.path())
    {
        card_counter::setLaneTerminal(lane.dataDir, QString::fromLatin1(v.eftProv), terminal.devicePath(), {});
        start(screens);
        terminal.respond = [this](const QByteArray& p) { return answer(p); };
    }

    // One poll tick, and the bytes it set moving.
    void tick()
    {
        terminal.settle();
        lane.clock.advance(variant.intervalMs);
        terminal.settle();
    }
    void ticksUntil(EftposTender& s, const std::function<bool()>& done, int limit)
    {
        for (int k = 0; k < limit && !done() && !s.closed(); ++k)
            tick();
    }
    // Ticks while the terminal stays silent (nothing to wait for but the
    // lane's own writes).
    void silentTicksUntil(EftposTender& s, const std::function<bool()>& done, int limit)
    {
        for (int k = 0; k < limit && !done() && !s.closed(); ++k) {
            terminal.settle();
            lane.clock.advance(variant.intervalMs);
        }
        terminal.settle();
    }

    // The terminal's answer to a request, as mode says.
    QList<QByteArray> answer(const QByteArray& p)
    {
        if (variant.vx)
            return vx.reply(variant, p, mode, [this](qint64 amount) { charge(amount); });
        if (!isCardRequest(variant, p))
            return {};
        pending = signedCardAmount(variant, p);
        switch (mode) {
        case Answer::Approve:
            charge(std::exchange(pending, 0));
            return twoWayApproval(variant);
        case Answer::Decline:
            pending = 0;
            return twoWayDecline(variant);
        case Answer::Silent:
            return {twoWayMessage("DENTER PIN")};
        }
        return {};
    }

    // The terminal approves the request it holds without a result; done
    // says when the screen has taken it.
    void approveLate(EftposTender& screen, const std::function<bool()>& done)
    {
        mode = Answer::Approve;
        if (variant.vx) {
            ticksUntil(screen, done, 12);
            return;
        }
        charge(std::exchange(pending, 0));
        terminal.send(result(variant, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
        pumpUntil([&] { return done() || screen.closed(); });
        terminal.settle();
    }

    // Runs the exchange "To pinpad" started until the screen closes or
    // stops waiting.
    void run(EftposTender& screen)
    {
        const auto done = [&] { return screen.closed() || !screen.timerActive(); };
        if (variant.vx)
            ticksUntil(screen, done, 10);
        else if (mode == Answer::Silent)
            silentTicksUntil(screen, done, 100);
        else {
            pumpUntil(done);
            terminal.settle();
        }
    }

    void charge(qint64 amount)
    {
        charged += amount;
        charges.push_back(amount);
    }

    // The card requests sent since the row began.
    int cardRequests() const
    {
        int n = 0;
        for (const QByteArray& r : terminal.requests)
            n += isCardRequest(variant, r) ? 1 : 0;
        return n - requestsBefore;
    }

    void press(EftposTender& screen, Kind k)
    {
        const Amounts a = amountsOf(k);
        card_counter::press(screen, a.card, a.cashOut);
        terminal.settle();
    }

    QStringList told() const { return lane.dialogs.texts(); }
    bool wasTold(const QString& text) const { return told().contains(text); }

    Variant variant;
    PtyTerminal terminal;

    Answer mode = Answer::Approve;
    qint64 charged = 0;   // cents, + to the shop
    int requestsBefore = 0;   // card requests of the rows run before on this lane
    std::vector<qint64> charges;
    qint64 pending = 0;   // TwoWay: the request the terminal holds
    VxCardRequests vx;
};

// The first exchange of a row on its first screen: the split's first part
// approved, then the row's own request with the result it gets first.
inline void firstExchange(CounterTerminal& t, EftposTender& screen, const Row& row, int& ownRequests)
{
    if (row.kind == Kind::SecondPart) {
        t.press(screen, row.kind);   // the first part, approved
        t.run(screen);
        ASSERT_DOUBLE_EQ(screen.amounts.dAmtPaid, 10) << screen.edMessage.toStdString();
        ASSERT_FALSE(screen.closed());
        ownRequests = 2;
    }
    switch (row.result) {
    case Result::Approved:
        break;
    case Result::Declined:
        t.mode = CounterTerminal::Answer::Decline;
        t.press(screen, row.kind);
        t.run(screen);
        ASSERT_FALSE(screen.closed());
        EXPECT_TRUE(screen.amounts.toPinpadEnabled) << "a decline can be tried again";
        ++ownRequests;
        break;
    case Result::LateApproval:
    case Result::Released:
        t.mode = CounterTerminal::Answer::Silent;
        t.press(screen, row.kind);
        if (row.screen == Screen::CancelReversal)
            break;   // "Cancel" while it is out
        t.run(screen);
        ASSERT_FALSE(screen.closed());
        EXPECT_TRUE(screen.amounts.toPinpadEnabled) << screen.edMessage.toStdString();
        break;
    }
}

// The rest of a row on the screen that ends it.
inline void lastExchange(CounterTerminal& t, EftposTender& screen, const Row& row, int& ownRequests)
{
    switch (row.result) {
    case Result::Approved:
    case Result::Declined:
        t.mode = CounterTerminal::Answer::Approve;
        t.press(screen, row.kind);
        t.run(screen);
        break;
    case Result::LateApproval:
        // "To pinpad" waits on the request the terminal holds, which it
        // then approves: this tender's, at what it was asked for.
        t.press(screen, row.kind);
        EXPECT_EQ(t.cardRequests(), ownRequests) << "nothing new while the terminal may approve the first";
        t.approveLate(screen, [&] { return screen.closed(); });
        break;
    case Result::Released: {
        // "To pinpad" waits on the request a whole window, then the
        // cashier, who sees the terminal, says it was not approved.
        t.press(screen, row.kind);
        EXPECT_EQ(t.cardRequests(), ownRequests) << "nothing new while the terminal may approve the first";
        t.run(screen);
        t.lane.dialogs.answer(platform::Answer::Yes);
        t.press(screen, row.kind);
        const QStringList told = t.told();
        EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                [](const QString& m) { return m.startsWith("The terminal has given no result for"); }))
            << told.join('|').toStdString();
        ASSERT_EQ(t.cardRequests(), ownRequests + 1) << "its own request once let go";
        ++ownRequests;
        t.mode = CounterTerminal::Answer::Approve;
        // The answer to the request now out.
        if (t.variant.vx) {
            t.run(screen);
        } else {
            t.charge(std::exchange(t.pending, 0));
            t.terminal.send(result(t.variant, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
            pumpUntil([&] { return screen.closed(); });
        }
        break;
    }
    }
}

// "Cancel" with a part paid or a request out, "Yes" to reverse: the
// terminal approves whatever is out, and what was approved is reversed
// where the terminal can reverse it.
inline void cancelWithReversal(CounterTerminal& t, EftposTender& screen, const Row& row)
{
    t.mode = CounterTerminal::Answer::Approve;
    if (row.result == Result::LateApproval) {
        t.tick();
        ASSERT_TRUE(screen.timerActive());
        screen.Button13Click();
        EXPECT_FALSE(screen.closed()) << "the request out is waited on";
        t.approveLate(screen, [&] { return screen.closed(); });
    } else {
        if (!t.variant.vx)   // asked only where the terminal can reverse
            t.lane.dialogs.answer(platform::Answer::Yes, EftposText::RefundQuestion);
        screen.Button13Click();
    }
    t.run(screen);
    t.terminal.settle();
}

// Runs one row on the lane's docket in hand and checks what the terminal
// charged for it against what the lane recorded.
inline void runRowOn(CounterTerminal& t, const Row& row)
{
    t.requestsBefore += t.cardRequests();
    t.lane.dialogs.clearRecord();
    const qint64 chargedBefore = t.charged;
    const Amounts a = amountsOf(row.kind);
    t.addLine(a.goods);
    const double slip = t.counter->dCurrSlipNo;
    pos::SaleRecords& records = t.counter->records();
    const pos::TillFloat before = t.tillFloat();
    const bool reverses = !t.variant.vx;   // VXLink has no reversal
    const bool refundReversal = row.kind == Kind::Refund;   // a reversal gives a purchase back only
    int ownRequests = 1;   // the row's request, once

    t.tenderKey([&](EftposTender& screen) {
        firstExchange(t, screen, row, ownRequests);
        if (::testing::Test::HasFatalFailure())
            return;
        if (row.screen == Screen::Reopened) {
            screen.Button13Click();
            ASSERT_TRUE(screen.closed());
            EXPECT_FALSE(screen.amounts.bAccept);
            return;
        }
        if (row.screen == Screen::CancelReversal) {
            cancelWithReversal(t, screen, row);
            ASSERT_TRUE(screen.closed()) << screen.edMessage.toStdString() << " | told: "
                                         << t.told().join('|').toStdString();
            return;
        }
        lastExchange(t, screen, row, ownRequests);
        ASSERT_TRUE(screen.closed()) << screen.edMessage.toStdString() << " / " << screen.edMessage2.toStdString()
                                     << " | requests: " << t.terminal.requests.join(' ').toStdString()
                                     << " | told: " << t.told().join('|').toStdString();
        EXPECT_TRUE(screen.amounts.bAccept);
    });
    if (::testing::Test::HasFatalFailure())
        return;
    if (row.screen == Screen::Reopened) {
        EXPECT_FALSE(pos::hasPaymentRow(records, slip)) << "nothing paid yet";
        t.tenderKey([&](EftposTender& screen) {
            lastExchange(t, screen, row, ownRequests);
            ASSERT_TRUE(screen.closed()) << screen.edMessage.toStdString() << " / "
                                         << screen.edMessage2.toStdString()
                                         << " | requests: " << t.terminal.requests.join(' ').toStdString()
                                         << " | told: " << t.told().join('|').toStdString();
            EXPECT_TRUE(screen.amounts.bAccept);
        });
        if (::testing::Test::HasFatalFailure())
            return;
    }

    if (row.screen != Screen::CancelReversal)
        EXPECT_EQ(t.cardRequests(), ownRequests) << "no request sent twice";
    const qint64 charged = t.charged - chargedBefore;
    const qint64 cashOut = a.cashOut.isEmpty() ? 0 : cents(a.cashOut.toDouble());
    if (row.screen == Screen::CancelReversal) {
        // What the cashier is told of the card payment approved.
        const qint64 approved = row.kind == Kind::SecondPart && row.result == Result::Declined
                                    ? 1000
                                    : cents(a.goods) + cashOut;
        const double dollars = double(approved) / 100;
        if (reverses && !refundReversal) {
            EXPECT_EQ(charged, 0) << "reversed: nothing stays charged";
            EXPECT_TRUE(t.wasTold(EftposText::reversed(dollars))) << t.told().join('|').toStdString();
        } else {
            EXPECT_EQ(charged, approved) << "no reversal: the approval stays charged";
            EXPECT_TRUE(t.wasTold(EftposText::keptPaid(dollars))) << t.told().join('|').toStdString();
        }
    }

    // What the lane recorded, read back.
    const card_counter::DocketRecord recorded = card_counter::docketRecord(t.lane, records, slip);
    EXPECT_EQ(recorded.eftpos, charged) << "the payment row's card money is what the terminal charged";
    EXPECT_FALSE(pos::SaleJournal(t.lane.programDir, t.lane.dataDir).read().has_value())
        << "no approval left to be stored at the next start";
    EXPECT_FALSE(HeldRequestFile(t.lane.programDir).read().has_value()) << "no card request left held";
    card_counter::expectCardRecorded(recorded, before, t.tillFloat(), charged, cashOut);
}

// One row on a lane of its own.
inline void runRow(const Variant& v, const Row& row)
{
    CounterTerminal t(v);
    runRowOn(t, row);
}

// Pays the docket in hand by card for what it still owes.
inline void payDocketInHand(CounterTerminal& t)
{
    t.mode = CounterTerminal::Answer::Approve;
    card_counter::payDocketInHand(t, [&](EftposTender& screen) {
        t.terminal.settle();
        t.run(screen);
    });
}

} // namespace brindle::testing::serial_cards
