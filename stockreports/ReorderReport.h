#pragma once
// The stock reorder report: the company's items whose stock on hand has
// fallen to or below their minimum stock level, with the order price and
// the quantity to order, on A4 or on the 80 mm receipt printer.
//
//   ReorderOptions o{.coyCode = 1, .layout = ReorderLayout::A4, .noDiscontinued = true};
//   report::Report r = reorderReport(dataFolder, o);      // reads the items once
//   report::PageList pages = report::layoutReport(r);     // preview, print or export
//
// An item is listed when its minimum level (ITEMWARN) is set, not 0, and its
// stock (NOITEMS) is at or below it, negative stock included; with
// noDiscontinued only active items (MATACTIVE 1).  Items are in ascending
// stock-code order, each once.  "To Order" is the item's maximum order
// level (TOTAL_ORD) as stored.  The headings print even when no item
// qualifies.  The rows are read when the report is built and nothing is
// written, so lanes selling meanwhile are not held up.  Failures to open
// the tables throw data::DataError naming the table.
#include "report/ReportModel.h"

#include <QString>

#include <vector>

namespace brindle::stockreports {

enum class ReorderLayout { Receipt, A4 };

struct ReorderOptions {
    int coyCode = 0;
    ReorderLayout layout = ReorderLayout::Receipt;
    bool noDiscontinued = true;   // "No discontinued items."
};

struct ReorderRow {
    QString matCode;
    QString matDesc;
    double noItems = 0;
    double matBuy = 0;
    double totalOrd = 0;
};

// The rule on its own: whether an item is listed.
bool reorderListed(double noItems, double itemWarn, int matActive, bool noDiscontinued);
// The listed items of the company, in stock-code order.
std::vector<ReorderRow> reorderRows(const QString& dataFolder, const ReorderOptions& options);
// The report of those rows, titled "Stock reorder".
report::Report reorderReport(const QString& dataFolder, const ReorderOptions& options);

}  // namespace brindle::stockreports
