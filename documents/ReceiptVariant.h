// The sale receipt's variants: one receipt report, eight forms of it.
//
// A receipt is 80 mm wide or 58 mm (printable, on a 60 mm roll); it has the
// standard header (the company's or department's name and phone) or the
// user-defined one (the name, then the shop's own header lines, and its own
// notes after the message line); and it is printed or previewed.  Every
// difference between the eight lives in one ReceiptVariant row of the table
// in ReceiptVariant.cpp: page, band heights, captions, label sizes, fonts,
// item positions, the reduced sale-type table of the tender row and the few
// texts that differ.  The rules (ReceiptRules.h) and the report builder
// (ReceiptReport.h) read only that row, so no variant has its own copy of a
// rule.
//
//   const ReceiptVariant& v = receiptVariant(ReceiptWidth::Mm58, ReceiptHeader::UserDefined,
//                                             ReceiptUse::Print);
//   v.formName         // "TQSalesUDSlip60Form"
//   v.slipCaption      // "Transaction No.  "
//
// Sizes are millimetres unless a name says pixels (screen pixels at 96 dpi,
// 3.78 to the millimetre, as the band-height rules are given).
#pragma once

#include "report/ReportModel.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

namespace brindle::documents {

enum class ReceiptWidth { Mm80, Mm58 };
enum class ReceiptHeader { Standard, UserDefined };
enum class ReceiptUse { Print, Preview };

// Screen pixels at 96 dpi to millimetres.
constexpr double kPxPerMm = 3.78;
inline double pxToMm(double px)
{
    return px / kPxPerMm;
}

// What the code line of a cash-out line shows when item codes print.
enum class CashOutCode {
    ItemCode,       // the line's MATCODE, as on every line
    EmptyByCode,    // empty when MATCODE is "CASH OUT"
    EmptyByText,    // empty when SALEDESC is exactly "Cash out."
};

struct ReceiptFonts {
    report::FontSpec name;        // business name (designed; the look file may change it)
    report::FontSpec titleLines;  // phone, date, docket number, tax number, cashier, header block
    report::FontSpec title;       // the "TAX INVOICE" line
    report::FontSpec lineText;    // code and description of a sale line
    report::FontSpec lineAmount;  // the line's amount
    report::FontSpec totals;      // labels and amounts of the totals band
    report::FontSpec message;     // message line, notes block and sale text
};

struct ReceiptVariant {
    ReceiptWidth width = ReceiptWidth::Mm80;
    ReceiptHeader header = ReceiptHeader::Standard;
    ReceiptUse use = ReceiptUse::Print;
    QString formName;  // the form the variant stands for, e.g. "TQSalesSlipForm"

    report::PageSetup page;
    QString lookFile;    // Receipt80.ini / Receipt60.ini
    QString headerFile;  // user-defined header lines; empty for the standard header
    QString notesFile;   // user-defined notes; empty for the standard header

    QString slipCaption;  // before the docket number
    double titleHeightCashierHidden = 0;
    double titleHeightCashierShown = 0;
    double totalsHeightNoCard = 0;     // rule 10's smaller height
    double totalsHeightOneCard = 0;    // rule 10's larger height
    double totalsHeightDesigned = 0;   // "unchanged"
    double messageHeight = 14.8;
    QSizeF enlargedCodePx;  // width x height of the line text label when item codes are off
    int designedLinePx = 0; // line band height before the first line sets it

    // Title band: the box the centred lines share (left, width) and the
    // tops of its lines.
    double centreLeft = 0;
    double centreWidth = 72;
    QSizeF logoBox;
    double nameTop = 0;
    double phoneTop = 0;        // standard header: the phone line
    double headerBlockTop = 0;  // user-defined header: the header block ...
    double headerBlockHeight = 0;  // ... and its designed height; it grows with its lines
    double dateTop = 0;
    double slipTop = 0;
    double taxNumberTop = 0;
    double titleTop = 0;
    double cashierTop = 0;
    double titleLineHeight = 5;

    // Line band and totals band: labels start at textLeft, amounts end at amountRight.
    double textLeft = 4;
    double amountRight = 70.1;
    double lineCodeHeight = 4;
    std::vector<double> totalsTops;  // total, tender 1, tender 2, change, tax, card 1, card 2
    double totalsRowHeight = 4.5;

    ReceiptFonts fonts;

    // Texts that differ.
    QString couponLabel;          // second tender, "Cash/Coupon" and "Coupon" without a payment record
    QString eftposCouponLabel;    // second tender, "EFTPOS/Coupon" without a payment record
    QStringList unlistedSaleTypes;  // sale types the variant's table lacks: "Total  " + type
    QString offlineCardLabel;     // first card row when CC3NAME is set
    QString balanceWithSavings;   // loyalty balance wording after the savings
    QString balanceAlone;         // loyalty balance wording on its own
    bool notesBlock = false;      // message line is the first line of the notes block
    CashOutCode cashOutCode = CashOutCode::ItemCode;
    bool logoNeedsNameStyle = false;  // the logo loads only when the look file styles the name
    bool printsSaleText = false;      // CSHSALES.saletext under the message

    bool userDefined() const { return header == ReceiptHeader::UserDefined; }
    bool is80() const { return width == ReceiptWidth::Mm80; }
};

const ReceiptVariant& receiptVariant(ReceiptWidth width, ReceiptHeader header, ReceiptUse use);

}  // namespace brindle::documents
