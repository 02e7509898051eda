/*
 * Turns one company's CSHSALES rows for a range of dates into a paged report, in two halves joined
 * by DocketsData. The reading half runs the statement, copies each row and adds up the three money
 * columns as it goes. The layout half takes no connection, so the same data can be laid out again
 * without another read. One column table places the headings, the row fields and the totals, which
 * keeps them under one another.
 */
#include "endofday/DocketsReport.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/ReportDialogs.h"
#include "endofday/ReportFrame.h"
#include "platform/Clock.h"
#include "pos/SaleRecords.h"
#include "report/ReportDataSource.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "shell/CompanyControl.h"

#include <memory>

namespace brindle::endofday {

// The names in the parameter list must match the placeholders in the text (iCoyCode, BegDate,
// EndDate), so rename them in pairs. The dates go through reportDate before they are bound.
DayStatement docketsStatement(int coyCode, const QDate& from, const QDate& to)
{
    return {QStringLiteral("dockets"),
            {QStringLiteral("SELECT * FROM CSHSALES"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
             QStringLiteral("AND (SLIPDATE BETWEEN :BegDate AND :EndDate)"), QStringLiteral("ORDER BY SLIPDATE")},
            {{QStringLiteral("iCoyCode"), coyCode},
             {QStringLiteral("BegDate"), reportDate(from)},
             {QStringLiteral("EndDate"), reportDate(to)}}};
}

DocketsData readDockets(data::sql::Connection& db, const QString& dataFolder, int coyCode, const QDate& from,
                        const QDate& to)
{
    DocketsData d;
    d.busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    d.from = from;
    d.to = to;
    // Taken once at reading and carried in the data, so the printed time is that of the figures
    // and not of a later layout.
    d.printed = platform::appClock().now();
    data::sql::Query q(db);
    openStatement(q, docketsStatement(coyCode, from, to));
    for (q.first(); !q.eof(); q.next()) {
        DocketRow r;
        r.slipNo = pos::docketNumberText(q.field(QStringLiteral("SLIPNO")).asFloat());
        r.slipDate = q.field(QStringLiteral("SLIPDATE")).asDate();
        r.cashier = q.field(QStringLiteral("CASHIER")).asString().trimmed();
        r.saleType = q.field(QStringLiteral("SALETYPE")).asString().trimmed();
        r.cashOut = q.field(QStringLiteral("CASHOUT")).asFloat();
        r.change = q.field(QStringLiteral("CHANGE")).asFloat();
        r.tendered = q.field(QStringLiteral("TENDERED")).asFloat();
        // The sums add the amounts as read, not the texts that reportAmount makes of them for the
        // page.
        d.cashOut += r.cashOut;
        d.change += r.change;
        d.tendered += r.tendered;
        d.rows.push_back(r);
    }
    return d;
}

namespace {

// The other heights are multiples of this row height: the title band comes to 15, the headings to
// 7 and the totals to 8.
constexpr double kDocketsLine = 5.0;

// The columns, millimetres across the printable width of 277 mm.
struct DocketsColumn {
    // Also the column's name in the row source, the key for docketsColumn, and the tail of item
    // names such as colCHANGE and totalCHANGE.
    const char* field;
    const char* caption;
    // Left edge and width: CHANGE runs from 202 to 236, which leaves 4 before TENDERED at 240, and
    // that one ends at 277.
    double x, w;
    report::Align align;
};
using report::Align;
const DocketsColumn kDocketsColumns[] = {
    {"SLIPNO", "Receipt No.", 0, 30, Align::Left},   {"SLIPDATE", "Date", 32, 30, Align::Left},
    {"CASHIER", "Cashier", 66, 40, Align::Left},     {"SALETYPE", "Type", 110, 50, Align::Left},
    {"CASHOUT", "Cash out", 164, 34, Align::Right},  {"CHANGE", "Change", 202, 34, Align::Right},
    {"TENDERED", "Total tendered", 240, 37, Align::Right},
};

const DocketsColumn& docketsColumn(const char* field)
{
    for (const DocketsColumn& c : kDocketsColumns)
        if (QLatin1String(c.field) == QLatin1String(field))
            return c;
    // A name not in the table gets the first column, so callers must spell it as the table does,
    // case included.
    return kDocketsColumns[0];
}

} // namespace

report::PageList layOutDockets(const DocketsData& d)
{
    using namespace report;
    Report r;
    r.title = QString::fromUtf8(reportDialog(QStringLiteral("TReceiptsDiaForm")).reportTitle);
    r.page = PageSetup::of(Paper::A4Landscape);
    r.printTime = d.printed;
    r.printIfEmpty = false;
    // Only the two title lines follow this width; the columns stand at fixed places, so a change
    // of paper needs their table changed too.
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);
    const FontSpec bold = FontSpec::arial(9, true);
    FontSpec boldUnder = bold;
    boldUnder.underline = true;
    const FontSpec titleFont = FontSpec::arial(12, true);

    Band& title = r.addTitle(kDocketsLine * 3);
    title.add(Item::label(QStringLiteral("title"), {0, 0, w, kDocketsLine * 1.4}, DocketsText::Title + d.busName,
                          titleFont, Align::Centre));
    // Starts at 8, just below the title line that ends at 7, and ends at 13 within the band's 15.
    title.add(Item::label(QStringLiteral("between"), {0, kDocketsLine * 1.6, w, kDocketsLine},
                          DocketsText::Between + reportShortDateText(d.from) + QStringLiteral(" and ")
                              + reportShortDateText(d.to),
                          FontSpec::arial(10), Align::Centre));

    Band& heads = r.addColumnHeader(kDocketsLine * 1.4);
    for (const DocketsColumn& c : kDocketsColumns)
        if (*c.caption)
            heads.add(Item::label(QStringLiteral("col") + QString::fromLatin1(c.field), {c.x, 0, c.w, kDocketsLine},
                                  QString::fromUtf8(c.caption), boldUnder, c.align));

    QStringList fields;
    for (const DocketsColumn& c : kDocketsColumns)
        fields << QString::fromLatin1(c.field);
    auto rows = std::make_shared<MemoryDataSource>(fields);
    // The values must stand in the order of kDocketsColumns, since the source's field names were
    // taken from it in that order.
    for (const DocketRow& row : d.rows)
        rows->addRow({row.slipNo, reportDayText(row.slipDate), row.cashier, row.saleType, reportAmount(row.cashOut),
                      reportAmount(row.change), reportAmount(row.tendered)});
    Band& detail = r.setDetail(rows, kDocketsLine);
    detail.name = QStringLiteral("docket");
    for (const DocketsColumn& c : kDocketsColumns)
        detail.add(Item::dataField(QString::fromLatin1(c.field), {c.x, 0, c.w, kDocketsLine},
                                   QString::fromLatin1(c.field), {}, plain, c.align));

    Band& sums = r.addSummary(kDocketsLine * 1.6);
    sums.name = QStringLiteral("totals");
    const std::pair<const char*, double> totals[] = {
        {"TENDERED", d.tendered}, {"CASHOUT", d.cashOut}, {"CHANGE", d.change}};
    // Each total finds its place by name, so the order of this list does not matter: the tendered
    // sum comes first here yet prints at 240, the rightmost column.
    for (const auto& [field, amount] : totals) {
        const DocketsColumn& c = docketsColumn(field);
        sums.add(Item::label(QStringLiteral("total") + QString::fromLatin1(field),
                             {c.x, kDocketsLine * 0.4, c.w, kDocketsLine}, reportAmount(amount), bold, c.align));
    }
    addPageNumberFooter(r, plain);
    return layoutReport(r);
}

} // namespace brindle::endofday
