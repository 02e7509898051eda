// The receipt as a band report (report/ReportModel.h): the title band, one
// line band per docket line, the totals band after the last line and the
// message band, laid out from a ReceiptVariant row, the docket, the look
// files and the caller's inputs.
//
// Bands and the items the tests look for, by name:
//   title    logo, busName, phone | headerBlock, date, slipNo, taxNumber, title, cashier
//   line     code, amount, desc       (a free "MISC" line is skipped)
//   totals   totalLabel/total, tender1Label/tender1, tender2Label/tender2,
//            changeLabel/change, taxLabel/tax, card1Label/card1, card2Label/card2
//            (a row shows only when it fits whole in the band's height)
//   message  message (standard) | notes (user-defined: message line, then the notes),
//            saleText (previews)
// A docket without lines has no line and no totals band.
#pragma once

#include "documents/ReceiptLook.h"
#include "documents/ReceiptRules.h"
#include "documents/ReceiptVariant.h"
#include "report/ReportModel.h"

#include <QDateTime>

namespace brindle::documents {

// Height a word-wrapped text takes in a box of that width (0 for no text).
double wrappedHeight(const report::FontSpec& font, const QString& text, double width);
// The picture at its own size (96 dpi when the file names none), centred in
// the box and cut at its edges; the item is named "logo".
report::Item logoItem(const QImage& logo, const QRectF& box);

report::Report buildReceiptReport(const ReceiptVariant& variant, const ReceiptDocket& docket,
                                  const ReceiptLook& look, const ReceiptInputs& inputs, const QDateTime& now);

}  // namespace brindle::documents
