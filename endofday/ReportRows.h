#pragma once
// A report laid out as a run of text rows: the statistics and stock line
// reports work every figure out first and then print them as rows of up to
// five columns, each row with its own style (an item or line heading, a
// detail line, a footer of totals).  This is the layout they share.
//
//   ReportRows r;
//   r.title = QStringLiteral("Group Sales Report");
//   r.heading = {"Sales for all stock lines and groups.", "Sales between : ..."};
//   r.rows.push_back({RowStyle::Heading, "lineBand", {"Stock line :", "FRUIT", "Fruit and vegetables"}});
//   report::PageList pages = layOutReportRows(r);
//
// Each row prints as one band named by the row (so tests and exports can
// count "groupBand" prints).  Layout never fails on data; it only places
// text.
#include "report/PageList.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace brindle::endofday {

enum class RowStyle { Plain, Heading, Bold, BoldUnderlined, BoldItalic };

struct ReportRow {
    RowStyle style = RowStyle::Plain;
    QString band;        // the name the row's prints carry
    QStringList texts;   // up to five columns, left to right
};

struct ReportRows {
    QString title;                 // preview window and print job
    QStringList heading;           // title band lines, bold and centred
    bool printedOn = false;        // a page header "Printed on :  " date, "Page :  " number
    QStringList columns;           // column captions under the title on every page (empty: none)
    std::vector<ReportRow> rows;
    QString pageCaption;           // page footer caption before the number (empty: no footer)
    QDateTime printed;
};

report::PageList layOutReportRows(const ReportRows& r);

} // namespace brindle::endofday
