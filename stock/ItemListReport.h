#pragma once
// "Print list" of the item pickers: the items the picker lists, in its
// order, on A4, printed at once on the default printer (the printouts
// TStockDisListRptForm and TStockAllListRptForm are one report).
//
//   QString error;
//   if (!printItemList(dataFolder, picker.records().records(), &error)) report(error);
//
// Page header "Printed on : " and the date, "Page :" and its number; the
// title "List of items from selection list." on the first page; the column
// headings; one line per item (code, description, items in stock, retail
// price); and the totals: the items in stock over the items with stock
// above 0, and their value (stock x price) over the stock items
// (NONSTOCK 0) with a price and stock above 0.  Rows are read from the
// table as they print.
#include "report/ReportModel.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace brindle::stock {

// The report over the listed records of Materials.DBF.
report::Report itemListReport(const QString& dataFolder, const std::vector<uint32_t>& records);
// Lays the report out and prints it on the default printer; false with the
// printer's reason in error when it could not be printed.  Nothing is
// printed for an empty list (true).
bool printItemList(const QString& dataFolder, const std::vector<uint32_t>& records, QString* error);

} // namespace brindle::stock
