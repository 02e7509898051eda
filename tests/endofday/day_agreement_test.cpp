// The day's money as every end-of-day screen and report gives it -- the
// banking screen, the cash-up summary, the audit, the payment type summary
// and detail -- on small days written by the counter's and the
// payment-method screen's own code: each report agrees with the screen and
// with what the day's sales say, and every total is the sum of what it
// stands under.  Each case is a day one of the reports got wrong.
#include "day_reports.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::DayReports;
using brindle::testing::TestDay;
namespace Tender = brindle::pos::TenderCode;

namespace day_agreement_test {

// What the day's sales say, in dollars.
struct Said {
    double cash = 0, change = 0, cards = 0, refunds = 0, cashOuts = 0, payOuts = 0, totalBanking = 0;
};

struct AgreementDay {
    const char* name;
    std::function<void(TestDay&, uint32_t till)> sell;
    Said said;
};

const AgreementDay kDays[] = {
    // Regression: a "CASH OUT" line tendered on EFTPOS lost its cash-out
    // when the sale was stored (banking 22.50 for a 2.50 sale).
    {"CashOutLineTenderedOnEftpos",
     [](TestDay& d, uint32_t till) {
         const double slip = d.docket(1, {2.50});
         d.cashOutLine(1, slip, 20);
         d.tender(1, till, slip, Tender::Eftpos, 22.50, {.eftpos = 22.50});
     },
     {.cards = 22.50, .cashOuts = 20, .totalBanking = 2.50}},
    // Regression: the audit banked a card sale's cash-out, and its credit
    // card footer was not the sum of its rows.
    {"CreditCardWithCashOut",
     [](TestDay& d, uint32_t till) { d.counterSale(1, till, Tender::CreditCard, 30, {.eftpos = 50, .cashOut = 20}); },
     {.cards = 50, .cashOuts = 20, .totalBanking = 30}},
    // Regression: the detail added an EFTPOS cash-out instead of taking it
    // off (105.00 for 65.00), under rows of 65.00.
    {"EftposWithCashOut",
     [](TestDay& d, uint32_t till) { d.counterSale(1, till, Tender::Eftpos, 25, {.eftpos = 65, .cashOut = 40}); },
     {.cards = 65, .cashOuts = 40, .totalBanking = 25}},
    // Regression: the audit left out the change given on a coupon sale.
    {"CouponWithChange", [](TestDay& d, uint32_t till) { d.payMethod(1, till, 7.50, "COUPON", 10); },
     {.change = 2.50, .totalBanking = -2.50}},
    // Regression: the payment type summary left out a cash-and-coupon
    // docket's cash (-7.50 for a 17.50 sale).
    {"CashAndCoupon", [](TestDay& d, uint32_t till) { d.payMethod(1, till, 17.50, "CASHCOUPON", 5, 20); },
     {.cash = 20, .change = 7.50, .totalBanking = 12.50}},
    // Regression: the payment type summary left cash refunds out of its
    // total; the detail counted a counter cash refund twice.
    {"CounterCashRefund",
     [](TestDay& d, uint32_t till) { d.counterSale(1, till, Tender::Cash, -12.40, {.cash = 12.40}); },
     {.cash = -12.40, .refunds = 12.40, .totalBanking = -12.40}},
    // Regression: the detail listed refunds made on the payment-method
    // screen in no section.
    {"PayMethodCashRefund", [](TestDay& d, uint32_t till) { d.payMethod(1, till, -8.00, {}, 0, 0, "CASH"); },
     {.cash = -8, .refunds = 8, .totalBanking = -8}},
    {"PayMethodEftposRefund", [](TestDay& d, uint32_t till) { d.payMethod(1, till, -15, {}, 0, 0, "EFTPOS"); },
     {.cards = -15, .refunds = 15, .totalBanking = -15}},
    {"PayOut", [](TestDay& d, uint32_t) { d.payOut(1, 20, "Milk"); }, {.payOuts = 20, .totalBanking = -20}},
    {"EftposAndCouponAndOfflineCard",
     [](TestDay& d, uint32_t till) {
         d.payMethod(1, till, 20, "EFTCOUPON", 5, 15);
         d.payMethod(1, till, 33.50, "MANEFTCC", 33.50);
     },
     {.cards = 48.50, .totalBanking = 48.50}},
};

void PrintTo(const AgreementDay& day, std::ostream* out)
{
    *out << day.name;
}

class Agreement : public ::testing::TestWithParam<AgreementDay> {};

TEST_P(Agreement, EveryReportGivesTheDaysMoney)
{
    const AgreementDay& w = GetParam();
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    w.sell(day, till);
    const DayReports r = brindle::testing::readDayReports(day, 1, day.today());
    for (const QString& fault : r.footerFaults + r.exportFaults)
        ADD_FAILURE() << fault.toStdString();
    const auto c = [](double d) { return pos::Money::cents(d); };
    const Said& s = w.said;
    const qint64 drawer = c(s.cash) - c(s.change) - c(s.cashOuts) - c(s.payOuts);
    for (const brindle::testing::ReportFigures& f : r.figures) {
        const std::string who = f.report.toStdString();
        const auto expect = [&](const std::optional<qint64>& shown, qint64 said, const char* what) {
            if (shown) {
                EXPECT_EQ(*shown, said) << who << ": " << what;
            }
        };
        expect(f.money.cash, c(s.cash), "cash");
        expect(f.money.change, c(s.change), "change");
        expect(f.money.cards, c(s.cards), "cards");
        expect(f.money.refunds, c(s.refunds), "refunds");
        expect(f.money.cashOuts, c(s.cashOuts), "cash-outs");
        expect(f.money.payOuts, c(s.payOuts), "pay-outs");
        expect(f.money.drawer, drawer, "drawer");
        expect(f.money.drawerWithFloats, c(150) + drawer, "drawer with the float");
        expect(f.money.totalBanking, c(s.totalBanking), "total banking");
    }
}

INSTANTIATE_TEST_SUITE_P(EndOfDay, Agreement, ::testing::ValuesIn(kDays),
                         [](const auto& info) { return std::string(info.param.name); });

// Regression: the cash-up summary printed the counted drawer as "Cash
// tendered" with no change (4.50 and 0.00 where the screen shows 8.00 and
// 3.50).
TEST(CashUpSummaryAgreement, LinesAreTheScreens)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, Tender::Cash, 16.50, {.cash = 20});
    day.counterSale(1, till, Tender::Cash, -12.00, {.cash = 12});
    const DayReports r = brindle::testing::readDayReports(day, 1, day.today());
    EXPECT_DOUBLE_EQ(r.summary.dCashin, 8.00);
    EXPECT_DOUBLE_EQ(r.summary.dChange, 3.50);
    EXPECT_DOUBLE_EQ(r.summaryTotals.dTotCash, 4.50);
    EXPECT_EQ(pos::Money::cents(r.summaryTotals.dTotBanking), r.screen.totalBanking);
}

// Regression: on a day with a cash-out the cash-up summary took tomorrow's
// float off a total that never held it (240.00 where 390.00 is right).
TEST(CashUpSummaryAgreement, TomorrowsFloatIsNotTakenOff)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, Tender::Cash, 300, {.cash = 300});
    day.counterSale(1, till, Tender::Eftpos, 90, {.eftpos = 110, .cashOut = 20});
    const DayReports r = brindle::testing::readDayReports(day, 1, day.today());
    EXPECT_DOUBLE_EQ(r.summary.dFloat, 150);
    EXPECT_DOUBLE_EQ(r.summaryTotals.dTotBanking, 390);
}

} // namespace day_agreement_test
