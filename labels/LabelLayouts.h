#pragma once
// The shelf labels and label sheets as data: one row per label form (32
// single labels in five families over seven label stocks) and one per sheet
// (two A4-width sheets and the Zebra three-across stock).  The one label
// report (LabelReports.h) reads these rows; nothing else knows a layout.
//
//   const LabelMember* m = findMember(LabelFamily::BarcodePrice, LabelStock::Brother62);
//   PageSetup page = m->pageSetup();           // the exact label page, in millimetres
//   const SheetLayout& a4 = sheetLayout(SheetKind::A4WithBarcodes);
//
// How a row reads.  Page: the label page (width x length) and its left, top
// and right margins (the bottom margin is 0).  Elements: x, y = the
// distance of the element's box from the left and top edges of the
// printable area, then its width and height, in millimetres, as laid out on
// the unturned form; the Arial size in points, bold, alignment, turned,
// one line (descriptions wrap within their box unless marked one line).
// A turned element reads from the top of the label to the bottom: its box
// is given unturned and is turned a quarter turn clockwise about the corner
// its text is anchored at (top-left for left-aligned text, top-right for
// right-aligned, top-centre for centred).  So the anchor stays where the
// form puts it, the text runs down the label from (left) or up to (right)
// that point, and the lines stack leftwards.  This is why a right-aligned
// turned price box may start left of the printable area: turned about its
// top-right corner it lies on the label.  A bar code box is the symbol's
// footprint on the label; "down" draws the symbol turned a quarter turn
// within it, its bars running across the label and the symbol reading
// from top to bottom.
#include "report/ReportModel.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace brindle::labels {

enum class LabelFamily {
    Price,           // price label of a stock item, no bar code
    BarcodePrice,    // bar-code label of a stock item with its price
    BarcodeNoPrice,  // bar-code label of a stock item without price
    ItemDetail,      // price label of an item detail (one piece with its own bar code)
    JobNumber,       // a job card's number, description and bar code
};

enum class LabelStock {
    Zebra40x28,   // Zebra LP, L11384
    Zebra61x36,   // Zebra LP, L10005
    Brother29,    // Brother QL, 29 mm tape, DK-22210
    Brother62,    // Brother QL, 62 mm tape, DK-22205
    Dymo11354,    // Dymo 400, 32 x 57 mm
    Dymo99012,    // Dymo 400, 36 x 89 mm
    Dymo11355,    // Dymo 400, 19 x 51 mm
};

// How the price element prints its amount.
enum class PriceRule {
    None,          // no price element
    Mask,          // through the mask "$0.00"
    SevenBlanks,   // seven blanks, then the amount in currency format
    Currency,      // the amount in currency format
    Currency12,    // the same, the element's font set to 12 points
    Special,       // "Was  $20.00 now $18.00" at 12 points while on special, else the currency format
};

// Which number a bar code prints under its bars.
enum class BarcodeCaption { Full, Stored };

struct TextBox {
    bool present = false;
    double x = 0, y = 0, width = 0, height = 0;
    double points = 10;
    bool bold = false;
    report::Align align = report::Align::Left;
    bool turned = false;
    bool oneLine = false;

    // The element's footprint in the printable area: the box, or for turned
    // text the box turned about its anchor (see above).
    QRectF footprint() const;
    report::FontSpec font() const { return report::FontSpec::arial(points, bold); }
};

struct BarcodeBox {
    bool present = false;
    double x = 0, y = 0, width = 0, height = 0;
    BarcodeCaption caption = BarcodeCaption::Full;
    bool down = false;

    QRectF rect() const { return QRectF(x, y, width, height); }
};

struct LabelMember {
    const char* className;   // the label form, e.g. "TMaterialsTicketForm"
    const char* unit;        // its unit, e.g. "PB2840MatTick"
    LabelFamily family;
    LabelStock stock;
    double pageWidth, pageLength, left, top, right;
    TextBox code;
    TextBox description;
    TextBox price;
    BarcodeBox barcode;
    PriceRule priceRule;
    bool codeIsItemCode = false;   // the code element prints ITEMCODE, not the detail's BARCODE

    QString name() const { return QString::fromLatin1(className); }
    report::PageSetup pageSetup() const;
    // "Brother QL-series price labels (29 * 30.5)", "Dymo 450 -series price
    // labels (19 * 51)" or "Horizontal Labels".
    QString title() const;
};

// Every single-label member, in the order of the layout table.
const std::vector<LabelMember>& labelMembers();
// The member of a family on a stock; nullptr where the stock has none
// (Dymo 11355 prints no bar-code labels).
const LabelMember* findMember(LabelFamily family, LabelStock stock);
// By class name; nullptr when unknown.
const LabelMember* findMember(const QString& className);

// --- sheets -------------------------------------------------------------------------

enum class SheetKind {
    A4WithBarcodes,   // TMaterialsLabelForm: 220 x 323 page, 11 bands
    A4NoBarcodes,     // TMaterialsLabelNoBCForm: 220 x 297 page, 10 bands
    ZebraThreeAcross, // TZebraMaterialsLabelForm: 96 x 28, three 37 x 28 labels of one item
};

// One label column of a sheet band; boxes are relative to the band.
struct SheetColumn {
    TextBox code;
    TextBox description;
    TextBox price;
    BarcodeBox barcode;
};

struct SheetLayout {
    const char* className;
    const char* unit;
    SheetKind kind;
    double pageWidth, pageLength, left, top, right;
    double bandWidth, bandHeight;
    SheetColumn columns[3];

    QString name() const { return QString::fromLatin1(className); }
    report::PageSetup pageSetup() const;
    QString title() const { return QStringLiteral("Horizontal Labels"); }
    bool hasBarcodes() const { return columns[0].barcode.present; }
};

const SheetLayout& sheetLayout(SheetKind kind);

// The report title of every label that has no title of its own.
inline const QString kHorizontalLabels = QStringLiteral("Horizontal Labels");

}  // namespace brindle::labels
