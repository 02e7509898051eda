// Saving a laid-out report: PDF, CSV, spreadsheet (XLSX) and plain text.
// CSV and spreadsheet rows are the report's data: one row per print of a
// band that carries text (the column header once; no title, page header or
// footer), every row as wide as the detail lines have columns, each text
// under the column its box stands in, so a heading or a total sits over or
// under the figures it names.  The text file places the lines as they stand
// on the page, in character columns.
#pragma once

#include "report/PageList.h"

#include <QDate>
#include <optional>

namespace brindle::report {

enum class ExportFormat { Pdf, Csv, Xlsx, Text };

// Rows of cells as CSV and the spreadsheet see them.
QList<QStringList> exportRows(const PageList& pages);
QString toCsv(const PageList& pages);
QString toText(const PageList& pages);

// Writes the file whole beside `path` and renames it over any earlier file
// only when complete: on failure (error says why) the earlier file stands.
bool exportReport(const PageList& pages, const QString& path, ExportFormat format,
                  QString* error = nullptr);
// The format from the file's suffix (.pdf .csv .xlsx .txt); PDF otherwise.
ExportFormat formatForPath(const QString& path);
// As formatForPath; `known` tells whether the suffix named a format.
ExportFormat formatForSuffix(const QString& path, bool* known);

// A cell's text that is a figure: a plain decimal ("1001", "-5", "12.50")
// or an amount through a money mask ("$1,234.50", "-$5.00", "1,234.50"),
// with the spreadsheet number format that shows it as printed.  Codes
// ("00123", bar codes, "12E3") are not figures.
struct CellFigure {
    double value = 0;
    QString format;  // empty (a plain decimal): the spreadsheet's general format
};
std::optional<CellFigure> cellFigure(const QString& cell);
// A cell's text that is a date in a report mask ("15/03/2024",
// "4 Mar 2024", "4 March 2024"), with the spreadsheet date format.
struct CellDate {
    QDate date;
    QString format;
};
std::optional<CellDate> cellDate(const QString& cell);

}  // namespace brindle::report
