#pragma once
// The stock by supplier reports: the items one supplier provides, with
// their prices and stock, optionally only those with at least some stock;
// in book mode by author; with details, each item's per-piece rows under it.
//
//   SupplierStockOptions o{.coyCode = 1, .suppCode = "ACME", .minimumStock = 1};
//   if (!supplierHasItems(dataFolder, 1, "ACME")) ...   // "No stock entries for this supplier."
//   report::Report r = supplierStockReport(dataFolder, o);
//
// minimumStock: nullopt lists every item ("All"); 1 "In stock"; n "From
// selected number".  The supplier code is compared trimmed.  Rows are read
// once when the report is built; nothing is written.  Failures to open a
// table throw data::DataError naming it.
#include "report/ReportModel.h"

#include <QString>

#include <optional>
#include <vector>

namespace brindle::stockreports {

enum class SupplierStockLayout { Items, Books, WithDetails };

struct SupplierStockOptions {
    int coyCode = 0;
    QString suppCode;
    std::optional<double> minimumStock;
    SupplierStockLayout layout = SupplierStockLayout::Items;
};

struct SupplierPieceRow {
    QString barCode, itemDesc;
    double itemBuy = 0, itemPrice = 0, itemStkd = 0;
};

struct SupplierStockRow {
    QString matCode, matDesc, author;
    double matBuy = 0, matCost = 0, matPrice = 0, noItems = 0;
    std::vector<SupplierPieceRow> pieces;   // WithDetails only
};

bool supplierHasItems(const QString& dataFolder, int coyCode, const QString& suppCode);
std::vector<SupplierStockRow> supplierStockRows(const QString& dataFolder, const SupplierStockOptions& options);
// Titled "Stock audit report", or "Supplier stock" with details.
report::Report supplierStockReport(const QString& dataFolder, const SupplierStockOptions& options);

}  // namespace brindle::stockreports
