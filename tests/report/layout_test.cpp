#include "SampleReports.h"

#include "report/Barcode.h"
#include "report/ReportFonts.h"
#include "report/ReportLayout.h"

#include <QFontInfo>
#include <QImage>
#include <QTextLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace brindle::report;

namespace {

std::shared_ptr<MemoryDataSource> numbers(int count)
{
    auto rows = std::make_shared<MemoryDataSource>(QStringList{"N", "KIND"});
    for (int i = 1; i <= count; ++i)
        rows->addRow({i, i <= count / 2 ? "A" : "B"});
    return rows;
}

int pageOfBand(const PageList& pages, const QString& band, int occurrence = 0)
{
    for (int p = 0; p < pages.pageCount(); ++p)
        for (const auto& b : pages.pages[size_t(p)].bands)
            if (b.name == band && occurrence-- == 0)
                return p;
    return -1;
}

}  // namespace

// --- the sample listing: every band and item kind -------------------------------

class SampleListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        report = samples::salesListing();
        pages = layoutReport(report);
    }
    Report report;
    PageList pages;
};

TEST_F(SampleListingTest, BreaksOntoASecondPageForTheSecondCashier)
{
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(pageOfBand(pages, "cashierHeader", 0), 0);
    EXPECT_EQ(pageOfBand(pages, "cashierHeader", 1), 1);
    EXPECT_EQ(pages.pages[0].texts("cashierName"), QStringList{"Anna"});
    EXPECT_EQ(pages.pages[1].texts("cashierName"), QStringList{"Ben"});
}

TEST_F(SampleListingTest, TitleOnceHeadersAndFootersOnEveryPage)
{
    EXPECT_EQ(pages.bandCount("title"), 1);
    EXPECT_EQ(pageOfBand(pages, "title"), 0);
    for (int p = 0; p < 2; ++p) {
        const Page& page = pages.pages[size_t(p)];
        EXPECT_EQ(page.texts("pageNo"), QStringList{QString("Page %1").arg(p + 1)});
        EXPECT_EQ(page.texts("colDocket"), QStringList{"Docket"});
        const PlacedItem* footer = page.find("footerText");
        ASSERT_NE(footer, nullptr);
        // the page footer sits at the bottom of the printable area: 297 - 10 - 10
        EXPECT_NEAR(page.bands.back().rect.top(), 277.0, 0.001);
        EXPECT_EQ(page.bands.back().name, "pageFooter");
    }
    // the page header is the first band, the column header follows the title
    EXPECT_EQ(pages.pages[0].bands[0].name, "pageHeader");
    EXPECT_EQ(pages.pages[0].bands[1].name, "title");
    EXPECT_EQ(pages.pages[0].bands[2].name, "columnHeader");
    EXPECT_EQ(pages.pages[1].bands[1].name, "columnHeader");
    EXPECT_EQ(pages.pages[0].texts("printedOn"), QStringList{"Printed on : 7 March 2024"});
}

TEST_F(SampleListingTest, RunningTotalsAndGroupTotals)
{
    EXPECT_EQ(pages.pages[0].texts("running"), (QStringList{"12.50", "52.50", "47.50"}));
    EXPECT_EQ(pages.pages[1].texts("running"), (QStringList{"97.50", "104.75"}));
    // group totals restart for each cashier; the footer sees the group's last row
    EXPECT_EQ(pages.pages[0].texts("cashierTotal"), QStringList{"$47.50"});
    EXPECT_EQ(pages.pages[0].texts("cashierTotalCaption"), QStringList{"Total for Anna"});
    EXPECT_EQ(pages.pages[1].texts("cashierTotal"), QStringList{"$57.25"});
    EXPECT_EQ(pages.pages[1].texts("cashierTotalCaption"), QStringList{"Total for Ben"});
    EXPECT_EQ(pages.pages[1].texts("grandTotal"), QStringList{"$104.75"});
}

TEST_F(SampleListingTest, FieldsPrintThroughTheirFormats)
{
    EXPECT_EQ(pages.pages[0].texts("slipDate"), (QStringList{"4 Mar 2024", "4 Mar 2024", "5 Mar 2024"}));
    EXPECT_EQ(pages.pages[0].texts("netAmt"), (QStringList{"$12.50", "$40.00", "-$5.00"}));
    EXPECT_EQ(pages.pages[0].texts("slipNo").first(), "1001");
}

TEST_F(SampleListingTest, SubDetailFollowsEachDocketAndTheHookHidesNoteLines)
{
    // seven sale lines, the priceless note line is left off
    EXPECT_EQ(pages.bandCount("line"), 6);
    EXPECT_FALSE(pages.allTexts().contains("MISC"));
    const QStringList codes = pages.pages[0].texts("lineCode");
    EXPECT_EQ(codes, (QStringList{"MILK2L", "BREAD", "GIFT", "MILK2L"}));
    // each docket's lines come right after its own detail band
    const auto& bands = pages.pages[0].bands;
    std::vector<QString> order;
    for (const auto& b : bands)
        if (b.name == "detail" || b.name == "line")
            order.push_back(b.name);
    EXPECT_EQ(order, (std::vector<QString>{"detail", "line", "line", "detail", "line", "detail", "line"}));
}

TEST_F(SampleListingTest, WrappedTextStretchesItsBand)
{
    const QStringList desc = pages.pages[0].texts("lineDesc");
    ASSERT_GE(desc.size(), 3);
    // the long description is on two lines, each within the 70 mm box
    EXPECT_TRUE(desc.at(1).startsWith("Wholemeal bread"));
    EXPECT_TRUE(desc.at(2).endsWith("listing"));
    for (const QString& line : desc)
        EXPECT_LE(textWidthMm(FontSpec::arial(8), line), 70.0 + 0.001) << line.toStdString();
    const auto lines = pages.bandPrints("line");
    EXPECT_NEAR(lines[0].rect.height(), 5.0, 0.001);
    EXPECT_NEAR(lines[1].rect.height(), 0.5 + 2 * lineHeightMm(FontSpec::arial(8)), 0.001);
}

TEST_F(SampleListingTest, HookChangesAnItemBeforeTheBandPrints)
{
    EXPECT_EQ(pages.pages[0].texts("subHeading"), QStringList{"Dockets by cashier (5 dockets)"});
}

TEST_F(SampleListingTest, EveryItemKindIsPlaced)
{
    const Page& first = pages.pages[0];
    const Page& last = pages.pages[1];
    ASSERT_NE(first.find("logo"), nullptr);
    EXPECT_EQ(first.find("logo")->kind, PlacedItem::Kind::Image);
    EXPECT_EQ(first.find("titleFrame")->kind, PlacedItem::Kind::Rect);
    EXPECT_FALSE(first.find("titleFrame")->fill.isValid());
    EXPECT_EQ(first.find("colRule")->kind, PlacedItem::Kind::Line);
    EXPECT_EQ(first.find("sideText")->rotation, 90);
    EXPECT_EQ(last.find("downText")->rotation, 270);
    EXPECT_TRUE(last.find("shade")->fill.isValid());
    // the bar codes: bars as filled rectangles and the number under them
    int bars = 0;
    for (const auto& item : last.items)
        if (item.item == "barcode" && item.kind == PlacedItem::Kind::Rect)
            ++bars;
    EXPECT_EQ(bars, 30);
    EXPECT_EQ(last.texts("barcode"), QStringList{"9780201379624"});
    EXPECT_EQ(last.texts("barcodeDown"), QStringList{"950110153000"});  // as stored
    // the turned symbol runs down the label: its bars are stacked downwards
    QRectF down;
    for (const auto& item : last.items)
        if (item.item == "barcodeDown" && item.kind == PlacedItem::Kind::Rect)
            down = down.united(item.rect);
    EXPECT_GT(down.height(), 3 * down.width());
}

// --- the 80 mm receipt ------------------------------------------------------------

TEST(ReceiptLayout, BandHeightsFollowTheHookAndStay)
{
    Report report = samples::receipt80();
    const PageList pages = layoutReport(report);
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.setup.widthMm, 80.0);
    EXPECT_EQ(pages.setup.heightMm, 297.0);
    const auto lines = pages.bandPrints("line");
    ASSERT_EQ(lines.size(), 3u);  // the MISC line without a price is not printed
    EXPECT_NEAR(lines[0].rect.height(), 40 / 3.78, 0.001);
    EXPECT_NEAR(lines[1].rect.height(), 55 / 3.78, 0.001);
    EXPECT_NEAR(lines[2].rect.height(), 40 / 3.78, 0.001);
    // the height set by the hook stays on the band after the run
    EXPECT_NEAR(report.detail.band.heightMm, 40 / 3.78, 0.001);
    // totals after the last line, the message at the end
    const Page& page = pages.pages[0];
    EXPECT_EQ(page.texts("total"), QStringList{"$18.00"});
    EXPECT_EQ(page.texts("change"), QStringList{"$2.00"});
    EXPECT_EQ(page.texts("slipNo"), QStringList{"Transaction No.  1234"});
    EXPECT_EQ(page.texts("date"), QStringList{"7/03/2024 14:05:09"});
    EXPECT_GE(page.texts("message").size(), 2);
    EXPECT_EQ(page.bands.back().name, "summary");
    // the amount is right-aligned to 70.1 mm from the paper's left edge
    EXPECT_NEAR(page.find("amount")->rect.right(), 70.1, 0.001);
    EXPECT_EQ(page.find("amount")->align, Align::Right);
}

TEST(ReceiptLayout, LongReceiptContinuesWithoutRepeatingTheTitle)
{
    Report report = samples::receipt80();
    auto lines = std::static_pointer_cast<MemoryDataSource>(report.detail.source);
    for (int i = 0; i < 40; ++i)
        lines->addRow({1234.0, "ITEM", "1.00 EA of Item", 1.0});
    const PageList pages = layoutReport(report);
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(pages.bandCount("title"), 1);
    EXPECT_EQ(pageOfBand(pages, "totals"), 1);
    for (const Page& page : pages.pages)
        for (const auto& band : page.bands)
            EXPECT_LE(band.rect.bottom(), 297.0 + 0.001);
}

// --- named paper ----------------------------------------------------------------------

struct PaperCase {
    Paper paper;
    double width, height, left, top, right, bottom;
};

class PaperTest : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PaperTest, PageAndMarginsInMillimetres)
{
    const PaperCase& c = GetParam();
    const PageSetup page = PageSetup::of(c.paper);
    EXPECT_DOUBLE_EQ(page.widthMm, c.width);
    EXPECT_DOUBLE_EQ(page.heightMm, c.height);
    EXPECT_DOUBLE_EQ(page.leftMm, c.left);
    EXPECT_DOUBLE_EQ(page.topMm, c.top);
    EXPECT_DOUBLE_EQ(page.rightMm, c.right);
    EXPECT_DOUBLE_EQ(page.bottomMm, c.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    RollsAndLabels, PaperTest,
    ::testing::Values(PaperCase{Paper::Roll80, 80, 297, 0, 0, 0, 0},
                      PaperCase{Paper::Roll58, 58, 297.13, 5, 0, 0, 3},
                      PaperCase{Paper::Label40x28, 40, 28, 1, 1, 1, 0},
                      PaperCase{Paper::Label61x36, 61, 36, 1, 1, 1, 0},
                      PaperCase{Paper::LabelQL29x30, 29, 30.5, 1, 1, 1, 0},
                      PaperCase{Paper::LabelQL62x30, 62, 30.5, 1, 1, 1, 0},
                      PaperCase{Paper::LabelDymo32x57, 59, 36.8, 1, 1, 1, 0},
                      PaperCase{Paper::LabelDymo36x89, 38.1, 90.8, 1, 1, 1, 0},
                      PaperCase{Paper::LabelDymo19x51, 25, 50, 1, 1, 1, 0},
                      PaperCase{Paper::LabelSheet220x323, 220, 323, 7, 15, 7, 0},
                      PaperCase{Paper::LabelSheet220x297, 220, 297, 7, 15, 7, 0},
                      PaperCase{Paper::LabelZebra96x28, 96, 28, 1, 0, 1, 0}));

TEST(Layout, LabelPagesOnePerRowAndTheTurnedPriceReadsDown)
{
    // one label per row on a 29 mm tape; a box may start left of the
    // printable area when its text is turned
    auto rows = std::make_shared<MemoryDataSource>(QStringList{"MATPRICE"});
    rows->addRow({12.5});
    rows->addRow({3.0});
    Report r;
    r.page = PageSetup::of(Paper::LabelQL29x30);
    r.printIfEmpty = false;
    Band& d = r.setDetail(rows, r.page.printableHeight());
    d.newPageAfter = true;
    Item price = Item::dataField("price", {-1, 2, 6.1, 22.5}, "MATPRICE", "$0.00",
                                 FontSpec::arial(12, true), Align::Right);
    price.rotation = 270;
    d.add(price);
    const PageList pages = layoutReport(r);
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(pages.pages[0].texts("price"), QStringList{"$12.50"});
    EXPECT_EQ(pages.pages[1].texts("price"), QStringList{"$3.00"});
    const PlacedItem* placed = pages.pages[0].find("price");
    EXPECT_EQ(placed->rotation, 270);
    // reading downwards along the box's right edge: 1 mm margin - 1 mm + 6.1 mm
    EXPECT_NEAR(placed->rect.right(), 6.1, 0.001);
    EXPECT_NEAR(placed->rect.top(), 3.0, 0.001);
    EXPECT_NEAR(placed->rect.height(), 22.5, 0.001);
    EXPECT_LE(placed->rect.bottom(), 30.5);
}

// --- engine rules on small reports -------------------------------------------------------

TEST(Layout, BandsThatDoNotFitMoveWholeToTheNextPage)
{
    Report r;
    r.page = PageSetup::custom(100, 50, 5, 5, 5, 5);
    r.addPageFooter(5).add(Item::computed("page", {0, 0, 50, 4},
                                          [](const PrintContext& c) { return c.pageNumber(); }));
    Band& d = r.setDetail(numbers(10), 12);
    d.add(Item::dataField("n", {0, 0, 20, 5}, "N"));
    const PageList pages = layoutReport(r);
    // 50 - 5 - 5 - 5 (footer) = 35 mm: two 12 mm bands a page
    ASSERT_EQ(pages.pageCount(), 5);
    for (int p = 0; p < 5; ++p) {
        const Page& page = pages.pages[size_t(p)];
        EXPECT_EQ(page.texts("n"), (QStringList{QString::number(2 * p + 1), QString::number(2 * p + 2)}));
        EXPECT_EQ(page.texts("page"), QStringList{QString::number(p + 1)});
        for (const auto& band : page.bands) {
            if (band.name == "detail") {
                EXPECT_LE(band.rect.bottom(), 40.0 + 0.001);
            }
        }
    }
}

TEST(Layout, ForcedPageBreaksBeforeAndAfterBands)
{
    Report r;
    r.page = PageSetup::custom(100, 100);
    Band& d = r.setDetail(numbers(4), 10);
    d.add(Item::dataField("n", {0, 0, 20, 5}, "N"));
    Group& g = r.detail.addGroup("kind", "KIND");
    g.header = Band("kindHeader", BandKind::GroupHeader, 5);
    g.header->newPageBefore = true;  // not on the first page, which is still empty
    g.footer = Band("kindFooter", BandKind::GroupFooter, 5);
    g.footer->newPageAfter = true;   // no empty page after the last one
    const PageList pages = layoutReport(r);
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(pages.pages[0].texts("n"), (QStringList{"1", "2"}));
    EXPECT_EQ(pages.pages[1].texts("n"), (QStringList{"3", "4"}));
}

TEST(Layout, NestedGroupsCloseInnermostFirst)
{
    auto rows = std::make_shared<MemoryDataSource>(QStringList{"A", "B"});
    const std::pair<const char*, const char*> keys[] = {{"x", "1"}, {"x", "1"}, {"x", "2"}, {"y", "2"}};
    for (auto [a, b] : keys)
        rows->addRow({a, b});
    Report r;
    r.page = PageSetup::custom(100, 200);
    r.setDetail(rows, 5);
    auto& outer = r.detail.addGroup("outer", "A");
    outer.header = Band("outerHead", BandKind::GroupHeader, 5);
    outer.footer = Band("outerFoot", BandKind::GroupFooter, 5);
    auto& inner = r.detail.addGroup("inner", "B");
    inner.header = Band("innerHead", BandKind::GroupHeader, 5);
    inner.footer = Band("innerFoot", BandKind::GroupFooter, 5);
    const PageList pages = layoutReport(r);
    QStringList order;
    for (const auto& b : pages.pages[0].bands)
        order << b.name;
    EXPECT_EQ(order, (QStringList{"outerHead", "innerHead", "detail", "detail", "innerFoot", "innerHead",
                                  "detail", "innerFoot", "outerFoot", "outerHead", "innerHead", "detail",
                                  "innerFoot", "outerFoot"}));
}

TEST(Layout, EmptySourcePrintsTitleAndSummaryOrNothing)
{
    auto empty = std::make_shared<MemoryDataSource>(QStringList{"N"});
    Report r;
    r.addTitle(10).add(Item::label("t", {0, 0, 50, 5}, "Title"));
    r.setDetail(empty, 5).add(Item::dataField("n", {0, 0, 20, 5}, "N"));
    r.detail.header = Band("head", BandKind::GroupHeader, 5);
    r.detail.footer = Band("foot", BandKind::GroupFooter, 5);
    r.addSummary(10).add(Item::label("s", {0, 0, 50, 5}, "Summary"));
    PageList pages = layoutReport(r);
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.pages[0].texts(), (QStringList{"Title", "Summary"}));
    EXPECT_EQ(pages.bandCount("head"), 0);
    EXPECT_EQ(pages.bandCount("foot"), 0);

    r.printIfEmpty = false;  // a label with no row prints nothing
    EXPECT_EQ(layoutReport(r).pageCount(), 0);
}

TEST(Layout, HiddenBandsAndItems)
{
    Report r;
    Band& d = r.setDetail(numbers(3), 5);
    d.add(Item::dataField("n", {0, 0, 20, 5}, "N"));
    d.add(Item::label("odd", {20, 0, 20, 5}, "odd"));
    d.beforePrint = [](BandContext& c) {
        // changes to items stay: the caption is hidden from the second row on
        c.item("odd")->visible = c.value("N").toInt() % 2 == 1 && c.value("N").toInt() < 2;
    };
    r.addSummary(5).visible = false;
    r.summary->add(Item::label("s", {0, 0, 20, 5}, "never"));
    const PageList pages = layoutReport(r);
    EXPECT_EQ(pages.pages[0].texts(), (QStringList{"1", "odd", "2", "3"}));
    EXPECT_EQ(pages.bandCount("summary"), 0);
}

TEST(Layout, TextIsCutToItsBoxUnlessItStretches)
{
    const QString text = "one two three four five six seven eight nine ten eleven twelve";
    Report r;
    Band& d = r.setDetail(nullptr, 10);
    Item fixed = Item::label("fixed", {0, 0, 20, 9}, text, FontSpec::arial(10));
    fixed.wordWrap = true;
    d.add(fixed);
    Item grows = Item::label("grows", {30, 0, 20, 9}, text, FontSpec::arial(10));
    grows.wordWrap = true;
    grows.stretch = true;
    d.add(grows);
    Item single = Item::label("single", {60, 0, 10, 5}, "a very long caption");
    d.add(single);
    const PageList pages = layoutReport(r);
    const Page& page = pages.pages[0];
    const double lh = lineHeightMm(FontSpec::arial(10));
    EXPECT_EQ(page.texts("fixed").size(), qsizetype(9 / lh));
    const QStringList all = wrapText(FontSpec::arial(10), text, 20);
    EXPECT_EQ(page.texts("grows"), all);
    EXPECT_NEAR(page.bands[0].rect.height(), all.size() * lh, 0.001);
    EXPECT_TRUE(page.find("single")->clip);
    EXPECT_FALSE(page.find("grows")->clip);
}

TEST(Layout, TurnedTextRunsAlongTheBox)
{
    Report r;
    r.page = PageSetup::custom(100, 100, 2, 3, 0, 0);
    Band& d = r.setDetail(nullptr, 50);
    Item down = Item::label("down", {10, 5, 8, 40}, "Down", FontSpec::arial(10));
    down.rotation = 270;
    Item up = Item::label("up", {30, 5, 8, 40}, "Up", FontSpec::arial(10));
    up.rotation = 90;
    d.add(down);
    d.add(up);
    const PageList pages = layoutReport(r);
    const double lh = lineHeightMm(FontSpec::arial(10));
    const PlacedItem* a = pages.pages[0].find("down");
    // reading downwards the first line lies along the box's right edge
    EXPECT_NEAR(a->rect.right(), 2 + 18, 0.001);
    EXPECT_NEAR(a->rect.top(), 3 + 5, 0.001);
    EXPECT_NEAR(a->rect.width(), lh, 0.001);
    EXPECT_NEAR(a->rect.height(), 40, 0.001);
    // reading upwards along its left edge
    const PlacedItem* b = pages.pages[0].find("up");
    EXPECT_NEAR(b->rect.left(), 2 + 30, 0.001);
    EXPECT_NEAR(b->rect.bottom(), 3 + 45, 0.001);
}

TEST(Layout, FieldOfAnotherSourceAndUnknownFields)
{
    auto header = std::make_shared<MemoryDataSource>(QStringList{"BUSNAME"});
    header->addRow({"Corner Store"});
    header->first();
    Report r;
    Band& t = r.addTitle(10);
    Item name = Item::dataField("name", {0, 0, 50, 5}, "busname");  // not case sensitive
    name.source = header;
    t.add(name);
    t.add(Item::dataField("missing", {0, 5, 50, 5}, "NOSUCH"));
    r.setDetail(numbers(1), 5);
    const PageList pages = layoutReport(r);
    EXPECT_EQ(pages.pages[0].texts("name"), QStringList{"Corner Store"});
    EXPECT_TRUE(pages.pages[0].texts("missing").isEmpty());
}

// --- fonts and bar codes -------------------------------------------------------------

TEST(Fonts, LayoutFontsMapOntoMetricCompatibleFonts)
{
    EXPECT_EQ(installedFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(installedFamily("Microsoft Sans Serif"), "Liberation Sans");
    EXPECT_EQ(installedFamily("Courier New"), "Liberation Mono");
    EXPECT_EQ(installedFamily("Times New Roman"), "Liberation Serif");
    for (const char* family : {"Arial", "Courier New", "Times New Roman"})
        EXPECT_EQ(QFontInfo(toQFont(FontSpec{family, 10})).family(), installedFamily(family));
    // Arial's widths: "0" is 0.556 em, so ten of them at 10 pt are 19.6 mm
    EXPECT_NEAR(textWidthMm(FontSpec::arial(10), "0000000000"), 10 * 0.556 * 10 / 72 * 25.4, 0.1);
    // Courier is fixed pitch: 0.6 em per character
    EXPECT_NEAR(textWidthMm(FontSpec{"Courier New", 10}, "iiiiiiiiii"), 10 * 0.6 * 10 / 72 * 25.4, 0.1);
}

TEST(Fonts, WidgetsNamingWindowsFontsDrawWithTheLayoutsStandIns)
{
    // The test programs' main() installs the substitutions, as the program's does.
    for (const char* family : {"Microsoft Sans Serif", "Tahoma", "Arial", "Courier New"}) {
        EXPECT_EQ(QFont::substitute(family), installedFamily(family).toLower()) << family;   // kept in lower case
        QWidget widget;
        widget.setFont(QFont(family, 10));
        EXPECT_EQ(QFontInfo(widget.font()).family(), installedFamily(family)) << family;
    }
}

TEST(Fonts, WrapBreaksAtWordsAndKeepsLineBreaks)
{
    const QStringList lines = wrapText(FontSpec::arial(10), "alpha beta gamma\ndelta", 22);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), "alpha beta");
    EXPECT_EQ(lines.last(), "delta");
    // a word longer than the line is broken inside
    const QStringList broken = wrapText(FontSpec::arial(10), "Supercalifragilistic", 10);
    EXPECT_GT(broken.size(), 1);
    EXPECT_EQ(broken.join(QString()), "Supercalifragilistic");
}

// Every line break the wrapping can take, found by laying the paragraph out
// in full: what wrapText must give whichever way it gets there.
QStringList wrappedByLayout(const FontSpec& font, const QString& paragraph, double widthMm)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    const int dotsPerMetre = int(1200.0 / kMmPerInch * 1000.0 + 0.5);
    device.setDotsPerMeterX(dotsPerMetre);
    device.setDotsPerMeterY(dotsPerMetre);
    QTextLayout layout(paragraph, toQFont(font), &device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList out;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthMm / kMmPerInch * 1200.0);
        QString piece = paragraph.mid(line.textStart(), line.textLength());
        while (piece.endsWith(u' '))
            piece.chop(1);
        out << piece;
    }
    layout.endLayout();
    return out;
}

// Fonts and texts where a quick answer could go wrong: Verdana's stand-in
// kerns some pairs apart, text outside Latin-1, trailing spaces.
struct FontsMeasureCase {
    FontSpec font;
    QString text;
};
const FontsMeasureCase kFontsMeasureCases[] = {
    {FontSpec::arial(8), "ITEM12345"},
    {FontSpec::arial(10, true), "Item number 12345 of the shop"},
    {FontSpec{"Courier New", 9}, "0000000000"},
    {FontSpec{"Times New Roman", 12}, "Caf\u00e9 cr\u00e8me  "},
    {FontSpec{"Verdana", 10}, "TTTTTTTTTTTTTTTT"},
    {FontSpec{"Verdana", 10, true}, "C-C-C-C-C-C-C-C-"},
    {FontSpec{"Verdana", 10}, "\u00ab\u00c6\u00ab\u00c6\u00ab\u00c6\u00ab\u00c6"},
    {FontSpec::arial(10), "\u03a9\u03bc\u03ad\u03b3\u03b1 \u20ac12"},
    {FontSpec::arial(10), "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
};

TEST(Fonts, QuickWidthChecksAgreeWithMeasuring)
{
    for (const auto& c : kFontsMeasureCases) {
        const double width = textWidthMm(c.font, c.text);
        ASSERT_GT(width, 1.0) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(textWidthMm(c.font, c.text), width);  // remembered, same answer
        for (const double box : {width * 0.5, width - 0.05, width - 0.0005, width, width + 0.0005, width * 2}) {
            EXPECT_EQ(textWiderThan(c.font, c.text, box), width > box)
                << c.text.toStdString() << " in " << box << " mm, measured " << width;
        }
    }
}

TEST(Fonts, WrappingAShortTextGivesWhatLayingItOutGives)
{
    for (const auto& c : kFontsMeasureCases) {
        const double width = textWidthMm(c.font, c.text);
        for (const double box : {width * 0.4, width * 0.7, width - 0.03, width - 0.001, width, width + 0.001,
                                 width + 0.03, width * 3}) {
            EXPECT_EQ(wrapText(c.font, c.text, box), wrappedByLayout(c.font, c.text, box))
                << c.text.toStdString() << " in " << box << " mm";
            const QString twoParagraphs = c.text + "\n" + c.text;
            const QStringList lines = wrappedByLayout(c.font, c.text, box);
            EXPECT_EQ(wrapText(c.font, twoParagraphs, box), lines + lines) << c.text.toStdString();
        }
    }
}

TEST(Barcode, EncodesStoredDigits)
{
    const Ean13Symbol full = encodeEan13("9780201379624");
    ASSERT_TRUE(full.ok) << full.error.toStdString();
    EXPECT_EQ(full.encoded, "9780201379624");
    EXPECT_NEAR(full.widthModules, 95, 0.001);
    EXPECT_EQ(full.bars.size(), 30u);
    // twelve digits get their check digit from the encoder
    EXPECT_EQ(encodeEan13("978020137962").encoded, "9780201379624");
    EXPECT_EQ(encodeEan13("978020137962").bars.size(), 30u);
    for (const char* bad : {"9780201379625", "12345", "97802013796240", "97802013796a4", ""})
        EXPECT_FALSE(encodeEan13(bad).ok) << bad;
}

TEST(Barcode, CodeThatCannotBeEncodedPrintsAsTextOnly)
{
    auto rows = std::make_shared<MemoryDataSource>(QStringList{"BARCODE"});
    rows->addRow({"ABC123"});
    rows->addRow({""});
    Report r;
    r.setDetail(rows, 20).add(Item::ean13("code", {0, 0, 30, 15}, "BARCODE"));
    const PageList pages = layoutReport(r);
    int rects = 0;
    for (const auto& i : pages.pages[0].items)
        rects += i.kind == PlacedItem::Kind::Rect;
    EXPECT_EQ(rects, 0);
    EXPECT_EQ(pages.pages[0].texts("code"), QStringList{"ABC123"});  // the empty code prints nothing
}
