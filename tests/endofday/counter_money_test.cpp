// Dockets of line and docket discounts, cash out, refunds and tax exemption
// rung up by the counter's own code (entries, "Item disc", "Void item",
// "Docket discount", "Tax exempt"), tendered in cash, and read back: the
// stored lines and header, then every end-of-day screen and report.  The
// docket's total is the sum of its lines as printed, and each report gives
// the money the docket says.  Each day is one the counter got wrong.
#include "counter_till.h"
#include "day_reports.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brindle;
using brindle::testing::CounterTill;
using brindle::testing::DayReports;
using brindle::testing::TestDay;
using pos::DiscountKind;

namespace counter_money_test {

struct MoneyDay {
    const char* name;
    std::function<void(CounterTill&)> ring;   // rings up one docket
    const char* lines;                        // "code amount" of each line, joined by "; "
    double due;
    double cashOuts;
};

const MoneyDay kDays[] = {
    // Regression: the discount was taken from the cash out as well (5.00
    // off, due 45.00).
    {"DiscountBesideCashOut",
     [](CounterTill& t) {
         t.sell("GOODS");
         t.cashOut(40);
         EXPECT_TRUE(t.docketDiscount(DiscountKind::Percent, 10));
     },
     "GOODS 10.00; CASH OUT 40.00; VOUCHER -1.00", 49.00, 40},
    // Regression: a dollar discount of 30.00 was taken on 10.00 of goods.
    {"DollarDiscountAboveTheGoodsBesideCashOut",
     [](CounterTill& t) {
         t.sell("GOODS");
         t.cashOut(40);
         EXPECT_FALSE(t.docketDiscount(DiscountKind::Dollar, 30));
     },
     "GOODS 10.00; CASH OUT 40.00", 50.00, 40},
    // Regression: the 10 % stayed at 2.50 after the 15.00 item was voided
    // (due 7.50).
    {"PercentDiscountFollowsAVoid",
     [](CounterTill& t) {
         t.sell("GOODS");
         t.sell("MORE");
         EXPECT_TRUE(t.docketDiscount(DiscountKind::Percent, 10));
         t.voidItem("MORE");
     },
     "GOODS 10.00; VOUCHER -1.00", 9.00, 0},
    // Regression: the 20.00 stayed when the 15.00 item was voided, so the
    // docket owed the customer 10.00 and the next item made it -5.00.
    {"DollarDiscountNeverAboveTheGoodsLeft",
     [](CounterTill& t) {
         t.sell("GOODS");
         t.sell("MORE");
         EXPECT_TRUE(t.docketDiscount(DiscountKind::Dollar, 20));
         t.voidItem("MORE");
         t.sell("SMALL");
     },
     "GOODS 10.00; VOUCHER -10.00; SMALL 5.00", 5.00, 0},
    // Regression: the unit refunded on a line discounted 20 % gave back
    // the item's 2.50 (3 for 5.50).
    {"RefundOfADiscountedUnit",
     [](CounterTill& t) {
         t.sell("CUP", 4);
         t.itemDiscount("CUP", 20);
         t.refund("CUP", 1);
     },
     "CUP 8.00; CUP -2.00", 6.00, 0},
    // Regression: lines stored as 2.173913 and 13.043478 printed 15.21
    // under a total of 15.22.
    {"TaxExemptLinesToTheCent",
     [](CounterTill& t) {
         t.taxExempt();
         t.sell("CUP");
         t.sell("MORE");
     },
     "CUP 2.17; MORE 13.04", 15.21, 0},
};

void PrintTo(const MoneyDay& day, std::ostream* out)
{
    *out << day.name;
}

class CounterMoney : public ::testing::TestWithParam<MoneyDay> {};

TEST_P(CounterMoney, TheDocketIsItsLinesAndEveryReportAgrees)
{
    const MoneyDay& w = GetParam();
    TestDay day;
    CounterTill till(day);
    till.item("GOODS", 10.00);
    till.item("MORE", 15.00);
    till.item("SMALL", 5.00);
    till.item("CUP", 2.50);
    w.ring(till);

    const double slip = till.docket();
    QStringList lines;
    qint64 linesCents = 0;
    for (const pos::DocketLine& l : till.counter().lines()) {
        lines << l.matCode + " " + pos::Money::text(l.netPrice);
        linesCents += pos::Money::cents(l.netPrice);
        EXPECT_NEAR(l.netPrice, pos::Money::dollars(pos::Money::cents(l.netPrice)), 1e-9) << "stored to the cent";
    }
    EXPECT_EQ(lines.join("; "), w.lines);
    const auto c = [](double d) { return pos::Money::cents(d); };
    EXPECT_EQ(c(day.records(1).header(slip)->netAmt), c(w.due)) << "the header's total";
    EXPECT_EQ(linesCents, c(w.due)) << "the total is the sum of the lines as printed";
    EXPECT_EQ(till.counter().dueText(), pos::Money::text(w.due));

    till.tender();
    till.close();
    const double paid = std::round(w.due * 10) / 10;
    const DayReports r = brindle::testing::readDayReports(day, 1, day.today());
    for (const QString& fault : r.footerFaults + r.exportFaults)
        ADD_FAILURE() << fault.toStdString();
    for (const brindle::testing::ReportFigures& f : r.figures) {
        const std::string who = f.report.toStdString();
        if (f.money.cash) {
            EXPECT_EQ(*f.money.cash, c(paid)) << who << ": cash";
        }
        if (f.money.cashOuts) {
            EXPECT_EQ(*f.money.cashOuts, c(w.cashOuts)) << who << ": cash-outs";
        }
        if (f.money.totalBanking) {
            EXPECT_EQ(*f.money.totalBanking, c(paid) - c(w.cashOuts)) << who << ": total banking";
        }
        if (f.money.sales) {
            EXPECT_EQ(*f.money.sales, c(w.due)) << who << ": sales";
        }
        if (f.money.goods) {
            EXPECT_EQ(*f.money.goods, c(w.due) - c(w.cashOuts)) << who << ": goods";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EndOfDay, CounterMoney, ::testing::ValuesIn(kDays),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace counter_money_test
