// Saved exports as a shop opens them: the spreadsheet's sheet name, its
// figures and dates, over-long cells, CSV texts a spreadsheet would run as
// formulas, file names with dots, and a disk that fills up part way.
#include "report/ReportDataSource.h"
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle::report;

namespace {

// A report of one detail line holding the given cells, left to right.
PageList oneLine(const QStringList& cells, const QString& title = {})
{
    Report r;
    r.title = title;
    Band& d = r.setDetail(nullptr, 5);
    for (int i = 0; i < cells.size(); ++i)
        d.add(Item::label(QString("c%1").arg(i), QRectF(i * 25, 0, 24, 5), cells[i]));
    return layoutReport(r);
}

QString xlsxPart(const QString& path, const char* part)
{
    QProcess unzip;
    unzip.start("unzip", {"-p", path, part});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Regression: a title cut to 31 characters that began or ended with an
// apostrophe left the spreadsheet without a sheet, and the export crashed.
TEST(Export, SpreadsheetSheetNameFromAnyTitle)
{
    const struct {
        const char* title;
        const char* sheet;
    } cases[] = {
        {"Coupon sales report for  Kiwis' Corner", "Coupon sales report for  Kiwis"},
        {"'Specials' report", "Specials' report"},
        {"'''", "Report"},
        {"[Sales]: 1/3/2024", "Sales   1 3 2024"},
        {"", "Report"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath("sheet.xlsx");
        QString error;
        ASSERT_TRUE(exportReport(oneLine({"Milk"}, c.title), path, ExportFormat::Xlsx, &error))
            << c.title << " " << error.toStdString();
        EXPECT_TRUE(xlsxPart(path, "xl/workbook.xml").contains(QString("<sheet name=\"%1\"").arg(c.sheet)))
            << c.title << xlsxPart(path, "xl/workbook.xml").toStdString();
        EXPECT_TRUE(xlsxPart(path, "xl/sharedStrings.xml").contains(">Milk<")) << c.title;
    }
}

TEST(Export, FiguresAndDatesOfTheReportMasks)
{
    const struct {
        const char* text;
        double value;
        const char* format;
    } figures[] = {
        {"$12.50", 12.5, "$#,##0.00"},   {"1,234.50", 1234.5, "#,##0.00"},
        {"-$5.00", -5, "$#,##0.00"},     {"$1,234.50", 1234.5, "$#,##0.00"},
        {"-1,234,567.5", -1234567.5, "#,##0.0"}, {"12.50", 12.5, ""},
        {"1001", 1001, ""},               {"-5", -5, ""},
    };
    for (const auto& f : figures) {
        const auto figure = cellFigure(f.text);
        ASSERT_TRUE(figure.has_value()) << f.text;
        EXPECT_DOUBLE_EQ(figure->value, f.value) << f.text;
        EXPECT_EQ(figure->format, f.format) << f.text;
    }
    for (const char* text : {"00123", "9400000000001", "12E3", "$", "1,23", "$-5", "12,34,567", "", "MILK2L",
                             "$1.2.3", "15/03/2024"})
        EXPECT_FALSE(cellFigure(text).has_value()) << text;

    EXPECT_EQ(cellDate("15/03/2024")->date, QDate(2024, 3, 15));
    EXPECT_EQ(cellDate("15/03/2024")->format, "dd/mm/yyyy");
    EXPECT_EQ(cellDate("4 Mar 2024")->date, QDate(2024, 3, 4));
    EXPECT_EQ(cellDate("4 Mar 2024")->format, "d mmm yyyy");
    EXPECT_EQ(cellDate("4 March 2024")->format, "d mmmm yyyy");
    for (const char* text : {"31/02/2024", "Mar 2024", "1001", "4 Mar 2024 extra"})
        EXPECT_FALSE(cellDate(text).has_value()) << text;
}

// Regression: amounts through the money masks were stored as text, so a
// shopkeeper could neither sum nor sort them.
TEST(Export, SpreadsheetStoresAmountsAsNumbersAndDatesAsDates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("money.xlsx");
    QString error;
    ASSERT_TRUE(exportReport(oneLine({"$12.50", "1,234.50", "-$5.00", "$1,234.50", "15/03/2024", "00123"}), path,
                             ExportFormat::Xlsx, &error))
        << error.toStdString();
    const QString sheet = xlsxPart(path, "xl/worksheets/sheet1.xml");
    const QString styles = xlsxPart(path, "xl/styles.xml");
    // each figure is a number cell whose style shows it as the report did
    const auto numberCell = [&](const QString& ref, const QString& value, const QString& format) {
        const QRegularExpression cell(QString("<c r=\"%1\" s=\"(\\d+)\"><v>%2</v></c>")
                                          .arg(ref, QRegularExpression::escape(value)));
        const QRegularExpressionMatch m = cell.match(sheet);
        if (!m.hasMatch())
            return false;
        // the style's number format: the n-th <xf> of cellXfs names a numFmtId
        const QString xfs = styles.section("<cellXfs", 1).section("</cellXfs>", 0, 0);
        const QStringList entries = xfs.split("<xf ").mid(1);
        const int style = m.captured(1).toInt();
        if (style >= entries.size())
            return false;
        const QString id = QRegularExpression("numFmtId=\"(\\d+)\"").match(entries[style]).captured(1);
        // the library writes "$" formats quoted ("\"$\"#,##0.00") or plain
        return styles.contains(QString("numFmtId=\"%1\" formatCode=\"%2\"").arg(id, format))
               || styles.contains(QString("numFmtId=\"%1\" formatCode=\"%2\"")
                                      .arg(id, QString(format).replace("$", "&quot;$&quot;")));
    };
    EXPECT_TRUE(numberCell("A1", "12.5", "$#,##0.00")) << sheet.toStdString() << styles.toStdString();
    EXPECT_TRUE(numberCell("B1", "1234.5", "#,##0.00"));
    EXPECT_TRUE(numberCell("C1", "-5", "$#,##0.00"));
    EXPECT_TRUE(numberCell("D1", "1234.5", "$#,##0.00"));
    EXPECT_TRUE(numberCell("E1", "45366", "dd/mm/yyyy"));  // 15 March 2024 as the spreadsheet counts days
    EXPECT_TRUE(sheet.contains("<c r=\"F1\" t=\"s\">"));      // the code stays text
    EXPECT_TRUE(xlsxPart(path, "xl/sharedStrings.xml").contains(">00123<"));
}

// Regression: a cell the spreadsheet refused for its length was left out
// and the export said it succeeded.
TEST(Export, SpreadsheetCellTooLongIsCutAndMarked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.xlsx");
    const QString longText = QString(40000, u'x');
    QString error;
    ASSERT_TRUE(exportReport(oneLine({"Notes", longText}), path, ExportFormat::Xlsx, &error)) << error.toStdString();
    const QString strings = xlsxPart(path, "xl/sharedStrings.xml");
    const QRegularExpressionMatch m = QRegularExpression("<t>(x+ \\[cut\\])</t>").match(strings);
    ASSERT_TRUE(m.hasMatch()) << "the long cell is missing";
    EXPECT_EQ(m.captured(1).size(), 32767);
    EXPECT_TRUE(xlsxPart(path, "xl/worksheets/sheet1.xml").contains("<c r=\"B1\" t=\"s\">"));
}

// Regression (CSV): a description such as =HYPERLINK(...) became a formula
// when the file was opened in a spreadsheet.
TEST(Export, CsvTextsThatLookLikeFormulasOpenAsText)
{
    const QStringList cells = {"=HYPERLINK(\"http://x\",\"Click\")", "+SUM(A1:A9)", "-2+3", "@cmd", "-5.00",
                               "-$5.00", "-1,234.50", "Milk", "- sold out -"};
    const QString csv = toCsv(oneLine(cells));
    EXPECT_EQ(csv, "\"'=HYPERLINK(\"\"http://x\"\",\"\"Click\"\")\",'+SUM(A1:A9),'-2+3,'@cmd,-5.00,-$5.00,"
                   "\"-1,234.50\",Milk,'- sold out -\r\n")
        << csv.toStdString();
}

// Regression: "Sales 15.03.2024" saved with the CSV filter was written as
// a PDF without a suffix: the text after the dot counted as a suffix.
TEST(Export, NameWithADotTakesTheChosenFileType)
{
    const struct {
        const char* name;
        const char* filter;
        const char* saved;
        ExportFormat format;
    } cases[] = {
        {"Sales 15.03.2024", "CSV file (*.csv)", "Sales 15.03.2024.csv", ExportFormat::Csv},
        {"Takings for J. Smith", "Excel spreadsheet (*.xlsx)", "Takings for J. Smith.xlsx", ExportFormat::Xlsx},
        {"Stock v1.2", "Text file (*.txt)", "Stock v1.2.txt", ExportFormat::Text},
        {"Sales.CSV", "PDF file (*.pdf)", "Sales.CSV", ExportFormat::Csv},  // a typed type wins
        {"Sales.pdf", "CSV file (*.csv)", "Sales.pdf", ExportFormat::Pdf},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = ReportPreview::withFilterSuffix(dir.filePath(c.name), c.filter);
        EXPECT_EQ(path, dir.filePath(c.saved)) << c.name;
        EXPECT_EQ(formatForPath(path), c.format) << c.name;
    }
    // saved through the preview's own step, the file is of the chosen type
    const QString csv = ReportPreview::withFilterSuffix(dir.filePath("Sales 15.03.2024"), "CSV file (*.csv)");
    ReportPreview* preview = ReportPreview::open(oneLine({"Milk", "$2.50"}, "Dotted names"));
    ASSERT_NE(preview, nullptr);
    QString error;
    EXPECT_TRUE(preview->saveAs(csv, &error)) << error.toStdString();
    EXPECT_EQ(readAll(csv), "Milk,$2.50\r\n");
    preview->close();
    QApplication::processEvents();
}

// Regression: with the disk full part way, every format reported the
// failure but left a 4,096-byte fragment in place of the earlier file.
TEST(Export, AFailedExportLeavesTheEarlierFileWhole)
{
    Report r;
    r.title = QStringLiteral("Big");
    auto rows = std::make_shared<MemoryDataSource>(QStringList{"TEXT", "AMT"});
    for (int i = 0; i < 400; ++i)
        rows->addRow({QString("Line %1 of the report, long enough to fill pages").arg(i), QString("$%1.50").arg(i)});
    Band& d = r.setDetail(rows, 5);
    d.add(Item::dataField("a", {0, 0, 60, 5}, "TEXT"));
    d.add(Item::dataField("b", {70, 0, 30, 5}, "AMT", {}, {}, Align::Right));
    const PageList pages = layoutReport(r);
    QTemporaryDir dir;
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Text, ExportFormat::Xlsx, ExportFormat::Pdf}) {
        const QString path = dir.filePath("report.out");
        ASSERT_TRUE(exportReport(pages, path, format));
        const QByteArray before = readAll(path);
        ASSERT_GT(before.size(), 4096) << int(format);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            QString error;
            const bool ok = exportReport(pages, path, format, &error);
            _exit(!ok && !error.isEmpty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not reported, format " << int(format);
        EXPECT_EQ(readAll(path), before) << "format " << int(format);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.out"});
    }
}
