// What a card is charged against what the tender records: the EFTPOS
// tender screen with the lane's real provider and a simulated terminal on
// loopback TCP (DPS XML, NITRO frames), read back from the requests the
// terminal received.  Parts, cash-outs, reversals and fields changed
// while a request is out: the sum the terminal charged is the sum the
// tender hands to the sale.
#include "eftpos_lane_fixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace card_charges_test {

using namespace brindle;
using namespace brindle::payment;
using brindle::testing::pumpUntil;
using brindle::testing::TcpTerminal;

namespace {

using LinkLane = brindle::testing::EftposLane;

// One simulated terminal: approves what it is asked, or holds it until
// the test answers.
struct Terminal {
    explicit Terminal(const std::string& kind)
        : dps(kind == "Dps"), tcp(dps ? TcpTerminal::Framing::DpsXml : TcpTerminal::Framing::Nitro)
    {
        tcp.respond = [this](const QByteArray& r) { return isCharge(r) && !hold ? approval() : QByteArray(); };
    }
    QString eftProv() const { return dps ? "Payment Express" : "NITRO"; }
    QString ocxLoc(const QString& programDir) const
    {
        return dps ? brindle::testing::writeDpsConfig(programDir, tcp.port())
                   : brindle::testing::writeNitroConfig(programDir);
    }
    QString merchId() const { return dps ? QString("LANE1") : QString::number(tcp.port()); }
    QByteArray approval() const
    {
        return dps ? brindle::testing::dpsResult("ACCEPTED", "00", "1")
                   : brindle::testing::nitroResult('1', "00", "APPROVED");
    }
    bool isCharge(const QByteArray& r) const
    {
        return dps ? r.contains("type=\"Transaction\"") : r.startsWith("M0");
    }
    QList<QByteArray> charges() const
    {
        QList<QByteArray> all;
        for (const QByteArray& r : tcp.requests)
            if (isCharge(r))
                all += r;
        return all;
    }
    // The cents a request moves on the card: a purchase with its cash-out
    // positive, a refund or reversal negative.
    qint64 cents(const QByteArray& r) const
    {
        if (dps) {
            const auto tag = [&](const char* name) {
                const QRegularExpression re(QStringLiteral("<%1>([-0-9.]+)</%1>").arg(name));
                const auto m = re.match(QString::fromLatin1(r));
                return m.hasMatch() ? pos::Money::centsFromText(m.captured(1)) : 0;
            };
            return tag("AmountPurchase") + tag("AmountCashOut") - tag("AmountRefund");
        }
        const qint64 moved = r.mid(7, 9).toLongLong() + r.mid(16, 9).toLongLong();
        return r.at(4) == 'R' ? -moved : moved;
    }
    qint64 chargedCents() const
    {
        qint64 sum = 0;
        for (const QByteArray& r : charges())
            sum += cents(r);
        return sum;
    }

    bool dps;
    TcpTerminal tcp;
    bool hold = false;
};

// A lane and its terminal.
struct Rig {
    explicit Rig(const std::string& kind) : terminal(kind) {}
    std::unique_ptr<EftposTender> screen(const QString& code, double total)
    {
        auto s = lane.screen(terminal.eftProv(), terminal.ocxLoc(lane.programDir), terminal.merchId(), total, code);
        EXPECT_TRUE(s->bEFTPOSOn);
        return s;
    }
    // "To pinpad", and the terminal's answer folded (the lane's poll steps
    // on the fake clock while loopback bytes cross).
    void toPinpad(EftposTender& s)
    {
        const qsizetype before = terminal.charges().size();
        s.BitBtn3Click();
        ASSERT_TRUE(pumpUntil([&] { return terminal.charges().size() > before; }));
        if (!terminal.hold)
            ASSERT_TRUE(settled(s));
    }
    bool settled(EftposTender& s)
    {
        return lane.settle([&] { return !s.timerActive() || s.closed(); }, 1000);
    }

    LinkLane lane;
    Terminal terminal;
};

// The card money the tender hands to the sale (the card part of the amount
// paid, with the cash-out), in cents.
qint64 recordedCents(const EftposTender& s)
{
    const TenderAmounts& a = s.amounts;
    const double other = Tender::hasTwoAmounts(a.sPayType) ? a.dCashPaid : 0;
    return pos::Money::cents(a.dAmtPaid - other + a.dCashOut);
}

class CardCharges : public ::testing::TestWithParam<std::string> {};

} // namespace

// "EFTPOS" 30.00 with a cash-out of 20.00 paid in two parts: the first
// asks 10.00 and the cash-out, the second the 20.00 left.  Regression: the
// screen closed with no cash-out, the sale recording 20.00 less on the card
// than was charged.
TEST_P(CardCharges, CashOutTakenWithTheFirstPartStaysWhenASecondPartCompletes)
{
    Rig rig(GetParam());
    auto& terminal = rig.terminal;
    auto s = rig.screen(Tender::Eftpos, 30);
    s->amounts.setText(3, "20");
    s->amounts.setText(1, "10");
    rig.toPinpad(*s);
    ASSERT_EQ(terminal.cents(terminal.charges().at(0)), 3000);
    ASSERT_FALSE(s->closed());
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    rig.toPinpad(*s);
    ASSERT_EQ(terminal.charges().size(), 2);
    EXPECT_EQ(terminal.cents(terminal.charges().at(1)), 2000);
    ASSERT_TRUE(s->closed());
    EXPECT_TRUE(s->amounts.bAccept);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 30);
    EXPECT_DOUBLE_EQ(s->amounts.dCashOut, 20);
    EXPECT_EQ(recordedCents(*s), terminal.chargedCents());
}

// "Cash and EFTPOS" 30.00: cash 10.00 with a cash-out of 20.00 added, the
// card part in two (5.00, then 15.00).
TEST_P(CardCharges, CashEftposCashOutStaysWhenASecondCardPartCompletes)
{
    Rig rig(GetParam());
    auto& terminal = rig.terminal;
    auto s = rig.screen(Tender::CashEftpos, 30);
    s->amounts.setText(1, "10");
    ASSERT_TRUE(s->amounts.addCashOutVisible);
    s->amounts.AdvSmoothButton12Click();
    s->amounts.setText(3, "20");
    s->amounts.setText(2, "5");
    rig.toPinpad(*s);
    ASSERT_EQ(terminal.cents(terminal.charges().at(0)), 2500);
    ASSERT_FALSE(s->closed());
    EXPECT_EQ(s->amounts.Edit2, "15.00");
    rig.toPinpad(*s);
    EXPECT_EQ(terminal.cents(terminal.charges().at(1)), 1500);
    ASSERT_TRUE(s->closed());
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 30);
    EXPECT_DOUBLE_EQ(s->amounts.dCashPaid, 10);
    EXPECT_DOUBLE_EQ(s->amounts.dCashOut, 20);
    EXPECT_EQ(recordedCents(*s), terminal.chargedCents());
}

// "CASHEFTPOS" of 12.34 with 7.00 on the card: the cash part shown and
// recorded is 5.30, and the approval pays the docket (7.00 + 5.30 and the
// cash part's rounding of -0.04).  Regression: the cash part was 5.34.
TEST_P(CardCharges, TheCashPartBesideTheCardIsRoundedAndTheApprovalPays)
{
    Rig rig(GetParam());
    auto s = rig.screen(Tender::CashEftpos, 12.34);
    s->amounts.SpeedButton1Click();   // "Enter here": the EFTPOS part
    s->amounts.setText(2, "7.00");
    EXPECT_EQ(s->amounts.Edit1, "5.30");
    rig.toPinpad(*s);
    EXPECT_EQ(rig.terminal.chargedCents(), 700);
    ASSERT_TRUE(s->closed()) << s->amounts.Label4.toStdString();
    EXPECT_TRUE(s->amounts.bAccept);
    EXPECT_DOUBLE_EQ(s->amounts.dCashPaid, 5.30);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 12.30);
    EXPECT_EQ(recordedCents(*s), rig.terminal.chargedCents());
}

// A part approved, then "Cancel" and "Yes" to refund it: the reversal
// gives back what the card was charged for it — the cash-out that went
// with it, and never the cash or coupon part beside it.  Regression: 10.00
// of a 30.00 charge came back (the card kept 20.00 for a sale nobody
// recorded); a card charged 5.00 beside 10.00 of cash was refunded 15.00.
TEST_P(CardCharges, ReversalGivesBackWhatTheCardWasCharged)
{
    const struct {
        const char* code;
        const char* cash;   // the first field
        const char* cashOut;
        const char* card;
        qint64 charged;
    } cases[] = {
        {"EFTPOS", nullptr, "20", "10", 3000},
        {"CASHEFTPOS", "10", nullptr, "5", 500},
        {"EFTCOUPON", "10", nullptr, "5", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Rig rig(GetParam());
    auto& terminal = rig.terminal;
    auto s = rig.screen(c.code, 30);
        if (c.cash)
            s->amounts.setText(1, c.cash);
        if (c.cashOut)
            s->amounts.setText(3, c.cashOut);
        s->amounts.setText(c.cash ? 2 : 1, c.card);
        rig.toPinpad(*s);
        ASSERT_EQ(terminal.chargedCents(), c.charged);
        ASSERT_FALSE(s->closed());
        rig.lane.dialogs.answer(platform::Answer::Yes, EftposText::RefundQuestion);
        s->Button13Click();
        ASSERT_TRUE(pumpUntil([&] { return terminal.charges().size() == 2; }));
        EXPECT_EQ(terminal.cents(terminal.charges().at(1)), -c.charged);
        ASSERT_TRUE(rig.settled(*s));
        EXPECT_TRUE(s->closed());
        EXPECT_FALSE(s->amounts.bAccept);
        EXPECT_EQ(terminal.chargedCents(), 0);
        EXPECT_TRUE(rig.lane.dialogs.texts().contains(EftposText::reversed(double(c.charged) / 100)))
            << rig.lane.dialogs.texts().join(" | ").toStdString();
    }
}

// "Cash and EFTPOS" 30.00: cash 10.00, 20.00 to the card; while the
// terminal has it the amount fields take no entry, and a cash field
// changed all the same is not what the approval records.  Regression: the
// approval was added to the cash field as it stood (5.00 + 20.00) and a
// second purchase of 5.00 was asked for.
TEST_P(CardCharges, TheAmountsSentAreTheAmountsRecorded)
{
    Rig rig(GetParam());
    auto& terminal = rig.terminal;
    auto s = rig.screen(Tender::CashEftpos, 30);
    s->amounts.setText(1, "10");
    ASSERT_EQ(s->amounts.Edit2, "20.00");
    terminal.hold = true;
    rig.toPinpad(*s);
    EXPECT_TRUE(s->amounts.fieldsLocked);
    s->amounts.focus(1);
    s->amounts.NumberBtnClick(3);   // "Clear"
    s->amounts.quickValue(5);
    s->amounts.SpeedButton1Click();
    EXPECT_EQ(s->amounts.Edit1, "10");
    EXPECT_EQ(s->amounts.Edit2, "20.00");
    s->amounts.setText(1, "5.00");   // changed by other means
    terminal.tcp.send(terminal.approval());
    ASSERT_TRUE(rig.settled(*s));
    ASSERT_TRUE(s->closed()) << s->amounts.Label4.toStdString();
    EXPECT_TRUE(s->amounts.bAccept);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 30);
    EXPECT_DOUBLE_EQ(s->amounts.dCashPaid, 10);
    EXPECT_FALSE(s->amounts.fieldsLocked);
    EXPECT_EQ(terminal.charges().size(), 1);
    EXPECT_EQ(recordedCents(*s), terminal.chargedCents());
}

// A card amount typed with a third decimal is charged as the cents the
// tender records.  Regression: "9.995" was recorded as 10.00 and asked of
// the terminal as 9.99.
TEST_P(CardCharges, AThirdDecimalIsChargedAsTheCentsRecorded)
{
    Rig rig(GetParam());
    auto& terminal = rig.terminal;
    auto s = rig.screen(Tender::Eftpos, 30);
    s->amounts.setText(3, "5.005");
    s->amounts.setText(1, "9.995");
    rig.toPinpad(*s);
    ASSERT_EQ(terminal.charges().size(), 1);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    EXPECT_DOUBLE_EQ(s->amounts.dCashOut, 5.01);
    EXPECT_EQ(terminal.cents(terminal.charges().at(0)), 1501);
    if (terminal.dps)
        EXPECT_TRUE(terminal.charges().at(0).contains("<AmountCashOut>5.01</AmountCashOut>"))
            << terminal.charges().at(0).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Terminals, CardCharges, ::testing::Values("Dps", "Nitro"),
                         [](const auto& info) { return info.param; });

} // namespace card_charges_test
