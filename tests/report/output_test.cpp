// Rendering, exports, printing and the preview window.  Output is checked
// through the page list, the PDF's text (pdftotext) and the files' contents,
// never through pixels.
#include "SampleReports.h"

#include "support/FakePrinters.h"
#include "support/ScriptedDialogs.h"
#include "platform/Printers.h"
#include "report/ReportDataSource.h"
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"
#include "report/ReportPrint.h"
#include "report/ReportRender.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace brindle::report;
using brindle::testing::pdfFileText;
using brindle::testing::pdfText;
using brindle::testing::ScopedFakePrinters;

namespace {

// The Report is local and gone once the pages return, so the tests work on finished pages alone.
// Each call lays the listing out afresh; it comes to two pages titled "Sample sales listing".
PageList listing()
{
    Report r = samples::salesListing();
    return layoutReport(r);
}

// One page of 80 x 297 mm titled "Sample receipt". Being a single page, it covers the cases where
// file names and paper size differ from the listing's.
PageList receipt()
{
    Report r = samples::receipt80();
    return layoutReport(r);
}

// pdftotext ends each page with a form feed, so piece n of the split is page n, counted from 0.
// value() gives an empty string past the end, so a lost page fails the contains() checks instead
// of crashing.
QString pageOf(const QString& text, int page)
{
    return text.split(u'\f').value(page);
}

}  // namespace

TEST(Render, PdfCarriesTheTextOfEveryPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("listing.pdf");
    QString error;
    ASSERT_TRUE(writePdf(listing(), path, &error)) << error.toStdString();
    const QString text = pdfFileText(path);
    // Stops here if the text is empty; otherwise every check below would fail and hide the cause.
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
    const QString first = pageOf(text, 0), second = pageOf(text, 1);
    EXPECT_TRUE(first.contains("Sample sales listing"));
    EXPECT_TRUE(first.contains("Dockets by cashier (5 dockets)"));
    EXPECT_TRUE(first.contains("Total for Anna"));
    EXPECT_TRUE(first.contains("$47.50"));
    EXPECT_TRUE(first.contains("Page 1"));
    // A group total belongs on the page where its group ends, so the second total must be missing
    // here and present on page 2. This pins the page break as well as the text.
    EXPECT_FALSE(first.contains("Total for Ben"));
    EXPECT_TRUE(second.contains("Total for Ben"));
    EXPECT_TRUE(second.contains("$104.75"));
    EXPECT_TRUE(second.contains("9780201379624"));
    EXPECT_TRUE(second.contains("Page 2"));
}

TEST(Render, PdfPagesHaveTheReportsPaperSize)
{
    // Writes to a device in memory this time, not to a path. The same bytes are then read twice:
    // by pdfinfo for the page size and by pdfText() for the words.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writePdf(receipt(), &buffer));
    buffer.close();
    QTemporaryDir dir;
    QFile file(dir.filePath("r.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the file; pdfinfo is a separate process and would otherwise read it
    // incomplete.
    file.close();
    QProcess info;
    info.start("pdfinfo", {file.fileName()});
    ASSERT_TRUE(info.waitForFinished(30000));
    // The size may come out as whole points or with decimals, so the pattern takes 226 or 227 by
    // 841 or 842.
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // 80 x 297 mm is 226.77 x 841.89 points
    EXPECT_TRUE(out.contains(QRegularExpression("Page size:\\s+22[67](\\.\\d+)? x 84[12](\\.\\d+)? pts")))
        << out.toStdString();
    const QString text = pdfText(bytes);
    EXPECT_TRUE(text.contains("******** TAX INVOICE ********"));

    // A4 landscape stays 297 mm wide
    Report wide;
    wide.page = PageSetup::of(Paper::A4Landscape);
    // A detail band without a data source prints once, which is enough to get a page.
    wide.setDetail(nullptr, 10).add(Item::label("a", {0, 0, 50, 5}, "Landscape"));
    const QString widePath = dir.filePath("wide.pdf");
    ASSERT_TRUE(writePdf(layoutReport(wide), widePath));
    // The same QProcess can be started again because the wait above has made sure the first run
    // ended.
    info.start("pdfinfo", {widePath});
    ASSERT_TRUE(info.waitForFinished(30000));
    // A4 landscape is 297 x 210 mm, which is 841.89 x 595.28 points. The longer side must come
    // first, so a page turned back to portrait fails.
    const QString wideInfo = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(wideInfo.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 59[45](\\.\\d+)? pts")))
        << wideInfo.toStdString();
    // Still the receipt's text, not the landscape page's. The pattern asks only for white space
    // between caption and amount, as the width of the gap depends on pdftotext.
    EXPECT_TRUE(text.contains(QRegularExpression("TOTAL SALE\\s+\\$18\\.00")));
}

TEST(Render, PngPerPageAtTheAskedResolution)
{
    QTemporaryDir dir;
    // With several pages, a number counted from 1 goes before the suffix. A single page keeps the
    // asked name unchanged, as the receipt shows below.
    const QStringList two = writePngs(listing(), dir.filePath("listing.png"), 100);
    EXPECT_EQ(two, (QStringList{dir.filePath("listing-1.png"), dir.filePath("listing-2.png")}));
    const QStringList one = writePngs(receipt(), dir.filePath("receipt.png"), 150);
    ASSERT_EQ(one, QStringList{dir.filePath("receipt.png")});
    const QImage image(one.first());
    // Pixels are millimetres / 25.4 x dpi, rounded: 80 mm at 150 dpi is 472.4, so 472, and 297 mm
    // is 1753.9, so 1754.
    EXPECT_EQ(image.width(), qRound(80 / 25.4 * 150));
    EXPECT_EQ(image.height(), qRound(297 / 25.4 * 150));
}

TEST(Export, CsvRowsPerBandPrint)
{
    const QString csv = toCsv(listing());
    // Rows end in CR LF, the last one too, so the split leaves an empty last piece that is
    // skipped. contains() on the list then compares whole rows, while filter() looks for a part of
    // a row.
    const QStringList rows = csv.split("\r\n", Qt::SkipEmptyParts);
    // The docket's fields and its lines' fields each have their columns;
    // amounts set right at one edge share one, totals stand under it.
    EXPECT_TRUE(rows.contains("1001,,4 Mar 2024,,Cash,,$12.50,12.50")) << csv.toStdString();
    // Every row has eight cells. The line's code, name and quantity fall in cells 2, 4 and 6,
    // between the docket's own columns, and its amount shares cell 7 with the docket amount and
    // the group total.
    EXPECT_TRUE(rows.contains(",MILK2L,,Milk 2 litre,,2.00,$7.00,"));
    EXPECT_TRUE(rows.contains("Total for Anna,,,,,,$47.50,"));
    EXPECT_TRUE(rows.contains("Cashier :,Anna,,,,,,")) << "a group header is a row of the table";
    // the column header once, not per page; no page header or footer
    EXPECT_EQ(rows.filter("Docket,,Date,,Type,,Amount,Running total").size(), 1);
    EXPECT_EQ(rows.filter("Page ").size(), 0);
    // cells with commas are quoted
    Report r;
    // A comma or a quote in the cell calls for quotes around it, and each inner quote is doubled.
    // The only row still ends in CR LF.
    r.setDetail(nullptr, 5).add(Item::label("a", {0, 0, 50, 5}, "Smith, J \"Jo\""));
    EXPECT_EQ(toCsv(layoutReport(r)), "\"Smith, J \"\"Jo\"\"\"\r\n");
}

// Regression: a column without a heading shifted the headings left, a
// total started in the first column, and the page furniture were rows.
TEST(Export, RowsAreATableUnderTheDetailColumns)
{
    Report r;
    r.title = QStringLiteral("Table");
    // Title, page header and page footer are here only to be left out: none of their texts may
    // turn up in the table.
    r.addTitle(8).add(Item::label("title", {0, 0, 150, 6}, "Dockets for the shop"));
    r.addPageHeader(6).add(Item::label("printed", {0, 0, 100, 5}, "Printed today"));
    Band& heads = r.addColumnHeader(6);
    heads.add(Item::label("colNo", {0, 0, 20, 5}, "No."));
    // no heading over the date column
    heads.add(Item::label("colWho", {50, 0, 30, 5}, "Cashier"));
    heads.add(Item::label("colAmount", {90, 0, 30, 5}, "Amount", {}, Align::Right));
    // Values belong to the field names by position, so each row must list them in the order NO,
    // DAY, WHO, AMT.
    auto rows = std::make_shared<MemoryDataSource>(QStringList{"NO", "DAY", "WHO", "AMT"});
    rows->addRow({QStringLiteral("1001"), QStringLiteral("4 Mar 2024"), QStringLiteral("101"), QStringLiteral("12.50")});
    // an empty cell keeps its place
    rows->addRow({QStringLiteral("1002"), QStringLiteral("5 Mar 2024"), QString(), QStringLiteral("7.50")});
    // The detail items define the columns: left edges at 0, 20 and 50 mm, and a right edge at 120
    // mm for the amount. The heading at 50 mm therefore belongs to the third column, and the
    // second gets an empty heading.
    Band& detail = r.setDetail(rows, 6);
    detail.add(Item::dataField("NO", {0, 0, 20, 5}, "NO"));
    detail.add(Item::dataField("DAY", {20, 0, 30, 5}, "DAY"));
    detail.add(Item::dataField("WHO", {50, 0, 30, 5}, "WHO"));
    detail.add(Item::dataField("AMT", {90, 0, 30, 5}, "AMT", {}, {}, Align::Right));
    // Right-aligned in the same box as AMT, so the total must land in the fourth cell with three
    // empty cells before it.
    r.addSummary(6).add(Item::label("total", {90, 0, 30, 5}, "20.00", {}, Align::Right));
    r.addPageFooter(6).add(Item::label("pageNo", {0, 0, 40, 5}, "Page # 1"));

    const QList<QStringList> table = exportRows(layoutReport(r));
    const QList<QStringList> expected = {
        {"No.", "", "Cashier", "Amount"},
        {"1001", "4 Mar 2024", "101", "12.50"},
        {"1002", "5 Mar 2024", "", "7.50"},
        {"", "", "", "20.00"},
    };
    EXPECT_EQ(table, expected);
}

TEST(Export, TextKeepsLinesAndColumns)
{
    const QString text = toText(receipt());
    const QStringList lines = text.split(u'\n');
    const auto total = lines.filter("TOTAL SALE");
    // Must stop the test when the count is wrong, because first() on an empty list is undefined.
    ASSERT_EQ(total.size(), 1);
    EXPECT_TRUE(total.first().trimmed().endsWith("$18.00"));
    // the amount stands right of the caption, in its own column
    EXPECT_GT(total.first().indexOf("$18.00"), total.first().indexOf("TOTAL SALE") + 10);
    EXPECT_TRUE(toText(listing()).contains(u'\f'));  // pages are separated
}

TEST(Export, SpreadsheetAndFormatsBySuffix)
{
    QTemporaryDir dir;
    // Laid out once and exported in every format, so an export must not depend on a fresh layout.
    const PageList pages = listing();
    for (const char* name : {"l.pdf", "l.csv", "l.xlsx", "l.txt"}) {
        QString error;
        EXPECT_TRUE(exportReport(pages, dir.filePath(name), formatForPath(name), &error))
            << name << error.toStdString();
    }
    QFile pdf(dir.filePath("l.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    QProcess unzip;
    // unzip -p writes the named parts one after the other to standard output. Texts are found in
    // the shared strings and numbers in the sheet, so one string holds both.
    unzip.start("unzip", {"-p", dir.filePath("l.xlsx"), "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(xml.contains("Total for Anna"));
    EXPECT_TRUE(xml.contains("<v>1001</v>"));  // numbers are stored as numbers
    QString error;
    // A missing folder is not created; the export fails and says why.
    EXPECT_FALSE(exportReport(pages, dir.filePath("missing/dir/l.csv"), ExportFormat::Csv, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(exportReport(pages, dir.filePath("missing/dir/l.xlsx"), ExportFormat::Xlsx, &error));
    // A disk that fills up while the file is written is a failure too.
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Text, ExportFormat::Pdf}) {
        // Cleared on each round, so a message left from the format before cannot satisfy the
        // check.
        error.clear();
        // On Linux /dev/full opens normally and every write fails with "no space left". The error
        // therefore shows only on writing or flushing, and an export that checks just the opening
        // would report success. The format is passed because the path has no suffix to tell it.
        EXPECT_FALSE(exportReport(pages, "/dev/full", format, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(Export, SpreadsheetKeepsCodesAsText)
{
    Report r;
    Band& d = r.setDetail(nullptr, 5);
    // The first four look like numbers but would change if stored as such: 00123 loses its zeros,
    // 12E3 becomes 12000, inf reads as infinity and the 13-digit code may be shown in exponent
    // form. The last two are plain numbers and must be stored as numbers.
    const char* cells[] = {"00123", "9400000000001", "12E3", "inf", "-5.00", "1001"};
    // The labels start 30 mm apart and are 28 mm wide, so they don't touch and each gets its own
    // column, A to F.
    for (int i = 0; i < 6; ++i)
        d.add(Item::label(QString("c%1").arg(i), QRectF(i * 30, 0, 28, 5), cells[i]));
    QTemporaryDir dir;
    const QString path = dir.filePath("codes.xlsx");
    ASSERT_TRUE(exportReport(layoutReport(r), path, ExportFormat::Xlsx));
    // If unzip fails the result is empty, which fails the contains() checks of the caller.
    const auto part = [&](const char* name) {
        QProcess unzip;
        unzip.start("unzip", {"-p", path, name});
        unzip.waitForFinished(30000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    const QString strings = part("xl/sharedStrings.xml");
    // The brackets around the code make it match the whole string, so 123 or a longer text would
    // not pass for 00123.
    for (const char* code : {"00123", "9400000000001", "12E3", "inf"})
        EXPECT_TRUE(strings.contains(QString(">%1<").arg(code))) << code << strings.toStdString();
    const QString sheet = part("xl/worksheets/sheet1.xml");
    // Cell 5 is column E. The number is stored by value, so -5.00 becomes -5; A1 has t="s", which
    // marks a reference to the shared strings.
    EXPECT_TRUE(sheet.contains("<c r=\"E1\"><v>-5</v></c>")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("<c r=\"F1\"><v>1001</v></c>"));
    EXPECT_TRUE(sheet.contains("<c r=\"A1\" t=\"s\">"));
}

// --- printing ------------------------------------------------------------------------

TEST(Print, GoesToTheChosenPrinterWithTheReportsPaper)
{
    // Jobs are recorded in fake.driver().jobs instead of reaching a real printer. Its printers
    // include Receipt at index 0, Kitchen, and Office A4 as the default.
    ScopedFakePrinters fake;
    auto& printers = brindle::platform::Printers::instance();
    const PageList pages = receipt();

    ASSERT_TRUE(printReport(pages, PrintTarget::named("Kitchen")));
    ASSERT_TRUE(printReport(pages, PrintTarget::index(0)));
    ASSERT_TRUE(printReport(pages, PrintTarget::current()));  // nothing chosen: the default
    // Choosing a printer changes what index -1 means but not the system default: the next two jobs
    // go to Kitchen and then to Office A4.
    printers.selectByName("Kitchen");
    ASSERT_TRUE(printReport(pages, PrintTarget::index(-1)));  // -1: the current printer
    ASSERT_TRUE(printReport(pages, PrintTarget::systemDefault()));
    ASSERT_TRUE(printReport(pages, PrintTarget::named("Not installed")));  // falls back to the default

    const auto& jobs = fake.driver().jobs;
    ASSERT_EQ(jobs.size(), 6u);
    QStringList used;
    for (const auto& job : jobs)
        used << job.printer;
    // One entry for each call above, in order. The third and the last both end at the default,
    // once because nothing was chosen and once because the name is unknown.
    EXPECT_EQ(used, (QStringList{"Kitchen", "Receipt", "Office A4", "Kitchen", "Office A4", "Office A4"}));
    EXPECT_EQ(jobs[0].title, "Sample receipt");
    EXPECT_EQ(jobs[0].pageSizeMm, QSizeF(80, 297));
    EXPECT_TRUE(pdfText(jobs[0].pdf).contains("TAX INVOICE"));
}

TEST(Print, EveryPageAndTheAskedCopies)
{
    ScopedFakePrinters fake;
    // Two copies are one job with a copy count of 2, not two jobs, and the PDF holds each page
    // once.
    ASSERT_TRUE(printReport(listing(), PrintTarget::named("Office A4"), 2));
    ASSERT_EQ(fake.driver().jobs.size(), 1u);
    const auto& job = fake.driver().jobs[0];
    EXPECT_EQ(job.copies, 2);
    EXPECT_EQ(job.pageSizeMm, QSizeF(210, 297));
    const QString text = pdfText(job.pdf);
    EXPECT_TRUE(pageOf(text, 0).contains("Total for Anna"));
    EXPECT_TRUE(pageOf(text, 1).contains("Total for Ben"));
    EXPECT_TRUE(pageOf(text, 1).contains("Page 2"));
}

TEST(Print, FailuresAreReported)
{
    // No printers and no default, so the failure comes before a job can be made.
    ScopedFakePrinters none(QStringList{}, QString());
    QString error;
    EXPECT_FALSE(printReport(receipt(), PrintTarget::current(), 1, &error));
    EXPECT_EQ(error, "No printer is installed.");

    // Takes over while the first fake is still alive. Locals are destroyed in reverse order, so
    // this one goes first.
    ScopedFakePrinters failing;
    failing.driver().failJobs = true;
    error.clear();
    EXPECT_FALSE(printReport(receipt(), PrintTarget::current(), 1, &error));
    EXPECT_FALSE(error.isEmpty());

    // a report without pages (a label whose item was not found) prints nothing
    failing.driver().failJobs = false;
    EXPECT_TRUE(printReport(PageList{}, PrintTarget::current()));
    // Covers the failed attempt above as well: neither it nor the empty report may leave a job
    // behind.
    EXPECT_TRUE(failing.driver().jobs.empty());
}

// --- preview --------------------------------------------------------------------------

TEST(Preview, OnePreviewPerTitle)
{
    ReportPreview* first = ReportPreview::open(listing());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ReportPreview::isActive("Sample sales listing"));
    // A refusal is a null pointer, so callers of open() must check the result before using it.
    EXPECT_EQ(ReportPreview::open(listing()), nullptr);  // refused while the first is open
    ReportPreview* other = ReportPreview::open(receipt());  // another title is fine
    ASSERT_NE(other, nullptr);

    EXPECT_TRUE(first->isMaximized() || first->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_FALSE(first->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(first->isModal());

    first->close();
    // The title becomes free once the close has been handled, and the same report can be opened
    // again. first is not used after this point.
    QApplication::processEvents();
    EXPECT_FALSE(ReportPreview::isActive("Sample sales listing"));
    ReportPreview* again = ReportPreview::open(listing());
    ASSERT_NE(again, nullptr);
    // Open titles are known to the whole process, not to one test. A preview left open here would
    // make the next test's open() of that title return null.
    again->close();
    other->close();
    QApplication::processEvents();
}

TEST(Preview, NavigationAndZoom)
{
    ReportPreview* preview = ReportPreview::open(listing());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pageCount(), 2);
    EXPECT_EQ(preview->currentPage(), 0);
    EXPECT_TRUE(preview->fitsPage());
    // Pages count from 0, so with two pages the second call would ask for page 2 and must stay at
    // 1. previousPage() on the first page stays at 0 in the same way.
    preview->nextPage();
    preview->nextPage();  // stays on the last page
    EXPECT_EQ(preview->currentPage(), 1);
    preview->firstPage();
    preview->previousPage();
    EXPECT_EQ(preview->currentPage(), 0);
    preview->lastPage();
    EXPECT_EQ(preview->currentPage(), 1);
    // An explicit zoom ends the fit mode, even when the value is 1.0; only fitToPage() turns it on
    // again here.
    preview->setZoom(1.0);
    EXPECT_FALSE(preview->fitsPage());
    EXPECT_DOUBLE_EQ(preview->zoom(), 1.0);
    preview->fitToPage();
    EXPECT_TRUE(preview->fitsPage());
    preview->close();
    QApplication::processEvents();
}

TEST(Preview, PrintsToItsTargetAndSaves)
{
    ScopedFakePrinters fake;
    // The target is given on opening and print() takes none. Receipt is not the default printer,
    // so a preview that forgot its target would be caught.
    ReportPreview* preview = ReportPreview::open(receipt(), PrintTarget::named("Receipt"));
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->print());
    ASSERT_EQ(fake.driver().jobs.size(), 1u);
    EXPECT_EQ(fake.driver().jobs[0].printer, "Receipt");

    QTemporaryDir dir;
    QString offered;
    // Stands in for the file dialog and is shared by all previews, not tied to this one. The
    // lambda holds references to dir and offered, so it must be replaced before they go out of
    // scope, as is done below.
    ReportPreview::setFileChooser([&](QWidget*, const QString& suggested, const QString& filters) {
        offered = filters;
        EXPECT_EQ(suggested, "Sample receipt.pdf");
        return dir.filePath("saved.pdf");
    });
    EXPECT_TRUE(preview->save());
    EXPECT_TRUE(offered.startsWith("PDF"));  // PDF is offered first
    EXPECT_TRUE(pdfFileText(dir.filePath("saved.pdf")).contains("TAX INVOICE"));
    ReportPreview::setFileChooser([](QWidget*, const QString&, const QString&) { return QString(); });
    EXPECT_FALSE(preview->save());  // cancelled
    EXPECT_TRUE(preview->saveAs(dir.filePath("saved.csv")));
    EXPECT_TRUE(QFile::exists(dir.filePath("saved.csv")));
    preview->close();
    QApplication::processEvents();
}

TEST(Preview, EscapeClosesIt)
{
    // QPointer turns null when the window is deleted, which lets the test see the deletion without
    // touching a dead object.
    QPointer<ReportPreview> preview = ReportPreview::open(listing());
    ASSERT_NE(preview, nullptr);
    // The key goes to the central widget, not the window, since that is where a user's key press
    // may arrive. Escape must work from there too.
    QTest::keyClick(preview->centralWidget(), Qt::Key_Escape);
    // The window is deleted through a posted event, which processEvents() does not deliver outside
    // an event loop, so it is sent explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
    EXPECT_FALSE(ReportPreview::isActive("Sample sales listing"));
}

// Regression: "Close" pressed while the preview's own "Save report" dialog
// was open deleted the window, and the dialog with it, under the running
// dialog: "double free or corruption".
TEST(Preview, ClosingWhileItsSaveDialogIsOpenIsSafe)
{
    QPointer<ReportPreview> preview = ReportPreview::open(listing());
    ASSERT_NE(preview, nullptr);
    QAction* closeAction = preview->findChild<QAction*>("CloseAction");
    ASSERT_NE(closeAction, nullptr);
    bool dialogReturned = false;
    // Runs inside save(). The dialog lives on the stack but has the preview as its parent, so
    // deleting the preview during exec() would delete it as a child as well. The preview therefore
    // has to outlive this call.
    ReportPreview::setFileChooser([&](QWidget* parent, const QString&, const QString&) {
        QDialog dialog(parent);
        // Fires only once exec() runs its event loop, so Close is pressed while the dialog is
        // open.
        QTimer::singleShot(0, closeAction, &QAction::trigger);
        // Closes the dialog should the preview leave it open.
        QTimer::singleShot(50, &dialog, &QDialog::accept);
        // Tells the two ways out apart: Rejected means the close ended the dialog, Accepted that
        // the 50 ms timer had to.
        const int result = dialog.exec();
        dialogReturned = true;
        EXPECT_EQ(result, QDialog::Rejected) << "the close closes the dialog first";
        return QStringLiteral("/nowhere/saved.pdf");
    });
    // False although the chooser returned a path: the window was closed in the meantime.
    EXPECT_FALSE(preview->save());
    EXPECT_TRUE(dialogReturned);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull()) << "the preview closes once its dialog has returned";
    // Drops the lambda, which refers to locals of this test, before they go out of scope.
    ReportPreview::setFileChooser([](QWidget*, const QString&, const QString&) { return QString(); });
}

TEST(Preview, FitToPageShowsTheWholePage)
{
    ReportPreview* preview = ReportPreview::open(listing());
    ASSERT_NE(preview, nullptr);
    preview->resize(800, 600);
    // Lets the resize reach the viewport first; fitting before that would use the old size.
    QApplication::processEvents();
    preview->fitToPage();
    auto* scroll = preview->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The scroll area's widget has the size of the page as shown, so it can be compared with the
    // viewport. In a window of 800 x 600 the height is the limit for an A4 page, with 10 pixels
    // allowed for margins.
    const QSize page = scroll->widget()->size();
    const QSize area = scroll->viewport()->size();
    EXPECT_LE(page.width(), area.width());
    EXPECT_LE(page.height(), area.height());
    // the whole height is used: an A4 page is taller than wide
    EXPECT_GE(page.height(), area.height() - 10);
    EXPECT_LT(preview->zoom(), 1.0);
    preview->setZoom(1.0);
    EXPECT_GT(scroll->widget()->height(), area.height());  // actual size scrolls
    preview->close();
    QApplication::processEvents();
}

TEST(Preview, NameWithoutSuffixTakesTheChosenFileType)
{
    const QString csv = "CSV file (*.csv)";
    // The suffix comes from the pattern in the filter's brackets, so "(*.csv)" adds ".csv". Only a
    // name without a suffix is changed.
    EXPECT_EQ(ReportPreview::withFilterSuffix("/tmp/sales", csv), "/tmp/sales.csv");
    EXPECT_EQ(ReportPreview::withFilterSuffix("/tmp/sales", "Excel spreadsheet (*.xlsx)"), "/tmp/sales.xlsx");
    EXPECT_EQ(ReportPreview::withFilterSuffix("/tmp/sales.txt", csv), "/tmp/sales.txt");  // typed suffix wins
    EXPECT_EQ(ReportPreview::withFilterSuffix("", csv), "");  // cancelled
    // The two steps used together: the added suffix is what formatForPath() goes by, so the chosen
    // filter decides the file's format.
    EXPECT_EQ(formatForPath(ReportPreview::withFilterSuffix("/tmp/sales", csv)), ExportFormat::Csv);
}

TEST(Preview, WaitUntilClosedReturnsWhenTheWindowCloses)
{
    ReportPreview* preview = ReportPreview::open(receipt());
    ASSERT_NE(preview, nullptr);
    // Must be queued before the wait, which blocks. The timer fires inside it and closes the
    // window; without it the test would never return.
    QTimer::singleShot(0, preview, &QWidget::close);
    preview->waitUntilClosed();
    QApplication::processEvents();
    EXPECT_FALSE(ReportPreview::isActive("Sample receipt"));
}

TEST(Preview, PrintCommandSaysWhyPrintingFailed)
{
    ScopedFakePrinters none(QStringList{}, QString());
    // Collects the texts of the dialogs shown, so the message can be checked after the command.
    brindle::testing::ScriptedDialogs dialogs;
    ReportPreview* preview = ReportPreview::open(receipt());
    ASSERT_NE(preview, nullptr);
    QAction* print = nullptr;
    // The action is looked up by its exact caption, so changing "Print" in the window breaks this
    // test at the null check below.
    for (QAction* action : preview->findChildren<QAction*>())
        if (action->text() == "Print")
            print = action;
    ASSERT_NE(print, nullptr);
    print->trigger();
    // trigger() runs the command before returning, so the text is already there. Exactly one
    // dialog may appear, with the same words that printReport() gives as its error.
    EXPECT_EQ(dialogs.texts(), QStringList{"No printer is installed."});
    preview->close();
    QApplication::processEvents();
}
