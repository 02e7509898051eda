// Printing the receipt of a stored sale: the one entry point the counter,
// the payment-method screen and the sale review call.
//
//   ReceiptRequest request;
//   request.coyCode = iCoyCode;
//   request.slipNo = dSlipNo;
//   request.width = receiptWidthFor(settings);        // RECEIPT80 = 1: 58 mm
//   request.header = receiptHeaderFor(dataDir);       // Receipt80.txt there: user-defined
//   request.inputs.review = bReviewing;               // reprint: the payment date prints
//   request.inputs.loyaltyPoints = dLoyalPoints;
//   request.inputs.message = sMessage;                // the cashier's receipt message
//   request.inputs.savings = dSavings;                // payment-method screen only
//   ReceiptOutcome done = printSaleReceipt(request);  // on the current printer
//   if (!done.ok)
//       dialogs().warning(done.error);                // the sale itself stands
//
// Call it only once the docket header, its lines and its payment record are
// stored: the receipt reads them back from the tables (of the data folder,
// platform::paths().dataDir() unless the request names another).  It only
// reads; nothing is locked or written.
//
// Failure: printSaleReceipt never throws.  A docket that is not in the
// table prints nothing; a table, look file or printer that fails stops the
// receipt; in each case ok is false and error says why in words the caller
// can show.  One receipt prints one copy on the target printer (the
// application's current printer unless given: the sale screen selects the
// receipt printer first).
#pragma once

#include "documents/ReceiptRules.h"
#include "documents/ReceiptVariant.h"
#include "report/PageList.h"
#include "report/ReportPrint.h"

#include <QDateTime>
#include <QString>

namespace brindle::shell {
struct PosSettings;
}

namespace brindle::documents {

struct ReceiptRequest {
    int coyCode = 0;
    double slipNo = 0;  // CSHSALES.SLIPNO
    ReceiptWidth width = ReceiptWidth::Mm80;
    ReceiptHeader header = ReceiptHeader::Standard;
    ReceiptInputs inputs;
    QString dataDir;   // empty: platform::paths().dataDir()
    QDateTime now;     // invalid: the application clock's now
};

struct ReceiptOutcome {
    bool ok = false;
    QString error;            // why not, when ok is false
    report::PageList pages;   // the receipt as laid out (empty when it was not)
};

// The receipt width a lane's settings choose.
ReceiptWidth receiptWidthFor(const shell::PosSettings& settings);
// User-defined receipts, at both widths, when Receipt80.txt is in the data folder.
ReceiptHeader receiptHeaderFor(const QString& dataDir);

// Lays the receipt out without printing it.
ReceiptOutcome layOutSaleReceipt(const ReceiptRequest& request, ReceiptUse use = ReceiptUse::Print);

// Lays the receipt out and prints it.
ReceiptOutcome printSaleReceipt(const ReceiptRequest& request,
                                const report::PrintTarget& target = report::PrintTarget::current());

}  // namespace brindle::documents
