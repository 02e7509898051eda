// The banking screen's figures from days written by the counter and the
// payment-method screen: a table of worked days to every figure, the cash
// and EFTPOS checks, and the values handed to the cash-up summary.
#include "day_fixture.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/BankingFigures.h"
#include "endofday/DayTotals.h"
#include "pos/Money.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;
namespace TenderCode = brindle::pos::TenderCode;

// Every figure, in cents.
struct Expected {
    // The amounts are written in dollars, and c() turns them into cents when they are compared. A
    // figure a row doesn't name stays 0 and is still compared, so each row also says which figures
    // its day must leave alone.
    double cashTendered = 0, cheques = 0, cashOut = 0, change = 0, payOuts = 0, refunded = 0, coupons = 0,
           offline = 0, eftpos = 0, creditCards = 0, electronic = 0, toDeposit = 0, expectedDrawer = 0,
           totalBanking = 0;
};

// write receives a day whose float for company 1 is already open, with the number of that till.
// Rows that sell nothing at a till ignore the second argument.
struct WorkedDay {
    const char* name;
    std::function<void(TestDay&, uint32_t till)> write;
    Expected expected;
};

namespace {

// Reads the day back from its tables through a connection of its own, for whatever date the
// fixture's clock shows at the call. A row that moves the clock must therefore put it back first.
// The 150 is the float in dollars, which comes out as 15000 in floatAmt.
BankingFigures figuresOf(TestDay& day, int coy = 1)
{
    data::sql::Connection db(day.dataDir);
    return BankingFigures::of(readDayTotals(db, coy, day.today()), 150);
}

qint64 c(double dollars) { return pos::Money::cents(dollars); }

// The derived figures follow one pattern: expectedDrawer is cashTendered less change, cashOut and
// payOuts; toDeposit adds cheques; totalBanking adds electronic and offline to that. Coupons enter
// none of them, only their change does: a 10.00 coupon for 7.50 gives -2.50. Cash is rounded to
// ten cents while refunded keeps the exact amount: 12.34 paid with 20 gives 7.70 change and leaves
// 12.30, and a refund of 12.36 hands out 12.40.
const WorkedDay kWorkedDays[] = {
    {"CashSaleWithChange",
     [](TestDay& d, uint32_t till) { d.counterSale(1, till, TenderCode::Cash, 12.34, {.cash = 20}); },
     {.cashTendered = 20, .change = 7.70, .toDeposit = 12.30, .expectedDrawer = 12.30, .totalBanking = 12.30}},
    {"CashRefundAtTheCounter",
     [](TestDay& d, uint32_t till) { d.counterSale(1, till, TenderCode::Cash, -12.36, {.cash = 12.40}); },
     {.cashTendered = -12.40, .refunded = 12.36, .toDeposit = -12.40, .expectedDrawer = -12.40,
      .totalBanking = -12.40}},
    {"CashRefundOnThePaymentScreen",
     [](TestDay& d, uint32_t till) { d.payMethod(1, till, -8.04, {}, 0, 0, "CASH"); },
     {.cashTendered = -8.00, .refunded = 8.04, .toDeposit = -8.00, .expectedDrawer = -8.00, .totalBanking = -8.00}},
    {"EftposRefund",
     [](TestDay& d, uint32_t till) { d.counterSale(1, till, TenderCode::Eftpos, -20, {.eftpos = -20}); },
     {.refunded = 20, .eftpos = -20, .electronic = -20, .totalBanking = -20}},
    {"Cheque", [](TestDay& d, uint32_t) { d.chequeSale(1, 45); },
     {.cheques = 45, .toDeposit = 45, .totalBanking = 45}},
    {"EftposWithCashOut",
     [](TestDay& d, uint32_t till) { d.counterSale(1, till, TenderCode::Eftpos, 25, {.eftpos = 65, .cashOut = 40}); },
     {.cashOut = 40, .eftpos = 65, .electronic = 65, .toDeposit = -40, .expectedDrawer = -40, .totalBanking = 25}},
    {"PayOut", [](TestDay& d, uint32_t) { d.payOut(1, 20, "Milk"); },
     {.payOuts = 20, .toDeposit = -20, .expectedDrawer = -20, .totalBanking = -20}},
    {"MixedCashAndEftpos",
     [](TestDay& d, uint32_t till) { d.counterSale(1, till, TenderCode::CashEftpos, 50, {.cash = 20, .eftpos = 30}); },
     {.cashTendered = 20, .eftpos = 30, .electronic = 30, .toDeposit = 20, .expectedDrawer = 20,
      .totalBanking = 50}},
    {"CreditCard",
     [](TestDay& d, uint32_t till) { d.counterSale(1, till, TenderCode::CreditCard, 30, {.eftpos = 30}); },
     {.creditCards = 30, .electronic = 30, .totalBanking = 30}},
    {"OfflineCard", [](TestDay& d, uint32_t till) { d.payMethod(1, till, 33.50, "MANEFTCC", 33.50); },
     {.offline = 33.50, .totalBanking = 33.50}},
    {"CouponWithChange", [](TestDay& d, uint32_t till) { d.payMethod(1, till, 7.50, "COUPON", 10); },
     {.change = 2.50, .coupons = 10, .toDeposit = -2.50, .expectedDrawer = -2.50, .totalBanking = -2.50}},
    {"CashAndCoupon", [](TestDay& d, uint32_t till) { d.payMethod(1, till, 17.50, "CASHCOUPON", 5, 20); },
     {.cashTendered = 20, .change = 7.50, .coupons = 5, .toDeposit = 12.50, .expectedDrawer = 12.50,
      .totalBanking = 12.50}},
    {"EftposAndCoupon", [](TestDay& d, uint32_t till) { d.payMethod(1, till, 20, "EFTCOUPON", 5, 15); },
     {.coupons = 5, .eftpos = 15, .electronic = 15, .totalBanking = 15}},
    {"AnotherCompanysDocket",
     [](TestDay& d, uint32_t) {
         // Company 2 uses the same "101" on the same date in the same data folder, so only the
         // company code keeps its 30.00 sale and 5.00 pay-out from company 1's figures.
         const uint32_t other = d.openFloat(2, "101", 80);
         d.counterSale(2, other, TenderCode::Cash, 30, {.cash = 30});
         d.payOut(2, 5, "Stamps");
     },
     {}},
    {"BankedDocket",
     [](TestDay& d, uint32_t till) {
         // counterSale returns the docket's number, which markBanked needs. The sale is complete
         // and dated today, so the mark alone must bring every figure to 0.
         d.markBanked(1, d.counterSale(1, till, TenderCode::Eftpos, 25, {.eftpos = 25}));
     },
     {}},
    // Regression: a cash-out line tendered on EFTPOS kept no cash-out.
    {"CashOutLineTenderedOnEftpos",
     [](TestDay& d, uint32_t till) {
         // The lines come to 2.50 + 20 = 22.50, all paid by card, and the tender itself names no
         // cash-out. The 20 can only be learnt from the docket's line, and leaving it out would
         // show 22.50 banked where 2.50 is right.
         const double slip = d.docket(1, {2.50});
         d.cashOutLine(1, slip, 20);
         d.tender(1, till, slip, TenderCode::Eftpos, 22.50, {.eftpos = 22.50});
     },
     {.cashOut = 20, .eftpos = 22.50, .electronic = 22.50, .toDeposit = -20, .expectedDrawer = -20,
      .totalBanking = 2.50}},
    // A docket not yet paid holds no money, whatever its lines.
    {"OpenDocketWithACashOutLine",
     [](TestDay& d, uint32_t) {
         // If lines alone counted, the -4 would show as 4.00 refunded and the other line as 20.00
         // cash out. No tender follows, so both must stay 0.
         const double slip = d.docket(1, {-4});
         d.cashOutLine(1, slip, 20);
     },
     {}},
    // Regression: a docket held overnight counted on the day it was opened.
    {"DocketHeldOvernightPaidToday",
     [](TestDay& d, uint32_t till) {
         // The docket is opened with the clock a day back and paid after it is moved forward
         // again. The till's float was opened before the callback ran, so it belongs to the day of
         // payment.
         d.clock.setNow(d.clock.now().addDays(-1));
         const double slip = d.docket(1, {30});
         d.clock.setNow(d.clock.now().addDays(1));
         d.tender(1, till, slip, TenderCode::Cash, 30, {.cash = 50});
     },
     {.cashTendered = 50, .change = 20, .toDeposit = 30, .expectedDrawer = 30, .totalBanking = 30}},
    {"AnotherDay",
     [](TestDay& d, uint32_t till) {
         d.clock.setNow(d.clock.now().addDays(-1));
         d.counterSale(1, till, TenderCode::Cash, 10, {.cash = 10});
         // Without this step figuresOf would ask for yesterday, find the 10.00 sale and fail the
         // row.
         d.clock.setNow(d.clock.now().addDays(1));
     },
     {}},
};

} // namespace

// Holds no state: the test body builds a fresh TestDay for each row, so no row sees another's
// dockets or clock.
class WorkedDays : public ::testing::TestWithParam<WorkedDay> {};

TEST_P(WorkedDays, EveryFigure)
{
    const WorkedDay& w = GetParam();
    TestDay day;
    // The float comes first because the callbacks need its till number to write their sales.
    const uint32_t till = day.openFloat(1, "101", 150);
    w.write(day, till);
    const BankingFigures f = figuresOf(day);
    const Expected& e = w.expected;
    // The float is reported by itself and is not part of the drawer figures: a row with no money
    // of its own expects 15000 here and 0 in expectedDrawer.
    EXPECT_EQ(f.floatAmt, 15000);
    EXPECT_EQ(f.cashTendered, c(e.cashTendered));
    EXPECT_EQ(f.cheques, c(e.cheques));
    EXPECT_EQ(f.cashOut, c(e.cashOut));
    EXPECT_EQ(f.change, c(e.change));
    EXPECT_EQ(f.payOuts, c(e.payOuts));
    EXPECT_EQ(f.refunded, c(e.refunded));
    EXPECT_EQ(f.coupons, c(e.coupons));
    EXPECT_EQ(f.offline, c(e.offline));
    EXPECT_EQ(f.eftpos, c(e.eftpos));
    EXPECT_EQ(f.creditCards, c(e.creditCards));
    EXPECT_EQ(f.electronic, c(e.electronic));
    EXPECT_EQ(f.toDeposit, c(e.toDeposit));
    EXPECT_EQ(f.expectedDrawer, c(e.expectedDrawer));
    EXPECT_EQ(f.totalBanking, c(e.totalBanking));
}

// The row's name becomes part of the test's name, so names in kWorkedDays must be unique and made
// of letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Banking, WorkedDays, ::testing::ValuesIn(kWorkedDays),
                         [](const auto& info) { return std::string(info.param.name); });

// Spreads one day over two lanes and reaches the drawer figure by two routes, from the banking
// figures and from the float rows, so that an error in either one shows.
TEST(BankingFigures, AWholeDayAddsUpAndTheDrawerHoldsWhatTheFloatRowsSay)
{
    TestDay day;
    const uint32_t lane1 = day.openFloat(1, "101", 150);
    const uint32_t lane2 = day.openFloat(1, "102", 100);
    day.counterSale(1, lane1, TenderCode::Cash, 12.34, {.cash = 20});
    day.counterSale(1, lane2, TenderCode::Cash, -12.36, {.cash = 12.40});
    day.counterSale(1, lane1, TenderCode::Eftpos, 25, {.eftpos = 65, .cashOut = 40});
    day.counterSale(1, lane2, TenderCode::CashEftpos, 50, {.cash = 20, .eftpos = 30});
    day.payMethod(1, lane2, 17.50, "CASHCOUPON", 5, 20);
    day.payMethod(1, lane1, 7.50, "COUPON", 10);
    day.payOut(1, 20, "Milk");
    const BankingFigures f = figuresOf(day);
    // 20 - 12.40 + 20 + 20 taken; 7.70 + 7.50 + 2.50 change (the last on a
    // coupon); 40 cash out; 20 paid out.
    EXPECT_EQ(f.cashTendered, 4760);
    // This comes to -3010: more cash went out than came in, and the figure is left negative
    // because the float that covered it is not counted.
    EXPECT_EQ(f.expectedDrawer, 4760 - 1770 - 4000 - 2000);
    // The two differ only by cheques, and this day has none.
    EXPECT_EQ(f.toDeposit, f.expectedDrawer);
    // Each lane's float row says how its till moved; the pay-out leaves the
    // float alone, so the drawer is the floats' movement less the pay-out.
    qint64 tills = 0;
    // Lane 1 moves by 20 - 7.70 - 40 - 2.50 = -30.20 and lane 2 by -12.40 + 20 + 20 - 7.50 =
    // 20.10, together -10.10. Less the 20.00 pay-out that is -30.10, the drawer figure above.
    for (uint32_t till : {lane1, lane2}) {
        const pos::TillFloat t = *pos::tillFloatAt(day.records(1), till);
        tills += c(t.totInTill) - c(t.cashFloat);
    }
    EXPECT_EQ(f.expectedDrawer, tills - 2000);
}

// Regression: a docket held overnight kept the date it was opened on, so its
// cash went to that day (cashed up already) while its payment row went to
// the day it was paid.
TEST(BankingFigures, AHeldDocketBelongsToTheDayItIsPaid)
{
    TestDay day;
    const QDate opened = day.today();
    const uint32_t yesterdaysTill = day.openFloat(1, "101", 150);
    // The lines leave 26.00 to pay. The -4 line is there so that refunded, which is built from
    // lines, can be seen to move with the docket as well as the cash.
    const double slip = day.docket(1, {30, -4});
    day.clock.setNow(day.clock.now().addDays(1));
    // The new day gets a float row of its own for the same "101", and the payment goes to this
    // till.
    const uint32_t till = day.openFloat(1, "101", 150);
    day.tender(1, till, slip, TenderCode::Cash, 26, {.cash = 30});
    const QDate paid = day.today();
    // Paying must redate the header and the lines together. Tendered cash and refunds would
    // otherwise fall on different days.
    EXPECT_EQ(day.records(1).header(slip)->slipDate, paid);
    for (const pos::DocketLine& l : day.records(1).lines(slip))
        EXPECT_EQ(l.saleDate, paid);
    data::sql::Connection db(day.dataDir);
    const BankingFigures before = BankingFigures::of(readDayTotals(db, 1, opened), 150);
    // The day of opening shows nothing at all, neither the money nor the -4 line.
    EXPECT_EQ(before.totalBanking, 0);
    EXPECT_EQ(before.refunded, 0);
    const BankingFigures after = BankingFigures::of(readDayTotals(db, 1, paid), 150);
    EXPECT_EQ(after.cashTendered, 3000);
    EXPECT_EQ(after.change, 400);
    EXPECT_EQ(after.refunded, 400);
    // 30.00 tendered less 4.00 change, which is also the docket's 26.00.
    EXPECT_EQ(after.totalBanking, 2600);
    // Yesterday's float row must stay as it was, since the cash went into today's till.
    EXPECT_EQ(pos::tillFloatAt(day.records(1), yesterdaysTill)->tendered, 0);
}

// A negative line is not enough to make a refund. The -4 line of the held docket above counts as
// 4.00 refunded, while this -1.50 line carries the voucher code and must count as nothing.
TEST(BankingFigures, DiscountLinesAreNotRefunds)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    const double slip = day.counterSale(1, till, TenderCode::Cash, 10, {.cash = 10});
    pos::DocketLine discount;
    discount.coyCode = 1;
    discount.slipNo = int(slip);
    // Company, docket number, key and date all match the paid sale, so the line really belongs to
    // today's docket. With a wrong key or date it could be left out for that reason and the test
    // would pass without proving anything.
    discount.slipCoy = pos::docketKey(slip, 1);
    discount.matCode = pos::LineCode::Voucher;
    discount.netPrice = -1.50;
    discount.saleDate = day.today();
    day.records(1).appendLine(discount);
    EXPECT_EQ(figuresOf(day).refunded, 0);
}

// Regression: a query run again with the same statement keeps it prepared,
// and must still give the rows of its new values, not the last run's.
TEST(DayStatements, ARepeatedStatementRunsWithItsNewValues)
{
    TestDay day;
    day.payOut(1, 20, "Milk");
    day.payOut(2, 7.50, "Bread");
    // Builds the day's statements for a company and returns a copy of the named one, since the
    // list goes away with the loop. An unknown name throws, so a renamed statement fails the test
    // loudly.
    const auto statementOf = [&](int coy, const char* name) {
        for (DayStatement& s : bankingStatements(coy, day.today()))
            if (s.name == QLatin1String(name))
                return s;
        throw std::logic_error(name);
    };
    data::sql::Connection db(day.dataDir);
    // One query object serves every run below. A new one for each run would have no earlier
    // statement or values to carry over, and the test would prove nothing.
    data::sql::Query q(db);
    const auto firstOf = [&](const DayStatement& s, const char* column) {
        openStatement(q, s);
        // No row gives 0, so a 0 from this helper means either an empty result or a stored 0.
        return q.eof() ? 0.0 : q.field(QString::fromLatin1(column)).asFloat();
    };
    EXPECT_DOUBLE_EQ(firstOf(statementOf(1, "lines"), "NETPRICE"), 20);
    EXPECT_DOUBLE_EQ(firstOf(statementOf(2, "lines"), "NETPRICE"), 7.50);
    // A different statement on the same query, run between two uses of "lines", checks that the
    // change of statement and the return to the first both work.
    EXPECT_DOUBLE_EQ(firstOf(statementOf(1, "dockets"), "TENDERED"), 0);
    EXPECT_DOUBLE_EQ(firstOf(statementOf(1, "lines"), "NETPRICE"), 20);
}

// --- the cash and EFTPOS checks ---------------------------------------------------

TEST(CashCheck, CountedCashAgainstToDeposit)
{
    // The balance is cash plus cheques, and the discrepancy is the expected 300.00 less that
    // balance, so a shortage is positive: 240 + 50 = 290.00 is 10.00 under, 260.50 + 50 = 310.50
    // is 10.50 over. An empty cash box means nothing was counted, but an empty cheques box counts
    // as 0. An unreadable entry in either box, or a negative count, refuses the check and leaves
    // both amounts at 0.
    const struct {
        const char* cash;
        const char* cheques;
        CashCheck::State state;
        qint64 balance, discrepancy;
        QString caption;
    } cases[] = {
        {"", "50.00", CashCheck::NotCounted, 0, 0, BankingText::Discrepancy},
        {"250.00", "50.00", CashCheck::Counted, 30000, 0, BankingText::Discrepancy},
        {"240", "50", CashCheck::Counted, 29000, 1000, BankingText::Under},
        {"260.5", "50", CashCheck::Counted, 31050, -1050, BankingText::Over},
        // A count of 0 is a count: all of the expected cash is missing.
        {"0", "50.00", CashCheck::Counted, 5000, 25000, BankingText::Under},
        {"0.00", "", CashCheck::Counted, 0, 30000, BankingText::Under},
        {"-5", "50", CashCheck::Refused, 0, 0, BankingText::Discrepancy},
        {"-", "50", CashCheck::Refused, 0, 0, BankingText::Discrepancy},
        {".", "50", CashCheck::Refused, 0, 0, BankingText::Discrepancy},
        {"250", "x", CashCheck::Refused, 0, 0, BankingText::Discrepancy},
    };
    for (const auto& k : cases) {
        const CashCheck check = checkCash(30000, amounts::read(k.cash), amounts::read(k.cheques));
        EXPECT_EQ(check.state, k.state) << k.cash;
        EXPECT_EQ(check.balance, k.balance) << k.cash;
        EXPECT_EQ(check.discrepancy, k.discrepancy) << k.cash;
        EXPECT_EQ(check.caption(), k.caption) << k.cash;
        // The caption already says under or over, so the amount is shown without its sign: -1050
        // must not appear as a negative.
        EXPECT_GE(check.shownAmount(), 0);
    }
}

TEST(EftposCheck, TerminalTotalsAgainstElectronicTransfers)
{
    // The discrepancy is again expected less entered, here against 140.00. An empty cards box adds
    // 0, so 100 alone leaves 40.00 missing. An unreadable EFTPOS entry, like an empty or zero one,
    // leaves the check undone.
    const struct {
        const char* eftpos;
        const char* cards;
        bool checked;
        qint64 total, discrepancy;
    } cases[] = {
        {"", "40", false, 0, 0},
        {"0.00", "40", false, 0, 0},   // an EFTPOS total of 0 leaves the check as it was
        {"100", "", true, 10000, 4000},
        {"100", "40", true, 14000, 0},
        {"100", "50", true, 15000, -1000},
        {"-", "40", false, 0, 0},
    };
    for (const auto& k : cases) {
        const EftposCheck check = checkEftpos(14000, amounts::read(k.eftpos), amounts::read(k.cards));
        EXPECT_EQ(check.checked, k.checked) << k.eftpos;
        EXPECT_EQ(check.total, k.total) << k.eftpos;
        EXPECT_EQ(check.discrepancy, k.discrepancy) << k.eftpos;
    }
}

// --- the values handed to the cash-up summary ---------------------------------------

// The summary prints the screen's lines whatever was counted (the counted
// drawer used to stand in for "Cash tendered", with change and cash-out
// dropped, so the printed lines disagreed with the screen's).
TEST(SummaryValues, TheDaysFiguresWhateverWasCounted)
{
    // The figures are filled in by hand, without a day on disk, so the two derived ones must be
    // worked out here too: 300 - 20 - 30 - 15 = 235 in the drawer, and 285 to deposit with the
    // cheques.
    BankingFigures f;
    f.cashTendered = c(300);
    f.cashOut = c(20);
    f.change = c(30);
    f.payOuts = c(15);
    f.cheques = c(50);
    f.coupons = c(12);
    f.eftpos = c(100);
    f.creditCards = c(40);
    f.offline = c(13);
    f.expectedDrawer = f.cashTendered - f.cashOut - f.change - f.payOuts;
    f.toDeposit = f.expectedDrawer + f.cheques;
    // The counts are none at all, the exact 235, 5.00 over, and the full cash tendered.
    for (const char* counted : {"", "235", "240", "300"}) {
        BankingEntries e;
        e.cash = amounts::read(counted);
        // The cheques and EFTPOS entries differ from the figures (45 against 50, 99.50 against
        // 100), so a summary value taken from the entries by mistake would show. Only tomorrow's
        // float is expected to come from them.
        e.cheques = amounts::read("45");
        e.eftpos = amounts::read("99.50");
        e.tomorrowsFloat = amounts::read("150");
        const SummaryValues v = summaryValues(f, e);
        EXPECT_DOUBLE_EQ(v.dCashin, 300) << counted;
        EXPECT_DOUBLE_EQ(v.dCashOut, 20) << counted;
        EXPECT_DOUBLE_EQ(v.dChange, 30) << counted;
        EXPECT_DOUBLE_EQ(v.dPayOuts, 15) << counted;
        EXPECT_DOUBLE_EQ(v.dCheques, 50) << counted;
        EXPECT_DOUBLE_EQ(v.dCouponAmt, 12) << counted;
        EXPECT_DOUBLE_EQ(v.dTotEFTPOS, 100) << counted;
        EXPECT_DOUBLE_EQ(v.dCrCTot, 40) << counted;
        EXPECT_DOUBLE_EQ(v.dManEFT, 13) << counted;
        EXPECT_DOUBLE_EQ(v.dFloat, 150) << counted;
        // The summary's own addition, 300 + 50 - 20 - 30 - 15 = 285, must agree with the screen's
        // deposit.
        EXPECT_EQ(c(summaryTotals(v).dTotCash), f.toDeposit) << counted;
    }
}

TEST(SummaryTotals, CashChequesAndCardsWithoutTheFloat)
{
    // Cash tendered 300.00, cheques 50.00, cash out 20.00, change 30.00.
    SummaryValues v;
    v.dCashin = 300;
    v.dCheques = 50;
    v.dCashOut = 20;
    v.dChange = 30;
    v.dTotEFTPOS = 100;
    v.dCrCTot = 40;
    v.dFloat = 150;
    // Pay-outs and offline cards are still 0 here, so cash is 300 + 50 - 20 - 30 = 300 and the
    // banking adds the 140 of cards.
    SummaryTotals t = summaryTotals(v);
    EXPECT_DOUBLE_EQ(t.dTotCash, 300);
    EXPECT_DOUBLE_EQ(t.dTotEFT, 140);
    // Tomorrow's float never was in the cash banked: it is not taken off.
    EXPECT_DOUBLE_EQ(t.dTotBanking, 440);
    EXPECT_DOUBLE_EQ(t.dMobEFTPOS, 0);
    // Pay-outs left the drawer; offline cards are banked too.
    v.dPayOuts = 15;
    v.dManEFT = 13;
    // Cash drops by the 15 of pay-outs to 285, and 285 + 140 + 13 gives 438.
    t = summaryTotals(v);
    EXPECT_DOUBLE_EQ(t.dTotCash, 285);
    EXPECT_DOUBLE_EQ(t.dTotBanking, 438);
}

// --- what an amount box reads ----------------------------------------------------------

TEST(AmountBox, ReadsThroughTheOneNumberReader)
{
    // The separator given is the decimal one, and the other mark may only stand between thousands:
    // "1.250,5" with a comma is 1250.50, but "1,25" with a point is refused because two digits are
    // no group. Half a cent rounds away from zero, so -3.005 is -301. Texts a floating-point
    // reader would accept, such as "inf", "nan" and "1e308", are refused, and so is a plain number
    // that is too large.
    const struct {
        const char* text;
        QChar sep;
        amounts::Entry::Kind kind;
        qint64 cents;
    } cases[] = {
        {"12.5", '.', amounts::Entry::Number, 1250},
        {" 1,250.00 ", '.', amounts::Entry::Number, 125000},  // thousands between digit groups
        {"1.250,5", ',', amounts::Entry::Number, 125050},
        {"-3.005", '.', amounts::Entry::Number, -301},
        {"", '.', amounts::Entry::Empty, 0},
        {"1,25", '.', amounts::Entry::NotANumber, 0},
        {"inf", '.', amounts::Entry::NotANumber, 0},
        {"nan", '.', amounts::Entry::NotANumber, 0},
        {"1e308", '.', amounts::Entry::NotANumber, 0},
        {"2000000000000", '.', amounts::Entry::NotANumber, 0},
        {"-", '.', amounts::Entry::NotANumber, 0},
    };
    for (const auto& k : cases) {
        const amounts::Entry e = amounts::read(k.text, k.sep);
        EXPECT_EQ(e.kind, k.kind) << k.text;
        // Cents are 0 for an empty or refused text as well, so the kind must be looked at to tell
        // these from a typed 0.
        EXPECT_EQ(e.cents, k.cents) << k.text;
    }
}
