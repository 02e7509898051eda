// The end-of-day audit: its sections, footers and summary worked out from a
// day the counter and the payment-method screen wrote, seen on the report's
// display list, saved as text and CSV, and printed on the report printer
// (the fake one, and a private CUPS queue with the page size checked).
#include "day_fixture.h"
#include "report_pdf.h"
#include "roll_cups.h"

#include "data/sql/Connection.h"
#include "endofday/Amounts.h"
#include "endofday/AuditReport.h"
#include "report/ReportExport.h"
#include "report/ReportPrint.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;
namespace Tender = brindle::pos::TenderCode;

namespace {

struct AuditDay {
    AuditDay()
    {
        lane1 = day.openFloat(1, "101", 150);
        lane2 = day.openFloat(1, "102", 100);
        lane3 = day.openFloat(1, "101", 50);   // cashier 101 again, on another lane
        cash = day.counterSale(1, lane1, Tender::Cash, 42.50, {.cash = 50});
        refund = day.counterSale(1, lane2, Tender::Cash, -12.36, {.cash = 12.40});
        eftpos = day.counterSale(1, lane1, Tender::Eftpos, 25, {.eftpos = 65, .cashOut = 40});
        day.payMethod(1, lane2, 20, "EFTCOUPON", 5, 15);
        day.payMethod(1, lane1, 33.50, "MANEFTCC", 33.50);
        card1 = day.counterSale(1, lane1, Tender::CreditCard, 30, {.eftpos = 30});
        day.counterSale(1, lane2, Tender::CreditCard, 20, {.eftpos = 20});
        coupon = day.payMethod(1, lane1, 7.50, "COUPON", 10);
        payout = day.payOut(1, 20, "Milk");
        // Company 2 numbers its dockets from 1 too: a coupon docket with a
        // number company 1 also uses.
        const uint32_t other = day.openFloat(2, "101", 80);
        day.payMethod(2, other, 3, "COUPON", 3);
        day.payMethod(2, other, 4, "COUPON", 4);
        day.payMethod(2, other, 5, "COUPON", 5);
        day.payMethod(2, other, 6, "COUPON", 6);
        day.payMethod(2, other, 7, "COUPON", 7);
        day.payMethod(2, other, 8, "COUPON", 8);
        day.payMethod(2, other, 9, "COUPON", 9);
        day.payMethod(2, other, 10, "COUPON", 10);
        day.payMethod(2, other, 11, "COUPON", 11);
        data::sql::Connection db(day.dataDir);
        audit = readAudit(db, day.dataDir, 1, day.today());
    }

    TestDay day;
    uint32_t lane1 = 0, lane2 = 0, lane3 = 0;
    double cash = 0, refund = 0, eftpos = 0, card1 = 0, coupon = 0, payout = 0;
    AuditData audit;
};

const AuditRow* rowOf(const AuditSectionData* s, double slip)
{
    if (!s)
        return nullptr;
    for (const AuditRow& r : s->rows)
        if (r.slipNo == pos::docketNumberText(slip))
            return &r;
    return nullptr;
}

} // namespace

TEST(AuditReport, SectionsRowsAndFooters)
{
    AuditDay d;
    const AuditData& a = d.audit;
    EXPECT_EQ(a.busName, "Corner Shop");
    // The cash docket: 50.00 tendered, 7.50 change, total 42.50.
    const AuditRow* cash = rowOf(a.section(AuditSection::Cash), d.cash);
    ASSERT_NE(cash, nullptr);
    EXPECT_DOUBLE_EQ(cash->refund, 0);
    EXPECT_DOUBLE_EQ(cash->payAmount, 42.50);
    const AuditRow* refund = rowOf(a.section(AuditSection::Cash), d.refund);
    ASSERT_NE(refund, nullptr);
    EXPECT_DOUBLE_EQ(refund->refund, 12.36);
    EXPECT_DOUBLE_EQ(refund->payAmount, -12.40);
    // Every docket that moved drawer cash: the EFTPOS cash-out and the
    // change given on the coupon docket are listed with the cash.
    EXPECT_DOUBLE_EQ(a.summary.dTotCash, 42.50 - 12.40 - 40 - 2.50);
    EXPECT_DOUBLE_EQ(a.section(AuditSection::Cash)->cashOut, 40);
    // The pay-out line, with its docket's cashier.
    const AuditRow* payout = rowOf(a.section(AuditSection::PayOuts), d.payout);
    ASSERT_NE(payout, nullptr);
    EXPECT_DOUBLE_EQ(payout->cashOut, 20);
    EXPECT_EQ(payout->cashier, "101");
    EXPECT_DOUBLE_EQ(a.summary.dPayOut, 20);
    // EFTPOS: the sale with cash-out and the EFTPOS/coupon docket.
    const AuditSectionData* eft = a.section(AuditSection::Eftpos);
    ASSERT_NE(eft, nullptr);
    EXPECT_EQ(eft->rows.size(), 2u);
    EXPECT_DOUBLE_EQ(a.summary.eftposNet, 65 + 20);
    EXPECT_DOUBLE_EQ(a.summary.eftposCoupons, 5);
    EXPECT_EQ(a.section(AuditSection::Cheques), nullptr);
    EXPECT_EQ(a.section(AuditSection::Mobile), nullptr);
    // Coupons: company 1's docket once, though company 2 has a docket of
    // the same number.
    ASSERT_EQ(a.coupons.size(), 2u);   // the EFTPOS/coupon and the coupon docket
    EXPECT_EQ(a.coupons[1].receiptNo, pos::docketNumberText(d.coupon));
    EXPECT_DOUBLE_EQ(a.couponTotal, 15);
}

TEST(AuditReport, FloatsByCashierWithRunningBalances)
{
    AuditDay d;
    const AuditData& a = d.audit;
    ASSERT_EQ(a.floats.size(), 3u);
    EXPECT_EQ(a.floats[0].cashier, "101");
    EXPECT_EQ(a.floats[1].cashier, "101");
    EXPECT_EQ(a.floats[2].cashier, "102");
    ASSERT_EQ(a.floatFooters.size(), 2u);
    EXPECT_DOUBLE_EQ(a.floatFooters[0].cashFloat, 200);
    // Each footer holds its own cashier's rows (it ran on over every
    // cashier before, so it was not the sum of the rows above it).
    EXPECT_DOUBLE_EQ(a.floatFooters[1].cashFloat, 100);
    EXPECT_DOUBLE_EQ(a.summary.floats, 300);
    EXPECT_DOUBLE_EQ(a.floatFooters[1].tendered, a.floats[2].tendered);
    EXPECT_DOUBLE_EQ(a.floatFooters[0].tendered, a.floats[0].tendered + a.floats[1].tendered);
}

TEST(AuditReport, EachCreditCardRowEntersTotalEftposOnce)
{
    AuditDay d;
    const AuditSummary& m = d.audit.summary;
    // EFTPOS net less its coupons, the offline cards, each card row once.
    EXPECT_DOUBLE_EQ(m.dTotCC, 33.50 + 30 + 20);
    EXPECT_DOUBLE_EQ(m.dTotEFT, (85 - 5) + 33.50 + 30 + 20);
}

TEST(AuditReport, DisplayListShowsTheSectionsOnceAndTheSummary)
{
    AuditDay d;
    const report::PageList pages = layOutAudit(d.audit);
    ASSERT_GE(pages.pageCount(), 1);
    EXPECT_DOUBLE_EQ(pages.setup.widthMm, 297);
    EXPECT_DOUBLE_EQ(pages.setup.heightMm, 210);
    for (double m : {pages.setup.leftMm, pages.setup.topMm, pages.setup.rightMm, pages.setup.bottomMm})
        EXPECT_DOUBLE_EQ(m, 10);
    const QStringList texts = pages.allTexts();
    // Two company rows in the control table: each section still prints once.
    QStringList order;
    for (const QString& h : {AuditText::FloatHeading, AuditText::CashHeading, AuditText::PayOutHeading,
                             AuditText::EftposHeading, AuditText::OfflineHeading, AuditText::CouponHeading,
                             AuditText::CreditCardHeading}) {
        EXPECT_EQ(texts.count(h), 1) << h.toStdString();
        order << QString::number(texts.indexOf(h));
    }
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1].toInt(), order[i].toInt()) << i;
    EXPECT_FALSE(texts.contains(AuditText::ChequeHeading));
    EXPECT_FALSE(texts.contains(AuditText::MobileHeading));
    EXPECT_EQ(texts.count(AuditText::FloatFooter), 2);
    EXPECT_EQ(pages.bandCount("floatFooter"), 2);
    EXPECT_TRUE(texts.contains(AuditText::Title + "Corner Shop"));
    const report::Page& last = pages.pages.back();
    const AuditSummary& m = d.audit.summary;
    const auto shown = [&](const char* name) { return last.texts(QString::fromLatin1(name)).join(' '); };
    EXPECT_EQ(shown("cashInclFloats"), amounts::text(m.cashInclFloats()));
    EXPECT_EQ(shown("cashMinusFloats"), amounts::text(m.cashMinusFloats()));
    EXPECT_EQ(shown("totalCheques"), "0.00");
    EXPECT_EQ(shown("totalEftpos"), amounts::text(m.dTotEFT));
    EXPECT_EQ(shown("totalBankingIncl"), amounts::text(m.totalBankingInclFloat()));
    EXPECT_EQ(shown("totalBankingExcl"), amounts::text(m.totalBankingExclFloat()));
    // The floats and the drawer: 300 + 50 - 7.50 - 12.40 - 40 - 2.50 - 20.
    EXPECT_EQ(shown("cashInclFloats"), "267.60");
    // Everything to bank, as the banking screen's "Total banking from sales".
    EXPECT_EQ(shown("totalBankingExcl"), "131.10");
    // The cash row of the 42.50 docket: refund 0.00, pay amount 42.50.
    const int at = texts.indexOf(pos::docketNumberText(d.cash));
    ASSERT_GE(at, 0);
    EXPECT_EQ(texts.mid(at, 8).join('|'), pos::docketNumberText(d.cash) + "|15 Mar 2024|101|50.00|0.00|7.50|0.00|42.50");
}

TEST(AuditReport, SavedAsTextAndCsv)
{
    AuditDay d;
    const report::PageList pages = layOutAudit(d.audit);
    const QString text = report::toText(pages);
    EXPECT_TRUE(text.contains(AuditText::CashHeading));
    EXPECT_TRUE(text.contains("Total banking (incl current float)"));
    const QString csv = report::toCsv(pages);
    // One table for every section: each amount under its heading whatever
    // the section, the float rows' own fields in columns of their own, and
    // each section's totals under the amounts they sum.
    const QStringList rows = csv.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_FALSE(rows.isEmpty());
    // Every column has a heading and one meaning: a float row's date and
    // cashier stand under the dockets' date and cashier, its float and cash
    // in under headings of their own.
    EXPECT_EQ(rows.first(), "Transaction No.,,Date,Cashier,,Total tendered,Cash out,Change,Refunds,Pay amount")
        << csv.toStdString();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QString& r) {
        const QStringList cells = r.split(',');
        return cells.size() == 10 && cells[1] == "Float amount" && cells[4] == "Cash in";
    })) << csv.toStdString();
    EXPECT_TRUE(rows.contains(pos::docketNumberText(d.cash) + ",,15 Mar 2024,101,,50.00,0.00,7.50,0.00,42.50"));
    EXPECT_TRUE(rows.contains(",150.00,15 Mar 2024,101,50.00,50.00,40.00,10.00,0.00,0.00")) << csv.toStdString();
    EXPECT_TRUE(rows.contains(",,,,,112.60,40.00,10.00,12.36,-12.40")) << "the cash section's totals";
}

TEST(AuditReport, ADayWithoutDocketsHasNoSectionsAndNoEftposDeduction)
{
    TestDay day;
    data::sql::Connection db(day.dataDir);
    const AuditData a = readAudit(db, day.dataDir, 1, day.today());
    EXPECT_TRUE(a.sections.empty());
    EXPECT_TRUE(a.floats.empty());
    EXPECT_DOUBLE_EQ(a.summary.dTotEFT, 0);
    const QStringList texts = layOutAudit(a).allTexts();
    EXPECT_FALSE(texts.contains(AuditText::CashHeading));
    EXPECT_TRUE(texts.contains("Total banking (incl current float) : "));
}

TEST(AuditReport, PrintsOnTheReportPrinterInLandscape)
{
    AuditDay d;
    QString error;
    const int officeA4 = platform::Printers::instance().indexOf("Office A4");
    ASSERT_TRUE(report::printReport(layOutAudit(d.audit), report::PrintTarget::index(officeA4), 1, &error))
        << error.toStdString();
    std::vector<brindle::testing::FakePrintJob> jobs;
    for (const auto& job : d.day.printers.driver().jobs)
        if (!job.empty)   // the drawer openings of the day's sales
            jobs.push_back(job);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Office A4");
    EXPECT_EQ(jobs[0].pageSizeMm, QSizeF(297, 210));
}

class AuditThroughCups : public brindle::testing::RollCups {};

TEST_F(AuditThroughCups, PrintsOnTheQueueInA4Landscape)
{
    AuditDay d;
    platform::Printers::instance().setDriver(nullptr);   // the day's fake printers gave way to CUPS
    QString error;
    ASSERT_TRUE(report::printReport(layOutAudit(d.audit), report::PrintTarget::named("BrindleTest"), 1, &error))
        << error.toStdString();
    const QByteArray pdf = waitForOutput();
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "no job arrived";
    // An A4 sheet; the queue turns the landscape pages onto it, as a
    // printer with A4 paper needs them.
    const QSizeF size = brindle::testing::pdfPageSizePts(pdf);
    EXPECT_NEAR(std::min(size.width(), size.height()), brindle::testing::mmToPts(210), 1.5);
    EXPECT_NEAR(std::max(size.width(), size.height()), brindle::testing::mmToPts(297), 1.5);
    EXPECT_TRUE(brindle::testing::pdfText(pdf).contains("Corner Shop"));
}
