#pragma once
// The "Brindle Inventory" source: the inventory file read back into another
// company or installation, by the loading screen (new items, with their
// stock lines and suppliers) and by the update screen ("Varnok Inventory":
// prices, stock levels, lines, groups and suppliers of the items it finds).
//
// Each data line is cut by readInventoryRow (InventoryFile.h) and planned:
//   load:   a new item per row with a stock code (the code upper-cased, its
//           STOCKCODE the code as written, "-" and the supplier code cut to
//           10 characters; a supplier "S" or "s" is none); the row's stock
//           line (with "Includes lines and groups") and supplier are
//           created when the company lacks them;
//   update: the item whose MATCODE is the code (letter case ignored) gets
//           the file's prices and On Order; In Stock with "Include stock
//           levels"; the Distributor Price only with "Includes distributor
//           price" (else RETURNED is left as it is); a line or group only
//           where the item has none, or with "Update lines and groups"
//           wherever it differs; with "Update supplier codes" a supplier
//           code that differs, and STOCKCODE with it.  With "Create new
//           items" a row not stocked becomes a new item as a load makes it.
// Prices are taken as written: the GST add-on never applies to this source.
#include "pricelists/PriceRun.h"

namespace brindle::pricelists {

class InventoryReader : public ListReader {
public:
    std::optional<QString> checkHeader(const std::vector<QString>& headerLines, const RunOptions& options,
                                       RunKind kind) const override;
    std::optional<QString> readRow(const QString& line, RunKind kind, PlanBuilder& builder) const override;
};

} // namespace brindle::pricelists
