// The stock take's two A4 reports: their rows and totals, and each printed
// through a private CUPS queue and read back with pdftotext.
#include "purchasing/StockTake.h"
#include "purchasing/StockTakeReports.h"
#include "purchasing/forms/StockTakeForms.h"
#include "purchasing_fixture.h"
#include "report/ReportLayout.h"
#include "report/ReportPrint.h"
#include "support/FakePrinters.h"
#include "support/PrivateCups.h"

#include <QFile>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace stock_take_reports_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::PurchasingShop;

// A fixed print time keeps the expected date text constant. The reports show it day first and
// without the time, so 10 March 2024, 9:30 has to come out as "10/03/2024"; a month-first format
// would give "03/10/2024" and fail.
const QDateTime kPrinted(QDate(2024, 3, 10), QTime(9, 30));

// Company 1 counted: APPLE 12 (was 10), CHEESE 6 (as it was), the rest 0.
void countShop(PurchasingShop& shop)
{
    // The take lives only as long as this helper. The tests read the counts back through the data
    // directory, so they must be in the work table by the time Save returns or the take is
    // destroyed.
    StockTake take(shop.dataDir(), 1);
    ASSERT_TRUE(take.FormActivate());
    ASSERT_TRUE(take.load(StockTakeSelection::All, {}));
    // Save writes to the row being edited, so each count needs the order locate, Edit, Save. The
    // ASSERTs leave this helper alone: the calling test runs on after a failure here, though it is
    // marked as failed.
    for (const auto& [code, typed] : {std::pair{"APPLE", "12"}, std::pair{"CHEESE", "6"}}) {
        ASSERT_TRUE(take.locateCode(code));
        ASSERT_TRUE(take.Edit());
        ASSERT_TRUE(take.Save(typed));
    }
    // The load reports its success in a dialog. That message is dropped here, so that a later
    // check for no messages sees just what printing showed.
    shop.dialogs.clearRecord();
}

QString allText(const report::PageList& pages)
{
    QStringList lines;
    for (const report::Page& p : pages.pages)
        lines << p.texts();
    return lines.join(u'\n');
}

// The audit report is checked at two levels: first the rows that auditRows picks, then the
// laid-out page, whose texts are looked up by field name.
TEST(StockTakeAudit, DifferencesOnlyAndTheirTotals)
{
    PurchasingShop shop;
    countShop(shop);
    QStringList codes;
    // An item nobody counted still has a work row with count 0, so it differs as soon as its stock
    // is not 0: BANANA has 4 against 0 and is listed. HAMPER has 0 against 0 and is not.
    for (const AuditRow& r : auditRows(shop.dataDir(), 1, AuditRows::Differences))
        codes << r.matCode;
    EXPECT_EQ(codes, (QStringList{"APPLE", "BANANA", "COMBO1", "MINUS"})) << "CHEESE and HAMPER were counted as they stood";
    EXPECT_EQ(auditRows(shop.dataDir(), 1, AuditRows::All).size(), size_t(6));
    // Company 2 has items but no stock take, so even the report of all entries has no rows for it.
    EXPECT_TRUE(auditRows(shop.dataDir(), 2, AuditRows::All).empty());

    report::Report r = stockTakeAuditReport(shop.dataDir(), 1, AuditRows::Differences, kPrinted);
    EXPECT_EQ(r.title, "Stock take audit");
    const report::PageList pages = report::layoutReport(r);
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page& page = pages.pages.front();
    EXPECT_EQ(page.texts("heading"), QStringList{"Stock take audit report where inventory does not equal stock."});
    EXPECT_EQ(page.texts("busName"), QStringList{"Corner Shop"});
    EXPECT_EQ(page.texts("printedOn"), QStringList{"10/03/2024"});
    EXPECT_EQ(page.texts("stockTotal"), QStringList{"14.00"}) << "10 + 4 + 2 - 2: the printed rows only";
    // Of the four printed rows APPLE alone has a count, 12. The 6 counted for CHEESE stays out
    // because its row is not printed.
    EXPECT_EQ(page.texts("countTotal"), QStringList{"12.00"});
    // The column follows the order of the codes: APPLE, BANANA, COMBO1, MINUS. Negative stock
    // keeps its sign and lowers the total.
    EXPECT_EQ(page.texts("noItems"), (QStringList{"10.00", "4.00", "2.00", "-2.00"}));

    report::Report all = stockTakeAuditReport(shop.dataDir(), 1, AuditRows::All, kPrinted);
    const report::Page allPage = report::layoutReport(all).pages.front();
    EXPECT_EQ(allPage.texts("heading"), QStringList{"Stock take audit report - all entries."});
    // CHEESE adds 6 and HAMPER 0 to the 14 of the differences, which gives 20. The counts grow by
    // the same 6, from 12 to 18.
    EXPECT_EQ(allPage.texts("stockTotal"), QStringList{"20.00"});
    EXPECT_EQ(allPage.texts("countTotal"), QStringList{"18.00"});
}

TEST(StockValue, ValueAndItsGstInCents)
{
    // Money is expected in whole cents, while quantity, price and rate are plain doubles. The buy
    // price is taken as including GST.
    struct Case {
        double noItems, matBuy, gstPercent;
        qint64 incl, gst, excl;
    };
    // The GST is the share rate / (100 + rate) of the rounded value. For 10 x 2.00 at 15 percent,
    // 2000 x 15 / 115 = 260.87, which rounds to 261 and leaves 1739. For 2.5 x 4.10 at 12.5
    // percent, 1025 x 12.5 / 112.5 = 113.89, so 114 and 911.
    for (const Case& c : {Case{10, 11.50, 15, 11500, 1500, 10000},
                          Case{3, 0.333, 15, 100, 13, 87},      // 0.999 is 1.00; its GST 0.1304 is 0.13
                          Case{10, 2.00, 15, 2000, 261, 1739},
                          Case{10, 11.50, 0, 11500, 0, 11500},  // no GST rate: both columns equal
                          Case{2.5, 4.10, 12.5, 1025, 114, 911}}) {
        const StockValueRow v = stockValueOf("X", "x", c.noItems, c.matBuy, c.gstPercent);
        EXPECT_EQ(v.valueIncl, c.incl) << c.noItems << " x " << c.matBuy;
        EXPECT_EQ(v.gst, c.gst) << c.noItems << " x " << c.matBuy;
        // In each case the value without GST is the inclusive cents less the GST cents, so the
        // three figures add up exactly with no second rounding.
        EXPECT_EQ(v.valueExcl(), c.excl) << c.noItems << " x " << c.matBuy;
    }
}

TEST(StockValue, ItemsInStockOnlyWithTheTotalsOfTheColumns)
{
    PurchasingShop shop;
    QStringList codes;
    // SERVICE is listed here although the stock take leaves it out as a non-stock item: what
    // decides is stock above zero. HAMPER with 0 and MINUS with -2 drop out.
    for (const StockValueRow& r : stockValueRows(shop.dataDir(), 1, 15))
        codes << r.matCode;
    EXPECT_EQ(codes, (QStringList{"APPLE", "BANANA", "CHEESE", "COMBO1", "SERVICE"}))
        << "no item with stock at or below zero";

    std::vector<StockTakeProgress> seen;
    report::Report r =
        stockValueReport(shop.dataDir(), 1, kPrinted, [&](const StockTakeProgress& p) { seen.push_back(p); });
    EXPECT_EQ(r.title, "Stock take review");
    const report::PageList pages = report::layoutReport(r);
    // The size is asserted before the indexing below, which would otherwise read past the end of
    // the vector.
    ASSERT_EQ(seen.size(), size_t(2)) << "each phase tells of its last row";
    EXPECT_EQ(seen[0].what, "Reading items");
    EXPECT_EQ(seen[1].what, "Preparing the report");
    EXPECT_EQ(seen[1].done, 5);
    EXPECT_EQ(seen[1].total, 5);
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page& page = pages.pages.front();
    EXPECT_EQ(page.texts("heading"), QStringList{"Stock value report. For:  Corner Shop"});
    EXPECT_EQ(page.texts("valueIncl"), (QStringList{"20.00", "4.00", "24.00", "6.00", "0.00"}));
    // Each row is rounded by itself: 20.00 holds 2.61 GST and leaves 17.39, 4.00 leaves 3.48,
    // 24.00 leaves 20.87 and 6.00 leaves 5.22. These add up to the 46.96 expected as the total.
    EXPECT_EQ(page.texts("valueExcl"), (QStringList{"17.39", "3.48", "20.87", "5.22", "0.00"}));
    EXPECT_EQ(page.texts("totalIncl"), QStringList{"54.00"});
    EXPECT_EQ(page.texts("totalExcl"), QStringList{"46.96"}) << "the sum of the printed column";
    EXPECT_EQ(page.texts("pageNo"), QStringList{"1"});

    report::Report otherReport = stockValueReport(shop.dataDir(), 2, kPrinted);
    const report::Page other = report::layoutReport(otherReport).pages.front();
    EXPECT_EQ(other.texts("valueIncl"), other.texts("valueExcl")) << "a company without GST";
}

// ---- through the printer ---------------------------------------------------------

// One private CUPS per test program (the CUPS library keeps the first
// server it talked to), so both reports go to the queue in one test, each
// as its own job read back before the next.
class StockTakeReportsThroughCups : public brindle::testing::PrivateCups {};

TEST_F(StockTakeReportsThroughCups, BothReportsPrintOnTheQueue)
{
    // The shop is counted first because the audit report prints work rows; the stock value report
    // reads the items' stock, which counting alone does not change.
    PurchasingShop shop;
    countShop(shop);

    // The audit report, as the audit dialog prints it.
    TStkTakeAuditForm audit(shop.dataDir());
    // The dialog is driven without being shown, so the test sets the company and the choice of all
    // entries itself before it calls Print.
    audit.iCoyCode = 1;
    audit.AllButton->setChecked(true);
    audit.Print();
    EXPECT_TRUE(shop.dialogs.texts().isEmpty()) << shop.dialogs.texts().join('\n').toStdString();
    QByteArray pdf = waitForOutput();
    // Output without the PDF signature, such as an empty result, ends the test here, before
    // pdftotext is given something it cannot read.
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "no job arrived";
    QString text = brindle::testing::pdfText(pdf);
    // Nothing here hands kPrinted to the dialog, so the date expected of it does not follow from
    // that constant. The totals are those of all entries, 20.00 and 18.00.
    for (const char* expected : {"Stock take audit report - all entries.", "Corner Shop", "Printed on :",
                                 "10/03/2024", "Inventory Total", "Stock Take Total", "Apple box", "12.00",
                                 "Totals :", "20.00", "18.00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    // The first job's file has to go before the second is sent, or the next wait could return the
    // audit report again.
    QFile::remove(output());

    // The stock value report.
    report::Report r = stockValueReport(shop.dataDir(), 1, kPrinted);
    QString error;
    // This report is laid out and sent directly, without a dialog. The error text is passed on to
    // the assertion, so that a refused job tells its reason.
    ASSERT_TRUE(report::printReport(report::layoutReport(r), report::PrintTarget::current(), 1, &error))
        << error.toStdString();
    pdf = waitForOutput();
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "no second job arrived";
    text = brindle::testing::pdfText(pdf);
    for (const char* expected : {"Stock value report. For:", "Corner Shop", "Printed on :", "Page :", "Stock Code",
                                 "Value (incl G.S.T.)", "Value (excl G.S.T.)", "Cheddar", "20.87", "Total value :",
                                 "54.00", "46.96"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Stock take audit"))) << "the second job is a file of its own";
}

} // namespace stock_take_reports_test
