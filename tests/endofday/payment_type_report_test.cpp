// The payment type summary: one day or a range over dockets of every sale
// type the summary takes apart, with the figures on the 80 mm page.
#include "day_fixture.h"

#include "data/sql/Connection.h"
#include "endofday/PaymentTypeReport.h"
#include "endofday/ReportFrame.h"
#include "endofday/forms/SalesTypeDialogs.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace payment_type_report_test {

void typedDocket(TestDay& day, int coy, double slip, const QDate& date, const char* type, double tendered,
                 double cashIn = 0, double change = 0, double cashOut = 0, double netAmt = 0, const char* cashier = "101")
{
    day.insert("CshSales.dbf", {{"COYCODE", coy},
                                {"SLIPNO", slip},
                                {"SLIPCOY", QStringLiteral("%1-%2").arg(slip).arg(coy)},
                                {"SLIPDATE", date},
                                {"SALETYPE", type},
                                {"CASHIER", cashier},
                                {"NETAMT", netAmt},
                                {"TENDERED", tendered},
                                {"CASHIN", cashIn},
                                {"CHANGE", change},
                                {"CASHOUT", cashOut}});
}

// The 15th holds a docket of each kind of payment, written by the counter
// and the payment-method screen; the 12th a cash sale and a coupon; company
// 2 sells on the 15th too.  No screen takes travellers cheques: that docket
// is shaped by hand.
void summaryWeek(TestDay& day)
{
    namespace Tender = brindle::pos::TenderCode;
    day.clock.setNow(day.clock.now().addDays(-3));
    const uint32_t before = day.openFloat(1, "101", 150);
    day.counterSale(1, before, Tender::Cash, 100, {.cash = 100});
    day.payMethod(1, before, 7, "COUPON", 7);
    day.clock.setNow(day.clock.now().addDays(3));
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, Tender::Cash, 17.50, {.cash = 20});                                   // 2.50 change
    day.counterSale(1, till, Tender::CashEftpos, 50, {.cash = 20, .eftpos = 40, .cashOut = 10});   // 40 by card
    day.counterSale(1, till, Tender::Eftpos, 30, {.eftpos = 30});
    day.counterSale(1, till, Tender::CreditCard, 40, {.eftpos = 40});
    day.chequeSale(1, 15);
    typedDocket(day, 1, 90, day.today(), "Travelers cheque", 25);
    day.payMethod(1, till, 20, "EFTCOUPON", 5, 15);
    day.payMethod(1, till, 12, "MANEFTCC", 12);
    day.payOut(1, 8, "Milk");
    const uint32_t other = day.openFloat(2, "101", 80);
    day.counterSale(2, other, Tender::Cash, 999, {.cash = 999});
    day.payMethod(2, other, 50, "COUPON", 50);
}

struct SummaryCase {
    const char* name;
    int fromDays, toDays;   // from today
    bool range;
    // cash tendered, cheques, travellers, cash out, change, total cash,
    // coupons, offline, EFTPOS, credit card, total banking, pay-outs
    double figures[12];
    const char* heading;
};

TEST(PaymentSummary, FiguresForOneDayARangeAndADayWithoutSales)
{
    // Cash 20 + 20; 40 + 30 + 15 by EFTPOS; the cash stays less cash out,
    // change and the pay-out; everything banked adds the cards, offline
    // included.
    const SummaryCase cases[] = {
        {"one day", 0, 0, false, {40, 15, 25, 10, 2.5, 59.5, 5, 12, 85, 40, 196.5, 8},
         "Cash sales on : 15 March 2024"},
        {"range", -7, 0, true, {140, 15, 25, 10, 2.5, 159.5, 12, 12, 85, 40, 296.5, 8},
         "Cash sales between : 8 March 2024  and  15 March 2024"},
        {"no sales", -1, -1, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Cash sales on : 14 March 2024"},
    };
    const char* names[] = {"dCashin", "dCheques", "dTravChq", "dCashOut", "dChange", "dTotCash",
                           "dCouponAmt", "dOffline", "dTotEFTPOS", "dTotCrCard", "dTotBanking", "payOuts"};
    TestDay day;
    summaryWeek(day);
    data::sql::Connection db(day.dataDir);
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QDate from = day.today().addDays(c.fromDays), to = day.today().addDays(c.toDays);
        const PaymentPeriod p = c.range ? PaymentPeriod::between(from, to) : PaymentPeriod::oneDay(from);
        const PaymentSummaryData s = readPaymentSummary(db, day.dataDir, 1, p);
        const double got[] = {s.dCashin, s.dCheques, s.dTravChq, s.dCashOut, s.dChange, s.dTotCash(),
                              s.dCouponAmt, s.dOffline, s.dTotEFTPOS, s.dTotCrCard, s.dTotBanking(), s.payOuts};
        const report::PageList pages = layOutPaymentSummary(s);
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(pages.setup.widthMm, 80);
        EXPECT_TRUE(pages.allTexts().contains("Payment types summary for :  Corner Shop"));
        // The heading wraps on the narrow page.
        EXPECT_EQ(pages.pages[0].texts("period").join(' '), c.heading);
        for (int i = 0; i < 12; ++i) {
            EXPECT_DOUBLE_EQ(got[i], c.figures[i]) << names[i];
            const report::PlacedItem* item = pages.pages[0].find(names[i]);
            ASSERT_NE(item, nullptr) << names[i];
            EXPECT_EQ(item->text, reportAmount(c.figures[i])) << names[i];
        }
    }
}

// A range whose first day is after its last counts nothing.
TEST(PaymentSummary, ARangeTheWrongWayRoundCountsNothing)
{
    TestDay day;
    summaryWeek(day);
    data::sql::Connection db(day.dataDir);
    const PaymentSummaryData s =
        readPaymentSummary(db, day.dataDir, 1, PaymentPeriod::between(day.today(), day.today().addDays(-7)));
    EXPECT_DOUBLE_EQ(s.dTotBanking(), 0);
    EXPECT_DOUBLE_EQ(s.dCouponAmt, 0);
}

// Two cashiers' floats, the second logged on the day before and selling
// on into the 15th, and a docket of each section, written by the counter
// and the payment-method screen.
void detailWeek(TestDay& day)
{
    namespace Tender = brindle::pos::TenderCode;
    day.clock.setNow(day.clock.now().addDays(-1));
    const uint32_t second = day.openFloat(1, "102", 80, "lane-2");
    day.counterSale(1, second, Tender::CashEftpos, 50, {.cash = 20, .eftpos = 40, .cashOut = 10}, "102");
    day.clock.setNow(day.clock.now().addDays(1));
    const uint32_t first = day.openFloat(1, "101", 100, "lane-1");
    day.counterSale(1, first, Tender::Cash, 17.50, {.cash = 20});
    day.counterSale(1, first, Tender::Cash, -8, {.cash = 8});
    day.chequeSale(1, 15);
    day.counterSale(1, second, Tender::Eftpos, 20, {.eftpos = 30, .cashOut = 10}, "102");
    day.payMethod(1, first, 9.50, "COUPON", 10);
    day.counterSale(1, first, Tender::CreditCard, 25, {.eftpos = 25});
    day.payOut(1, 8, "Milk");
    const uint32_t other = day.openFloat(2, "101", 80);
    day.counterSale(2, other, Tender::Cash, 999, {.cash = 999});
}

TEST(PaymentDetail, FloatsSectionsAndClosingBlock)
{
    TestDay day;
    detailWeek(day);
    data::sql::Connection db(day.dataDir);
    const PaymentDetailData d =
        readPaymentDetail(db, day.dataDir, 1, PaymentPeriod::between(day.today().addDays(-7), day.today()));
    // In date order: 102 on the 14th, 101 and 102 (its logon gone on past
    // midnight, in a row of the 15th) on the 15th; each run's own sums.
    ASSERT_EQ(d.floats.size(), 3u);
    ASSERT_EQ(d.floatBalances.size(), 3u);
    EXPECT_EQ(d.floatBalances[0].cashier, "102");
    EXPECT_DOUBLE_EQ(d.floatBalances[0].inTill, 10);    // 20 cash, 10 cash out
    EXPECT_EQ(d.floatBalances[1].cashier, "101");
    EXPECT_DOUBLE_EQ(d.floatBalances[1].cashFloat, 100);
    EXPECT_DOUBLE_EQ(d.floatBalances[1].inTill, 9);     // 20 - 8, 2.50 and 0.50 change
    EXPECT_EQ(d.floatBalances[2].cashier, "102");
    EXPECT_DOUBLE_EQ(d.floatBalances[2].cashFloat, 80);
    EXPECT_DOUBLE_EQ(d.floatBalances[2].inTill, -10);   // 10 cash out

    // Every docket that moved cash, at its part of the drawer.
    const PaymentDetailSection* cash = d.section(PaymentSectionKind::Cash);
    ASSERT_NE(cash, nullptr);
    ASSERT_EQ(cash->rows.size(), 5u);
    EXPECT_DOUBLE_EQ(cash->rows[0].net, 10);            // the cash and EFTPOS docket with cash out
    EXPECT_DOUBLE_EQ(cash->refunds, 8);
    EXPECT_DOUBLE_EQ(*cash->net, 9);                    // 10 + 17.50 - 8 - 10 - 0.50, as the float rows
    const PaymentDetailSection* payOuts = d.section(PaymentSectionKind::PayOuts);
    ASSERT_NE(payOuts, nullptr);
    EXPECT_DOUBLE_EQ(*payOuts->net, -8);
    EXPECT_EQ(d.section(PaymentSectionKind::Travellers), nullptr);
    // The card money of each payment, cash-out included (the drawer paid it).
    const PaymentDetailSection* eftpos = d.section(PaymentSectionKind::Eftpos);
    ASSERT_NE(eftpos, nullptr);
    ASSERT_EQ(eftpos->rows.size(), 2u);
    EXPECT_DOUBLE_EQ(*eftpos->net, 70);
    EXPECT_EQ(eftpos->rows[0].cashier, "102");
    const PaymentDetailSection* cards = d.section(PaymentSectionKind::CreditCards);
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(cards->rows.size(), 1u);
    EXPECT_DOUBLE_EQ(*cards->net, 25);
    const PaymentDetailSection* coupons = d.section(PaymentSectionKind::Coupons);
    ASSERT_NE(coupons, nullptr);
    EXPECT_FALSE(coupons->net.has_value());

    EXPECT_DOUBLE_EQ(d.cashNet, 1);                     // the drawer: 9 less the pay-out
    EXPECT_DOUBLE_EQ(d.cashInclFloats(), 261);
    EXPECT_DOUBLE_EQ(d.totalExclFloat(), 111);          // 1 + 15 + 70 + 25
    EXPECT_DOUBLE_EQ(d.totalInclFloat(), 371);

    const report::PageList pages = layOutPaymentDetail(d);
    EXPECT_EQ(pages.title, "Summary");
    EXPECT_EQ(pages.setup.widthMm, 297);
    EXPECT_EQ(pages.bandCount("floatHeading"), 3);
    EXPECT_EQ(pages.bandCount("floatBalances"), 3);
    EXPECT_EQ(pages.bandCount("cashRow"), 5);
    EXPECT_EQ(pages.bandCount("payOutRow"), 1);
    EXPECT_EQ(pages.bandCount("travellersHeading"), 0);
    EXPECT_EQ(pages.bandCount("creditCardRow"), 1);
    const QStringList texts = pages.allTexts();
    EXPECT_TRUE(texts.contains("Brindle Kestrin sales type report for : Corner Shop"));
    EXPECT_TRUE(texts.contains("Coupons and cash/coupons combined"));
    EXPECT_TRUE(texts.contains("Cash pay outs"));
    EXPECT_TRUE(texts.contains("0.5"));              // the coupon row's change, as a plain number
    const auto amountOf = [&](const char* item) {
        const report::PlacedItem* i = pages.pages.back().find(item);
        return i ? i->text : QString();
    };
    EXPECT_EQ(amountOf("cashInclFloats"), "261.00");
    EXPECT_EQ(amountOf("cashExclFloats"), "1.00");
    EXPECT_EQ(amountOf("totalCheques"), "15.00");
    EXPECT_EQ(amountOf("totalTravellers"), "0.00");
    EXPECT_EQ(amountOf("totalCards"), "95.00");
    EXPECT_EQ(amountOf("totalInclFloat"), "371.00");
    EXPECT_EQ(amountOf("totalExclFloat"), "111.00");
}

TEST(PaymentDetail, AnEmptyDayPrintsHeadingsOnly)
{
    TestDay day;
    detailWeek(day);
    data::sql::Connection db(day.dataDir);
    const PaymentDetailData d = readPaymentDetail(db, day.dataDir, 1, PaymentPeriod::oneDay(day.today().addDays(-5)));
    EXPECT_TRUE(d.floats.empty());
    EXPECT_TRUE(d.sections.empty());
    const report::PageList pages = layOutPaymentDetail(d);
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.bandCount("floatRow"), 0);
    EXPECT_TRUE(pages.allTexts().contains("Cash sales on : 10 March 2024"));
    EXPECT_TRUE(pages.allTexts().contains("Net pay amount"));
    EXPECT_FALSE(pages.allTexts().contains("Cash (incl. current floats) :"));
}

// Through the dialog: "Print summary" previews the 80 mm summary of today,
// otherwise the A4 detail; a range turned on changes the caption and the
// period, and the preview's closing brings back today, one day.
TEST(TSaleTypeSumDia, PreviewsTheSummaryOrTheDetailOfTheChosenDays)
{
    TestDay day;
    summaryWeek(day);
    TSaleTypeSumDia form(day.dataDir, 1, 2);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Cash sales reports.");
    report::PageList seen;
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        seen = preview.pages();
        preview.close();
    });
    form.CheckBox1->setChecked(true);
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    EXPECT_EQ(seen.setup.widthMm, 80);
    EXPECT_EQ(seen.pages.at(0).find("dTotBanking")->text, "196.50");

    qobject_cast<QCheckBox*>(form.control("DateSwitch"))->setChecked(true);
    EXPECT_EQ(form.fromPicker()->date(), day.today().addDays(-7));
    form.CheckBox1->setChecked(false);
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    ReportDialog::setPreviewWait({});
    EXPECT_EQ(seen.title, "Summary");
    EXPECT_EQ(seen.setup.widthMm, 297);
    EXPECT_TRUE(seen.allTexts().contains("Brindle Kestrin sales type report for : Corner Shop"));
    EXPECT_EQ(seen.bandCount("cashRow"), 3);   // both days' dockets that moved cash
    EXPECT_FALSE(qobject_cast<QCheckBox*>(form.control("DateSwitch"))->isChecked());
}

} // namespace payment_type_report_test
