#pragma once
// "From sales" on the order screen (TOrderPickForm): the supplier's items
// sold at the counter (SalesDet.dbf docket lines), and the order lines made
// from them.
//
//   std::vector<SoldItemRow> rows = soldItemsOfSupplier(dataFolder, 1, "ACME", {}, {});
//   if (rows.empty()) dialogs().information(SalesPickText::NoSales);
//   SalesPickOutcome r = addLinesFromSales(ctx, rows);     // "Select all"
//
// Lines from sales are ordered as a typed line is: one line per item,
// whatever the number of dockets, for the quantity sold over the rows
// given, at the item's buy price, with the item's stock on order moved by
// the line (OrderPosting::saveLine, one locked step each).  An item the
// order has a line for already is not added again, so "Select all" pressed
// twice adds nothing the second time.  The order value stays the sum of
// the order's line amounts.
#include <QDate>
#include <QString>

#include <vector>

namespace brindle::purchasing {

struct OrderContext;

namespace SalesPickText {
inline const QString NeedsSales = QStringLiteral("This option needs Kestrin to work.");
inline const QString NoSales = QStringLiteral("No sales for this supplier.");
inline const QString Caption = QStringLiteral("Order pick list for : ");
} // namespace SalesPickText

// One docket line of an item of the supplier.
struct SoldItemRow {
    QString matCode;          // "Code"
    QString matDesc;          // "Description": the item's
    double matPrice = 0;      // "Price": the item's retail price
    QDate saleDate;           // "Sale date"
    double noItems = 0;       // the quantity on the docket line
};

// Whether SalesDet.dbf is in the data folder.
bool salesLinesAvailable(const QString& dataFolder);
// The company's docket lines of the supplier's items, by item code; with
// both dates valid only those sold between them (both days included).
// DataError when the tables cannot be read.
std::vector<SoldItemRow> soldItemsOfSupplier(const QString& dataFolder, int coyCode, const QString& suppCode,
                                             const QDate& from, const QDate& to);

struct SalesPickOutcome {
    int linesAdded = 0;
    int alreadyOnOrder = 0;   // items the order had a line for
    QStringList failures;     // an item whose line could not be written, and why
    double orderAmount = 0;   // ORDAMOUNT afterwards
};
// "Select all" into the context's order.
SalesPickOutcome addLinesFromSales(const OrderContext& ctx, const std::vector<SoldItemRow>& rows);

} // namespace brindle::purchasing
