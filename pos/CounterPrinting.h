#pragma once
// Printing from the counter: the receipt of a stored docket and the order
// dockets of the current docket, for the whole docket or one per stock
// line, with the printer each goes to.
//
//   CounterPrinting printing(counter);
//   printing.PrintSalesSlip(slipNo);     // false when it did not print
//   printing.PrintOrder();               // the "Print order" key
//
// A document that fails to print is reported (a beep and the reason) and
// the caller carries on: a sale already stored still completes.  After an
// order docket, printed or not, the receipt printer is current again, so
// the next receipt and the drawer's empty job never go to the kitchen.
#include <QString>

namespace brindle::pos {

class CounterSession;

namespace PrintingText {
inline const QString AcceptFirst = QStringLiteral("Please accept this item before printing the order.");
inline const QString NoItems = QStringLiteral("No items on the docket to print.");
inline const QString ReceiptNotPrinted = QStringLiteral("The sales receipt could not be printed: ");
inline const QString OrderNotPrinted = QStringLiteral("The order docket could not be printed: ");
} // namespace PrintingText

class CounterPrinting {
public:
    explicit CounterPrinting(CounterSession& session);

    // The receipt of the docket; true when it printed.
    bool PrintSalesSlip(double slipNo);
    // The order docket(s) of the current docket; true when every one printed.
    bool PrintOrder();
    // One order docket per stock line of the company.
    bool PrintStockLineOrders();
    // Makes the printer of that name current (the default when it is not
    // installed); its index.
    static int SetDefaultPrinter(const QString& name);
    // Makes the lane's receipt printer current (the default when none).
    void backToReceiptPrinter();
    // OrderLO.ini asks for one docket per stock line and laid-out dockets
    // are in use.
    bool perStockLine() const;

private:
    bool printOrderForm(bool paid);
    void refuse(const QString& message);

    CounterSession& session_;
};

} // namespace brindle::pos
