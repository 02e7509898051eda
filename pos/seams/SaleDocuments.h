#pragma once
// The report forms of the sale documents subsystem, as the counter prints
// them: the receipt of a stored docket, the order dockets (fixed layout,
// laid out by OrderLO.ini, or one per stock line) and the package contents
// dialog.  The counter fills a request; the seam prints it (or shows the
// dialog).  Tests install a recording fake.
#include <QString>

#include <stdexcept>

namespace brindle::pos {

// TQSalesSlipForm, TQSalesSlip60Form, TQSalesUDSlipForm, TQSalesUDSlip60Form.
struct ReceiptRequest {
    int iCoyCode = 0;
    double dSlipNo = 0;
    bool bReview = false;     // printed while the docket is under review
    double dNoPoints = 0;     // loyalty points: the counter passes 0
    QString sMessage;         // receipt message typed at logon
    bool width60 = false;     // the 60 mm forms
    bool userDefined = false; // the user-defined header forms (Receipt80.txt)
};

// TPOSOrder80Form / 60, TPOSOrder80LOForm / LO60, TPOSOrder80SLLOForm / SLLO60.
struct OrderDocketRequest {
    enum class Layout { Fixed, LaidOut, StockLine };
    Layout layout = Layout::Fixed;
    int iCoyCode = 0;
    double dSlipNo = 0;
    bool bPrintAmts = false;  // Fixed: print line amounts
    QString sCashier;         // first name of the cashier
    int iPrinter = -1;        // printer index
    bool bPayDetails = false; // LaidOut: payment details
    bool bPaid = false;       // LaidOut 80 mm: the docket is paid
    QString sStkLine;         // StockLine: the stock line code; empty for the docket of lines of no stock line
    bool width60 = false;
};

// TPackageListForm.
struct PackageListRequest {
    int iCoyCode = 0;
    QString sMatCode;
    QString sDesc;
    QString sPrintSize;       // "60" or "80"
};

// A receipt or order docket that could not be printed; what() says why in
// words the counter shows.  The report forms themselves never throw: the
// implementation of the seam turns their failed outcome into this.
struct DocumentNotPrinted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SaleDocuments {
public:
    // printReceipt and printOrderDocket throw DocumentNotPrinted when the
    // document did not print.
    virtual ~SaleDocuments() = default;
    virtual void printReceipt(const ReceiptRequest& request) = 0;
    virtual void printOrderDocket(const OrderDocketRequest& request) = 0;
    // True when the package was confirmed (bConfirmed).
    virtual bool showPackageList(const PackageListRequest& request) = 0;
};

// Until the sale documents subsystem exists: each answers with a message
// naming the document; a package is not confirmed.
class UnbuiltSaleDocuments : public SaleDocuments {
public:
    void printReceipt(const ReceiptRequest& request) override;
    void printOrderDocket(const OrderDocketRequest& request) override;
    bool showPackageList(const PackageListRequest& request) override;
};

} // namespace brindle::pos
