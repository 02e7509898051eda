#pragma once
// The card scenario table's rows on a counter whose "EFTPOS" key reaches a
// network provider's simulated terminal on its real transport
// (net_terminals.h: DPS XML, NITRO and SmartLink frames on loopback TCP, the
// NZ EFTPOS exchange folder with its client as a process of its own,
// SmartConnect through HTTPS), through the lane's real provider and the
// real EFTPOS tender screen, on the fake clock.
//
// The terminal keeps its own account of what it charged (approvals with
// their sign, less reversals).  A row run on the docket in hand ends with
// that account against what the lane recorded of the docket, read back:
// its header, its payment row's card money and cash-out, the till float,
// the sale journal (none left) and the lane's ledger of card requests; and
// the approval hook, where the counter journals the sale, called with the
// approval recorded and before the docket is stamped.  Where the account
// and the records differ the provider's protocol could not learn the result
// of an earlier request, and the row holds instead to what the cashier was
// told: the question before anything new went to the terminal, naming the
// request and its amount, or that the card stays charged; or to the ledger
// keeping the request.  The cashier answers a question from what the
// terminal shows.
//
//   NetCounter c("Nitro");
//   NetRow(c, {Kind::Purchase, Result::LateApproval, Screen::Same}).go();
#include "card_counter.h"
#include "card_rows.h"
#include "net_terminals.h"

#include "payment/HeldRequest.h"
#include "pos/SaleJournal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace brindle::testing::net_cards {

using namespace brindle::payment;
using namespace brindle::testing::card_rows;
using card_counter::cents;
using net_terminals::Account;

inline std::vector<Row> rows()
{
    std::vector<Row> out;
    for (Kind k : {Kind::Purchase, Kind::Refund, Kind::CashOut, Kind::SecondPart})
        for (Result r : {Result::Approved, Result::Declined, Result::LateApproval, Result::Released})
            for (Screen s : {Screen::Same, Screen::Reopened, Screen::CancelReversal})
                out.push_back({k, r, s});
    return out;
}

// What a provider's protocol cannot do, said with the row's skip.
inline QString cannot(const std::string& provider, const Row& row)
{
    if (row.result == Result::Approved && row.screen == Screen::Reopened)
        return "an approval closes its screen: there is nothing left to open again";
    if (row.kind == Kind::SecondPart && row.screen == Screen::Reopened)
        return "closing a part-paid screen asks first whether to reverse the part paid: the CancelReversal row";
    if (provider == "SmartConnect" && row.screen == Screen::CancelReversal && row.result == Result::Approved)
        return "SmartConnect holds Cancel off while its one post is out: no Cancel comes between the request and "
               "its answer";
    return {};
}

// A row the provider runs only in the whole table (BRINDLE_CARD_TABLE_WHOLE):
// NZ EFTPOS's held refund and cash-out are settled as its held purchase is
// (its answer read from the exchange folder whatever the request's kind:
// the Purchase and SecondPart rows), and its result is unknown only after
// 150 s of polls of the folder on the fake clock, about ten seconds of a
// run each.
inline bool costly(const std::string& provider, const Row& row)
{
    return provider == "NzEftpos" && (row.result == Result::LateApproval || row.result == Result::Released)
           && (row.kind == Kind::Refund || row.kind == Kind::CashOut);
}

// The rows of the table a provider can run (the costly ones in the whole
// table only).
inline std::vector<Row> rowsOf(const std::string& provider)
{
    const bool whole = qEnvironmentVariableIsSet("BRINDLE_CARD_TABLE_WHOLE");
    std::vector<Row> out;
    for (const Row& r : rows())
        if (cannot(provider, r).isEmpty() && (whole || !costly(provider, r)))
            out.push_back(r);
    return out;
}

// The counter's tender screens, watched at each card approval: how often
// the counter's hook (its journal of the sale) is called, with what paid,
// and whether the docket was stamped with that approval before it.
class ApprovalWatch : public pos::TenderScreens {
public:
    explicit ApprovalWatch(pos::TenderScreens& screens) : screens_(screens) {}

    pos::TenderResult tender(const pos::TenderRequest& request) override
    {
        pos::TenderRequest r = request;
        r.approved = [this, journal = request.approved, slip = request.dCurrSlipNo](const pos::TenderResult& a) {
            ++calls;
            paidCents = cents(a.dAmtPaid + a.dCashOut);
            const auto header = records->header(slip);
            stampedFirst = stampedFirst
                           || (header && !header->saleType.isEmpty() && cents(header->tendered) == cents(a.dAmtPaid));
            if (journal)
                journal(a);
        };
        return screens_.tender(r);
    }
    pos::PayMethodResult payMethod(const pos::PayMethodRequest& request, pos::CounterSession& session) override
    {
        return screens_.payMethod(request, session);
    }
    void reset()
    {
        calls = 0;
        paidCents = 0;
        stampedFirst = false;
    }

    pos::SaleRecords* records = nullptr;   // the counter's
    int calls = 0;
    qint64 paidCents = 0;       // the card money of the last approval the hook had
    bool stampedFirst = false;  // stamped with an approval before its hook

private:
    pos::TenderScreens& screens_;
};

// A counter whose "EFTPOS" key reaches one network provider's terminal, the
// cashier at it.
struct NetCounter : card_counter::CardCounter {
    explicit NetCounter(const std::string& provider)
        : CardCounter({{"EFTPOSON", 1}, {"PROMPTRECP", 1}}),   // no receipt
          name(provider), terminal(net_terminals::terminalOf(provider)), cashier(lane.dialogs, terminal->account),
          watch(screens)
    {
        terminal->prepare({lane.root.path(), lane.programDir, 100});   // the first docket's number
        terminal->laneWaiting = [this] { return this->provider.tenderAwaiting(); };
        card_counter::setLaneTerminal(lane.dataDir, terminal->rig->eftProv(), terminal->rig->ocxLoc(),
                                      terminal->rig->merchId());
        start(watch);
        watch.records = &counter->records();
    }

    Account& account() { return terminal->account; }
    void press(EftposTender& s, const QString& card, const QString& cashOut)
    {
        card_counter::press(s, card, cashOut);
        pumpEvents(5);
    }
    // Steps the lane's poll until the screen closes or stops waiting.
    void run(EftposTender& s)
    {
        net_terminals::runTerminal(lane.clock, *terminal, [&] { return s.closed() || !s.timerActive(); }, 40);
    }
    void runSilent(EftposTender& s) { net_terminals::runSilent(lane.clock, *terminal, s); }

    std::string name;
    std::unique_ptr<net_terminals::Terminal> terminal;
    net_terminals::Cashier cashier;
    ApprovalWatch watch;
};

// One row of the table on the counter's docket in hand.
class NetRow {
public:
    NetRow(NetCounter& c, const Row& row) : c_(c), row_(row), a_(amountsOf(row.kind)) {}

    // Runs the row and checks it; returns what the terminal charged for it
    // beyond what the lane recorded, which the cashier was told of or the
    // ledger keeps.
    qint64 go()
    {
        c_.addLine(a_.goods);
        slip_ = c_.counter->dCurrSlipNo;
        before_ = c_.tillFloat();
        chargedBefore_ = c_.account().chargedCents();
        requestsBefore_ = c_.account().requestCount();
        toldBefore_ = c_.cashier.told.size();
        c_.watch.reset();
        c_.tenderKey([&](EftposTender& s) {
            firstScreen(s);
            if (!::testing::Test::HasFatalFailure() && !reopen_)
                closeLeftOpen(s);
        });
        if (::testing::Test::HasFatalFailure())
            return 0;
        if (reopen_) {
            // The docket's tender screen opened again, the terminal's late
            // answer given while no screen waited on it.
            if (row_.result == Result::LateApproval || row_.result == Result::Released) {
                answerLate();
                pumpEvents(20);
                c_.terminal->service();
            }
            c_.tenderKey([&](EftposTender& s) {
                pay(s);
                closeLeftOpen(s);
            });
            if (::testing::Test::HasFatalFailure())
                return 0;
        }
        return check();
    }

private:
    void press(EftposTender& s) { c_.press(s, a_.card, a_.cashOut); }

    // "To pinpad" for the row's amounts, the terminal approving: a press
    // that settled a request held from before, declined, sent nothing of
    // this tender's (NZ EFTPOS reads the answer left in its folder), and
    // the cashier presses again; one the cashier kept back stays unpaid.
    void pay(EftposTender& s)
    {
        c_.account().mode = Account::Mode::Approve;
        press(s);
        c_.run(s);
        if (!s.closed() && s.amounts.toPinpadEnabled && !c_.cashier.keptBack) {
            press(s);
            c_.run(s);
        }
    }

    // The terminal's late answer to the request it holds.
    void answerLate()
    {
        if (row_.result == Result::LateApproval)
            c_.terminal->approveLate();
        else
            c_.terminal->declineLate();
    }

    // The row's first screen, up to its end, or to its close unpaid when
    // the row goes on on a screen opened again (reopen_).
    void firstScreen(EftposTender& s)
    {
        Account& account = c_.account();
        if (row_.kind == Kind::SecondPart) {
            account.mode = Account::Mode::Approve;
            c_.press(s, "10.00", {});
            c_.run(s);
            ASSERT_EQ(cents(s.amounts.dAmtPaid), 1000) << s.edMessage.toStdString();
            ASSERT_FALSE(s.closed());
        }
        switch (row_.result) {
        case Result::Approved:
            if (row_.screen == Screen::CancelReversal) {
                // "Cancel" while the terminal has the request; it approves after.
                account.mode = Account::Mode::Silent;
                press(s);
                ASSERT_TRUE(pumpUntil([&] {
                    c_.terminal->service();
                    return account.requestCount() == requestsBefore_ + (row_.kind == Kind::SecondPart ? 2 : 1);
                }));
                s.Button13Click();
                account.mode = Account::Mode::Approve;   // the reversal
                c_.terminal->approveLate();
                c_.run(s);
                if (!s.closed())
                    s.Button13Click();
                c_.run(s);
                return;
            }
            account.mode = Account::Mode::Approve;
            press(s);
            c_.run(s);
            return;
        case Result::Declined:
            account.mode = Account::Mode::Decline;
            press(s);
            c_.run(s);
            ASSERT_FALSE(s.closed());
            EXPECT_TRUE(s.amounts.toPinpadEnabled) << "a decline can be tried again";
            account.mode = Account::Mode::Approve;
            if (row_.screen == Screen::CancelReversal) {
                // Whatever the card paid is given back.
                s.Button13Click();
                c_.run(s);
                return;
            }
            if (row_.screen == Screen::Reopened) {
                s.Button13Click();
                ASSERT_TRUE(s.closed());
                reopen_ = true;
                return;
            }
            press(s);
            c_.run(s);
            return;
        case Result::LateApproval:
        case Result::Released: {
            account.mode = Account::Mode::Silent;
            press(s);
            if (row_.screen == Screen::CancelReversal)
                s.Button13Click();   // waits on the terminal's answer all the same
            c_.runSilent(s);
            const auto answer = [&] {
                answerLate();
                c_.run(s);
            };
            if (!s.closed() && s.timerActive())
                answer();   // the screen still waits: the terminal's answer settles it
            if (!s.closed() && row_.screen != Screen::Same) {
                s.Button13Click();
                c_.run(s);
                if (!s.closed() && s.timerActive())
                    answer();   // "Cancel" waits on the terminal's answer
            }
            ASSERT_TRUE(s.closed() || row_.screen == Screen::Same) << s.edMessage.toStdString();
            if (s.closed()) {
                reopen_ = !s.amounts.bAccept;   // unless the answer paid the tender
                return;
            }
            // Whatever the terminal does now, no screen waits on it.
            answerLate();
            pumpEvents(20);
            c_.terminal->service();
            pay(s);
            return;
        }
        }
    }

    // A screen the row leaves open is closed as the cashier closes it:
    // "Cancel" (a part paid is reversed where the provider can, or kept
    // paid, and the cashier is told which).
    void closeLeftOpen(EftposTender& s)
    {
        if (s.closed())
            return;
        closedByCashier_ = true;
        s.Button13Click();
        c_.run(s);
    }

    qint64 check()
    {
        const Account& account = c_.account();
        const QStringList told = c_.cashier.told.mid(toldBefore_);
        const std::string trace = " | told: " + told.join(" | ").toStdString()
                                  + " | requests: " + std::to_string(account.requestCount() - requestsBefore_)
                                  + " | hook calls: " + std::to_string(c_.watch.calls)
                                  + (closedByCashier_ ? " | left open, closed by the cashier" : "");
        EXPECT_FALSE(account.sentWhileHeld) << "a request went to the terminal while it had one without a result"
                                            << trace;
        const qint64 charged = account.chargedCents() - chargedBefore_;
        // What the lane recorded, read back: the card money the payment
        // row holds is the docket's, its header and the float with it.
        pos::SaleRecords& records = c_.counter->records();
        const card_counter::DocketRecord r = card_counter::docketRecord(c_.lane, records, slip_);
        const qint64 recorded = r.eftpos;
        const qint64 cashOut = a_.cashOut.isEmpty() ? 0 : cents(a_.cashOut.toDouble());
        card_counter::expectCardRecorded(r, before_, c_.tillFloat(), recorded, cashOut);
        EXPECT_FALSE(pos::SaleJournal(c_.lane.programDir, c_.lane.dataDir).read().has_value())
            << "no approval left to be stored at the next start" << trace;
        if (recorded != 0) {
            EXPECT_GE(c_.watch.calls, 1) << "the approval hook journals the approval" << trace;
            EXPECT_EQ(c_.watch.paidCents, recorded) << "the approval journalled is the one recorded" << trace;
        }
        EXPECT_FALSE(c_.watch.stampedFirst) << "the approval is journalled before the docket is stamped";
        const std::optional<HeldRequest> held = HeldRequestFile(c_.lane.programDir).read();
        if (charged == recorded) {
            // Everything the terminal did is in the sale: the ledger holds no
            // result left unfolded (a request whose result the lane never had
            // stays for the next "To pinpad" to settle).
            EXPECT_TRUE(!held || held->result == HeldRequest::Result::None)
                << "ledger: " << (held ? held->describe().toStdString() : "") << trace;
            if (row_.result == Result::Approved || row_.result == Result::Declined)
                EXPECT_TRUE(r.rows > 0 || row_.screen == Screen::CancelReversal) << trace;
            return 0;
        }
        // The terminal charged what the sale does not record: only where the
        // provider cannot learn it, and the cashier was told, naming the
        // amount.
        const qint64 off = charged - recorded;
        const QString dollars = QString::number(double(std::abs(off)) / 100.0, 'f', 2);
        const bool wasTold = std::any_of(told.begin(), told.end(), [&](const QString& m) {
            return m.contains(QLatin1Char('$') + dollars)
                   && (m.startsWith(QStringLiteral("The terminal has given no result for"))
                       || m.contains("stays charged"));
        });
        // Or the lane's ledger keeps the request: nothing new goes to the
        // terminal until it is settled.
        const bool kept = held && std::abs(held->signedCardCents()) + held->cashOutCents == std::abs(off);
        EXPECT_TRUE(wasTold || kept) << "charged " << charged << " recorded " << recorded
                                     << " and the cashier not told of $" << dollars.toStdString() << trace;
        if (c_.cashier.keptBack) {
            EXPECT_TRUE(held.has_value()) << "the request kept back stays in the ledger" << trace;
            if (held)
                EXPECT_EQ(std::abs(held->signedCardCents()) + held->cashOutCents, std::abs(off)) << trace;
        }
        return off;
    }

    NetCounter& c_;
    const Row row_;
    const Amounts a_;
    double slip_ = 0;
    pos::TillFloat before_;
    qint64 chargedBefore_ = 0;
    int requestsBefore_ = 0;
    qsizetype toldBefore_ = 0;
    bool reopen_ = false;
    bool closedByCashier_ = false;
};

} // namespace brindle::testing::net_cards
