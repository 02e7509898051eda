/*
 * Fills print requests from the session's fields and hands them to the session's document seam,
 * turning a DocumentNotPrinted into a beep, a message and a false result. PrintOrder chooses
 * between a single order form and a run of dockets per stock line. The current printer is state
 * shared with the rest of the program: PrintOrder moves it to the kitchen printer and back, while
 * PrintSalesSlip selects the receipt printer itself before printing.
 */
#include "pos/CounterPrinting.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Printers.h"
#include "pos/CounterSession.h"
#include "pos/SaleEntry.h"
#include "pos/seams/SaleDocuments.h"

#include <QDir>

namespace brindle::pos {

CounterPrinting::CounterPrinting(CounterSession& session)
    : session_(session)
{
}

void CounterPrinting::refuse(const QString& message)
{
    platform::dialogs().beep();
    platform::dialogs().showMessage(message);
}

// The slip number comes from the caller and needn't be the current docket, but the review flag,
// points and message are the session's as they stand at the call.
bool CounterPrinting::PrintSalesSlip(double slipNo)
{
    ReceiptRequest r;
    r.iCoyCode = session_.iCoyCode;
    r.dSlipNo = slipNo;
    r.bReview = session_.bReviewing;
    r.dNoPoints = session_.dLoyalPoints;
    r.sMessage = session_.sMessage;
    r.width60 = session_.settings.bPrint60;
    r.userDefined = session_.bUDSlip;
    // The receipt prints on the current printer: the receipt printer, also
    // after the drawer key made the default printer current.
    backToReceiptPrinter();
    try {
        session_.seams().documents.printReceipt(r);
    } catch (const DocumentNotPrinted& e) {
        refuse(PrintingText::ReceiptNotPrinted + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

int CounterPrinting::SetDefaultPrinter(const QString& name)
{
    return platform::Printers::instance().selectByName(name);
}

void CounterPrinting::backToReceiptPrinter()
{
    platform::Printers::instance().setCurrentIndex(session_.iReceiptIdx);
}

bool CounterPrinting::perStockLine() const
{
    // The setting is tested first, so OrderLO.ini is not consulted when laid-out dockets are off.
    if (!session_.settings.bUseDispOrds)
        return false;
    const platform::IniFile ini(QDir(session_.records().dataFolder()).filePath(QStringLiteral("OrderLO.ini")));
    // The comparison is exact: a missing key reads as "No", and "YES" or "1" also count as off.
    return ini.readString(QStringLiteral("GROUP"), QStringLiteral("On"), QStringLiteral("No")) == QLatin1String("Yes");
}

bool CounterPrinting::PrintOrder()
{
    // A code still in the entry field is not yet accepted, so printing waits for it. This refusal
    // and the one for an empty docket both return before the printer is switched.
    if (!session_.entry().matCodeText.isEmpty()) {
        refuse(PrintingText::AcceptFirst);
        return false;
    }
    const bool hasLines = !session_.records().lines(session_.dCurrSlipNo).empty();
    if (perStockLine() && hasLines) {
        // With no kitchen printer named, the order goes out with the current printer left as it
        // was.
        if (!session_.settings.sKitchenPrinter.isEmpty())
            SetDefaultPrinter(session_.settings.sKitchenPrinter);
        const bool printed = PrintStockLineOrders();
        // The print methods report a failed document as false instead of throwing, so the receipt
        // printer is restored after a failure too.
        backToReceiptPrinter();
        return printed;
    }
    if (!hasLines) {
        refuse(PrintingText::NoItems);
        return false;
    }
    const std::optional<DocketHeader> header = session_.records().header(session_.dCurrSlipNo);
    // Paid is judged by the sale type alone, without comparing amounts; a docket with no header
    // counts as unpaid.
    const bool paid = header && !header->saleType.isEmpty();
    if (!session_.settings.sKitchenPrinter.isEmpty())
        SetDefaultPrinter(session_.settings.sKitchenPrinter);
    const bool printed = printOrderForm(paid);
    backToReceiptPrinter();
    return printed;
}

bool CounterPrinting::printOrderForm(bool paid)
{
    OrderDocketRequest r;
    r.layout = session_.settings.bUseDispOrds ? OrderDocketRequest::Layout::LaidOut : OrderDocketRequest::Layout::Fixed;
    r.iCoyCode = session_.iCoyCode;
    r.dSlipNo = session_.dCurrSlipNo;
    r.bPrintAmts = session_.settings.bPrnOrdAmts;
    r.sCashier = session_.sCashierName;
    r.iPrinter = session_.iKitchenIdx;
    r.bPayDetails = session_.settings.bIncPayDet;
    r.bPaid = paid;
    r.width60 = session_.settings.bPrint60;
    try {
        session_.seams().documents.printOrderDocket(r);
    } catch (const DocumentNotPrinted& e) {
        refuse(PrintingText::OrderNotPrinted + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Makes one request per stock line code, then one for the remaining lines. It doesn't switch
// printers itself; PrintOrder does that around the call.
bool CounterPrinting::PrintStockLineOrders()
{
    QStringList stockLines;
    // The codes are all collected before the first docket prints, so a table error ends the run
    // with nothing printed.
    try {
        data::Table t;
        t.open(session_.records().dataFolder(), QStringLiteral("StkLine.dbf"));
        for (t.first(); !t.eof(); t.next()) {
            // Deleted rows stay in a dbf table until it is packed, so they are skipped here along
            // with other companies' rows.
            if (!t.isDeleted() && t.field("COYCODE").asInteger() == session_.iCoyCode)
                stockLines << t.field("CNTRLCODE").asString().trimmed();
        }
    } catch (const data::DataError& e) {
        refuse(PrintingText::OrderNotPrinted + QString::fromStdString(e.what()));
        return false;
    }
    // Then the main docket: the lines of no stock line (an empty code asks
    // for it; nothing prints when every line has its stock line).
    stockLines << QString();
    bool all = true;
    for (const QString& line : stockLines) {
        OrderDocketRequest r;
        r.layout = OrderDocketRequest::Layout::StockLine;
        r.iCoyCode = session_.iCoyCode;
        r.dSlipNo = session_.dCurrSlipNo;
        r.sCashier = session_.sCashierName;
        r.sStkLine = line;
        r.iPrinter = session_.iKitchenIdx;
        r.width60 = session_.settings.bPrint60;
        try {
            session_.seams().documents.printOrderDocket(r);
        } catch (const DocumentNotPrinted& e) {
            refuse(PrintingText::OrderNotPrinted + QString::fromUtf8(e.what()));
            // A failure doesn't stop the loop. With stock lines A and B there are three requests;
            // if A fails, B and the main docket are still tried, A's reason is shown, and the
            // result is false.
            all = false;
        }
    }
    return all;
}

} // namespace brindle::pos
