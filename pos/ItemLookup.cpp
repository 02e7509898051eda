#include "pos/ItemLookup.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/TableIndex.h"
#include "pos/KeptColumns.h"
#include "stock/CodeRows.h"

namespace brindle::pos {

using data::Table;

QString lookupText(const QString& typed)
{
    return typed.trimmed().toUpper();
}

namespace {

// Leaves a look-up's table on no record once the look-up is done: a seek
// that finds nothing goes back to the record the table was on, read again
// from the file, and a table on no record has none to read.  The tables
// are this object's own; nothing relies on where they stand between calls.
class LeaveAfter {
public:
    explicit LeaveAfter(Table& t) : t_(t) {}
    ~LeaveAfter()
    {
        try {
            t_.leaveRecord();
        } catch (const data::DataError&) {
        }
    }
    LeaveAfter(const LeaveAfter&) = delete;
    LeaveAfter& operator=(const LeaveAfter&) = delete;

private:
    Table& t_;
};

// Up to two of the rows whose key in the ascending tag on field starts with
// key, from the index alone (no row read): enough to tell none, one and
// more apart, and read from as many keys, however many start with the text
// (the first keys of a scan start most of the catalogue's bar codes).
// Nothing when no such tag answers.  The
// index takes text in the table's code page, where a key of plain ASCII
// is the same bytes whatever the page.
std::optional<std::vector<uint32_t>> rowsStartingWith(const Table& t, const QString& field, const QString& key)
{
    if (key.isEmpty() || key.back() == QLatin1Char(' '))
        return std::nullopt;
    for (const QChar c : key)
        if (c.unicode() < 0x20 || c.unicode() >= 0x80)
            return std::nullopt;
    data::TableIndex* index = t.index();
    if (!index)
        return std::nullopt;
    try {
        return index->recordsStartingWith(field.toStdString(), QVariant(key.toLatin1()), 2);
    } catch (const data::DataError&) {
        return std::nullopt;   // an index in need of a rebuild: the walk answers
    }
}

} // namespace

ItemLookup::ItemLookup(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), tables_(dataFolder_)
{
}


// One walk over the keys of a tag that start with key: the company's first
// row whose key equals it, and (when asked) whether a longer key of the
// company starts with it.  A key equal to the text sorts before every longer
// key that starts with it (keys are padded with blanks), so the walk stops
// at the first longer key of the company, or at once without the question.
ItemLookup::TagSearch ItemLookup::searchTag(const QString& tag, const QString& key, bool askLonger) const
{
    TagSearch r;
    if (key.isEmpty())
        return r;
    // The item table in the order of the code's or bar code's tag, found
    // once (tables_ keeps it open) and handed out again as tables_ would.
    thread_local KeptColumn codeColumn("MATCODE");
    thread_local KeptColumn barColumn("BARCODE");
    thread_local KeptColumn coyColumn("COYCODE");
    const bool byCodeTag = tag == QLatin1String("MATCODE");
    const bool byBarTag = !byCodeTag && tag == QLatin1String("BARCODE");
    Table** kept = byCodeTag ? &byCodeTable_ : byBarTag ? &byBarCodeTable_ : nullptr;
    if (kept && *kept)
        (*kept)->cancel();
    else if (kept)
        *kept = &tables_.get(kItemTable, tag);
    Table& t = kept ? **kept : tables_.get(kItemTable, tag);
    const LeaveAfter leave(t);
    const int tagField = byCodeTag ? codeColumn.find(t) : byBarTag ? barColumn.find(t) : t.fieldIndex(tag);
    const int coyField = coyColumn.find(t);
    // With the question, the keys that start with the text from the index
    // (two at most): none answers at once, and one alone is the row itself
    // or the longer key, told apart by reading it (the walk would read it
    // and the row after it).  Several, or a row that no longer gives its key
    // (deleted, or another lane changing it), are left to the walk.
    if (askLonger) {
        const std::optional<std::vector<uint32_t>> rows = rowsStartingWith(t, tag, key);
        if (rows && rows->empty())
            return r;
        if (rows && rows->size() == 1) {
            t.goTo(rows->front());
            const QString code = t.field(tagField).asString();
            if (!t.isDeleted() && code.startsWith(key)) {
                if (t.field(coyField).asInteger() == coyCode_) {
                    if (code == key) {
                        r.found = true;
                        r.exact = stock::readStockItem(t);
                    } else {
                        r.longer = true;
                    }
                }
                return r;
            }
        }
    }
    if (!t.seek({key}, askLonger ? data::SeekMode::Partial : data::SeekMode::Exact))
        return r;
    for (; !t.eof(); t.next()) {
        const QString code = t.field(tagField).asString();
        if (!code.startsWith(key) || (!askLonger && code != key))
            break;
        if (t.field(coyField).asInteger() != coyCode_)
            continue;
        if (code != key) {
            r.longer = true;
            break;
        }
        if (!r.found) {
            r.found = true;
            r.exact = stock::readStockItem(t);
            if (!askLonger)
                break;
        }
    }
    return r;
}

std::optional<FoundItem> ItemLookup::find(const QString& typed, bool* startsLonger) const
{
    const QString s = lookupText(typed);
    if (startsLonger)
        *startsLonger = false;
    if (s.isEmpty())
        return std::nullopt;
    const bool ask = startsLonger != nullptr;
    std::optional<FoundItem> found;
    TagSearch code = searchTag(QStringLiteral("MATCODE"), s, ask);
    if (code.found)
        found = FoundItem{std::move(code.exact), false};
    if (!found && typed.size() >= 4 && typed != s) {
        TagSearch asTyped = searchTag(QStringLiteral("MATCODE"), typed, false);
        if (asTyped.found)
            found = FoundItem{std::move(asTyped.exact), false};
    }
    if (found && !ask)
        return found;
    TagSearch bar = searchTag(QStringLiteral("BARCODE"), s, ask);
    if (!found && bar.found)
        found = FoundItem{std::move(bar.exact), true};
    if (ask)
        *startsLonger = code.longer || bar.longer;
    return found;
}

std::optional<StockItem> ItemLookup::byCode(const QString& matCode) const
{
    TagSearch r = searchTag(QStringLiteral("MATCODE"), matCode, false);
    return r.found ? std::optional<StockItem>(std::move(r.exact)) : std::nullopt;
}

bool ItemLookup::startsALongerCode(const QString& typed) const
{
    bool longer = false;
    find(typed, &longer);
    return longer;
}

std::optional<StockGroup> ItemLookup::group(const QString& stkGroup) const
{
    if (stkGroup.isEmpty())
        return std::nullopt;
    Table& t = tables_.get(kGroupTable, QStringLiteral("COYCODE"));
    const LeaveAfter leave(t);
    if (!t.seek({coyCode_}))
        return std::nullopt;
    thread_local KeptColumn coyColumn("COYCODE");
    thread_local KeptColumn groupColumn("STKGRP");
    const data::Field coy = t.field(coyColumn.in(t));
    const data::Field code = t.field(groupColumn.in(t));
    for (; !t.eof() && coy.asInteger() == coyCode_; t.next()) {
        if (code.asString() != stkGroup)
            continue;
        return stock::readStockGroup(t);
    }
    return std::nullopt;
}

std::optional<PriceTableRow> ItemLookup::priceTable(const QString& code) const
{
    if (code.isEmpty() || !tables_.exists(kPriceTable))
        return std::nullopt;
    Table& t = tables_.get(kPriceTable, QStringLiteral("PRODCODE"));
    const LeaveAfter leave(t);
    if (!t.seek({code}))
        return std::nullopt;
    thread_local KeptColumn codeColumn("PRODCODE");
    thread_local KeptColumn coyColumn("COYCODE");
    const data::Field product = t.field(codeColumn.in(t));
    const data::Field coy = t.field(coyColumn.in(t));
    for (; !t.eof() && product.asString() == code; t.next()) {
        if (coy.asInteger() != coyCode_)
            continue;
        return stock::readPriceTableRow(t);
    }
    return std::nullopt;
}

std::vector<std::optional<PriceTableRow>> ItemLookup::priceTables(const QStringList& codes) const
{
    QStringList asked;
    for (const QString& code : codes)
        if (!code.isEmpty())
            asked.push_back(code);
    std::vector<std::optional<PriceTableRow>> rows;
    if (!asked.isEmpty() && tables_.exists(kPriceTable)) {
        Table& t = tables_.get(kPriceTable, QStringLiteral("PRODCODE"));
        const LeaveAfter leave(t);
        rows = stock::firstRowOfEachCode<PriceTableRow>(t, QStringLiteral("PRODCODE"), coyCode_, asked,
                                                        [](const Table& r) { return stock::readPriceTableRow(r); });
    }
    std::vector<std::optional<PriceTableRow>> out(size_t(codes.size()));
    for (qsizetype i = 0, a = 0; i < codes.size(); ++i)
        if (!codes[i].isEmpty() && !rows.empty())
            out[size_t(i)] = std::move(rows[size_t(a++)]);
    return out;
}

QString ItemLookup::stockLineDesc(const QString& stkLine) const
{
    if (stkLine.isEmpty())
        return {};
    Table& t = tables_.get(kStockLineTable, QStringLiteral("CNTRLCODE"));
    const LeaveAfter leave(t);
    if (!t.seek({stkLine}))
        return {};
    for (; !t.eof() && t.field(QStringLiteral("CNTRLCODE")).asString() == stkLine; t.next())
        if (t.field(QStringLiteral("COYCODE")).asInteger() == coyCode_)
            return t.field(QStringLiteral("STKDESC")).asString();
    return {};
}

std::vector<stock::SubRow> ItemLookup::subRowsByKey(const QString& column, const QString& code) const
{
    std::vector<stock::SubRow> out;
    if (code.isEmpty() || !tables_.exists(kItemRowTable))
        return out;
    Table* t = nullptr;
    if (!noSubRowTags_) {
        try {
            t = &tables_.get(kItemRowTable, column);
        } catch (const data::DataError&) {
            // An index from before the start-up added the tags.
            noSubRowTags_ = true;
        }
    }
    const bool tagged = t != nullptr;
    if (!tagged)
        t = &tables_.get(kItemRowTable);
    const LeaveAfter leave(*t);
    const int key = t->fieldIndex(column);
    const int coy = t->fieldIndex(QStringLiteral("COYCODE"));
    if (key < 0 || coy < 0)
        return out;
    if (tagged) {
        if (!t->seek({code}))
            return out;
    } else {
        t->first();
    }
    for (; !t->eof(); t->next()) {
        const QString value = t->field(key).asString();
        if (value != code) {
            if (tagged)
                break;
            continue;
        }
        if (t->field(coy).asInteger() == coyCode_)
            out.push_back(stock::readSubRow(*t));
    }
    // Equal keys of a tag stand in record order: file order either way.
    return out;
}

std::vector<stock::SubRow> ItemLookup::subRowsOf(const QString& parentCode, const std::optional<QString>& itemCoy,
                                                 const std::optional<QString>& edition) const
{
    std::vector<stock::SubRow> out;
    for (stock::SubRow& r : subRowsByKey(QStringLiteral("STKCODE"), parentCode))
        if ((!itemCoy || r.itemCoy == *itemCoy) && (!edition || r.edition == *edition))
            out.push_back(std::move(r));
    return out;
}

std::optional<StockItem> ItemLookup::componentItem(const QString& itemCode) const
{
    if (itemCode.isEmpty())
        return std::nullopt;
    if (std::optional<StockItem> byItemCode = byCode(itemCode))
        return byItemCode;
    TagSearch bar = searchTag(QStringLiteral("BARCODE"), itemCode, false);
    return bar.found ? std::optional<StockItem>(std::move(bar.exact)) : std::nullopt;
}

// The prompt is the row of the item's own code marked EDITION "PROMPT";
// rows the item editor stored before it wrote that marker carry an empty
// EDITION and ITEMCOY and the item's code as ITEMCODE too (the item's own
// row, not a component or a detail piece).
std::optional<QString> ItemLookup::promptNote(const QString& matCode) const
{
    for (const stock::SubRow& r : subRowsByKey(QStringLiteral("STKCODE"), matCode))
        if (r.edition == QLatin1String("PROMPT")
            || (r.edition.isEmpty() && r.itemCoy.isEmpty() && r.itemCode == matCode))
            return r.itemDesc;
    return std::nullopt;
}

std::vector<ComboComponent> ItemLookup::comboRows(const char* column, const QString& code) const
{
    std::vector<ComboComponent> out;
    for (const stock::SubRow& r : subRowsByKey(QLatin1String(column), code))
        if (r.itemCoy == ItemKind::Combo)
            out.push_back({r.stkCode, r.itemCode, r.itemBuy, r.itemStkd});
    return out;
}

std::optional<QString> ItemLookup::comboDealOf(const QString& itemCode) const
{
    const std::vector<ComboComponent> rows = comboRows("ITEMCODE", itemCode);
    if (rows.empty())
        return std::nullopt;
    return rows.front().stkCode;
}

std::vector<ComboComponent> ItemLookup::comboComponents(const QString& dealCode) const
{
    return comboRows("STKCODE", dealCode);
}

} // namespace brindle::pos
