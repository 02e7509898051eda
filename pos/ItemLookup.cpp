#include "pos/ItemLookup.h"

#include "data/Table.h"

namespace brindle::pos {

using data::Table;

QString lookupText(const QString& typed)
{
    return typed.trimmed().toUpper();
}

ItemLookup::ItemLookup(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), tables_(dataFolder_)
{
}

namespace {

// Columns the start-up upgrade adds read as 0 or empty on older tables.
double number(const Table& t, const char* name)
{
    const int i = t.fieldIndex(QLatin1String(name));
    return i >= 0 ? t.field(i).asFloat() : 0.0;
}

QString text(const Table& t, const char* name)
{
    const int i = t.fieldIndex(QLatin1String(name));
    return i >= 0 ? t.field(i).asString() : QString();
}

} // namespace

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
    Table& t = tables_.get(kItemTable, tag);
    if (!t.seek({key}, askLonger ? data::SeekMode::Partial : data::SeekMode::Exact))
        return r;
    const int tagField = t.fieldIndex(tag);
    const int coyField = t.fieldIndex(QStringLiteral("COYCODE"));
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
    const TagSearch code = searchTag(QStringLiteral("MATCODE"), s, ask);
    if (code.found)
        found = FoundItem{code.exact, false};
    if (!found && typed.size() >= 4 && typed != s) {
        const TagSearch asTyped = searchTag(QStringLiteral("MATCODE"), typed, false);
        if (asTyped.found)
            found = FoundItem{asTyped.exact, false};
    }
    if (found && !ask)
        return found;
    const TagSearch bar = searchTag(QStringLiteral("BARCODE"), s, ask);
    if (!found && bar.found)
        found = FoundItem{bar.exact, true};
    if (ask)
        *startsLonger = code.longer || bar.longer;
    return found;
}

std::optional<StockItem> ItemLookup::byCode(const QString& matCode) const
{
    const TagSearch r = searchTag(QStringLiteral("MATCODE"), matCode, false);
    return r.found ? std::optional<StockItem>(r.exact) : std::nullopt;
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
    if (!t.seek({coyCode_}))
        return std::nullopt;
    for (; !t.eof() && t.field(QStringLiteral("COYCODE")).asInteger() == coyCode_; t.next()) {
        if (t.field(QStringLiteral("STKGRP")).asString() != stkGroup)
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
    if (!t.seek({code}))
        return std::nullopt;
    for (; !t.eof() && t.field(QStringLiteral("PRODCODE")).asString() == code; t.next()) {
        if (t.field(QStringLiteral("COYCODE")).asInteger() != coyCode_)
            continue;
        return stock::readPriceTableRow(t);
    }
    return std::nullopt;
}

QString ItemLookup::stockLineDesc(const QString& stkLine) const
{
    if (stkLine.isEmpty())
        return {};
    Table& t = tables_.get(kStockLineTable, QStringLiteral("CNTRLCODE"));
    if (!t.seek({stkLine}))
        return {};
    for (; !t.eof() && t.field(QStringLiteral("CNTRLCODE")).asString() == stkLine; t.next())
        if (t.field(QStringLiteral("COYCODE")).asInteger() == coyCode_)
            return t.field(QStringLiteral("STKDESC")).asString();
    return {};
}

// The prompt is the row of the item's own code marked EDITION "PROMPT";
// rows the item editor stored before it wrote that marker carry an empty
// EDITION and ITEMCOY and the item's code as ITEMCODE too (the item's own
// row, not a component or a detail piece).  StkItems.dbf has no tag on its
// item columns: the sub-rows are read in file order.
std::optional<QString> ItemLookup::promptNote(const QString& matCode) const
{
    if (!tables_.exists(kItemRowTable))
        return std::nullopt;
    Table& t = tables_.get(kItemRowTable);
    const QString promptMark = QStringLiteral("PROMPT");
    for (bool found = t.locate({QStringLiteral("COYCODE"), QStringLiteral("STKCODE")}, {coyCode_, matCode}); found;
         found = !t.eof()) {
        if (t.field(QStringLiteral("COYCODE")).asInteger() == coyCode_
            && t.field(QStringLiteral("STKCODE")).asString() == matCode) {
            const QString edition = t.field(QStringLiteral("EDITION")).asString();
            const bool ownRow = edition.isEmpty() && t.field(QStringLiteral("ITEMCOY")).asString().isEmpty()
                             && t.field(QStringLiteral("ITEMCODE")).asString() == matCode;
            if (edition == promptMark || ownRow)
                return t.field(QStringLiteral("ITEMDESC")).asString();
        }
        t.next();
    }
    return std::nullopt;
}

std::vector<ComboComponent> ItemLookup::comboRows(const char* column, const QString& code) const
{
    std::vector<ComboComponent> out;
    if (code.isEmpty() || !tables_.exists(kItemRowTable))
        return out;
    Table& t = tables_.get(kItemRowTable);
    for (t.first(); !t.eof(); t.next()) {
        if (t.field(QStringLiteral("COYCODE")).asInteger() != coyCode_
            || t.field(QLatin1String(column)).asString() != code
            || t.field(QStringLiteral("ITEMCOY")).asString() != ItemKind::Combo)
            continue;
        out.push_back({text(t, "STKCODE"), text(t, "ITEMCODE"), number(t, "ITEMBUY"), number(t, "ITEMSTKD")});
    }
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
