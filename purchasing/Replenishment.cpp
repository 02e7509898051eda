/*
 * Turns a supplier's due items into lines of one supplier order and brings the item records and
 * the order's total into step. The work runs in two passes: dueItems makes a list without locks,
 * leaving out what openOrders and the order lines show as ordered, and run then decides again for
 * each item on a locked, fresh read before it writes. The order must exist before the first line,
 * because each line carries its key, and settleOrderValue comes last because it adds up the stored
 * lines. The helpers open tables of their own, so their scans do not move the cursors run is
 * holding.
 */
#include "purchasing/Replenishment.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "pos/Money.h"
#include "purchasing/StockControl.h"
#include "stock/StockRecords.h"

#include <set>
#include <utility>

namespace brindle::purchasing {

using data::Table;
namespace Money = pos::Money;

namespace {

// Tests the state first because the error may arrive when the row is no longer in edit, for
// instance after a cancel; only a pending row is cancelled.
void replenishCancelPending(Table& t)
{
    if (t.isOpen() && t.state() != data::TableState::Browse && t.state() != data::TableState::Inactive)
        t.cancel();
}

// Every code the lines of the supplier's open orders name.
std::set<QString> codesOnOpenOrders(const QString& folder, const std::vector<SupplierOrder>& open)
{
    std::set<QString> keys;
    for (const SupplierOrder& o : open)
        keys.insert(o.ordCoyNo);
    std::set<QString> codes;
    // With no open order nothing can be on order, so the scan of the line table is spared.
    if (keys.empty())
        return codes;
    Table l;
    l.open(folder, kOrderLineTable);
    const int key = l.fieldIndex(QStringLiteral("ORDNOCOY"));
    const int code = l.fieldIndex(QStringLiteral("STOCKNO"));
    for (l.first(); !l.eof(); l.next())
        if (keys.count(l.field(key).asString()))
            codes.insert(l.field(code).asString());
    return codes;
}

// ORDAMOUNT := the sum of the order's LINEAMT, on a fresh read.
double settleOrderValue(const QString& folder, const QString& ordCoyNo, int lockWait)
{
    // Adds whole cents, each line rounded before it is added, so binary fractions cannot build up:
    // three lines of 0.10 give 30 cents and are stored as 0.30.
    qint64 cents = 0;
    Table l;
    l.open(folder, kOrderLineTable);
    l.forEachEqual(QStringLiteral("ORDNOCOY"), ordCoyNo,
                   [&](const Table& row) { cents += Money::cents(row.field(QStringLiteral("LINEAMT")).asFloat()); });
    Table o;
    o.open(folder, kOrderTable);
    // A negative wait leaves the table's own setting in place.
    if (lockWait >= 0)
        o.setLockWait(lockWait);
    if (!o.locate({QStringLiteral("ORDCOYNO")}, {ordCoyNo}))
        throw data::DataError("The order " + ordCoyNo.toStdString() + " is no longer in the order table.");
    o.editRow([&](data::Table&) {
        o.field(QStringLiteral("ORDAMOUNT")).setFloat(Money::dollars(cents));
    });
    return Money::dollars(cents);
}

} // namespace

Replenishment::Replenishment(QString dataFolder, int coyCode) : dataFolder_(std::move(dataFolder)), coyCode_(coyCode) {}

std::vector<SupplierOrder> Replenishment::openOrders(const QString& suppCode) const
{
    std::vector<SupplierOrder> out;
    Table t;
    t.open(dataFolder_, kOrderTable);
    const QString coy = QString::number(coyCode_);
    const QString supp = suppCode.trimmed();
    for (t.first(); !t.eof(); t.next()) {
        SupplierOrder o = readSupplierOrder(t);
        if (o.coyCode == coy && o.status != 1 && o.suppCode == supp)
            out.push_back(std::move(o));
    }
    return out;
}

std::vector<stock::StockItem> Replenishment::dueItems(const QString& suppCode) const
{
    const QString supp = suppCode.trimmed();
    const std::set<QString> ordered = codesOnOpenOrders(dataFolder_, openOrders(supp));
    // A line may name its item by any of three codes, so a match on one is enough. The empty tests
    // matter: without them a single line with a blank STOCKNO would make every item lacking a
    // barcode or BUSCODE look ordered.
    const auto onOrder = [&](const stock::StockItem& i) {
        return ordered.count(i.matCode) || (!i.barCode.isEmpty() && ordered.count(i.barCode))
               || (!i.busCode.isEmpty() && ordered.count(i.busCode));
    };
    std::vector<stock::StockItem> out;
    Table t;
    t.open(dataFolder_, stock::kItemTable);
    const int coy = t.fieldIndex(QStringLiteral("COYCODE"));
    const int sc = t.fieldIndex(QStringLiteral("SUPPCODE"));
    for (t.first(); !t.eof(); t.next()) {
        if (t.field(coy).asInteger() != coyCode_ || t.field(sc).asString() != supp)
            continue;
        stock::StockItem i = stock::readStockItem(t);
        // The minimum itself counts as due: with ITEMWARN 5, an item at 5 is listed and one at 6
        // is not.
        if (i.autoLoad == 1 && i.noItems <= i.itemWarn && i.matActive == 1 && i.totalOrd != 0 && !onOrder(i))
            out.push_back(std::move(i));
    }
    return out;
}

ReplenishOutcome Replenishment::run(const QString& suppCode, const QString& useOrderNo, const QDate& today)
{
    ReplenishOutcome out;
    const QString supp = suppCode.trimmed();
    QString ordCoyNo;
    try {
        // Lines another lane appends after this count are read again under
        // each item's lock, so two runs at once order an item only once.
        Table lines;
        lines.open(dataFolder_, kOrderLineTable);
        // Must be taken before dueItems scans the lines. A line appended in between is then at
        // worst seen twice; counted afterwards, it could be missed by both checks.
        uint32_t linesSeen = lines.recordCount();
        std::set<QString> orderedSince;
        const std::vector<stock::StockItem> due = dueItems(supp);
        // Leaves before a number is taken, so a run with nothing due creates no empty order.
        if (due.empty()) {
            out.ok = true;
            return out;
        }
        SupplierOrders orders(dataFolder_, coyCode_);
        if (useOrderNo.trimmed().isEmpty()) {
            // The number is the program's own pick: one taken already (the
            // counter behind orders another program wrote) is passed over
            // for the next, the counter raised past it.
            SupplierOrder o;
            o.coyCode = QString::number(coyCode_);
            o.suppCode = supp;
            o.desc = ReplenishText::Description;
            o.ordDate = today;
            // The callback reports whether the order was stored under the offered number. It fills
            // o by reference, so after the call o holds the number that was accepted.
            StockControlRecords(dataFolder_, coyCode_).takeFreeOrderNumber([&](double number) {
                o.orderNo = orderNumberText(number);
                o.ordCoyNo = orderKey(o.orderNo, coyCode_);
                o.ordSupNo = orderSupplierKey(o.orderNo, supp);
                return orders.appendOrderIfFree(o).has_value();
            });
            out.orderNo = o.orderNo;
            out.newOrder = true;
        } else {
            out.orderNo = useOrderNo.trimmed();
            const std::optional<SupplierOrder> o = orders.order(orderKey(out.orderNo, coyCode_));
            if (!o || o->closed() || o->suppCode != supp)
                throw data::DataError("The order " + out.orderNo.toStdString() + " is not an open order of "
                                      + supp.toStdString() + ".");
        }
        // Set only once the order is created or accepted. The handler below takes an empty key to
        // mean there is no order to total, so a refused order keeps its ORDAMOUNT.
        ordCoyNo = orderKey(out.orderNo, coyCode_);

        Table items;
        items.open(dataFolder_, stock::kItemTable);
        items.setOrder(QStringLiteral("MATCODECOY"));
        if (lockWait_ >= 0) {
            lines.setLockWait(lockWait_);
            items.setLockWait(lockWait_);
        }
        qint64 runCents = 0;
        for (const stock::StockItem& item : due) {
            // The item first, locked and read again: it must still be due.
            if (!items.seek({item.matCodeCoy}))
                continue;
            items.edit();
            try {
                const stock::StockItem fresh = stock::readStockItem(items);
                if (!(fresh.autoLoad == 1 && fresh.noItems <= fresh.itemWarn && fresh.matActive == 1
                      && fresh.totalOrd != 0 && fresh.suppCode == supp)) {
                    items.cancel();
                    continue;
                }
                lines.refresh();
                // Reads only the new records: with 120 seen and 123 now present, it visits 121 to
                // 123. Codes stay in orderedSince for later items, since no record is visited
                // again.
                for (uint32_t rec = linesSeen + 1; rec <= lines.recordCount(); ++rec) {
                    lines.goTo(rec);
                    if (!lines.isDeleted() && lines.field(QStringLiteral("SUPPCODE")).asString() == supp)
                        orderedSince.insert(lines.field(QStringLiteral("STOCKNO")).asString());
                }
                linesSeen = lines.recordCount();
                if (orderedSince.count(fresh.matCode)) {
                    items.cancel();
                    continue;
                }
                OrderLine line;
                line.coyCode = coyCode_;
                line.suppCode = supp;
                line.ordNoCoy = ordCoyNo;
                line.ordNum = out.orderNo;
                line.stockNo = fresh.matCode;
                line.lineDesc = fresh.matDesc;
                line.lineUnits = fresh.totalOrd;
                line.unitChar = fresh.matBuy;
                // Rounded once per line, so runTotal adds the same cents that are stored: 4 at
                // 0.333 make 1.332, kept as 1.33.
                const qint64 cents = Money::cents(fresh.matBuy * fresh.totalOrd);
                line.lineAmt = Money::dollars(cents);
                line.netAmt = fresh.matPrice;
                // The record number is kept so that exactly this line can be deleted if the item's
                // post fails.
                const uint32_t at = lines.appendRow([&](Table& r) { writeOrderLine(r, line); });
                try {
                    items.field(QStringLiteral("ITEMSTOCK")).setFloat(fresh.itemStock + fresh.totalOrd);
                    items.post();
                } catch (...) {
                    lines.goTo(at);
                    lines.deleteRecord();
                    throw;
                }
                // Counted only after both writes succeeded, so a line taken back is in neither
                // figure.
                runCents += cents;
                ++out.linesWritten;
            } catch (...) {
                replenishCancelPending(items);
                throw;
            }
        }
        out.runTotal = Money::dollars(runCents);
        // Covers lines from before this run too: 30.00 added to an order already holding 50.00
        // gives runTotal 30.00 and orderAmount 80.00.
        out.orderAmount = settleOrderValue(dataFolder_, ordCoyNo, lockWait_);
        out.ok = true;
    } catch (const std::exception& e) {
        out.failure = QString::fromStdString(e.what());
        if (!ordCoyNo.isEmpty()) {
            try {
                // Lines finished before the stop remain, so the total is still brought up to them.
                // A second error is added below the first instead of replacing it, and ok stays
                // false.
                out.orderAmount = settleOrderValue(dataFolder_, ordCoyNo, lockWait_);
            } catch (const std::exception& s) {
                out.failure += QLatin1Char('\n') + QString::fromStdString(s.what());
            }
        }
    }
    return out;
}

} // namespace brindle::purchasing
