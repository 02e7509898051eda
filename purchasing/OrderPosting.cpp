#include "purchasing/OrderPosting.h"

#include "data/DataError.h"
#include "data/KeptTables.h"
#include "data/Table.h"
#include "pos/Money.h"
#include "purchasing/OrderContext.h"
#include "stock/StockRecords.h"

#include <QStringList>

#include <exception>
#include <optional>

namespace brindle::purchasing {

using data::Table;
namespace Money = pos::Money;

namespace {

const QString kOnHand = QStringLiteral("NOITEMS");
const QString kOnOrder = QStringLiteral("ITEMSTOCK");
const QString kBuy = QStringLiteral("MATBUY");
const QString kRetail = QStringLiteral("MATPRICE");
const QString kOrderAmount = QStringLiteral("ORDAMOUNT");
const QString kProvided = QStringLiteral("ORDPROV");

// A refusal of the order's own rules (closed, placed): the message is the
// screen's.
struct OrderRefusal : std::runtime_error {
    explicit OrderRefusal(const QString& why) : std::runtime_error(why.toStdString()) {}
};

// An item row locked for one step, with what the step changes in it.
struct HeldItem {
    bool held = false;       // a row of Materials.DBF is part of the step
    bool created = false;    // the step appended it
    bool posted = false;
    QString key;             // MATCODECOY
    uint32_t recNo = 0;
    ItemStock before;
    ItemStock after;
    bool pricesChanged = false;
    double oldBuy = 0;
    double oldRetail = 0;
    QString uid;             // ITEMUID: the row's own identity (minted at the lock when it had none)
    QString code;            // MATCODE of the row
};

ItemStock stockOfRow(const Table& t)
{
    return {t.field(kOnHand).asFloat(), t.field(kOnOrder).asFloat()};
}

void writeStock(Table& t, const ItemStock& s)
{
    t.field(kOnHand).setFloat(s.onHand);
    t.field(kOnOrder).setFloat(s.onOrder);
}

void cancelPending(Table& t)
{
    if (t.isOpen() && t.state() != data::TableState::Browse && t.state() != data::TableState::Inactive)
        t.cancel();
}

QString failureText(const std::exception& e)
{
    return QString::fromStdString(e.what());
}

} // namespace

QString lineItemMissing(const QString& code)
{
    return QStringLiteral("Cannot find the item %1 of this line, so the line is kept as it is.  Put the item "
                          "back, or correct the line's code, and try again.")
        .arg(code.trimmed());
}

QString lineItemGone(const OrderLine& line)
{
    return QStringLiteral("The item this line (%1, %2) was ordered for has been deleted, so nothing was moved and "
                          "the line is kept as it is.  Another item may hold its code now; it is not this line's.  "
                          "Edit the line and enter the code of the item it is for, or delete the line.")
        .arg(line.stockNo.trimmed(), line.lineDesc.trimmed());
}

QString lineItemsNamed(const QString& code, const std::vector<stock::StockItem>& named)
{
    QStringList codes;
    for (const stock::StockItem& item : named)
        codes << item.matCode.trimmed();
    return QStringLiteral("The code %1 of this line names more than one item (%2), so the line is kept as it is.  "
                          "Correct the line's code to its own item's code, and try again.")
        .arg(code.trimmed(), codes.join(QStringLiteral(", ")));
}

struct OrderPosting::Tables {
    Tables(const QString& folder, int coyCode) : kept(folder), finder(folder, coyCode) {}
    data::KeptTables kept;
    OrderItemFinder finder;
    int lockWait = -1;

    // Each table is taken from the kept ones once: handing it out again
    // would cancel the edit a step holds on it.
    Table& get(Table*& held, const QString& name, const QString& tag)
    {
        if (!held)
            held = &kept.get(name, tag, data::KeptTables::Use::LookUp);
        if (lockWait >= 0)
            held->setLockWait(lockWait);
        return *held;
    }
    Table* orders_ = nullptr;
    Table* lines_ = nullptr;
    Table* items_ = nullptr;
    Table& orders() { return get(orders_, kOrderTable, QStringLiteral("ORDCOYNO")); }
    Table& lines() { return get(lines_, kOrderLineTable, QString()); }
    Table& items() { return get(items_, stock::kItemTable, QStringLiteral("MATCODECOY")); }

    // ORDAMOUNT of the locked order row, posted.
    void postOrderValue(qint64 cents)
    {
        orders().field(kOrderAmount).setFloat(Money::dollars(cents));
        orders().post();
    }

    void cancelAll()
    {
        for (Table* t : {&orders(), &lines(), &items()})
            cancelPending(*t);
    }

    // Locks the order row and reads it again.
    SupplierOrder lockOrder(const QString& ordCoyNo)
    {
        Table& o = orders();
        if (ordCoyNo.isEmpty() || !o.seek({ordCoyNo}))
            throw data::DataError("The order " + ordCoyNo.toStdString() + " is no longer in the order table.");
        o.edit();
        return readSupplierOrder(o);
    }

    // Locks the line row and reads it again; it must still be a line of the
    // order.
    OrderLine lockLine(uint32_t recNo, const QString& ordCoyNo)
    {
        Table& l = lines();
        l.refresh();
        if (recNo == 0 || recNo > l.recordCount())
            throw data::DataError("The order line is no longer there.");
        l.goTo(recNo);
        l.edit();
        OrderLine line = readOrderLine(l);
        if (line.ordNoCoy != ordCoyNo) {
            l.cancel();
            throw data::DataError("The order line is no longer a line of order " + ordCoyNo.toStdString() + ".");
        }
        return line;
    }

    // Goes to the row holding the key and, when uid is given, that
    // identity: rows of one key are told apart by it (a deleted item
    // recalled by another program after a new one was made under its code).
    bool seekItemRow(const QString& key, const QString& uid)
    {
        Table& it = items();
        if (key.isEmpty() || !it.seek({key}))
            return false;
        const int uidColumn = it.fieldIndex(kItemUidColumn);
        if (uid.isEmpty() || uidColumn < 0)
            return true;
        const int keyColumn = it.fieldIndex(QStringLiteral("MATCODECOY"));
        for (; !it.eof() && it.field(keyColumn).asString().trimmed() == key; it.next())
            if (it.field(uidColumn).asString().trimmed() == uid)
                return true;
        return false;
    }

    // Locks the item row by its key (and identity, when given) and reads it
    // again.
    void lockItem(HeldItem& h, const QString& key, const QString& uid = {})
    {
        Table& it = items();
        if (!seekItemRow(key, uid))
            throw data::DataError("The item " + key.toStdString() + " is no longer in the item table.");
        it.edit();
        h.code = it.field(QStringLiteral("MATCODE")).asString().trimmed();
        h.held = true;
        h.key = key;
        h.recNo = it.recNo();
        h.before = stockOfRow(it);
        h.oldBuy = it.field(kBuy).asFloat();
        h.oldRetail = it.field(kRetail).asFloat();
        // A row without an identity (written by an earlier build or another
        // program) is given one now, with the step's own write of the row.
        if (const int uid = it.fieldIndex(kItemUidColumn); uid >= 0) {
            h.uid = it.field(uid).asString().trimmed();
            if (h.uid.isEmpty()) {
                h.uid = newItemUid();
                it.field(uid).setString(h.uid);
            }
        }
    }

    // The locked line in edit keeps the identity of the item the step
    // holds, for a line that had none (an earlier build's).
    void keepItemOnLine(OrderLine& line, const HeldItem& h)
    {
        if (line.knowsItem() || h.uid.isEmpty())
            return;
        line.itemUid = h.uid;
        line.itemKey = h.key;
        Table& l = lines();
        // The item's own code too, as this build stores it: the bar code or
        // supplier's code an earlier build kept may be given to another item,
        // and a line whose code its item no longer answers is taken for one
        // changed by a program that keeps no identity.
        if (!h.code.isEmpty()) {
            line.stockNo = h.code;
            l.field(QStringLiteral("STOCKNO")).setString(h.code);
        }
        if (const int i = l.fieldIndex(kItemUidColumn); i >= 0)
            l.field(i).setString(h.uid);
        if (const int i = l.fieldIndex(kLineItemKeyColumn); i >= 0)
            l.field(i).setString(h.key);
    }

    // The item a saved line was saved against (OrderItemFinder::itemOfSavedLine).
    ItemOfLine itemOfLine(const OrderLine& line) { return finder.itemOfSavedLine(line); }
    // The same for a step that moves the line's item: refused when the
    // item is gone or the code names no item or several, the line kept as
    // it is.
    ItemOfLine requireItemOfLine(const OrderLine& line)
    {
        ItemOfLine found = itemOfLine(line);
        if (found.gone)
            throw OrderRefusal(lineItemGone(line));
        if (found.ambiguous())
            throw OrderRefusal(lineItemsNamed(line.stockNo, found.named));
        if (!found.item)
            throw OrderRefusal(lineItemMissing(line.stockNo));
        return found;
    }
    // Locks the item of the line (requireItemOfLine).
    void lockItemOfLine(HeldItem& h, const OrderLine& line)
    {
        const ItemOfLine found = requireItemOfLine(line);
        lockItem(h, found.item->matCodeCoy, found.uid);
    }

    // Undoes what a posted item step wrote: a created item is deleted, an
    // existing one has its counters moved back on a fresh read and its
    // prices put back.  Returns an empty text, or why it could not.
    QString takeBackItem(const HeldItem& h)
    {
        if (!h.posted)
            return {};
        try {
            Table& it = items();
            cancelPending(it);
            if (!seekItemRow(h.key, h.uid))
                return QStringLiteral("The item %1 could not be found to take the change back.").arg(h.key);
            if (h.created) {
                it.deleteRecord();
                return {};
            }
            it.editRow([&](data::Table&) {
                it.field(kOnHand).setFloat(it.field(kOnHand).asFloat() - (h.after.onHand - h.before.onHand));
                it.field(kOnOrder).setFloat(it.field(kOnOrder).asFloat() - (h.after.onOrder - h.before.onOrder));
                if (h.pricesChanged) {
                    it.field(kBuy).setFloat(h.oldBuy);
                    it.field(kRetail).setFloat(h.oldRetail);
                }
            });
            return {};
        } catch (const std::exception& e) {
            return failureText(e);
        }
    }

    // Undoes a posted line: a new one deleted, an edited one given back its
    // values as read under the lock.
    QString takeBackLine(bool newLine, uint32_t recNo, const OrderLine& old)
    {
        try {
            Table& l = lines();
            cancelPending(l);
            l.goTo(recNo);
            if (newLine) {
                l.deleteRecord();
                return {};
            }
            l.editRow([&](data::Table&) {
                writeOrderLine(l, old);
            });
            return {};
        } catch (const std::exception& e) {
            return failureText(e);
        }
    }
};

namespace {

PostingOutcome completedStep(const OrderLine& line, qint64 amountCents, const HeldItem& item)
{
    PostingOutcome out;
    out.ok = true;
    out.line = line;
    out.orderAmount = Money::dollars(amountCents);
    out.itemKey = item.key;
    out.itemAfter = item.after;
    out.itemCreated = item.created;
    return out;
}

QString withTakeBack(QString failure, const QString& takeBack)
{
    if (!takeBack.isEmpty())
        failure += QStringLiteral("\nThe change could not be taken back: ") + takeBack;
    return failure;
}

} // namespace

OrderPosting::OrderPosting(const OrderContext& ctx) : ctx_(ctx), t_(std::make_unique<Tables>(ctx.dataFolder, ctx.coyCode)) {}

OrderPosting::~OrderPosting() = default;

void OrderPosting::setLockWait(int milliseconds)
{
    t_->lockWait = milliseconds;
}

PostingOutcome OrderPosting::saveLine(const LineSave& s)
{
    PostingOutcome out;
    Tables& T = *t_;
    HeldItem item;
    HeldItem firstItem;   // the item an edited line named before, when it names another now
    OrderLine old;
    uint32_t lineRecNo = 0;
    bool linePosted = false;
    try {
        // 1. The order, its guards and value from a fresh read.
        const SupplierOrder order = T.lockOrder(ctx_.ordCoyNo);
        if (s.newLine && order.closed())
            throw OrderRefusal(QStringLiteral("Cannot add to order.  It has been closed."));
        if (s.newLine && order.placed())
            throw OrderRefusal(QStringLiteral("Cannot add to order.  It has been placed."));

        // 2. The line.
        if (!s.newLine)
            old = T.lockLine(s.lineRecNo, ctx_.ordCoyNo);
        const LineEntry entry{.newLine = s.newLine,
                              .ordered = s.ordered,
                              .provided = s.provided,
                              .oldOrdered = s.newLine ? 0.0 : old.lineUnits,
                              .oldProvided = s.newLine ? 0.0 : old.ordProv,
                              .zeroNegative = s.zeroNegative};

        // 3. The item the look-up found, locked and read again.  An edited
        // line changed to another item first takes its share off the item
        // it named, on that item's own fresh read.  A line whose stored
        // code names no item (its item deleted, or the bar code or
        // supplier's code it was keyed by changed) or several holds its
        // share where only the person can tell: on the item found now, or
        // on no item.
        Table& it = T.items();
        bool moved = false;
        QString formerUid;   // the row the line was saved against, among others of its key
        if (!s.newLine) {
            const ItemOfLine former = T.itemOfLine(old);
            formerUid = former.uid;
            const std::optional<stock::StockItem>& first = former.item;
            if (first)
                moved = first->matCodeCoy != s.itemKey;
            else if (former.gone)
                moved = true;   // its item was deleted: it held nothing of another item's
            else if (s.formerItem == LineSave::FormerItem::TheFoundItem && !s.itemKey.isEmpty())
                moved = false;
            else if (s.formerItem == LineSave::FormerItem::Gone && !former.ambiguous())
                moved = true;
            else
                throw OrderRefusal(former.ambiguous() ? lineItemsNamed(old.stockNo, former.named)
                                                      : lineItemMissing(old.stockNo));
            if (moved && first) {
                T.lockItem(firstItem, first->matCodeCoy, former.uid);
                firstItem.after = afterLineDeleted(firstItem.before, old.lineUnits, old.ordProv);
                writeStock(it, firstItem.after);
                it.post();
                firstItem.posted = true;
            }
        }
        const auto stockAfter = [&](const ItemStock& before) {
            return moved ? afterLineMovedIn(before, entry, old.ordProv) : afterLineSaved(before, entry);
        };
        const auto changeHeldItem = [&] {
            item.after = stockAfter(item.before);
            writeStock(it, item.after);
            if (s.replacePrices) {
                item.pricesChanged = true;
                it.field(kBuy).setFloat(s.buyPrice);
                // The retail price only as the person typed it in this save.
                if (s.retailTyped && s.retail > 0)
                    it.field(kRetail).setFloat(s.retail);
            }
        };
        if (!s.itemKey.isEmpty()) {
            // A line kept on its item writes the row it was saved against.
            T.lockItem(item, s.itemKey, moved ? QString() : formerUid);
            changeHeldItem();
        }

        // 4. Line, item, order.
        OrderLine line = s.newLine ? OrderLine{} : old;
        line.coyCode = ctx_.coyCode;
        line.suppCode = ctx_.suppCode;
        line.ordNoCoy = order.ordCoyNo;
        line.ordNum = order.orderNo;
        line.stockNo = s.stockNo;
        line.lineDesc = s.lineDesc;
        line.lineUnits = s.ordered;
        line.unitChar = s.unitChar;
        line.lineAmt = Money::dollars(s.lineAmtCents);
        line.ordProv = (s.newLine ? 0.0 : old.ordProv) + s.provided;
        line.netAmt = s.netAmt;
        line.lineItem = kLineScreenLine;
        // The line keeps the identity of the item it is saved against; a new
        // item's is minted here and written with the row below.
        const QString newUid = s.itemKey.isEmpty() ? newItemUid() : QString();
        line.itemUid = s.itemKey.isEmpty() ? newUid : item.uid;
        line.itemKey = s.itemKey.isEmpty() ? s.newCode + QLatin1Char('-') + QString::number(ctx_.coyCode) : item.key;
        Table& l = T.lines();
        if (s.newLine)
            l.append();
        writeOrderLine(l, line);
        l.post();
        linePosted = true;
        lineRecNo = l.recNo();
        line.recNo = lineRecNo;

        if (!s.itemKey.isEmpty()) {
            it.post();
            item.posted = true;
        } else {
            const QString key = s.newCode + QLatin1Char('-') + QString::number(ctx_.coyCode);
            it.append();
            it.field("MATCODE").setString(s.newCode);
            it.field("MATDESC").setString(s.lineDesc);
            it.field("COYCODE").setInteger(ctx_.coyCode);
            it.field("MATCODECOY").setString(key);
            it.field("MATACTIVE").setInteger(1);
            if (!s.busCode.trimmed().isEmpty())
                it.field("BUSCODE").setString(s.busCode.trimmed());
            it.field("SUPPCODE").setString(ctx_.suppCode);
            it.field("STOCKCODE").setString(s.newCode + QLatin1Char('-') + ctx_.suppCode);
            it.field(kRetail).setFloat(s.retail);
            it.field("BARCODE").setString(s.typedCode);
            it.field("MATNUM").setFloat(0);
            it.field(kBuy).setFloat(s.plainBuy);
            it.field("UNITS").setString(QStringLiteral("EA"));
            it.field("AUTOLOAD").setInteger(1);
            it.field("HASITEMS").setInteger(0);
            it.field("LINENO").setFloat(4);
            if (const int uid = it.fieldIndex(kItemUidColumn); uid >= 0)
                it.field(uid).setString(newUid);
            item.after = moved ? stockAfter(ItemStock{}) : newItemFromLine(s.ordered, s.provided);
            writeStock(it, item.after);
            if (it.postIfAbsent({QStringLiteral("MATCODECOY")}) == data::KeyedAppend::Added) {
                item = HeldItem{.held = true, .created = true, .posted = true, .key = key, .recNo = it.recNo(),
                                .before = {}, .after = item.after};
                item.uid = newUid;
            } else {
                // Another lane (or an item whose code differs only in case
                // from what was typed) holds the key: that item receives,
                // and the line keeps its identity.
                T.lockItem(item, key);
                changeHeldItem();
                it.post();
                item.posted = true;
                line.itemUid = item.uid;
                line.itemKey = item.key;
                l.goTo(lineRecNo);
                l.editRow([&](Table& r) { writeOrderLine(r, line); });
            }
        }

        const qint64 amount = Money::cents(order.ordAmount) - Money::cents(old.lineAmt) + s.lineAmtCents;
        T.postOrderValue(amount);
        return completedStep(line, amount, item);
    } catch (const std::exception& e) {
        T.cancelAll();
        QString takeBack = T.takeBackItem(item);
        if (const QString firstBack = T.takeBackItem(firstItem); !firstBack.isEmpty())
            takeBack += QLatin1Char('\n') + firstBack;
        if (linePosted) {
            const QString lineBack = T.takeBackLine(s.newLine, lineRecNo, old);
            takeBack = takeBack.isEmpty() ? lineBack : takeBack + QLatin1Char('\n') + lineBack;
        }
        out.failure = withTakeBack(failureText(e), takeBack.trimmed());
        return out;
    }
}

namespace {

// One line deleted with the reversal of its stock effect, in one unit:
// order locked, line locked, item moved, line deleted, ORDAMOUNT reduced.
// With orderHeld the caller holds the order row locked (T.orders() in
// edit): ORDAMOUNT is reduced in that row and written with it, and a failure
// leaves the row as the caller holds it.
PostingOutcome removeOrderLine(OrderPosting::Tables& T, const OrderContext& ctx, uint32_t lineRecNo,
                               bool placedGuard, bool orderHeld = false)
{
    PostingOutcome out;
    HeldItem item;
    bool lineDeleted = false;
    try {
        const SupplierOrder order = orderHeld ? readSupplierOrder(T.orders()) : T.lockOrder(ctx.ordCoyNo);
        const OrderLine line = T.lockLine(lineRecNo, ctx.ordCoyNo);
        if (placedGuard && order.placed())
            throw OrderRefusal(QStringLiteral("Cannot delete line.  Order has been placed."));
        Table& it = T.items();
        // A line whose item cannot be told is kept: deleting it would
        // leave its number on order on an item no order holds.  A line
        // whose item was deleted goes alone: what it put on order went
        // with that item.
        const ItemOfLine found = T.itemOfLine(line);
        if (!found.gone) {
            T.lockItemOfLine(item, line);
            item.after = afterLineDeleted(item.before, line.lineUnits, line.ordProv);
            writeStock(it, item.after);
            it.post();
            item.posted = true;
        }
        // Deleted under the lock its read was made under.
        Table& l = T.lines();
        l.deleteRecord();
        lineDeleted = true;
        const qint64 amount = Money::cents(order.ordAmount) - Money::cents(line.lineAmt);
        if (orderHeld)
            T.orders().field(kOrderAmount).setFloat(Money::dollars(amount));
        else
            T.postOrderValue(amount);
        return completedStep(line, amount, item);
    } catch (const std::exception& e) {
        if (orderHeld) {
            cancelPending(T.lines());
            cancelPending(T.items());
        } else {
            T.cancelAll();
        }
        QString takeBack = T.takeBackItem(item);
        if (lineDeleted) {
            try {
                T.lines().goTo(lineRecNo);
                T.lines().recall();
            } catch (const std::exception& r) {
                takeBack += QLatin1Char('\n') + failureText(r);
            }
        }
        out.failure = withTakeBack(failureText(e), takeBack.trimmed());
        return out;
    }
}

} // namespace

PostingOutcome OrderPosting::deleteLine(uint32_t lineRecNo)
{
    return removeOrderLine(*t_, ctx_, lineRecNo, true);
}

PostingOutcome OrderPosting::deleteOrder()
{
    PostingOutcome out;
    try {
        // The order row stays locked from before the first line to its own
        // delete: a line is saved only under that lock (saveLine), so no
        // lane adds a line to an order being deleted, and a line added just
        // before the lock was had is read with the others below.
        Table& o = t_->orders();
        const bool held = o.seek({ctx_.ordCoyNo});
        if (held)
            o.edit();
        const SupplierOrders orders(ctx_.dataFolder, ctx_.coyCode);
        // A placed order is deleted with its lines: the line guard does not
        // hold here.
        for (const OrderLine& line : orders.lines(ctx_.ordCoyNo)) {
            PostingOutcome r = removeOrderLine(*t_, ctx_, line.recNo, false, held);
            if (!r.ok) {
                // The lines deleted so far are off ORDAMOUNT.
                if (held)
                    o.post();
                return r;
            }
        }
        if (held) {
            o.deleteRecord();
            cancelPending(o);
        }
        out.ok = true;
        return out;
    } catch (const std::exception& e) {
        t_->cancelAll();
        out.failure = failureText(e);
        return out;
    }
}

FulfilmentOutcome OrderPosting::fulfilOrder()
{
    FulfilmentOutcome out;
    Tables& T = *t_;
    std::vector<OrderLine> lines;
    try {
        const SupplierOrders orders(ctx_.dataFolder, ctx_.coyCode);
        const std::optional<SupplierOrder> order = orders.order(ctx_.ordCoyNo);
        if (!order)
            throw data::DataError("The order " + ctx_.ordCoyNo.toStdString() + " is no longer in the order table.");
        if (order->closed())
            throw OrderRefusal(QStringLiteral("Cannot edit order, it has been closed."));
        lines = orders.lines(ctx_.ordCoyNo);
    } catch (const std::exception& e) {
        out.failure = failureText(e);
        return out;
    }

    // Each line once, from the first; a line already received in full is
    // passed over, so a run repeated after a failure counts nothing twice.
    for (const OrderLine& listed : lines) {
        HeldItem item;
        bool linePosted = false;
        OrderLine line;
        try {
            T.lines().goTo(listed.recNo);
            if (T.lines().isDeleted())
                continue;   // deleted by another lane since the list was read
            line = T.lockLine(listed.recNo, ctx_.ordCoyNo);
            if (line.lineUnits - line.ordProv <= 0) {
                T.lines().cancel();
                continue;
            }
            T.lockItemOfLine(item, line);
            item.after = afterLineFulfilled(item.before, line.lineUnits, line.ordProv);
            writeStock(T.items(), item.after);
            T.keepItemOnLine(line, item);
            T.lines().field(kProvided).setFloat(line.lineUnits);
            T.lines().post();
            linePosted = true;
            T.items().post();
            item.posted = true;
            ++out.linesReceived;
        } catch (const std::exception& e) {
            T.cancelAll();
            QString takeBack = T.takeBackItem(item);
            if (linePosted)
                takeBack += QLatin1Char('\n') + T.takeBackLine(false, listed.recNo, line);
            out.failure = withTakeBack(QStringLiteral("Line %1: ").arg(listed.stockNo) + failureText(e),
                                       takeBack.trimmed());
            return out;
        }
    }

    try {
        SupplierOrder order = T.lockOrder(ctx_.ordCoyNo);
        Table& o = T.orders();
        if (!order.placed())
            o.field("SENT").setInteger(1);
        o.field("STATUS").setInteger(1);
        o.post();
        out.ok = true;
    } catch (const std::exception& e) {
        T.cancelAll();
        out.failure = failureText(e);
    }
    return out;
}

PostingOutcome OrderPosting::setProvided(uint32_t lineRecNo, double provided)
{
    PostingOutcome out;
    Tables& T = *t_;
    HeldItem item;
    bool linePosted = false;
    OrderLine line;
    try {
        line = T.lockLine(lineRecNo, ctx_.ordCoyNo);
        const double previous = line.ordProv;
        OrderLine written = line;
        written.ordProv = provided;
        if (provided == previous) {
            T.lines().cancel();
            out.ok = true;
            out.line = written;
            return out;
        }
        T.lockItemOfLine(item, line);
        item.after = afterProvidedChanged(item.before, line.lineUnits, provided, previous);
        writeStock(T.items(), item.after);
        T.keepItemOnLine(written, item);
        T.lines().field(kProvided).setFloat(provided);
        T.lines().post();
        linePosted = true;
        if (item.held) {
            T.items().post();
            item.posted = true;
        }
        out.ok = true;
        out.line = written;
        out.itemKey = item.key;
        out.itemAfter = item.after;
        return out;
    } catch (const std::exception& e) {
        T.cancelAll();
        QString takeBack = T.takeBackItem(item);
        if (linePosted)
            takeBack += QLatin1Char('\n') + T.takeBackLine(false, lineRecNo, line);
        out.failure = withTakeBack(failureText(e), takeBack.trimmed());
        return out;
    }
}

PostingOutcome OrderPosting::receiveAll(uint32_t lineRecNo)
{
    std::optional<double> ordered;
    try {
        Table& l = t_->lines();
        l.refresh();
        l.goTo(lineRecNo);
        ordered = readOrderLine(l).lineUnits;
    } catch (const std::exception& e) {
        PostingOutcome out;
        out.failure = failureText(e);
        return out;
    }
    return setProvided(lineRecNo, *ordered);
}

PostingOutcome OrderPosting::saveBatch(uint32_t lineRecNo, const QString& batchId, const QDate& manDate,
                                       const QDate& expDate)
{
    PostingOutcome out;
    try {
        OrderLine line = t_->lockLine(lineRecNo, ctx_.ordCoyNo);
        line.batchId = batchId;
        line.manDate = manDate;
        line.expDate = expDate;
        Table& l = t_->lines();
        l.field("BATCHID").setString(batchId);
        l.field("MANDATE").setDate(manDate);
        l.field("EXPDATE").setDate(expDate);
        l.post();
        out.ok = true;
        out.line = line;
    } catch (const std::exception& e) {
        t_->cancelAll();
        out.failure = failureText(e);
    }
    return out;
}

PostingOutcome OrderPosting::saveHeader(const OrderHeaderEntry& e, bool adding, SupplierOrder* saved)
{
    PostingOutcome out;
    Tables& T = *t_;
    try {
        Table& o = T.orders();
        SupplierOrder order;
        if (adding) {
            if (!orderNumberFits(e.orderNo, ctx_.coyCode))
                throw data::DataError("The order number \"" + e.orderNo.toStdString()
                                      + "\" does not fit the order tables.");
            order.orderNo = e.orderNo;
            order.sent = 0;
        } else {
            order = T.lockOrder(ctx_.ordCoyNo);
            if (order.closed())
                throw OrderRefusal(QStringLiteral("Cannot edit order, it has been closed."));
        }
        order.cliCode.clear();
        order.clientCoy.clear();
        order.coyCode = QString::number(ctx_.coyCode);
        order.desc = e.desc;
        order.suppCode = e.suppCode.trimmed();
        order.ordCoyNo = orderKey(order.orderNo, ctx_.coyCode);
        order.ordSupNo = orderSupplierKey(order.orderNo, order.suppCode);
        order.ordDate = e.ordDate;
        order.sent = e.placed ? 1 : 0;
        order.status = e.closed ? 1 : 0;
        if (adding) {
            order = SupplierOrders(ctx_.dataFolder, ctx_.coyCode).appendOrder(order);
        } else {
            writeSupplierOrder(o, order);
            o.post();
            order.recNo = o.recNo();
        }
        if (saved)
            *saved = order;
        out.ok = true;
    } catch (const std::exception& ex) {
        T.cancelAll();
        out.failure = failureText(ex);
    }
    return out;
}

} // namespace brindle::purchasing
