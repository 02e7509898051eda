// Printing the order dockets of a docket for the kitchen or the bar: the
// entry points the counter's "Print order" and its prints after payment
// call, one per docket kind.
//
//   OrderDocketRequest request;
//   request.coyCode = iCoyCode;
//   request.slipNo = dCurrSlipNo;
//   request.width = receiptWidthFor(settings);             // RECEIPT80 = 1: the 60 mm forms
//   request.inputs.cashier = cashierFirstName;             // VUXPWORD.FNAME
//   request.inputs.paid = !header.saleType.isEmpty();      // every kind shows the paid state
//   request.inputs.printAmounts = settings.amtOnOrd == 1;  // fixed dockets
//   request.inputs.payDetails = settings.incPayDet == 1;   // laid-out dockets
//   request.printer = kitchenPrinterFor(settings);         // KITCHPRN, else RECEIPTPRN
//   DocketOutcome done;
//   switch (orderDocketLayoutFor(settings, dataDir)) {
//   case DocketLayout::Fixed:     done = printFixedOrderDocket(request); break;
//   case DocketLayout::LaidOut:   done = printLaidOutOrderDocket(request); break;
//   case DocketLayout::StockLine: done = printStockLineOrderDockets(request); break;
//   }
//   if (!done.ok)
//       dialogs().warning(done.error);                     // the sale itself stands
//
// Call them once the docket's header and lines are stored: the dockets read
// them back from the tables (of the data folder, platform::paths().dataDir()
// unless the request names another).  They only read; nothing is locked or
// written, and the application's current printer is left as it was (the
// counter keeps the receipt printer current).
//
// Printers: a docket goes to the printer the request names; an empty name
// means the application's current printer.  A name that is not installed
// prints nothing and says so: a docket never goes to another printer.
//
// A split order (printStockLineOrderDockets) prints one stock-line docket
// per stock line of the company that has lines, in the stock-line table's
// order, then one laid-out docket of the lines that name no stock line of
// the company (ordinary items), so every line reaches the kitchen.
//
// Failure: never throws.  A docket that is not in the table, a table that
// cannot be read or a printer that is missing or fails stops the print; ok
// is false and error says why in words the caller can show.  A docket with
// no printable line (every LINKCODE "NO", or none at all) prints nothing
// and is ok, but for the 80 mm fixed docket, which prints its heading.
#pragma once

#include "documents/DocketRules.h"
#include "documents/DocketVariant.h"
#include "report/PageList.h"
#include "report/ReportPrint.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace brindle::shell {
struct PosSettings;
}

namespace brindle::documents {

struct OrderDocketRequest {
    int coyCode = 0;
    double slipNo = 0;  // CSHSALES.SLIPNO
    ReceiptWidth width = ReceiptWidth::Mm80;
    DocketInputs inputs;
    QString printer;   // by name; empty: the application's current printer
    QString dataDir;   // empty: platform::paths().dataDir()
    QDateTime now;     // invalid: the application clock's now
    // A stock-line layout lays out only the docket of this stock line (empty:
    // the main docket of ordinary items); unset: every docket.
    std::optional<QString> onlyStockLine;
};

// One docket as laid out (and printed, by the print calls).
struct PrintedDocket {
    QString formName;   // the family member, e.g. "TPOSOrder80SLLOForm"
    QString stockLine;  // the stock line of a stock-line docket; empty otherwise
    report::PageList pages;
};

struct DocketOutcome {
    bool ok = false;
    QString error;                       // why not, when ok is false
    std::vector<PrintedDocket> dockets;  // in print order; those printed before a failure
};

// The printer of the lane's order dockets: KITCHPRN, or RECEIPTPRN when that is empty.
QString kitchenPrinterFor(const shell::PosSettings& settings);
// The kind of docket a lane prints: fixed with display orders off, else
// laid out, or per stock line when OrderLO.ini [GROUP] On is "Yes".
DocketLayout orderDocketLayoutFor(const shell::PosSettings& settings, const QString& dataDir);

// Lays the dockets of a kind out without printing them.
DocketOutcome layOutOrderDockets(DocketLayout layout, const OrderDocketRequest& request);

DocketOutcome printFixedOrderDocket(const OrderDocketRequest& request);
DocketOutcome printLaidOutOrderDocket(const OrderDocketRequest& request);
DocketOutcome printStockLineOrderDockets(const OrderDocketRequest& request);

// The error of a printer name that is not installed; empty when the name is
// empty (the current printer) or installed.  what names the document.
QString missingPrinterError(const QString& printer, const QString& what);
// Where a document for that printer name goes: the named printer, or the
// current one for an empty name (check missingPrinterError first).
report::PrintTarget documentPrintTarget(const QString& printer);

}  // namespace brindle::documents
