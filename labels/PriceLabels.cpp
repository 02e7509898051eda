/*
 * Holds the fixed table of price label layouts and finds a layout by its class name. A layout is
 * computed from its stock, kind and number of long-description lines: the stock sets the page size
 * and a shift across it, the line count picks the fonts and the arrangement, and the kind adjusts
 * the Dymo long layouts. The table is built on first use and then stays unchanged, so references
 * and pointers into it remain good while the program runs.
 */
#include "labels/PriceLabels.h"

namespace brindle::labels {

namespace {

// The height of a one-line box of a size, in millimetres.
double priceLabelLineMm(double points)
{
    // A point is about 0.353 mm, so 0.42 leaves roughly a fifth over for line spacing: 14 points
    // give 5.88 mm, 28 give 11.76 mm.
    return points * 0.42;
}

TextBox priceLabelText(double x, double y, double run, double points, bool bold,
                       report::Align align = report::Align::Left)
{
    TextBox b;
    b.present = true;
    b.x = x;
    b.y = y;
    b.width = run;
    b.height = priceLabelLineMm(points);
    b.points = points;
    b.bold = bold;
    b.align = align;
    b.turned = true;
    b.oneLine = true;
    return b;
}

// Sizes in points, filled by position below, so the order of the fields matters: in the plain set
// the last number, 28, is the total's.
struct PriceLabelFonts {
    double description, name, address, dateCaption, date, middle, total;
};

// longLines both selects the layout (0 is the plain one) and counts the lines placed. It may be at
// most 5, or 4 for the Dymo weight label, because it indexes the edge tables directly. The name
// pointers are stored as they come, so they must outlive the member.
PriceLabelMember buildPriceLabelMember(const char* className, const char* unit, PriceLabelKind kind,
                                       PriceLabelStock stock, int longLines)
{
    const bool dymo = stock == PriceLabelStock::Dymo;
    const bool ld = longLines > 0;
    PriceLabelMember m{};
    m.className = className;
    m.unit = unit;
    m.kind = kind;
    m.stock = stock;
    m.longLines = longLines;
    m.pageWidth = dymo ? 54.0 : 51.0;
    m.pageLength = dymo ? 102.0 : 102.129;
    // The Dymo label is 3 mm wider: its elements sit 1.5 mm further across.
    const double dx = dymo ? 1.5 : 0;
    PriceLabelFonts f{14, 14, 8, 10, 10, 12, 28};
    if (ld) {
        f = {12, 10, 8, 8, 8, 10, 14};
        if (dymo && kind == PriceLabelKind::Quantity)
            f.description = 10;
        if (dymo && kind == PriceLabelKind::Weight)
            f = {12, 12, 8, 10, 10, 10, 14};
    }
    using report::Align;
    m.description = priceLabelText(47.9 + dx, 6.3, 90, f.description, false);
    m.priceCaption = priceLabelText(41.3 + dx, 51.9, 17, f.middle, true);
    m.amountCaption = priceLabelText(41.3 + dx, 78.8, 20, f.middle, true);
    m.totalCaption = priceLabelText(30.2 + dx, 59.5, 30, f.middle, true);
    m.amount = priceLabelText(26.2 + dx, 88.4, 10.8, f.middle, false, Align::Right);
    m.priceLine = priceLabelText(15.3 + dx, 69.3, 21.7, f.middle, false, Align::Right);
    m.total = priceLabelText(-20.4 + dx, 93.1, 46.6, f.total, true, Align::Right);
    m.barcode = BarcodeBox{true, 23.8 + dx, 10.6, 18.3, 33.6, BarcodeCaption::Full, true};
    if (!ld) {
        m.packed = priceLabelText(22.8 + dx, 6.3, 22, f.date, false);
        m.use = priceLabelText(22.8 + dx, 31.8, 22, f.date, false);
        m.packedCaption = priceLabelText(17.7 + dx, 6.3, 22, f.dateCaption, true);
        m.useCaption = priceLabelText(17.7 + dx, 31.8, 22, f.dateCaption, true);
        m.name = priceLabelText(13.8 + dx, 6.9, 88, f.name, true);
        m.address = priceLabelText(6.9 + dx, 6.9, 88, f.address, false);
        return m;
    }
    // With a long description: a narrower symbol beside the name and
    // address in the middle, the dates in the lower half, and the edge of
    // the label for the description lines.
    m.barcode.x = 29.5 + dx;
    m.barcode.width = 13.2;
    // From here the boxes share the width by keeping apart along the length: name, address and
    // description lines run from about 5 to 45 mm, the packed date from 48 to 68 and the use date
    // from 72 to 92.
    m.name = priceLabelText(28.6 + dx, 5.3, 40, f.name, true);
    m.address = priceLabelText(24.9 + dx, 5.3, 40, f.address, false);
    m.packedCaption = priceLabelText(14.5 + dx, 48.0, 20, f.dateCaption, true);
    m.packed = priceLabelText(10.0 + dx, 48.0, 20, f.date, false);
    m.useCaption = priceLabelText(14.5 + dx, 72.0, 20, f.dateCaption, true);
    m.use = priceLabelText(10.0 + dx, 72.0, 20, f.date, false);
    const double quantityEdge[5] = {15.9, 13.5, 10.1, 6.9, 4.5};
    const double dymoWeightEdge[4] = {16.4, 13.2, 10.1, 6.9};
    for (int i = 0; i < longLines; ++i) {
        // The edges fall from line to line, so later lines sit at a smaller x. The first line on
        // the Dymo weight label lands at 16.4 + 1.5 = 17.9 mm, on the Dymo quantity label at 15.9
        // + 1.5 = 17.4 mm.
        const double x = (dymo && kind == PriceLabelKind::Weight) ? dymoWeightEdge[i] : quantityEdge[i];
        m.lines[i] = priceLabelText(x + dx, 5.0, 40, 6, false);
    }
    return m;
}

}  // namespace

// The page stays portrait; the texts are turned, not the page.
report::PageSetup PriceLabelMember::pageSetup() const
{
    return report::PageSetup::custom(pageWidth, pageLength, 0, 0, 0, 0);
}

const std::vector<PriceLabelMember>& priceLabelMembers()
{
    using K = PriceLabelKind;
    using S = PriceLabelStock;
    static const std::vector<PriceLabelMember> members = {
        buildPriceLabelMember("TQL51100QuantityForm", "QL51100Qty", K::Quantity, S::BrotherQL, 0),
        buildPriceLabelMember("TQL51100QuantityLDForm", "QL51100QtyLD", K::Quantity, S::BrotherQL, 5),
        buildPriceLabelMember("TDymo54102QuantityForm", "Dymo54100Qty", K::Quantity, S::Dymo, 0),
        buildPriceLabelMember("TDymo54102QuantityLDForm", "Dymo54100QtyLD", K::Quantity, S::Dymo, 5),
        buildPriceLabelMember("TQL54100WeightForm", "QL54100Weight", K::Weight, S::BrotherQL, 0),
        buildPriceLabelMember("TQL54100WeightLDForm", "QL54100WeightLD", K::Weight, S::BrotherQL, 5),
        buildPriceLabelMember("TDymo54102WeightForm", "Dymo54100Weight", K::Weight, S::Dymo, 0),
        buildPriceLabelMember("TDymo54102WeightLDForm", "Dymo54100WeightLD", K::Weight, S::Dymo, 4),
    };
    return members;
}

// The match is exact, including case. The result points into the static table, so the caller must
// not free it.
const PriceLabelMember* findPriceLabelMember(const QString& className)
{
    for (const PriceLabelMember& m : priceLabelMembers())
        if (className == QLatin1String(m.className))
            return &m;
    return nullptr;
}

}  // namespace brindle::labels
