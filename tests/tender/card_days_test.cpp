// A day at one lane: rows of a card scenario table drawn at random, one
// docket after another through the counter's "EFTPOS" key on the same
// lane, terminal, ledger and journal, so whatever a row leaves behind (a
// ledger entry, the terminal's last request, a reversed docket still in
// hand, the float) meets the rows after it; against the simulated serial
// terminals (serial_card_counter.h) and the network providers' terminals
// (net_card_counter.h); and among them the crossings, a request held then
// met on another road (card_crossings.h; on a network provider on the same
// lane or across the lane's restart, net_crossings.h).  A docket a row
// leaves unpaid (its card payment
// reversed, or its request kept back) is paid by card before the next.
// Each row checks itself as in its table; after each docket the day holds:
// the docket in hand moved on, no question scripted for the row was left
// unasked, and every cent the terminal moved is on a payment row -- or,
// where a network provider could not learn a request's result, the row's
// check found the cashier told of it or the ledger keeping it.
// BRINDLE_CARD_DAY_SEED and BRINDLE_CARD_DAY_ROWS run another or a longer
// day by hand; a failing day prints its rows up to the fault.
#include "card_counter.h"
#include "card_crossings.h"
#include "card_rows.h"
#include "net_card_counter.h"
#include "net_crossings.h"
#include "serial_card_counter.h"

#include "payment/HeldRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace card_days_test {

using namespace brindle;
using namespace brindle::testing::card_rows;
using brindle::testing::card_counter::CardCounter;
using brindle::testing::card_counter::cents;
using brindle::testing::card_counter::dayTotals;
using brindle::testing::card_counter::envNumber;
using payment::HeldRequestFile;

namespace {

// The lane of a day, and how its rows run.
class DayLane {
public:
    virtual ~DayLane() = default;
    virtual CardCounter& counter() = 0;
    // The rows of the table the terminal can run.
    virtual std::vector<Row> table() const = 0;
    // The row on the docket in hand, checked as its table checks it.
    virtual void runRow(const Row& row) = 0;
    virtual void payDocketInHand() = 0;
    // What the terminal moved (cents, + to the shop), and of it what the
    // rows found on no payment row but told to the cashier or kept in the
    // ledger.
    virtual qint64 charged() = 0;
    virtual qint64 offTheRows() const = 0;
    // The lane's checks after each docket.
    virtual void docketDone() = 0;
    // The crossings the day draws besides the table's rows (a request held,
    // then met on another road: card_crossings.h), and one (numbered from
    // 0) run from the docket in hand, and its name in the day's rows.
    virtual int crossings() const = 0;
    virtual void runCrossing(int crossing) = 0;
    virtual std::string crossingText(int crossing) const = 0;
};

class SerialDay : public DayLane {
public:
    explicit SerialDay(const std::string& terminal) : t_(brindle::testing::serial_lane::variantNamed(terminal)) {}
    CardCounter& counter() override { return t_; }
    std::vector<Row> table() const override { return brindle::testing::serial_cards::rows(); }
    void runRow(const Row& row) override { brindle::testing::serial_cards::runRowOn(t_, row); }
    void payDocketInHand() override { brindle::testing::serial_cards::payDocketInHand(t_); }
    qint64 charged() override { return t_.charged; }
    qint64 offTheRows() const override { return off_; }
    void docketDone() override
    {
        EXPECT_FALSE(HeldRequestFile(t_.lane.programDir).read().has_value()) << "no card request left held";
    }
    int crossings() const override { return brindle::testing::card_crossings::kCrossings; }
    void runCrossing(int crossing) override
    {
        off_ += brindle::testing::card_crossings::runCrossing(t_, brindle::testing::card_crossings::Crossing(crossing));
    }
    std::string crossingText(int crossing) const override
    {
        return crossingName(brindle::testing::card_crossings::Crossing(crossing));
    }

private:
    brindle::testing::serial_cards::CounterTerminal t_;
    qint64 off_ = 0;   // what the cashier was told of: kept charged, or a refund kept
};

class NetworkDay : public DayLane {
public:
    explicit NetworkDay(const std::string& provider) : c_(provider) {}
    CardCounter& counter() override { return c_; }
    std::vector<Row> table() const override { return brindle::testing::net_cards::rowsOf(c_.name); }
    void runRow(const Row& row) override
    {
        const qint64 off = brindle::testing::net_cards::NetRow(c_, row).go();
        off_ += off;
        if (off != 0 || c_.cashier.keptBack) {
            // What the terminal approved and the lane could not learn, the
            // cashier was told of (or kept back) and settles by hand: the
            // terminal moves on, and the cashier lets a request the ledger
            // keeps go at the next question.
            c_.account().moveOn();
            c_.cashier.keptBack = false;
        }
        // A request the row left with the terminal (its screen closed with
        // the result unknown) is given up by the terminal at last: the next
        // docket's "To pinpad" meets its answer.
        if (c_.account().held)
            c_.terminal->declineLate();
    }
    void payDocketInHand() override
    {
        c_.account().mode = brindle::testing::net_terminals::Account::Mode::Approve;
        brindle::testing::card_counter::payDocketInHand(c_, [&](payment::EftposTender& s) { c_.run(s); });
    }
    qint64 charged() override { return c_.account().chargedCents(); }
    qint64 offTheRows() const override { return off_; }
    // Each crossing on the same lane and across the lane's restart.
    int crossings() const override { return 2 * brindle::testing::card_crossings::kCrossings; }
    void runCrossing(int crossing) override
    {
        off_ += brindle::testing::net_crossings::runNetCrossing(c_, crossingOf(crossing), roadOf(crossing));
    }
    std::string crossingText(int crossing) const override
    {
        return std::string(crossingName(crossingOf(crossing))) + "_"
               + brindle::testing::net_crossings::roadName(roadOf(crossing));
    }
    void docketDone() override
    {
        // A request whose result the lane never had may stay, for the next
        // "To pinpad" to settle; a result is never left unfolded.
        const std::optional<payment::HeldRequest> held = HeldRequestFile(c_.lane.programDir).read();
        EXPECT_TRUE(!held || held->result == payment::HeldRequest::Result::None)
            << "ledger: " << held->describe().toStdString();
    }

private:
    static brindle::testing::card_crossings::Crossing crossingOf(int crossing)
    {
        return brindle::testing::card_crossings::Crossing(crossing % brindle::testing::card_crossings::kCrossings);
    }
    static brindle::testing::net_crossings::Road roadOf(int crossing)
    {
        using brindle::testing::net_crossings::Road;
        return crossing < brindle::testing::card_crossings::kCrossings ? Road::SameLane : Road::AfterRestart;
    }

    brindle::testing::net_cards::NetCounter c_;
    qint64 off_ = 0;
};

std::unique_ptr<DayLane> dayLaneOf(const std::string& terminal)
{
    for (const char* serial : {"TwoWay", "TwoWay1", "Wolfstrike", "VXLink"})
        if (terminal == serial)
            return std::make_unique<SerialDay>(terminal);
    return std::make_unique<NetworkDay>(terminal);
}

using DayParam = std::tuple<std::string, unsigned>;

class CardDays : public ::testing::TestWithParam<DayParam> {};

TEST_P(CardDays, EveryCentTheTerminalMovedIsRecordedThroughTheDay)
{
    const std::string& terminal = std::get<0>(GetParam());
    const unsigned seed = unsigned(envNumber("BRINDLE_CARD_DAY_SEED", int(std::get<1>(GetParam()))));
    const int rowCount = envNumber("BRINDLE_CARD_DAY_ROWS", 6);
    const std::unique_ptr<DayLane> lane = dayLaneOf(terminal);
    const std::vector<Row> table = lane->table();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, table.size() + std::size_t(lane->crossings()) - 1);

    CardCounter& c = lane->counter();
    const brindle::testing::card_counter::DayFloats dayBefore = brindle::testing::card_counter::dayFloats(c.lane);
    std::string day;
    for (int n = 0; n < rowCount; ++n) {
        const std::size_t drawn = pick(random);
        const double slip = c.counter->dCurrSlipNo;
        if (drawn >= table.size()) {
            // A crossing.
            const int crossing = int(drawn - table.size());
            day += (day.empty() ? "" : ", ") + terminal + "_" + lane->crossingText(crossing);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", rows: " + day);
            lane->runCrossing(crossing);
            if (::testing::Test::HasFatalFailure())
                return;
            ASSERT_EQ(dayTotals(c.lane).eftpos + lane->offTheRows(), lane->charged())
                << "every cent the terminal moved is on a payment row (or the cashier was told of it)";
            lane->docketDone();
            continue;
        }
        const Row row = table[drawn];
        day += (day.empty() ? "" : ", ") + rowName(terminal, row);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", rows: " + day);
        lane->runRow(row);
        if (::testing::Test::HasFatalFailure())
            return;
        if (c.counter->dCurrSlipNo == slip) {
            lane->payDocketInHand();
            if (::testing::Test::HasFatalFailure())
                return;
        }
        ASSERT_NE(c.counter->dCurrSlipNo, slip) << "the docket was stored and the next one is in hand";
        EXPECT_TRUE(c.lane.dialogs.scriptDone()) << "every question the row expected was asked";
        ASSERT_EQ(dayTotals(c.lane).eftpos + lane->offTheRows(), lane->charged())
            << "every cent the terminal moved is on a payment row (or the cashier was told of it)";
        lane->docketDone();
    }
    const brindle::testing::card_counter::DayTotals totals = dayTotals(c.lane);
    const brindle::testing::card_counter::DayFloats after = brindle::testing::card_counter::dayFloats(c.lane);
    EXPECT_EQ(after.cashOut - dayBefore.cashOut, totals.cashOut) << "seed " << seed << ": " << day;
    // The till: the cash the day took in (a crossing's refund handed back
    // in cash, the rest of a docket paid in part) less the cash-out the
    // cards gave, over the floats of the day.
    EXPECT_EQ(after.inTill - dayBefore.inTill, totals.cash - totals.cashOut)
        << "seed " << seed << ": " << day;
}

// Regression: SmartConnect's answer crosses on threads of the service's and
// the lane's own; the day waited a few real milliseconds a poll tick for it,
// and under load read the first part of a split as 0 paid.
TEST(CardDaysSlowTerminal, SmartConnectAnsweringLateStillHasItsSecondPartHeld)
{
    brindle::testing::net_cards::NetCounter c("SmartConnect");
    auto& terminal = static_cast<brindle::testing::net_terminals::SmartConnectTerminal&>(*c.terminal);
    {
        std::lock_guard<std::mutex> lock(c.account().m);
        terminal.slowAnswersMs = {2000};   // the first part's approval
    }
    using brindle::testing::card_crossings::Crossing;
    using brindle::testing::net_crossings::Road;
    EXPECT_EQ(brindle::testing::net_crossings::runNetCrossing(c, Crossing::SecondPartWithCashOut, Road::SameLane), 3000)
        << "the second part with its cash-out, kept back and told to the cashier";
    EXPECT_EQ(dayTotals(c.lane).eftpos + 3000, c.account().chargedCents())
        << "every cent the terminal moved is on a payment row (or the cashier was told of it)";
}

std::string dayName(const ::testing::TestParamInfo<DayParam>& info)
{
    return std::get<0>(info.param) + "_seed" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Serial, CardDays,
                         ::testing::Values(DayParam{"TwoWay", 1u}, DayParam{"Wolfstrike", 2u},
                                           DayParam{"VXLink", 3u}),
                         dayName);

// One seed a provider, the rows drawn among those it can run.
INSTANTIATE_TEST_SUITE_P(Network, CardDays,
                         ::testing::Values(DayParam{"Dps", 4u}, DayParam{"Nitro", 5u}, DayParam{"SmartLink", 6u},
                                           DayParam{"NzEftpos", 7u}, DayParam{"SmartConnect", 8u}),
                         dayName);

} // namespace

} // namespace card_days_test
