/*
 * Carries the counter's print requests over to the receipt and docket printing code. The two print
 * methods copy the counter's request into this folder's own request type, add the data folder held
 * by the object, run the job and turn a failed outcome into pos::DocumentNotPrinted. The package
 * list works differently: it runs a modal form and hands back whether the user confirmed, so a
 * refusal is a plain false and not an exception.
 */
#include "documents/CounterDocuments.h"

#include "documents/OrderDocket.h"
#include "documents/SaleReceipt.h"
#include "documents/forms/PackageListForm.h"
#include "platform/Dialogs.h"
#include "platform/Printers.h"
#include "report/ReportPrint.h"

#include <utility>

namespace brindle::documents {

CounterDocuments::CounterDocuments(QString dataDir)
    : dataDir_(std::move(dataDir))
{
}

void CounterDocuments::printReceipt(const pos::ReceiptRequest& r)
{
    ReceiptRequest request;
    request.coyCode = r.iCoyCode;
    request.slipNo = r.dSlipNo;
    request.width = r.width60 ? ReceiptWidth::Mm58 : ReceiptWidth::Mm80;
    request.header = r.userDefined ? ReceiptHeader::UserDefined : ReceiptHeader::Standard;
    request.inputs.review = r.bReview;
    request.inputs.loyaltyPoints = r.dNoPoints;
    request.inputs.message = r.sMessage;
    request.dataDir = dataDir_;
    const ReceiptOutcome done = printSaleReceipt(request);
    if (!done.ok)
        throw pos::DocumentNotPrinted(done.error.toStdString());
}

void CounterDocuments::printOrderDocket(const pos::OrderDocketRequest& r)
{
    OrderDocketRequest request;
    request.coyCode = r.iCoyCode;
    request.slipNo = r.dSlipNo;
    request.width = r.width60 ? ReceiptWidth::Mm58 : ReceiptWidth::Mm80;
    request.inputs.cashier = r.sCashier;
    request.inputs.paid = r.bPaid;
    request.inputs.printAmounts = r.bPrintAmts;
    request.inputs.payDetails = r.bPayDetails;
    // The counter gives the printer by index, while the docket code works with its name, so the
    // lookup is done once here for all three layouts.
    request.printer = platform::Printers::instance().nameAt(r.iPrinter);
    request.dataDir = dataDir_;
    DocketOutcome done;
    switch (r.layout) {
    case pos::OrderDocketRequest::Layout::Fixed:
        done = printFixedOrderDocket(request);
        break;
    case pos::OrderDocketRequest::Layout::LaidOut:
        done = printLaidOutOrderDocket(request);
        break;
    case pos::OrderDocketRequest::Layout::StockLine: {
        // The counter asks once per stock line: lay out only the one asked for.
        request.onlyStockLine = r.sStkLine;
        // Unlike the two calls above, this one only lays the dockets out, so the printing is left
        // to this method. onlyStockLine must be set before the call.
        done = layOutOrderDockets(DocketLayout::StockLine, request);
        if (!done.ok)
            break;
        for (const PrintedDocket& docket : done.dockets) {
            const QString missing = missingPrinterError(request.printer, QStringLiteral("order docket"));
            if (!missing.isEmpty()) {
                done = {false, missing, {}};
                break;
            }
            QString error;
            if (!report::printReport(docket.pages, documentPrintTarget(request.printer), 1, &error))
                done = {false, error, {}};
        }
        break;
    }
    }
    // Every layout leaves its result in done, so this one check covers them all.
    if (!done.ok)
        throw pos::DocumentNotPrinted(done.error.toStdString());
}

bool CounterDocuments::showPackageList(const pos::PackageListRequest& r)
{
    TPackageListForm list;
    list.iCoyCode = r.iCoyCode;
    list.sMatCode = r.sMatCode;
    list.sDesc = r.sDesc;
    list.sPrintSize = r.sPrintSize;
    list.sPrinter = platform::Printers::instance().currentName();
    // The form's fields are filled before it is shown, and bConfirmed is read only after the modal
    // run has returned.
    platform::dialogs().runModal(list);
    return list.bConfirmed;
}

} // namespace brindle::documents
