#pragma once
// What every sales report form shares when it runs: its statements with
// the dates bound as dates (no time of day, so both ends of a period are
// whole days), amounts printed "0.00", the dates of its headings, and the
// page footer.  Each report is read first (a plain data struct, with every
// printed amount worked out) and then laid out; a statement that fails
// throws data::DataError before anything is laid out, so no half-built
// report is ever previewed or printed.
//
//   DayStatement s = {"dockets", {"SELECT * FROM CSHSALES", ...}, {{"BegDate", reportDate(from)}}};
//   openStatement(query, s);                       // DayTotals.h
//   rows->addRow({reportAmount(q.field("TENDERED").asFloat()), ...});
#include <QDate>
#include <QString>
#include <QVariant>

namespace brindle::report {
struct Band;
struct FontSpec;
struct Report;
} // namespace brindle::report

namespace brindle::endofday {

// A report date as a statement parameter: the day alone.
QVariant reportDate(const QDate& day);
// An amount as the reports print it: "0.00" with the locale's separator.
QString reportAmount(double amount);
// "d mmm yyyy", "d mmmm yyyy" and the short date format of the reports.
QString reportDayText(const QDate& day);
QString reportLongDayText(const QDate& day);
QString reportShortDateText(const QDate& day);

// "Page # " (or the caption given) and the page number, across the bottom of
// every page.
report::Band& addPageNumberFooter(report::Report& r, const report::FontSpec& font, double heightMm = 6.0,
                                  const QString& caption = QStringLiteral("Page # "));

} // namespace brindle::endofday
