// The two coupon sales reports: every payment record with a coupon and a
// redemption, and one customer's dockets paid with coupons, each docket
// with its lines and the total.
#include "day_fixture.h"

#include "data/catalogue/Catalogue.h"
#include "data/sql/Connection.h"
#include "endofday/CouponReports.h"
#include "endofday/ReportFrame.h"
#include "endofday/forms/ReportLookupBoxes.h"
#include "endofday/forms/SalesTypeDialogs.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace coupon_reports_test {

// Seeds dockets, their lines, coupon payments and a customer, then checks the two coupon reports
// as data, as laid out pages and through the dialog. readCouponReport takes a period and an
// optional customer: without one it lists payment records, with one it lists that customer's
// dockets whose sale type includes a coupon. layOutCouponReport turns the result into pages. Each
// test calls couponMonth first, and the expected totals are sums of the line amounts written
// there. The dialog tests then cover the preview and the choice of customer.
void couponDocket(TestDay& day, double slip, const QDate& date, const char* type, const char* cliCode)
{
    day.insert("CshSales.dbf", {{"COYCODE", 1},
                                {"SLIPNO", slip},
                                {"SLIPCOY", QStringLiteral("%1-1").arg(slip)},
                                {"SLIPDATE", date},
                                {"SALETYPE", type},
                                {"CLICODE", cliCode}});
}

// Company and receipt number are passed as text, which lets a test store a number such as X12 that
// belongs to no docket. The coupon amount decides whether a record is listed; the redemption does
// not.
void couponPayment(TestDay& day, const char* coy, const char* receiptNo, const QDate& date, double coupon,
                   double redemption)
{
    day.insert("Receipt.dbf", {{"COYCODE", coy}, {"RECEIPTNO", receiptNo}, {"RECDATE", date}, {"COUPON", coupon},
                               {"REDEMPTION", redemption}});
}

// The code doubles as the description. SALEDATE is fixed and does not follow the docket's date, so
// the period tests rest on the dates of the dockets and payments.
void couponLine(TestDay& day, int slip, const char* code, double net)
{
    day.insert("SalesDet.dbf", {{"COYCODE", 1}, {"SLIPNO", slip}, {"SLIPCOY", pos::docketKey(slip, 1)},
                                {"MATCODE", code}, {"SALEDESC", code}, {"NETPRICE", net},
                                {"SALEDATE", QDate(2024, 3, 1)}});
}

// The dates are set around a 30-day period: 801 lies 40 days back and drops out when a from date
// is given, while 802 and 803 stay in. The line amounts are what the totals add up: 5 for 801,
// 7.50 + 2.50 for 802 and 4 for 803.
void couponMonth(TestDay& day)
{
    const QDate d = day.today();
    // The customer table is created from the catalogue's schema before the first customer is
    // inserted.
    data::createCatalogueTable(day.dataDir, *data::schema::findTable("Clients.DBF"), false);
    day.insert("Clients.DBF", {{"COYCODE", "1"}, {"CLICODE", "JONES"}, {"LNAME", "Jones"}, {"FULLNAME", "Bo Jones"}});
    couponDocket(day, 801, d.addDays(-40), "Coupon", "JONES");
    couponDocket(day, 802, d.addDays(-3), "Cash/Coupon", "JONES");
    couponDocket(day, 803, d.addDays(-2), "EFTPOS/Coupon", "JONES");
    couponDocket(day, 804, d.addDays(-2), "CASH", "JONES");             // no coupon
    couponDocket(day, 805, d.addDays(-1), "Coupon", "SMITH");           // another customer
    couponDocket(day, 806, d.addDays(2), "Coupon", "JONES");            // after the up-to date
    couponLine(day, 801, "A1", 5);
    couponLine(day, 802, "B1", 7.5);
    couponLine(day, 802, "B2", 2.5);
    couponLine(day, 803, "C1", 4);
    // A large amount on a docket that must not be listed, so that counting it by mistake would
    // show clearly in the total.
    couponLine(day, 805, "E1", 100);
    // The payment-method screen redeems no loyalty points (REDEMPTION 0);
    // older rows may carry some.
    couponPayment(day, "1", "801", d.addDays(-40), 5, 0);
    couponPayment(day, "1", "802", d.addDays(-3), 10, 0);
    // The redemption of 1.50 must not reach the total, which takes 4 for this docket.
    couponPayment(day, "1", "803", d.addDays(-2), 4, 1.5);
    couponPayment(day, "1", "805", d.addDays(-1), 0, 3);         // no coupon: not listed
    couponPayment(day, "1", "X12", d.addDays(-1), 2, 0);         // not a docket number
    couponPayment(day, "2", "802", d.addDays(-1), 9, 9);         // another company
}

TEST(CouponReports, EveryPaymentRecordWithACoupon)
{
    TestDay day;
    couponMonth(day);
    data::sql::Connection db(day.dataDir);
    // Each case gives a start date or none, the numbers expected in order, the total and the
    // heading, whose wording changes with the start date.
    struct Case {
        const char* name;
        std::optional<QDate> from;
        QStringList numbers;
        double total;
        QString heading;
    } cases[] = {
        {"up to", std::nullopt, {"801", "802", "803", "X12"}, 19, "Sales up to : " + reportShortDateText(day.today())},
        {"period", day.today().addDays(-30), {"802", "803", "X12"}, 14,
         "Sales from : " + reportShortDateText(day.today().addDays(-30)) + " up to " + reportShortDateText(day.today())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty third field means no single customer, so the payment records are listed
        // whoever bought.
        const CouponReportData d = readCouponReport(db, day.dataDir, 1, {c.from, day.today(), {}});
        QStringList numbers;
        for (const CouponDocket& k : d.dockets)
            numbers << k.number;
        EXPECT_EQ(numbers, c.numbers);
        // X12 is listed but adds nothing, although its coupon is 2.00, because it has no lines. Up
        // to today the total is 5 + 10 + 4 = 19, and from 30 days back it is 10 + 4 = 14.
        EXPECT_DOUBLE_EQ(d.total, c.total);
        EXPECT_EQ(d.dockets.back().saleType, "");   // X12: blank, no lines
        EXPECT_TRUE(d.dockets.back().lines.empty());
        const report::PageList pages = layOutCouponReport(d);
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(pages.title, "Coupons");
        const QStringList texts = pages.allTexts();
        EXPECT_TRUE(texts.contains("Coupon sales report for  Corner Shop"));
        EXPECT_TRUE(texts.contains(c.heading)) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains("Cash/Coupon"));
        EXPECT_TRUE(texts.contains("Total coupon sales :"));
        EXPECT_TRUE(texts.contains(reportAmount(c.total)));
        EXPECT_TRUE(texts.contains("EFTPOS/Coupon"));
        // 805 has a coupon sale type, but its payment carries a coupon amount of 0, so it stays
        // out.
        EXPECT_FALSE(texts.contains("805"));
    }
}

TEST(CouponReports, OneCustomersDocketsPaidWithCoupons)
{
    TestDay day;
    couponMonth(day);
    data::sql::Connection db(day.dataDir);
    // Of the JONES dockets, 801 is too old for this period, 804 was paid in cash and 806 lies
    // after the end date. That leaves 802 and 803.
    const CouponReportData d =
        readCouponReport(db, day.dataDir, 1, {day.today().addDays(-30), day.today(), QStringLiteral("JONES")});
    EXPECT_EQ(d.customerName, "Bo Jones");
    ASSERT_EQ(d.dockets.size(), 2u);
    EXPECT_EQ(d.dockets[0].number, "802");
    EXPECT_EQ(d.dockets[0].saleType, "Cash/Coupon");
    EXPECT_EQ(d.dockets[1].number, "803");
    EXPECT_EQ(d.dockets[1].saleType, "EFTPOS/Coupon");
    EXPECT_DOUBLE_EQ(d.total, 14);
    const report::PageList pages = layOutCouponReport(d);
    // Two lines of 802 and one of 803.
    EXPECT_EQ(pages.bandCount("docketLine"), 3);
    EXPECT_TRUE(pages.allTexts().contains("Sales to :  Bo Jones.  From : "
                                          + reportShortDateText(day.today().addDays(-30)) + " up to "
                                          + reportShortDateText(day.today())));

    // Without a from date 801 joins in and brings the total from 14 to 19. X12 does not appear
    // here, since no docket links it to a customer.
    const CouponReportData all = readCouponReport(db, day.dataDir, 1, {std::nullopt, day.today(), "JONES"});
    EXPECT_EQ(all.dockets.size(), 3u);
    EXPECT_DOUBLE_EQ(all.total, 19);

    // An unknown customer: no name, nothing matches, nothing prints.
    const CouponReportData none = readCouponReport(db, day.dataDir, 1, {std::nullopt, day.today(), "NOBODY"});
    EXPECT_EQ(none.customerName, "");
    EXPECT_TRUE(none.dockets.empty());
    EXPECT_EQ(layOutCouponReport(none).pageCount(), 0);
}

// Through the dialog, without Invoices.dbf in the data folder: "Select from
// date" is offered, and the customer option previews that customer's
// coupon dockets.
TEST(TCouponSalesForm, OffersTheFromDateAndPreviewsOneCustomer)
{
    TestDay day;
    couponMonth(day);
    TCouponSalesForm form(day.dataDir, 1, 2);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Coupon sales reports for :  Corner Shop");
    QCheckBox* from = qobject_cast<QCheckBox*>(form.control("DateSwitch"));
    // Stops the test here if the control is missing, as the next lines use the pointer.
    ASSERT_NE(from, nullptr);
    EXPECT_TRUE(from->isVisible());
    EXPECT_TRUE(from->isEnabled());
    EXPECT_FALSE(form.customerBox->isVisible());
    // The customer box stays hidden until this option is ticked.
    form.CheckBox2->setChecked(true);
    EXPECT_TRUE(form.customerBox->isVisible());
    form.customer->setCode("JONES");
    QStringList previewed;
    // The hook keeps the texts and closes the preview. It refers to the local previewed and is set
    // on the class, so it is cleared again after the click.
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        previewed = preview.pages().allTexts();
        preview.close();
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    ReportDialog::setPreviewWait({});
    EXPECT_TRUE(previewed.contains("EFTPOS/Coupon"));
    // 19.00 includes the 40-day-old docket 801, which shows that no from date applies while its
    // switch is left alone.
    EXPECT_TRUE(previewed.contains("19.00"));
    EXPECT_FALSE(previewed.contains("805"));
}

// Turning the customer option on puts the current customer in the code box;
// the box names the customer or says it is not there; the last-name search
// moves to the first of the company's customers whose last name holds the
// text in any letter case.
TEST(TCouponSalesForm, FillsSearchesAndNamesTheCustomer)
{
    TestDay day;
    couponMonth(day);
    day.insert("Clients.DBF", {{"COYCODE", "1"}, {"CLICODE", "ADAMS"}, {"CLIENTCOY", "ADAMS-1"}, {"LNAME", "Adams"},
                               {"FULLNAME", "Ann Adams"}});
    // A customer of company 2, there to prove that neither the code box nor the last-name search
    // reaches into another company.
    day.insert("Clients.DBF", {{"COYCODE", "2"}, {"CLICODE", "AARON"}, {"CLIENTCOY", "AARON-2"}, {"LNAME", "Aaron"},
                               {"FULLNAME", "Al Aaron"}});
    // The last name is longer than the code, so searching for "smith" has to match part of a name.
    day.insert("Clients.DBF", {{"COYCODE", "1"}, {"CLICODE", "SMITH"}, {"CLIENTCOY", "SMITH-1"},
                               {"LNAME", "Smithers"}, {"FULLNAME", "Sam Smithers"}});
    TCouponSalesForm form(day.dataDir, 1, 2);
    form.show();
    // No customer is filled in until the option is ticked.
    EXPECT_EQ(form.customer->code(), "");
    form.CheckBox2->setChecked(true);
    // The customers go in CLIENTCOY order; JONES's row was written without
    // that key, so it comes first.
    EXPECT_EQ(form.customer->code(), "JONES");
    EXPECT_EQ(form.customer->label()->text(), "Bo Jones");
    form.customer->setCode("SMITH");
    EXPECT_EQ(form.customer->label()->text(), "Sam Smithers");
    form.customer->setCode("AARON");   // another company's
    EXPECT_EQ(form.customer->label()->text(), "Could not find this client code.");
    ASSERT_NE(form.customer->searchEdit(), nullptr);
    // Capitals find Adams, and small letters find Smithers below, so letter case does not matter
    // in either direction.
    form.customer->searchEdit()->setText("ADA");
    EXPECT_EQ(form.customer->code(), "ADAMS");
    form.customer->searchEdit()->setText("smith");
    EXPECT_EQ(form.customer->code(), "SMITH");
    // Only company 2 has an Aaron, so the search finds nothing and the box keeps the customer
    // chosen before, SMITH, instead of being emptied.
    form.customer->searchEdit()->setText("aaron");
    EXPECT_EQ(form.customer->code(), "SMITH");
}

} // namespace coupon_reports_test
