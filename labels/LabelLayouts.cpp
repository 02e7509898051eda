#include "labels/LabelLayouts.h"

namespace brindle::labels {

using report::Align;

namespace {

// A text element: x, y, width, height, points and its marks: b bold, R
// right-aligned, C centred, T turned, 1 one line.
TextBox textBox(double x, double y, double width, double height, double points, const char* marks = "")
{
    TextBox box;
    box.present = true;
    box.x = x;
    box.y = y;
    box.width = width;
    box.height = height;
    box.points = points;
    for (const char* m = marks; *m; ++m) {
        switch (*m) {
        case 'b': box.bold = true; break;
        case 'R': box.align = Align::Right; break;
        case 'C': box.align = Align::Centre; break;
        case 'T': box.turned = true; break;
        case '1': box.oneLine = true; break;
        default: break;
        }
    }
    return box;
}

constexpr bool kDown = true;

BarcodeBox barBox(double x, double y, double width, double height, BarcodeCaption caption, bool down = false)
{
    return BarcodeBox{true, x, y, width, height, caption, down};
}

const TextBox kNoText{};
const BarcodeBox kNoBarcode{};
constexpr auto kFull = BarcodeCaption::Full;
constexpr auto kStored = BarcodeCaption::Stored;

using F = LabelFamily;
using S = LabelStock;
using P = PriceRule;

std::vector<LabelMember> buildMembers()
{
    // clang-format off
    return {
        // price labels of a stock item
        {"TMaterialsTicketForm", "PB2840MatTick", F::Price, S::Zebra40x28, 40, 28, 1, 1, 1,
         textBox(1.9, 0, 21.7, 5.3, 12, "b"), textBox(1.9, 6.9, 34.1, 10.1, 8),
         textBox(7.1, 18.5, 28.8, 6.6, 16, "bR"), kNoBarcode, P::Mask},
        {"TMaterialsPB6136TicketForm", "PB6136MatTick", F::Price, S::Zebra61x36, 61, 36, 1, 1, 1,
         textBox(1.9, 1.6, 21.7, 5.3, 12, "b"), textBox(1.9, 10.8, 54, 10.1, 10),
         textBox(18, 22.5, 37.8, 8.7, 20, "bR"), kNoBarcode, P::Mask},
        {"TQL2930MaterialsTicketForm", "QL2930MatTick", F::Price, S::Brother29, 29, 30.5, 1, 1, 1,
         textBox(25.9, 0.8, 17.2, 5.3, 10, "bT"), textBox(20.6, 0.8, 9.3, 4, 6, "T"),
         textBox(-11.6, 24.1, 22.5, 6.1, 12, "bRT"), kNoBarcode, P::SevenBlanks},
        {"TMaterialsQL6230TicketForm", "QL6230MatTick", F::Price, S::Brother62, 62, 30.5, 1, 1, 1,
         textBox(18.5, 2.6, 21.7, 5.3, 12, "bC"), textBox(3.4, 7.7, 54, 10.1, 8, "1"),
         textBox(23.5, 18, 33.6, 7.9, 18, "bR"), kNoBarcode, P::Special},
        {"TMaterialsDY3257TicketForm", "Dy3257Tick", F::Price, S::Dymo11354, 59, 36.8, 1, 1, 1,
         textBox(1.9, 6.3, 21.7, 5.3, 12, "b"), textBox(1.9, 12.4, 53.2, 13.2, 8),
         textBox(28.8, 27.3, 27, 6.3, 14, "bR"), kNoBarcode, P::Mask},
        {"TMaterialsDy3689TicketForm", "Dy3689MatTick", F::Price, S::Dymo99012, 38.1, 90.8, 1, 1, 1,
         textBox(30.4, 5.3, 17.2, 4.5, 10, "bT"), textBox(19.1, 5.3, 59.5, 5.8, 8, "T1"),
         textBox(-23.3, 80.2, 33.6, 7.9, 18, "bRT"), kNoBarcode, P::Special},
        {"TDy1950MaterialsTicketForm", "Dy1950MatTick", F::Price, S::Dymo11355, 25, 50, 1, 1, 1,
         textBox(16.9, 6.9, 17.2, 5.3, 10, "bT"), textBox(11.6, 6.9, 9.3, 4, 6, "T"),
         textBox(-16.4, 31, 22.5, 6.1, 12, "bRT"), kNoBarcode, P::SevenBlanks},

        // bar-code labels with price
        {"TMaterialsBarTicketForm", "PB2840BarTick", F::BarcodePrice, S::Zebra40x28, 40, 28, 1, 1, 1,
         textBox(1.9, 0, 14.6, 4, 8, "b"), textBox(1.9, 3.7, 34.1, 6.9, 6),
         textBox(9, 20.1, 27, 6.1, 14, "bR"), barBox(4.8, 11.1, 32, 8.2, kStored), P::Mask},
        {"TMaterialsPB6136BarTicketForm", "PB6136BarTick", F::BarcodePrice, S::Zebra61x36, 61, 36, 1, 1, 1,
         textBox(1.9, 0.8, 21.7, 5.3, 12, "b"), textBox(1.9, 7.7, 54, 7.7, 8),
         textBox(28.8, 26.5, 27, 6.3, 14, "bR"), barBox(26.2, 16.1, 30.2, 9.5, kFull), P::Mask},
        {"TQL2930MaterialsBarTicketForm", "QL2930MatBarTick", F::BarcodePrice, S::Brother29, 29.1, 33.9, 0, 0, 0,
         textBox(27.8, 1.6, 15.3, 5.3, 9, "bT"), textBox(23.5, 1.6, 9.3, 4, 6, "T"),
         textBox(-17.2, 22.8, 27, 6.1, 14, "bRT"), barBox(10.6, 4.8, 9, 26.7, kFull, kDown), P::SevenBlanks},
        {"TMaterialsQL6230BarTicketForm", "QL6230MatBarTick", F::BarcodePrice, S::Brother62, 62, 30, 0, 0, 0,
         textBox(22, 2.6, 17.2, 4.5, 10, "b"), textBox(4, 7.1, 55.8, 4.5, 8, "1"),
         textBox(31.2, 20.6, 27, 6.1, 14, "bR"), barBox(24.3, 11.6, 32.8, 8.7, kStored), P::Special},
        {"TMaterialsDY3257BarTicketForm", "Dy3257BarTick", F::BarcodePrice, S::Dymo11354, 59, 36.8, 1, 1, 1,
         textBox(1.9, 6.3, 21.7, 5.3, 12, "b"), textBox(1.9, 12.4, 53.2, 6.1, 8),
         textBox(28.8, 27.3, 27, 6.3, 14, "bR"), barBox(1.6, 19.3, 26.5, 10.3, kFull), P::Mask},
        {"TMaterialsDy3689BarTicketForm", "Dy3689MatBarTick", F::BarcodePrice, S::Dymo99012, 38.1, 90.8, 1, 1, 1,
         textBox(30.4, 5.3, 17.2, 4.5, 10, "bT"), textBox(19.1, 5.3, 59.5, 5.8, 8, "T1"),
         textBox(-23.3, 80.2, 33.6, 7.9, 18, "bRT"), barBox(20.9, 48.7, 13.2, 37.8, kFull, kDown), P::Special},

        // bar-code labels without price
        {"TNoPriceBarTicketForm", "PB2840NPBar", F::BarcodeNoPrice, S::Zebra40x28, 40, 28, 1, 1, 1,
         textBox(1.9, 0, 14.6, 4, 8, "b"), textBox(1.9, 3.7, 34.1, 10.6, 6),
         kNoText, barBox(4.8, 15.9, 32, 8.2, kFull), P::None},
        {"TPB6136NPBarTicketForm", "PB6136NPBar", F::BarcodeNoPrice, S::Zebra61x36, 61, 36, 1, 1, 1,
         textBox(1.9, 0.8, 21.7, 5.3, 12, "b"), textBox(1.9, 7.7, 54, 14, 8),
         kNoText, barBox(27.5, 22.5, 28.3, 9.5, kFull), P::None},
        {"TQL2930NPBarTicketForm", "QL2930NPBarTick", F::BarcodeNoPrice, S::Brother29, 29.1, 33.6, 0, 0, 0,
         textBox(27.8, 2.1, 15.3, 5.3, 9, "bT"), textBox(23.5, 2.1, 9.3, 4, 6, "T"),
         kNoText, barBox(3.7, 2.1, 15.1, 29.9, kFull, kDown), P::None},
        {"TQL6230NPBarTicketForm", "QL6230NPBarTick", F::BarcodeNoPrice, S::Brother62, 62, 30.5, 1, 1, 1,
         textBox(19.3, 2.6, 17.2, 4.5, 10, "b"), textBox(4, 7.1, 55.8, 7.4, 8, "1"),
         kNoText, barBox(24.6, 16.1, 30.2, 10.1, kFull), P::None},
        {"TMaterialsDY3257NPTicketForm", "Dy3257NPTick", F::BarcodeNoPrice, S::Dymo11354, 59, 36.8, 1, 1, 1,
         textBox(1.9, 6.3, 21.7, 5.3, 12, "b"), textBox(1.9, 12.4, 53.2, 7.7, 8),
         kNoText, barBox(15.1, 22.2, 29.1, 10.3, kFull), P::None},
        {"TMaterialsDy3689BarNPTicketForm", "Dy3689NPBarTick", F::BarcodeNoPrice, S::Dymo99012, 38.1, 90.8, 1, 1, 1,
         textBox(30.4, 5.3, 17.2, 4.5, 10, "bT"), textBox(17.5, 5.3, 59.5, 13.2, 8, "T1"),
         kNoText, barBox(20.4, 54, 13.2, 30.4, kFull, kDown), P::None},

        // price labels of an item detail
        {"TMaterialsItemTicketForm", "PB2840ItemTick", F::ItemDetail, S::Zebra40x28, 40, 28, 1, 1, 1,
         textBox(1.9, 0, 22, 5.3, 12, "b"), textBox(1.9, 6.9, 34.1, 10.1, 8),
         textBox(6.1, 18.5, 29.9, 6.6, 16, "bR"), kNoBarcode, P::Mask},
        {"TItemPB6136TicketForm", "PB6136ItemTick", F::ItemDetail, S::Zebra61x36, 61, 36, 1, 1, 1,
         textBox(1.9, 1.6, 22, 5.3, 12, "b"), textBox(1.9, 10.8, 54, 10.1, 10),
         textBox(16.1, 22.5, 39.7, 8.7, 20, "bR"), kNoBarcode, P::Mask},
        {"TQL2930ItemsTicketForm", "QL2930ItemTick", F::ItemDetail, S::Brother29, 29, 30.5, 1, 1, 1,
         textBox(25.9, 0.8, 16.9, 5.3, 10, "bT"), textBox(20.6, 0.8, 9.3, 4, 6, "T"),
         textBox(-11.6, 24.1, 22.5, 6.1, 12, "bRT"), kNoBarcode, P::SevenBlanks},
        {"TItemsQL6230TicketForm", "QL6230ItemTick", F::ItemDetail, S::Brother62, 62, 30.5, 1, 1, 1,
         textBox(18, 0, 22.8, 5.3, 12, "bC"), textBox(3.4, 6.3, 54, 10.1, 8, "1"),
         textBox(23.5, 18, 35.2, 8.7, 18, "bR"), kNoBarcode, P::Currency, true},
        {"TItemsDY3257TicketForm", "Dy3257ItemTick", F::ItemDetail, S::Dymo11354, 59, 36.8, 1, 1, 1,
         textBox(1.9, 6.3, 22, 5.3, 12, "b"), textBox(1.9, 12.4, 53.2, 13.2, 8),
         textBox(27.5, 27.3, 28.3, 6.3, 14, "bR"), kNoBarcode, P::Mask},
        {"TItemsDy3689TicketForm", "Dy3689ItemTick", F::ItemDetail, S::Dymo99012, 38.1, 90.8, 1, 1, 1,
         textBox(30.4, 5.3, 16.9, 4.5, 10, "bT"), textBox(19.1, 5.3, 59.5, 5.8, 8, "T1"),
         textBox(-24.9, 80.2, 35.2, 7.9, 18, "bRT"), kNoBarcode, P::Currency12},
        {"TDy1950ItemsTicketForm", "Dy1950ItemTick", F::ItemDetail, S::Dymo11355, 25, 50, 1, 1, 1,
         textBox(16.9, 6.9, 16.9, 5.3, 10, "bT"), textBox(11.6, 6.9, 9.3, 4, 6, "T"),
         textBox(-17.5, 31, 23.5, 6.1, 12, "bRT"), kNoBarcode, P::SevenBlanks},

        // job-number labels of a job card: the code element prints JOBNO
        {"TJobPB2840BarTicketForm", "PB2840JobTick", F::JobNumber, S::Zebra40x28, 40, 28, 1, 1, 1,
         textBox(1.9, 0, 9.8, 4, 8, "b"), textBox(1.9, 3.7, 34.1, 6.9, 6),
         kNoText, barBox(5.3, 12.2, 28.3, 13, kFull), P::None},
        {"TJobPB6136TicketForm", "PB6136JobTick", F::JobNumber, S::Zebra61x36, 61, 36, 1, 1, 1,
         textBox(1.9, 0.8, 15.3, 5.3, 12, "b"), textBox(1.9, 7.7, 54, 7.7, 8),
         kNoText, barBox(13.8, 17.2, 29.9, 14.3, kStored), P::None},
        {"TQL2930JobBarTicketForm", "QL2930JobBarTick", F::JobNumber, S::Brother29, 29, 30.5, 0, 0, 0,
         textBox(4, 1.6, 11.1, 5.3, 9, "b"), textBox(2.4, 6.1, 24.9, 7.4, 6),
         kNoText, barBox(1.6, 14.3, 25.7, 10.6, kFull), P::None},
        {"TJobQL6230BarTicketForm", "QL6230JobBarTick", F::JobNumber, S::Brother62, 62, 30.5, 1, 1, 1,
         textBox(19.3, 0, 12.2, 4.5, 10, "b"), textBox(4, 4.5, 55.8, 5.8, 8, "1"),
         kNoText, barBox(18.3, 11.9, 28, 13.8, kFull), P::None},
        {"TJobDY3257BarTicketForm", "Dy3257JobTick", F::JobNumber, S::Dymo11354, 59, 36.8, 1, 1, 1,
         textBox(1.9, 4.8, 15.3, 5.3, 12, "b"), textBox(1.9, 11.6, 53.2, 6.1, 8),
         kNoText, barBox(11.4, 17.2, 28.6, 13.5, kFull), P::None},
        {"TJobDy3689BarTicketForm", "Dy3689JobBarTick", F::JobNumber, S::Dymo99012, 38.1, 90.8, 1, 1, 1,
         textBox(30.4, 5.3, 12.2, 4.5, 10, "bT"), textBox(25.4, 5.3, 59.5, 10.8, 8, "T1"),
         kNoText, barBox(1.6, 53.2, 14.6, 27, kFull, kDown), P::None},
    };
    // clang-format on
}

// One column of a sheet from its x positions (code, price) and the rest.
SheetColumn sheetColumn(const TextBox& code, const TextBox& description, const TextBox& price,
                        const BarcodeBox& barcode)
{
    return SheetColumn{code, description, price, barcode};
}

SheetLayout a4Sheet(bool withBarcodes)
{
    const double codeX[3] = {4.2, 76.2, 149.8};
    const double codeY[3] = {1.1, 1.6, 1.6};
    const double priceX[3] = {34.9, 106.9, 180.2};
    const QSizeF barSize[3] = {{27.8, 12.2}, {27.8, 11.9}, {26.7, 11.6}};
    SheetLayout sheet{withBarcodes ? "TMaterialsLabelForm" : "TMaterialsLabelNoBCForm",
                      withBarcodes ? "MatLabs" : "MatLabsNBC",
                      withBarcodes ? SheetKind::A4WithBarcodes : SheetKind::A4NoBarcodes,
                      220, withBarcodes ? 323.0 : 297.0, 7, 15, 7,
                      205.8, 27.0, {}};
    for (int i = 0; i < 3; ++i) {
        sheet.columns[i] = sheetColumn(
            textBox(codeX[i], codeY[i], 20.4, 5.0, 11, "b"),
            withBarcodes ? textBox(codeX[i], 6.3, 59.5, 4.5, 8) : textBox(codeX[i], 6.3, 59.5, 8.2, 10),
            textBox(priceX[i], withBarcodes ? 16.7 : 16.1, 28.8, 7.9, 16, "bR"),
            withBarcodes ? barBox(codeX[i], 12.7, barSize[i].width(), barSize[i].height(), kFull) : kNoBarcode);
    }
    return sheet;
}

SheetLayout zebraSheet()
{
    const double x[3] = {1.6, 32.8, 65.1};
    const double priceX[3] = {12.2, 43.4, 75.1};
    const double width[3] = {28.3, 28.3, 27.3};
    SheetLayout sheet{"TZebraMaterialsLabelForm", "Zeb3Labs", SheetKind::ZebraThreeAcross, 96.0, 28, 1, 0, 1,
                      93.9, 27.8, {}};
    for (int i = 0; i < 3; ++i) {
        sheet.columns[i] = sheetColumn(textBox(x[i], 20.6, 13.5, 4.5, 8), textBox(x[i], 1.9, width[i], 8.5, 6),
                                       textBox(priceX[i], 20.6, 17.7, 5.3, 10, "R"),
                                       barBox(x[i], 10.8, width[i], 9.8, kFull));
    }
    return sheet;
}

}  // namespace

QRectF TextBox::footprint() const
{
    if (!turned)
        return QRectF(x, y, width, height);
    // A quarter turn clockwise about the anchor corner: the box's width
    // becomes the run down the label, its height the width across it.
    switch (align) {
    case Align::Right: return QRectF(x + width - height, y - width, height, width);
    case Align::Centre: return QRectF(x + width / 2 - height, y - width / 2, height, width);
    case Align::Left: break;
    }
    return QRectF(x - height, y, height, width);
}

report::PageSetup LabelMember::pageSetup() const
{
    return report::PageSetup::custom(pageWidth, pageLength, left, top, right, 0);
}

QString LabelMember::title() const
{
    if (stock == LabelStock::Brother29)
        return QStringLiteral("Brother QL-series price labels (29 * 30.5)");
    if (stock == LabelStock::Dymo11355)
        return QStringLiteral("Dymo 450 -series price labels (19 * 51)");
    return kHorizontalLabels;
}

const std::vector<LabelMember>& labelMembers()
{
    static const std::vector<LabelMember> members = buildMembers();
    return members;
}

const LabelMember* findMember(LabelFamily family, LabelStock stock)
{
    for (const LabelMember& m : labelMembers())
        if (m.family == family && m.stock == stock)
            return &m;
    return nullptr;
}

const LabelMember* findMember(const QString& className)
{
    for (const LabelMember& m : labelMembers())
        if (m.name() == className)
            return &m;
    return nullptr;
}

report::PageSetup SheetLayout::pageSetup() const
{
    return report::PageSetup::custom(pageWidth, pageLength, left, top, right, 0);
}

const SheetLayout& sheetLayout(SheetKind kind)
{
    static const SheetLayout withBarcodes = a4Sheet(true);
    static const SheetLayout noBarcodes = a4Sheet(false);
    static const SheetLayout zebra = zebraSheet();
    switch (kind) {
    case SheetKind::A4WithBarcodes: return withBarcodes;
    case SheetKind::A4NoBarcodes: return noBarcodes;
    case SheetKind::ZebraThreeAcross: break;
    }
    return zebra;
}

}  // namespace brindle::labels
