// The lane's card requests as a shop meets them, one table of scenarios run
// against each network provider's simulated terminal on its real transport
// (DPS XML, NITRO and SmartLink frames on loopback TCP, the NZ EFTPOS
// exchange folder with its client as a process of its own, SmartConnect
// through HTTPS), through the lane's real provider and the real EFTPOS
// tender screen, on the fake clock:
// {purchase, refund, part with cash-out, second part of a split} x
// {approved, declined, no result then a late approval, no result then let go
// by the cashier} x {the same screen, the screen closed and opened again,
// Cancel with a reversal}.
//
// The terminal keeps its own account of what it charged (approvals with
// their sign, less reversals).  Each row ends with that account against
// what the sale records: the tender's amount paid, the docket's header, the
// approval hook (called with the approval before the docket is stamped) and
// the lane's ledger of card requests, read back.  Where they differ the
// provider's protocol could not learn the result of an earlier request, and
// the row holds instead to what the cashier was told: the question before
// anything new went to the terminal, naming the request and its amount, or
// that the card stays charged.  The cashier answers a question from what
// the terminal shows.
#include "card_rows.h"
#include "net_terminals.h"
#include "payment/HeldRequest.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>

namespace card_scenarios_net_test {

using namespace brindle;
using namespace brindle::payment;
using namespace brindle::testing::eftpos_rigs;
using namespace brindle::testing::net_terminals;
using brindle::testing::pumpEvents;
using brindle::testing::pumpUntil;

namespace {

using namespace brindle::testing::card_rows;

std::vector<Row> rows()
{
    std::vector<Row> out;
    for (Kind k : {Kind::Purchase, Kind::Refund, Kind::CashOut, Kind::SecondPart})
        for (Result r : {Result::Approved, Result::Declined, Result::LateApproval, Result::Released})
            for (Screen s : {Screen::Same, Screen::Reopened, Screen::CancelReversal})
                out.push_back({k, r, s});
    return out;
}

qint64 cents(double amount)
{
    return std::llround(amount * 100);
}

struct Amounts {
    double total;
    QString card;      // what "To pinpad" is pressed with
    QString cashOut;   // Edit3
};

Amounts tenderAmountsOf(Kind k)
{
    switch (k) {
    case Kind::Purchase: return {10, "10.00", {}};
    case Kind::Refund: return {-12.3, "-12.30", {}};
    case Kind::CashOut: return {30, "30.00", "20.00"};   // 10.00 of goods
    case Kind::SecondPart: return {20, "10.00", {}};
    }
    return {};
}

// One row against one provider.
class RowRun {
public:
    RowRun(const std::string& provider, const Row& row)
        : row_(row), t_(terminalOf(provider)), cashier_(lane_.dialogs, t_->account)
    {
        t_->prepare({lane_.root.path(), lane_.programDir, lane_.slipNo});
    }

    std::unique_ptr<EftposTender> open()
    {
        auto s = std::make_unique<EftposTender>(lane_.provider, lane_.records, lane_.programDir);
        const Amounts a = tenderAmountsOf(row_.kind);
        s->amounts.sPayType = Tender::Eftpos;
        s->amounts.dTotal = a.total;
        if (row_.kind == Kind::Refund) {
            s->amounts.bIsRefund = true;
            s->amounts.dRefundAmt = a.total;
        }
        s->dCurrSlipNo = lane_.slipNo;
        s->settings = {1, t_->rig->eftProv(), t_->rig->ocxLoc(), t_->rig->merchId(), false, "Receipt"};
        s->onApproved = [this, raw = s.get()] {
            ++hookCalls_;
            hookPaidCents_ = cents(raw->amounts.dAmtPaid + raw->amounts.dCashOut);
            // Stamped already with this approval: journalled too late.
            const auto header = lane_.records.header(lane_.slipNo);
            stampedBeforeHook_ = stampedBeforeHook_
                                 || (header && !header->saleType.isEmpty()
                                     && cents(header->tendered) == cents(raw->amounts.dAmtPaid));
        };
        s->FormActivate();
        pumpEvents(20);
        EXPECT_TRUE(s->bEFTPOSOn);
        return s;
    }

    void press(EftposTender& s, const QString& card)
    {
        const Amounts a = tenderAmountsOf(row_.kind);
        if (!a.cashOut.isEmpty())
            s.amounts.setText(3, a.cashOut);
        s.amounts.setText(1, card);
        s.BitBtn3Click();
        pumpEvents(5);
    }

    // Steps the lane's poll until the screen closes or stops waiting, the
    // peer's answers crossing between ticks.
    void run(EftposTender& s)
    {
        const auto done = [&] { return s.closed() || !s.timerActive(); };
        for (int k = 0; k < 40; ++k) {
            t_->service();
            if (pumpUntil(done, 50))
                return;
            // The lane's time moves only once the peer has what was sent.
            pumpUntil([&] { return t_->settled(); });
            lane_.clock.advance(t_->rig->intervalMs());
        }
    }
    // Steps the poll while the terminal stays silent, until the screen
    // gives the request up (its result unknown).
    void runSilent(EftposTender& s)
    {
        const qint64 tick = t_->rig->intervalMs();
        pumpUntil([&] { return t_->settled(); });
        int k = 0;
        for (qint64 moved = 0; moved <= t_->rig->giveUpMs() + 10 * tick && !s.closed() && s.timerActive();
             moved += tick) {
            if (++k % 50 == 0) {
                pumpEvents(1);
                t_->service();
            }
            QCoreApplication::processEvents();
            lane_.clock.advance(tick);
        }
        pumpEvents(5);
    }

    void go();

private:
    void check(EftposTender& s);

    brindle::testing::EftposLane lane_;
    Row row_;
    std::unique_ptr<Terminal> t_;
    Cashier cashier_;
    int hookCalls_ = 0;
    qint64 hookPaidCents_ = 0;
    bool stampedBeforeHook_ = false;
};

void RowRun::go()
{
    const Amounts a = tenderAmountsOf(row_.kind);
    auto s = open();
    if (row_.kind == Kind::SecondPart) {
        t_->account.mode = Account::Mode::Approve;
        press(*s, "10.00");
        run(*s);
        ASSERT_EQ(cents(s->amounts.dAmtPaid), 1000) << s->edMessage.toStdString();
        ASSERT_FALSE(s->closed());
    }
    const QString card = row_.kind == Kind::SecondPart ? QStringLiteral("10.00") : a.card;

    switch (row_.result) {
    case Result::Approved:
        if (row_.screen == Screen::CancelReversal) {
            // Cancel while the terminal has the request; it approves after.
            t_->account.mode = Account::Mode::Silent;
            press(*s, card);
            ASSERT_TRUE(pumpUntil([&] {
                t_->service();
                return t_->account.requestCount() == (row_.kind == Kind::SecondPart ? 2 : 1);
            }));
            s->Button13Click();
            t_->account.mode = Account::Mode::Approve;   // the reversal
            t_->approveLate();
            run(*s);
            if (!s->closed())
                s->Button13Click();
            run(*s);
            break;
        }
        t_->account.mode = Account::Mode::Approve;
        press(*s, card);
        run(*s);
        break;
    case Result::Declined:
        t_->account.mode = Account::Mode::Decline;
        press(*s, card);
        run(*s);
        ASSERT_FALSE(s->closed());
        EXPECT_TRUE(s->amounts.toPinpadEnabled) << "a decline can be tried again";
        t_->account.mode = Account::Mode::Approve;
        if (row_.screen == Screen::CancelReversal) {
            // Whatever the card paid is given back.
            s->Button13Click();
            run(*s);
            break;
        }
        if (row_.screen == Screen::Reopened) {
            s->Button13Click();
            ASSERT_TRUE(s->closed());
            s.reset();
            s = open();
        }
        press(*s, card);
        run(*s);
        break;
    case Result::LateApproval:
    case Result::Released: {
        t_->account.mode = Account::Mode::Silent;
        press(*s, card);
        if (row_.screen == Screen::CancelReversal)
            s->Button13Click();   // waits on the terminal's answer all the same
        runSilent(*s);
        const auto answer = [&] {
            if (row_.result == Result::LateApproval)
                t_->approveLate();
            else
                t_->declineLate();
            run(*s);
        };
        if (!s->closed() && s->timerActive())
            answer();   // the screen still waits: the terminal's answer settles it
        if (!s->closed() && row_.screen != Screen::Same) {
            s->Button13Click();
            run(*s);
            if (!s->closed() && s->timerActive())
                answer();   // "Cancel" waits on the terminal's answer
        }
        ASSERT_TRUE(s->closed() || row_.screen == Screen::Same) << s->edMessage.toStdString();
        if (s->closed() && s->amounts.bAccept)
            break;   // the answer paid the tender
        // Whatever the terminal does now, no screen waits on it.
        if (row_.result == Result::LateApproval)
            t_->approveLate();
        else
            t_->declineLate();
        pumpEvents(20);
        t_->service();
        if (s->closed()) {
            s.reset();
            s = open();
        }
        t_->account.mode = Account::Mode::Approve;
        press(*s, card);
        run(*s);
        break;
    }
    }
    if (!s->closed())
        pumpEvents(20);
    check(*s);
}

void RowRun::check(EftposTender& s)
{
    const std::string trace = " | shown: " + s.edMessage.toStdString() + " / " + s.edMessage2.toStdString()
                              + " | told: " + cashier_.told.join(" | ").toStdString()
                              + " | requests: " + std::to_string(t_->account.requestCount())
                              + " | hook calls: " + std::to_string(hookCalls_);
    EXPECT_FALSE(t_->account.sentWhileHeld) << "a request went to the terminal while it had one without a result"
                                            << trace;
    const bool paid = s.closed() && s.amounts.bAccept;
    // The card money the tender hands to the sale: the amount paid and the
    // cash-out given with it.
    // An open screen holds what its parts paid yet.
    const qint64 recorded = paid ? cents(s.amounts.dAmtPaid + s.amounts.dCashOut)
                                 : s.closed() ? 0 : cents(s.cardCharged());
    const qint64 charged = t_->account.chargedCents();
    const auto header = lane_.records.header(lane_.slipNo);
    ASSERT_TRUE(header.has_value());
    if (paid)
        EXPECT_EQ(header->saleType, QString(Tender::Eftpos)) << "the docket's header" << trace;
    if (paid && recorded != 0) {
        EXPECT_GE(hookCalls_, 1) << "the approval hook journals the approval" << trace;
        EXPECT_EQ(hookPaidCents_, recorded) << "the approval journalled is the one recorded" << trace;
        EXPECT_FALSE(stampedBeforeHook_) << "the approval is journalled before the docket is stamped";
    }
    const std::optional<HeldRequest> held = HeldRequestFile(lane_.programDir).read();
    if (charged == recorded) {
        // Everything the terminal did is in the sale: the ledger holds no
        // result left unfolded (a request whose result the lane never had
        // stays for the next "To pinpad" to settle).
        EXPECT_TRUE(!held || held->result == HeldRequest::Result::None)
            << "ledger: " << (held ? held->describe().toStdString() : "") << trace;
        if (row_.result == Result::Approved || row_.result == Result::Declined)
            EXPECT_TRUE(paid || row_.screen == Screen::CancelReversal) << trace;
        return;
    }
    // The terminal charged what the sale does not record: only where the
    // provider cannot learn it, and the cashier was told, naming the amount.
    const QString dollars = QString::number(double(std::abs(charged - recorded)) / 100.0, 'f', 2);
    const bool told = std::any_of(cashier_.told.begin(), cashier_.told.end(), [&](const QString& m) {
        return m.contains(QLatin1Char('$') + dollars)
               && (m.startsWith(QStringLiteral("The terminal has given no result for")) || m.contains("stays charged"));
    });
    // Or the lane's ledger keeps the request: nothing new goes to the
    // terminal until it is settled.
    const bool kept = held && std::abs(held->signedCardCents()) + held->cashOutCents == std::abs(charged - recorded);
    EXPECT_TRUE(told || kept) << "charged " << charged << " recorded " << recorded << " and the cashier not told of $"
                      << dollars.toStdString() << trace;
    if (cashier_.keptBack) {
        ASSERT_TRUE(held.has_value()) << "the request kept back stays in the ledger" << trace;
        EXPECT_EQ(std::abs(held->signedCardCents()) + held->cashOutCents, std::abs(charged - recorded)) << trace;
    }
}

// What a provider's protocol cannot do, said with the row's skip.
QString cannot(const std::string& provider, const Row& row)
{
    if (row.result == Result::Approved && row.screen == Screen::Reopened)
        return "an approval closes its screen: there is nothing left to open again";
    if (row.kind == Kind::SecondPart && row.screen == Screen::Reopened)
        return "closing a part-paid screen asks first whether to reverse the part paid: the CancelReversal row";
    if (provider == "SmartConnect" && row.screen == Screen::CancelReversal && row.result == Result::Approved)
        return "SmartConnect holds Cancel off while its one post is out: no Cancel comes between the request and "
               "its answer";
    if (provider == "NzEftpos" && (row.result == Result::LateApproval || row.result == Result::Released)
        && (row.kind == Kind::Refund || row.kind == Kind::CashOut))
        return "NZ EFTPOS reads a held request's answer from its exchange folder whatever the request's kind (the "
               "Purchase and SecondPart rows); its result is unknown only after 150 s of polls of the folder, "
               "seconds of a run each";
    return {};
}

using Param = std::tuple<std::string, Row>;

class CardScenariosNet : public ::testing::TestWithParam<Param> {};

TEST_P(CardScenariosNet, TerminalChargeIsWhatTheSaleRecordsOrTheCashierIsTold)
{
    const std::string& provider = std::get<0>(GetParam());
    const Row& row = std::get<1>(GetParam());
    if (const QString why = cannot(provider, row); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    RowRun(provider, row).go();
}

INSTANTIATE_TEST_SUITE_P(Network, CardScenariosNet,
                         ::testing::Combine(::testing::Values("Dps", "Nitro", "SmartLink", "NzEftpos", "SmartConnect"),
                                            ::testing::ValuesIn(rows())),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return rowName(std::get<0>(info.param), std::get<1>(info.param));
                         });

} // namespace

} // namespace card_scenarios_net_test
