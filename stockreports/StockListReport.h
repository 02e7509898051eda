#pragma once
// The stock report of the hub's "Full list": the company's items with their
// stock and buy, trade and retail prices, grouped by stock line and group
// or as one list, with stock-value totals, or as a plain list to save as
// text.  Clothing shops get a second line per item with brand, size and
// colour.
//
//   StockListOptions o{.coyCode = 1, .layout = StockListLayout::ByLinesAndGroups};
//   report::Report r = stockListReport(dataFolder, o);   // reads the tables once
//
// Grouped: every item, by line, group and code, with a heading for each
// line and group (an empty line or group heads its own items).  No
// grouping: by code; export: by line and code; both leave discontinued
// items out with noDiscontinued.  Totals add, for stocked items (NONSTOCK
// 0) with stock above 0, the stock and the stock times each price; other
// items are listed and add nothing.  Values are summed in cents.  Nothing
// is written.  Failures to open a table throw data::DataError naming it.
#include "report/ReportModel.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace brindle::stockreports {

enum class StockListLayout { ByLinesAndGroups, NoGrouping, ExportAsText };

struct StockListOptions {
    int coyCode = 0;
    StockListLayout layout = StockListLayout::ByLinesAndGroups;
    bool clothing = false;
    bool noDiscontinued = true;   // "No discontinued items." (not the grouped layout)
};

struct StockListRow {
    QString matCode, matDesc, stkLine, stkGroup;
    QString lineDesc, groupDesc;          // STKDESC and GRPDESC of the headings
    QString brand, size, colour;          // PUBLISHER, AUTHOR, EDITION
    double noItems = 0, matBuy = 0, matCost = 0, matPrice = 0;
    int nonStock = 0;
};

struct StockListTotals {
    double items = 0;
    qint64 buyCents = 0, tradeCents = 0, retailCents = 0;
};

struct StockList {
    std::vector<StockListRow> rows;
    StockListTotals totals;
};

StockList stockListRows(const QString& dataFolder, const StockListOptions& options);
// Titled "Stock report".
report::Report stockListReport(const QString& dataFolder, const StockListOptions& options);

}  // namespace brindle::stockreports
