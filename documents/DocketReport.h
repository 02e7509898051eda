// An order docket as a band report (report/ReportModel.h), laid out from a
// DocketVariant row, the docket's lines as this docket prints them, the
// layout files and the caller's inputs.
//
// Bands and the items the tests look for, by name:
//   title    customer, number, cashier, and on laid-out and stock-line
//            dockets date (a large heading font pushes the lines under it down)
//   line     desc, and on fixed dockets amount   (once per line)
//   footer   date (fixed dockets) | payState (laid-out dockets)   (after the last line)
//   payment  eftposLabel/eftpos, cashLabel/cash, changeLabel/change
//            (laid-out dockets with payment details)
// A docket with no line has no page, but for the 80 mm fixed docket, which
// prints its heading alone.
#pragma once

#include "documents/DocketRules.h"
#include "documents/DocketVariant.h"
#include "documents/OrderLayout.h"
#include "report/ReportModel.h"

#include <QDateTime>

namespace brindle::documents {

// What a docket takes from the layout files.
struct DocketLook {
    OrderLayoutFile order;       // OrderLO.ini
    QString receiptAddressStyle; // Receipt80.ini [ADDR] style: the fixed dockets' heading
};

DocketLook loadDocketLook(const QString& dataDir);

report::Report buildDocketReport(const DocketVariant& variant, const OrderDocket& docket, const DocketLook& look,
                                 const DocketInputs& inputs, const QDateTime& now);

}  // namespace brindle::documents
