// What the DPS client's and the NITRO terminal's last transaction may
// settle of the lane's card requests, against the simulated terminals on
// loopback TCP, through the lane's real provider and tender screen.
//
// Neither terminal names a request in its last transaction: DPS names the
// docket (TxnRef, which every request of the docket carries), NITRO names
// nothing.  So an answer settles the request in hand only where no other
// request could be what the terminal reports; otherwise the result is
// unknown, the ledger keeps the request, and the next "To pinpad" asks the
// cashier, who sees the terminal.
#include "eftpos_lane_fixture.h"
#include "payment/HeldRequest.h"

#include <QFile>
#include <gtest/gtest.h>

namespace card_last_transaction_test {

using namespace brindle;
using namespace brindle::payment;
using brindle::testing::pumpEvents;
using brindle::testing::pumpUntil;
using brindle::testing::TcpTerminal;

namespace {

enum class Earlier { None, PartApproved, AttemptDeclined };

const char* nameOf(Earlier e)
{
    switch (e) {
    case Earlier::PartApproved: return "after a part approved";
    case Earlier::AttemptDeclined: return "after an attempt declined";
    case Earlier::None: break;
    }
    return "the docket's first request";
}

QString heldQuestion(double slipNo)
{
    HeldRequest h;
    h.slipNo = slipNo;
    h.cardCents = 1000;
    return HeldText::releaseQuestion(h);
}

// One lane and one terminal: the card request of the row's earlier
// attempt is answered at once, the next is held; then the link is lost and
// the terminal answers the last-transaction query with lastAnswer.
struct LostLink {
    explicit LostLink(TcpTerminal::Framing framing) : terminal(framing)
    {
        dps = framing == TcpTerminal::Framing::DpsXml;
        config = dps ? brindle::testing::writeDpsConfig(lane.programDir, terminal.port())
                     : brindle::testing::writeNitroConfig(lane.programDir);
        terminal.respond = [this](const QByteArray& r) -> QByteArray {
            const bool query = dps ? r.contains("type=\"LastReceipt\"") : r.startsWith("N");
            if (query)
                return lastAnswer;
            if (dps && r.contains("<TxnType>Refund")) {
                ++refunds;
                return brindle::testing::dpsResult("ACCEPTED", "00", "1", QString::number(lane.slipNo));
            }
            const bool card = dps ? r.contains("<TxnType>Purchase") : r.startsWith("M0");
            if (!card)
                return {};
            ++cardRequests;
            return next.isEmpty() ? QByteArray() : next.takeFirst();
        };
    }
    std::unique_ptr<EftposTender> screen(double total)
    {
        if (dps)
            return lane.screen("Payment Express", config, "LANE1", total);
        return lane.screen("NITRO", config, QString::number(terminal.port()), total);
    }
    void press(EftposTender& s)
    {
        s.amounts.setText(1, "10.00");
        s.BitBtn3Click();
    }
    bool settle(EftposTender& s, const std::function<bool()>& done)
    {
        return lane.settle([&] { return done() || s.closed(); }, 1000);
    }
    QByteArray approval() const
    {
        return dps ? brindle::testing::dpsResult("ACCEPTED", "00", "1", QString::number(lane.slipNo))
                   : brindle::testing::nitroResult('1', "00", "APPROVED");
    }
    QByteArray decline() const
    {
        return dps ? brindle::testing::dpsResult("DECLINED", "76", "0", QString::number(lane.slipNo))
                   : brindle::testing::nitroResult('0', "05", "DECLINED");
    }
    std::optional<HeldRequest> held() { return HeldRequestFile(lane.programDir).read(); }

    brindle::testing::EftposLane lane;
    TcpTerminal terminal;
    bool dps = true;
    QString config;
    QList<QByteArray> next;   // the answers to the card requests, in turn (then none)
    QByteArray lastAnswer;
    int cardRequests = 0;
    int refunds = 0;   // DPS refunds (reversals), each approved
};

} // namespace

// The link is lost while the terminal has the request; the last
// transaction it gives back is taken for that request only when it cannot
// be another's.  Regression (DPS): the approval of a split's first part was
// taken for the second part, which had never reached the client (recorded
// 20.00, charged 10.00); an earlier attempt's decline let the ledger go
// while the retry could still be on the pinpad.
TEST(CardLastTransaction, LinkLostTakesTheLastTransactionOnlyWhenNoOtherRequestCouldBeIt)
{
    for (const auto framing : {TcpTerminal::Framing::DpsXml, TcpTerminal::Framing::Nitro})
        for (const Earlier earlier : {Earlier::None, Earlier::PartApproved, Earlier::AttemptDeclined})
            for (const bool approved : {true, false}) {
                const bool dps = framing == TcpTerminal::Framing::DpsXml;
                SCOPED_TRACE(std::string(dps ? "DPS, " : "NITRO, ") + nameOf(earlier)
                             + (approved ? ", last transaction approved" : ", last transaction declined"));
                LostLink t(framing);
                const double total = earlier == Earlier::PartApproved ? 20 : 10;
                auto s = t.screen(total);
                ASSERT_TRUE(s->bEFTPOSOn);
                qint64 paidBefore = 0;
                if (earlier != Earlier::None) {
                    t.next = {earlier == Earlier::PartApproved ? t.approval() : t.decline()};
                    t.press(*s);
                    ASSERT_TRUE(t.settle(*s, [&] { return !s->timerActive(); }));
                    paidBefore = earlier == Earlier::PartApproved ? 1000 : 0;
                    ASSERT_EQ(std::llround(s->amounts.dAmtPaid * 100), paidBefore);
                    ASSERT_FALSE(t.held()) << "the first request's result is folded";
                }
                const int sent = t.cardRequests;
                t.press(*s);
                ASSERT_TRUE(pumpUntil([&] { return t.cardRequests == sent + 1; }));
                t.lastAnswer = approved ? t.approval() : t.decline();
                if (!dps)
                    t.lastAnswer += brindle::testing::nitroFrame("N01X0");
                t.terminal.dropClient();
                t.settle(*s, [&] { return !s->timerActive(); });

                // NITRO's last transaction names nothing; DPS's names the
                // docket, which an earlier request with the same result
                // names too.
                const bool taken = dps
                                   && !(approved && earlier == Earlier::PartApproved)
                                   && !(!approved && earlier == Earlier::AttemptDeclined);
                const qint64 paid = std::llround(s->amounts.dAmtPaid * 100);
                if (taken) {
                    EXPECT_EQ(paid, paidBefore + (approved ? 1000 : 0));
                    EXPECT_EQ(s->closed(), approved);
                    EXPECT_FALSE(t.held()) << "settled by the terminal's answer";
                    continue;
                }
                EXPECT_FALSE(s->closed());
                EXPECT_EQ(s->edMessage.toStdString(), EftposText::ResultUnknown1.toStdString());
                EXPECT_EQ(paid, paidBefore) << "a result the terminal may have given another request";
                const std::optional<HeldRequest> held = t.held();
                ASSERT_TRUE(held.has_value()) << "the request stays the lane's";
                EXPECT_EQ(qRound64(held->slipNo), qRound64(t.lane.slipNo));
                EXPECT_EQ(held->cardCents, 1000);
                // Nothing new goes to the terminal until the cashier, who
                // sees it, says the request was not approved.
                t.lane.dialogs.answer(platform::Answer::No, heldQuestion(t.lane.slipNo));
                s->BitBtn3Click();
                pumpEvents(30);
                EXPECT_EQ(t.cardRequests, sent + 1);
                EXPECT_TRUE(t.lane.dialogs.texts().contains(heldQuestion(t.lane.slipNo)));
                EXPECT_TRUE(t.held().has_value());
            }
}

// A docket's signature check that did not finish is settled by the
// client's last transaction: the request the ledger holds for the docket
// at what the terminal was asked for, by the ledger's settling rules.
// Regression: the approval was folded at what the reopened screen's field
// held (10.00 of a 30.00 purchase with 20.00 cash-out), was taken for a
// docket changed meanwhile (now reversed, and the cashier told), and let
// another docket's held request go unsettled (that request went out after
// it).
TEST(CardLastTransaction, UnfinishedSignatureSettlesTheRequestTheLedgerHolds)
{
    enum class Held { CashOut, Changed, OtherDocket };
    for (const Held kind : {Held::CashOut, Held::Changed, Held::OtherDocket}) {
        SCOPED_TRACE(kind == Held::CashOut   ? "this docket's purchase with cash-out"
                     : kind == Held::Changed ? "this docket's purchase, the docket changed since"
                                             : "another docket's purchase");
        LostLink t(TcpTerminal::Framing::DpsXml);
        pos::editDocketHeader(t.lane.records, t.lane.slipNo, [](pos::DocketHeader& h) { h.linkCode = "SIG"; });
        HeldRequest h;
        h.slipNo = kind == Held::OtherDocket ? t.lane.slipNo + 1 : t.lane.slipNo;
        h.cardCents = 1000;
        h.cashOutCents = kind == Held::CashOut ? 2000 : 0;
        h.docketCents = kind == Held::Changed ? 1020 : 0;   // a surcharge taken off since
        h.tenderedBefore = 0;
        h.provider = HeldRequest::kDps;
        ASSERT_TRUE(HeldRequestFile(t.lane.programDir).write(h));
        t.lastAnswer = brindle::testing::dpsResult("SIG ACCEPTED", {}, {}, QString::number(t.lane.slipNo));
        auto s = t.screen(10);
        t.settle(*s, [&] { return !s->timerActive(); });
        const qint64 recorded = s->closed() && s->amounts.bAccept
                                    ? std::llround((s->amounts.dAmtPaid + s->amounts.dCashOut) * 100)
                                    : std::llround(s->amounts.dAmtPaid * 100);
        switch (kind) {
        case Held::CashOut:
            EXPECT_TRUE(s->closed());
            EXPECT_EQ(recorded, 3000) << "what the terminal charged";
            EXPECT_FALSE(t.held());
            break;
        case Held::Changed:
            EXPECT_EQ(recorded, 0);
            EXPECT_EQ(t.refunds, 1) << "the approval is reversed";
            EXPECT_TRUE(t.terminal.requests.last().contains("<AmountRefund>10.00</AmountRefund>"));
            EXPECT_TRUE(t.lane.dialogs.texts().contains(HeldText::approvedLate(h)));
            EXPECT_TRUE(t.lane.dialogs.texts().contains(
                HeldText::reversed(HeldRequest::reversalOf(h.slipNo, 1000, HeldRequest::kDps))));
            EXPECT_FALSE(t.held()) << "reversed, and let go";
            break;
        case Held::OtherDocket:
            EXPECT_EQ(recorded, 0);
            EXPECT_EQ(s->edMessage.toStdString(), EftposText::ResultUnknown1.toStdString());
            ASSERT_TRUE(t.held().has_value());
            EXPECT_EQ(t.held()->slipNo, h.slipNo) << "the other docket's request stays held";
            break;
        }
        EXPECT_EQ(t.cardRequests, 0);
    }
}

} // namespace card_last_transaction_test
