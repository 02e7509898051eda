// A card request held in the ledger met by a second lane: a process of its
// own, forked before the terminal is made (so none of the terminal's
// sockets is its), on the same data folder and the same program folder,
// whose ledger it shares.  The lane's cashier is asked whether to let the
// request its ledger holds go; while the question is open the second
// lane's cashier lets the same request go there and that lane's own
// request goes out, without a result, and the lane is killed with it out.
// The first cashier's "Yes" answered a question about a request no longer
// held: it must not let the second lane's request go, and nothing new may
// go out while the terminal has that request.
#include "card_counter.h"
#include "net_terminals.h"
#include "serial_lane_fixture.h"

#include "support/PtyTerminal.h"

#include "payment/HeldRequest.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace card_second_lane_test {

using namespace brindle;
using namespace brindle::testing;
using card_counter::press;
using payment::EftposTender;
using payment::HeldRequest;
using payment::HeldRequestFile;
namespace net = brindle::testing::net_terminals;

namespace {

// The second lane: forked at once, it waits for run(), then runs its step
// (in its own copy of everything made before the fork) and ends at the
// step's moment by SIGKILL; run() serves the terminal in this process
// until it has ended, telling it once the terminal has what it sent.
class SecondLane {
public:
    explicit SecondLane(std::function<void(SecondLane&)> step)
    {
        const bool piped = ::pipe(go_) == 0 && ::pipe(life_) == 0 && ::pipe(taken_) == 0;
        EXPECT_TRUE(piped);
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(go_[1]);
            ::close(life_[0]);
            ::close(taken_[1]);
            char c = 0;
            if (::read(go_[0], &c, 1) == 1)
                step(*this);
            [[maybe_unused]] const ssize_t said = ::write(life_[1], "x", 1);   // not killed at its moment
            _exit(3);
        }
        ::close(go_[0]);
        ::close(life_[1]);
        ::close(taken_[0]);
    }
    ~SecondLane()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(go_[1]);
        ::close(life_[0]);
        ::close(taken_[1]);
    }
    SecondLane(const SecondLane&) = delete;
    SecondLane& operator=(const SecondLane&) = delete;

    // This process: the lane runs its step; true when it ended at its kill.
    bool run(const std::function<bool()>& terminalHasIt)
    {
        if (::write(go_[1], "g", 1) != 1)
            return false;
        bool told = false;
        bool ended = false;
        QByteArray said;
        pumpUntil(
            [&] {
                if (!told && terminalHasIt())
                    told = ::write(taken_[1], "t", 1) == 1;
                pollfd p{life_[0], POLLIN, 0};
                if (::poll(&p, 1, 0) == 1) {
                    char buf[16];
                    const ssize_t n = ::read(life_[0], buf, sizeof buf);
                    if (n > 0)
                        said.append(buf, n);
                    else
                        ended = true;
                }
                return ended;
            },
            60000);
        int status = 0;
        if (!ended)
            ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return ended && said.isEmpty() && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // The forked lane: the terminal has what it sent.
    bool terminalHasIt() const
    {
        return pumpUntil([this] {
            pollfd p{taken_[0], POLLIN, 0};
            return ::poll(&p, 1, 0) == 1;
        });
    }

private:
    pid_t pid_ = -1;
    int go_[2] = {-1, -1};
    int life_[2] = {-1, -1};
    int taken_[2] = {-1, -1};
};

// The docket in hand by card, the terminal silent: the screen gives the
// request up and "Cancel" closes it; the ledger keeps the request.
void leaveHeld(card_counter::CardCounter& c, net::Terminal& t, const QString& card)
{
    c.tenderKey([&](EftposTender& s) {
        t.account.mode = net::Account::Mode::Silent;
        press(s, card, {});
        net::runSilent(c.lane.clock, t, s);
        for (int k = 0; k < 2 && !s.closed(); ++k) {
            s.Button13Click();
            net::runSilent(c.lane.clock, t, s);
        }
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString();
    });
}

class CardSecondLane : public ::testing::TestWithParam<std::string> {};

// Regression: the cashier's "Yes" to let a held request go removed whatever
// the ledger held when it came, though another lane on the same ledger had
// let that request go meanwhile and sent its own: the other lane's request
// left the ledger while the terminal had it (its late approval recorded
// nowhere), and this lane's went out on top of it.
TEST_P(CardSecondLane, ALetGoAnsweredAfterAnotherLaneSentKeepsThatLanesRequest)
{
    card_counter::CardCounter a({{"EFTPOSON", 1}, {"PROMPTRECP", 1}});   // no receipt
    SecondLane b([&a](SecondLane& self) {
        // Lane B: the counter starts on the same folders, its docket of
        // 7.00 by card; its cashier lets the request held go, its own goes
        // out without a result, and the lane is killed with it out.
        a.start(a.screens);
        a.addLine(7);
        a.lane.dialogs.answer(platform::Answer::Yes);
        a.tenderKey([&](EftposTender& s) {
            press(s, "7.00", {});
            if (self.terminalHasIt())
                std::raise(SIGKILL);
        });
    });
    const std::unique_ptr<net::Terminal> t = net::terminalOf(GetParam());
    t->prepare({a.lane.root.path(), a.lane.programDir, 100});
    card_counter::setLaneTerminal(a.lane.dataDir, t->rig->eftProv(), t->rig->ocxLoc(), t->rig->merchId());
    a.start(a.screens);
    ASSERT_TRUE(a.counter->bLoggedOn);
    a.addLine(10);
    leaveHeld(a, *t, "10.00");
    if (::testing::Test::HasFatalFailure())
        return;
    const std::optional<HeldRequest> first = HeldRequestFile(a.lane.programDir).read();
    ASSERT_TRUE(first.has_value()) << "the ledger keeps the request without a result";

    std::optional<HeldRequest> second;
    a.lane.dialogs.answerAfter(
        [&] {
            t->giveUp();   // the terminal shows it given up, which lane B's cashier sees
            EXPECT_TRUE(b.run([&] {
                t->service();
                return t->account.requestCount() == 2;
            })) << "lane B was killed with its request out";
            second = HeldRequestFile(a.lane.programDir).read();
        },
        platform::Answer::Yes, payment::HeldText::releaseQuestion(*first));
    a.tenderKey([&](EftposTender& s) {
        press(s, "10.00", {});
        net::runTerminal(a.lane.clock, *t, [&] { return t->account.requestCount() > 2; }, 5);
        s.Button13Click();
    });
    ASSERT_TRUE(second.has_value() && second->id != first->id) << "lane B's own request is in the ledger";
    EXPECT_EQ(t->account.requestCount(), 2) << "nothing new while the terminal has lane B's request";
    EXPECT_FALSE(t->account.sentWhileHeld);
    const std::optional<HeldRequest> now = HeldRequestFile(a.lane.programDir).read();
    EXPECT_TRUE(now && now->id == second->id) << "the ledger keeps lane B's request, which the terminal has";
}

// The same on a serial terminal, whose port one lane at a time has: lane
// A's screen is closed with its request held; lane B's screen waits on it
// a whole window, its cashier lets it go and B's own request goes out,
// without a result, and B is killed with it out.  Lane A's next screen
// sends nothing while the terminal has B's request, and settles it by its
// own result: approved late for another docket, it is reversed.
class CardSecondLaneSerial : public ::testing::TestWithParam<std::string> {};

TEST_P(CardSecondLaneSerial, TheOtherLanesRequestIsSettledByItsOwnResult)
{
    const serial_lane::Variant v = serial_lane::variantNamed(GetParam());
    card_counter::CardCounter a({{"EFTPOSON", 1}, {"PROMPTRECP", 1}});   // no receipt
    card_counter::setLaneTerminal(a.lane.dataDir, QString::fromLatin1(v.eftProv), a.lane.root.path() + "/ttyEFTPOS",
                                  {});
    // A whole wait of the screen on the request held, its terminal silent.
    const auto waitOut = [&](EftposTender& s) {
        for (int k = 0; k < 200 && s.timerActive() && !s.closed(); ++k) {
            pumpEvents(1);
            a.lane.clock.advance(v.intervalMs);
        }
    };
    SecondLane b([&](SecondLane& self) {
        a.start(a.screens);
        a.addLine(7);
        a.lane.dialogs.answer(platform::Answer::Yes);
        a.tenderKey([&](EftposTender& s) {
            press(s, "7.00", {});
            waitOut(s);
            press(s, "7.00", {});
            if (self.terminalHasIt())
                std::raise(SIGKILL);
        });
    });
    PtyTerminal terminal(PtyTerminal::Protocol::TwoWay, a.lane.root.path());
    qint64 charged = 0;   // cents, + to the shop
    // Silent to each purchase; a reversal approved.
    terminal.respond = [&](const QByteArray& p) -> QList<QByteArray> {
        if (!serial_lane::isCardRequest(v, p))
            return {};
        if (!p.startsWith("TR"))
            return {twoWayMessage("DENTER PIN")};
        charged += serial_lane::signedCardAmount(v, p);
        return serial_lane::twoWayApproval(v);
    };
    const auto cardRequests = [&] {
        int n = 0;
        for (const QByteArray& r : terminal.requests)
            n += serial_lane::isCardRequest(v, r) ? 1 : 0;
        return n;
    };
    a.start(a.screens);
    ASSERT_TRUE(a.counter->bLoggedOn);
    a.addLine(10);
    const double slip = a.counter->dCurrSlipNo;
    a.tenderKey([&](EftposTender& s) {
        press(s, "10.00", {});
        terminal.settle();
        waitOut(s);
        s.Button13Click();
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString();
    });
    const std::optional<HeldRequest> first = HeldRequestFile(a.lane.programDir).read();
    ASSERT_TRUE(first.has_value()) << "the ledger keeps the request without a result";

    ASSERT_TRUE(b.run([&] { return cardRequests() == 2; })) << "lane B was killed with its request out";
    terminal.settle();
    const std::optional<HeldRequest> second = HeldRequestFile(a.lane.programDir).read();
    ASSERT_TRUE(second.has_value() && second->id != first->id) << "lane B's own request is in the ledger";

    a.tenderKey([&](EftposTender& s) {
        press(s, "10.00", {});
        terminal.settle();
        EXPECT_EQ(cardRequests(), 2) << "nothing new while the terminal has lane B's request";
        // The terminal approves lane B's request now.
        charged += second->chargedCents();
        terminal.send(serial_lane::result(v, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
        pumpUntil([&] { return a.lane.dialogs.texts().contains(payment::HeldText::reversed(*second)); });
        terminal.settle();
        s.Button13Click();
    });
    const QStringList told = a.lane.dialogs.texts();
    EXPECT_TRUE(told.contains(payment::HeldText::approvedLate(*second))) << told.join('|').toStdString();
    EXPECT_TRUE(told.contains(payment::HeldText::reversed(*second))) << told.join('|').toStdString();
    EXPECT_EQ(charged, 0) << "lane B's approval reversed";
    EXPECT_EQ(card_counter::docketRecord(a.lane, a.counter->records(), slip).eftpos, 0);
    EXPECT_FALSE(HeldRequestFile(a.lane.programDir).read().has_value()) << "no card request left held";
}

INSTANTIATE_TEST_SUITE_P(Serial, CardSecondLaneSerial, ::testing::Values("TwoWay", "Wolfstrike"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Network, CardSecondLane, ::testing::Values("Dps", "Nitro", "SmartLink", "SmartConnect"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace

} // namespace card_second_lane_test
