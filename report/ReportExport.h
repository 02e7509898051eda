// Saving a laid-out report: PDF, CSV, spreadsheet (XLSX) and plain text.
// CSV and spreadsheet rows are the band prints that carry text, one cell
// per item, left to right; the text file places the lines as they stand on
// the page, in character columns.  Page headers and footers are taken from
// the first page only.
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
