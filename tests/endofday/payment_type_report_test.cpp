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

// The 15th holds a docket of each type; the 12th one cash docket and a
// coupon; company 2 sells on the 15th too.
void summaryWeek(TestDay& day)
{
    const QDate d = day.today();
    typedDocket(day, 1, 1, d, "CASH", 20, 20, 2.5);
    typedDocket(day, 1, 2, d, "Cash", 10, 10);                   // any letter case
    typedDocket(day, 1, 3, d, "Cash/EFTPOS", 50, 20, 0, 10);     // 20.00 cash, 30.00 card
    typedDocket(day, 1, 4, d, "EFTPOS", 30);
    typedDocket(day, 1, 5, d, "CREDITCARD", 40);
    typedDocket(day, 1, 6, d, "Cheque", 15);
    typedDocket(day, 1, 7, d, "Travelers cheque", 25);
    typedDocket(day, 1, 8, d, "cheque", 99);                     // other types match exactly
    typedDocket(day, 1, 9, d.addDays(-3), "CASH", 100, 100);
    typedDocket(day, 2, 10, d, "CASH", 999, 999);
    day.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "3"}, {"RECDATE", d}, {"COUPON", 5.0},
                               {"CC3", 12.0}, {"CC3NAME", "Manual EFT/Credit ca"}});
    day.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "4"}, {"RECDATE", d}, {"CC3", 6.0},
                               {"CC3NAME", "Visa"}});
    day.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "9"}, {"RECDATE", d.addDays(-3)}, {"COUPON", 7.0}});
    day.insert("Receipt.dbf", {{"COYCODE", "2"}, {"RECEIPTNO", "10"}, {"RECDATE", d}, {"COUPON", 50.0}});
    day.insert("SalesDet.dbf", {{"COYCODE", 1}, {"SLIPNO", 11}, {"MATCODE", "EXPENSE"}, {"SALEDESC", "Milk"},
                                {"NETPRICE", 8.0}, {"CASHOUT", 8.0}, {"SALEDATE", d}});
    day.insert("SalesDet.dbf", {{"COYCODE", 1}, {"SLIPNO", 12}, {"MATCODE", "PAYMENT"}, {"NETPRICE", 100.0},
                                {"SALEDATE", d}});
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
    const SummaryCase cases[] = {
        {"one day", 0, 0, false, {50, 15, 25, 10, 2.5, 77.5, 5, 12, 60, 40, 177.5, 8},
         "Cash sales on : 15 March 2024"},
        {"range", -7, 0, true, {150, 15, 25, 10, 2.5, 177.5, 12, 12, 60, 40, 277.5, 8},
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

void floatRow(TestDay& day, const QDate& date, const char* cashier, double cashFloat, double cashIn, double tendered,
              double cashOut, double change, double refunds)
{
    day.insert("JXFloat.dbf", {{"COYCODE", 1}, {"FLOATDATE", date}, {"CASHIER", cashier}, {"CASHFLOAT", cashFloat},
                               {"CASHIN", cashIn}, {"TENDERED", tendered}, {"CASHOUT", cashOut}, {"CHANGE", change},
                               {"TOTREFUNDS", refunds}});
}

// Two cashiers alternating on the float, a docket of each section, a
// refund, card payments with and without a docket.
void detailWeek(TestDay& day)
{
    const QDate d = day.today();
    floatRow(day, d.addDays(-2), "101", 100, 50, 60, 5, 3, 2);
    floatRow(day, d.addDays(-1), "102", 80, 0, 40, 0, 1, 0);
    floatRow(day, d, "101", 100, 0, 20, 0, 0, 4);
    typedDocket(day, 1, 1, d, "CASH", 20, 20, 2.5, 0, 17.5);
    typedDocket(day, 1, 2, d.addDays(-1), "Cash/EFTPOS", 50, 20, 0, 10, 40, "102");
    typedDocket(day, 1, 3, d, "Refund", 8, 8, 0, 0, -8);
    typedDocket(day, 1, 4, d, "Cheque", 15, 0, 0, 0, 15);
    typedDocket(day, 1, 5, d, "EFTPOS", 30, 0, 0, 10, 20, "102");
    typedDocket(day, 1, 6, d, "Coupon", 10, 0, 0.5, 0, 9.5);
    typedDocket(day, 1, 7, d, "CREDITCARD", 25, 0, 0, 0, 25);
    typedDocket(day, 2, 8, d, "CASH", 999, 999, 0, 0, 999);
    day.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "7"}, {"RECDATE", d}, {"CC1", 25.0}});
    day.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "99"}, {"RECDATE", d}, {"CC1", 12.0}, {"CASHOUT", 2.0}});
    day.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "A1"}, {"RECDATE", d}, {"CC1", 5.0}});
}

TEST(PaymentDetail, FloatsSectionsAndClosingBlock)
{
    TestDay day;
    detailWeek(day);
    data::sql::Connection db(day.dataDir);
    const PaymentDetailData d =
        readPaymentDetail(db, day.dataDir, 1, PaymentPeriod::between(day.today().addDays(-7), day.today()));
    ASSERT_EQ(d.floats.size(), 3u);
    ASSERT_EQ(d.floatBalances.size(), 3u);   // one per cashier run, never restarted
    EXPECT_DOUBLE_EQ(d.floatBalances[0].net(), 50);
    EXPECT_DOUBLE_EQ(d.floatBalances[1].cashFloat, 180);
    EXPECT_DOUBLE_EQ(d.floatBalances[1].net(), 89);
    EXPECT_DOUBLE_EQ(d.floatBalances[2].cashFloat, 280);
    EXPECT_DOUBLE_EQ(d.floatBalances[2].net(), 105);

    const PaymentDetailSection* cash = d.section(PaymentSectionKind::Cash);
    ASSERT_NE(cash, nullptr);
    ASSERT_EQ(cash->rows.size(), 3u);
    EXPECT_EQ(cash->rows[0].number, "2");            // date order; Cash/EFTPOS is a cash docket
    EXPECT_DOUBLE_EQ(cash->rows[0].net, 10);
    const auto refundRow = std::find_if(cash->rows.begin(), cash->rows.end(), [](auto& r) { return r.number == "3"; });
    ASSERT_NE(refundRow, cash->rows.end());
    EXPECT_DOUBLE_EQ(refundRow->refund, 8);
    EXPECT_DOUBLE_EQ(refundRow->net, 0);             // its own refund only
    EXPECT_DOUBLE_EQ(cash->refunds, 8);
    EXPECT_DOUBLE_EQ(*cash->net, 27.5);              // 48 - (10 + 2.50 + 8)
    EXPECT_EQ(d.section(PaymentSectionKind::Travellers), nullptr);
    const PaymentDetailSection* eftpos = d.section(PaymentSectionKind::Eftpos);
    ASSERT_NE(eftpos, nullptr);
    ASSERT_EQ(eftpos->rows.size(), 1u);              // "EFTPOS" only
    EXPECT_DOUBLE_EQ(*eftpos->net, 40);
    const PaymentDetailSection* cards = d.section(PaymentSectionKind::CreditCards);
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(cards->rows.size(), 3u);
    QStringList cashiers;
    for (const PaymentDetailRow& r : cards->rows)
        cashiers << r.number + "=" + r.cashier;
    cashiers.sort();
    EXPECT_EQ(cashiers, QStringList({"7=101", "99=", "A1="}));
    EXPECT_DOUBLE_EQ(*cards->net, 40);
    const PaymentDetailSection* coupons = d.section(PaymentSectionKind::Coupons);
    ASSERT_NE(coupons, nullptr);
    EXPECT_FALSE(coupons->net.has_value());

    EXPECT_DOUBLE_EQ(d.dTotRefunds, 8);
    EXPECT_DOUBLE_EQ(d.cashInclFloats(), 385);
    EXPECT_DOUBLE_EQ(d.totalExclFloat(), 114.5);     // 27.50 + 15 - 8 + 40 + 40
    EXPECT_DOUBLE_EQ(d.totalInclFloat(), 394.5);

    const report::PageList pages = layOutPaymentDetail(d);
    EXPECT_EQ(pages.title, "Summary");
    EXPECT_EQ(pages.setup.widthMm, 297);
    EXPECT_EQ(pages.bandCount("floatHeading"), 3);
    EXPECT_EQ(pages.bandCount("floatBalances"), 3);
    EXPECT_EQ(pages.bandCount("cashRow"), 3);
    EXPECT_EQ(pages.bandCount("travellersHeading"), 0);
    EXPECT_EQ(pages.bandCount("creditCardRow"), 3);
    const QStringList texts = pages.allTexts();
    EXPECT_TRUE(texts.contains("Brindle Kestrin sales type report for : Corner Shop"));
    EXPECT_TRUE(texts.contains("Coupons and cash/coupons combined"));
    EXPECT_TRUE(texts.contains("0.5"));              // the coupon row's change, as a plain number
    const auto amountOf = [&](const char* item) {
        const report::PlacedItem* i = pages.pages.back().find(item);
        return i ? i->text : QString();
    };
    EXPECT_EQ(amountOf("cashInclFloats"), "385.00");
    EXPECT_EQ(amountOf("cashExclFloats"), "27.50");
    EXPECT_EQ(amountOf("totalCheques"), "15.00");
    EXPECT_EQ(amountOf("totalTravellers"), "0.00");
    EXPECT_EQ(amountOf("totalCards"), "80.00");
    EXPECT_EQ(amountOf("totalInclFloat"), "394.50");
    EXPECT_EQ(amountOf("totalExclFloat"), "114.50");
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
    EXPECT_EQ(seen.pages.at(0).find("dTotBanking")->text, "177.50");

    qobject_cast<QCheckBox*>(form.control("DateSwitch"))->setChecked(true);
    EXPECT_EQ(form.fromPicker()->date(), day.today().addDays(-7));
    form.CheckBox1->setChecked(false);
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    ReportDialog::setPreviewWait({});
    EXPECT_EQ(seen.title, "Summary");
    EXPECT_EQ(seen.setup.widthMm, 297);
    EXPECT_TRUE(seen.allTexts().contains("Brindle Kestrin sales type report for : Corner Shop"));
    EXPECT_EQ(seen.bandCount("cashRow"), 4);   // both days' cash dockets
    EXPECT_FALSE(qobject_cast<QCheckBox*>(form.control("DateSwitch"))->isChecked());
}

} // namespace payment_type_report_test
