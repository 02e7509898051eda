#pragma once
// The supplier sales report (TSupplierCashSalesForm): for one supplier,
// every stock item it supplies with the item's prices, its sale lines up to
// a date (or within a period), the items sold, the sale value and the buy
// value at the item's current buy price; A4 portrait.
//
//   SupplierSalesChoice c{std::nullopt, today, "ACME"};
//   SupplierSalesData d = readSupplierSales(db, dataFolder, 1, c);
//   report::PageList pages = layOutSupplierSales(d);
//
// A sale line's items count by the quantity rule of every sales report
// (signedQuantity, ItemSalesReports.h): a refund line's are taken off the
// items sold, and so off the buy value.
// A supplier code not in the supplier table gives an empty supplier name
// and no items; an item without sales in the period still prints, with
// zero totals.  Reading only; a table that cannot be read throws
// data::DataError.
#include "endofday/DayTotals.h"
#include "report/PageList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace brindle::data::sql {
class Connection;
}

namespace brindle::endofday {

struct SupplierSalesChoice {
    std::optional<QDate> from;   // "Select from date" on
    QDate upTo;
    QString suppCode;
};

struct SupplierSaleLine {
    QString slipNo;
    QDate saleDate;
    double noItems = 0, netPrice = 0;   // noItems by the quantity rule
};

struct SupplierItem {
    QString matCode, matDesc;
    double matBuy = 0, matCost = 0, matPrice = 0;
    std::vector<SupplierSaleLine> sales;
    double itemsSold = 0, saleValue = 0;   // dSuppSaleNo, dSuppSaleAmt
    double buyValue() const { return matBuy * itemsSold; }   // dSuppCost
};

struct SupplierSalesData {
    QString busName;
    QString suppName;
    SupplierSalesChoice choice;
    QDateTime printed;
    bool supplierFound = false;
    std::vector<SupplierItem> items;
    double itemsSold = 0, saleValue = 0, buyValue = 0;   // dSuppSaleTot, dTotalSales, dTotalCost
};

std::vector<DayStatement> supplierSalesStatements(int coyCode, const SupplierSalesChoice& choice);

SupplierSalesData readSupplierSales(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                    const SupplierSalesChoice& choice);

report::PageList layOutSupplierSales(const SupplierSalesData& data);

namespace SupplierSalesText {
inline const QString Title = QStringLiteral("Supplier sales report for  ");
inline const QString ItemTotals = QStringLiteral("Item totals :");
inline const QString SupplierTotals = QStringLiteral("Total sales for this supplier :");
} // namespace SupplierSalesText

} // namespace brindle::endofday
