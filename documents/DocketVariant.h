// The order docket family: six forms of one docket, on two axes: the layout
// (fixed, laid out by OrderLO.ini, or one docket per stock line) and the
// paper (80 mm, or 57 mm on the 60 mm roll, the lane's RECEIPT80 = 1).
// Every difference between the six lives in one DocketVariant row of the
// table in DocketVariant.cpp; the rules (DocketRules.h) and the report
// builder (DocketReport.h) read only that row.
//
//   const DocketVariant& v = docketVariant(DocketLayout::StockLine, ReceiptWidth::Mm58);
//   v.formName            // "TPOSOrderSLLO60Form"
//   v.lineText.prefixNeedsAmount   // false: quantity prefixes print on lines of amount 0
//
// Positions are screen pixels at 96 dpi (pxToMm turns them into the report's
// millimetres), from the left edge of the printable width.
#pragma once

#include "documents/ReceiptVariant.h"
#include "report/ReportModel.h"

#include <QString>

#include <array>

namespace brindle::documents {

enum class DocketLayout {
    Fixed,      // TPOSOrder80Form, TPOSOrder60Form: display orders off
    LaidOut,    // TPOSOrder80LOForm, TPOSOrderLO60Form: display orders on
    StockLine,  // TPOSOrder80SLLOForm, TPOSOrderSLLO60Form: display orders on, [GROUP] On = "Yes"
};

// What follows the caption of the number line.
enum class NumberLine {
    DocketNo,          // "Docket No.  " and the docket number
    OrderNoLineRecpt,  // "Order no: " and linerecpt of the first line (the docket number when empty)
    OrderNoSlipNo,     // "Order No: " and the docket number
};

// Where a fixed docket's "print line amounts" comes from.
enum class DocketAmounts {
    None,          // laid-out and stock-line dockets
    FromSettings,  // WZGlobal.dbf amtonord of the first row, whatever the caller says
    FromCaller,    // the caller's printAmounts
};

// The quantity prefixes of a line text that depend on the line's amount.
struct LineTextRules {
    bool prefixNeedsAmount = false;  // "n X ", "1 X " and "0.00 X " only on a line whose amount is not 0
    bool oneOnUnmarkedZero = false;  // an unmarked line of quantity 0 with an amount reads "1 X " first
};

struct DocketVariant {
    DocketLayout layout = DocketLayout::Fixed;
    ReceiptWidth width = ReceiptWidth::Mm80;
    QString formName;

    report::PageSetup page;
    bool headingFromOrderLayout = false;  // false: Receipt80.ini [ADDR] style, the size never changed
    NumberLine numberLine = NumberLine::DocketNo;
    bool dateInHeading = false;           // false: after the lines
    DocketAmounts amounts = DocketAmounts::None;
    bool payDetails = false;              // payment state and payment band when asked for
    LineTextRules lineText;
    bool headingWithoutLines = false;     // a docket of no printable line still prints its heading
    QString paymentFormat;                // payment band amounts; empty: general number form

    // Heading: the lines are centred in [headingLeft, headingLeft + headingWidth].
    double titlePx = 0;
    double headingLeftPx = 0;
    double headingWidthPx = 0;
    std::array<double, 4> headingTopsPx{};  // customer, number, cashier, date and time

    // Line band.
    double lineLeftPx = 0;
    double lineWidthPx = 0;             // without amounts
    double lineWidthWithAmountsPx = 0;  // fixed dockets with amounts
    double amountTopPx = 0;
    double amountRightPx = 0;
    double lineBandPx = 0;              // laid-out and stock-line: the design height

    double footerPx = 0;                // after the last line
    double payStateLeftPx = 0;

    // Payment band (summary).
    double summaryPx = 0;
    double payLabelLeftPx = 0;
    std::array<double, 3> payRowTopsPx{};  // EFTPOS, Cash, Change
    double payAmountRightPx = 0;

    bool is80() const { return width == ReceiptWidth::Mm80; }
};

const DocketVariant& docketVariant(DocketLayout layout, ReceiptWidth width);

}  // namespace brindle::documents
