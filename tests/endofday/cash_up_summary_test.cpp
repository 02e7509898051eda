// The cash-up summary: the same values on both roll widths, the width
// differences seen on the display list, its own sums read from the day,
// and printing on the receipt printer (the fake one, and a private CUPS
// queue with the page size checked).
#include "day_fixture.h"
#include "report_pdf.h"
#include "roll_cups.h"

#include "data/sql/Connection.h"
#include "endofday/BankingScreen.h"
#include "endofday/CashUpSummary.h"
#include "report/ReportPrint.h"
#include "support/PrivateCups.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace {

// A fixed day and time keep the printed dates the same on every run. The totals are worked out
// from the values last, so a value changed after summaryTotals() would print beside a stale total.
SummaryData sampleSummary()
{
    SummaryData d;
    d.busName = "Corner Shop";
    d.day = QDate(2024, 3, 15);
    d.printed = QDateTime(QDate(2024, 3, 15), QTime(18, 0));
    d.values.dCashin = 300;
    d.values.dCheques = 50;
    d.values.dCashOut = 20;
    d.values.dChange = 30;
    d.values.dPayOuts = 20;
    d.values.dCouponAmt = 15;
    d.values.dTotEFTPOS = 100;
    d.values.dCrCTot = 40;
    d.values.dManEFT = 12.5;
    d.values.dFloat = 150;
    d.totals = summaryTotals(d.values);
    return d;
}

// A missing name fails the test but hands back an empty static item, so the checks that follow
// still run instead of dereferencing null. A found item is a reference into the page, which must
// outlive it.
const report::PlacedItem& item(const report::Page& page, const char* name)
{
    static const report::PlacedItem none;
    const report::PlacedItem* p = page.find(QString::fromLatin1(name));
    EXPECT_NE(p, nullptr) << name;
    return p ? *p : none;
}

// These are the names of the placed items, not of the SummaryData fields: the pay-outs are held in
// dPayOuts but placed as "payOuts".
const char* const kAmounts[] = {"dCashin", "dCheques", "dCashOut", "dChange", "dTotCash", "dCouponAmt", "dManEFT",
                                "dTotEFTPOS", "dCrCTot", "dMobEFTPOS", "dTotBanking", "payOuts"};

} // namespace

TEST(CashUpSummary, BothWidthsPrintTheSameValues)
{
    const SummaryData d = sampleSummary();
    const report::PageList wide = layOutSummary(d, SummaryWidth::Mm80);
    const report::PageList narrow = layOutSummary(d, SummaryWidth::Mm57);
    ASSERT_EQ(wide.pageCount(), 1);
    ASSERT_EQ(narrow.pageCount(), 1);
    for (const char* amount : kAmounts)
        EXPECT_EQ(item(wide.pages[0], amount).text, item(narrow.pages[0], amount).text) << amount;
    const report::Page page = wide.pages[0];
    // 300 + 50 - 20 - 30 - 20 paid out; the cards and offline cards added,
    // tomorrow's float not taken off.
    EXPECT_EQ(item(page, "dTotCash").text, "280.00");
    // 280.00 cash + 12.50 offline + 100.00 EFTPOS + 40.00 credit cards = 432.50. The 15.00 of
    // coupons is printed but is in neither total.
    EXPECT_EQ(item(page, "dTotBanking").text, "432.50");
    // sampleSummary() leaves this value unset, and the row still prints, as 0.00 rather than
    // blank.
    EXPECT_EQ(item(page, "dMobEFTPOS").text, "0.00");
    EXPECT_EQ(item(page, "payOuts").text, "20.00");
    EXPECT_EQ(page.texts(), QStringList({"Printed on : 15/03/2024", "Daily banking/cashup summary for :", "Corner Shop",
                                         "Cash sales on : 15 March 2024", "Cash tendered :", "300.00", "Cheques :",
                                         "50.00", "Minus cash out :", "20.00", "Minus change :", "30.00",
                                         "Total cash banking :", "280.00", "Coupon value redeemed : ", "15.00",
                                         "Offline EFTPOS/Credit cards", "12.50", "Electronic transfers :",
                                         // an amount beside its caption reads first: its box starts left
                                         "100.00", "EFTPOS :", "40.00", "Credit cards", "0.00", "Mobile EFTPOS",
                                         "Total banking :", "432.50", "Cash Payments (to journal):", "20.00"}));
}

// The laid-out page is compared with the summaryLook() entry of its width, so a look changed in
// the table is followed here, while the height, the left and bottom margins and the alignment of
// the cheques are fixed for both widths.
TEST(CashUpSummary, WidthDifferencesFollowTheTable)
{
    for (SummaryWidth width : {SummaryWidth::Mm80, SummaryWidth::Mm57}) {
        const SummaryLook& look = summaryLook(width);
        const report::PageList pages = layOutSummary(sampleSummary(), width);
        const report::Page& page = pages.pages[0];
        const std::string name = width == SummaryWidth::Mm80 ? "80 mm" : "57 mm";
        EXPECT_DOUBLE_EQ(pages.setup.widthMm, look.pageWidthMm) << name;
        EXPECT_DOUBLE_EQ(pages.setup.heightMm, 297) << name;
        EXPECT_DOUBLE_EQ(pages.setup.leftMm, 10) << name;
        EXPECT_DOUBLE_EQ(pages.setup.topMm, look.topMarginMm) << name;
        EXPECT_DOUBLE_EQ(pages.setup.bottomMm, 10) << name;
        EXPECT_EQ(item(page, "printedOn").align, look.printedOnAlign) << name;
        EXPECT_TRUE(item(page, "salesOn").text.startsWith(look.dayCaption)) << name;
        for (const char* beside : {"dTotEFTPOS", "dCrCTot", "dMobEFTPOS", "dTotBanking"}) {
            const double captionTop = item(page, (std::string(beside) + "Caption").c_str()).rect.top();
            // The comparison is with the flag itself, so it fails both when an amount should share
            // its caption's line and does not, and when it should sit apart and does not.
            EXPECT_EQ(qFuzzyCompare(item(page, beside).rect.top(), captionTop), look.amountsBesideCaptions)
                << name << " " << beside;
        }
        // The cash rows do not follow that flag: the amount is below its caption on both widths.
        EXPECT_GT(item(page, "dCashin").rect.top(), item(page, "dCashinCaption").rect.top()) << name;
        EXPECT_EQ(item(page, "dTotBanking").font.italic, look.totalBankingItalic) << name;
        EXPECT_EQ(item(page, "dTotBankingCaption").font.italic, look.totalBankingItalic) << name;
        EXPECT_TRUE(item(page, "dTotBanking").font.bold) << name;
        EXPECT_EQ(item(page, "dManEFT").align, look.offlineMobileAlign) << name;
        EXPECT_EQ(item(page, "dMobEFTPOS").align, look.offlineMobileAlign) << name;
        EXPECT_EQ(item(page, "dCheques").align, report::Align::Right) << name;
        // Every text stays whole inside the page.
        for (const report::PlacedItem& p : page.items) {
            // The hundredth of a millimetre allows for rounding in the box arithmetic.
            EXPECT_LE(p.rect.right(), look.pageWidthMm + 0.01) << name << " " << p.item.toStdString();
            EXPECT_FALSE(p.clip) << name << " " << p.item.toStdString() << " is cut";
        }
    }
    // The loop would accept whatever caption the table holds, so the narrow roll's shorter one is
    // pinned here by its text.
    EXPECT_EQ(summaryLook(SummaryWidth::Mm57).dayCaption, "Sales on : ");
}

// The summary prints the banking screen's figures of the day, its coupons
// and pay-outs those of its company only.
TEST(CashUpSummary, PrintsTheScreensCouponsAndPayOutsOfItsCompanyOnly)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    const uint32_t other = day.openFloat(2, "101", 80);
    // A sale of 7.50 met by a coupon of 10 leaves 2.50 of change, which comes out of the drawer.
    day.payMethod(1, till, 7.50, "COUPON", 10);
    day.payMethod(2, other, 4.00, "COUPON", 4);
    day.payOut(1, 20, "Milk");
    day.payOut(1, 3.40, "Stamps");
    day.payOut(2, 9, "Bread");
    std::optional<SummaryRequest> asked;
    BankingSeams seams;
    // The seam only records what the screen asks for; the test then builds the summary itself from
    // that day and those values.
    seams.summary = [&](const SummaryRequest& r) { asked = r; };
    BankingScreen screen(day.dataDir, 1, false, seams, QLatin1Char('.'));
    screen.FormActivate();
    screen.BitBtn5Click();
    ASSERT_TRUE(asked);
    const SummaryData d = makeSummary(day.dataDir, 1, asked->day, asked->values);
    EXPECT_EQ(d.busName, "Corner Shop");
    // Had company 2 been mixed in, the coupons would be 14 instead of 10 and the pay-outs 32.40
    // instead of 23.40.
    EXPECT_DOUBLE_EQ(d.values.dCouponAmt, 10);
    EXPECT_DOUBLE_EQ(d.values.dPayOuts, 23.40);
    // No cash was tendered, so the cash total goes below zero: 2.50 of change and 23.40 of
    // pay-outs make -25.90.
    EXPECT_DOUBLE_EQ(d.totals.dTotCash, -2.50 - 23.40);
    EXPECT_EQ(d.day, day.today());
}

TEST(CashUpSummary, PrintsOnTheReceiptPrinterWithItsRollSize)
{
    TestDay day;
    platform::Printers& printers = platform::Printers::instance();
    // A printer other than the receipt printer is made current, so a job that went to the current
    // printer instead of the named one would show up. The last check is that printing left the
    // selection as it was.
    printers.setCurrentIndex(1);   // the kitchen printer is current
    for (SummaryWidth width : {SummaryWidth::Mm80, SummaryWidth::Mm57}) {
        const report::PageList pages = layOutSummary(sampleSummary(), width);
        QString error;
        ASSERT_TRUE(report::printReport(pages, report::PrintTarget::named("Receipt"), 1, &error)) << error.toStdString();
    }
    // The jobs are in the order of the loop: the 80 mm roll first, then the 57 mm one.
    const auto& jobs = day.printers.driver().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].printer, "Receipt");
    EXPECT_EQ(jobs[0].pageSizeMm, QSizeF(80, 297));
    EXPECT_EQ(jobs[1].pageSizeMm, QSizeF(57, 297));
    // The capital S matters: the wide roll's "Cash sales on : " does not contain this text, so
    // finding it shows that the narrow layout was printed.
    EXPECT_TRUE(brindle::testing::pdfText(jobs[1].pdf).contains("Sales on : 15 March 2024"));
    EXPECT_EQ(printers.currentIndex(), 1);
}

// It adds nothing to RollCups; the derived name gives these tests a suite of their own.
class CashUpSummaryThroughCups : public brindle::testing::RollCups {};

TEST_F(CashUpSummaryThroughCups, PrintsOnTheQueueAtEightyMillimetres)
{
    const report::PageList pages = layOutSummary(sampleSummary(), SummaryWidth::Mm80);
    QString error;
    ASSERT_TRUE(report::printReport(pages, report::PrintTarget::named("BrindleTest"), 1, &error)) << error.toStdString();
    // The job goes through a real queue, so its output has to be waited for; the check for the PDF
    // header stops the test before the page size is read from something that is not a PDF.
    const QByteArray pdf = waitForOutput();
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "no job arrived";
    const QSizeF size = brindle::testing::pdfPageSizePts(pdf);
    // 80 mm is about 226.8 points and 297 mm about 841.9. One point is roughly a third of a
    // millimetre, so the tolerance takes up rounding but would not let a 57 mm page, about 161.6
    // points wide, pass.
    EXPECT_NEAR(size.width(), brindle::testing::mmToPts(80), 1.0);
    EXPECT_NEAR(size.height(), brindle::testing::mmToPts(297), 1.0);
    const QString text = brindle::testing::pdfText(pdf);
    EXPECT_TRUE(text.contains("Total cash banking")) << text.toStdString();
    EXPECT_TRUE(text.contains("Corner Shop")) << text.toStdString();
}
