// The till float of a stored sale over both roads that store one: the sale
// screen's keys ("Cash", "EFTPOS", "Cash EFTPOS", "Credit card", and
// "Other tenders" where no payment-method screen opens) and "Other
// tenders" through the payment-method screen.  Each payment is rung up at
// the counter, tendered on its road, stored by the lane's own store step,
// and the float row read back from its table.  The figures expected are
// worked by hand per row; a row says why a road does not offer it; where
// the roads differ on purpose (pos/TillPayment.h, FloatRoad) the row
// carries the payment-method screen's own figures, which may differ in
// those columns only; every other row must leave both roads' floats equal.
#include "counter_fixture.h"
#include "review_fixture.h"
#include "support/FakePrinters.h"

#include "pos/CounterReview.h"
#include "pos/CounterSession.h"
#include "pos/DocketLifeCycle.h"
#include "pos/LineCommands.h"
#include "pos/Money.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "pos/SaleJournal.h"
#include "pos/TillPayment.h"
#include "tender/PayMethod.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>

namespace float_roads_test {

using namespace brindle;
using namespace brindle::testing;

namespace {

// The float's running totals as they moved, in cents.
struct Figures {
    qint64 totSales = 0, totInTill = 0, tendered = 0, cashIn = 0, totRefunds = 0, cashOut = 0, change = 0;

    static Figures moved(const pos::TillFloat& before, const pos::TillFloat& after)
    {
        using pos::Money::cents;
        return {cents(after.totSales) - cents(before.totSales),   cents(after.totInTill) - cents(before.totInTill),
                cents(after.tendered) - cents(before.tendered),   cents(after.cashIn) - cents(before.cashIn),
                cents(after.totRefunds) - cents(before.totRefunds), cents(after.cashOut) - cents(before.cashOut),
                cents(after.change) - cents(before.change)};
    }
    bool operator==(const Figures&) const = default;
};

void PrintTo(const Figures& f, std::ostream* os)
{
    *os << "TOTSALES " << f.totSales << " TOTINTILL " << f.totInTill << " TENDERED " << f.tendered << " CASHIN "
        << f.cashIn << " TOTREFUNDS " << f.totRefunds << " CASHOUT " << f.cashOut << " CHANGE " << f.change;
}

// The lane's tender screens: the sale screen's tender screen answers from
// a script; the payment-method screen is the real one (its rules, without
// widgets), on which the cashier presses what the row says.
class RoadScreens : public pos::TenderScreens {
public:
    std::deque<pos::TenderResult> tenders;
    std::function<void(payment::PayMethodRules&)> onPayMethod;
    // Runs on every tender screen as it answers (both roads).
    std::function<void(const pos::TenderRequest&)> duringTender;
    std::deque<payment::TenderOutcome> payMethodTenders;   // its tender screen's answers
    QString refundKind;
    int payMethodsShown = 0;
    double asked = 0;   // the total due the payment-method screen was shown

    pos::TenderResult tender(const pos::TenderRequest& request) override
    {
        if (duringTender)
            duringTender(request);
        if (tenders.empty())
            return {};
        const pos::TenderResult r = tenders.front();
        tenders.pop_front();
        return r;
    }

    pos::PayMethodResult payMethod(const pos::PayMethodRequest& request, pos::CounterSession& session) override
    {
        ++payMethodsShown;
        asked = request.dChkTotal;
        payment::PayMethodRules screen(
            payment::PayMethodContext::of(session, steps_),
            [this](const pos::TenderRequest& r) {
                if (duringTender)
                    duringTender(r);
                if (payMethodTenders.empty())
                    return payment::TenderOutcome{};
                const payment::TenderOutcome o = payMethodTenders.front();
                payMethodTenders.pop_front();
                return o;
            },
            [this] { return refundKind; });
        screen.dChkTotal = request.dChkTotal;
        screen.bEFTPOSOn = request.bEFTPOSOn;
        screen.FormActivate();
        if (onPayMethod)
            onPayMethod(screen);
        return {screen.bSaveOk};
    }

private:
    pos::CompletionSteps steps_;
};

// A lane of cashier 101 (float 150.00) with a docket open; its stock items
// are added by the rows as they need them.
struct Lane {
    explicit Lane(bool fiji) : lane({{"PROMPTRECP", 1}})
    {
        lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 99.0}});
        if (fiji) {
            QFile ini(lane.dataDir + "/IntSettings.ini");
            EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[Country]\r\nCountry=Fiji\r\n");
        }
        lane.fakes.prompts.onLogon(typeCashier("101"));
        counter = std::make_unique<pos::CounterSession>(
            *lane.paths, 1, false,
            pos::CounterSeams{lane.fakes.prompts, lane.fakes.display, screens, lane.fakes.documents, lane.fakes.stock});
        counter->FormActivate();
    }

    pos::TillFloat till() const { return *pos::tillFloatAt(counter->records(), counter->floatRecNo()); }

    // Sells (or in refund mode refunds) one of a stock item of the price
    // at the counter.
    void sell(const QString& code, double price, bool refund = false)
    {
        if (items.insert(code).second)
            lane.insert("Materials.DBF", {{"COYCODE", 1}, {"MATACTIVE", 1}, {"MATCODE", code},
                                          {"MATCODECOY", code + "-1"}, {"MATDESC", code}, {"MATPRICE", price},
                                          {"NOITEMS", 100.0}});
        counter->bRefund = refund;
        pos::SaleEntry& e = counter->entry();
        e.MatCodeEditChange(code);
        e.setNoUnitsText("1");
        ASSERT_TRUE(e.UpDateEntry()) << code.toStdString();
        counter->bRefund = false;
    }

    // A "CASH OUT" line of the amount, entered at the counter.
    void cashOut(double amount)
    {
        pos::SaleEntry& e = counter->entry();
        e.bCashOut = true;
        e.dCharge = amount;
        ASSERT_TRUE(e.UpDateEntry());
    }

    // A pay-out of the amount, the docket's only entry.
    void payOut(double amount)
    {
        pos::CounterRefunds(*counter).PayOut();
        lane.fakes.prompts.payOutReasons.push_back("Milk");
        counter->entry().dCharge = amount;
        ASSERT_TRUE(counter->entry().UpDateEntry());
    }

    // The docket held; the next one opens.
    void hold()
    {
        pos::LineCommands commands(*counter);
        FakeDocketScreens screens;
        ASSERT_TRUE(pos::DocketLifeCycle(*counter, commands, screens).HoldSale());
    }

    // The docket's line of the item voided.
    void voidLine(const QString& code)
    {
        for (const pos::DocketLine& l : counter->lines()) {
            if (l.matCode.trimmed() == code) {
                ASSERT_EQ(pos::LineCommands(*counter).voidItem(l), pos::VoidOutcome::Voided);
                return;
            }
        }
        FAIL() << "no line of " << code.toStdString();
    }

    // The docket paid in part by a card and reviewed to be completed.
    void partPaid(double part)
    {
        const double slip = counter->dCurrSlipNo;
        screens.tenders.push_back({true, true, part, 0, 0, 0});
        pos::SaleCompletionFlow(*counter).TenderKey(pos::TenderCode::Eftpos);
        ASSERT_TRUE(pos::isPartPaidEftpos(*counter->records().header(slip)));
        FakeDocketScreens docketScreens;
        docketScreens.reviews.push_back(pos::ReviewChoice{pos::docketKey(slip, 1), QString::number(slip), true});
        pos::CounterReview(*counter, docketScreens).ReviewSale(false);
        ASSERT_EQ(counter->dCurrSlipNo, slip);
        ASSERT_TRUE(counter->bToProcess);
    }

    CounterLane lane;
    ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    RoadScreens screens;
    std::unique_ptr<pos::CounterSession> counter;
    std::set<QString> items;
};

// The payment-method screen's buttons.
enum class Button { None, CashCoupon, Offline, EftposCoupon, Coupon, Accept };

struct Row {
    const char* name;
    bool fiji;
    std::function<void(Lane&)> docket;   // rings the docket up at the counter
    // The sale screen's road: the key (empty: "Other tenders" with nothing
    // to pay) and what its tender screen hands back; why it is not offered.
    QString key;
    pos::TenderResult screen;
    const char* saleScreenNot;
    // The payment-method screen: the button, its tender screen's two
    // fields (dEdit1, dEdit2), the refund kind; why it is not offered.
    Button button;
    double edit1, edit2;
    QString refundKind;
    const char* otherTendersNot;
    Figures expected;
    // The payment-method screen's own figures where FloatRoad says the
    // roads differ (TOTSALES at the docket's total; TENDERED in Fiji).
    std::optional<Figures> otherTenders;
};

void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.name;
}

pos::TenderResult paid(double amtPaid, double edit1 = 0, double cashPaid = 0, double cashOut = 0)
{
    return {true, true, amtPaid, edit1, cashPaid, cashOut};
}

const char* const kNoCardCashOut = "the payment-method screen's tenders take no cash-out with the card";
const char* const kKeyOnly = "a tender of the sale screen's own key";
const char* const kZeroTotal = "a docket of total 0 is stored by \"Other tenders\" without the payment-method screen";

// Expected figures in cents: TOTSALES, TOTINTILL, TENDERED, CASHIN,
// TOTREFUNDS, CASHOUT, CHANGE.  The float starts at 150.00 in the till.
const Row kRows[] = {
    {"CashSale", false, [](Lane& l) { l.sell("TEA", 10); },
     pos::TenderCode::Cash, paid(10, 10), nullptr,
     Button::CashCoupon, 0, 10, {}, nullptr,
     {1000, 1000, 1000, 1000, 0, 0, 0}, std::nullopt},
    // 20.00 for 12.34: change 7.66, rounded to 7.70.
    {"CashSaleWithChange", false, [](Lane& l) { l.sell("TEA", 12.34); },
     pos::TenderCode::Cash, paid(20, 20), nullptr,
     Button::CashCoupon, 0, 20, {}, nullptr,
     {2000, 1230, 2000, 2000, 0, 0, 770},
     Figures{1234, 1230, 2000, 2000, 0, 0, 770}},
    // In Fiji the change is rounded to 5 cents: 7.65.
    {"CashSaleWithChangeFiji", true, [](Lane& l) { l.sell("TEA", 12.34); },
     pos::TenderCode::Cash, paid(20, 20), nullptr,
     Button::CashCoupon, 0, 20, {}, nullptr,
     {2000, 1235, 2000, 2000, 0, 0, 765},
     Figures{1234, 1235, 0, 2000, 0, 0, 765}},
    {"CardSale", false, [](Lane& l) { l.sell("TEA", 25); },
     pos::TenderCode::Eftpos, paid(25), nullptr,
     Button::EftposCoupon, 0, 25, {}, nullptr,
     {2500, 0, 0, 0, 0, 0, 0}, std::nullopt},
    // 40.00 cash-out typed with the card: the card is charged 65.00.
    {"CardWithCashOut", false, [](Lane& l) { l.sell("TEA", 25); },
     pos::TenderCode::Eftpos, paid(25, 0, 0, 40), nullptr,
     Button::None, 0, 0, {}, kNoCardCashOut,
     {6500, -4000, 0, 0, 0, 4000, 0}, std::nullopt},
    {"CashOutLine", false, [](Lane& l) { l.sell("TEA", 2.50); l.cashOut(20); },
     pos::TenderCode::Eftpos, paid(22.50), nullptr,
     Button::EftposCoupon, 0, 22.50, {}, nullptr,
     {2250, -2000, 0, 0, 0, 2000, 0}, std::nullopt},
    // A docket with a "CASH OUT" line held: the next docket hands out no cash.
    {"CashOutLineOfAHeldDocket", false, [](Lane& l) { l.sell("TEA", 2.50); l.cashOut(20); l.hold(); l.sell("CAKE", 10); },
     pos::TenderCode::Eftpos, paid(10), nullptr,
     Button::EftposCoupon, 0, 10, {}, nullptr,
     {1000, 0, 0, 0, 0, 0, 0}, std::nullopt},
    {"CashAndEftpos", false, [](Lane& l) { l.sell("TEA", 50); },
     pos::TenderCode::CashEftpos, paid(50, 20, 20), nullptr,
     Button::None, 0, 0, {}, kKeyOnly,
     {5000, 2000, 2000, 2000, 0, 0, 0}, std::nullopt},
    {"EftposCoupon", false, [](Lane& l) { l.sell("TEA", 10); },
     {}, {}, "\"EFTPOS / Coupon\" is a tender of the payment-method screen only",
     Button::EftposCoupon, 2, 8, {}, nullptr,
     {1000, 0, 0, 0, 0, 0, 0}, std::nullopt},
    // The payment-method screen's card by hand ("Offline EFTPOS").
    {"CreditCard", false, [](Lane& l) { l.sell("TEA", 30); },
     pos::TenderCode::CreditCard, paid(30), nullptr,
     Button::Offline, 30, 0, {}, nullptr,
     {3000, 0, 0, 0, 0, 0, 0}, std::nullopt},
    // -12.36 handed back as 12.40 (the refund rounding).
    {"RefundCash", false, [](Lane& l) { l.sell("TEA", 12.36, true); },
     pos::TenderCode::Cash, paid(12.40, 12.40), nullptr,
     Button::Accept, 0, 0, "CASH", nullptr,
     {-1240, -1240, -1240, 0, 1240, 0, 0},
     Figures{-1236, -1240, -1240, 0, 1240, 0, 0}},
    // A refund left when the sale beside it is voided: the same refund.
    {"RefundLeftByAVoidedSale", false,
     [](Lane& l) { l.sell("TEA", 4, true); l.sell("CAKE", 10); l.voidLine("CAKE"); },
     pos::TenderCode::Cash, paid(4, 4), nullptr,
     Button::Accept, 0, 0, "CASH", nullptr,
     {-400, -400, -400, 0, 400, 0, 0}, std::nullopt},
    {"RefundCard", false, [](Lane& l) { l.sell("TEA", 20, true); },
     pos::TenderCode::Eftpos, paid(-20), nullptr,
     Button::Accept, 0, 0, "EFTPOS", nullptr,
     {0, 0, 0, 0, 0, 0, 0}, std::nullopt},
    // A pay-out leaves the float as it is; its docket carries the amount.
    {"PayOut", false, [](Lane& l) { l.payOut(20); },
     {}, {}, nullptr,
     Button::None, 0, 0, {}, kZeroTotal,
     {0, 0, 0, 0, 0, 0, 0}, std::nullopt},
    // 10.00 of 30.00 paid by card and stored, the rest completed later.
    {"PartPaidDocketCompleted", false, [](Lane& l) { l.sell("TEA", 30); l.partPaid(10); },
     pos::TenderCode::Eftpos, paid(20), nullptr,
     Button::EftposCoupon, 0, 20, {}, nullptr,
     {3000, 0, 0, 0, 0, 0, 0}, std::nullopt},
    {"ZeroSale", false, [](Lane& l) { l.counter->bAllowZero = true; l.sell("FREEBIE", 0); },
     {}, {}, nullptr,
     Button::None, 0, 0, {}, kZeroTotal,
     {0, 0, 0, 0, 0, 0, 0}, std::nullopt},
};

class FloatRoads : public ::testing::TestWithParam<Row> {};

// What a road left: the float as it moved, and the docket's NETAMT and
// TENDERED, in cents.
struct Stored {
    Figures moved;
    qint64 netAmt = 0, tendered = 0;

    static Stored of(Lane& l, const pos::TillFloat& before, double slip)
    {
        const pos::DocketHeader h = *l.counter->records().header(slip);
        return {Figures::moved(before, l.till()), pos::Money::cents(h.netAmt), pos::Money::cents(h.tendered)};
    }
};

// The row's payment on the sale screen's road.
Stored bySaleScreen(Lane& l, const Row& r)
{
    const pos::TillFloat before = l.till();
    r.docket(l);
    const double slip = l.counter->dCurrSlipNo;
    pos::SaleCompletionFlow flow(*l.counter);
    if (r.key.isEmpty()) {
        EXPECT_TRUE(flow.SaveSale());
    } else {
        l.screens.tenders.push_back(r.screen);
        flow.TenderKey(r.key);
    }
    EXPECT_EQ(l.screens.payMethodsShown, 0);
    EXPECT_FALSE(l.counter->records().header(slip)->saleType.isEmpty()) << "stored";
    EXPECT_NE(l.counter->dCurrSlipNo, slip) << "the next docket";
    return Stored::of(l, before, slip);
}

// The row's payment on the payment-method screen.
Stored byOtherTenders(Lane& l, const Row& r)
{
    const pos::TillFloat before = l.till();
    r.docket(l);
    const double slip = l.counter->dCurrSlipNo;
    const QString due = l.counter->dueText();
    l.screens.refundKind = r.refundKind;
    if (r.button != Button::Accept)
        l.screens.payMethodTenders.push_back({true, true, r.edit1 + r.edit2, r.edit1, r.edit2, 0, 0});
    l.screens.onPayMethod = [&r](payment::PayMethodRules& s) {
        switch (r.button) {
        case Button::CashCoupon: s.BitBtn8Click(); break;
        case Button::Offline: s.BitBtn16Click(); break;
        case Button::EftposCoupon: s.BitBtn10Click(); break;
        case Button::Coupon: s.BitBtn13Click(); break;
        case Button::Accept: s.Button1Click(); break;
        case Button::None: break;
        }
    };
    l.lane.fakes.prompts.answerConfirm(false);   // "Print sales receipt?"
    EXPECT_TRUE(pos::SaleCompletionFlow(*l.counter).SaveSale());
    EXPECT_EQ(l.screens.payMethodsShown, 1);
    EXPECT_EQ(pos::Money::text(l.screens.asked).toStdString(), due.toStdString()) << "the payment-method screen asks what the sale screen shows due";
    EXPECT_FALSE(l.counter->records().header(slip)->saleType.isEmpty()) << "stored";
    EXPECT_NE(l.counter->dCurrSlipNo, slip) << "the next docket";
    return Stored::of(l, before, slip);
}

} // namespace

TEST_P(FloatRoads, EachRoadStoresTheFloatWorkedByHand)
{
    const Row& r = GetParam();
    // One lane pays the row's docket on each road in turn.
    Lane lane(r.fiji);
    std::optional<Stored> bySale, byOther;
    // A sale is stored paid in full: the review finds nothing still to pay.
    const auto paidInFull = [](const Stored& s) {
        if (s.netAmt > 0)
            EXPECT_GE(s.tendered, s.netAmt) << "the docket is stored paid in full";
    };
    if (!r.saleScreenNot) {
        SCOPED_TRACE("sale screen");
        bySale = bySaleScreen(lane, r);
        EXPECT_EQ(bySale->moved, r.expected);
        paidInFull(*bySale);
    }
    if (!r.otherTendersNot) {
        SCOPED_TRACE("Other tenders");
        byOther = byOtherTenders(lane, r);
        EXPECT_EQ(byOther->moved, r.otherTenders.value_or(r.expected));
        paidInFull(*byOther);
    }
    if (!bySale || !byOther)
        return;
    EXPECT_EQ(byOther->netAmt, bySale->netAmt) << "both roads' docket totals";
    if (bySale->netAmt > 0)
        EXPECT_EQ(byOther->tendered, bySale->tendered) << "both roads' tendered amounts";
    const Figures* saleScreen = &bySale->moved;
    const Figures* otherTenders = &byOther->moved;
    // The same payment, the same float: where FloatRoad says otherwise, in
    // its columns only.
    const pos::FloatRoad differs = pos::FloatRoad::otherTenders();
    Figures same = *otherTenders;
    if (differs.salesAtDocketTotal)
        same.totSales = saleScreen->totSales;
    if (differs.fijiTenderedIsCard && r.fiji)
        same.tendered = saleScreen->tendered;
    EXPECT_EQ(same, *saleScreen) << "both roads' floats";
}

INSTANTIATE_TEST_SUITE_P(Payments, FloatRoads, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A docket paid in part whose unpaid goods are voided before it is
// completed on "Other tenders": its card part covers it, and it is stored
// with that payment, asked for nothing more and not taken as a free sale.
TEST(PartPaidOnOtherTenders, ADocketItsEarlierPaymentCoversIsStoredWithIt)
{
    Lane l(false);
    l.sell("TEA", 20);
    l.sell("CAKE", 10);
    const double slip = l.counter->dCurrSlipNo;
    l.partPaid(10);
    l.voidLine("TEA");
    ASSERT_EQ(l.counter->dueText().toStdString(), "0.00");
    const pos::TillFloat before = l.till();
    l.screens.onPayMethod = [](payment::PayMethodRules& s) { s.Button1Click(); };
    l.lane.fakes.prompts.answerConfirm(false);   // "Print sales receipt?"
    EXPECT_TRUE(pos::SaleCompletionFlow(*l.counter).SaveSale());
    EXPECT_EQ(l.screens.payMethodsShown, 1);
    EXPECT_EQ(l.screens.asked, 0) << "nothing more to pay";
    const pos::DocketHeader h = *l.counter->records().header(slip);
    EXPECT_EQ(pos::Money::cents(h.netAmt), 1000);
    EXPECT_EQ(pos::Money::cents(h.tendered), 1000);
    EXPECT_EQ(h.saleType.toStdString(), "EFTPOS") << "stored with its card payment";
    EXPECT_EQ(Figures::moved(before, l.till()), Figures{}) << "the float already holds the card part";
    EXPECT_NE(l.counter->dCurrSlipNo, slip) << "the next docket";
}

// Caught: a docket owing the customer 3 cents, completed on "Other
// tenders", was stored with no sale type (missing from the day's dockets and
// reports), and a docket of lines adding up to 0.00 could be completed only
// by "Other tenders": each tender key said "Cannot tender.  No items on
// docket.".  Every tender road stores both with a sale type and starts the
// next docket.
TEST(TenderRoads, ADocketOfAFewCentsOrNothingIsStoredWithASaleTypeOnEveryRoad)
{
    enum class Docket { OwesTheCustomer3Cents, AtZero };
    struct Case {
        Docket docket;
        QString key;                 // empty: "Other tenders" (the payment-method screen at 3 cents)
        pos::TenderResult screen;    // the tender screen's answer, where one opens
        QString saleType;
    };
    const Case cases[] = {
        {Docket::OwesTheCustomer3Cents, pos::TenderCode::Cash, paid(0, 0), pos::SaleType::Refund},
        {Docket::OwesTheCustomer3Cents, pos::TenderCode::Eftpos, paid(-0.03), pos::SaleType::Eftpos},
        {Docket::OwesTheCustomer3Cents, pos::TenderCode::CashEftpos, paid(-0.03), pos::SaleType::CashEftpos},
        {Docket::OwesTheCustomer3Cents, pos::TenderCode::CreditCard, paid(-0.03), pos::SaleType::CreditCard},
        {Docket::OwesTheCustomer3Cents, {}, {}, pos::SaleType::Refund},
        {Docket::AtZero, pos::TenderCode::Cash, {}, pos::SaleType::Free},
        {Docket::AtZero, pos::TenderCode::Eftpos, {}, pos::SaleType::Free},
        {Docket::AtZero, pos::TenderCode::CashEftpos, {}, pos::SaleType::Free},
        {Docket::AtZero, pos::TenderCode::CreditCard, {}, pos::SaleType::Free},
        {Docket::AtZero, {}, {}, pos::SaleType::Free},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.docket == Docket::AtZero ? "0.00 on " : "-0.03 on ")
                     + (c.key.isEmpty() ? QStringLiteral("Other tenders") : c.key).toStdString());
        Lane l(false);
        l.counter->bAllowZero = true;
        l.sell("TEA", 2.00);
        l.sell("CAKE", c.docket == Docket::AtZero ? 2.00 : 2.03, true);
        const double slip = l.counter->dCurrSlipNo;
        ASSERT_EQ(l.counter->dueText(), c.docket == Docket::AtZero ? "0.00" : "-0.03");
        if (c.key.isEmpty() && c.docket != Docket::AtZero)
            l.lane.fakes.prompts.answerConfirm(false);   // the payment-method screen's "Print sales receipt?"
        if (c.key.isEmpty()) {
            l.screens.refundKind = "CASH";
            l.screens.onPayMethod = [](payment::PayMethodRules& s) { s.Button1Click(); };
            EXPECT_TRUE(pos::SaleCompletionFlow(*l.counter).SaveSale());
        } else {
            if (c.screen.bAccept)
                l.screens.tenders.push_back(c.screen);
            pos::SaleCompletionFlow(*l.counter).TenderKey(c.key);
        }
        EXPECT_TRUE(l.screens.tenders.empty()) << "the tender screen answered";
        const pos::DocketHeader h = *l.counter->records().header(slip);
        EXPECT_EQ(h.saleType.toStdString(), c.saleType.toStdString());
        EXPECT_NE(l.counter->dCurrSlipNo, slip) << "the next docket";
        EXPECT_EQ(l.counter->records().interruptedDockets(), 0);
    }
}

// A docket of lines adding up to 0.00 is held and released as any other;
// while it is the current docket, no held docket is released over it (the
// release would have left it behind, neither held nor stored).
TEST(TenderRoads, ADocketAtZeroIsHeldAndKeptWhileCurrent)
{
    Lane l(false);
    l.sell("TEA", 2.00);
    l.sell("CAKE", 2.00, true);
    const double atZero = l.counter->dCurrSlipNo;
    ASSERT_EQ(l.counter->dueText(), "0.00");
    l.hold();
    EXPECT_EQ(l.counter->records().header(atZero)->linkCode.trimmed().toStdString(), "HOLD");
    EXPECT_NE(l.counter->dCurrSlipNo, atZero);

    // Another 0.00 docket current: releasing is refused, and it stays.
    l.sell("TEA", 2.00);
    l.sell("CAKE", 2.00, true);
    const double current = l.counter->dCurrSlipNo;
    pos::LineCommands commands(*l.counter);
    FakeDocketScreens screens;
    screens.helds.push_back(pos::HeldChoice{pos::docketKey(atZero, 1), QString::number(atZero)});
    l.lane.dialogs.clearRecord();
    EXPECT_FALSE(pos::DocketLifeCycle(*l.counter, commands, screens).ReleaseSale());
    EXPECT_TRUE(l.lane.dialogs.texts().contains(pos::LifeCycleText::FinishOrHold));
    EXPECT_EQ(l.counter->dCurrSlipNo, current);
    EXPECT_EQ(l.counter->lines().size(), 2u);
    EXPECT_EQ(l.counter->records().header(atZero)->linkCode.trimmed().toStdString(), "HOLD");
}

// Caught: a docket interrupted with a "CASH OUT" line (a lane stopped before
// its tender) was offered for its goods alone, paid so, and stored with
// CASHOUT 20.00 that no payment charged and the float never counted.  A
// docket nothing was paid on owes its whole total; the cash-out stored is
// what the payment handed over.
TEST(InterruptedDocket, ACashOutLineIsChargedWithTheGoodsOnEveryRoad)
{
    for (const bool otherTenders : {false, true}) {
        SCOPED_TRACE(otherTenders ? "Other tenders" : "EFTPOS key");
        Lane l(false);
        l.sell("TEA", 2.50);
        l.cashOut(20);
        const double slip = l.counter->dCurrSlipNo;
        // The lane stops with the docket open; it starts again.
        l.counter.reset();
        l.lane.fakes.prompts.onLogon(typeCashier("101"));
        l.counter = std::make_unique<pos::CounterSession>(
            *l.lane.paths, 1, false,
            pos::CounterSeams{l.lane.fakes.prompts, l.lane.fakes.display, l.screens, l.lane.fakes.documents,
                              l.lane.fakes.stock});
        l.counter->FormActivate();
        ASSERT_NE(l.counter->dCurrSlipNo, slip);
        ASSERT_EQ(l.counter->records().interruptedDockets(), 1);
        const pos::TillFloat before = l.till();

        FakeDocketScreens docketScreens;
        docketScreens.reviews.push_back(pos::ReviewChoice{pos::docketKey(slip, 1), QString::number(slip), true});
        pos::CounterReview(*l.counter, docketScreens).ReviewSale(false);
        ASSERT_EQ(l.counter->dCurrSlipNo, slip);
        EXPECT_EQ(l.counter->dueText().toStdString(), "22.50") << "the goods and the cash-out";
        if (otherTenders) {
            l.lane.fakes.prompts.answerConfirm(false);   // the payment-method screen's "Print sales receipt?"

            l.screens.payMethodTenders.push_back({true, true, 22.50, 0, 22.50, 0, 0});
            l.screens.onPayMethod = [](payment::PayMethodRules& s) { s.BitBtn10Click(); };
            EXPECT_TRUE(pos::SaleCompletionFlow(*l.counter).SaveSale());
            EXPECT_EQ(pos::Money::text(l.screens.asked).toStdString(), "22.50");
        } else {
            l.screens.tenders.push_back(paid(22.50));
            pos::SaleCompletionFlow(*l.counter).TenderKey(pos::TenderCode::Eftpos);
            ASSERT_TRUE(l.screens.tenders.empty());
        }
        const pos::DocketHeader h = *l.counter->records().header(slip);
        EXPECT_FALSE(h.saleType.isEmpty());
        EXPECT_EQ(pos::Money::cents(h.tendered), 2250);
        EXPECT_EQ(pos::Money::cents(h.cashOut), 2000);
        EXPECT_EQ(pos::owedCents(h, l.counter->records().lines(slip)), 0);
        const Figures moved = Figures::moved(before, l.till());
        EXPECT_EQ(moved.cashOut, 2000) << "the float counts the cash handed over";
        EXPECT_EQ(moved.totInTill, -2000);
    }
}

} // namespace float_roads_test

namespace float_roads_test {

using namespace brindle;
using namespace brindle::testing;

// A docket paid in part and completed on "Other tenders" left the lane in
// part-paid mode: the next docket's discount and hold were refused, and its
// cash-out never reached the float.
TEST(PartPaidOnOtherTenders, TheNextDocketStartsOpen)
{
    Lane l(false);
    l.sell("TEA", 20);
    l.partPaid(10);
    l.screens.payMethodTenders.push_back({true, true, 10, 0, 10, 0, 0});
    l.screens.onPayMethod = [](payment::PayMethodRules& s) { s.BitBtn10Click(); };
    l.lane.fakes.prompts.answerConfirm(false);   // "Print sales receipt?"
    ASSERT_TRUE(pos::SaleCompletionFlow(*l.counter).SaveSale());
    EXPECT_EQ(l.counter->docketState(), pos::CounterState::Open);
    EXPECT_FALSE(l.counter->bToProcess);

    l.sell("CAKE", 10);
    l.cashOut(20);
    const pos::TillFloat before = l.till();
    l.screens.tenders.push_back(paid(30));
    pos::SaleCompletionFlow(*l.counter).TenderKey(pos::TenderCode::Eftpos);
    EXPECT_EQ(Figures::moved(before, l.till()), (Figures{3000, -2000, 0, 0, 0, 2000, 0}));
}

// A cash-out added after a part payment was not followed by the float, and
// one voided after it left the float counting cash the card never paid.
TEST(PartPaidOnOtherTenders, ACashOutIsNeitherAddedNorVoidedAfterThePayment)
{
    Lane l(false);
    l.sell("TEA", 10);
    l.cashOut(20);
    const pos::TillFloat start = l.till();
    l.partPaid(10);
    EXPECT_EQ(Figures::moved(start, l.till()).cashOut, 2000) << "handed over with the first payment";
    EXPECT_EQ(l.counter->dueText().toStdString(), "20.00");
    for (const pos::DocketLine& line : l.counter->lines())
        if (line.matCode == pos::LineCode::CashOut)
            EXPECT_EQ(pos::LineCommands(*l.counter).voidItem(line), pos::VoidOutcome::Refused);
    EXPECT_FALSE(l.counter->entry().enterCashOut(50));
    const double slip = l.counter->dCurrSlipNo;
    const pos::TillFloat before = l.till();
    l.screens.tenders.push_back(paid(20));
    pos::SaleCompletionFlow(*l.counter).TenderKey(pos::TenderCode::Eftpos);
    EXPECT_EQ(Figures::moved(before, l.till()), (Figures{2000, 0, 0, 0, 0, 0, 0}));
    const pos::DocketHeader h = *l.counter->records().header(slip);
    EXPECT_EQ(pos::Money::cents(h.netAmt), 3000);
    EXPECT_EQ(pos::Money::cents(h.tendered), 3000);
    EXPECT_EQ(pos::Money::cents(h.cashOut), 2000);
}

// A part payment with a cash-out typed on the card read as paid in full:
// card 10.00 with 20.00 cash-out on a 30.00 docket was stored TENDERED 30.00
// and the 20.00 of goods still owed was never asked for.
TEST(PartPaidOnOtherTenders, ACashOutTypedWithTheCardPaysForNoGoods)
{
    Lane l(false);
    l.sell("TEA", 30);
    const double slip = l.counter->dCurrSlipNo;
    l.screens.tenders.push_back(paid(10, 0, 0, 20));
    pos::SaleCompletionFlow(*l.counter).TenderKey(pos::TenderCode::Eftpos);
    const pos::DocketHeader h = *l.counter->records().header(slip);
    EXPECT_EQ(pos::Money::cents(h.tendered), 3000);
    EXPECT_EQ(pos::Money::cents(h.cashOut), 2000);
    EXPECT_EQ(pos::owedCents(h, l.counter->records().lines(slip)), 2000);
    EXPECT_TRUE(pos::isPartPaidEftpos(h, l.counter->records().lineCashOutOf(h)));
    EXPECT_EQ(l.counter->records().partPaidEftposDockets(), 1);

    FakeDocketScreens docketScreens;
    docketScreens.reviews.push_back(pos::ReviewChoice{pos::docketKey(slip, 1), QString::number(slip), false});
    pos::CounterReview(*l.counter, docketScreens).ReviewSale(false);
    ASSERT_EQ(l.counter->docketState(), pos::CounterState::PartPaid);
    EXPECT_EQ(l.counter->dueText().toStdString(), "20.00");
    l.screens.tenders.push_back(paid(20));
    pos::SaleCompletionFlow(*l.counter).TenderKey(pos::TenderCode::Eftpos);
    const pos::DocketHeader done = *l.counter->records().header(slip);
    EXPECT_EQ(pos::owedCents(done, l.counter->records().lines(slip)), 0);
    EXPECT_EQ(pos::Money::cents(done.tendered), 5000);
    EXPECT_EQ(l.counter->records().partPaidEftposDockets(), 0);
}

// A docket owing under 5 cents (nothing to hand over in cash) completed on
// "Other tenders" was stored with no sale type: read as interrupted, its
// goods in no report, while its stock moved.
TEST(PartPaidOnOtherTenders, ADocketOwingUnderFiveCentsIsStoredPaidWithItsCashRounding)
{
    Lane l(false);
    l.sell("TEA", 0.04);
    const double slip = l.counter->dCurrSlipNo;
    const pos::TillFloat before = l.till();
    l.screens.onPayMethod = [](payment::PayMethodRules& s) { s.Button1Click(); };
    l.lane.fakes.prompts.answerConfirm(false);   // "Print sales receipt?"
    EXPECT_TRUE(pos::SaleCompletionFlow(*l.counter).SaveSale());
    const pos::DocketHeader h = *l.counter->records().header(slip);
    EXPECT_FALSE(h.saleType.isEmpty()) << "stored as a sale";
    EXPECT_EQ(pos::Money::cents(h.netAmt), 4);
    EXPECT_EQ(Figures::moved(before, l.till()).totInTill, 0);
    EXPECT_NE(l.counter->dCurrSlipNo, slip) << "the next docket";
}

} // namespace float_roads_test

namespace float_roads_test {

using namespace brindle;
using namespace brindle::testing;

// Caught: a sale paid while the data folder went away inside its tender was
// worked out from tables that could no longer be read and kept nowhere;
// each road read the docket as its tender opened by a rule of its own.  One
// rule now (pos/SaleBasis.h): on every road, the sale the lane keeps with
// the folder away is the sale it stores with the folder there -- the same
// float, TENDERED and payment rows (a part-paid docket's earlier row kept).
TEST(SaleBasis, EveryRoadKeepsTheSaleAsTheDocketStoodWhenItsTenderOpened)
{
    enum class Road { CashKey, EftposKey, OtherTenders, ReviewsTenderOfWhatIsOwed };
    struct Case {
        const char* name;
        Road road;
        Figures moved;      // the float, cents
        qint64 tendered;    // the header's TENDERED, cents
        int rows;           // the docket's payment rows
    };
    // A docket of 20.00; the review's tender takes the 10.00 still owed
    // after a card part of 10.00 (the float counts both parts).
    const Case cases[] = {
        {"the Cash key", Road::CashKey, {2000, 2000, 2000, 2000, 0, 0, 0}, 2000, 1},
        {"the EFTPOS key", Road::EftposKey, {2000, 0, 0, 0, 0, 0, 0}, 2000, 1},
        {"\"Other tenders\", EFTPOS / Coupon", Road::OtherTenders, {2000, 0, 0, 0, 0, 0, 0}, 2000, 1},
        {"the review's tender of what is owed", Road::ReviewsTenderOfWhatIsOwed, {2000, 1000, 1000, 1000, 0, 0, 0},
         2000, 2},
    };
    for (const Case& c : cases) {
        for (const bool away : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (away ? ", the data folder away" : ", the tables readable"));
            Lane l(false);
            const QString dataDir = l.lane.dataDir;
            const uint32_t floatRecNo = l.counter->floatRecNo();
            const pos::TillFloat before = l.till();
            l.sell("TEA", 20);
            const double slip = l.counter->dCurrSlipNo;
            std::optional<pos::CounterReview> review;
            FakeDocketScreens docketScreens;
            if (c.road == Road::ReviewsTenderOfWhatIsOwed) {
                l.screens.tenders.push_back(paid(10));
                pos::SaleCompletionFlow(*l.counter).TenderKey(pos::TenderCode::Eftpos);
                docketScreens.reviews.push_back(pos::ReviewChoice{pos::docketKey(slip, 1), QString::number(slip), true});
                review.emplace(*l.counter, docketScreens);
                review->ReviewSale(false);
                ASSERT_EQ(review->outstanding(), 10);
            }
            // The tender's screen: the folder goes (when the case says so)
            // before the money is taken; a card is approved.
            bool folderAway = false;
            // "Other tenders": 2.00 of coupon beside the card.
            const pos::TenderResult card =
                c.road == Road::OtherTenders ? pos::TenderResult{true, true, 20, 2, 0, 0} : paid(20);
            l.screens.duringTender = [&](const pos::TenderRequest& r) {
                if (away)
                    folderAway = QDir().rename(dataDir, dataDir + ".away");
                if (r.approved && c.road != Road::CashKey && c.road != Road::ReviewsTenderOfWhatIsOwed)
                    r.approved(card);
            };
            switch (c.road) {
            case Road::CashKey:
                l.screens.tenders.push_back(paid(20, 20));
                pos::SaleCompletionFlow(*l.counter).TenderKey(pos::TenderCode::Cash);
                break;
            case Road::EftposKey:
                l.screens.tenders.push_back(paid(20));
                pos::SaleCompletionFlow(*l.counter).TenderKey(pos::TenderCode::Eftpos);
                break;
            case Road::OtherTenders:
                l.screens.payMethodTenders.push_back({true, true, 20, 2, 18, 0, 0});
                l.screens.onPayMethod = [](payment::PayMethodRules& s) { s.BitBtn10Click(); };
                if (!away)
                    l.lane.fakes.prompts.answerConfirm(false);   // "Print sales receipt?"
                pos::SaleCompletionFlow(*l.counter).SaveSale();
                break;
            case Road::ReviewsTenderOfWhatIsOwed:
                l.screens.tenders.push_back(paid(10, 10));
                review->tenderOutstanding(pos::TenderCode::Cash);
                break;
            }
            ASSERT_EQ(folderAway, away);
            if (away) {
                // Nothing could be stored: the lane's own journal keeps the
                // sale, which its next start stores.
                EXPECT_TRUE(QFile::exists(pos::SaleJournal(l.lane.programDir).path())) << "kept on the lane";
                ASSERT_TRUE(QDir().rename(dataDir + ".away", dataDir));
                review.reset();
                l.counter.reset();
                EXPECT_TRUE(pos::completeSaleLeftInJournal(*l.lane.paths));
                EXPECT_FALSE(QFile::exists(pos::SaleJournal(l.lane.programDir).path()));
            }
            pos::SaleRecords records(dataDir, 1);
            EXPECT_EQ(Figures::moved(before, *pos::tillFloatAt(records, floatRecNo)), c.moved);
            EXPECT_EQ(pos::Money::cents(records.header(slip)->tendered), c.tendered);
            EXPECT_EQ(pos::paymentRowCount(records, slip), c.rows);
        }
    }
}

} // namespace float_roads_test
