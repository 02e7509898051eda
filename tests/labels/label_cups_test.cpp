// Labels through the real print path: one label of each family printed on
// a PDF queue of a private CUPS (support/PrivateCups.h), read back with
// pdftotext and pdfinfo.
#include "labels/LabelItems.h"
#include "labels/LabelRuns.h"
#include "labels_fixture.h"
#include "report/ReportPrint.h"
#include "support/PrivateCups.h"
#include "support/QtPrinting.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace label_cups_test {

using namespace brindle;
using namespace brindle::labels;

namespace {

// Gives the page size in millimetres as pdfinfo reports it, at 72 points to the inch: 176 points
// are about 62.1 mm. If the tool does not run or prints no size, the result is an invalid QSizeF
// of -1 by -1, which fails the size checks of the caller.
QSizeF pdfPageSize(const QByteArray& pdf)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.write(pdf);
    // pdfinfo is another process and reads the file by name, so the bytes must have left this
    // one's buffer first.
    file.flush();
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file.fileName()});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    constexpr double kMmPerPoint = 25.4 / 72.0;
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint)
                        : QSizeF();
}

}  // namespace

// The private CUPS with a label printer's queue: a PPD that takes custom
// page sizes, as the label printers' drivers do, passing PDF through.
class LabelsThroughCups : public brindle::testing::PrivateCups {
protected:
    void SetUp() override
    {
        PrivateCups::SetUp();
        // A skip or fatal failure in the base SetUp() returns from that function only, so it has
        // to be asked for here before a queue is added to a server that may not be running.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Custom sizes run from 36 to 612 points wide and up to 1008 high, about 12.7 to 215.9 mm
        // by up to 355.6 mm; a label form outside that would not fit this queue. The hardware
        // margins are zero, so the whole label can be printed on.
        write("label.ppd",
              "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
              "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"BRLABEL.PPD\"\n"
              "*Manufacturer: \"Brindle\"\n*Product: \"(Brindle test label printer)\"\n"
              "*ModelName: \"Brindle test label printer\"\n*ShortNickName: \"Brindle test label printer\"\n"
              "*NickName: \"Brindle test label printer\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
              "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
              "*TTRasterizer: Type42\n"
              "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
              "*VariablePaperSize: True\n*MaxMediaWidth: \"612\"\n*MaxMediaHeight: \"1008\"\n"
              "*HWMargins: 0 0 0 0\n"
              "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice\"\n"
              "*ParamCustomPageSize Width: 1 points 36 612\n*ParamCustomPageSize Height: 2 points 36 1008\n"
              "*ParamCustomPageSize WidthOffset: 3 points 0 0\n*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
              "*ParamCustomPageSize Orientation: 5 int 0 0\n"
              "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: w62h87\n"
              "*PageSize w62h87/62 x 30.5 mm: \"<</PageSize[176 87]>>setpagedevice\"\n*CloseUI: *PageSize\n"
              "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: w62h87\n"
              "*PageRegion w62h87/62 x 30.5 mm: \"<</PageSize[176 87]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
              "*DefaultImageableArea: w62h87\n*ImageableArea w62h87/62 x 30.5 mm: \"0 0 176 87\"\n"
              "*DefaultPaperDimension: w62h87\n*PaperDimension w62h87/62 x 30.5 mm: \"176 87\"\n");
        // Needs the PPD written above. After -p, the -E option enables the queue and lets it
        // accept jobs; before -p it would ask for encryption instead. The file device writes each
        // job to output(), where the test picks it up, and the queue name must match the one given
        // to PrintTarget::named().
        run("lpadmin", {"-p", "LabelPrinter", "-E", "-v", "file://" + output(), "-P", root + "/label.ppd"});
    }
};

TEST_F(LabelsThroughCups, OneLabelOfEachFamilyPrintsOnItsPage)
{
    brindle::testing::DataFixture data;
    data.create({.leaveOut = brindle::testing::LabelShop::tablesLeftOut()});
    // The box and the piece share the code APPLE but differ in bar code and price, so the printed
    // $5.00 or $5.50 shows which of the two tables a label was filled from.
    data.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"MATCODECOY", "APPLE-1"},
                                  {"MATDESC", "Apple box"}, {"BARCODE", "9400001000015"}, {"MATPRICE", 5.0}});
    data.insert("StkItems.dbf", {{"COYCODE", 1}, {"ITEMCODE", "APPLE"}, {"BARCODE", "2000000000015"},
                                 {"ITEMDESC", "Apple piece"}, {"ITEMPRICE", 5.5}, {"EDITION", "CLSH"}});
    LabelLookup lookup(data.path(), 1);
    // The code is not always of the same kind: the first two rows ask by item code, the last two
    // by bar code. The text is something that the row's label must show.
    const struct {
        const char* member;
        const char* code;
        const char* text;
    } prints[] = {
        {"TMaterialsPB6136TicketForm", "APPLE", "$5.00"},
        {"TMaterialsBarTicketForm", "APPLE", "9400001000015"},
        {"TMaterialsDY3257NPTicketForm", "9400001000015", "Apple box"},
        {"TItemsQL6230TicketForm", "2000000000015", "$5.50"},
    };
    for (const auto& p : prints) {
        SCOPED_TRACE(p.member);
        // Every print lands in the same file, so the last label's PDF is removed first; otherwise
        // it could be read as the result of this one.
        QFile::remove(output());
        const LabelMember& m = *findMember(QString::fromLatin1(p.member));
        const LabelPages out = singleLabelRun(lookup, m, QString::fromLatin1(p.code), QDate(2024, 3, 10), "Label");
        QString error;
        ASSERT_TRUE(report::printReport(out.pages, report::PrintTarget::named("LabelPrinter"), 1, &error))
            << error.toStdString();
        // The queue's file may still be growing when the queue looks idle.
        QByteArray pdf = waitForOutput();
        // A finished PDF ends with the %%EOF marker, perhaps followed by a line break, hence
        // trimmed(). The file is read again up to 20 times until the marker is there.
        for (int tries = 0; tries < 20 && !pdf.trimmed().endsWith("%%EOF"); ++tries)
            pdf = waitForOutput();
        ASSERT_TRUE(pdf.startsWith("%PDF")) << "no job arrived";
        const QString text = brindle::testing::pdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromLatin1(p.text))) << text.toStdString();
        // The label's own size, to the point CUPS counts in; a label wider
        // than long travels as a landscape job on portrait media.
        const QSizeF size = pdfPageSize(pdf);
        // Shorter side is compared with shorter and longer with longer, so a turned page passes.
        // One point is about 0.35 mm, so the 0.4 mm allowance covers rounding to a whole point.
        EXPECT_NEAR(std::min(size.width(), size.height()), std::min(m.pageWidth, m.pageLength), 0.4);
        EXPECT_NEAR(std::max(size.width(), size.height()), std::max(m.pageWidth, m.pageLength), 0.4);
    }
}

}  // namespace label_cups_test
