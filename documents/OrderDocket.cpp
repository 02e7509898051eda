/*
 * Turns a stored docket into laid-out pages and sends them to a printer. The three print calls
 * differ only in the layout they pass to printDockets, which checks the printer, lets
 * layOutOrderDockets read the tables and lay out every docket, and only then prints them one by
 * one. Layout is all or nothing, while printing can stop part way and keeps what was printed. The
 * printer helpers also serve the package slip.
 */
#include "documents/OrderDocket.h"

#include "documents/DocketReport.h"
#include "documents/DocketSource.h"
#include "documents/OrderLayout.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Printers.h"
#include "report/ReportLayout.h"
#include "shell/Settings.h"

namespace brindle::documents {

namespace {

// Lays out one docket of these lines; no page when it prints nothing.
void layOutOne(const DocketVariant& variant, const OrderDocket& docket, const DocketLook& look,
               const DocketInputs& inputs, const QDateTime& now, const QString& stockLine, DocketOutcome& out)
{
    // Building and laying out are separate steps, and the page count decides whether the docket
    // exists at all. A docket without pages is left out of the outcome and is not an error.
    report::Report report = buildDocketReport(variant, docket, look, inputs, now);
    report::PageList pages = report::layoutReport(report);
    if (pages.pageCount() > 0)
        out.dockets.push_back({variant.formName, stockLine, std::move(pages)});
}

DocketOutcome printDockets(DocketLayout layout, const OrderDocketRequest& request)
{
    DocketOutcome out;
    // Checked before any table is read, so a missing printer costs no work and leaves dockets
    // empty.
    out.error = missingPrinterError(request.printer, QStringLiteral("order docket"));
    if (!out.error.isEmpty())
        return out;
    // Replaces the whole outcome, including ok, which stays true from here unless a print fails.
    out = layOutOrderDockets(layout, request);
    if (!out.ok)
        return out;
    const report::PrintTarget target = documentPrintTarget(request.printer);
    std::vector<PrintedDocket> printed;
    // Dockets move to printed only after they have gone out. If the second of three fails, the
    // outcome holds the first alone with ok false, and the third is not tried.
    for (PrintedDocket& docket : out.dockets) {
        QString error;
        if (!report::printReport(docket.pages, target, 1, &error)) {
            out.ok = false;
            out.error = QStringLiteral("The order docket could not be printed: %1").arg(error);
            break;
        }
        printed.push_back(std::move(docket));
    }
    out.dockets = std::move(printed);
    return out;
}

}  // namespace

QString kitchenPrinterFor(const shell::PosSettings& settings)
{
    return settings.kitchPrn.isEmpty() ? settings.receiptPrn : settings.kitchPrn;
}

DocketLayout orderDocketLayoutFor(const shell::PosSettings& settings, const QString& dataDir)
{
    // Any value but 1 means a fixed docket, and the layout file is then not read.
    if (settings.useDispOrd != 1)
        return DocketLayout::Fixed;
    return readOrderLayout(dataDir).splitsByStockLine() ? DocketLayout::StockLine : DocketLayout::LaidOut;
}

QString missingPrinterError(const QString& printer, const QString& what)
{
    // The empty name must pass here, as it stands for the current printer and would not be found
    // by name.
    if (printer.isEmpty() || platform::Printers::instance().indexOf(printer) >= 0)
        return {};
    return QStringLiteral("The printer \"%1\" is not installed on this lane, so the %2 was not printed.")
        .arg(printer, what);
}

report::PrintTarget documentPrintTarget(const QString& printer)
{
    return printer.isEmpty() ? report::PrintTarget::current() : report::PrintTarget::named(printer);
}

DocketOutcome layOutOrderDockets(DocketLayout layout, const OrderDocketRequest& request)
{
    DocketOutcome out;
    const QString dataDir = request.dataDir.isEmpty() ? platform::paths().dataDir() : request.dataDir;
    try {
        OrderDocket docket = readOrderDocket(dataDir, request.coyCode, request.slipNo);
        if (!docket.header) {
            out.error = QStringLiteral("Docket %1 was not found, so no order docket was printed.")
                            .arg(generalNumberText(request.slipNo));
            return out;
        }
        const DocketLook look = loadDocketLook(dataDir);
        // Taken once, so that all the dockets of a split order carry the same time.
        const QDateTime now = request.now.isValid() ? request.now : platform::appClock().now();
        const DocketVariant& variant = docketVariant(layout, request.width);
        // A copy, because the settings may override printAmounts and the request is const.
        DocketInputs inputs = request.inputs;
        if (variant.amounts == DocketAmounts::FromSettings) {
            // With no settings row the amounts stay off, even if the caller asked for them.
            const auto settings = shell::readFirstSettingsRow(dataDir);
            inputs.printAmounts = settings && settings->amtOnOrd == 1;
        }
        if (layout != DocketLayout::StockLine) {
            layOutOne(variant, docket, look, inputs, now, {}, out);
        } else {
            const std::vector<StockLineRow> stockLines = readStockLines(dataDir, request.coyCode);
            // docket.lines is overwritten for each stock line below, so the full set is kept here
            // to select from.
            const std::vector<OrderLine> all = docket.lines;
            // An unset filter lets every code through; a filter of "BAR" lets only "BAR" through,
            // and an empty one only the main docket.
            const auto wanted = [&](const QString& code) {
                return !request.onlyStockLine || *request.onlyStockLine == code;
            };
            // With stock lines A, B and C and an order that has lines in A and C, B yields no
            // page, so the outcome holds A, then C, then the main docket if ordinary items remain.
            for (const StockLineRow& stockLine : stockLines) {
                if (!wanted(stockLine.code))
                    continue;
                docket.lines = linesOfStockLine(all, stockLine.code);
                layOutOne(variant, docket, look, inputs, now, stockLine.code, out);
            }
            // ordinary items, of no stock line, on the main kitchen docket
            if (wanted(QString())) {
                // Compared with the full stock-line list whatever the filter, so lines of a stock
                // line that was filtered out do not slip onto the main docket.
                docket.lines = linesOfNoStockLine(all, stockLines);
                layOutOne(docketVariant(DocketLayout::LaidOut, request.width), docket, look, inputs, now, {}, out);
            }
        }
        // Set only after the last docket is laid out; an exception before this point leaves ok
        // false.
        out.ok = true;
    } catch (const std::exception& e) {
        // Drops the dockets already laid out, so that a failed layout never leads to a partial
        // order being printed.
        out.dockets.clear();
        out.error = QStringLiteral("The order docket could not be made: %1").arg(QString::fromStdString(e.what()));
    }
    return out;
}

DocketOutcome printFixedOrderDocket(const OrderDocketRequest& request)
{
    return printDockets(DocketLayout::Fixed, request);
}

DocketOutcome printLaidOutOrderDocket(const OrderDocketRequest& request)
{
    return printDockets(DocketLayout::LaidOut, request);
}

DocketOutcome printStockLineOrderDockets(const OrderDocketRequest& request)
{
    return printDockets(DocketLayout::StockLine, request);
}

}  // namespace brindle::documents
