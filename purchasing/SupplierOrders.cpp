/*
 * Stores supplier orders with their lines, and works out which stock item a typed code or a saved
 * order line means. SupplierOrders opens a table for each call, and a new order is posted only if
 * its key is still free. OrderItemFinder instead keeps one items table, opened at the first search
 * and refreshed before later ones; its const methods all move that table's order and position, so
 * records are copied out before another search starts. A typed code takes the first match by
 * column priority, a line's code gathers all matches, and a saved line goes by its item's identity
 * first.
 */
#include "purchasing/SupplierOrders.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/TextValues.h"
#include "purchasing/RecordColumns.h"

#include <QRandomGenerator>

#include <algorithm>

namespace brindle::purchasing {

using data::Table;
using detail::ColumnWriter;

namespace {

// One list for both directions: readSupplierOrder fills a record through it and writeSupplierOrder
// sends a const one to the table.
const auto supplierOrderColumns = [](auto& r, auto&& v) {
    v("COYCODE", r.coyCode);
    v("ORDERNO", r.orderNo);
    v("ORDCOYNO", r.ordCoyNo);
    v("ORDSUPNO", r.ordSupNo);
    v("SUPPCODE", r.suppCode);
    v("DESC", r.desc);
    v("ORDDATE", r.ordDate);
    v("DUEDATE", r.dueDate);
    v("ORDAMOUNT", r.ordAmount);
    v("SENT", r.sent);
    v("STATUS", r.status);
    v("CLICODE", r.cliCode);
    v("CLIENTCOY", r.clientCoy);
    v("ORDGST", r.ordGst);
    v("HASDETAILS", r.hasDetails);
    v("LINKCODE", r.linkCode);
};

// ITEMUID and ITEMKEY are what itemOfSavedLine uses to find the line's item again; STOCKNO is the
// code it falls back on.
const auto orderLineColumns = [](auto& r, auto&& v) {
    v("COYCODE", r.coyCode);
    v("ORDNUM", r.ordNum);
    v("ORDNOCOY", r.ordNoCoy);
    v("SUPPCODE", r.suppCode);
    v("STOCKNO", r.stockNo);
    v("LINEDESC", r.lineDesc);
    v("LINEUNITS", r.lineUnits);
    v("ORDPROV", r.ordProv);
    v("UNITCHAR", r.unitChar);
    v("LINEAMT", r.lineAmt);
    v("NETAMT", r.netAmt);
    v("LINEITEM", r.lineItem);
    v("BATCHID", r.batchId);
    v("MANDATE", r.manDate);
    v("EXPDATE", r.expDate);
    v("ORDLINENUM", r.ordLineNum);
    v("LINEDISC", r.lineDisc);
    v("LINEGST", r.lineGst);
    v("ITEMUID", r.itemUid);
    v("ITEMKEY", r.itemKey);
};

// Serves in allBy both as the tag to seek by and as the column that holds the company.
const QString kItemCoyColumn = QStringLiteral("COYCODE");

} // namespace

QString orderNumberText(double number)
{
    return data::doubleText(number);
}

QString orderKey(const QString& orderNo, int coyCode)
{
    return orderNo + QLatin1Char('-') + QString::number(coyCode);
}

QString orderSupplierKey(const QString& orderNo, const QString& suppCode)
{
    return orderNo + QLatin1Char('-') + suppCode;
}

// Two limits apply: the number's own width, and the width of the joined key in the order lines.
// The company's digits count towards the second: "12345" for company 10 makes "12345-10", 8
// characters. An empty number never fits.
bool orderNumberFits(const QString& orderNo, int coyCode)
{
    return !orderNo.isEmpty() && orderNo.size() <= kOrderNumberWidth
        && orderKey(orderNo, coyCode).size() <= kOrderLineKeyWidth;
}

SupplierOrder readSupplierOrder(const Table& t)
{
    return detail::readRow<SupplierOrder>(t, supplierOrderColumns);
}

OrderLine readOrderLine(const Table& t)
{
    return detail::readRow<OrderLine>(t, orderLineColumns);
}

void writeSupplierOrder(Table& t, const SupplierOrder& o)
{
    supplierOrderColumns(o, ColumnWriter{t});
}

void writeOrderLine(Table& t, const OrderLine& l)
{
    orderLineColumns(l, ColumnWriter{t});
}

SupplierOrders::SupplierOrders(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode)
{
}

std::optional<SupplierOrder> SupplierOrders::order(const QString& ordCoyNo) const
{
    Table t;
    t.open(dataFolder_, kOrderTable);
    t.setOrder(QStringLiteral("ORDCOYNO"));
    // The empty key is tested first, so it never reaches the seek.
    if (ordCoyNo.isEmpty() || !t.seek({ordCoyNo}))
        return std::nullopt;
    return readSupplierOrder(t);
}

std::vector<OrderLine> SupplierOrders::lines(const QString& ordCoyNo) const
{
    std::vector<OrderLine> out;
    if (ordCoyNo.isEmpty())
        return out;
    Table t;
    t.open(dataFolder_, kOrderLineTable);
    t.setOrder(QStringLiteral("ORDNOCOY"));
    if (!t.seek({ordCoyNo}))
        return out;
    const int key = t.fieldIndex(QStringLiteral("ORDNOCOY"));
    // The lines of one order stand together in this tag's order, so the first different key ends
    // them.
    for (; !t.eof() && t.field(key).asString() == ordCoyNo; t.next())
        out.push_back(readOrderLine(t));
    return out;
}

// For callers to whom a taken number is an error. appendOrderIfFree reports the same case as an
// empty result, which lets a caller try another number.
SupplierOrder SupplierOrders::appendOrder(const SupplierOrder& order)
{
    if (std::optional<SupplierOrder> added = appendOrderIfFree(order))
        return *added;
    throw data::DataError("The order number " + order.orderNo.toStdString() + " is taken already.");
}

std::optional<SupplierOrder> SupplierOrders::appendOrderIfFree(const SupplierOrder& order)
{
    // The fit is worked out from orderNo and this object's company, while the test for a free key
    // below uses the record's own ordCoyNo. The caller must have filled that in to match.
    if (!orderNumberFits(order.orderNo, coyCode_))
        throw data::DataError("The order number \"" + order.orderNo.toStdString()
                              + "\" does not fit the order tables.");
    Table t;
    t.open(dataFolder_, kOrderTable);
    t.append();
    try {
        writeSupplierOrder(t, order);
        // The test for an existing key and the post are one call, so no separate lookup is needed
        // beforehand. Only ORDCOYNO decides: the same order number under another company is no
        // clash.
        if (t.postIfAbsent({QStringLiteral("ORDCOYNO")}) == data::KeyedAppend::Found)
            return std::nullopt;
    } catch (...) {
        // The failure may come while the new row is still pending or after the table has gone back
        // to browsing. Only a pending row is cancelled, and the first error is passed on.
        if (t.state() != data::TableState::Browse)
            t.cancel();
        throw;
    }
    return readSupplierOrder(t);
}

OrderLine SupplierOrders::appendLine(const OrderLine& line)
{
    Table t;
    t.open(dataFolder_, kOrderLineTable);
    detail::appendRow(t, [&](Table& r) { writeOrderLine(r, line); });
    return readOrderLine(t);
}

const std::vector<ItemMatch>& itemMatchColumns()
{
    // The sequence is the priority: resolveItem stops at the first column that matches. A code
    // that is one item's MATCODE and another's BARCODE means the first item.
    static const std::vector<ItemMatch> all = {ItemMatch::MatCode, ItemMatch::BarCode, ItemMatch::BusCode};
    return all;
}

// The search itself is passed in, so the priority rule does not depend on a table. A blank code
// resolves to nothing; any other is handed on untrimmed.
std::optional<stock::StockItem> resolveItem(
    const QString& code, const std::function<std::optional<stock::StockItem>(ItemMatch, const QString&)>& lookUp)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    for (ItemMatch column : itemMatchColumns())
        if (std::optional<stock::StockItem> item = lookUp(column, code))
            return item;
    return std::nullopt;
}

OrderItemFinder::OrderItemFinder(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), items_(std::make_unique<Table>())
{
}

// Defined here, where Table is a complete type, as the unique_ptr needs in order to delete it.
OrderItemFinder::~OrderItemFinder() = default;

std::optional<stock::StockItem> OrderItemFinder::find(const QString& code) const
{
    return resolveItem(code, [this](ItemMatch column, const QString& c) { return findBy(column, c); });
}

std::optional<stock::StockItem> OrderItemFinder::findBy(ItemMatch column, const QString& code) const
{
    // A limit of 1 ends the walk at the first match, which matters for BUSCODE, where the
    // company's rows are gone through one by one.
    std::vector<stock::StockItem> items = allBy(column, code, 1);
    if (items.empty())
        return std::nullopt;
    return std::move(items.front());
}

// Gathers matches from all three columns instead of stopping at the first, so that a code shared
// by several items is noticed. One item found goes into item; with two or more, item stays empty
// and named lists them; with none, both are empty.
ItemOfLine OrderItemFinder::itemOfLine(const QString& stockNo) const
{
    ItemOfLine out;
    if (stockNo.trimmed().isEmpty())
        return out;
    for (ItemMatch column : itemMatchColumns())
        for (stock::StockItem& item : allBy(column, stockNo))
            if (std::none_of(out.named.begin(), out.named.end(),
                             [&](const stock::StockItem& n) { return n.matCodeCoy == item.matCodeCoy; }))
                out.named.push_back(std::move(item));
    if (out.named.size() == 1) {
        out.item = std::move(out.named.front());
        out.named.clear();
    }
    return out;
}

ItemOfLine OrderItemFinder::itemOfSavedLine(const OrderLine& line) const
{
    if (!line.knowsItem())
        return itemOfLine(line.stockNo);
    Table& t = *items_;
    if (!t.isOpen())
        t.open(dataFolder_, stock::kItemTable);
    t.refresh();
    const int uidColumn = t.fieldIndex(kItemUidColumn);
    // An items table without the identity column can't confirm anything, so the line's code
    // decides.
    if (uidColumn < 0)
        return itemOfLine(line.stockNo);
    const QString key = line.itemKey.trimmed();
    const QString uid = line.itemUid.trimmed();
    t.setOrder(QStringLiteral("MATCODECOY"));
    const int keyColumn = t.fieldIndex(QStringLiteral("MATCODECOY"));
    ItemOfLine out;
    if (t.seek({key})) {
        for (; !t.eof() && t.field(keyColumn).asString().trimmed() == key; t.next()) {
            // The same key with another identity is a different item, for instance one created
            // later under the old code, so it is passed over.
            if (t.field(uidColumn).asString().trimmed() != uid)
                continue;
            stock::StockItem item = stock::readStockItem(t);
            const QString code = line.stockNo;
            // The item is the right one but no longer answers to the code on the line, whether as
            // item code, bar code or supplier's code. The code then decides, through itemOfLine.
            if (code.isEmpty() || (item.matCode != code && item.barCode != code && item.busCode != code))
                return itemOfLine(line.stockNo);
            out.item = std::move(item);
            out.uid = uid;
            return out;
        }
    }
    // No row with this key has the identity. The code is deliberately not tried here, so another
    // item that now bears it is not taken for the line's own.
    out.gone = true;
    return out;
}

QString newItemUid()
{
    const quint64 n = QRandomGenerator::system()->generate64();
    // 64 random bits as 16 hexadecimal digits, padded with zeros so that the length is fixed: 255
    // would give "00000000000000FF".
    return QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0')).toUpper();
}

// Walks the run of rows under one tag key and keeps those of this company with exactly this code.
// For MATCODE and BARCODE the run is the code's, across companies; for BUSCODE it is the
// company's, with the code compared row by row.
std::vector<stock::StockItem> OrderItemFinder::allBy(ItemMatch column, const QString& code, size_t most) const
{
    std::vector<stock::StockItem> out;
    if (code.isEmpty())
        return out;
    Table& t = *items_;
    if (!t.isOpen())
        t.open(dataFolder_, stock::kItemTable);
    t.refresh();
    // MATCODE and BARCODE have their tags; the supplier's code is looked for
    // among the company's rows.
    const QString tag = column == ItemMatch::MatCode   ? QStringLiteral("MATCODE")
                      : column == ItemMatch::BarCode   ? QStringLiteral("BARCODE")
                                                       : kItemCoyColumn;
    const QString compared = column == ItemMatch::BusCode ? QStringLiteral("BUSCODE") : tag;
    t.setOrder(tag);
    // The key's type follows the tag: the company number as an integer, a code as text.
    const QVariant key = column == ItemMatch::BusCode ? QVariant(coyCode_) : QVariant(code);
    if (!t.seek({key}))
        return out;
    const int keyColumn = t.fieldIndex(tag);
    const int coyColumn = t.fieldIndex(kItemCoyColumn);
    const int codeColumn = t.fieldIndex(compared);
    if (codeColumn < 0)
        return out;
    for (; !t.eof(); t.next()) {
        const data::Field k = t.field(keyColumn);
        // Tests the tag's own column, so it marks the end of the run; rows inside the run that
        // fail the next test are skipped, not the end.
        if (column == ItemMatch::BusCode ? k.asInteger() != coyCode_ : k.asString() != code)
            break;
        if (t.field(coyColumn).asInteger() == coyCode_ && t.field(codeColumn).asString() == code) {
            out.push_back(stock::readStockItem(t));
            // Tested after a row is added, when the size is at least 1, so a limit of 0 never
            // stops the walk.
            if (out.size() == most)
                break;
        }
    }
    return out;
}

} // namespace brindle::purchasing
