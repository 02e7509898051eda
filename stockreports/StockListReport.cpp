/*
 * Reads one company's items into sorted rows with stock totals, then lays those rows out as a
 * printable report. stockListRows does the table reading, filtering, ordering and summing;
 * stockListReport calls it once, copies the rows into an in-memory source and builds the bands
 * around that source. The layout option steers both steps: the grouped layout's sort keeps equal
 * lines and groups next to each other, and its report groups are keyed on those same values, so
 * the two must change together. The export layout leaves early with a bare detail band and does
 * not use the totals.
 */
#include "stockreports/StockListReport.h"

#include "data/Table.h"
#include "platform/Clock.h"
#include "pos/Money.h"
#include "report/ReportDataSource.h"
#include "stock/StockRecords.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <tuple>

namespace brindle::stockreports {

namespace {

// Trims the stored text, so that codes used as lookup keys below match the item's own trimmed
// codes whatever padding the tables carry.
QString stockListText(const data::Table& t, const char* field)
{
    return t.field(QString::fromLatin1(field)).asString().trimmed();
}

// The item columns the report reads, found once per table: a report of
// many items reads a dozen columns a row, not the whole item record.  A
// column an older table lacks reads as 0 or an empty text.
struct StockListColumns {
    // Column positions in the item table; a negative one marks a column the table lacks, which the
    // readers below test before touching the record.
    int code, desc, line, group, brand, size, colour, noItems, buy, cost, price, nonStock, active;

    // Brand, size and colour have no columns of their own: they are read from PUBLISHER, AUTHOR
    // and EDITION.
    explicit StockListColumns(const data::Table& t)
        : code(at(t, "MATCODE")), desc(at(t, "MATDESC")), line(at(t, "STKLINE")), group(at(t, "STKGROUP")),
          brand(at(t, "PUBLISHER")), size(at(t, "AUTHOR")), colour(at(t, "EDITION")), noItems(at(t, "NOITEMS")),
          buy(at(t, "MATBUY")), cost(at(t, "MATCOST")), price(at(t, "MATPRICE")), nonStock(at(t, "NONSTOCK")),
          active(at(t, "MATACTIVE"))
    {
    }
    static int at(const data::Table& t, const char* name) { return t.fieldIndex(QString::fromLatin1(name)); }
    // The index test comes first, so an absent column gives an empty text and the record is not
    // asked for it.
    static QString text(const data::Table& t, int i) { return i >= 0 ? t.field(i).asString().trimmed() : QString(); }
    static double number(const data::Table& t, int i) { return i >= 0 ? t.field(i).asFloat() : 0.0; }
    static int integer(const data::Table& t, int i) { return i >= 0 ? int(t.field(i).asInteger()) : 0; }
};

}  // namespace

// Headings are loaded first, then the items in table order, then the sort, and the totals last
// from the rows that were kept. An item without a matching heading record still gets its row.
StockList stockListRows(const QString& dataFolder, const StockListOptions& options)
{
    StockList out;
    const bool grouped = options.layout == StockListLayout::ByLinesAndGroups;
    // The grouped layout lists discontinued items too, so noDiscontinued has no effect there.
    const bool activeOnly = !grouped && options.noDiscontinued;
    QHash<QString, QString> lineDescs;
    QHash<QString, QString> groupDescs;   // line + '\n' + group
    // The two heading tables are opened just for the grouped layout; the others neither need them
    // nor depend on their being there.
    if (grouped) {
        data::Table lines;
        lines.open(dataFolder, stock::kStockLineTable);
        lines.forEachEqual(QStringLiteral("COYCODE"), options.coyCode, [&](const data::Table& t) {
            // When a line code occurs twice in the company, the later record replaces the earlier
            // description.
            lineDescs.insert(stockListText(t, "CNTRLCODE"), stockListText(t, "STKDESC"));
        });
        data::Table groups;
        groups.open(dataFolder, stock::kGroupTable);
        groups.forEachEqual(QStringLiteral("COYCODE"), options.coyCode, [&](const data::Table& t) {
            // A group code belongs to its line, so the key holds both. The newline keeps the parts
            // apart: line A with group BC and line AB with group C would otherwise both give ABC.
            groupDescs.insert(stockListText(t, "CNTRLCODE") + QLatin1Char('\n') + stockListText(t, "STKGRP"),
                              stockListText(t, "GRPDESC"));
        });
    }
    data::Table items;
    items.open(dataFolder, stock::kItemTable);
    // The positions must be found after the table is open and before the scan, whose callback
    // reads through them.
    const StockListColumns c(items);
    using C = StockListColumns;
    items.forEachEqual(QStringLiteral("COYCODE"), options.coyCode, [&](const data::Table& t) {
        // Any value other than 1 counts as discontinued here, not just 0.
        if (activeOnly && C::integer(t, c.active) != 1)
            return;
        StockListRow row;
        row.matCode = C::text(t, c.code);
        row.matDesc = C::text(t, c.desc);
        row.stkLine = C::text(t, c.line);
        row.stkGroup = C::text(t, c.group);
        row.brand = C::text(t, c.brand);
        row.size = C::text(t, c.size);
        row.colour = C::text(t, c.colour);
        row.noItems = C::number(t, c.noItems);
        row.matBuy = C::number(t, c.buy);
        row.matCost = C::number(t, c.cost);
        row.matPrice = C::number(t, c.price);
        row.nonStock = C::integer(t, c.nonStock);
        if (grouped) {
            // A code with no heading record gives an empty description, so the heading then shows
            // the code alone.
            row.lineDesc = lineDescs.value(row.stkLine);
            row.groupDesc = groupDescs.value(row.stkLine + QLatin1Char('\n') + row.stkGroup);
        }
        out.rows.push_back(std::move(row));
    });
    // The sorts are stable, so items that tie on all compared codes stay in table order.
    const auto byCode = [](const StockListRow& a, const StockListRow& b) { return a.matCode < b.matCode; };
    switch (options.layout) {
    case StockListLayout::ByLinesAndGroups:
        // Line, then group, then code: this brings the items of one line, and of one group within
        // it, together for the report's headings.
        std::stable_sort(out.rows.begin(), out.rows.end(), [](const StockListRow& a, const StockListRow& b) {
            return std::tie(a.stkLine, a.stkGroup, a.matCode) < std::tie(b.stkLine, b.stkGroup, b.matCode);
        });
        break;
    case StockListLayout::NoGrouping: std::stable_sort(out.rows.begin(), out.rows.end(), byCode); break;
    case StockListLayout::ExportAsText:
        std::stable_sort(out.rows.begin(), out.rows.end(), [](const StockListRow& a, const StockListRow& b) {
            return std::tie(a.stkLine, a.matCode) < std::tie(b.stkLine, b.matCode);
        });
        break;
    }
    // Totals are taken from the kept rows, so discontinued items left out above do not count. Each
    // product is turned into cents before it is added: 3 items at a trade price of 1.25 add 375 to
    // tradeCents.
    for (const StockListRow& row : out.rows) {
        // Written as a negated test so that a stock figure that is not a number is skipped along
        // with zero and negative stock.
        if (row.nonStock != 0 || !(row.noItems > 0))
            continue;
        out.totals.items += row.noItems;
        out.totals.buyCents += pos::Money::cents(row.noItems * row.matBuy);
        out.totals.tradeCents += pos::Money::cents(row.noItems * row.matCost);
        out.totals.retailCents += pos::Money::cents(row.noItems * row.matPrice);
    }
    return out;
}

// Builds the whole report from a single call of stockListRows. The bands hold field names, not
// values, so a name used in a data field must also be in the source's field list.
report::Report stockListReport(const QString& dataFolder, const StockListOptions& options)
{
    using report::Align;
    using report::FontSpec;
    using report::Item;
    const StockList list = stockListRows(dataFolder, options);
    const bool grouped = options.layout == StockListLayout::ByLinesAndGroups;
    const bool exportList = options.layout == StockListLayout::ExportAsText;
    // The export has no room for a second line per item, so the clothing option is dropped for it
    // and the wording and heights below follow this flag.
    const bool clothing = options.clothing && !exportList;

    report::Report r;
    r.title = QStringLiteral("Stock report");
    r.page = report::PageSetup::of(report::Paper::A4Landscape);
    r.page.leftMm = r.page.rightMm = r.page.topMm = r.page.bottomMm = 10;
    r.printIfEmpty = !exportList;
    r.printTime = platform::appClock().now();
    // Taken after the margins are set, since it depends on them: A4 landscape is 297 mm wide, less
    // 10 on each side leaves 277.
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(10);
    const FontSpec bold = FontSpec::arial(10, true);
    FontSpec heading = bold;
    heading.underline = true;

    // The order here must match the order of values in addRow below, which are matched by
    // position. LINEHEAD, GROUPHEAD and GROUPKEY are made up for the report and are not table
    // columns.
    QStringList fields{"MATCODE", "MATDESC", "STKLINE", "STKGROUP", "NOITEMS", "MATBUY", "MATCOST", "MATPRICE",
                       "LINEHEAD", "GROUPHEAD", "GROUPKEY", "BRAND", "SIZE", "COLOUR"};
    auto source = std::make_shared<report::MemoryDataSource>(fields);
    const QString lineCaption = clothing ? QStringLiteral("Line : ") : QStringLiteral("Stock Line : ");
    const QString groupCaption = clothing ? QStringLiteral("Group : ") : QStringLiteral("Stock Group : ");
    // GROUPKEY joins line and group because a group code alone is not enough: if one line ends
    // with group 10 and the next line starts with group 10, the key still changes between them.
    for (const StockListRow& row : list.rows)
        source->addRow({row.matCode, row.matDesc, row.stkLine, row.stkGroup, row.noItems, row.matBuy, row.matCost,
                        row.matPrice, lineCaption + row.stkLine + QStringLiteral("  ") + row.lineDesc,
                        groupCaption + row.stkGroup + QStringLiteral("  ") + row.groupDesc,
                        row.stkLine + QLatin1Char('\n') + row.stkGroup, row.brand, row.size, row.colour});

    // The export is the detail band alone: no page header, title, column headings or totals, so
    // the saved text holds item rows and nothing else.
    if (exportList) {
        report::Band& line = r.setDetail(source, 5);
        line.add(Item::dataField("STKLINE", {0, 0.5, 25, 4.5}, QStringLiteral("STKLINE"), {}, plain));
        line.add(Item::dataField("MATCODE", {26, 0.5, 40, 4.5}, QStringLiteral("MATCODE"), {}, plain));
        line.add(Item::dataField("MATDESC", {67, 0.5, 120, 4.5}, QStringLiteral("MATDESC"), {}, plain));
        line.add(Item::dataField("NOITEMS", {188, 0.5, 25, 4.5}, QStringLiteral("NOITEMS"), {}, plain, Align::Right));
        line.add(Item::dataField("MATCOST", {214, 0.5, 25, 4.5}, QStringLiteral("MATCOST"), QStringLiteral("0.00"),
                                 plain, Align::Right));
        line.add(Item::dataField("MATPRICE", {240, 0.5, 25, 4.5}, QStringLiteral("MATPRICE"),
                                 QStringLiteral("0.00"), plain, Align::Right));
        return r;
    }

    report::Band& header = r.addPageHeader(7);
    header.add(Item::computed(
        "printedOn", {0, 1, 70, 5}, [](const report::PrintContext& c) { return QVariant(c.printTime()); },
        QStringLiteral("'Printed on : 'dd/mm/yyyy"), plain));
    header.add(Item::computed(
        "pageNo", {w - 40, 1, 40, 5},
        [](const report::PrintContext& c) { return QStringLiteral("Page : %1").arg(c.pageNumber()); }, {}, plain,
        Align::Right));
    report::Band& title = r.addTitle(9);
    QString busName;
    {
        data::Table control;
        control.open(dataFolder, QStringLiteral("JXCntrl.DBF"));
        // The first control record of the company supplies the name, even if that name is empty.
        // With no record the title ends after its caption.
        bool found = false;
        control.forEachEqual(QStringLiteral("COYCODE"), options.coyCode, [&](const data::Table& t) {
            if (!found)
                busName = stockListText(t, "BUSNAME");
            found = true;
        });
    }
    title.add(Item::label("title", {0, 1, w, 6}, QStringLiteral("Stock report for : ") + busName,
                          FontSpec::arial(12, true), Align::Centre));

    // Columns: code, description, (line, group), stock and the three prices.
    const double stockX = w - 130, buyX = w - 100, tradeX = w - 65, retailX = w - 30;
    report::Band& columns = r.addColumnHeader(7);
    columns.add(Item::label("codeHeading", {0, 1, 40, 5}, QStringLiteral("Code "), heading));
    columns.add(Item::label("descHeading", {42, 1, 60, 5}, QStringLiteral("Description "), heading));
    // Without group headings the line and group have to stand on the row itself, in the 60 mm
    // before the stock column.
    if (!grouped) {
        columns.add(Item::label("lineHeading", {stockX - 60, 1, 28, 5}, QStringLiteral("Line"), heading));
        columns.add(Item::label("groupHeading", {stockX - 30, 1, 28, 5}, QStringLiteral("Group"), heading));
    }
    columns.add(Item::label("stockHeading", {stockX, 1, 28, 5}, QStringLiteral("Items in Stock"), heading,
                            Align::Right));
    columns.add(Item::label("buyHeading", {buyX, 1, 30, 5},
                            clothing ? QStringLiteral("Cost Price") : QStringLiteral("Buy Price"), heading,
                            Align::Right));
    columns.add(Item::label("tradeHeading", {tradeX, 1, 30, 5}, QStringLiteral("Trade Price"), heading,
                            Align::Right));
    columns.add(Item::label("retailHeading", {retailX, 1, 30, 5}, QStringLiteral("Retail Price"), heading,
                            Align::Right));

    // Clothing rows are 10 mm high to fit the second line, which starts 5 mm down.
    report::Band& line = r.setDetail(source, clothing ? 10 : 5.5);
    if (grouped) {
        // The line group is added before the item group, in the same outer-to-inner order as the
        // sort.
        report::Group& byLine = r.detail.addGroup(QStringLiteral("line"), QStringLiteral("STKLINE"));
        // The header has to be given a band before its height and items can be set through it.
        byLine.header = report::Band{};
        byLine.header->heightMm = 7;
        byLine.header->add(Item::dataField("LINEHEAD", {0, 1.5, w, 5}, QStringLiteral("LINEHEAD"), {}, bold));
        report::Group& byGroup = r.detail.addGroup(QStringLiteral("group"), QStringLiteral("GROUPKEY"));
        byGroup.header = report::Band{};
        byGroup.header->heightMm = 6;
        byGroup.header->add(Item::dataField("GROUPHEAD", {5, 0.5, w - 5, 5}, QStringLiteral("GROUPHEAD"), {}, bold));
    }
    line.add(Item::dataField("MATCODE", {0, 0.5, 40, 4.5}, QStringLiteral("MATCODE"), {}, plain));
    // The width stops 2 mm short of the next column. With w at 277 it is 103 mm when grouped, and
    // 43 mm when the line and group columns take their 60.
    line.add(Item::dataField("MATDESC", {42, 0.5, (grouped ? stockX : stockX - 60) - 44, 4.5},
                             QStringLiteral("MATDESC"), {}, plain));
    if (!grouped) {
        line.add(Item::dataField("STKLINE", {stockX - 60, 0.5, 28, 4.5}, QStringLiteral("STKLINE"), {}, plain));
        line.add(Item::dataField("STKGROUP", {stockX - 30, 0.5, 28, 4.5}, QStringLiteral("STKGROUP"), {}, plain));
    }
    line.add(Item::dataField("NOITEMS", {stockX, 0.5, 28, 4.5}, QStringLiteral("NOITEMS"), {}, plain, Align::Right));
    line.add(Item::dataField("MATBUY", {buyX, 0.5, 30, 4.5}, QStringLiteral("MATBUY"), QStringLiteral("0.00"), plain,
                             Align::Right));
    line.add(Item::dataField("MATCOST", {tradeX, 0.5, 30, 4.5}, QStringLiteral("MATCOST"), QStringLiteral("0.00"),
                             plain, Align::Right));
    line.add(Item::dataField("MATPRICE", {retailX, 0.5, 30, 4.5}, QStringLiteral("MATPRICE"),
                             QStringLiteral("0.00"), plain, Align::Right));
    if (clothing) {
        // Adds a caption 18 mm wide and its value, 40 mm wide, right after it. Each pair takes 58
        // mm, so the callers' steps of 60 leave a 2 mm gap.
        const auto second = [&](const char* name, const QString& caption, const char* field, double x) {
            line.add(Item::label(QString::fromLatin1(name) + QStringLiteral("Caption"), {x, 5, 18, 4.5}, caption,
                                 plain));
            line.add(Item::dataField(QString::fromLatin1(field), {x + 18, 5, 40, 4.5}, QString::fromLatin1(field),
                                     {}, plain));
        };
        // Grouped rows put brand before size; the single list puts size before brand.
        if (grouped) {
            second("brand", QStringLiteral("Brand :"), "BRAND", 42);
            second("size", QStringLiteral("Size :"), "SIZE", 102);
            second("colour", QStringLiteral("Colour :"), "COLOUR", 162);
        } else {
            second("size", QStringLiteral("Size :"), "SIZE", 42);
            second("brand", QStringLiteral("Brand : "), "BRAND", 102);
            second("colour", QStringLiteral("Colour :"), "COLOUR", 162);
        }
    }

    report::Band& summary = r.addSummary(10);
    summary.add(Item::line("totalRule", {stockX, 1}, {w, 1}, 0.3));
    summary.add(Item::label("totalsCaption", {42, 3, 40, 5}, QStringLiteral("Totals :"), bold));
    const auto total = [&](const char* name, const QString& text, double x) {
        summary.add(Item::label(QString::fromLatin1(name), {x, 3, 30, 5}, text, bold, Align::Right));
    };
    // The totals box is 30 mm wide but the stock column 28, so it starts 2 mm further left to make
    // the right edges meet.
    total("totalItems", QString::number(list.totals.items, 'f', 2), stockX - 2);
    total("totalBuy", pos::Money::textOfCents(list.totals.buyCents), buyX);
    total("totalTrade", pos::Money::textOfCents(list.totals.tradeCents), tradeX);
    total("totalRetail", pos::Money::textOfCents(list.totals.retailCents), retailX);
    return r;
}

}  // namespace brindle::stockreports
