/*
 * Reads one company's items from the item table, filters them and builds the CSV rows in memory,
 * then writes header and rows to the target file in batches. The file is opened only after the
 * whole table has been read, so a read error or an empty selection never touches it. Row texts and
 * column order come from the inventory layout functions; this code fills an InventoryItem for each
 * selected record. The progress callback serves both phases, and the outcome comes back in
 * ExportResult rather than as an exception for data errors.
 */
#include "pricelists/InventoryExport.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/CodePage.h"
#include "platform/FolderEntry.h"
#include "stock/StockRecords.h"
#include "stock/StockValues.h"

#include <QDir>

#include <vector>

namespace brindle::pricelists {

namespace {

// The item columns the export reads, looked up once.
struct ExportColumns {
    explicit ExportColumns(const data::Table& t)
        : matCode(t.fieldIndex("MATCODE")), barCode(t.fieldIndex("BARCODE")), matDesc(t.fieldIndex("MATDESC")),
          stkLine(t.fieldIndex("STKLINE")), stkGroup(t.fieldIndex("STKGROUP")), suppCode(t.fieldIndex("SUPPCODE")),
          units(t.fieldIndex("UNITS")), matPrice(t.fieldIndex("MATPRICE")), matCost(t.fieldIndex("MATCOST")),
          matBuy(t.fieldIndex("MATBUY")), returned(t.fieldIndex("RETURNED")), noItems(t.fieldIndex("NOITEMS")),
          itemStock(t.fieldIndex("ITEMSTOCK")), matActive(t.fieldIndex("MATACTIVE")), lastSold(t.fieldIndex("LAST_SOLD"))
    {
    }
    int matCode, barCode, matDesc, stkLine, stkGroup, suppCode, units, matPrice, matCost, matBuy, returned, noItems,
        itemStock, matActive, lastSold;
};

// A negative index stands for a column the table lacks; it reads as empty text here and as 0 in
// exportNumber, so the export carries on without it.
QString exportText(const data::Table& t, int column)
{
    return column >= 0 ? t.field(column).asString() : QString();
}
double exportNumber(const data::Table& t, int column)
{
    return column >= 0 ? t.field(column).asFloat() : 0.0;
}

// Only blanks at the end go; leading ones still count. Both sides of the stock line comparison
// pass through here, so "AB  " matches "AB".
QString trailingBlanksCut(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

} // namespace

QString inventoryPath(const QString& folder)
{
    return QDir(folder).filePath(kInventoryFileName);
}

ExportResult exportInventory(const QString& dataFolder, int coyCode, const ExportOptions& options, const QString& path,
                             const ExportProgress& progress)
{
    ExportResult result;
    const InventoryLayout layout = options.layout();
    const QString line = trailingBlanksCut(options.lineCode);
    QByteArray body;
    // Offsets count encoded bytes, not characters, because body already holds the cp1252 text.
    std::vector<qsizetype> ends;   // where each row's line ends in body
    try {
        data::Table items;
        items.open(dataFolder, stock::kItemTable);
        const ExportColumns c(items);
        int read = 0;
        items.forEachEqual(QStringLiteral("COYCODE"), coyCode, [&](const data::Table& t) {
            // Counts each record visited, including those the filters drop, and reports at 1024,
            // 2048 and so on. The counter advances only when a callback was given.
            if (progress && ++read % 1024 == 0)
                progress(read, 0);
            // Without a MATACTIVE column no item is treated as inactive.
            if (c.matActive >= 0 && t.field(c.matActive).asInteger() == 0)
                return;
            // The comparison is case-sensitive, and an empty line code selects the items whose
            // stock line is blank.
            if (options.selectedLine && trailingBlanksCut(exportText(t, c.stkLine)) != line)
                return;
            if (options.createdSince) {
                const QDate created = c.lastSold >= 0 ? t.field(c.lastSold).asDate() : QDate();
                // An item dated on the chosen day itself is kept.
                if (!stock::dateSet(created) || created < options.since)
                    return;
            }
            InventoryItem item;
            item.matCode = exportText(t, c.matCode);
            item.barCode = exportText(t, c.barCode);
            item.matDesc = exportText(t, c.matDesc);
            item.stkLine = exportText(t, c.stkLine);
            item.stkGroup = exportText(t, c.stkGroup);
            item.suppCode = exportText(t, c.suppCode);
            item.units = exportText(t, c.units);
            item.matPrice = exportNumber(t, c.matPrice);
            item.matCost = exportNumber(t, c.matCost);
            item.matBuy = exportNumber(t, c.matBuy);
            item.returned = exportNumber(t, c.returned);
            item.noItems = exportNumber(t, c.noItems);
            item.itemStock = exportNumber(t, c.itemStock);
            body += platform::cp1252::encode(inventoryLine(item, layout));
            body += "\r\n";
            ends.push_back(body.size());
        });
    } catch (const data::DataError& e) {
        // Rows gathered before the error are dropped with body; a part of the table is never
        // exported.
        result.problem = QString::fromUtf8(e.what());
        return result;
    }
    const int total = int(ends.size());
    // Rows 0 with an empty problem tells the caller that nothing matched, as opposed to a failure.
    if (total == 0)
        return result;

    // Each write goes straight to the file, so that a short write (a full
    // disk, a file size limit) shows at once: a buffered flush can report a
    // partial write as success.
    platform::EntryWriter file(path);
    if (!file.open()) {
        result.problem = file.errorString() + QLatin1Char('.');
        return result;
    }
    const QByteArray header = inventoryHeaderBytes(layout);
    bool ok = file.write(header);
    qsizetype from = 0;
    constexpr int kRowsPerWrite = 2048;
    // Each pass writes whole rows up to the recorded end of its last one. With 5000 rows, last is
    // 2047, 4095 and 4999, and from moves on to where the previous batch stopped.
    for (int row = 0; ok && row < total; row += kRowsPerWrite) {
        const int last = std::min(total, row + kRowsPerWrite) - 1;
        const qsizetype to = ends[size_t(last)];
        ok = file.write(QByteArrayView(body.constData() + from, to - from));
        from = to;
        if (progress)
            progress(last + 1, total);
    }
    // The commit is tried only if every write succeeded. The row count is set after it, so a
    // failed export reports rows 0 together with a problem.
    if (!ok || !file.commit()) {
        result.problem = file.errorString() + QLatin1Char('.');
        return result;
    }
    result.rows = total;
    return result;
}

} // namespace brindle::pricelists
