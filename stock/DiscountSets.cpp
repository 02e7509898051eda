/*
 * Keeps a company's discount sets (a quantity and a price) and holds the price rows of the member
 * items in step with them. A set spans three tables: its own row, its member rows, and price rows
 * whose PRICE1, BREAK1 and MINSTOCK carry the set's price, quantity and bucket code. A change
 * checks its input, writes row by row while a SetUndoLog notes what was written, and finishes in
 * flushOrPutBack; a failure on the way puts the noted rows back. checkLink decides what may be
 * linked, and link runs it again before it writes. The beforeWrite_ and beforeFlush_ hooks run
 * inside the same try blocks, so an exception from one is handled like a table failure.
 */
#include "stock/DiscountSets.h"

#include "data/DataError.h"
#include "data/KeptTables.h"
#include "data/RowBatch.h"
#include "data/Table.h"
#include "stock/CodeRows.h"
#include "stock/StockCodes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace brindle::stock {

using data::Table;

namespace {

// The price row columns that saveSet overwrites. The list must match its write lambda: a column
// written there but not named here would keep its new value after a roll back.
const QStringList kSetPriceColumns = {QStringLiteral("RRP"), QStringLiteral("PRICE1"), QStringLiteral("BREAK1"),
                                      QStringLiteral("MINSTOCK"), QStringLiteral("AUTOORDER")};

// The rows one change wrote, put back in reverse order when a later step
// fails.
class SetUndoLog {
public:
    // Takes the folder and not open tables, because rollBack reaches each row again by table name
    // and record number.
    explicit SetUndoLog(QString folder) : folder_(std::move(folder)) {}

    // Call this after the append has succeeded; the record number is what rollBack deletes.
    void added(const QString& table, uint32_t recNo) { steps_.push_back({Kind::Added, table, recNo, {}}); }
    // The before values must be read ahead of the first setValue on the row, else the undo would
    // restore the new values.
    void edited(const QString& table, uint32_t recNo, std::vector<std::pair<QString, QVariant>> before)
    {
        steps_.push_back({Kind::Edited, table, recNo, std::move(before)});
    }
    void deleted(const QString& table, uint32_t recNo) { steps_.push_back({Kind::Deleted, table, recNo, {}}); }

    // Being noexcept, it must let nothing out, so each step has its own try and a step that fails
    // does not stop the earlier ones from being undone.
    void rollBack() noexcept
    {
        // Reverse order matters when one record is written twice. If PRICE1 goes from 5 to 4 and
        // then is written again as 4, the second step restores 4 and the first step, undone last,
        // restores 5.
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
            try {
                switch (it->kind) {
                case Kind::Added:
                    deleteRow(folder_, it->table, it->recNo);
                    break;
                case Kind::Edited:
                    updateRow(folder_, it->table, it->recNo, [&](Table& t) {
                        for (const auto& [column, value] : it->before)
                            t.field(column).setValue(value);
                    });
                    break;
                case Kind::Deleted: {
                    Table t;
                    t.open(folder_, it->table);
                    // The row is marked as deleted, so the table has to show deleted rows before
                    // goTo can stand on it; recall then brings it back under its old record
                    // number, with its values intact.
                    t.setShowDeleted(true);
                    t.goTo(it->recNo);
                    t.recall();
                    break;
                }
                }
            } catch (...) {
                // Nothing more can be done for this row; the others still go back.
            }
        }
        // An emptied log makes a second rollBack do nothing.
        steps_.clear();
    }

private:
    // Only Edited fills the before values of a Step; the other two kinds need just the table and
    // the record number.
    enum class Kind { Added, Edited, Deleted };
    struct Step {
        Kind kind;
        QString table;
        uint32_t recNo;
        std::vector<std::pair<QString, QVariant>> before;
    };
    QString folder_;
    std::vector<Step> steps_;
};

// Reads the row the table stands on, so position it first. The pairs keep the column name with the
// value, which is the form that SetUndoLog::edited takes.
std::vector<std::pair<QString, QVariant>> setColumnsOf(const Table& t, const QStringList& columns)
{
    std::vector<std::pair<QString, QVariant>> out;
    for (const QString& c : columns)
        out.emplace_back(c, t.field(c).value());
    return out;
}

// An empty result means the text is no number. checkValues refuses that case, which is why saveSet
// may dereference the result afterwards without a test.
std::optional<double> setBoxNumber(const QString& text)
{
    return componentNumber(text);
}

QString setFailure(const QString& message, const std::exception& e)
{
    return message + QStringLiteral("\n\n") + QString::fromUtf8(e.what());
}

// The company's price row of each of several codes, found through the
// PRODCODE tag and looked up together (0 where the company has no price
// row of the code).
std::vector<uint32_t> companyPriceRows(Table& prices, int coyCode, const QStringList& codes)
{
    const std::vector<std::optional<uint32_t>> rows = firstRowOfEachCode<uint32_t>(
        prices, QStringLiteral("PRODCODE"), coyCode, codes, [](const Table& r) { return r.recNo(); });
    std::vector<uint32_t> found;
    found.reserve(rows.size());
    // The order of the codes is kept, so entry i belongs to codes[i]; saveSet pairs the two lists
    // by index.
    for (const std::optional<uint32_t>& r : rows)
        found.push_back(r.value_or(0));
    return found;
}

// The company's price row of a code (0 when none).
uint32_t companyPriceRow(Table& prices, int coyCode, const QString& code)
{
    return companyPriceRows(prices, coyCode, {code}).front();
}

// The members' item codes, in their order.
QStringList codesOf(const std::vector<SetMemberRow>& members)
{
    // A code listed twice stays twice, because callers match the results to the members by
    // position.
    QStringList codes;
    codes.reserve(qsizetype(members.size()));
    for (const SetMemberRow& m : members)
        codes.push_back(m.matCode);
    return codes;
}

// A change is complete when its tables are flushed (the commit point: the
// set tables it wrote on the disk, synced side by side).  A disk that
// refuses the sync leaves the change unsure, so it is put back (those
// writes are then flushed by the next change) and reported: the screen
// never says "saved" of rows the disk did not take.  Empty when flushed,
// else the cause.
std::optional<QString> flushOrPutBack(const std::vector<Table*>& tables, SetUndoLog& undo,
                                      const std::function<void()>& beforeFlush)
{
    // The hook runs inside the try, so an exception from it counts as a refused flush and the rows
    // go back.
    try {
        if (beforeFlush)
            beforeFlush();
        Table::flushTogether(tables);
        return std::nullopt;
    } catch (const std::exception& e) {
        undo.rollBack();
        return QString::fromUtf8(e.what());
    }
}

// The same for tables not open here: each opened for its flush.
std::optional<QString> flushOrPutBack(const QString& folder, const QStringList& names, SetUndoLog& undo,
                                      const std::function<void()>& beforeFlush)
{
    std::vector<std::unique_ptr<Table>> tables;
    std::vector<Table*> open;
    // The tables sit behind unique_ptr so that their addresses stay put while the vector grows;
    // the raw pointers in open depend on that. A table that cannot be opened cannot be flushed
    // either, so the change is put back here too.
    try {
        for (const QString& name : names) {
            tables.push_back(std::make_unique<Table>());
            tables.back()->open(folder, name);
            open.push_back(tables.back().get());
        }
    } catch (const std::exception& e) {
        undo.rollBack();
        return QString::fromUtf8(e.what());
    }
    return flushOrPutBack(open, undo, beforeFlush);
}

} // namespace

// The parameter has been moved from after the first initialiser, so the later ones read the member
// dataFolder_. That member must therefore stay declared ahead of tables_ and records_ in the
// class.
DiscountSets::DiscountSets(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)),
      coyCode_(coyCode),
      tables_(std::make_unique<data::KeptTables>(dataFolder_)),
      records_(std::make_unique<StockRecords>(dataFolder_))
{
}

// Defined here because the unique_ptr members need the complete types of what they delete.
DiscountSets::~DiscountSets() = default;

// Walks the whole table in BUCKETCODE order and keeps the company's rows, so the result is sorted
// by bucket code.
std::vector<DiscountSetRow> DiscountSets::sets() const
{
    std::vector<DiscountSetRow> out;
    Table t;
    t.open(dataFolder_, kSetTable);
    t.setOrder(QStringLiteral("BUCKETCODE"));
    for (t.first(); !t.eof(); t.next()) {
        // The set table holds COYCODE as text (saveSet writes it with setString), so it is trimmed
        // and converted before the comparison: "1  " becomes 1. The member and price tables hold
        // it as an integer.
        if (t.field(QStringLiteral("COYCODE")).asString().trimmed().toInt() != coyCode_)
            continue;
        out.push_back({t.recNo(), int(t.field(QStringLiteral("BUCKETCODE")).asInteger()),
                       t.field(QStringLiteral("QUANTITY")).asFloat(), t.field(QStringLiteral("PRICE")).asFloat()});
    }
    return out;
}

// Finds the rows of one bucket code through the tag and leaves the description empty. The writing
// methods use this form, since they need just record numbers and codes; members adds the
// descriptions.
std::vector<SetMemberRow> DiscountSets::memberRows(int bucketCode) const
{
    std::vector<SetMemberRow> out;
    Table& t = tables_->get(kSetMemberTable, {}, data::KeptTables::Use::LookUp);
    t.forEachEqual(QStringLiteral("BUCKETCODE"), bucketCode, [&](const Table& r) {
        // This return skips one row; the walk goes on to the next.
        if (r.field(QStringLiteral("COYCODE")).asInteger() != coyCode_)
            return;
        out.push_back({r.recNo(), r.field(QStringLiteral("MATCODE")).asString().trimmed(), {}});
    });
    return out;
}

std::vector<SetMemberRow> DiscountSets::members(int bucketCode) const
{
    std::vector<SetMemberRow> out = memberRows(bucketCode);
    // One look-up for all codes, answered in their order. A member whose item is not found stays
    // in the list with an empty description.
    const std::vector<std::optional<StockItem>> items = records_->itemsByCode(coyCode_, codesOf(out));
    for (size_t i = 0; i < out.size(); ++i)
        if (items[i])
            out[i].description = items[i]->matDesc;
    return out;
}

// Tests the units first, then the price, and returns the first refusal. The number in a Refusal is
// the count of beeps, as link shows when it fills it from check.beeps.
std::optional<Refusal> DiscountSets::checkValues(const QString& units, const QString& price) const
{
    if (units.trimmed().isEmpty())
        return Refusal{2, SetText::NoUnitsEmpty};
    const std::optional<double> u = setBoxNumber(units);
    // Zero has its own message, so it is tested ahead of the general rule below, which would catch
    // it as well.
    if (u && *u == 0)
        return Refusal{2, SetText::NoUnitsZero};
    // Text that is no number, values under 1, fractions and values above 1e9 are refused. For 2.5,
    // floor gives 2, which differs, so it is refused; 12 passes.
    if (!u || *u < 1 || std::floor(*u) != *u || *u > 1e9)
        return Refusal{2, SetText::UnitsWhole};
    const std::optional<double> p = setBoxNumber(price);
    if (!p || *p <= 0)
        return Refusal{2, SetText::NoPrice};
    return std::nullopt;
}

// Without a bucket code it adds a set and is done. With one it updates the set row and then brings
// each member's price row to the new values: existing rows in batches first, missing ones one at a
// time after. One undo log spans both parts, so a failure among the prices also restores the set
// row.
SetWrite DiscountSets::saveSet(std::optional<int> bucketCode, const QString& units, const QString& price)
{
    SetWrite out;
    if (std::optional<Refusal> r = checkValues(units, price)) {
        out.refusal = r;
        return out;
    }
    const double quantity = *setBoxNumber(units);
    const double unitPrice = *setBoxNumber(price);
    SetUndoLog undo(dataFolder_);

    // The set row.
    Table* setTable = nullptr;
    try {
        if (!bucketCode) {
            Table sets;
            sets.open(dataFolder_, kSetTable);
            if (beforeWrite_)
                beforeWrite_(kSetTable);
            const uint32_t recNo = sets.appendRow([&](Table& t) {
                t.field(QStringLiteral("COYCODE")).setString(QString::number(coyCode_));
                t.field(QStringLiteral("QUANTITY")).setFloat(quantity);
                t.field(QStringLiteral("PRICE")).setFloat(unitPrice);
            });
            undo.added(kSetTable, recNo);
            // The append does not set BUCKETCODE, so the code the new row received is read back
            // from the row itself.
            sets.goTo(recNo);
            out.bucketCode = int(sets.field(QStringLiteral("BUCKETCODE")).asInteger());
            if (const std::optional<QString> cause = flushOrPutBack(dataFolder_, {kSetTable}, undo, beforeFlush_)) {
                out.failed = true;
                out.message = SetText::SaveFailed + QStringLiteral("\n\n") + *cause;
                // The new row has been taken out again, so its code must not reach the caller.
                out.bucketCode = 0;
            }
            return out;   // a new set has no members yet
        }
        Table& sets = tables_->get(kSetTable, QStringLiteral("BUCKETCODE"));
        setTable = &sets;
        // seek needs the BUCKETCODE order chosen just above. A code that belongs to another
        // company is reported as no set at all.
        if (!sets.seek({*bucketCode})
            || sets.field(QStringLiteral("COYCODE")).asString().trimmed().toInt() != coyCode_) {
            out.failed = true;
            out.message = SetText::NoSet;
            return out;
        }
        if (beforeWrite_)
            beforeWrite_(kSetTable);
        sets.edit();
        try {
            const auto before = setColumnsOf(sets, {QStringLiteral("QUANTITY"), QStringLiteral("PRICE")});
            sets.field(QStringLiteral("QUANTITY")).setFloat(quantity);
            sets.field(QStringLiteral("PRICE")).setFloat(unitPrice);
            sets.post();
            // Noted after post, because an edit that fails earlier is dropped by cancel and leaves
            // nothing to put back.
            undo.edited(kSetTable, sets.recNo(), before);
        } catch (...) {
            sets.cancel();
            throw;
        }
    } catch (const std::exception& e) {
        // For a new set this also removes the appended row when reading its code back fails.
        undo.rollBack();
        out.failed = true;
        out.message = setFailure(SetText::SaveFailed, e);
        return out;
    }
    out.bucketCode = *bucketCode;

    // The members' price rows.
    Table* priceTable = nullptr;
    try {
        Table& prices = tables_->get(kPriceTable, {}, data::KeptTables::Use::LookUp);
        priceTable = &prices;
        // Each member with its item's price and its price row, found first.
        struct MemberPrice {
            QString matCode;
            std::optional<double> rrp;
            uint32_t recNo = 0;
        };
        // codes, itemPrices and rows are parallel lists, joined by index into MemberPrice.
        // Everything is looked up before the first price row changes.
        const QStringList codes = codesOf(memberRows(*bucketCode));
        const std::vector<std::optional<double>> itemPrices = records_->itemPricesByCode(coyCode_, codes);
        const std::vector<uint32_t> rows = companyPriceRows(prices, coyCode_, codes);
        std::vector<MemberPrice> list;
        for (qsizetype i = 0; i < codes.size(); ++i)
            list.push_back({codes[i], itemPrices[size_t(i)], rows[size_t(i)]});
        auto write = [&](Table& t, const MemberPrice& m) {
            // Without an item price the row keeps the RRP it has.
            if (m.rrp)
                t.field(QStringLiteral("RRP")).setFloat(*m.rrp);
            t.field(QStringLiteral("PRICE1")).setFloat(unitPrice);
            t.field(QStringLiteral("BREAK1")).setFloat(quantity);
            t.field(QStringLiteral("MINSTOCK")).setFloat(*bucketCode);
            t.field(QStringLiteral("AUTOORDER")).setInteger(1);
        };
        // The rows there are changed a batch of neighbouring records at a
        // time, held and read together, each on its fresh read (a row that
        // no longer holds the member's price is looked for again below).
        std::vector<size_t> byRow;
        // Members with record number 0 have no price row yet and wait for the adding loop further
        // down.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].recNo)
                byRow.push_back(i);
        // Ascending record numbers let neighbours share a batch, and let next move through the
        // list once without going back.
        std::sort(byRow.begin(), byRow.end(), [&](size_t a, size_t b) { return list[a].recNo < list[b].recNo; });
        std::vector<uint32_t> recNos;
        // Two members may share one price row. With sorted rows 7, 7, 9 the batches are planned
        // for 7 and 9, while byRow still holds all three members.
        for (size_t i : byRow)
            if (recNos.empty() || recNos.back() != list[i].recNo)
                recNos.push_back(list[i].recNo);
        // Declared outside the loop, so each span goes on where the previous one stopped. With
        // rows 4, 5 and 90 and a first span ending at 5, the inner loop stops in front of 90 and
        // the next span takes it.
        auto next = byRow.cbegin();
        for (const data::RowSpan& span : data::RowBatch::spans(recNos)) {
            data::RowBatch batch(prices);
            batch.hold(span);   // when another lane keeps a row locked, each row locks itself
            // Noted for putting back once the batch is written (or may be, when
            // its write fails part way).
            std::vector<std::pair<uint32_t, std::vector<std::pair<QString, QVariant>>>> posted;
            const auto note = [&] {
                for (auto& [recNo, before] : posted)
                    undo.edited(kPriceTable, recNo, std::move(before));
                posted.clear();
            };
            for (; next != byRow.cend() && list[*next].recNo <= span.last; ++next) {
                MemberPrice& m = list[*next];
                if (beforeWrite_)
                    beforeWrite_(kPriceTable);
                prices.goTo(m.recNo);
                prices.edit();
                try {
                    // The row may have changed since it was looked up, so company and code are
                    // compared again once it is held for editing. On a mismatch the edit is
                    // cancelled, and record number 0 hands the member to the loop below.
                    if (prices.field(QStringLiteral("COYCODE")).asInteger() != coyCode_
                        || prices.field(QStringLiteral("PRODCODE")).asString().trimmed() != m.matCode) {
                        prices.cancel();
                        m.recNo = 0;
                        continue;
                    }
                    auto before = setColumnsOf(prices, kSetPriceColumns);
                    write(prices, m);
                    prices.post();
                    posted.emplace_back(m.recNo, std::move(before));
                } catch (...) {
                    prices.cancel();
                    throw;
                }
            }
            try {
                batch.commit();
            } catch (...) {
                // The failed write may have reached some of the rows, so all posted ones are noted
                // before the exception goes on to the roll back.
                note();
                throw;
            }
            note();
        }
        // The members without a price row: one added for each.
        for (MemberPrice& m : list) {
            if (m.recNo)
                continue;
            if (beforeWrite_)
                beforeWrite_(kPriceTable);
            // Looked up again right before adding. This also serves a code listed twice: the first
            // member adds the row, the second finds it here and edits it, so no second row
            // appears.
            if (const uint32_t recNo = companyPriceRow(prices, coyCode_, m.matCode)) {
                // (Another lane's, or one that moved since it was found.)
                prices.goTo(recNo);
                prices.edit();
                try {
                    auto before = setColumnsOf(prices, kSetPriceColumns);
                    write(prices, m);
                    prices.post();
                    undo.edited(kPriceTable, recNo, std::move(before));
                } catch (...) {
                    prices.cancel();
                    throw;
                }
                continue;
            }
            // The code first: its look-up reads the code's rows, not the company's.
            const AddResult added = appendIfAbsent(prices, {QStringLiteral("PRODCODE"), QStringLiteral("COYCODE")},
                                                   [&](Table& t) {
                                                       t.field(QStringLiteral("COYCODE")).setInteger(coyCode_);
                                                       t.field(QStringLiteral("PRODCODE")).setString(m.matCode);
                                                       write(t, m);
                                                   });
            // Any outcome but Added means that a row with this code and company turned up after
            // the look-up. Throwing sends the whole change, set row included, to the roll back.
            if (added.outcome == AddOutcome::Added)
                undo.added(kPriceTable, added.recNo);
            else
                throw data::DataError("Another lane added the price row of " + m.matCode.toStdString() + ".");
        }
    } catch (const std::exception& e) {
        undo.rollBack();
        out.failed = true;
        out.message = setFailure(SetText::PricesFailed, e);
        return out;
    }
    // Both tables are still open here, so they are flushed through their pointers. The member
    // table was only read and needs no flush.
    if (const std::optional<QString> cause = flushOrPutBack({setTable, priceTable}, undo, beforeFlush_)) {
        out.failed = true;
        out.message = SetText::SaveFailed + QStringLiteral("\n\n") + *cause;
    }
    return out;
}

// Deletes the price rows, then the member rows, then the set row, and returns the message on
// failure or nothing on success. A set row that is missing or of another company is passed over
// without an error.
std::optional<QString> DiscountSets::removeSet(int bucketCode)
{
    SetUndoLog undo(dataFolder_);
    try {
        Table prices;
        prices.open(dataFolder_, kPriceTable);
        const std::vector<SetMemberRow> list = memberRows(bucketCode);
        // The price rows are found through the member codes, so the list is read in full before
        // anything is deleted.
        std::vector<uint32_t> rows = companyPriceRows(prices, coyCode_, codesOf(list));
        // Sorting makes equal numbers neighbours, which unique needs. Rows 12, 0, 12, 0 become 0,
        // 12; the single 0 stands for members without a price row and is skipped in the loop.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());   // a code listed twice: its row once
        for (const uint32_t recNo : rows) {
            if (recNo) {
                if (beforeWrite_)
                    beforeWrite_(kPriceTable);
                prices.goTo(recNo);
                prices.edit();
                prices.deleteRecord();
                undo.deleted(kPriceTable, recNo);
            }
        }
        Table memberRows;
        memberRows.open(dataFolder_, kSetMemberTable);
        for (const SetMemberRow& m : list) {
            if (beforeWrite_)
                beforeWrite_(kSetMemberTable);
            memberRows.goTo(m.recNo);
            memberRows.edit();
            memberRows.deleteRecord();
            undo.deleted(kSetMemberTable, m.recNo);
        }
        Table sets;
        sets.open(dataFolder_, kSetTable);
        sets.setOrder(QStringLiteral("BUCKETCODE"));
        if (sets.seek({bucketCode}) && sets.field(QStringLiteral("COYCODE")).asString().trimmed().toInt() == coyCode_) {
            if (beforeWrite_)
                beforeWrite_(kSetTable);
            // Taken while the table still stands on the row, since the undo log needs the number
            // after the deletion.
            const uint32_t setRecNo = sets.recNo();
            sets.edit();
            sets.deleteRecord();
            undo.deleted(kSetTable, setRecNo);
        }
    } catch (const std::exception& e) {
        undo.rollBack();
        return setFailure(SetText::RemoveFailed, e);
    }
    if (const std::optional<QString> cause =
            flushOrPutBack(dataFolder_, {kSetTable, kSetMemberTable, kPriceTable}, undo, beforeFlush_))
        return SetText::RemoveFailed + QStringLiteral("\n\n") + *cause;
    return std::nullopt;
}

// Tries the text as an item code first and as a barcode second, so a code wins over an equal
// barcode. The width limit applies to both.
std::optional<StockItem> DiscountSets::findItem(const QString& text) const
{
    const QString code = text.trimmed();
    if (code.isEmpty() || code.size() > kPriceCodeWidth)
        return std::nullopt;
    if (std::optional<StockItem> item = records_->itemByCode(coyCode_, code))
        return item;
    Table items;
    items.open(dataFolder_, kItemTable);
    if (items.locate({QStringLiteral("COYCODE"), QStringLiteral("BARCODE")}, {coyCode_, code}))
        return readStockItem(items);
    return std::nullopt;
}

LinkCheck DiscountSets::checkLink(const QString& text) const
{
    LinkCheck out;
    // findItem gives the same empty answer for text that is too long and for an unknown code, so
    // the length is tested first to get its own message.
    if (text.trimmed().size() > kPriceCodeWidth) {
        out.status = ComponentText::CodeTooLong;
        return out;
    }
    out.item = findItem(text);
    if (!out.item) {
        out.status = SetText::NotFound;
        return out;
    }
    const std::optional<PriceTableRow> row = records_->priceRow(coyCode_, out.item->matCode);
    if (row && row->priceBreaks()) {
        out.beeps = 2;
        out.status = SetText::HasBreaks;
        // link takes an empty item as a refusal, so the item found must be cleared here, not just
        // the status set.
        out.item.reset();
        return out;
    }
    // On success the status line carries the item's description. A price row without breaks passes
    // this check, but link still refuses it.
    out.status = out.item->matDesc;
    out.saveEnabled = true;
    return out;
}

// Runs all refusals before the first write, then adds the price row and the member row under one
// undo log.
SetWrite DiscountSets::link(int bucketCode, const QString& text)
{
    SetWrite out;
    out.bucketCode = bucketCode;
    const LinkCheck check = checkLink(text);
    if (!check.item) {
        out.refusal = Refusal{check.beeps, check.status};
        return out;
    }
    const StockItem& item = *check.item;
    std::optional<DiscountSetRow> set;
    // Going through sets() limits the search to the company's own sets.
    for (const DiscountSetRow& s : sets())
        if (s.bucketCode == bucketCode)
            set = s;
    if (!set) {
        out.failed = true;
        out.message = SetText::NoSet;
        return out;
    }
    for (const SetMemberRow& m : members(bucketCode))
        if (m.matCode == item.matCode) {
            out.refusal = Refusal{1, SetText::AlreadyAssigned};
            return out;
        }
    // Stricter than checkLink: any price row of the item stops the link, with or without breaks,
    // so linking does not overwrite prices entered elsewhere.
    if (records_->priceRow(coyCode_, item.matCode)) {
        out.refusal = Refusal{1, SetText::HasDetails};
        return out;
    }
    // The stored values pass the same rules as typed ones, so a set row with quantity 0 or price 0
    // is not copied into a price row.
    if (std::optional<Refusal> r = checkValues(QString::number(set->quantity), QString::number(set->price))) {
        out.refusal = r;
        return out;
    }

    SetUndoLog undo(dataFolder_);
    try {
        Table prices;
        prices.open(dataFolder_, kPriceTable);
        if (beforeWrite_)
            beforeWrite_(kPriceTable);
        const AddResult added =
            // The code first: its look-up reads the code's rows, not the company's.
            appendIfAbsent(prices, {QStringLiteral("PRODCODE"), QStringLiteral("COYCODE")}, [&](Table& t) {
                t.field(QStringLiteral("COYCODE")).setInteger(coyCode_);
                t.field(QStringLiteral("PRODCODE")).setString(item.matCode);
                t.field(QStringLiteral("RRP")).setFloat(item.matPrice);
                t.field(QStringLiteral("PRICE1")).setFloat(set->price);
                t.field(QStringLiteral("BREAK1")).setFloat(set->quantity);
                t.field(QStringLiteral("MINSTOCK")).setFloat(bucketCode);
                t.field(QStringLiteral("AUTOORDER")).setInteger(1);
            });
        // The row appeared between the check above and this append. Nothing has been written so
        // far, so there is nothing to roll back.
        if (added.outcome == AddOutcome::Duplicate) {
            out.refusal = Refusal{1, SetText::HasDetails};
            return out;
        }
        undo.added(kPriceTable, added.recNo);
    } catch (const std::exception& e) {
        out.failed = true;
        out.message = setFailure(SetText::PriceRowFailed, e);
        return out;
    }
    try {
        Table memberRows;
        memberRows.open(dataFolder_, kSetMemberTable);
        if (beforeWrite_)
            beforeWrite_(kSetMemberTable);
        const AddResult added = appendIfAbsent(
            memberRows, {QStringLiteral("COYCODE"), QStringLiteral("BUCKETCODE"), QStringLiteral("MATCODE")},
            [&](Table& t) {
                t.field(QStringLiteral("COYCODE")).setInteger(coyCode_);
                t.field(QStringLiteral("BUCKETCODE")).setInteger(bucketCode);
                t.field(QStringLiteral("MATCODE")).setString(item.matCode);
            });
        if (added.outcome == AddOutcome::Duplicate) {
            // The price row added a moment ago has to go again, or the item would keep set prices
            // from a link that was refused.
            undo.rollBack();
            out.refusal = Refusal{1, SetText::AlreadyAssigned};
            return out;
        }
        undo.added(kSetMemberTable, added.recNo);
    } catch (const std::exception& e) {
        undo.rollBack();
        out.failed = true;
        out.message = setFailure(SetText::LinkFailed, e);
        return out;
    }
    if (const std::optional<QString> cause =
            flushOrPutBack(dataFolder_, {kSetMemberTable, kPriceTable}, undo, beforeFlush_)) {
        out.failed = true;
        out.message = SetText::LinkFailed + QStringLiteral("\n\n") + *cause;
    }
    return out;
}

// Deletes the member's price row and then its member row. The member must come from a current
// list, because its row is deleted by record number.
std::optional<Refusal> DiscountSets::removeMember(int bucketCode, const SetMemberRow& member)
{
    (void)bucketCode;
    SetUndoLog undo(dataFolder_);
    try {
        Table prices;
        prices.open(dataFolder_, kPriceTable);
        // A member without a price row is no error; just its member row is deleted.
        if (const uint32_t recNo = companyPriceRow(prices, coyCode_, member.matCode)) {
            if (beforeWrite_)
                beforeWrite_(kPriceTable);
            prices.goTo(recNo);
            prices.edit();
            prices.deleteRecord();
            undo.deleted(kPriceTable, recNo);
        }
    } catch (const std::exception&) {
        // The log is still empty at this point, so no roll back is needed.
        return Refusal{1, SetText::MemberPriceFailed};
    }
    try {
        if (beforeWrite_)
            beforeWrite_(kSetMemberTable);
        deleteRow(dataFolder_, kSetMemberTable, member.recNo);
        undo.deleted(kSetMemberTable, member.recNo);
    } catch (const std::exception&) {
        undo.rollBack();
        return Refusal{1, SetText::MemberFailed};
    }
    // A returned cause means the rows have already been put back; the caller gets the general
    // message without the cause.
    if (flushOrPutBack(dataFolder_, {kSetMemberTable, kPriceTable}, undo, beforeFlush_))
        return Refusal{1, SetText::MemberFailed};
    return std::nullopt;
}

} // namespace brindle::stock
