/*
 * Keeps requisition headers and their lines in two tables, and moves NOITEMS in the stock item
 * table when a header draws down. The save and delete methods report through an outcome: a failed
 * step drops its open edits and the exception's text becomes the failure. Locks are taken in one
 * order, header, then line, then items, and the header's lock keeps its draw-down fixed while a
 * line changes. The REQNOCOY key, built from number and company, ties a line to its header.
 * Writers open tables through Tables, which carries their shared lock wait; the plain readers open
 * their own.
 */
#include "purchasing/Requisitions.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "purchasing/RecordColumns.h"
#include "purchasing/StockControl.h"
#include "stock/StockRecords.h"
#include "stock/StockValues.h"

#include <algorithm>
#include <utility>

namespace brindle::purchasing {

using data::Table;

namespace {

// One list serves both directions: readRow takes it to fill a struct and ColumnWriter to write one
// back, so a column added here is both read and written. DRAWDOWN is left out because it is a
// number in the table and a bool in the struct; readRequisition and saveHeader convert it
// themselves.
const auto requisitionColumns = [](auto& r, auto&& v) {
    v("COYCODE", r.coyCode);
    v("REQNO", r.reqNo);
    v("REQNOCOY", r.reqNoCoy);
    v("WHOFOR", r.whoFor);
    v("REASON", r.reason);
    v("REQDATE", r.reqDate);
};

const auto requisitionLineColumns = [](auto& l, auto&& v) {
    v("COYCODE", l.coyCode);
    v("REQNOCOY", l.reqNoCoy);
    v("REQNO", l.reqNo);
    v("MATCODE", l.matCode);
    v("QUANTITY", l.quantity);
};

const QString kReqOnHand = QStringLiteral("NOITEMS");

QString reqFailureText(const std::exception& e)
{
    return QString::fromStdString(e.what());
}

// Does nothing on a table that is closed or has no edit or append under way, so error paths can
// call it without knowing how far the step got.
void reqCancelPending(Table& t)
{
    if (t.isOpen() && t.state() != data::TableState::Browse && t.state() != data::TableState::Inactive)
        t.cancel();
}

// An item row held for one step and the change of NOITEMS it takes.
struct ReqHeldItem {
    // Each held item has a Table of its own, because a line that changes item needs two rows of
    // the same file locked at once.
    std::unique_ptr<Table> t;
    QString key;
    // Signed, as added to NOITEMS: -5 when a line draws 5, +5 when it gives them back.
    double delta = 0;
    // Set only after post has returned. It decides whether reqTakeBackItem has a change to reverse
    // or merely an edit to cancel.
    bool posted = false;
};

// Moves a posted item's NOITEMS back on a fresh read; why not, or empty.
QString reqTakeBackItem(ReqHeldItem& item)
{
    reqCancelPending(*item.t);
    if (!item.posted)
        return {};
    try {
        item.t->edit();
        // Takes the delta off the present value instead of restoring a remembered one, so a change
        // made in between survives. With 10 on hand and delta -5 the row was posted as 5; if a
        // sale has since made it 4, this writes 9.
        item.t->field(kReqOnHand).setFloat(item.t->field(kReqOnHand).asFloat() - item.delta);
        item.t->post();
        item.posted = false;
        return {};
    } catch (const std::exception& r) {
        // The reason is returned, not thrown, because the caller is already handling a failure and
        // still has other writes to take back.
        reqCancelPending(*item.t);
        return reqFailureText(r);
    }
}

} // namespace

QString requisitionNumberText(double counter)
{
    // The cast drops decimals and keeps large counters in plain digits; formatting the double
    // directly would turn 1234567 into 1.23457e+06.
    return QStringLiteral("REQ-") + QString::number(qint64(counter));
}

QString requisitionKey(const QString& reqNo, int coyCode)
{
    // Headers and lines both get their key from here, so the trimming must stay the same for both:
    // " REQ-12 " and company 1 give "REQ-12-1".
    return reqNo.trimmed() + QLatin1Char('-') + QString::number(coyCode);
}

Requisition readRequisition(const Table& t)
{
    Requisition r = detail::readRow<Requisition>(t, requisitionColumns);
    // Only the value 1 counts as ticked; any other number reads as false.
    r.drawDown = t.field(QStringLiteral("DRAWDOWN")).asInteger() == 1;
    return r;
}

RequisitionLine readRequisitionLine(const Table& t)
{
    return detail::readRow<RequisitionLine>(t, requisitionLineColumns);
}

struct Requisitions::Tables {
    // A negative value means not set, and open then leaves the table's own wait alone. Zero is a
    // real setting and is passed on.
    int lockWait = -1;
    std::unique_ptr<Table> open(const QString& folder, const QString& name, const QString& tag = {})
    {
        auto t = std::make_unique<Table>();
        t->open(folder, name);
        if (!tag.isEmpty())
            t->setOrder(tag);
        if (lockWait >= 0)
            t->setLockWait(lockWait);
        return t;
    }
};

Requisitions::Requisitions(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), t_(std::make_unique<Tables>())
{
}

// Defined here, where Tables is complete, since the header only declares it and unique_ptr needs
// the full type to delete it.
Requisitions::~Requisitions() = default;

void Requisitions::setLockWait(int milliseconds)
{
    t_->lockWait = milliseconds;
}

QString Requisitions::takeNumber()
{
    // A number another program's requisition holds already is passed over.
    Table headers;
    headers.open(dataFolder_, kRequisitionTable);
    // The callback answers true when a number is free, that is, when no header has its key. The
    // check uses the full key, so the same number under another company does not count as taken.
    return requisitionNumberText(StockControlRecords(dataFolder_, coyCode_).takeFreeOrderNumber([&](double number) {
        return !headers.locate({QStringLiteral("REQNOCOY")}, {requisitionKey(requisitionNumberText(number), coyCode_)});
    }));
}

std::vector<Requisition> Requisitions::all() const
{
    std::vector<Requisition> out;
    Table t;
    t.open(dataFolder_, kRequisitionTable);
    for (t.first(); !t.eof(); t.next())
        if (t.field(QStringLiteral("COYCODE")).asInteger() == coyCode_)
            out.push_back(readRequisition(t));
    return out;
}

std::optional<Requisition> Requisitions::find(const QString& reqNo) const
{
    // Reads the company's whole list and returns the first match. Only the number asked for is
    // trimmed, and letter case matters.
    for (const Requisition& r : all())
        if (r.reqNo == reqNo.trimmed())
            return r;
    return std::nullopt;
}

std::vector<Requisition> Requisitions::search(const QString& whoFor) const
{
    std::vector<Requisition> out = all();
    const QString text = whoFor.trimmed();
    if (text.isEmpty()) {
        // The stable sort leaves requisitions of the same date in file order.
        std::stable_sort(out.begin(), out.end(),
                         [](const Requisition& a, const Requisition& b) { return a.reqDate < b.reqDate; });
        return out;
    }
    std::erase_if(out, [&](const Requisition& r) { return !r.whoFor.contains(text, Qt::CaseInsensitive); });
    return out;
}

std::vector<RequisitionLine> Requisitions::lines(const QString& reqNo) const
{
    std::vector<RequisitionLine> out;
    Table t;
    t.open(dataFolder_, kRequisitionLineTable);
    t.forEachEqual(QStringLiteral("REQNOCOY"), requisitionKey(reqNo, coyCode_),
                   [&](const Table& row) { out.push_back(readRequisitionLine(row)); });
    return out;
}

RequisitionOutcome Requisitions::saveHeader(const Requisition& entry, bool adding)
{
    RequisitionOutcome out;
    try {
        auto h = t_->open(dataFolder_, kRequisitionTable, QStringLiteral("REQNOCOY"));
        Requisition r = entry;
        // Company, number and key are set here whatever the entry carries, so a header cannot be
        // saved under another company or with a key that disagrees with its number.
        r.coyCode = coyCode_;
        r.reqNo = entry.reqNo.trimmed();
        r.reqNoCoy = requisitionKey(r.reqNo, coyCode_);
        if (r.reqNo.isEmpty())
            throw data::DataError("The requisition has no number.");
        const auto fill = [&](Table& t) {
            requisitionColumns(r, detail::ColumnWriter{t});
            t.field(QStringLiteral("DRAWDOWN")).setInteger(r.drawDown ? 1 : 0);
        };
        if (adding) {
            h->append();
            // The inner handler drops the half-filled row and rethrows; the outer one then turns
            // the exception into the outcome's failure.
            try {
                fill(*h);
                // The duplicate check belongs to the post itself, so a header with the same key is
                // found at the moment of writing and not by an earlier lookup that could be out of
                // date.
                if (h->postIfAbsent({QStringLiteral("REQNOCOY")}) == data::KeyedAppend::Found)
                    throw data::DataError("The requisition " + r.reqNo.toStdString() + " is already there.");
            } catch (...) {
                reqCancelPending(*h);
                throw;
            }
        } else {
            if (!h->seek({r.reqNoCoy}))
                throw data::DataError("The requisition " + r.reqNo.toStdString() + " is no longer there.");
            h->edit();
            try {
                // Compared with the row as read after edit, not with what the caller last saw. The
                // lines are looked up only if the draw-down really differs, so changing the reason
                // or date is allowed with lines present.
                const Requisition fresh = readRequisition(*h);
                if (fresh.drawDown != r.drawDown && !lines(r.reqNo).empty()) {
                    h->cancel();
                    out.failure = RequisitionText::DrawDownLocked;
                    return out;
                }
                fill(*h);
                h->post();
            } catch (...) {
                reqCancelPending(*h);
                throw;
            }
        }
        out.ok = true;
        out.header = readRequisition(*h);
    } catch (const std::exception& e) {
        out.failure = reqFailureText(e);
    }
    return out;
}

RequisitionOutcome Requisitions::saveLine(const QString& reqNo, std::optional<uint32_t> lineRecNo,
                                          const QString& matCode, double quantity)
{
    RequisitionOutcome out;
    const QString key = requisitionKey(reqNo, coyCode_);
    // These stand outside the try so that the handler can still reach the open tables and knows
    // which of the writes were made.
    std::unique_ptr<Table> h;
    std::unique_ptr<Table> l;
    std::vector<ReqHeldItem> held;
    bool linePosted = false;
    RequisitionLine old;
    uint32_t lineAt = 0;
    try {
        // The header is held for the step, so its draw-down cannot be
        // switched under a line being written.
        h = t_->open(dataFolder_, kRequisitionTable, QStringLiteral("REQNOCOY"));
        if (!h->seek({key}))
            throw data::DataError("The requisition " + reqNo.toStdString() + " is no longer there.");
        h->edit();
        const Requisition header = readRequisition(*h);

        auto items = t_->open(dataFolder_, stock::kItemTable, QStringLiteral("MATCODECOY"));
        // The item on the line must exist even if the requisition does not draw down, so this
        // check comes before the line is touched.
        const QString code = matCode.trimmed();
        if (code.isEmpty() || !items->seek({stock::matCodeCoy(code, coyCode_)}))
            throw data::DataError(RequisitionText::ItemNotFound.toStdString());

        l = t_->open(dataFolder_, kRequisitionLineTable);
        if (lineRecNo) {
            l->refresh();
            // Record numbers start at 1, so 0 and anything past the count are refused before goTo.
            if (*lineRecNo == 0 || *lineRecNo > l->recordCount())
                throw data::DataError("The requisition line is no longer there.");
            l->goTo(*lineRecNo);
            if (l->isDeleted())
                throw data::DataError("The requisition line is no longer there.");
            l->edit();
            // Read after edit, so the former item and quantity are those under the lock. They set
            // the stock change and are also what the handler writes back if a later step fails.
            old = readRequisitionLine(*l);
            // A record number alone does not prove which requisition the row belongs to; the key
            // does.
            if (old.reqNoCoy != key)
                throw data::DataError("The line is no longer a line of requisition " + reqNo.toStdString() + ".");
        } else {
            l->append();
        }

        // What the step does to stock: the former item gets its quantity
        // back, the item now on the line gives up the new quantity.
        std::vector<std::pair<QString, double>> moves;
        // Quantity 5 changed to 3 on the same item gives one move of +2. APPLE 5 changed to PEAR 3
        // gives two, APPLE +5 and PEAR -3. A new line gives one move of minus its quantity.
        if (header.drawDown) {
            if (lineRecNo && old.matCode == code) {
                moves.emplace_back(code, old.quantity - quantity);
            } else {
                if (lineRecNo && !old.matCode.isEmpty())
                    moves.emplace_back(old.matCode, old.quantity);
                moves.emplace_back(code, -quantity);
            }
        }
        // Items are locked in code order, so two saves that swap the same two items in opposite
        // directions both start with the same one and cannot each wait for the other.
        std::sort(moves.begin(), moves.end());
        for (const auto& [moveCode, delta] : moves) {
            // Saving a line with its item and quantity unchanged locks no item.
            if (delta == 0)
                continue;
            ReqHeldItem item;
            item.t = t_->open(dataFolder_, stock::kItemTable, QStringLiteral("MATCODECOY"));
            item.key = stock::matCodeCoy(moveCode, coyCode_);
            item.delta = delta;
            if (!item.t->seek({item.key}))
                continue;   // a former item no longer there is left alone
            // All items are locked before the first write, so an item in use elsewhere fails the
            // step while there is still nothing to take back.
            item.t->edit();
            held.push_back(std::move(item));
        }

        RequisitionLine line;
        line.coyCode = coyCode_;
        line.reqNo = header.reqNo;
        line.reqNoCoy = key;
        line.matCode = code;
        line.quantity = quantity;
        requisitionLineColumns(line, detail::ColumnWriter{*l});
        l->post();
        linePosted = true;
        // A new line's record number is taken once it is posted; the handler needs it to find the
        // row again.
        lineAt = l->recNo();
        for (ReqHeldItem& item : held) {
            item.t->field(kReqOnHand).setFloat(item.t->field(kReqOnHand).asFloat() + item.delta);
            item.t->post();
            // Marked one by one: if the second item's post fails, the first is reversed and the
            // second only cancelled.
            item.posted = true;
        }
        // The header was put in edit only for its lock, so it is cancelled and not posted.
        h->cancel();
        out.ok = true;
        out.line = readRequisitionLine(*l);
        out.line.recNo = lineAt;
        return out;
    } catch (const std::exception& e) {
        QString takeBack;
        // Undoing goes on past a failure: each reason is added to the text and the remaining items
        // and the line are still tried.
        for (ReqHeldItem& item : held)
            if (const QString why = reqTakeBackItem(item); !why.isEmpty())
                takeBack += QLatin1Char('\n') + why;
        if (l) {
            reqCancelPending(*l);
            if (linePosted) {
                try {
                    l->goTo(lineAt);
                    // An edited line gets its former values back; a line that was added is
                    // deleted.
                    if (lineRecNo) {
                        l->edit();
                        requisitionLineColumns(old, detail::ColumnWriter{*l});
                        l->post();
                    } else {
                        l->deleteRecord();
                    }
                } catch (const std::exception& r) {
                    reqCancelPending(*l);
                    takeBack += QLatin1Char('\n') + reqFailureText(r);
                }
            }
        }
        // Released last, so the draw-down stays fixed until the items and the line have been put
        // back.
        if (h)
            reqCancelPending(*h);
        out.failure = reqFailureText(e);
        if (!takeBack.isEmpty())
            out.failure += QStringLiteral("\nThe change could not be taken back:") + takeBack;
        return out;
    }
}

RequisitionOutcome Requisitions::deleteLine(uint32_t lineRecNo)
{
    return deleteLineOf(lineRecNo, nullptr);
}

RequisitionOutcome Requisitions::deleteLineOf(uint32_t lineRecNo, const Requisition* heldHeader)
{
    RequisitionOutcome out;
    std::unique_ptr<Table> h;
    std::unique_ptr<Table> l;
    ReqHeldItem item;
    bool deleted = false;
    try {
        l = t_->open(dataFolder_, kRequisitionLineTable);
        l->refresh();
        if (lineRecNo == 0 || lineRecNo > l->recordCount())
            throw data::DataError(RequisitionText::NothingToDelete.toStdString());
        l->goTo(lineRecNo);
        if (l->isDeleted())
            throw data::DataError(RequisitionText::NothingToDelete.toStdString());
        // This first read only supplies the key needed to find the header. The values acted on are
        // read again below, once the line is in edit.
        const RequisitionLine peek = readRequisitionLine(*l);
        // Refuses a line of another company and, under a held header, a line that belongs to a
        // different requisition.
        if (peek.coyCode != coyCode_ || (heldHeader && peek.reqNoCoy != heldHeader->reqNoCoy))
            throw data::DataError(RequisitionText::NothingToDelete.toStdString());

        // The header is locked for the step (the caller's lock when it
        // holds it already).
        bool drawDown = false;
        if (heldHeader) {
            drawDown = heldHeader->drawDown;
        } else {
            h = t_->open(dataFolder_, kRequisitionTable, QStringLiteral("REQNOCOY"));
            // If no header has the line's key, drawDown stays false and the line is deleted
            // without moving stock.
            if (h->seek({peek.reqNoCoy})) {
                h->edit();
                drawDown = readRequisition(*h).drawDown;
            }
        }
        l->edit();
        const RequisitionLine line = readRequisitionLine(*l);
        if (drawDown && line.quantity != 0) {
            item.t = t_->open(dataFolder_, stock::kItemTable, QStringLiteral("MATCODECOY"));
            item.key = stock::matCodeCoy(line.matCode, coyCode_);
            item.delta = line.quantity;
            // An item no longer in the table does not stop the delete; the line goes and no stock
            // is moved.
            if (item.t->seek({item.key})) {
                item.t->edit();
                item.t->field(kReqOnHand).setFloat(item.t->field(kReqOnHand).asFloat() + item.delta);
                item.t->post();
                item.posted = true;
            }
        }
        // Deleted under the lock its read was made under.
        l->deleteRecord();
        deleted = true;
        if (h)
            reqCancelPending(*h);
        out.ok = true;
        out.line = line;
        return out;
    } catch (const std::exception& e) {
        QString takeBack;
        if (l)
            reqCancelPending(*l);
        if (item.t) {
            // With posted cleared, reqTakeBackItem only cancels an open edit, so a failure after
            // the delete does not draw the stock again.
            if (deleted)
                item.posted = false;   // the line is gone: its give-back stays
            takeBack = reqTakeBackItem(item);
        }
        if (h)
            reqCancelPending(*h);
        out.failure = reqFailureText(e);
        if (!takeBack.isEmpty())
            out.failure += QStringLiteral("\nThe change could not be taken back: ") + takeBack;
        return out;
    }
}

RequisitionOutcome Requisitions::deleteRequisition(const QString& reqNo)
{
    RequisitionOutcome out;
    std::unique_ptr<Table> h;
    try {
        // The header stays locked from before the first line to its own
        // delete: a line is saved only under that lock (saveLine), so no
        // lane adds a line to a requisition being deleted, and a line added
        // just before the lock was had is read with the others below.
        h = t_->open(dataFolder_, kRequisitionTable, QStringLiteral("REQNOCOY"));
        if (!h->seek({requisitionKey(reqNo, coyCode_)})) {
            out.failure = RequisitionText::NotDeleted;
            return out;
        }
        h->edit();
        const Requisition header = readRequisition(*h);
        // The lines are collected into a vector before the first delete, so deleting rows does not
        // disturb the loop.
        for (const RequisitionLine& line : lines(reqNo)) {
            const RequisitionOutcome r = deleteLineOf(line.recNo, &header);
            // Lines deleted before the failure stay deleted, with their stock given back. If the
            // second of three fails, the first is gone while the other two and the header remain.
            if (!r.ok) {
                reqCancelPending(*h);
                out.failure = RequisitionText::DetailsNotDeleted + QLatin1Char('\n') + r.failure;
                return out;
            }
        }
        out.header = header;
        // The header goes last, because the lines need its draw-down and its lock until they are
        // all deleted.
        h->deleteRecord();
        reqCancelPending(*h);
        out.ok = true;
    } catch (const std::exception& e) {
        if (h)
            reqCancelPending(*h);
        out.failure = RequisitionText::NotDeleted + QLatin1Char('\n') + reqFailureText(e);
    }
    return out;
}

} // namespace brindle::purchasing
