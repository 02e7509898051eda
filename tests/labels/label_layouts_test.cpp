// The label table drives the one label report: every member renders its
// label page at the exact size, with its texts and its bar code where the
// table puts them; turned texts read down the label and stay on it; the
// sheets hold 11 and 10 bands a page.
#include "labels/LabelItems.h"
#include "labels/LabelLayouts.h"
#include "labels/LabelReports.h"
#include "report/ReportRender.h"
#include "support/FakePrinters.h"
#include "support/QtPrinting.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace label_layouts_test {

using namespace brindle;
using namespace brindle::labels;

namespace {

// The item code differs from the stock code on purpose, so a test can see which of the two a
// member prints.
LabelItem appleItem()
{
    LabelItem item;
    item.matCode = QStringLiteral("APPLE");
    item.itemCode = QStringLiteral("APPLE-PIECE");
    item.description = QStringLiteral("Apple box");
    item.price = 5;
    item.barCode = QStringLiteral("9400001000015");
    return item;
}

// The page size pdfinfo reads from a PDF file, in millimetres.
QSizeF pdfPageSizeMm(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    // If pdfinfo is missing or takes longer than 30 seconds the size comes back invalid, and the
    // comparison with the label's size fails.
    if (!p.waitForFinished(30000))
        return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch m = size.match(out);
    if (!m.hasMatch())
        return {};
    // A point is 1/72 inch and an inch 25.4 mm, so a width of 82.2 pts comes to about 29 mm.
    constexpr double kMmPerPoint = 25.4 / 72.0;
    return QSizeF(m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint);
}

QRectF itemBounds(const report::Page& page, const QString& name)
{
    // Several placed items can share a name, such as the bars of one symbol or the lines of a
    // wrapped text. The result is the rectangle around them together, and it stays null if the
    // name is not on the page.
    QRectF bounds;
    for (const report::PlacedItem& item : page.items)
        if (item.item == name)
            bounds = bounds.isNull() ? item.rect : bounds.united(item.rect);
    return bounds;
}

bool within(const QRectF& inner, const QRectF& outer)
{
    // Positions are sums of doubles, so an item lying exactly on an edge may miss it by a rounding
    // error. A hundredth of a millimetre covers that.
    constexpr double kSlackMm = 0.01;
    return inner.left() >= outer.left() - kSlackMm && inner.top() >= outer.top() - kSlackMm &&
           inner.right() <= outer.right() + kSlackMm && inner.bottom() <= outer.bottom() + kSlackMm;
}

}  // namespace

TEST(LabelLayouts, TheTableHoldsThirtyTwoMembersInFiveFamilies)
{
    int perFamily[5] = {};
    // The family's enum value is the index, so the five families must have the values 0 to 4.
    for (const LabelMember& m : labelMembers())
        ++perFamily[int(m.family)];
    EXPECT_EQ(labelMembers().size(), 32u);
    EXPECT_EQ(perFamily[int(LabelFamily::Price)], 7);
    EXPECT_EQ(perFamily[int(LabelFamily::BarcodePrice)], 6);
    EXPECT_EQ(perFamily[int(LabelFamily::BarcodeNoPrice)], 6);
    EXPECT_EQ(perFamily[int(LabelFamily::ItemDetail)], 7);
    EXPECT_EQ(perFamily[int(LabelFamily::JobNumber)], 6);
    // The families with 6 members lack the 11355 stock, as here and for bar code with price below;
    // asking for such a pair gives null and not a neighbouring member.
    EXPECT_EQ(findMember(LabelFamily::JobNumber, LabelStock::Dymo11355), nullptr);
    EXPECT_EQ(findMember("TJobDY3257BarTicketForm")->unit, std::string("Dy3257JobTick"));
    EXPECT_EQ(findMember("TQL2930JobBarTicketForm")->title(), "Brother QL-series price labels (29 * 30.5)");
    EXPECT_EQ(findMember("TJobPB6136TicketForm")->title(), "Horizontal Labels");
    EXPECT_EQ(findMember(LabelFamily::BarcodePrice, LabelStock::Dymo11355), nullptr);
    EXPECT_EQ(findMember("TQL2930NPBarTicketForm")->unit, std::string("QL2930NPBarTick"));
    EXPECT_EQ(findMember("TQL2930MaterialsBarTicketForm")->title(), "Brother QL-series price labels (29 * 30.5)");
    EXPECT_EQ(findMember("TDy1950ItemsTicketForm")->title(), "Dymo 450 -series price labels (19 * 51)");
    EXPECT_EQ(findMember("TMaterialsTicketForm")->title(), "Horizontal Labels");
}

// One render per member: the page is the label, the texts are where the
// table puts them and on the label, the symbol fills its box.
TEST(LabelLayouts, EveryMemberRendersItsLabelToPdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const LabelMember& m : labelMembers()) {
        SCOPED_TRACE(m.className);
        const LabelPages out = singleLabels(m, {appleItem()}, m.title());
        // Page 0 is read next, so a wrong page count has to end the test here.
        ASSERT_EQ(out.pages.pageCount(), 1);
        const report::Page& page = out.pages.pages[0];
        EXPECT_DOUBLE_EQ(page.widthMm, m.pageWidth);
        EXPECT_DOUBLE_EQ(page.heightMm, m.pageLength);
        const QRectF printable(m.left, m.top, m.pageWidth - m.left - m.right, m.pageLength - m.top);

        // Some members print the item code in the field named Code, and the table's flag says
        // which.
        const QString code = m.codeIsItemCode ? "APPLE-PIECE" : "APPLE";
        EXPECT_EQ(page.texts("Code"), QStringList{code});
        // A long text may be placed as several lines, so the pieces are joined before comparing.
        EXPECT_EQ(page.texts("Description").join(' '), "Apple box");
        for (const report::PlacedItem& item : page.items)
            EXPECT_TRUE(within(item.rect, QRectF(0, 0, m.pageWidth, m.pageLength)))
                << item.item.toStdString() << " leaves the label";
        if (m.price.present) {
            EXPECT_TRUE(page.texts("Price").join(' ').contains("$5.00"));
        } else {
            EXPECT_EQ(page.find("Price"), nullptr);
        }
        for (const QString& name : {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Price")}) {
            const report::PlacedItem* placed = page.find(name);
            if (!placed)
                continue;
            EXPECT_TRUE(within(placed->rect, QRectF(0, 0, m.pageWidth, m.pageLength)))
                << name.toStdString() << " leaves the label";
            // The three texts follow the one flag of the code field: a label is either turned as a
            // whole or not at all.
            EXPECT_EQ(placed->rotation, m.code.turned ? 270 : 0) << name.toStdString();
        }
        // The table's boxes are measured from the margins, the placed items from the page corner,
        // so the box is moved by the left and top margin before the two are compared.
        const QRectF codeBox = m.code.footprint().translated(m.left, m.top);
        EXPECT_TRUE(within(itemBounds(page, "Code"), codeBox));

        if (m.barcode.present) {
            const QRectF bars = itemBounds(page, "Barcode");
            const QRectF box = m.barcode.rect().translated(m.left, m.top);
            EXPECT_TRUE(within(bars, box)) << "symbol outside its box";
            // Lying inside the box is not enough, since a tiny symbol would pass too. The drawn
            // area must be more than 60 % of the box.
            EXPECT_GT(bars.width() * bars.height(), 0.6 * box.width() * box.height()) << "symbol does not fill its box";
            EXPECT_TRUE(within(bars, printable.united(QRectF(0, 0, m.pageWidth, m.pageLength))));
            const report::PlacedItem* bar = page.find("Barcode");
            ASSERT_NE(bar, nullptr);
            // A single bar is a thin rectangle, so its longer side shows the direction: wider than
            // high when the symbol runs down the label.
            if (m.barcode.down)
                EXPECT_GT(bar->rect.width(), bar->rect.height()) << "bars run across the label";
            else
                EXPECT_LT(bar->rect.width(), bar->rect.height());
            EXPECT_TRUE(page.texts("Barcode").contains("9400001000015"));
        } else {
            EXPECT_EQ(page.find("Barcode"), nullptr);
        }

        const QString pdf = dir.filePath(m.name() + ".pdf");
        QString error;
        // The pages are also written out and read back, which checks the file a printer would get
        // and not just the computed layout. The size may differ by 0.2 mm, as PDF sizes are in
        // points.
        ASSERT_TRUE(report::writePdf(out.pages, pdf, &error)) << error.toStdString();
        const QSizeF size = pdfPageSizeMm(pdf);
        EXPECT_NEAR(size.width(), m.pageWidth, 0.2);
        EXPECT_NEAR(size.height(), m.pageLength, 0.2);
        // Text taken from a PDF can come back with blanks between its pieces, above all when it is
        // turned, so they are removed before searching.
        const QString text = brindle::testing::pdfFileText(pdf).simplified().remove(' ');
        EXPECT_TRUE(text.contains("APPLE")) << text.toStdString();
        if (m.price.present) {
            EXPECT_TRUE(text.contains("$5.00")) << text.toStdString();
        }
    }
}

TEST(LabelLayouts, TurnedTextReadsDownTheLabelFromItsAnchor)
{
    // Turning swaps width and height. The code box, 17.2 wide and 5.3 high, is anchored at 25.9
    // and covers 20.6 to 25.9 across and 0.8 to 18 down. The price box starts at -11.6 with a
    // width of 22.5, so its right corner is at 10.9; turned, it covers 4.8 to 10.9 across and 1.6
    // to 24.1 down.
    const LabelMember& m = *findMember("TQL2930MaterialsTicketForm");
    // left-aligned: the box turns about its top-left corner
    EXPECT_EQ(m.code.footprint(), QRectF(25.9 - 5.3, 0.8, 5.3, 17.2));
    // right-aligned: about its top-right corner, so a box left of the
    // printable area lands on it and the text ends where the box starts
    EXPECT_EQ(m.price.footprint(), QRectF(-11.6 + 22.5 - 6.1, 24.1 - 22.5, 6.1, 22.5));
    LabelItem item = appleItem();
    item.price = 12.5;
    const report::Page page = singleLabels(m, {item}, m.title()).pages.pages.at(0);
    // the code line is the label's top line read turned: right of the description
    EXPECT_GT(page.find("Code")->rect.left(), page.find("Description")->rect.left());
    // When a label is read turned, its next line lies further left, so falling left edges mean
    // code, description, price from top to bottom.
    EXPECT_GT(page.find("Description")->rect.left(), page.find("Price")->rect.left());
    EXPECT_EQ(page.texts("Price"), QStringList{"       $12.50"}) << "seven blanks, then the currency format";
    EXPECT_EQ(page.find("Price")->align, report::Align::Right);
}

TEST(LabelLayouts, SheetsHoldElevenAndTenBandsAPage)
{
    // Three labels to a band make 25 bands from these 75 rows: 11 + 11 + 3 on the sheet with bar
    // codes and 10 + 10 + 5 on the other, three pages each.
    std::vector<std::optional<LabelItem>> rows(3 * 25, appleItem());
    const struct {
        SheetKind kind;
        int perPage;
        double length;
    } cases[] = {{SheetKind::A4WithBarcodes, 11, 323}, {SheetKind::A4NoBarcodes, 10, 297}};
    for (const auto& c : cases) {
        const LabelPages out = sheetLabels(sheetLayout(c.kind), rows, kHorizontalLabels);
        ASSERT_EQ(out.pages.pageCount(), 3);
        EXPECT_EQ(out.pages.pages[0].bands.size(), size_t(c.perPage));
        EXPECT_EQ(out.pages.pages[1].bands.size(), size_t(c.perPage));
        // Counted over the three pages together, so a band lost or repeated at a page break would
        // show.
        EXPECT_EQ(out.pages.bandCount("Labels"), 25);
        EXPECT_DOUBLE_EQ(out.pages.pages[0].heightMm, c.length);
        EXPECT_DOUBLE_EQ(out.pages.pages[0].widthMm, 220);
        EXPECT_EQ(out.pages.pages[0].find("Barcode1") != nullptr, c.kind == SheetKind::A4WithBarcodes);
    }
    // Here a single row is enough: this sheet repeats it in its three columns, where the A4 sheets
    // take a new row for each label.
    const LabelPages zebra = sheetLabels(sheetLayout(SheetKind::ZebraThreeAcross), {appleItem()}, "Label");
    ASSERT_EQ(zebra.pages.pageCount(), 1);
    EXPECT_DOUBLE_EQ(zebra.pages.pages[0].widthMm, 96);
    EXPECT_DOUBLE_EQ(zebra.pages.pages[0].heightMm, 28);
    for (const char* column : {"Code1", "Code2", "Code3"})
        EXPECT_EQ(zebra.pages.pages[0].texts(column), QStringList{"APPLE"}) << "one row prints three labels";
}

}  // namespace label_layouts_test
