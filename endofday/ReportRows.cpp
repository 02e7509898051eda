/*
 * Lays out a ReportRows as A4 portrait pages. Headings and column captions get bands of their own,
 * while the rows are copied into a memory data source with the fields STYLE, BAND and T0 to T4.
 * One detail band prints them all, and its beforePrint hook reads STYLE and BAND to set each row's
 * font and band name. layoutReport() comes last, once every band is in place.
 */
#include "endofday/ReportRows.h"

#include "endofday/ReportFrame.h"
#include "report/ReportDataSource.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"

#include <memory>

namespace brindle::endofday {

namespace {

constexpr double kRowsLineMm = 5.0;
// Raising this needs another start in kRowsColumnX: a missing initialiser becomes 0.0, which would
// put the new column on top of the first.
constexpr int kRowsColumns = 5;
// Column starts as shares of the printable width: a caption or code, a
// description, then three figures.
const double kRowsColumnX[kRowsColumns] = {0.0, 0.2, 0.55, 0.7, 0.85};

// Any style other than Plain is bold, so a new RowStyle prints bold unless this changes.
report::FontSpec rowsFont(RowStyle style)
{
    report::FontSpec f = report::FontSpec::arial(9, style != RowStyle::Plain);
    f.underline = style == RowStyle::BoldUnderlined;
    f.italic = style == RowStyle::BoldItalic;
    if (style == RowStyle::Heading)
        f.pointSize = 10;
    return f;
}

} // namespace

report::PageList layOutReportRows(const ReportRows& rr)
{
    using namespace report;
    Report r;
    r.title = rr.title;
    r.page = PageSetup::of(Paper::A4Portrait);
    r.printTime = rr.printed;
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);

    if (rr.printedOn) {
        Band& head = r.addPageHeader(kRowsLineMm * 1.4);
        head.name = QStringLiteral("pageHeader");
        head.add(Item::label(QStringLiteral("printedOn"), {0, 0, w / 2, kRowsLineMm},
                             QStringLiteral("Printed on :  ") + reportLongDayText(rr.printed.date()), plain));
        head.add(Item::computed(
            QStringLiteral("pageNo"), {w / 2, 0, w / 2, kRowsLineMm},
            [](const PrintContext& c) { return QVariant(QStringLiteral("Page :  ") + QString::number(c.pageNumber())); },
            {}, plain, Align::Right));
    }
    // Three headings give a 19 mm band; they start 5.5 mm apart, so the last one spans 11 to 16
    // mm.
    Band& title = r.addTitle(kRowsLineMm * (double(rr.heading.size()) + 0.8));
    title.name = QStringLiteral("title");
    FontSpec titleFont = FontSpec::arial(11, true);
    for (int i = 0; i < rr.heading.size(); ++i)
        title.add(Item::label(QStringLiteral("heading%1").arg(i), {0, i * kRowsLineMm * 1.1, w, kRowsLineMm},
                              rr.heading[i], i == 0 ? titleFont : FontSpec::arial(9, true), Align::Centre));
    if (!rr.columns.isEmpty()) {
        Band& cols = r.addColumnHeader(kRowsLineMm * 1.3);
        cols.name = QStringLiteral("columns");
        const FontSpec f = rowsFont(RowStyle::BoldUnderlined);
        // Captions past the fifth are dropped.
        for (int i = 0; i < rr.columns.size() && i < kRowsColumns; ++i)
            cols.add(Item::label(QStringLiteral("col%1").arg(i), {kRowsColumnX[i] * w, 0, w * 0.3, kRowsLineMm},
                                 rr.columns[i], f));
    }

    QStringList fields = {QStringLiteral("STYLE"), QStringLiteral("BAND")};
    for (int i = 0; i < kRowsColumns; ++i)
        fields << QStringLiteral("T%1").arg(i);
    auto rows = std::make_shared<MemoryDataSource>(fields);
    for (const ReportRow& row : rr.rows) {
        // The values must follow the order of fields. A row with fewer than five texts is filled
        // up with blanks, and texts past the fifth are ignored.
        QVariantList values = {int(row.style), row.band};
        for (int i = 0; i < kRowsColumns; ++i)
            values << row.texts.value(i);
        rows->addRow(values);
    }
    Band& detail = r.setDetail(rows, kRowsLineMm);
    detail.name = QStringLiteral("row");
    for (int i = 0; i < kRowsColumns; ++i) {
        const double x = kRowsColumnX[i] * w;
        // The last column ends at the right edge of the printable width; the 1 mm taken off below
        // leaves a gap before the next column.
        const double next = i + 1 < kRowsColumns ? kRowsColumnX[i + 1] * w : w;
        // A caption column runs on over empty neighbours' room.
        detail.add(Item::dataField(QStringLiteral("t%1").arg(i), {x, 0, (i == 0 ? 0.55 * w : next - x) - 1, kRowsLineMm},
                                   QStringLiteral("T%1").arg(i), {}, plain, i >= 2 ? Align::Right : Align::Left));
    }
    // Each print takes the row's style and is recorded under the row's band name.
    detail.beforePrint = [](BandContext& c) {
        // Plain rows have their font set too, so no row depends on the style of the one before.
        const auto style = RowStyle(c.value(QStringLiteral("STYLE")).toInt());
        for (int i = 0; i < kRowsColumns; ++i)
            if (Item* item = c.item(QStringLiteral("t%1").arg(i)))
                item->font = rowsFont(style);
        c.band.name = c.value(QStringLiteral("BAND")).toString();
    };
    Band& summary = r.addSummary(1);
    summary.name = QStringLiteral("end");
    // With "Page" as the caption, the third page reads "Page 3"; an empty caption leaves the
    // footer out.
    if (!rr.pageCaption.isEmpty())
        addPageNumberFooter(r, plain, 6.0, rr.pageCaption + QLatin1Char(' '));
    return layoutReport(r);
}

} // namespace brindle::endofday
