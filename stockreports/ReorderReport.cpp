/*
 * Selects the items due for reordering and lays them out for A4 or the receipt printer.
 * reorderReport gets its rows from reorderRows, which puts each item of the company through
 * reorderListed, and then builds one data source that both layouts share. The two layouts differ
 * in page size, in the columns they show and in whether a page number is printed.
 */
#include "stockreports/ReorderReport.h"

#include "data/Table.h"
#include "platform/Clock.h"
#include "report/ReportDataSource.h"
#include "stock/StockRecords.h"
#include "stock/StockValues.h"

#include <algorithm>
#include <memory>

namespace brindle::stockreports {

// The discontinued test comes first: with noDiscontinued set, an item whose matActive is 0 is
// refused whatever its stock. Without it matActive is ignored and the stock levels alone decide.
bool reorderListed(double noItems, double itemWarn, int matActive, bool noDiscontinued)
{
    if (noDiscontinued && matActive != 1)
        return false;
    return stock::needsReorder(noItems, itemWarn);
}

std::vector<ReorderRow> reorderRows(const QString& dataFolder, const ReorderOptions& options)
{
    std::vector<ReorderRow> rows;
    data::Table items;
    items.open(dataFolder, stock::kItemTable);
    items.forEachEqual(QStringLiteral("COYCODE"), options.coyCode, [&](const data::Table& t) {
        const stock::StockItem item = stock::readStockItem(t);
        if (!reorderListed(item.noItems, item.itemWarn, item.matActive, options.noDiscontinued))
            return;
        rows.push_back({item.matCode.trimmed(), item.matDesc.trimmed(), item.noItems, item.matBuy, item.totalOrd});
    });
    // Codes compare as text, character by character, so "10" comes before "9" and "B" before "a".
    // They were trimmed above, so leading spaces do not affect the order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ReorderRow& a, const ReorderRow& b) { return a.matCode < b.matCode; });
    return rows;
}

namespace {

// Gives the name from the company's first control row, or an empty text when it has none, in which
// case the report title ends after the colon.
QString reorderBusinessName(const QString& dataFolder, int coyCode)
{
    data::Table control;
    control.open(dataFolder, QStringLiteral("JXCntrl.DBF"));
    QString name;
    bool found = false;
    control.forEachEqual(QStringLiteral("COYCODE"), coyCode, [&](const data::Table& t) {
        // A separate flag is used instead of testing for an empty name, so a first row with a
        // blank BUSNAME still counts and later rows cannot replace it.
        if (!found)
            name = t.field(QStringLiteral("BUSNAME")).asString().trimmed();
        found = true;
    });
    return name;
}

}  // namespace

report::Report reorderReport(const QString& dataFolder, const ReorderOptions& options)
{
    using report::Align;
    using report::FontSpec;
    using report::Item;
    const std::vector<ReorderRow> rows = reorderRows(dataFolder, options);
    const bool a4 = options.layout == ReorderLayout::A4;

    report::Report r;
    r.title = QStringLiteral("Stock reorder");
    if (a4) {
        r.page = report::PageSetup::of(report::Paper::A4Portrait);
        r.page.leftMm = r.page.rightMm = r.page.topMm = r.page.bottomMm = 10;
    } else {
        r.page = report::PageSetup::custom(80, 297, 2, 2, 2, 10);
    }
    r.printIfEmpty = true;
    r.printTime = platform::appClock().now();
    // Taken after the page is chosen, because the title and the wide fields of both layouts are
    // sized from it.
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(10);
    const FontSpec bold = FontSpec::arial(10, true);
    FontSpec heading = bold;
    heading.underline = true;

    report::Band& header = r.addPageHeader(7);
    // The value is handed over as a date and time; the format string adds the quoted words and
    // picks the parts to show.
    header.add(Item::computed(
        "printedOn", {0, 1, 70, 5}, [](const report::PrintContext& c) { return QVariant(c.printTime()); },
        QStringLiteral("'Printed on : 'dd/mm/yyyy"), plain));
    if (a4)
        header.add(Item::computed(
            "pageNo", {w - 40, 1, 40, 5},
            [](const report::PrintContext& c) { return QStringLiteral("Page : %1").arg(c.pageNumber()); }, {},
            plain, Align::Right));

    report::Band& title = r.addTitle(8);
    title.add(Item::label("title", {0, 1, w, 5},
                          QStringLiteral("Stock report for : ") + reorderBusinessName(dataFolder, options.coyCode),
                          bold, Align::Centre));

    // The rows below give their values in this order. The figures go in as numbers, so the "0.00"
    // format can show 12.5 as 12.50. The receipt layout leaves MATCODE and NOITEMS unused.
    const QStringList fields{"MATCODE", "MATDESC", "NOITEMS", "MATBUY", "TOTAL_ORD"};
    auto source = std::make_shared<report::MemoryDataSource>(fields);
    for (const ReorderRow& row : rows)
        source->addRow({row.matCode, row.matDesc, row.noItems, row.matBuy, row.totalOrd});

    if (a4) {
        report::Band& columns = r.addColumnHeader(7);
        columns.add(Item::label("codeHeading", {2.4, 1, 30, 5}, QStringLiteral("Code "), heading));
        columns.add(Item::label("descHeading", {34.9, 1, 60, 5}, QStringLiteral("Description "), heading));
        // A right-aligned heading shares its left edge and width with its field, here 101.5 and
        // 30, so both end at 131.5.
        columns.add(Item::label("stockHeading", {101.5, 1, 30, 5}, QStringLiteral("Items in Stock"), heading,
                                Align::Right));
        columns.add(Item::label("buyHeading", {132.4, 1, 25, 5}, QStringLiteral("Order price"), heading,
                                Align::Right));
        columns.add(Item::label("orderHeading", {163.4, 1, 25, 5}, QStringLiteral("To Order"), heading,
                                Align::Right));
        // Each item takes two lines in a band of 10 mm: code and description at 0.5, the figures
        // at 5, ending at 9.5. This lets a long description run on above the figures to the right
        // margin.
        report::Band& line = r.setDetail(source, 10);
        line.add(Item::dataField("MATCODE", {2.4, 0.5, 32, 4.5}, QStringLiteral("MATCODE"), {}, plain));
        line.add(Item::dataField("MATDESC", {34.9, 0.5, w - 34.9, 4.5}, QStringLiteral("MATDESC"), {}, plain));
        line.add(Item::dataField("NOITEMS", {101.5, 5, 30, 4.5}, QStringLiteral("NOITEMS"), {}, plain, Align::Right));
        line.add(Item::dataField("MATBUY", {132.4, 5, 25, 4.5}, QStringLiteral("MATBUY"), QStringLiteral("0.00"),
                                 plain, Align::Right));
        line.add(Item::dataField("TOTAL_ORD", {163.4, 5, 25, 4.5}, QStringLiteral("TOTAL_ORD"),
                                 QStringLiteral("0.00"), plain, Align::Right));
    } else {
        // The narrow paper needs two heading lines, the second at 6 and ending at 11, hence 12 mm
        // where A4 uses 7.
        report::Band& columns = r.addColumnHeader(12);
        columns.add(Item::label("descHeading", {1.9, 1, 40, 5}, QStringLiteral("Description "), heading));
        columns.add(Item::label("buyHeading", {23.7, 6, 25, 5}, QStringLiteral("Order price"), heading,
                                Align::Right));
        columns.add(Item::label("orderHeading", {53.8, 6, 20, 5}, QStringLiteral("To Order"), heading,
                                Align::Right));
        report::Band& line = r.setDetail(source, 10);
        line.add(Item::dataField("MATDESC", {1.9, 0.5, w - 1.9, 4.5}, QStringLiteral("MATDESC"), {}, plain));
        line.add(Item::dataField("MATBUY", {23.7, 5, 25, 4.5}, QStringLiteral("MATBUY"), QStringLiteral("0.00"),
                                 plain, Align::Right));
        // The last column ends at 53.8 + 20 = 73.8 mm, which leaves little room to widen anything
        // on 80 mm paper.
        line.add(Item::dataField("TOTAL_ORD", {53.8, 5, 20, 4.5}, QStringLiteral("TOTAL_ORD"),
                                 QStringLiteral("0.00"), plain, Align::Right));
    }
    return r;
}

}  // namespace brindle::stockreports
