// Saving a laid-out report: PDF, CSV, spreadsheet (XLSX) and plain text.
// CSV and spreadsheet rows are the report's data: one row per print of a
// band that carries text (the column header once; no title, page header or
// footer), every row as wide as the detail lines have columns, each text
// under the column its box stands in, so a heading or a total sits over or
// under the figures it names.  The text file places the lines as they stand
// on the page, in character columns.
#pragma once

#include "report/PageList.h"

namespace brindle::report {

enum class ExportFormat { Pdf, Csv, Xlsx, Text };

// Rows of cells as CSV and the spreadsheet see them.
QList<QStringList> exportRows(const PageList& pages);
QString toCsv(const PageList& pages);
QString toText(const PageList& pages);

bool exportReport(const PageList& pages, const QString& path, ExportFormat format,
                  QString* error = nullptr);
// The format from the file's suffix (.pdf .csv .xlsx .txt); PDF otherwise.
ExportFormat formatForPath(const QString& path);

}  // namespace brindle::report
