// What a sale receipt says: the docket as the receipt reads it, and every
// text rule of the receipt (title, tax lines, line texts and heights, tender
// and card rows, savings, message line, totals height), as plain functions
// over plain values.  Where the variants differ the rule reads the
// ReceiptVariant row; nothing here touches a table, a file or a widget.
//
// Number and date texts:
//  - amounts of the lines, the total, the change and the tax print through
//    the mask "$0.00", a negative with its sign in front ("-$5.00");
//  - tender and card amounts print as currency with two decimals, and a 0
//    amount prints as nothing (moneyOrEmpty);
//  - quantities and unit prices in line texts through "0.00";
//  - the docket number in general number form (generalNumberText: 1234,
//    12.5), the same text the payment screen writes into RECEIPTNO;
//  - the date line: the system's short date, a blank and the long time
//    ("hh:mm:ss"), the time left out when it is exactly midnight.
#pragma once

#include "documents/ReceiptVariant.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace brindle::documents {

// The docket header (CSHSALES).
struct DocketHeader {
    double slipNo = 0;      // SLIPNO
    QDate slipDate;         // SLIPDATE
    double netAmt = 0;      // NETAMT
    double gstAmt = 0;      // GSTAMT
    QString saleType;       // SALETYPE
    double tendered = 0;    // TENDERED
    double change = 0;      // CHANGE
    QString cashier;        // CASHIER: the user number
    double cashIn = 0;      // CASHIN
    QString dept;           // DEPT
    QString saleText;       // saletext
    QString cliCode;        // CLICODE: the customer, empty when none
    QString customer;       // CUSTOMER: a customer name typed on the docket
};

// A stock item as the line rules need it (MATERIALS).
struct StockItem {
    QString matCode;        // MATCODE
    QString barcode;        // BARCODE
    double matPrice = 0;    // MATPRICE
    QString units;          // UNITS
};

// A docket line (SALESDET) with the stock items it names.
struct DocketLine {
    QString matCode;        // MATCODE
    QString saleDesc;       // SALEDESC
    double netPrice = 0;    // NETPRICE
    double noItems = 0;     // NOITEMS
    double unitPrice = 0;   // UNITPRICE
    QString cliCode;        // CLICODE: set on a line charged to an account
    double cashOut = 0;     // CASHOUT
    std::optional<StockItem> byCode;     // the company's item whose MATCODE is the line's
    std::optional<StockItem> byBarcode;  // else the one whose BARCODE is the line's MATCODE
};

// The payment record (RECEIPT) of the docket.
struct PaymentRecord {
    double cash = 0, eftpos = 0, cashOut = 0, coupon = 0, credNote = 0;
    double cc1 = 0, cc2 = 0, cc3 = 0;
    QString cc1Name, cc2Name, cc3Name;
    QDate recDate;
};

// Who the receipt is from.
struct ReceiptCompany {
    int coyCode = 0;
    QString busName;     // the department's when the docket's department is found
    QString phoneNo;     // likewise
    QString gstNumber;   // always the company's
    bool hideCashier = false;  // USEDITBL2 = 1
};

// Everything the receipt reads for one docket.
struct ReceiptDocket {
    std::optional<DocketHeader> header;     // empty: the docket is not there
    std::vector<DocketLine> lines;          // in the order the table returns them
    std::optional<PaymentRecord> payment;   // empty: no payment record
    QString cashierName;                    // FNAME of the cashier, empty when unknown
    ReceiptCompany company;
};

// The caller's inputs.
struct ReceiptInputs {
    bool review = false;     // reprint from the sale review: the payment date prints
    bool test = false;       // every line reads "This is a test stock item."
    double loyaltyPoints = 0;
    QString message;         // the cashier's receipt message
    double savings = 0;      // the caller's savings figure
};

// The tax settings of the data folder (IntSettings.ini).
struct TaxSettings {
    QString country = QStringLiteral("NZ");
    QString label;  // empty: G.S.T.
};

// --- number and date texts ---------------------------------------------------

QString generalNumberText(double value);
// Whether an amount is 0 once rounded to cents (amounts are compared so).
bool isZeroAmount(double value);
QString maskedAmount(double value);      // "$0.00"
QString twoDecimals(double value);       // "0.00"
QString moneyOrEmpty(double value);      // currency, two decimals; empty for 0
QString dateTimeText(const QDateTime& when);
QString shortDateText(const QDate& date);

// --- title band --------------------------------------------------------------

QString receiptTitle(const QString& saleType, double netAmt, const TaxSettings& tax);
QString taxNumberLine(const TaxSettings& tax, const QString& gstNumber);
QString taxRowLabel(const TaxSettings& tax, double gstAmt);
QString totalLabel(const QString& saleType);
QString cashierLine(const ReceiptCompany& company, const QString& cashierName);
// The date line: now, or for a reprint the payment date (the docket's own
// date when it has no payment record).
QString receiptDateLine(const ReceiptInputs& inputs, const ReceiptDocket& docket, const QDateTime& now);

// --- line band ---------------------------------------------------------------

struct LineText {
    QString text;            // sDesc
    bool printed = true;     // false: the band is skipped for this line (a free "MISC" line)
    double fullPrice = 0;    // what the line adds to the full-price total
    std::optional<double> cashOut;  // a "CASH OUT" line's amount
};
LineText lineText(const DocketLine& line, bool test);
// The band height in screen pixels for a line text of that many characters.
// Without item codes a text over 90 characters keeps the 15 px steps of 30
// characters (65 px up to 120, 80 up to 150 ...), so the wrapped text fits.
int lineBandHeightPx(int length, bool itemCodes);
// The code line of a line when item codes print.
QString codeLineText(const DocketLine& line, const ReceiptVariant& variant);

// --- totals band -------------------------------------------------------------

struct TotalsRows {
    QString tender1Label, tender2Label, card1Label, card2Label;
    double tender1 = 0, tender2 = 0, card1 = 0, card2 = 0;
    // The tenders of the payment record the two tender rows leave out (cash
    // out beside cash, EFTPOS beside a coupon, ...): each prints on a row of
    // its own under them, so the receipt accounts for all of the money.
    std::vector<std::pair<QString, double>> moreTenders;
};
TotalsRows tenderRows(const DocketHeader& header, const std::optional<PaymentRecord>& payment,
                      const ReceiptVariant& variant);
// Second tender label without a payment record.
QString saleTypeTenderLabel(const QString& saleType, const ReceiptVariant& variant);
double totalsBandHeight(const std::optional<PaymentRecord>& payment, const ReceiptVariant& variant);

// --- message band ------------------------------------------------------------

// The savings printed: the receipt's own figure when positive, else the caller's.
double receiptSavings(double fullPriceTotal, double netAmt, double callerSavings);
QString messageLine(const QString& message, double savings, double points, const ReceiptVariant& variant);

}  // namespace brindle::documents
