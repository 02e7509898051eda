/*
 * Turns supplier-order lines into a sorted list of expiring batches and lays that list out as an
 * A4 report. batchExpiryRows reads, filters and sorts; batchExpiryReport calls it once and copies
 * the rows into an in-memory source, so laying out the pages no longer needs the table.
 */
#include "stockreports/BatchExpiryReport.h"

#include "data/Table.h"
#include "platform/Clock.h"
#include "report/ReportDataSource.h"

#include <algorithm>
#include <memory>

namespace brindle::stockreports {

std::vector<BatchExpiryRow> batchExpiryRows(const QString& dataFolder, int coyCode, const QDate& from,
                                            const QDate& to)
{
    std::vector<BatchExpiryRow> rows;
    // Returns before the table is opened, so a bad range gives no rows even if the table is
    // missing. A range of one day, with from equal to to, passes.
    if (!from.isValid() || !to.isValid() || to < from)
        return rows;
    data::Table lines;
    lines.open(dataFolder, QStringLiteral("OrdDetail.dbf"));
    lines.forEachEqual(QStringLiteral("COYCODE"), coyCode, [&](const data::Table& t) {
        const QDate expires = t.field(QStringLiteral("EXPDATE")).asDate();
        // Only dates strictly outside are dropped: for 1 to 31 March, a batch expiring on either
        // of those days is kept.
        if (!expires.isValid() || expires < from || expires > to)
            return;
        rows.push_back({t.field(QStringLiteral("ORDNUM")).asString().trimmed(),
                        t.field(QStringLiteral("BATCHID")).asString().trimmed(), expires,
                        t.field(QStringLiteral("STOCKNO")).asString().trimmed()});
    });
    // Sorts on the date itself; the report later turns it into text such as "03 March 2025", which
    // would not sort by time.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const BatchExpiryRow& a, const BatchExpiryRow& b) { return a.expDate < b.expDate; });
    return rows;
}

report::Report batchExpiryReport(const QString& dataFolder, int coyCode, const QDate& from, const QDate& to)
{
    using report::Align;
    using report::FontSpec;
    using report::Item;
    const std::vector<BatchExpiryRow> rows = batchExpiryRows(dataFolder, coyCode, from, to);

    report::Report r;
    r.title = QStringLiteral("Batch report");
    r.page = report::PageSetup::of(report::Paper::A4Portrait);
    r.page.leftMm = r.page.rightMm = r.page.topMm = r.page.bottomMm = 10;
    r.printIfEmpty = true;
    r.printTime = platform::appClock().now();
    // Read after the margins are set: A4 is 210 mm wide, so two margins of 10 leave 190, and the
    // last column, starting at 141, gets 49.
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(10);
    FontSpec heading = FontSpec::arial(10, true);
    heading.underline = true;
    FontSpec titleFont = FontSpec::arial(12, true);
    titleFont.underline = true;

    report::Band& title = r.addTitle(10);
    const QString shortDate = QStringLiteral("dd/MM/yyyy");
    title.add(Item::label("title", {0, 1, w, 7},
                          QStringLiteral("Batches expiring between ") + from.toString(shortDate) +
                              QStringLiteral(" and ") + QStringLiteral(" ") + to.toString(shortDate),
                          titleFont, Align::Centre));

    // The headings start at 0, 42, 94 and 141, the same as the detail fields below; move both
    // together or they no longer line up.
    report::Band& columns = r.addColumnHeader(7);
    columns.add(Item::label("ordHeading", {0, 1, 40, 5}, QStringLiteral("Order #"), heading));
    columns.add(Item::label("batchHeading", {42, 1, 50, 5}, QStringLiteral("Batch No."), heading));
    columns.add(Item::label("expHeading", {94, 1, 45, 5}, QStringLiteral("Expires on"), heading));
    columns.add(Item::label("codeHeading", {141, 1, w - 141, 5}, QStringLiteral("Stock Code"), heading));

    // addRow fills these columns by position and the detail fields find them by name, so the list,
    // the row and the fields must agree.
    auto source = std::make_shared<report::MemoryDataSource>(QStringList{"ORDNUM", "BATCHID", "EXPDATE", "STOCKNO"});
    for (const BatchExpiryRow& row : rows)
        source->addRow({row.ordNum, row.batchId, row.expDate.toString(QStringLiteral("dd MMMM yyyy")), row.stockNo});
    report::Band& line = r.setDetail(source, 5.5);
    line.add(Item::dataField("ORDNUM", {0, 0.5, 40, 4.5}, QStringLiteral("ORDNUM"), {}, plain));
    line.add(Item::dataField("BATCHID", {42, 0.5, 50, 4.5}, QStringLiteral("BATCHID"), {}, plain));
    line.add(Item::dataField("EXPDATE", {94, 0.5, 45, 4.5}, QStringLiteral("EXPDATE"), {}, plain));
    line.add(Item::dataField("STOCKNO", {141, 0.5, w - 141, 4.5}, QStringLiteral("STOCKNO"), {}, plain));

    report::Band& footer = r.addPageFooter(7);
    // The number differs from page to page, so it is computed while printing instead of being a
    // fixed label.
    footer.add(Item::computed(
        "pageNo", {0, 1, w, 5},
        [](const report::PrintContext& c) { return QStringLiteral("Page # %1").arg(c.pageNumber()); }, {}, plain,
        Align::Centre));
    return r;
}

}  // namespace brindle::stockreports
