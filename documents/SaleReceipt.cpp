/*
 * Takes a receipt request through to paper: pick the variant, read the docket, load the look,
 * build the report, lay it out in pages and print them. layOutSaleReceipt does all but the
 * printing, and printSaleReceipt sends its pages to the target. Both report failure through ok and
 * error in the outcome.
 */
#include "documents/SaleReceipt.h"

#include "data/DataError.h"
#include "documents/ReceiptLook.h"
#include "documents/ReceiptReport.h"
#include "documents/ReceiptSource.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "report/ReportLayout.h"
#include "shell/Settings.h"

#include <QFileInfo>

namespace brindle::documents {

ReceiptWidth receiptWidthFor(const shell::PosSettings& settings)
{
    return settings.uses60mm() ? ReceiptWidth::Mm58 : ReceiptWidth::Mm80;
}

ReceiptHeader receiptHeaderFor(const QString& dataDir)
{
    return QFileInfo::exists(layoutFilePath(dataDir, QStringLiteral("Receipt80.txt"))) ? ReceiptHeader::UserDefined
                                                                                       : ReceiptHeader::Standard;
}

ReceiptOutcome layOutSaleReceipt(const ReceiptRequest& request, ReceiptUse use)
{
    ReceiptOutcome out;
    const QString dataDir = request.dataDir.isEmpty() ? platform::paths().dataDir() : request.dataDir;
    const ReceiptVariant& variant = receiptVariant(request.width, request.header, use);
    try {
        const ReceiptDocket docket = readReceiptDocket(dataDir, request.coyCode, request.slipNo);
        // Only a missing header stops the receipt; a docket without a payment record still goes
        // on.
        if (!docket.header) {
            out.error = QStringLiteral("Docket %1 was not found, so no receipt was printed.")
                            .arg(generalNumberText(request.slipNo));
            return out;
        }
        const ReceiptLook look = loadReceiptLook(dataDir, variant, request.coyCode);
        const QDateTime now = request.now.isValid() ? request.now : platform::appClock().now();
        report::Report report = buildReceiptReport(variant, docket, look, request.inputs, now);
        out.pages = report::layoutReport(report);
        // Set last, so an exception from any step above leaves ok false.
        out.ok = true;
    } catch (const std::exception& e) {
        out.error = QStringLiteral("The receipt could not be made: %1").arg(QString::fromStdString(e.what()));
    }
    return out;
}

ReceiptOutcome printSaleReceipt(const ReceiptRequest& request, const report::PrintTarget& target)
{
    ReceiptOutcome out = layOutSaleReceipt(request, ReceiptUse::Print);
    if (!out.ok)
        return out;
    QString error;
    // The 1 is the number of copies. If printing fails, ok, already true from the layout, is
    // reset, but the pages stay in the outcome.
    if (!report::printReport(out.pages, target, 1, &error)) {
        out.ok = false;
        out.error = QStringLiteral("The receipt could not be printed: %1").arg(error);
    }
    return out;
}

}  // namespace brindle::documents
