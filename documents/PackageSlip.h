// The package contents slip: what a package item holds (its StkItems.dbf
// rows of kind "PACKAGE", in stored order), printed at the receipt's width
// from the package list dialog (TPackageListForm).
//
//   PackageSlipRequest request;
//   request.coyCode = iCoyCode;
//   request.matCode = sMatCode;                      // the package item
//   request.desc = sDesc;
//   request.width = packageSlipWidthFor(sPrintSize); // "60": 58 mm, anything else 80 mm
//   request.printer = receiptPrinter;                // the lane's RECEIPTPRN; empty: the current printer
//   SlipOutcome done = printPackageSlip(request);
//
// The slip's title takes the business name and phone of the company row,
// the receipt look file of its width (Receipt60.ini / Receipt80.ini: the
// name's size and style and the other title lines' style, only when
// [COYNAME] style is set) and the receipt logo, as the receipts do
// (loadReceiptLook).
//
// Failure: never throws.  A printer name that is not installed, a table
// that cannot be read or a print that fails: ok false and error says why.
// A package of no component prints its title alone.
#pragma once

#include "documents/ReceiptVariant.h"
#include "report/PageList.h"

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <vector>

namespace brindle::documents {

// One component row (STKITEMS).
struct PackageComponent {
    QString itemCode;      // ITEMCODE
    QString itemDesc;      // ITEMDESC
    double itemPrice = 0;  // ITEMPRICE: the price of the component line, all its items
    double itemStkd = 0;   // ITEMSTKD: items of the component in one package
};

// The components of a package item, in stored order.  Throws data::DataError
// when the table cannot be read.
std::vector<PackageComponent> readPackageComponents(const QString& dataDir, int coyCode, const QString& matCode);

// "Milk. 2 items": the description, ". ", the number of items (no decimals
// when whole) and " items".
QString componentLineText(const PackageComponent& component);

// The slip's two widths, millimetres from the band's top-left corner.
struct PackageSlipVariant {
    ReceiptWidth width = ReceiptWidth::Mm80;
    QString formName;  // "TPackageDetails60" / "TPackageDetails80"
    report::PageSetup page;
    double titleHeight = 0;
    QRectF logoFrame;
    // centres and tops of the centred title lines: name, phone, date and time, heading
    std::array<QPointF, 4> titleLines;
    double titlePt = 10;
    double componentHeight = 0;
    bool printsItemCode = false;
    QRectF itemCode;
    double priceRight = 0;
    double priceTop = 0;
    QRectF componentLine;
    double componentPt = 10;
    double groupHeight = 0, footerHeight = 0, summaryHeight = 0;
};

const PackageSlipVariant& packageSlipVariant(ReceiptWidth width);
ReceiptWidth packageSlipWidthFor(const QString& printSize);

struct PackageSlipRequest {
    int coyCode = 0;
    QString matCode;  // the package item's MATCODE
    QString desc;     // its description
    ReceiptWidth width = ReceiptWidth::Mm80;
    QString printer;  // by name; empty: the application's current printer
    QString dataDir;  // empty: platform::paths().dataDir()
    QDateTime now;    // invalid: the application clock's now
};

struct SlipOutcome {
    bool ok = false;
    QString error;
    report::PageList pages;
};

SlipOutcome layOutPackageSlip(const PackageSlipRequest& request);
SlipOutcome printPackageSlip(const PackageSlipRequest& request);

}  // namespace brindle::documents
