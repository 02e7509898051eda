/*
 * Turns an item query into a list that a screen can draw. The same conditions are written twice,
 * as an SQL statement and as a walk along an index tag, so a condition added to itemStatement
 * needs its match in itemWalk. ItemPages::run builds both, tries the walk first and runs the
 * statement only when the walk cannot start. Either way the result lands in rows_, from which
 * single items are read back as ItemRow.
 */
#include "stock/ItemLists.h"

#include "data/Dataset.h"
#include "data/Table.h"
#include "platform/Dialogs.h"
#include "stock/RowColumns.h"
#include "stock/StockRecords.h"

#include <limits>

namespace brindle::stock {

namespace {

// Row is deduced as const data::Table or data::Dataset, so one body fills the item for both
// overloads and their columns cannot drift apart.
template <class Row>
ItemRow itemRowFrom(Row& row)
{
    const RowColumns<Row> c{row};
    ItemRow r;
    r.matCode = c.text("MATCODE");
    r.barCode = c.text("BARCODE");
    r.suppCode = c.text("SUPPCODE");
    r.stkLine = c.text("STKLINE");
    r.stkGroup = c.text("STKGROUP");
    r.matDesc = c.text("MATDESC");
    r.matPrice = c.number("MATPRICE");
    r.noItems = c.number("NOITEMS");
    r.srchName = c.text("SRCHNAME");
    r.matActive = c.integer("MATACTIVE");
    r.itemWarn = c.number("ITEMWARN");
    r.imageLoc = c.text("IMAGELOC");
    r.nonStock = c.integer("NONSTOCK");
    return r;
}

} // namespace

ItemRow readItemRow(const data::Table& t)
{
    return itemRowFrom(t);
}

ItemRow readItemRow(data::Dataset& d)
{
    return itemRowFrom(d);
}

ItemLook itemLook(const ItemRow& row)
{
    switch (rowLook(row.matActive, row.itemWarn, row.noItems, {})) {
    case RowLook::Discontinued:
        return ItemLook::Discontinued;
    case RowLook::Reorder:
        return ItemLook::Reorder;
    default:
        return ItemLook::Normal;
    }
}

RowColours itemLookColours(ItemLook look)
{
    switch (look) {
    case ItemLook::Discontinued:
        return rowColours(RowLook::Discontinued);
    case ItemLook::Reorder:
        return rowColours(RowLook::Reorder);
    case ItemLook::Normal:
        break;
    }
    return rowColours(RowLook::Plain);
}

// The columns go into the SQL text as they are, so pass field names and not typed text. With "A,
// B" and Descending the line reads "ORDER BY A, B DESC", where SQL applies DESC to B alone.
QString itemOrderLine(const QString& columns, SortWay way)
{
    const QString line = QStringLiteral("ORDER BY ") + columns;
    switch (way) {
    case SortWay::Ascending:
        return line + QStringLiteral(" ASC");
    case SortWay::Descending:
        return line + QStringLiteral(" DESC");
    case SortWay::None:
        break;
    }
    return line;
}

// The comparison is case-sensitive: "desc" or an empty string sorts ascending.
SortWay sortWayOf(const QString& sSortOrder)
{
    return sSortOrder == QLatin1String("DESC") ? SortWay::Descending : SortWay::Ascending;
}

namespace {

// The text travels only in value; condition holds just the column and the parameter name. The bare
// column is kept as well, because itemWalk compares it with the order field.
ItemSearch likeSearch(const char* column, const char* param, const QString& text)
{
    return {QStringLiteral("AND UPPER(%1) LIKE UPPER(:%2)").arg(QLatin1String(column), QLatin1String(param)),
            QLatin1String(param), likePattern(text), QLatin1String(column)};
}

} // namespace

ItemSearch codeSearch(const QString& text) { return likeSearch("MATCODE", "sMatCode", text); }
ItemSearch barCodeSearch(const QString& text) { return likeSearch("BARCODE", "sMatCode", text); }
ItemSearch groupSearch(const QString& text) { return likeSearch("STKGROUP", "sStkGrp", text); }
ItemSearch descriptionSearch(const QString& text) { return likeSearch("MATDESC", "sMatDesc", text); }
ItemSearch altCodeSearch(const QString& text) { return likeSearch("SRCHNAME", "sAltCode", text); }

QStringList itemSearchColumns()
{
    QStringList columns;
    // Each search is built with an empty text just to read its column, so the names come from the
    // searches themselves. A new search has to be added to this list to be included.
    for (const auto search : {codeSearch, barCodeSearch, groupSearch, descriptionSearch, altCodeSearch})
        columns << search(QString()).column;
    return columns;
}

ListStatement itemStatement(const ItemQuery& q)
{
    ListStatement s;
    // The company condition is unconditional and brings the WHERE, which is why each later
    // condition can start with AND.
    s.sql << q.selectLine << QStringLiteral("WHERE COYCODE =:iCoyCode");
    s.params.emplace_back(QStringLiteral("iCoyCode"), q.coyCode);
    // Tests whether a line was given, not whether it is empty: an empty code still adds the
    // condition. For the supplier below, empty means no condition.
    if (q.stkLine) {
        s.sql << QStringLiteral("AND STKLINE =:sStkLine");
        s.params.emplace_back(QStringLiteral("sStkLine"), *q.stkLine);
    }
    if (q.search) {
        s.sql << q.search->condition;
        s.params.emplace_back(q.search->param, q.search->value);
    }
    if (q.nonStockOnly) {
        s.sql << QStringLiteral("AND NONSTOCK =:iNonStock");
        s.params.emplace_back(QStringLiteral("iNonStock"), 1);
    }
    if (!q.suppCode.isEmpty()) {
        s.sql << QStringLiteral("AND SUPPCODE =:sSuppCode");
        s.params.emplace_back(QStringLiteral("sSuppCode"), q.suppCode);
    }
    if (!q.orderLine.isEmpty())
        s.sql << q.orderLine;
    return s;
}

TagWalk itemWalk(const ItemQuery& q, const QString& orderField, SortWay way)
{
    TagWalk w;
    w.orderField = orderField;
    w.descending = way == SortWay::Descending;
    // A search on the order field is tested on the tag's key, any other on a field of the row.
    // Ordered by MATCODE, codeSearch("AB") sets keyLike, while descriptionSearch("AB") sets
    // withinField to MATDESC.
    if (q.search && q.search->column == orderField) {
        w.keyLike = q.search->value;
    } else if (q.search) {
        w.withinField = q.search->column;
        w.withinLike = q.search->value;
    }
    // Parameters go in without their trailing blanks.
    const auto trimmed = [](QString text) {
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    };
    if (q.stkLine)
        w.equalFields.emplace_back(QStringLiteral("STKLINE"), trimmed(*q.stkLine));
    if (const QString supp = trimmed(q.suppCode); !supp.isEmpty())
        w.equalFields.emplace_back(QStringLiteral("SUPPCODE"), supp);
    // The company and the tick are captured by value because the walk is still used for later
    // pages, when q may be gone.
    w.rowTest = [coy = q.coyCode, nonStock = q.nonStockOnly](const data::Table& t) {
        return t.field(QStringLiteral("COYCODE")).asInteger() == coy
               && (!nonStock || t.field(QStringLiteral("NONSTOCK")).asInteger() == 1);
    };
    return w;
}

ItemPages::ItemPages(QString dataFolder)
    : queries_(dataFolder), rows_(dataFolder, kItemTable, readItemRow), pages_(dataFolder, kItemTable)
{
}

void ItemPages::run(ItemQuery q, const QString& orderField, SortWay way)
{
    // Any order line the caller put in q is replaced, so the statement and the walk sort by the
    // same field and way.
    q.orderLine = itemOrderLine(orderField, way);
    // Kept before either path is tried, so statement() describes the list even when it is read
    // along a tag.
    statement_ = itemStatement(q);
    try {
        if (!pages_.start(itemWalk(q, orderField, way), rows_, kPageRows))
            queries_.run(statement_, rows_);
    } catch (...) {
        // Paging and rows are dropped together, so a failed run leaves no part of a list behind;
        // the caller still gets the exception.
        pages_.stop();
        rows_.clear();
        throw;
    }
}

void ItemPages::show(const ItemQuery& q, const QString& orderField, SortWay way)
{
    try {
        run(q, orderField, way);
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
}

int ItemPages::fetchMore(int rows)
{
    return pages_.fetchMore(rows);
}

void ItemPages::fetchAll()
{
    // Each pass asks for as many rows as an int can hold, and the loop ends only when canFetchMore
    // turns false. An exception from fetchMore passes to the caller.
    while (canFetchMore())
        fetchMore(std::numeric_limits<int>::max());
}

uint64_t ItemPages::rowsRead() const
{
    // A list comes from the walk or from the statement, so the reads of both are added.
    return pages_.rowsRead() + queries_.recordsRead();
}

} // namespace brindle::stock
