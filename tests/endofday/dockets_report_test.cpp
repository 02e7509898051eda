// The dockets by period report: the company's dockets of the two dates and
// those between, in date order, held dockets too, with the sums of cash
// out, change and tendered; on the display list, as CSV, and through its
// dialog's Preview and Print.
#include "day_fixture.h"

#include "data/sql/Connection.h"
#include "endofday/DocketsReport.h"
#include "endofday/ReportFrame.h"
#include "endofday/forms/ReceiptsDiaForm.h"
#include "report/ReportExport.h"
#include "report/ReportPreview.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace dockets_report_test {

// A docket header as the counter leaves it (held ones without a tender).
void header(TestDay& day, int coy, double slip, const QDate& date, const char* type, double tendered, double change,
            double cashOut, const char* cashier = "101")
{
    day.insert("CshSales.dbf", {{"COYCODE", coy},
                                {"SLIPNO", slip},
                                {"SLIPCOY", QStringLiteral("%1-%2").arg(slip).arg(coy)},
                                {"SLIPDATE", date},
                                {"SALETYPE", type},
                                {"CASHIER", cashier},
                                {"TENDERED", tendered},
                                {"CHANGE", change},
                                {"CASHOUT", cashOut}});
}

// Company 1's dockets around the week to the 15th, and one of company 2.
void week(TestDay& day)
{
    const QDate d = day.today();
    header(day, 1, 1001, d.addDays(-8), "CASH", 5, 0, 0);            // the day before
    header(day, 1, 1003, d, "EFTPOS", 60, 0, 20, "102");             // the last day
    header(day, 1, 1002, d.addDays(-7), "CASH", 20, 2.5, 0);         // the first day
    header(day, 1, 1004, d.addDays(-3), "", 0, 0, 0);                // held, unpaid
    header(day, 2, 2001, d.addDays(-3), "CASH", 99, 0, 0);           // another company
    header(day, 1, 1005, d.addDays(1), "CASH", 7, 0, 0);             // the day after
}

TEST(DocketsReport, ListsTheCompanysDocketsOfBothDatesAndBetweenWithTheirSums)
{
    TestDay day;
    week(day);
    const QDate d = day.today();
    data::sql::Connection db(day.dataDir);
    const DocketsData data = readDockets(db, day.dataDir, 1, d.addDays(-7), d);
    ASSERT_EQ(data.rows.size(), 3u);
    EXPECT_EQ(data.rows[0].slipNo, "1002");
    EXPECT_EQ(data.rows[1].slipNo, "1004");
    EXPECT_EQ(data.rows[1].saleType, "");
    EXPECT_EQ(data.rows[2].slipNo, "1003");
    EXPECT_EQ(data.rows[2].cashier, "102");
    EXPECT_DOUBLE_EQ(data.tendered, 80);
    EXPECT_DOUBLE_EQ(data.change, 2.5);
    EXPECT_DOUBLE_EQ(data.cashOut, 20);

    const report::PageList pages = layOutDockets(data);
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.title, "Receipts");
    EXPECT_EQ(pages.setup.widthMm, 297);
    const QStringList texts = pages.allTexts();
    EXPECT_TRUE(texts.contains("Brindle Kestrin receipts report for : Corner Shop"));
    EXPECT_TRUE(texts.contains("Kestrin receipts between: " + reportShortDateText(d.addDays(-7)) + " and "
                               + reportShortDateText(d)));
    for (const char* heading : {"Receipt No.", "Date", "Cashier", "Type", "Cash out", "Change", "Total tendered"})
        EXPECT_TRUE(texts.contains(heading)) << heading;
    EXPECT_TRUE(texts.contains("Page # 1"));
    EXPECT_EQ(pages.bandCount("docket"), 3);

    const QStringList csv = report::toCsv(pages).split('\n', Qt::SkipEmptyParts);
    const auto row = [&](const QString& line) {
        return std::any_of(csv.begin(), csv.end(), [&](const QString& l) { return l.trimmed() == line; });
    };
    EXPECT_TRUE(row("1002,8 Mar 2024,101,CASH,0.00,2.50,20.00")) << report::toCsv(pages).toStdString();
    EXPECT_TRUE(row("1004,12 Mar 2024,101,,0.00,0.00,0.00"));   // a held docket: no sale type
    EXPECT_TRUE(row("1003,15 Mar 2024,102,EFTPOS,20.00,0.00,60.00"));
    // The export is the table: a heading over every column, the totals
    // under the columns they sum, no page number.
    EXPECT_EQ(csv.first().trimmed(), "Receipt No.,Date,Cashier,Type,Cash out,Change,Total tendered");
    EXPECT_EQ(csv.last().trimmed(), ",,,,20.00,2.50,80.00");
    EXPECT_FALSE(report::toCsv(pages).contains("Page #"));
}

TEST(DocketsReport, AFirstDateAfterTheSecondGivesNoPage)
{
    TestDay day;
    week(day);
    data::sql::Connection db(day.dataDir);
    const DocketsData data = readDockets(db, day.dataDir, 1, day.today(), day.today().addDays(-7));
    EXPECT_TRUE(data.rows.empty());
    EXPECT_EQ(layOutDockets(data).pageCount(), 0);
}

// Through the dialog: Preview shows the last seven days under "Receipts",
// Print sends them to the report printer; the dates come back after the
// preview closes.
TEST(ReceiptsDiaForm, PreviewsAndPrintsTheLastSevenDays)
{
    TestDay day;
    week(day);
    TReceiptsDiaForm form(day.dataDir, 1, 2);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Dockets report for : Corner Shop");
    QStringList previewed;
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        previewed = preview.pages().allTexts();
        form.fromPicker()->setDate(QDate(2020, 1, 1));   // changed while the preview is open
        preview.close();
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    ReportDialog::setPreviewWait({});
    EXPECT_TRUE(previewed.contains("1002"));
    EXPECT_TRUE(previewed.contains("1003"));
    EXPECT_FALSE(previewed.contains("1001"));
    EXPECT_FALSE(previewed.contains("2001"));
    EXPECT_EQ(form.fromPicker()->date(), day.today().addDays(-7));

    day.printers.driver().jobs.clear();
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PrintBtn")), Qt::LeftButton);
    ASSERT_EQ(day.printers.driver().jobs.size(), 1u);
    EXPECT_EQ(day.printers.driver().jobs[0].printer, "Office A4");
    EXPECT_EQ(day.printers.driver().jobs[0].pageSizeMm, QSizeF(297, 210));
    EXPECT_TRUE(brindle::testing::pdfText(day.printers.driver().jobs[0].pdf).contains("80.00"));
}

// The docket table cannot be read: the dialog says so and previews nothing.
TEST(ReceiptsDiaForm, AMissingDocketTableIsShownAndNothingPreviewed)
{
    TestDay day;
    ASSERT_TRUE(QFile::remove(QDir(day.dataDir).filePath("CshSales.dbf")));
    TReceiptsDiaForm form(day.dataDir, 1, -1);
    form.show();
    bool previewed = false;
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        previewed = true;
        preview.close();
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    ReportDialog::setPreviewWait({});
    EXPECT_FALSE(previewed);
    ASSERT_EQ(day.dialogs.texts().size(), 1);
    EXPECT_TRUE(day.dialogs.texts()[0].startsWith("The report could not be made: "));
    EXPECT_TRUE(day.dialogs.texts()[0].contains("CSHSALES", Qt::CaseInsensitive)) << day.dialogs.texts()[0].toStdString();
}

} // namespace dockets_report_test
