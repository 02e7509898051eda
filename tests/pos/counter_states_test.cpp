// The counter's commands against the docket's state: each fault as the
// cashier keyed it, then the table of states × commands, every refusal of
// which must leave the docket, the session and the tables as they were.
#include "fixture_shop.h"
#include "review_fixture.h"
#include "touch_fixture.h"
#include "pos/CounterCommands.h"
#include "pos/CounterReview.h"
#include "pos/DocketDiscount.h"
#include "pos/DocketLifeCycle.h"
#include "pos/HeldDockets.h"
#include "pos/LineCommands.h"
#include "pos/LineDialogs.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "pos/TouchButtons.h"
#include "support/FakePrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace counter_states_test {

// A fixture shop's counter with the commands a cashier reaches.
struct Lane {
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    std::unique_ptr<CounterSession> counter = shop.openCounter();
    FakeDocketScreens screens;
    LineCommands commands{*counter};
    DocketLifeCycle life{*counter, commands, screens};

    std::optional<DocketLine> line(const QString& code) const
    {
        for (const DocketLine& l : counter->lines())
            if (l.matCode.trimmed() == code)
                return l;
        return std::nullopt;
    }
    DocketHeader header() const { return *counter->records().header(counter->dCurrSlipNo); }
    // "Item disc" of a percentage on the line.
    bool itemDisc(const DocketLine& l, const QString& percent)
    {
        LineDialogs dialogs(*counter, {[percent](QtyDiscount& d) {
                                           d.edDiscountChange(percent);
                                           d.accept();
                                       },
                                       {}});
        return dialogs.AdvSmoothButton10Click(l);
    }
    // The docket paid in part by card, and taken up again by the review.
    void payInPart(double part)
    {
        const double slip = counter->dCurrSlipNo;
        shop.fakes.tenders.tenderResults.push_back({true, true, part, 0, 0, 0});
        SaleCompletionFlow(*counter).TenderKey(TenderCode::Eftpos);
        ASSERT_TRUE(isPartPaidEftpos(*counter->records().header(slip)));
        screens.reviews.push_back(ReviewChoice{docketKey(slip, 1), QString::number(slip), true});
        CounterReview(*counter, screens).ReviewSale(false);
        ASSERT_EQ(counter->dCurrSlipNo, slip);
        ASSERT_EQ(counter->docketState(), CounterState::PartPaid);
    }
    QString docket() const
    {
        QStringList out;
        for (const DocketLine& l : counter->lines())
            out << QStringLiteral("%1 %2 %3").arg(l.matCode.trimmed(), QString::number(l.noItems), Money::text(l.netPrice));
        return out.join(QStringLiteral("; "));
    }
};

// A refused "Item disc" on the docket discount left its line open for
// change, and the next item replaced the discount.
TEST(CounterStates, ARefusedItemDiscOnTheDocketDiscountLeavesNoLineOpen)
{
    Lane l;
    ASSERT_TRUE(sellAtCounter(*l.counter, "PLAIN", "4"));
    ASSERT_TRUE(DocketDiscount(*l.counter).IncludeVoucherDiscount(DiscountKind::Dollar, 1));
    EXPECT_FALSE(l.itemDisc(*l.line("VOUCHER"), "30"));
    EXPECT_EQ(l.counter->docketState(), CounterState::Open);
    ASSERT_TRUE(sellAtCounter(*l.counter, "NOGST", "1"));
    EXPECT_EQ(l.docket().toStdString(), "PLAIN 4 10.00; VOUCHER 0 -1.00; NOGST 1 3.00");
    EXPECT_EQ(l.counter->dueText(), "12.00");
    EXPECT_EQ(l.shop.inStock("NOGST"), 29);
}

// "Change item" on a CASH OUT line added a second cash-out; two cash-outs,
// or the void of one, left the header's CASHOUT at the last one posted.
TEST(CounterStates, TheHeadersCashOutIsTheSumOfItsCashOutLines)
{
    Lane l;
    ASSERT_TRUE(sellAtCounter(*l.counter, "PLAIN", "4"));
    ASSERT_TRUE(l.counter->entry().enterCashOut(20));
    ASSERT_TRUE(l.commands.ChangeSale(*l.line("CASH OUT")));
    l.counter->entry().cashEditText = "30";
    ASSERT_TRUE(l.commands.SaveBtnClick());
    EXPECT_EQ(l.docket().toStdString(), "PLAIN 4 10.00; CASH OUT 0 30.00");
    EXPECT_DOUBLE_EQ(l.header().cashOut, 30);
    EXPECT_DOUBLE_EQ(l.header().netAmt, 40);

    ASSERT_TRUE(l.counter->entry().enterCashOut(20));
    EXPECT_DOUBLE_EQ(l.header().cashOut, 50);
    EXPECT_DOUBLE_EQ(l.counter->dCashOut, 50);
    EXPECT_EQ(l.commands.voidItem(l.line("CASH OUT")), VoidOutcome::Voided);
    EXPECT_DOUBLE_EQ(l.header().cashOut, 20) << "the cash-out still to hand over";
    EXPECT_DOUBLE_EQ(l.header().netAmt, 30);

    // The card pays 30.00 and the float counts the 20.00 handed out.
    const TillFloat before = *tillFloatAt(l.counter->records(), l.counter->floatRecNo());
    const double slip = l.counter->dCurrSlipNo;
    l.shop.fakes.tenders.tenderResults.push_back({true, true, 30, 0, 0, 0});
    SaleCompletionFlow(*l.counter).TenderKey(TenderCode::Eftpos);
    const TillFloat after = *tillFloatAt(l.counter->records(), l.counter->floatRecNo());
    EXPECT_EQ(Money::cents(after.cashOut - before.cashOut), 2000);
    EXPECT_EQ(Money::cents(l.counter->records().header(slip)->cashOut), 2000);
}

// A docket paid in part by card lost its header (and so the record of the
// card payment) when its last line was voided; "Item disc" was taken on it
// and took the docket below what was paid.
TEST(CounterStates, ADocketPaidInPartKeepsWhatItsPaymentPaidFor)
{
    Lane l;
    ASSERT_TRUE(sellAtCounter(*l.counter, "PLAIN", "4"));
    const double slip = l.counter->dCurrSlipNo;
    l.payInPart(5);
    EXPECT_EQ(l.commands.voidItem(l.line("PLAIN")), VoidOutcome::Refused);
    EXPECT_FALSE(l.itemDisc(*l.line("PLAIN"), "80"));
    const std::optional<DocketHeader> h = l.counter->records().header(slip);
    ASSERT_TRUE(h) << "the header holding the card payment stays";
    EXPECT_DOUBLE_EQ(h->tendered, 5);
    EXPECT_DOUBLE_EQ(h->netAmt, 10);
    EXPECT_EQ(l.docket().toStdString(), "PLAIN 4 10.00");
    EXPECT_EQ(l.shop.inStock("PLAIN"), 96);
    EXPECT_EQ(l.counter->dueText(), "5.00");
}

// A card refund whose screen closed unpaid left refund mode on: the next
// item was rung as a return and the next card request went out as a refund.
TEST(CounterStates, ACardRefundClosedUnpaidLeavesTheCounterOutOfRefundMode)
{
    Lane l;
    ASSERT_TRUE(CounterRefunds(*l.counter).RefundCredit());
    ASSERT_TRUE(sellAtCounter(*l.counter, "PLAIN", "1"));
    SaleCompletionFlow flow(*l.counter);
    flow.TenderKey(TenderCode::Eftpos);   // the screen closes unpaid
    ASSERT_EQ(l.shop.fakes.tenders.tenders.size(), 1u);
    EXPECT_TRUE(l.shop.fakes.tenders.tenders[0].bIsRefund);
    EXPECT_EQ(l.counter->docketState(), CounterState::Open);

    ASSERT_TRUE(sellAtCounter(*l.counter, "PLAIN", "2"));
    EXPECT_EQ(l.docket().toStdString(), "PLAIN 1 -2.50; PLAIN 2 5.00");
    l.shop.fakes.tenders.tenderResults.push_back({true, true, 2.50, 0, 0, 0});
    flow.TenderKey(TenderCode::Eftpos);
    ASSERT_EQ(l.shop.fakes.tenders.tenders.size(), 2u);
    EXPECT_FALSE(l.shop.fakes.tenders.tenders[1].bIsRefund);
    EXPECT_DOUBLE_EQ(l.shop.fakes.tenders.tenders[1].dTotal, 2.50);
}

// A touch-button shop's counter, the first line's item buttons shown.
struct TouchLane {
    ScopedFakePrinters printers;
    TouchShop shop;
    std::unique_ptr<CounterSession> counter = shop.openCounter();
    TouchButtons touch{*counter, nullptr};

    explicit TouchLane(Values extra) : shop(buttonOptions(extra))
    {
        touch.DisplayCaptions();
        touch.DisplayItemButtons(1);
    }
    void press(const char* code)
    {
        for (const DrawnItemButton& b : touch.itemButtons)
            if (b.row.matCode == code)
                return touch.StockItemsClicked(b.row.btnId);
        ADD_FAILURE() << "no button for " << code;
    }
};

// A touch button under review posted its item onto the stored docket (the
// table took it as an entry, but the button accepts it at once).
TEST(CounterStates, ATouchButtonAddsNothingToADocketUnderReview)
{
    TouchLane l({{"PROMPTRECP", 1}});
    CounterSession& counter = *l.counter;
    FakeDocketScreens screens;
    l.touch.edQtyText = "2";
    l.press("TEN");
    const double slip = counter.dCurrSlipNo;
    ASSERT_EQ(counter.lines().size(), 1u);
    l.shop.fakes.tenders.tenderResults.push_back({true, true, 10, 0, 0, 0});
    SaleCompletionFlow(counter).TenderKey(TenderCode::Eftpos);
    screens.reviews.push_back(ReviewChoice{docketKey(slip, 1), QString::number(slip), false});
    CounterReview(counter, screens).ReviewSale(false);
    ASSERT_EQ(counter.docketState(), CounterState::UnderReview);
    const double inStock = l.shop.inStock("TEN");
    const bool gstOff = counter.bGSTOff;

    l.touch.DisplayItemButtons(1);
    l.press("NOGSTTEN");
    EXPECT_EQ(counter.lines().size(), 1u) << "the stored docket keeps its lines";
    EXPECT_DOUBLE_EQ(counter.records().header(slip)->netAmt, 10);
    EXPECT_EQ(l.shop.inStock("TEN"), inStock);
    EXPECT_EQ(counter.bGSTOff, gstOff) << "the refused button leaves the session's flags";
    EXPECT_EQ(counter.docketState(), CounterState::UnderReview);
}

// A touch button pressed, the panel kept open, while a line was open for
// change posted a line of its own and left the change open.
TEST(CounterStates, ATouchButtonWaitsForTheLineOpenForChange)
{
    TouchLane l({{"PROMPTRECP", 1}, {"keepitbtn", 1}});
    CounterSession& counter = *l.counter;
    l.press("TEN");
    ASSERT_TRUE(l.touch.panelVisible);
    ASSERT_EQ(counter.lines().size(), 1u);
    LineCommands commands(counter);
    ASSERT_TRUE(commands.ChangeSale(counter.lines().front()));
    ASSERT_EQ(counter.docketState(), CounterState::LineOpen);
    const double inStock = l.shop.inStock("PLAIN");

    l.press("PLAIN");
    EXPECT_EQ(counter.lines().size(), 1u);
    EXPECT_EQ(l.shop.inStock("PLAIN"), inStock);
    EXPECT_EQ(counter.docketState(), CounterState::LineOpen);
    ASSERT_TRUE(counter.entry().selectedLine);
    EXPECT_EQ(counter.entry().selectedLine->tranCount, counter.lines().front().tranCount);
}

// ---- The table of states × commands ----

// What a refused command must leave as it was.
struct Snapshot {
    QStringList lines;
    QString header;
    QString till;
    int payments = 0;
    QString counters;
    QString session;
    QString entry;

    bool operator==(const Snapshot&) const = default;

    static Snapshot of(Lane& l)
    {
        Snapshot s;
        CounterSession& c = *l.counter;
        SaleRecords& r = c.records();
        for (const DocketLine& d : r.lines(c.dCurrSlipNo))
            s.lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                           .arg(d.matCode, d.saleDesc, QString::number(d.noItems), QString::number(d.netPrice),
                                QString::number(d.gstAmt), QString::number(d.discount), QString::number(d.cashOut))
                           .arg(d.tranCount);
        if (const std::optional<DocketHeader> h = r.header(c.dCurrSlipNo))
            s.header = QStringLiteral("%1|%2|%3|%4|%5|%6")
                           .arg(h->netAmt)
                           .arg(h->gstAmt)
                           .arg(h->tendered)
                           .arg(h->cashOut)
                           .arg(h->saleType, h->linkCode);
        if (const std::optional<TillFloat> f = tillFloatAt(r, c.floatRecNo()))
            s.till = QStringLiteral("%1|%2|%3|%4").arg(f->totSales).arg(f->totInTill).arg(f->cashOut).arg(f->tendered);
        s.payments = paymentRowCount(r, c.dCurrSlipNo);
        s.counters = QStringLiteral("%1|%2").arg(l.shop.inStock("PLAIN")).arg(l.shop.sold("PLAIN"));
        s.session = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                        .arg(c.dCurrSlipNo)
                        .arg(c.bRefund)
                        .arg(c.bToProcess)
                        .arg(c.bReviewing)
                        .arg(c.bTaxExempt)
                        .arg(c.dCashOut)
                        .arg(c.dTotRefund)
                        .arg(c.dueText(), stateName(c.docketState()));
        const SaleEntry& e = c.entry();
        s.entry = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                      .arg(e.bEditing)
                      .arg(e.selectedLine ? e.selectedLine->tranCount : -1)
                      .arg(e.bCashOut)
                      .arg(e.bPayment)
                      .arg(e.dCharge)
                      .arg(e.matCodeText, e.noUnitsText)
                      .arg(e.dItemDisc)
                      .arg(e.bValidCode);
        return s;
    }
};

void PrintTo(const Snapshot& s, std::ostream* os)
{
    *os << s.lines.join(QStringLiteral("; ")).toStdString() << " / " << s.header.toStdString() << " / "
        << s.till.toStdString() << " / " << s.payments << " / " << s.counters.toStdString() << " / "
        << s.session.toStdString() << " / " << s.entry.toStdString();
}

// Brings the lane's docket into the state (PLAIN ×4 on it).
void reach(Lane& l, CounterState state)
{
    ASSERT_TRUE(sellAtCounter(*l.counter, "PLAIN", "4"));
    switch (state) {
    case CounterState::Open:
        break;
    case CounterState::LineOpen:
        ASSERT_TRUE(l.commands.ChangeSale(*l.line("PLAIN")));
        break;
    case CounterState::RefundMode:
        ASSERT_TRUE(CounterRefunds(*l.counter).RefundCredit());
        break;
    case CounterState::PartPaid:
        l.payInPart(5);
        break;
    case CounterState::UnderReview: {
        const double slip = l.counter->dCurrSlipNo;
        l.shop.fakes.tenders.tenderResults.push_back({true, true, 10, 0, 0, 0});
        SaleCompletionFlow(*l.counter).TenderKey(TenderCode::Eftpos);
        l.screens.reviews.push_back(ReviewChoice{docketKey(slip, 1), QString::number(slip), false});
        CounterReview(*l.counter, l.screens).ReviewSale(false);
        ASSERT_EQ(l.counter->dCurrSlipNo, slip);
        break;
    }
    case CounterState::Held:
        ASSERT_TRUE(l.life.SetReceipttoHold());
        break;
    case CounterState::NoneOpen:
        l.counter->markStored();
        break;
    }
    ASSERT_EQ(l.counter->docketState(), state) << stateName(state).toStdString();
}

// Each command through the road the cashier takes to it.
void press(Lane& l, CounterCommand c)
{
    CounterSession& s = *l.counter;
    const std::vector<DocketLine> lines = s.records().lines(s.dCurrSlipNo);
    const DocketLine first = lines.empty() ? DocketLine{} : lines.front();
    switch (c) {
    case CounterCommand::EnterItem:
        s.entry().MatCodeEditChange("PLAIN");
        break;
    case CounterCommand::Accept:
        l.commands.SaveBtnClick();
        break;
    case CounterCommand::ClearFields:
        l.life.CancelSale();
        break;
    case CounterCommand::ChangeItem:
        l.commands.ChangeSale(first);
        break;
    case CounterCommand::VoidItem:
        l.commands.voidItem(first);
        break;
    case CounterCommand::ItemDisc:
        l.itemDisc(first, "10");
        break;
    case CounterCommand::ItemText:
        LineDialogs(s, {{}, [](const QString&) { return std::optional<QString>("Given away"); }})
            .AdvSmoothButton11Click(first);
        break;
    case CounterCommand::VoidDocket:
        l.life.voidDocket();
        break;
    case CounterCommand::HoldSale:
        l.life.SmthBtn1Click();
        break;
    case CounterCommand::ReleaseSale:
        l.life.ReleaseSale();
        break;
    case CounterCommand::RefundKey:
        CounterRefunds(s).RefundCredit();
        break;
    case CounterCommand::PayOut:
        CounterRefunds(s).PayOut();
        break;
    case CounterCommand::CashOut:
        s.entry().enterCashOut(20);
        break;
    case CounterCommand::DocketDiscount:
        DocketDiscount(s).IncludeVoucherDiscount(DiscountKind::Dollar, 1);
        break;
    case CounterCommand::TaxExempt:
        DocketDiscount(s).toggleTaxExempt();
        break;
    case CounterCommand::Tender:
        l.shop.fakes.tenders.tenderResults.push_back({true, true, 10, 10, 0, 0});
        SaleCompletionFlow(s).TenderKey(TenderCode::Cash);
        l.shop.fakes.tenders.tenderResults.clear();
        break;
    case CounterCommand::OtherTenders:
        // Under review the key reads "Clear review".
        if (s.bReviewing) {
            l.shop.fakes.prompts.answerConfirm(false);   // "Reprint sales receipt?"
            CounterReview(s, l.screens).ClearReview();
        } else {
            SaleCompletionFlow(s).SaveSale();
        }
        break;
    case CounterCommand::ReviewSale:
        CounterReview(s, l.screens).ReviewSale(false);
        break;
    }
}

// Every pair the table refuses, through the command's own road: it says why
// and leaves the docket, the session and the tables as they were.
TEST(CounterStates, EveryRefusalOfTheTableChangesNothing)
{
    int refusals = 0;
    for (const CounterState state : kCounterStates) {
        for (const CounterCommand command : kCounterCommands) {
            if (!commandRefusal(state, command))
                continue;
            SCOPED_TRACE(QStringLiteral("%1 × %2").arg(stateName(state), commandName(command)).toStdString());
            Lane l;
            reach(l, state);
            if (HasFatalFailure())
                return;
            const Snapshot before = Snapshot::of(l);
            const size_t messages = l.shop.dialogs.messages().size();
            press(l, command);
            EXPECT_EQ(Snapshot::of(l), before);
            // With no docket open the entry panel takes no input at all (its
            // accept says why); every other refusal is said.
            if (state != CounterState::NoneOpen || command != CounterCommand::EnterItem)
                EXPECT_GT(l.shop.dialogs.messages().size(), messages) << "the refusal is said";
            ++refusals;
        }
    }
    EXPECT_GT(refusals, 60);
}

// The table as the cashier meets it: what each state takes.
TEST(CounterStates, TheTableTakesWhatKeepsTheDocketRight)
{
    const std::map<CounterState, std::vector<CounterCommand>> takes = {
        {CounterState::Open, {kCounterCommands.begin(), kCounterCommands.end()}},
        {CounterState::LineOpen,
         {CounterCommand::EnterItem, CounterCommand::Accept, CounterCommand::ClearFields, CounterCommand::PayOut,
          CounterCommand::TaxExempt}},
        {CounterState::RefundMode,
         {CounterCommand::EnterItem, CounterCommand::Accept, CounterCommand::ClearFields, CounterCommand::ItemText,
          CounterCommand::RefundKey, CounterCommand::TaxExempt}},
        {CounterState::PartPaid,
         {CounterCommand::ClearFields, CounterCommand::VoidItem, CounterCommand::ItemText, CounterCommand::Tender,
          CounterCommand::OtherTenders}},
        {CounterState::UnderReview,
         {CounterCommand::EnterItem, CounterCommand::ClearFields, CounterCommand::Tender, CounterCommand::OtherTenders}},
        {CounterState::Held, {CounterCommand::ClearFields, CounterCommand::ReleaseSale}},
        {CounterState::NoneOpen, {CounterCommand::ClearFields}},
    };
    for (const CounterState state : kCounterStates) {
        std::vector<CounterCommand> taken;
        for (const CounterCommand c : kCounterCommands)
            if (!commandRefusal(state, c))
                taken.push_back(c);
        EXPECT_EQ(taken, takes.at(state)) << stateName(state).toStdString();
    }
}


// A seeded walk of the cashier over the table: commands drawn at random in
// whatever state the docket is in (sales, part payments, reviews, holds and
// releases, a docket stored, reached as the counter reaches them).  After
// every command the table refused, nothing changed; after every step the
// header's total is its lines'; at the end the float's till holds the cash
// the walk handed over less what it was handed back and every cash-out.
// BRINDLE_COUNTER_WALK_SEED / _STEPS run other walks.
TEST(CounterStates, ARandomWalkOverTheTable)
{
    const unsigned seed = qEnvironmentVariableIsSet("BRINDLE_COUNTER_WALK_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("BRINDLE_COUNTER_WALK_SEED"))
                              : 7u;
    const int steps = qEnvironmentVariableIsSet("BRINDLE_COUNTER_WALK_STEPS")
                          ? qEnvironmentVariableIntValue("BRINDLE_COUNTER_WALK_STEPS")
                          : 2000;
    std::mt19937 random(seed);
    const auto draw = [&random](int n) { return int(random() % unsigned(n)); };
    Lane l;
    CounterSession& s = *l.counter;
    const TillFloat start = *tillFloatAt(s.records(), s.floatRecNo());
    qint64 cashKept = 0;
    std::vector<QString> partPaid, stored, held;
    std::set<std::pair<CounterState, CounterCommand>> drawn;
    QStringList log;
    const auto trace = [&log] { return log.mid(std::max<qsizetype>(0, log.size() - 30)).join('\n').toStdString(); };
    for (int step = 0; step < steps && !HasFailure(); ++step) {
        const CounterState state = s.docketState();
        const QString slipCoy = docketKey(s.dCurrSlipNo, 1);
        // The ways between states a cashier does not key: the next docket
        // after one stored, or after a hold mark whose next docket did not
        // start; a hold mark written, a docket stored.
        if (state == CounterState::NoneOpen || state == CounterState::Held) {
            if (draw(8) == 0) {
                log << QStringLiteral("next docket");
                if (state == CounterState::Held)
                    held.push_back(slipCoy);
                ASSERT_TRUE(s.CreateNewSalesSlip());
                continue;
            }
        } else if (state == CounterState::Open && !s.lines().empty() && draw(20) == 0) {
            const bool hold = draw(2) == 0;
            log << (hold ? QStringLiteral("hold mark") : QStringLiteral("stored mark"));
            if (hold)
                l.life.SetReceipttoHold();
            else
                s.markStored();
            continue;
        }
        const bool empty = s.lines().empty();
        if ((state == CounterState::Open && draw(3) == 0) || (state == CounterState::RefundMode && draw(6) == 0)) {
            const QString code = QStringList{"PLAIN", "NOGST", "SERVICE", "SPECIAL"}.at(draw(4));
            const QString units = QString::number(1 + draw(3));
            log << QStringLiteral("sell %1 ×%2").arg(code, units);
            sellAtCounter(s, code, units);
            continue;
        }
        // An empty docket is where a review starts.
        const CounterCommand command = empty && draw(2) == 0
                                           ? CounterCommand::ReviewSale
                                           : kCounterCommands[size_t(draw(int(kCounterCommands.size())))];
        const bool refused = commandRefusal(state, command).has_value();
        if (l.shop.fakes.prompts.payOutReasons.empty())
            l.shop.fakes.prompts.payOutReasons.push_back("Milk");
        drawn.insert({state, command});
        log << stateName(state) + QStringLiteral(" × ") + commandName(command) + (refused ? " (refused)" : "");
        const Snapshot before = Snapshot::of(l);
        const qint64 due = Money::centsFromText(s.dueText());
        // What a first payment hands out: the docket's "CASH OUT" lines.
        const std::optional<DocketHeader> header = s.records().header(s.dCurrSlipNo);
        const qint64 cashOut =
            header && Money::cents(header->tendered) == 0 ? lineCashOutCents(s.records().lines(s.dCurrSlipNo)) : 0;
        if (refused) {
            press(l, command);
            EXPECT_EQ(Snapshot::of(l), before) << trace();
            continue;
        }
        switch (command) {
        case CounterCommand::Tender:
            if (state == CounterState::UnderReview) {
                press(l, command);
            } else if (due >= 400 && state == CounterState::Open && draw(2) == 0) {
                // Half by card: the docket is left paid in part.
                l.shop.fakes.tenders.tenderResults.push_back({true, true, Money::dollars(due / 2), 0, 0, 0});
                SaleCompletionFlow(s).TenderKey(TenderCode::Eftpos);
                partPaid.push_back(slipCoy);
                cashKept -= cashOut;
            } else if (due != 0) {
                const qint64 cash = due < 0 ? Money::refundRounding(due) : due;
                l.shop.fakes.tenders.tenderResults.push_back(
                    {true, true, Money::dollars(std::abs(cash)), Money::dollars(std::abs(cash)), 0, 0});
                SaleCompletionFlow(s).TenderKey(TenderCode::Cash);
                if (docketKey(s.dCurrSlipNo, 1) != slipCoy) {
                    cashKept += cash - cashOut;
                    stored.push_back(slipCoy);
                }
            }
            l.shop.fakes.tenders.tenderResults.clear();
            break;
        case CounterCommand::ReviewSale: {
            // A docket paid in part, to be completed, or one paid.
            l.screens.reviews.clear();
            std::vector<QString>& from = !partPaid.empty() && draw(2) == 0 ? partPaid : stored;
            if (!from.empty()) {
                const QString key = from.back();
                l.screens.reviews.push_back(ReviewChoice{key, key.section('-', 0, 0), &from == &partPaid});
                if (&from == &partPaid)
                    partPaid.pop_back();
            }
            press(l, command);
            break;
        }
        case CounterCommand::ReleaseSale:
            l.screens.helds.clear();
            if (!held.empty()) {
                l.screens.helds.push_back(HeldChoice{held.back(), held.back().section('-', 0, 0)});
                held.pop_back();
            }
            press(l, command);
            break;
        case CounterCommand::HoldSale:
            press(l, command);
            if (docketKey(s.dCurrSlipNo, 1) != slipCoy)
                held.push_back(slipCoy);
            break;
        default:
            press(l, command);
            break;
        }
        if (s.docketState() != CounterState::NoneOpen) {
            if (const std::optional<DocketHeader> h = s.records().header(s.dCurrSlipNo))
                EXPECT_EQ(Money::cents(h->netAmt), docketTotalCents(s.records().lines(s.dCurrSlipNo))) << trace();
        }
    }
    const TillFloat end = *tillFloatAt(s.records(), s.floatRecNo());
    EXPECT_EQ(Money::cents(end.totInTill) - Money::cents(start.totInTill), cashKept) << trace();
    QStringList missing;
    for (const CounterState state : kCounterStates)
        for (const CounterCommand command : kCounterCommands)
            if (!drawn.count({state, command}))
                missing << stateName(state) + QStringLiteral(" × ") + commandName(command);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString() << "\n" << trace();
}

} // namespace counter_states_test
