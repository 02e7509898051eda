/*
 * Builds the table of the six docket designs and hands out rows of it. Each builder starts from
 * the defaults of DocketVariant and sets what its layout needs for both papers, choosing by width;
 * stockLine starts from a finished laidOut row and overrides a few fields. docketVariant picks the
 * row by layout and width, so the order of the table is tied to the order of the DocketLayout
 * values.
 */
#include "documents/DocketVariant.h"

#include <algorithm>

namespace brindle::documents {

namespace {

using report::PageSetup;

// 80.0 mm or 57.0 mm wide, 297 mm long; 5 mm left and 3 mm bottom margin.
PageSetup docketPage(ReceiptWidth width)
{
    return PageSetup::custom(width == ReceiptWidth::Mm80 ? 80.0 : 57.0, 297.0, 5.0, 0, 0, 3.0);
}

// Needs v.page to be set already, so the builders assign the page before any width taken from it.
double printablePx(const DocketVariant& v)
{
    return v.page.printableWidth() * kPxPerMm;
}

DocketVariant fixed(ReceiptWidth width)
{
    DocketVariant v;
    v.layout = DocketLayout::Fixed;
    v.width = width;
    const bool w80 = width == ReceiptWidth::Mm80;
    v.formName = w80 ? QStringLiteral("TPOSOrder80Form") : QStringLiteral("TPOSOrder60Form");
    v.page = docketPage(width);
    v.amounts = w80 ? DocketAmounts::FromSettings : DocketAmounts::FromCaller;
    v.headingWithoutLines = w80;
    v.titlePx = 72;
    v.headingWidthPx = printablePx(v);
    v.headingTopsPx = {5, 28, 51, 0};
    v.lineLeftPx = w80 ? 17 : 23;
    v.lineWidthPx = w80 ? 246 : 166;
    // On 80 mm paper the text gives up width so that it ends at 17 + 185 = 202, left of the
    // amount, which ends at 263. On the narrow paper it keeps its 166 pixels.
    v.lineWidthWithAmountsPx = w80 ? 185 : 166;
    v.amountTopPx = 25;
    v.amountRightPx = w80 ? 263 : 189;
    v.footerPx = w80 ? 24 : 30;
    return v;
}

DocketVariant laidOut(ReceiptWidth width)
{
    DocketVariant v;
    v.layout = DocketLayout::LaidOut;
    v.width = width;
    const bool w80 = width == ReceiptWidth::Mm80;
    v.formName = w80 ? QStringLiteral("TPOSOrder80LOForm") : QStringLiteral("TPOSOrderLO60Form");
    v.page = docketPage(width);
    v.headingFromOrderLayout = true;
    v.dateInHeading = true;
    v.payDetails = true;
    v.lineText.prefixNeedsAmount = w80;
    v.paymentFormat = w80 ? QStringLiteral("0.00") : QString();
    v.titlePx = w80 ? 164 : 144;
    // The left edge must be set before the width below, which subtracts it. On 80 mm paper 75 mm
    // is printable, about 283.5 pixels, so the width becomes about 267.5 instead of 273.
    v.headingLeftPx = w80 ? 16 : 9;
    // as designed the boxes reach a few pixels past the paper's printable width; they end at it
    v.headingWidthPx = std::min(w80 ? 273.0 : 192.0, printablePx(v) - v.headingLeftPx);
    v.headingTopsPx = {5, w80 ? 46.0 : 44.0, w80 ? 83.0 : 79.0, w80 ? 125.0 : 115.0};
    v.lineLeftPx = v.headingLeftPx;
    v.lineWidthPx = v.headingWidthPx;
    v.lineWidthWithAmountsPx = v.lineWidthPx;
    v.lineBandPx = 26;
    v.footerPx = w80 ? 28 : 30;
    v.payStateLeftPx = 16;
    v.summaryPx = 84;
    v.payLabelLeftPx = w80 ? 132 : 68;
    v.payRowTopsPx = {6, 34, w80 ? 64.0 : 60.0};
    v.payAmountRightPx = std::min(w80 ? 289.0 : 201.0, printablePx(v));
    return v;
}

DocketVariant stockLine(ReceiptWidth width)
{
    // Whatever is not overridden below follows laidOut, so a change there also moves the
    // stock-line dockets.
    DocketVariant v = laidOut(width);
    v.layout = DocketLayout::StockLine;
    const bool w80 = width == ReceiptWidth::Mm80;
    v.formName = w80 ? QStringLiteral("TPOSOrder80SLLOForm") : QStringLiteral("TPOSOrderSLLO60Form");
    v.numberLine = w80 ? NumberLine::OrderNoLineRecpt : NumberLine::OrderNoSlipNo;
    v.payDetails = false;
    v.lineText.oneOnUnmarkedZero = true;
    v.footerPx = w80 ? 24 : 30;
    v.summaryPx = 0;
    return v;
}

}  // namespace

const DocketVariant& docketVariant(DocketLayout layout, ReceiptWidth width)
{
    static const std::array<DocketVariant, 6> table = {
        fixed(ReceiptWidth::Mm80),   fixed(ReceiptWidth::Mm58),     laidOut(ReceiptWidth::Mm80),
        laidOut(ReceiptWidth::Mm58), stockLine(ReceiptWidth::Mm80), stockLine(ReceiptWidth::Mm58),
    };
    // Two rows per layout, wide before narrow: StockLine on Mm58 gives 2 * 2 + 1 = 5, the last
    // row. A new layout needs its pair of rows at the matching place.
    return table[int(layout) * 2 + (width == ReceiptWidth::Mm58 ? 1 : 0)];
}

}  // namespace brindle::documents
