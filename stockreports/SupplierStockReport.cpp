/*
 * Finds the items one company buys from one supplier and lays them out as a report, with an
 * optional list of pieces under each item. supplierHasItems is a quick yes or no from the item
 * table; supplierStockRows does the filtering, sorting and piece lookup; supplierStockReport calls
 * it once and flattens items and pieces into rows of a single detail band. A flag on each
 * flattened row tells the two kinds apart when printing. Supplier codes are compared trimmed on
 * both sides throughout.
 */
#include "stockreports/SupplierStockReport.h"

#include "data/Table.h"
#include "platform/Clock.h"
#include "report/ReportDataSource.h"
#include "stock/StockRecords.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace brindle::stockreports {

namespace {

// Trimming here lets stored codes be compared with the trimmed codes the callers hold.
QString supplierText(const data::Table& t, const char* field)
{
    return t.field(QString::fromLatin1(field)).asString().trimmed();
}

}  // namespace

// Does not look at the minimum stock, so a true answer can still go with a report that has no
// rows. An empty code matches items that have no supplier.
bool supplierHasItems(const QString& dataFolder, int coyCode, const QString& suppCode)
{
    const QString code = suppCode.trimmed();
    data::Table items;
    items.open(dataFolder, stock::kItemTable);
    bool found = false;
    items.forEachEqual(QStringLiteral("COYCODE"), coyCode, [&](const data::Table& t) {
        // The scan runs on after a match, but once found is set the field is no longer read.
        found = found || supplierText(t, "SUPPCODE") == code;
    });
    return found;
}

// Rows come back sorted for the chosen layout; pieces are filled for WithDetails and stay empty
// for the others.
std::vector<SupplierStockRow> supplierStockRows(const QString& dataFolder, const SupplierStockOptions& options)
{
    const QString code = options.suppCode.trimmed();
    std::vector<SupplierStockRow> rows;
    data::Table items;
    items.open(dataFolder, stock::kItemTable);
    items.forEachEqual(QStringLiteral("COYCODE"), options.coyCode, [&](const data::Table& t) {
        // The supplier is checked before the item is read, so full records are built just for this
        // supplier's items.
        if (supplierText(t, "SUPPCODE") != code)
            return;
        const stock::StockItem item = stock::readStockItem(t);
        // With no minimum set, all stock figures pass, negative ones too. The limit itself is
        // included: with a minimum of 5, an item with 5 stays and one with 4.5 goes.
        if (options.minimumStock && !(item.noItems >= *options.minimumStock))
            return;
        // The codes are trimmed here because the sort and the piece lookup both use them as they
        // stand in the row.
        rows.push_back({item.matCode.trimmed(), item.matDesc.trimmed(), item.author.trimmed(), item.matBuy,
                        item.matCost, item.matPrice, item.noItems, {}});
    });
    // Books go by author and then code, since the author is what their first column prints; the
    // other layouts go by code. Ties keep table order.
    if (options.layout == SupplierStockLayout::Books)
        std::stable_sort(rows.begin(), rows.end(), [](const SupplierStockRow& a, const SupplierStockRow& b) {
            return std::tie(a.author, a.matCode) < std::tie(b.author, b.matCode);
        });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [](const SupplierStockRow& a, const SupplierStockRow& b) { return a.matCode < b.matCode; });
    // The piece table is opened after the sort, and not at all when no item was found or the
    // layout has no details.
    if (options.layout == SupplierStockLayout::WithDetails && !rows.empty()) {
        data::Table pieces;
        pieces.open(dataFolder, stock::kSubRowTable);
        for (SupplierStockRow& row : rows)
            pieces.forEachEqual(QStringLiteral("STKCODE"), row.matCode, [&](const data::Table& t) {
                // The lookup is by item code alone, and another company may use the same code, so
                // the company is checked here. The code is compared again as trimmed text, so that
                // a piece joins its row on an exact match and nothing looser.
                if (t.field(QStringLiteral("COYCODE")).asInteger() != options.coyCode ||
                    supplierText(t, "EDITION") != QLatin1String("CLSH") || supplierText(t, "STKCODE") != row.matCode)
                    return;
                row.pieces.push_back({supplierText(t, "BARCODE"), supplierText(t, "ITEMDESC"),
                                      t.field(QStringLiteral("ITEMBUY")).asFloat(),
                                      t.field(QStringLiteral("ITEMPRICE")).asFloat(),
                                      t.field(QStringLiteral("ITEMSTKD")).asFloat()});
            });
    }
    return rows;
}

// Sets up page, headings and title first, then the source and its detail band. Books and details
// are different layouts, so at most one of the two flags is true.
report::Report supplierStockReport(const QString& dataFolder, const SupplierStockOptions& options)
{
    using report::Align;
    using report::FontSpec;
    using report::Item;
    const std::vector<SupplierStockRow> rows = supplierStockRows(dataFolder, options);
    const bool books = options.layout == SupplierStockLayout::Books;
    const bool details = options.layout == SupplierStockLayout::WithDetails;

    report::Report r;
    r.title = details ? QStringLiteral("Supplier stock") : QStringLiteral("Stock audit report");
    r.page = report::PageSetup::of(report::Paper::A4Landscape);
    r.page.leftMm = r.page.rightMm = r.page.topMm = r.page.bottomMm = 10;
    r.printIfEmpty = true;
    r.printTime = platform::appClock().now();
    // Depends on the margins set above; A4 landscape less 10 mm on each side gives 277.
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(10);
    FontSpec heading = FontSpec::arial(10, true);
    heading.underline = true;

    report::Band& header = r.addPageHeader(7);
    header.add(Item::computed(
        "printedOn", {0, 1, 70, 5}, [](const report::PrintContext& c) { return QVariant(c.printTime()); },
        QStringLiteral("'Printed on : 'dd/mm/yyyy"), plain));
    header.add(Item::computed(
        "pageNo", {w - 40, 1, 40, 5},
        [](const report::PrintContext& c) { return QStringLiteral("Page : %1").arg(c.pageNumber()); }, {}, plain,
        Align::Right));
    QString busName;
    {
        data::Table suppliers;
        suppliers.open(dataFolder, stock::kSupplierTable);
        suppliers.forEachEqual(QStringLiteral("COYNO"), options.coyCode, [&](const data::Table& t) {
            // Takes the first matching supplier record whose name is not empty; if there is none,
            // the title stays blank. The company column in this table is COYNO, not COYCODE as in
            // the item table.
            if (busName.isEmpty() && supplierText(t, "SUPPCODE") == options.suppCode.trimmed())
                busName = supplierText(t, "BUSNAME");
        });
    }
    report::Band& title = r.addTitle(9);
    title.add(Item::label("title", {0, 1, w, 6}, busName, FontSpec::arial(12, true), Align::Centre));
    if (books)
        title.add(Item::line("titleRule", {0, 8}, {w, 8}, 0.3));

    // Column x positions: code/author, description/title, then the figures.
    const double buyX = w - 130, tradeX = w - 95, retailX = w - 60, stockX = w - 30;
    report::Band& columns = r.addColumnHeader(7);
    columns.add(Item::label("codeHeading", {0, 1, 45, 5}, books ? QStringLiteral("Author") : QStringLiteral("Code"),
                            heading));
    columns.add(Item::label("descHeading", {47, 1, 80, 5},
                            books ? QStringLiteral("Title") : QStringLiteral("Description"), heading));
    columns.add(Item::label("buyHeading", {buyX, 1, 30, 5},
                            books ? QStringLiteral("Buy price ") : QStringLiteral("Buy Price"), heading, Align::Right));
    if (!books)
        columns.add(Item::label("tradeHeading", {tradeX, 1, 30, 5}, QStringLiteral("Trade Price"), heading,
                                Align::Right));
    columns.add(Item::label("retailHeading", {retailX, 1, 30, 5},
                            books ? QStringLiteral("R.R.P.") : QStringLiteral("Retail Price"), heading, Align::Right));
    columns.add(Item::label("stockHeading", {stockX, 1, 30, 5}, QStringLiteral("In stock"), heading, Align::Right));

    // Each item, and with details its piece rows under it, as rows of one band.
    auto source = std::make_shared<report::MemoryDataSource>(
        QStringList{"CODE", "DESC", "BUY", "TRADE", "RETAIL", "STOCK", "PIECE"});
    // An item with two pieces becomes three rows in a run, with PIECE false, true, true; nothing
    // may reorder the source after this or pieces would part from their item.
    for (const SupplierStockRow& row : rows) {
        // For books the CODE field carries the author, to suit the heading above it.
        source->addRow({books ? row.author : row.matCode, row.matDesc, row.matBuy, row.matCost, row.matPrice,
                        row.noItems, false});
        // The values follow the field order of the source. A piece has no trade price, so an empty
        // value holds its place.
        for (const SupplierPieceRow& piece : row.pieces)
            source->addRow({piece.barCode, piece.itemDesc, piece.itemBuy, QVariant(), piece.itemPrice,
                            piece.itemStkd, true});
    }
    report::Band& line = r.setDetail(source, 5.5);
    line.add(Item::dataField("CODE", {0, 0.5, 45, 4.5}, QStringLiteral("CODE"), {}, plain));
    // Ends 2 mm before the buy price: it starts at 47 and is buyX - 49 wide.
    line.add(Item::dataField("DESC", {47, 0.5, buyX - 49, 4.5}, QStringLiteral("DESC"), {}, plain));
    line.add(Item::dataField("BUY", {buyX, 0.5, 30, 4.5}, QStringLiteral("BUY"), QStringLiteral("0.00"), plain,
                             Align::Right));
    if (!books)
        line.add(Item::dataField("TRADE", {tradeX, 0.5, 30, 4.5}, QStringLiteral("TRADE"), QStringLiteral("0.00"),
                                 plain, Align::Right));
    line.add(Item::dataField("RETAIL", {retailX, 0.5, 30, 4.5}, QStringLiteral("RETAIL"), QStringLiteral("0.00"),
                             plain, Align::Right));
    line.add(Item::dataField("STOCK", {stockX, 0.5, 30, 4.5}, QStringLiteral("STOCK"), QStringLiteral("0"), plain,
                             Align::Right));
    if (details) {
        // A piece row prints its stock with two decimals and no trade price.
        line.beforePrint = [](report::BandContext& c) {
            const bool piece = c.value(QStringLiteral("PIECE")).toBool();
            // Both properties are set on every row, for items as well as pieces, because the same
            // two band items serve all rows and a piece's setting would otherwise carry over to
            // the next item.
            c.item(QStringLiteral("STOCK"))->format = piece ? QStringLiteral("0.00") : QStringLiteral("0");
            // The TRADE item is there to be found because this runs for the details layout alone,
            // and the band leaves it out just for books.
            c.item(QStringLiteral("TRADE"))->visible = !piece;
        };
    }
    return r;
}

}  // namespace brindle::stockreports
