// The batch expiry report: the range by days, both ends in, soonest first,
// other companies and lines without a date left out; and its dialog.
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"
#include "stock/stock_fixture.h"
#include "stockreports/BatchExpiryReport.h"
#include "stockreports/forms/StockReportDialogs.h"
#include "support/QtPrinting.h"

#include <QDateEdit>

#include <gtest/gtest.h>

namespace batch_expiry_report_test {

using namespace brindle;
using namespace brindle::stockreports;
using brindle::testing::StockShop;

namespace {

// ORDNOCOY joins order number and company, so order 100 is stored as "100-1" for company 1 and
// "100-2" for company 2.
void batchLine(StockShop& shop, int coy, const QString& ordNum, const QString& batch, const QDate& expires,
               const QString& stockNo)
{
    brindle::testing::Row r = {{"COYCODE", coy},      {"ORDNUM", ordNum},  {"ORDNOCOY", ordNum + "-" + QString::number(coy)},
                      {"BATCHID", batch},    {"STOCKNO", stockNo}};
    // An invalid date leaves EXPDATE out of the row instead of storing one; B-NONE is made this
    // way.
    if (expires.isValid())
        r.emplace_back("EXPDATE", expires);
    shop.data.insert("OrdDetail.dbf", r);
}

}  // namespace

TEST(BatchExpiryReport, RangeOrderAndCompanies)
{
    StockShop shop;
    const QDate today = shop.clock.now().date();
    batchLine(shop, 1, "100", "B-LATE", today.addDays(30), "APPLE");
    batchLine(shop, 1, "100", "B-TODAY", today, "CHEESE");
    // Two identical lines: the report lists order lines, not distinct batches, so both must come
    // out.
    batchLine(shop, 1, "101", "B-TWIN", today.addDays(5), "BANANA");
    batchLine(shop, 1, "101", "B-TWIN", today.addDays(5), "BANANA");
    // B-31 lies one day after the last day asked for and B-PAST one day before the first, so an
    // end moved by a single day in either direction shows up.
    batchLine(shop, 1, "102", "B-31", today.addDays(31), "APPLE");
    batchLine(shop, 1, "103", "B-PAST", today.addDays(-1), "APPLE");
    batchLine(shop, 1, "104", "B-NONE", QDate(), "APPLE");
    batchLine(shop, 2, "100", "B-OTHER", today, "APPLE");

    QStringList batches;
    for (const BatchExpiryRow& row : batchExpiryRows(shop.dataDir(), 1, today, today.addDays(30)))
        batches << row.batchId;
    EXPECT_EQ(batches, (QStringList{"B-TODAY", "B-TWIN", "B-TWIN", "B-LATE"}));
    // A range whose start is after its end gives no rows; the ends are not swapped.
    EXPECT_TRUE(batchExpiryRows(shop.dataDir(), 1, today.addDays(30), today).empty());

    // These fixed dates are the same range as above only while the fixture's clock stands on 10
    // March 2024: 21 days reach 31 March and 9 more reach 9 April. Moving that clock breaks the
    // checks below.
    report::Report r = batchExpiryReport(shop.dataDir(), 1, QDate(2024, 3, 10), QDate(2024, 4, 9));
    const report::PageList pages = report::layoutReport(r);
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page& page = pages.pages[0];
    EXPECT_EQ(page.texts("title"), QStringList{"Batches expiring between 10/03/2024 and  09/04/2024"});
    // The rows follow the expiry date and not the order number, so order 100 comes both first and
    // last.
    EXPECT_EQ(page.texts("ORDNUM"), (QStringList{"100", "101", "101", "100"}));
    EXPECT_EQ(page.texts("EXPDATE").first(), QStringLiteral("10 March 2024"));
    EXPECT_EQ(page.texts("pageNo"), QStringList{"Page # 1"});
    const QString csv = report::toCsv(pages);
    EXPECT_TRUE(csv.contains("100,B-TODAY,10 March 2024,CHEESE")) << csv.toStdString();
    EXPECT_FALSE(csv.contains("B-OTHER"));
    EXPECT_FALSE(csv.contains("B-NONE"));
}

TEST(BatchExpiryReport, DialogPreviewsTheDefaultRangeOnce)
{
    StockShop shop;
    const QDate today = shop.clock.now().date();
    batchLine(shop, 1, "100", "B-TODAY", today, "CHEESE");
    batchLine(shop, 1, "102", "B-31", today.addDays(31), "APPLE");
    forms::TBatchPrintForm form(shop.dataDir(), 1);
    // The form takes its range from the clock, today to 30 days on, which keeps B-31 out of the
    // preview below.
    EXPECT_EQ(form.StartEdit->date(), today);
    EXPECT_EQ(form.StopEdit->date(), today.addDays(30));
    form.PreviewButtonClick();
    report::ReportPreview* preview = report::ReportPreview::find(QStringLiteral("Batch report"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pages().pages.at(0).texts("BATCHID"), QStringList{"B-TODAY"});
    // With the preview still open, printing gives the first message and leaving the second, so the
    // order of these two calls is the order of the texts checked.
    form.PrintButtonClick();
    form.ExitButtonClick();
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"The preview is already active.  Reselect it.",
                                                 "The preview is still active.  Close it."}));
    preview->close();
    delete preview;
}

}  // namespace batch_expiry_report_test
