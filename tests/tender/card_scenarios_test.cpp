// The lane's card requests as a shop meets them, one table of scenarios run
// against each simulated terminal on its real transport, through the
// counter's "EFTPOS" key, the lane's real provider and the real EFTPOS
// tender screen, on the fake clock:
// {purchase, refund, part with cash-out, second part of a split} x
// {approved, declined, no result then a late approval, no result then let go
// by the cashier} x {the same screen, the screen closed and opened again,
// "Cancel" with a reversal}.
// Each row checks that what the terminal charged (its approvals with their
// sign, less its reversals) is what the lane recorded, read back from the
// tables and files: the docket's TENDERED and tender kind, the payment row,
// the till float and the approval journal; that no request went out twice;
// and, where the terminal has no reversal, what the cashier is told.
#include "card_rows.h"
#include "serial_lane_fixture.h"

#include "payment/HeldRequest.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleJournal.h"
#include "tender/forms/TenderForms.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <ostream>
#include <set>
#include <tuple>
#include <utility>

namespace card_scenarios_test {

using namespace brindle;
using namespace brindle::payment;
using namespace brindle::testing::serial_lane;
using brindle::testing::pumpUntil;

namespace {

using namespace brindle::testing::card_rows;

// The table.  Not in it: an approval on a screen closed and opened again
// (an approval closes its screen, there is nothing left to open); the
// second part of a split on a screen opened again (closing a part-paid
// screen is the "Cancel" column's); and "Cancel" where nothing is paid or
// out (it only closes the screen).  The "Cancel" column: a request out
// (no result yet, the terminal approves it after "Cancel"), and for the
// split the first part paid and the second declined ("Cancel" while a
// later part is out with a part paid is not taken: the screen waits on
// the terminal's answer).
std::vector<Row> rows()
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

qint64 cents(double amount)
{
    return std::llround(amount * 100);
}

// The docket's goods, and what the tender screen is given: the card
// amount "To pinpad" is pressed with and the cash-out entered.
struct Amounts {
    double goods;
    QString card;
    QString cashOut;
};

Amounts amountsOf(Kind k)
{
    switch (k) {
    case Kind::Purchase: return {10, "10.00", {}};
    case Kind::Refund: return {-12.3, "-12.30", {}};
    case Kind::CashOut: return {10, "10.00", "20.00"};
    case Kind::SecondPart: return {20, "10.00", {}};
    }
    return {};
}

// A counter whose "EFTPOS" key reaches a serial terminal on a
// pseudo-terminal pair through the lane's real provider and the real
// EFTPOS tender screen.  The terminal answers every card request as mode
// says and keeps the record of what it charged (a purchase +, a refund or
// a reversal -).
struct CounterTerminal {
    enum class Answer { Approve, Decline, Silent };

    explicit CounterTerminal(const Variant& v)
        : variant(v), terminal(v.vx ? brindle::testing::PtyTerminal::Protocol::VxLink : brindle::testing::PtyTerminal::Protocol::TwoWay,
                   lane.root.path())
    {
        lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 99.0}});
        data::Table t;
        t.open(lane.dataDir, "WZGlobal.dbf");
        t.first();
        t.edit();
        t.field("EFTPOSON").setValue(1);
        t.field("EFTPROV").setValue(QString::fromLatin1(v.eftProv));
        t.field("OCXLOC").setValue(terminal.devicePath());
        t.field("PROMPTRECP").setValue(1);   // no receipt
        t.post();
        lane.fakes.prompts.onLogon(brindle::testing::typeCashier("101"));
        counter = std::make_unique<pos::CounterSession>(
            *lane.paths, 1, true,
            pos::CounterSeams{lane.fakes.prompts, lane.fakes.display, screens, lane.fakes.documents,
                              lane.fakes.stock});
        screens.attach(counter.get());
        counter->FormActivate();
        terminal.respond = [this](const QByteArray& p) { return answer(p); };
    }

    void addLine(double amount)
    {
        pos::DocketLine line;
        line.coyCode = 1;
        line.slipNo = int(counter->dCurrSlipNo);
        line.slipCoy = pos::docketKey(counter->dCurrSlipNo, 1);
        line.matCode = "TEA";
        line.saleDesc = "Pot of tea";
        line.netPrice = line.unitPrice = amount;
        line.noItems = 1;
        line.saleDate = lane.clock.today();
        counter->records().appendLine(line);
        counter->RefreshDueAmount();
    }

    // The "EFTPOS" key; step runs the tender screen it opens.
    void tenderKey(const std::function<void(EftposTender&)>& step)
    {
        lane.dialogs.onModal(
            [step](QDialog& d) {
                step(static_cast<TTSEFTPOSPayForm&>(d).tender);
                return int(QDialog::Rejected);
            },
            "brindle::payment::TTSEFTPOSPayForm");
        pos::SaleCompletionFlow(*counter).TenderKey(pos::TenderCode::Eftpos);
    }

    // One poll tick, and the bytes it set moving.
    void tick()
    {
        brindle::testing::pumpEvents(2);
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
            brindle::testing::pumpEvents(1);
            lane.clock.advance(variant.intervalMs);
        }
        brindle::testing::pumpEvents(1);
    }

    // The amount a request moves on the card, with its sign.
    QList<QByteArray> answer(const QByteArray& p)
    {
        if (variant.vx) {
            const QByteArray id = p.split(',').value(1);
            if (isCardRequest(variant, p)) {
                vxAmounts[id] = signedCardAmount(variant, p);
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
        if (!a.cashOut.isEmpty())
            screen.amounts.setText(3, a.cashOut);
        screen.amounts.setText(1, a.card);
        screen.BitBtn3Click();
        terminal.settle();
    }

    QStringList told() const { return lane.dialogs.texts(); }
    bool wasTold(const QString& text) const { return told().contains(text); }

    brindle::testing::ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    brindle::testing::CounterLane lane;
    Variant variant;
    brindle::testing::PtyTerminal terminal;
    LaneEftposProvider provider;
    PaymentScreens screens{provider};
    std::unique_ptr<pos::CounterSession> counter;

    Answer mode = Answer::Approve;
    qint64 charged = 0;   // cents, + to the shop
    int requestsBefore = 0;   // card requests of the rows run before on this lane
    std::vector<qint64> charges;
    qint64 pending = 0;   // TwoWay: the request the terminal holds
    QMap<QByteArray, qint64> vxAmounts;
    std::set<QByteArray> vxCharged;
};

// The first exchange of a row on its first screen: the split's first part
// approved, then the row's own request with the result it gets first.
void firstExchange(CounterTerminal& t, EftposTender& screen, const Row& row, int& ownRequests)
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
void lastExchange(CounterTerminal& t, EftposTender& screen, const Row& row, int& ownRequests)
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
void cancelWithReversal(CounterTerminal& t, EftposTender& screen, const Row& row)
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
void runRowOn(CounterTerminal& t, const Row& row)
{
    t.requestsBefore += t.cardRequests();
    t.lane.dialogs.clearRecord();
    const qint64 chargedBefore = t.charged;
    const Amounts a = amountsOf(row.kind);
    t.addLine(a.goods);
    const double slip = t.counter->dCurrSlipNo;
    pos::SaleRecords& records = t.counter->records();
    const pos::TillFloat before = *pos::tillFloatAt(records, t.counter->floatRecNo());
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
    const auto header = records.header(slip);
    ASSERT_TRUE(header.has_value());
    qint64 eftpos = 0, rowCashOut = 0;
    int paymentRows = 0;
    for (const pos::PaymentRow& p : brindle::testing::paymentRows(t.lane.dataDir)) {
        if (p.receiptNo.trimmed() != pos::docketNumberText(slip))
            continue;
        ++paymentRows;
        eftpos += cents(p.eftpos);
        rowCashOut += cents(p.cashOut);
    }
    const pos::TillFloat after = *pos::tillFloatAt(records, t.counter->floatRecNo());
    EXPECT_EQ(eftpos, charged) << "the payment row's card money is what the terminal charged";
    EXPECT_FALSE(pos::SaleJournal(t.lane.programDir, t.lane.dataDir).read().has_value())
        << "no approval left to be stored at the next start";
    EXPECT_FALSE(HeldRequestFile(t.lane.programDir).read().has_value()) << "no card request left held";
    if (charged == 0) {
        EXPECT_EQ(paymentRows, 0);
        EXPECT_TRUE(header->saleType.trimmed().isEmpty()) << header->saleType.toStdString();
        EXPECT_EQ(cents(header->tendered), 0) << "nothing tendered";
        EXPECT_EQ(cents(after.totSales), cents(before.totSales));
        EXPECT_EQ(cents(after.cashOut), cents(before.cashOut));
        EXPECT_EQ(cents(after.totInTill), cents(before.totInTill));
        return;
    }
    EXPECT_EQ(paymentRows, 1);
    EXPECT_EQ(header->saleType, pos::SaleType::Eftpos);
    EXPECT_EQ(cents(header->tendered), charged) << "the docket records what the card paid";
    EXPECT_EQ(rowCashOut, cashOut);
    EXPECT_EQ(cents(after.cashOut) - cents(before.cashOut), cashOut) << "the float's cash-out";
    EXPECT_EQ(cents(after.totInTill) - cents(before.totInTill), -cashOut) << "the cash-out left the till";
}

// One row on a lane of its own.
void runRow(const Variant& v, const Row& row)
{
    CounterTerminal t(v);
    runRowOn(t, row);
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
                             return rowName(std::get<0>(info.param), std::get<1>(info.param));
                         });

// A day at one lane: rows of the table drawn at random, one docket after
// another on the same lane, terminal, ledger and journal, so whatever a row
// leaves behind (a ledger entry, the terminal's last request, a reversed
// docket still in hand, the float) meets the rows after it.  A docket a row
// leaves unpaid (its card payment reversed) is paid by card before the
// next.  Each row checks itself as in the table; after each docket the day
// holds: the docket in hand moved on, no question scripted for the row was
// left unasked, and every cent the terminal moved is on a payment row.
// BRINDLE_CARD_DAY_SEED and BRINDLE_CARD_DAY_ROWS run another or a longer
// day by hand; a failing day prints its rows up to the fault.
int envNumber(const char* name, int fallback)
{
    bool ok = false;
    const int n = QProcessEnvironment::systemEnvironment().value(name).toInt(&ok);
    return ok ? n : fallback;
}

// Pays the docket in hand by card for what it still owes.
void payDocketInHand(CounterTerminal& t)
{
    t.mode = CounterTerminal::Answer::Approve;
    t.tenderKey([&](EftposTender& screen) {
        screen.amounts.setText(1, QString::number(screen.amounts.dTotal - screen.amounts.dAmtPaid, 'f', 2));
        screen.BitBtn3Click();
        t.terminal.settle();
        t.run(screen);
        ASSERT_TRUE(screen.closed()) << screen.edMessage.toStdString() << " | told: "
                                     << t.told().join('|').toStdString();
    });
}

struct DayTotals {
    qint64 eftpos = 0;
    qint64 cashOut = 0;
};

DayTotals dayTotals(const CounterTerminal& t)
{
    DayTotals d;
    for (const pos::PaymentRow& p : brindle::testing::paymentRows(t.lane.dataDir)) {
        d.eftpos += cents(p.eftpos);
        d.cashOut += cents(p.cashOut);
    }
    return d;
}

using DayParam = std::tuple<std::string, unsigned>;

class CardDays : public ::testing::TestWithParam<DayParam> {};

TEST_P(CardDays, EveryCentTheTerminalMovedIsRecordedThroughTheDay)
{
    const Variant v = variantNamed(std::get<0>(GetParam()));
    const unsigned seed = unsigned(envNumber("BRINDLE_CARD_DAY_SEED", int(std::get<1>(GetParam()))));
    const int rowCount = envNumber("BRINDLE_CARD_DAY_ROWS", 6);
    const std::vector<Row> table = rows();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, table.size() - 1);

    CounterTerminal t(v);
    pos::SaleRecords& records = t.counter->records();
    const pos::TillFloat dayBefore = *pos::tillFloatAt(records, t.counter->floatRecNo());
    std::string day;
    for (int n = 0; n < rowCount; ++n) {
        const Row row = table[pick(random)];
        day += (day.empty() ? "" : ", ") + rowName(std::get<0>(GetParam()), row);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", rows: " + day);
        const double slip = t.counter->dCurrSlipNo;
        runRowOn(t, row);
        if (::testing::Test::HasFatalFailure())
            return;
        if (t.counter->dCurrSlipNo == slip) {
            payDocketInHand(t);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        ASSERT_NE(t.counter->dCurrSlipNo, slip) << "the docket was stored and the next one is in hand";
        EXPECT_TRUE(t.lane.dialogs.scriptDone()) << "every question the row expected was asked";
        ASSERT_EQ(dayTotals(t).eftpos, t.charged) << "every cent the terminal moved is on a payment row";
        EXPECT_FALSE(HeldRequestFile(t.lane.programDir).read().has_value()) << "no card request left held";
    }
    const DayTotals totals = dayTotals(t);
    const pos::TillFloat after = *pos::tillFloatAt(records, t.counter->floatRecNo());
    EXPECT_EQ(cents(after.cashOut) - cents(dayBefore.cashOut), totals.cashOut) << "seed " << seed << ": " << day;
    EXPECT_EQ(cents(after.totInTill) - cents(dayBefore.totInTill), -totals.cashOut)
        << "seed " << seed << ": " << day;
}

INSTANTIATE_TEST_SUITE_P(Serial, CardDays,
                         ::testing::Values(DayParam{"TwoWay", 1u}, DayParam{"Wolfstrike", 2u},
                                           DayParam{"VXLink", 3u}),
                         [](const ::testing::TestParamInfo<DayParam>& info) {
                             return std::get<0>(info.param) + "_seed" + std::to_string(std::get<1>(info.param));
                         });

} // namespace

} // namespace card_scenarios_test
