// Shelf labels and label sheets as they print: 1,000 labels of each family,
// each its own print (the item looked up by its code, the label report laid
// out, the page painted as a PDF, what the label printer's queue receives),
// and the A4 sheet with bar codes from 3,000 queued rows (the queue read,
// each code looked up, 1,000 bands laid out and painted as one PDF).
// Baseline: the same pages drawn directly with QPdfWriter -- the same texts
// in the same boxes and the same libzint symbols at the same positions,
// with no look-up and no layout -- in the same run.  Prints the medians,
// their ratios (goal: at most 1.5) and whether 1,000 labels of a family
// take at most 5 s.
//
//   label_bench [labels per family] [queued rows] [runs]
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "labels/LabelItems.h"
#include "labels/LabelLayouts.h"
#include "labels/LabelReports.h"
#include "labels/LabelRuns.h"
#include "platform/Printers.h"
#include "report/Barcode.h"
#include "report/ReportFonts.h"
#include "report/ReportRender.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace brindle;
using namespace brindle::labels;
using Clock = std::chrono::steady_clock;

namespace {

// The print date given to both the single labels and the sheet run; being fixed, it keeps the
// input the same from day to day.
const QDate kToday(2024, 3, 10);

// Takes its own copy, so sorting leaves the caller's order alone. The list must hold at least one
// value; with an even count the upper of the two middle values is returned, so four runs give the
// third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// These helpers depend on the index alone, so the tables and the baseline get the same texts
// without sharing any data. Index 42 gives C000042.
QString codeOf(int i) { return QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0')); }
QString descOf(int i) { return QStringLiteral("Shelf item number %1, a description that wraps").arg(i); }
// Runs from 1.00 to 100.75 in quarter steps and repeats after 400 items; quarters are exact in
// binary.
double priceOf(int i) { return 1 + (i % 400) * 0.25; }

// Thirteen digits with their check digit.
QString barOf(int i, char lead)
{
    // Eleven padded digits plus the lead make the twelve that the check digit is worked out from.
    QString twelve = QStringLiteral("%1").arg(i, 11, 10, QChar(u'0'));
    twelve.prepend(QLatin1Char(lead));
    // Weights go 1, 3, 1, 3 from the left. For index 1 and lead 9 the digits are 900000000001, the
    // sum is 9 + 3 = 12 and the check digit is 8. The outer remainder below turns a 10 into 0 when
    // the sum is a multiple of ten.
    int sum = 0;
    for (int k = 0; k < 12; ++k)
        sum += (twelve.at(k).unicode() - u'0') * (k % 2 == 0 ? 1 : 3);
    return twelve + QString::number((10 - sum % 10) % 10);
}

// A throwaway data folder filled with items and queued rows. The folder is removed with the
// object, so the shop has to outlive every look-up and run that reads from it.
struct Shop {
    QTemporaryDir dir;
    QString data;

    Shop(int items, int queued)
    {
        data = dir.path() + "/data";
        QDir().mkpath(data);
        // The result of findTable is dereferenced at once, so each name here must be in the
        // schema.
        for (const char* t : {"JXCntrl.DBF", "Materials.DBF", "StkItems.dbf", "BarCodes.dbf"})
            data::createCatalogueTable(data, *data::schema::findTable(t), false);
        data::Table m;
        // The three tables are filled under exclusive opens and are locals of the constructor, so
        // they are gone before main opens the same folder.
        m.open(data, "Materials.DBF", data::OpenMode::Exclusive);
        data::Table d;
        d.open(data, "StkItems.dbf", data::OpenMode::Exclusive);
        for (int i = 0; i < items; ++i) {
            m.append();
            m.field("COYCODE").setInteger(1);
            m.field("MATCODE").setString(codeOf(i));
            // The suffix repeats the company number written to COYCODE, as in C000042-1.
            m.field("MATCODECOY").setString(codeOf(i) + "-1");
            m.field("MATDESC").setString(descOf(i));
            m.field("BARCODE").setString(barOf(i, '9'));
            m.field("MATPRICE").setFloat(priceOf(i));
            m.field("MATACTIVE").setInteger(1);
            m.post();
            d.append();
            d.field("COYCODE").setInteger(1);
            d.field("STKCODE").setString(codeOf(i));
            d.field("ITEMCODE").setString(codeOf(i));
            d.field("EDITION").setString("CLSH");
            // Lead 2 here against lead 9 in Materials keeps the two bar codes of one index apart.
            d.field("BARCODE").setString(barOf(i, '2'));
            // The added text and the 0.50 on the price are repeated by hand in directLabelOf;
            // change both together or the baseline draws other texts.
            d.field("ITEMDESC").setString(descOf(i) + ", piece");
            d.field("ITEMPRICE").setFloat(priceOf(i) + 0.5);
            d.post();
        }
        data::Table q;
        q.open(data, "BarCodes.dbf", data::OpenMode::Exclusive);
        for (int r = 0; r < queued; ++r) {
            q.append();
            q.field("COYCODE").setInteger(1);
            // Integer division gives three rows in a row the same item. With 1,000 items, rows 0
            // to 2 hold item 0, rows 3 to 5 item 919 and rows 6 to 8 item 838, so the queue is not
            // in item order; 3,000 rows meet each item in one batch.
            q.field("BARCODE").setString(barOf((r / 3 * 7919) % items, '9'));   // batches of three
            q.post();
        }
    }
};

// --- the baseline: the same pages drawn directly ------------------------------------

QRectF toDots(const QRectF& mm, double dotsPerMm)
{
    return QRectF(mm.left() * dotsPerMm, mm.top() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
}

Qt::Alignment alignOf(report::Align a)
{
    // Gives the horizontal part alone, with left as the fallback; drawText adds the vertical flag.
    return a == report::Align::Right ? Qt::AlignRight : a == report::Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
}

// Text in its box (turned boxes read down the page), a line at a time.
void drawText(QPainter& p, const QRectF& boxMm, const QStringList& lines, const report::FontSpec& font,
              report::Align align, bool turned, double dotsPerMm)
{
    const QRectF box = toDots(boxMm, dotsPerMm);
    const double lineHeight = report::lineHeightMm(font) * dotsPerMm;
    p.save();
    p.setFont(report::toQFont(font));
    // One line high and relative to the box corner, because the painter's origin is moved there
    // next.
    QRectF frame(0, 0, box.width(), lineHeight);
    if (turned) {
        // With the origin at the top right corner and a quarter turn clockwise, x runs down the
        // page and y runs to the left. The first line therefore lies along the right edge, and a
        // line is as long as the box is high. The move must come before the turn.
        p.translate(box.right(), box.top());
        p.rotate(90);
        frame.setWidth(box.height());
    } else {
        p.translate(box.topLeft());
    }
    for (const QString& line : lines) {
        // Lines arrive already broken, so no wrapping is done here; a line longer than its frame
        // is drawn on past it rather than cut.
        p.drawText(frame, int(alignOf(align)) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, line);
        frame.translate(0, lineHeight);
    }
    p.restore();
}

void drawSymbol(QPainter& p, const BarcodeBox& b, const QPointF& originMm, const QString& code, double dotsPerMm)
{
    const report::Ean13Symbol symbol = report::encodeEan13(code);
    const QRectF box = toDots(b.rect().translated(originMm), dotsPerMm);
    const report::FontSpec font{QStringLiteral("Tahoma"), 8};
    const double textHeight = report::lineHeightMm(font) * dotsPerMm;
    p.save();
    // These are the sizes as the symbol sees them: along the bars' row and along the bars. A box
    // turned down swaps them, so one 10 wide and 30 high is drawn as 30 by 10.
    double width = box.width(), height = box.height();
    if (b.down) {
        p.translate(box.right(), box.top());
        p.rotate(90);
        std::swap(width, height);
    } else {
        p.translate(box.topLeft());
    }
    // Bar positions are in modules and are scaled so that the whole symbol fills the box's width;
    // one text line is left free below the bars for the digits.
    for (const auto& bar : symbol.bars)
        p.fillRect(QRectF(bar.x / symbol.widthModules * width, 0, bar.width / symbol.widthModules * width,
                          height - textHeight),
                   Qt::black);
    p.setFont(report::toQFont(font));
    p.drawText(QRectF(0, height - textHeight, width, textHeight), Qt::AlignHCenter | Qt::AlignTop, symbol.encoded);
    p.restore();
}

struct DirectLabel {
    QString code, description, price, bar;
};

void drawLabel(QPainter& p, const LabelMember& m, const DirectLabel& l, double dotsPerMm)
{
    const QPointF origin(m.left, m.top);
    // Measured from the left and top margins, as the boxes are, so it starts at 0,0. The right
    // margin is taken off, but the page is used down to its lower edge.
    const QRectF printable(0, 0, m.pageWidth - m.left - m.right, m.pageLength - m.top);
    const auto text = [&](const TextBox& box, const QString& value, bool wraps) {
        if (!box.present)
            return;
        // as on the label: a turned text or a price runs on to the edge when longer than its box
        QRectF r = box.footprint();
        // The price is recognised by the address of its box, so the box must be passed by
        // reference. Length is compared along the reading direction, which is the height for a
        // turned box.
        if ((box.turned || &box == &m.price) && report::textWidthMm(box.font(), value) > (box.turned ? r.height() : r.width())) {
            // The box grows on the side away from its alignment: right-aligned text gains room at
            // its start, other text at its end. For a turned box the start is the top.
            if (box.turned)
                box.align == report::Align::Right ? r.setTop(0) : r.setBottom(printable.bottom());
            else
                box.align == report::Align::Right ? r.setLeft(0) : r.setRight(printable.right());
        }
        // The cut to the printable area comes before the shift by the margins, since both
        // rectangles are still relative to them.
        const QRectF at = r.intersected(printable).translated(origin);
        const double run = box.turned ? at.height() : at.width();
        QStringList lines = wraps && !box.oneLine ? report::wrapText(box.font(), value, run) : QStringList{value};
        const double across = box.turned ? at.width() : at.height();
        // Whole lines that fit across the box, but at least one, so a box lower than its font
        // still shows text. A depth of 10 mm with 4 mm lines takes two.
        const int fit = std::max(1, int(across / report::lineHeightMm(box.font())));
        drawText(p, at, lines.mid(0, fit), box.font(), box.align, box.turned, dotsPerMm);
    };
    text(m.code, l.code, false);
    text(m.description, l.description, true);
    text(m.price, l.price, false);
    if (m.barcode.present)
        drawSymbol(p, m.barcode, origin, l.bar, dotsPerMm);
}

QByteArray directLabelPdf(const LabelMember& m, const DirectLabel& l)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // The paper has to be set before the painter starts, or the first page would not have this
    // size.
    writer.setPageLayout(platform::paperLayout(QSizeF(m.pageWidth, m.pageLength)));
    QPainter p(&writer);
    drawLabel(p, m, l, writer.logicalDpiX() / report::kMmPerInch);
    // Ending the painter finishes the PDF; the bytes are not complete before this.
    p.end();
    return bytes;
}

DirectLabel directLabelOf(const LabelMember& m, int i)
{
    const bool detail = m.family == LabelFamily::ItemDetail;
    LabelItem item;
    // The price is the one field filled in, for priceText to format by the member's rule.
    item.price = priceOf(i) + (detail ? 0.5 : 0);
    // An item detail shows its item code or its lead 2 bar code, depending on the member; other
    // families show the material code. The symbol is drawn from the lead 9 code in both cases.
    return {detail ? (m.codeIsItemCode ? codeOf(i) : barOf(i, '2')) : codeOf(i),
            descOf(i) + (detail ? ", piece" : ""), priceText(m.priceRule, item), barOf(i, '9')};
}

QByteArray directSheetPdf(const SheetLayout& s, const std::vector<int>& rowItems)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(platform::paperLayout(QSizeF(s.pageWidth, s.pageLength)));
    QPainter p(&writer);
    const double dotsPerMm = writer.logicalDpiX() / report::kMmPerInch;
    // Counts whole bands: a 297 mm page with a 10 mm top and 40 mm bands would hold 7. It must
    // come out at 1 or more, as it divides below.
    const int perPage = int((s.pageLength - s.top) / s.bandHeight);
    int band = 0;
    for (size_t first = 0; first < rowItems.size(); first += 3, ++band) {
        // The painter starts on a first page of its own, so band 0 must not ask for one.
        if (band > 0 && band % perPage == 0)
            writer.newPage();
        const QPointF origin(s.left, s.top + (band % perPage) * s.bandHeight);
        for (size_t c = 0; c < 3; ++c) {
            // When the rows run out within a band, the last row fills the columns left over: with
            // four rows, the second band draws row 3 three times.
            const int i = rowItems[std::min(first + c, rowItems.size() - 1)];
            const SheetColumn& col = s.columns[c];
            drawText(p, col.code.footprint().translated(origin), {codeOf(i)}, col.code.font(), col.code.align, false,
                     dotsPerMm);
            const QStringList lines = report::wrapText(col.description.font(), descOf(i), col.description.width);
            const int fit = std::max(1, int(col.description.height / report::lineHeightMm(col.description.font())));
            drawText(p, col.description.footprint().translated(origin), lines.mid(0, fit), col.description.font(),
                     col.description.align, false, dotsPerMm);
            drawText(p, col.price.footprint().translated(origin), {maskedPrice(priceOf(i))}, col.price.font(),
                     col.price.align, false, dotsPerMm);
            drawSymbol(p, col.barcode, origin, barOf(i, '9'), dotsPerMm);
        }
    }
    p.end();
    return bytes;
}

QByteArray pdfOf(const report::PageList& pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    report::writePdf(pages, &buffer);
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which picks its platform then; this way no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Done before any text is measured or painted, so both sides work with the same fonts.
    report::installFontSubstitutions();
    const int labels = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int queued = argc > 2 ? std::atoi(argv[2]) : 3000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    // Never fewer items than labels, so each label index has its row; the floor of 1,000 keeps the
    // catalogue's size up when few labels are asked for.
    const int items = std::max(labels, 1000);
    std::printf("Setting up %d items, %d item details and %d queued labels...\n", items, items, queued);
    Shop shop(items, queued);

    const char* members[] = {"TQL2930MaterialsTicketForm", "TMaterialsPB6136BarTicketForm",
                             "TMaterialsDy3689BarNPTicketForm", "TItemsQL6230TicketForm"};
    std::printf("\n%-34s %12s %12s %8s %10s\n", "1,000 labels, each its own print", "labels ms", "direct ms",
                "ratio", "within 5 s");
    bool allWithin = true;
    double worst = 0;
    for (const char* name : members) {
        // The pointer is dereferenced unchecked, so the names listed above must match known
        // members.
        const LabelMember& m = *findMember(QString::fromLatin1(name));
        std::vector<double> ours, direct;
        qint64 bytesOurs = 0, bytesDirect = 0;
        for (int r = 0; r < runs; ++r) {
            // taking turns, so both meet the machine in the same state
            auto start = Clock::now();
            // Made inside the timed span, so its set-up counts; the labels of one run then share
            // it.
            LabelLookup lookup(shop.data, 1);
            for (int i = 0; i < labels; ++i) {
                // Item details are asked for by their own bar code, the other families by material
                // code.
                const QString code = m.family == LabelFamily::ItemDetail ? barOf(i, '2') : codeOf(i);
                const LabelPages out = singleLabelRun(lookup, m, code, kToday, m.title());
                bytesOurs += pdfOf(out.pages).size();
            }
            ours.push_back(millisSince(start));
            start = Clock::now();
            for (int i = 0; i < labels; ++i)
                bytesDirect += directLabelPdf(m, directLabelOf(m, i)).size();
            direct.push_back(millisSince(start));
        }
        const double o = median(ours), d = median(direct);
        // The limit of 5 s per 1,000 scales with the count, so 200 labels get 1,000 ms.
        const bool within = o <= 5000.0 * labels / 1000;
        allWithin = allWithin && within;
        worst = std::max(worst, o / d);
        std::printf("%-34s %12.0f %12.0f %8.2f %10s   (PDF bytes %lld / %lld)\n", name, o, d, o / d,
                    bench::goal(within) ? "yes" : "NO", static_cast<long long>(bytesOurs / runs),
                    static_cast<long long>(bytesDirect / runs));
    }

    // The A4 sheet from the queue.
    std::vector<double> ours, direct;
    // Worked out once and outside the timing, so the direct sheet is handed item indexes and pays
    // for no look-up.
    std::vector<int> rowItems;
    {
        data::Table q;
        q.open(shop.data, "BarCodes.dbf");
        std::vector<QString> codes;
        for (q.first(); !q.eof(); q.next())
            codes.push_back(q.field("BARCODE").asString());
        // The codes are equally long and share their lead digit, so text order is also item order
        // and the rows of a batch stand together.
        std::sort(codes.begin(), codes.end());
        QHash<QString, int> itemOfCode;
        for (int i = 0; i < items; ++i)
            itemOfCode.insert(barOf(i, '9'), i);
        // An unknown code would silently become item 0; here each queued code was built from an
        // index below items, so it is found.
        for (const QString& c : codes)
            rowItems.push_back(itemOfCode.value(c));
    }
    int pages = 0;
    for (int r = 0; r < runs; ++r) {
        auto start = Clock::now();
        // Constructed within the timed span, so the sheet's time covers the whole way from the
        // folder to the PDF.
        SheetRun run(shop.data, 1, SheetKind::A4WithBarcodes);
        const LabelPages out = run.start(kToday, kHorizontalLabels);
        pages = out.pages.pageCount();
        pdfOf(out.pages);
        ours.push_back(millisSince(start));
        start = Clock::now();
        directSheetPdf(sheetLayout(SheetKind::A4WithBarcodes), rowItems);
        direct.push_back(millisSince(start));
    }
    const double o = median(ours), d = median(direct);
    worst = std::max(worst, o / d);
    std::printf("%-34s %12.0f %12.0f %8.2f   (%d pages of %zu queued rows)\n", "A4 sheet from the queue", o, d, o / d,
                pages, rowItems.size());
    // Just the ratio goes through bench::goal here, as each family's time limit already did in its
    // own row; the worst ratio covers the families and the sheet.
    std::printf("\nworst ratio %.2f (goal at most 1.5: %s); 1,000 labels within 5 s: %s\n", worst,
                bench::goal(worst <= 1.5) ? "met" : "MISSED", allWithin ? "yes" : "NO");
    return bench::goalsExit();
}
