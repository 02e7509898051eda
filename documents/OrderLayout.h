// The order docket layout file OrderLO.ini in the data folder: the fonts of
// the laid-out and stock-line order dockets and the switch that splits an
// order by stock line.  Read anew for every docket; written by the order
// docket layout dialog (TOrdersLayoutForm).
//
//   section      key    value                                      default
//   [ORDER]      size   heading point size (14, 16 ... 28), 0 none  0
//   [ORDSTYLE]   style  heading style code                          empty
//   [DESCSIZE]   style  order-line point size (16 ... 100), 0 none  0
//   [DESCSTYLE]  style  order-line style code                       empty
//   [ORDNOSIZE]  style  order-id point size (14 ... 50), 0 none     0
//   [ORDNOSTYLE] style  order-id style code                         empty
//   [GROUP]      On     "Yes": one docket per stock line            "No"
//
// The size sections but [ORDER] name their key "style".  Style codes are
// those of the receipt look files (ReceiptLook.h).  The order-id keys only
// show in the dialog's preview: no docket reads them, the number line takes
// the heading's size and style.
//
// Reading: a missing file or key gives the default; a size that is not a
// number reads 0.  Writing: saveOrderLayout() writes the seven keys as one
// step (writeIniKeys), keeping the file's other lines; on failure the old
// file stands and the error says why.
#pragma once

#include <QString>
#include <QStringList>

namespace brindle::documents {

inline const QString kOrderLayoutFile = QStringLiteral("OrderLO.ini");

struct OrderLayoutFile {
    int headingSize = 0;     // [ORDER] size
    QString headingStyle;    // [ORDSTYLE] style
    int lineSize = 0;        // [DESCSIZE] style
    QString lineStyle;       // [DESCSTYLE] style
    int orderIdSize = 0;     // [ORDNOSIZE] style
    QString orderIdStyle;    // [ORDNOSTYLE] style
    QString groupOn;         // [GROUP] On, as stored ("" when missing)

    // The counter prints one docket per stock line (exactly "Yes").
    bool splitsByStockLine() const { return groupOn == u"Yes"; }
    bool operator==(const OrderLayoutFile&) const = default;
};

OrderLayoutFile readOrderLayout(const QString& dataDir);
bool saveOrderLayout(const QString& dataDir, const OrderLayoutFile& layout, QString* error = nullptr);

// The size lists of the layout dialog.
QStringList headingSizes();  // "14" ... "28"
QStringList orderIdSizes();  // "14" ... "50"
QStringList lineSizes();     // "16" ... "100"

}  // namespace brindle::documents
