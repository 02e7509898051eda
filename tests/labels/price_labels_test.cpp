// The eight quantity and weight labels rendered: page size, turned text,
// the bar code's box, prices left out, dates, and long descriptions.
#include "labels/LabelReports.h"
#include "labels/PriceLabels.h"
#include "report/ReportRender.h"
#include "support/FakePrinters.h"
#include "support/QtPrinting.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace price_labels_test {

using namespace brindle;
using namespace brindle::labels;

namespace {

// Asks the pdfinfo tool for the page size and converts it to millimetres. If the tool cannot
// start, runs over 30 seconds or prints no size, the result is an invalid size of -1 by -1, which
// fails the caller's comparison.
QSizeF priceLabelPdfSizeMm(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000))
        return {};
    // A line such as "Page size: 283.46 x 144.57 pts" gives about 100 by 51 mm.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch())
        return {};
    // A PDF point is 1/72 inch and an inch is 25.4 mm.
    constexpr double kMmPerPoint = 25.4 / 72.0;
    return QSizeF(m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint);
}

// Ready-made label texts, nothing calculated. Without prices the price and total fields stay
// empty, as the set-up leaves them, and the special flag then has no effect.
PriceLabelContent cheeseLabel(bool prices, bool special)
{
    PriceLabelContent l;
    l.matCode = QStringLiteral("CHEESE");
    l.description = QStringLiteral("Cheddar");
    l.barCode = QStringLiteral("9400001000039");
    l.amountCaption = QStringLiteral("NET WT. kg");
    l.amount = QStringLiteral("0.75");
    if (prices) {
        l.priceCaption = QStringLiteral("Price $/kg");
        l.unitPriceLine = special ? QStringLiteral("Was  $12.99 now $9.74") : QStringLiteral("$12.99");
        l.specialLine = special;
        l.totalCaption = QStringLiteral("TOTAL PRICE $");
        l.total = QStringLiteral("9.74");
    }
    l.packedCaption = QStringLiteral("Packed on");
    l.packed = QStringLiteral("10 03 24");
    l.useCaption = QStringLiteral("Best before");
    l.use = QStringLiteral("17 03 24");
    l.name = QStringLiteral("Corner Shop");
    l.address = QStringLiteral("1 Main St, Town, PH 09 123");
    return l;
}

}  // namespace

// Draws each label member with and without prices, checks the placed items first and then the
// written PDF, so a fault in layout can be told from one in the PDF output.
TEST(PriceLabels, EveryMemberRendersToPdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(priceLabelMembers().size(), 8u);
    const QStringList lines{"Aged 12 months", "Made in NZ", "Keep cold", "Line four", "Line five"};
    for (const PriceLabelMember& m : priceLabelMembers()) {
        for (bool prices : {true, false}) {
            SCOPED_TRACE(std::string(m.className) + (prices ? " with prices" : " without prices"));
            // Passing prices for both flags makes each priced label a special one, which the 12
            // point check further down relies on.
            const LabelPages out = priceLabelPages(m, cheeseLabel(prices, prices), lines);
            ASSERT_EQ(out.pages.pageCount(), 1);
            EXPECT_TRUE(out.undrawnCodes.isEmpty());
            const report::Page& page = out.pages.pages[0];
            EXPECT_DOUBLE_EQ(page.widthMm, m.pageWidth);
            EXPECT_DOUBLE_EQ(page.heightMm, m.pageLength);
            const QRectF labelRect(0, 0, m.pageWidth, m.pageLength);
            for (const report::PlacedItem& item : page.items) {
                EXPECT_TRUE(labelRect.contains(item.rect)) << item.item.toStdString() << " leaves the label";
                // The bar code is left out of the check on turning; it is checked against its own
                // box instead.
                if (item.item != QLatin1String("Barcode")) {
                    EXPECT_EQ(item.rotation, 270) << item.item.toStdString() << " is not turned";
                }
            }
            const report::PlacedItem* bar = page.find("Barcode");
            ASSERT_NE(bar, nullptr);
            // The drawn bars may be smaller than the member's box but not leave it; 0.01 mm allows
            // for rounding.
            EXPECT_TRUE(m.barcode.rect().adjusted(-0.01, -0.01, 0.01, 0.01).contains(bar->rect));
            // Without prices there must be no Total item at all, not one holding an empty text.
            EXPECT_EQ(page.texts("Total"), prices ? QStringList{"9.74"} : QStringList{});
            EXPECT_EQ(page.texts("Amount"), QStringList{"0.75"});
            // All five lines are offered to each member, and its longLines decides how many are
            // placed: four drops "Line five", and none drops them all.
            EXPECT_EQ(page.texts("Long5"), m.longLines == 5 ? QStringList{"Line five"} : QStringList{});
            EXPECT_EQ(page.texts("Long4"), m.longLines >= 4 ? QStringList{"Line four"} : QStringList{});
            if (prices) {
                EXPECT_EQ(page.find("PriceLine")->font.pointSize, 12);
            }

            // The 1 or 0 in the name keeps the priced and unpriced PDFs of a member apart.
            const QString pdf = dir.filePath(QString::fromLatin1(m.className) + (prices ? "1" : "0") + ".pdf");
            QString error;
            ASSERT_TRUE(report::writePdf(out.pages, pdf, &error)) << error.toStdString();
            const QSizeF size = priceLabelPdfSizeMm(pdf);
            // The size has been through points and the tool's rounding, so it is compared within
            // 0.2 mm and not exactly.
            EXPECT_NEAR(size.width(), m.pageWidth, 0.2);
            EXPECT_NEAR(size.height(), m.pageLength, 0.2);
            // Spaces are removed because text extraction may space turned text differently. The
            // expected texts are therefore written closed up, "10 03 24" as "100324".
            const QString text = brindle::testing::pdfFileText(pdf).simplified().remove(' ');
            EXPECT_TRUE(text.contains("Cheddar")) << text.toStdString();
            EXPECT_TRUE(text.contains("NETWT.kg"));
            EXPECT_TRUE(text.contains("100324"));
            EXPECT_EQ(text.contains("TOTALPRICE$"), prices);
            EXPECT_EQ(text.contains("Was$12.99now$9.74"), prices);
            EXPECT_EQ(text.contains("MadeinNZ"), m.longLines > 0);
        }
    }
}

// Covers what is left off: no bar code item for an empty code, and no item for an empty
// description line.
TEST(PriceLabels, LabelsWithoutABarCodeOrWithOneLine)
{
    const PriceLabelMember* m = findPriceLabelMember(QStringLiteral("TQL51100QuantityLDForm"));
    ASSERT_NE(m, nullptr);
    PriceLabelContent label = cheeseLabel(true, false);
    label.barCode.clear();
    const LabelPages out = priceLabelPages(*m, label, {"One line only", "", "", "", ""});
    const report::Page& page = out.pages.pages.at(0);
    EXPECT_EQ(page.find("Barcode"), nullptr);
    EXPECT_EQ(page.texts("Long1"), QStringList{"One line only"});
    EXPECT_TRUE(page.texts("Long2").isEmpty());
    EXPECT_EQ(page.find("PriceLine")->font.pointSize, 10) << "the plain price keeps the member's size";

    label.barCode = QStringLiteral("940000100004");
    // A 12-character code is reported back in undrawnCodes, so the caller can tell the user which
    // code is missing from the label.
    EXPECT_EQ(priceLabelPages(*m, label, {}).undrawnCodes, QStringList{"940000100004"});
    EXPECT_EQ(findPriceLabelMember(QStringLiteral("TNoSuchForm")), nullptr);
    // The quantity caption sits above the quantity when the label is read turned.
    const report::Page plain =
        priceLabelPages(*findPriceLabelMember(QStringLiteral("TQL51100QuantityForm")), cheeseLabel(true, false), {})
            .pages.pages.at(0);
    // Turned lines are stacked along the page's x axis, so their order is tested on the left
    // edges: Description furthest right, then Name, then Address.
    EXPECT_GT(plain.find("Description")->rect.left(), plain.find("Name")->rect.left());
    EXPECT_GT(plain.find("Name")->rect.left(), plain.find("Address")->rect.left());
}

}  // namespace price_labels_test
