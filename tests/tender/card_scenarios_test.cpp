// The lane's card requests as a shop meets them, one table of scenarios run
// against each simulated terminal on its real transport, through the lane's
// real provider and the real EFTPOS tender screen, on the fake clock:
// {purchase, refund, part with cash-out, second part of a split} x
// {approved, declined, no result then a late approval, no result then let go
// by the cashier} x {the same screen, the screen closed and opened again}.
// Each row ends with the docket paid and checks that what the terminal
// charged (its approvals, with their sign) is what the screen took and the
// docket records, and that no request went out twice.
#include "serial_lane_fixture.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <utility>
#include <set>
#include <tuple>

namespace card_scenarios_test {

using namespace brindle;
using namespace brindle::payment;
using namespace brindle::testing::serial_lane;
using brindle::testing::pumpUntil;

namespace {

enum class Kind { Purchase, Refund, CashOut, SecondPart };
enum class Result { Approved, Declined, LateApproval, Released };
enum class Screen { Same, Reopened };

struct Row {
    Kind kind;
    Result result;
    Screen screen;
};

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Purchase: return "Purchase";
    case Kind::Refund: return "Refund";
    case Kind::CashOut: return "CashOut";
    case Kind::SecondPart: return "SecondPart";
    }
    return "";
}
const char* resultName(Result r)
{
    switch (r) {
    case Result::Approved: return "Approved";
    case Result::Declined: return "Declined";
    case Result::LateApproval: return "LateApproval";
    case Result::Released: return "Released";
    }
    return "";
}

void PrintTo(const Row& r, std::ostream* os)
{
    *os << kindName(r.kind) << '/' << resultName(r.result) << '/'
        << (r.screen == Screen::Same ? "same screen" : "screen opened again");
}

// The table.  Not in it: an approval on a screen closed and opened again
// (an approval closes its screen, there is nothing left to open), and the
// second part of a split on a screen opened again (closing a part-paid
// screen asks first whether to reverse the part paid, a scenario of its
// own in serial_links_test).
std::vector<Row> rows()
{
    std::vector<Row> out;
    for (Kind k : {Kind::Purchase, Kind::Refund, Kind::CashOut, Kind::SecondPart})
        for (Result r : {Result::Approved, Result::Declined, Result::LateApproval, Result::Released})
            for (Screen s : {Screen::Same, Screen::Reopened}) {
                if (s == Screen::Reopened && (r == Result::Approved || k == Kind::SecondPart))
                    continue;
                out.push_back({k, r, s});
            }
    return out;
}

qint64 cents(double amount)
{
    return std::llround(amount * 100);
}

// A serial terminal whose every card request is answered as the row says,
// keeping the record of what it charged (a purchase +, a refund or a
// reversal -).
struct Terminal {
    enum class Answer { Approve, Decline, Silent };

    explicit Terminal(const Variant& v) : s(v)
    {
        s.terminal.respond = [this](const QByteArray& p) { return answer(p); };
    }

    // The amount a request moves on the card, with its sign.
    static qint64 signedAmount(const Variant& v, const QByteArray& p)
    {
        if (v.vx) {
            const QList<QByteArray> f = p.split(',');
            const qint64 amount = f.value(3).toLongLong();
            return p.startsWith("RF") ? -amount : amount;
        }
        // "TP"/"TR", three digits, then card, cash-out and refund amounts of
        // twelve digits each; a reversal carries its amount as the card's.
        const qint64 card = p.mid(5, 12).toLongLong();
        const qint64 refund = p.mid(29, 12).toLongLong();
        return p.startsWith("TR") ? -(card + refund) : card;
    }
    static bool isCardRequest(const Variant& v, const QByteArray& p)
    {
        if (v.vx)
            return p.startsWith("PR") || p.startsWith("PC") || p.startsWith("RF");
        return p.startsWith("TP") || p.startsWith("TR");
    }

    Chunks answer(const QByteArray& p)
    {
        const Variant& v = s.variant;
        if (v.vx) {
            const QByteArray id = p.split(',').value(1);
            if (isCardRequest(v, p)) {
                vxAmounts[id] = signedAmount(v, p);
                return {};
            }
            if (!p.startsWith("RS") || !vxAmounts.contains(id))
                return {};
            switch (mode) {
            case Answer::Approve:
                if (vxCharged.insert(id).second)
                    charge(vxAmounts[id]);
                return {vxReply("RS", id, "00", "APPROVED")};
            case Answer::Decline:
                return {vxReply("RS", id, "55", "DECLINED")};
            case Answer::Silent:
                return {};
            }
            return {};
        }
        if (!isCardRequest(v, p))
            return {};
        pending = signedAmount(v, p);
        switch (mode) {
        case Answer::Approve:
            charge(std::exchange(pending, 0));
            return twoWayApproval(v);
        case Answer::Decline:
            pending = 0;
            return twoWayDecline(v);
        case Answer::Silent:
            return {twoWayMessage("DENTER PIN")};
        }
        return {};
    }

    // The terminal approves the request it holds without a result.
    void approveLate(EftposTender& screen)
    {
        mode = Answer::Approve;
        if (s.variant.vx) {
            s.ticksUntil(screen, [&] { return screen.closed(); }, 8);
            return;
        }
        charge(std::exchange(pending, 0));
        s.terminal.send(result(s.variant, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
        pumpUntil([&] { return screen.closed(); });
        s.terminal.settle();
    }

    // Runs the exchange "To pinpad" started until the screen closes or
    // stops waiting.
    void run(EftposTender& screen)
    {
        const auto done = [&] { return screen.closed() || !screen.timerActive(); };
        if (s.variant.vx)
            s.ticksUntil(screen, done, 10);
        else if (mode == Answer::Silent)
            s.silentTicksUntil(screen, done, 100);
        else {
            pumpUntil(done);
            s.terminal.settle();
        }
    }

    void charge(qint64 amount)
    {
        charged += amount;
        lastCharge = amount;
    }

    int cardRequests() const
    {
        int n = 0;
        for (const QByteArray& r : s.terminal.requests)
            n += isCardRequest(s.variant, r) ? 1 : 0;
        return n;
    }

    SerialLane s;
    Answer mode = Answer::Approve;
    qint64 charged = 0;   // cents, + to the shop
    qint64 lastCharge = 0;
    qint64 pending = 0;   // TwoWay: the request the terminal holds
    QMap<QByteArray, qint64> vxAmounts;
    std::set<QByteArray> vxCharged;
};

struct Amounts {
    double total;
    QString card;      // what "To pinpad" is pressed with
    QString cashOut;   // Edit3
};

Amounts amountsOf(Kind k)
{
    switch (k) {
    case Kind::Purchase: return {10, "10.00", {}};
    case Kind::Refund: return {-12.3, "-12.30", {}};
    case Kind::CashOut: return {30, "30.00", "20.00"};   // 10.00 of goods
    case Kind::SecondPart: return {20, "10.00", {}};
    }
    return {};
}

std::unique_ptr<EftposTender> openScreen(Terminal& t, Kind k)
{
    if (k != Kind::Refund)
        return t.s.screen(amountsOf(k).total);
    return refundScreen(t.s, amountsOf(k).total);
}

void press(Terminal& t, EftposTender& screen, Kind k)
{
    const Amounts a = amountsOf(k);
    if (!a.cashOut.isEmpty())
        screen.amounts.setText(3, a.cashOut);
    t.s.toPinpad(screen, a.card);
}

// Runs one row against one terminal and checks its ledger against the
// screen's and the docket's.
void runRow(const Variant& v, const Row& row)
{
    if (row.result == Result::Released && row.screen == Screen::Same)
        GTEST_SKIP() << "the screen's own request without a result is waited on again at every \"To pinpad\"; "
                        "the cashier is asked to let it go only by a screen opened again";
    Terminal t(v);
    auto screen = openScreen(t, row.kind);
    int ownRequests = 1;   // the row's request, once
    if (row.kind == Kind::SecondPart) {
        press(t, *screen, row.kind);   // the first part, approved
        t.run(*screen);
        ASSERT_DOUBLE_EQ(screen->amounts.dAmtPaid, 10) << screen->edMessage.toStdString();
        ASSERT_FALSE(screen->closed());
        ownRequests = 2;
    }
    switch (row.result) {
    case Result::Approved:
        break;
    case Result::Declined:
        t.mode = Terminal::Answer::Decline;
        press(t, *screen, row.kind);
        t.run(*screen);
        ASSERT_FALSE(screen->closed());
        EXPECT_TRUE(screen->amounts.toPinpadEnabled) << "a decline can be tried again";
        ++ownRequests;
        break;
    case Result::LateApproval:
    case Result::Released:
        t.mode = Terminal::Answer::Silent;
        press(t, *screen, row.kind);
        t.run(*screen);
        ASSERT_FALSE(screen->closed());
        EXPECT_TRUE(screen->amounts.toPinpadEnabled) << screen->edMessage.toStdString();
        break;
    }
    if (row.screen == Screen::Reopened) {
        screen->Button13Click();
        ASSERT_TRUE(screen->closed());
        EXPECT_FALSE(screen->amounts.bAccept);
        screen.reset();   // its port too
        screen = openScreen(t, row.kind);
    }
    switch (row.result) {
    case Result::Approved:
    case Result::Declined:
        t.mode = Terminal::Answer::Approve;
        press(t, *screen, row.kind);
        t.run(*screen);
        break;
    case Result::LateApproval:
        // "To pinpad" waits on the request the terminal holds, which it
        // then approves: this tender's, at what it was asked for.
        press(t, *screen, row.kind);
        EXPECT_EQ(t.cardRequests(), ownRequests) << "nothing new while the terminal may approve the first";
        t.approveLate(*screen);
        break;
    case Result::Released: {
        // The next screen waits on the request a whole window, then the
        // cashier, who sees the terminal, says it was not approved.
        press(t, *screen, row.kind);
        EXPECT_EQ(t.cardRequests(), ownRequests) << "nothing new while the terminal may approve the first";
        t.run(*screen);
        t.s.lane.dialogs.answer(platform::Answer::Yes);
        press(t, *screen, row.kind);
        const QStringList told = t.s.lane.dialogs.texts();
        EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                [](const QString& m) { return m.startsWith("The terminal has given no result for"); }))
            << told.join('|').toStdString();
        ASSERT_EQ(t.cardRequests(), ownRequests + 1) << "its own request once let go";
        ++ownRequests;
        t.mode = Terminal::Answer::Approve;
        // The answer to the request now out.
        if (v.vx) {
            t.run(*screen);
        } else {
            t.charge(std::exchange(t.pending, 0));
            t.s.terminal.send(result(v, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
            pumpUntil([&] { return screen->closed(); });
        }
        break;
    }
    }
    ASSERT_TRUE(screen->closed()) << screen->edMessage.toStdString() << " / " << screen->edMessage2.toStdString()
                                  << " | requests: " << t.s.terminal.requests.join(' ').toStdString()
                                  << " | told: " << t.s.lane.dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(screen->amounts.bAccept);
    EXPECT_EQ(t.cardRequests(), ownRequests) << "no request sent twice";
    const Amounts a = amountsOf(row.kind);
    EXPECT_EQ(cents(screen->amounts.dAmtPaid), cents(a.total)) << "the docket paid";
    EXPECT_EQ(t.charged, cents(screen->amounts.dAmtPaid)) << "what the terminal charged is what the screen took";
    const auto header = t.s.lane.records.header(t.s.lane.slipNo);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->saleType, Tender::Eftpos);
    // The screen stamps the docket with the approval that closed it, its
    // cash-out shown beside it.
    EXPECT_EQ(cents(header->tendered), t.lastCharge + (a.cashOut.isEmpty() ? 0 : cents(a.cashOut.toDouble())))
        << "what the docket records";
}

using Param = std::tuple<std::string, Row>;

class CardScenarios : public ::testing::TestWithParam<Param> {};

TEST_P(CardScenarios, TerminalChargeIsWhatTheSaleRecords)
{
    runRow(variantNamed(std::get<0>(GetParam())), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Serial, CardScenarios,
                         ::testing::Combine(::testing::Values("TwoWay", "TwoWay1", "Wolfstrike", "VXLink"),
                                            ::testing::ValuesIn(rows())),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             const Row& r = std::get<1>(info.param);
                             return std::get<0>(info.param) + "_" + kindName(r.kind) + "_" + resultName(r.result)
                                    + (r.screen == Screen::Same ? "_SameScreen" : "_Reopened");
                         });

} // namespace

} // namespace card_scenarios_test
