#pragma once
// What every list of stock items shares, the counter's pickers and the
// stock pickers alike: the columns of a listed item, how its row is
// coloured, and the statement over MATERIALS that selects and orders the
// items.
//
//   ItemQuery q;
//   q.coyCode = 1;
//   q.stkLine = "BAR";                                  // within one line
//   q.search = {"AND UPPER(MATCODE) LIKE UPPER(:sMatCode)", "sMatCode", "%AB%"};
//   q.orderLine = itemOrderLine("MATCODE", SortWay::Descending);
//   ListStatement s = itemStatement(q);   // "SELECT * FROM MATERIALS" / "WHERE COYCODE =:iCoyCode" / ...
//
// The statement is built from lines in one fixed order (the select line,
// the company, the line, the search, the non-stock condition, the
// supplier, the order), each condition with its named parameter, so typed
// text only ever goes in as a parameter's value.
#include "stock/ListedRows.h"
#include "stock/StockValues.h"
#include "stock/TagPages.h"

#include <QString>

#include <optional>

namespace brindle::data {
class Dataset;
class Table;
} // namespace brindle::data

namespace brindle::stock {

// The columns of an item that the item lists show and use.
struct ItemRow {
    QString matCode;      // MATCODE
    QString barCode;      // BARCODE
    QString suppCode;     // SUPPCODE
    QString stkLine;      // STKLINE
    QString stkGroup;     // STKGROUP
    QString matDesc;      // MATDESC
    double matPrice = 0;  // MATPRICE
    double noItems = 0;   // NOITEMS
    QString srchName;     // SRCHNAME
    int matActive = 0;    // MATACTIVE
    double itemWarn = 0;  // ITEMWARN
    QString imageLoc;     // IMAGELOC
    int nonStock = 0;     // NONSTOCK
};
// The row of an open table or of a query's current row.
ItemRow readItemRow(const data::Table& t);
ItemRow readItemRow(data::Dataset& d);

// How a listed item is drawn: discontinued (MATACTIVE 0) yellow with black
// text, to be reordered (ITEMWARN not 0 and NOITEMS at or below it) red
// with white text, any other money green.  The pickers have no package
// and combo looks.
enum class ItemLook { Discontinued, Reorder, Normal };
ItemLook itemLook(const ItemRow& row);
RowColours itemLookColours(ItemLook look);

// An order line: "ORDER BY <columns>" alone, or with " ASC" or " DESC".
enum class SortWay { None, Ascending, Descending };
QString itemOrderLine(const QString& columns, SortWay way);
// "DESC" sorts descending, anything else ascending.
SortWay sortWayOf(const QString& sSortOrder);

// One search condition with its parameter.
struct ItemSearch {
    QString condition;   // "AND UPPER(MATDESC) LIKE UPPER(:sMatDesc)"
    QString param;       // "sMatDesc"
    QString value;       // "%APPLE%"
    QString column;      // "MATDESC"
};

// The searches of the item lists, each "%" + text + "%" (the text as the
// list prepares it: trimmed, in capitals, ...).
ItemSearch codeSearch(const QString& text);          // UPPER(MATCODE) LIKE UPPER(:sMatCode)
ItemSearch barCodeSearch(const QString& text);       // UPPER(BARCODE) LIKE UPPER(:sMatCode)
ItemSearch groupSearch(const QString& text);         // UPPER(STKGROUP) LIKE UPPER(:sStkGrp)
ItemSearch descriptionSearch(const QString& text);   // UPPER(MATDESC) LIKE UPPER(:sMatDesc)
ItemSearch altCodeSearch(const QString& text);       // UPPER(SRCHNAME) LIKE UPPER(:sAltCode)
// The columns those searches run over: a list that opens reads aside those
// without a tag (ItemPages::readAhead).
QStringList itemSearchColumns();

struct ItemQuery {
    QString selectLine = QStringLiteral("SELECT * FROM MATERIALS");
    int coyCode = 0;                    // "WHERE COYCODE =:iCoyCode"
    std::optional<QString> stkLine;     // "AND STKLINE =:sStkLine" (an empty code: items of no line)
    std::optional<ItemSearch> search;
    bool nonStockOnly = false;          // "AND NONSTOCK =:iNonStock" with 1
    QString suppCode;                   // "AND SUPPCODE =:sSuppCode" when not empty
    QString orderLine;                  // none when empty
};
ListStatement itemStatement(const ItemQuery& q);
// The same list read along the tag of orderField, a page at a time
// (TagPages): the statement's conditions as the walk tests them.
TagWalk itemWalk(const ItemQuery& q, const QString& orderField, SortWay way);

// A list of items as a screen shows it: read a page at a time along the
// tag of its order (TagPages) when it is ordered by one field with a tag,
// the next page when the screen scrolls to the end; else listed whole by
// its statement (whose record numbers alone are kept).  Rows are read from
// the table as they are drawn (ListedRows).
//
//   ItemPages list(dataFolder);
//   list.run(query, "MATCODE", SortWay::Descending);   // the first page
//   for (int i = 0; i < list.count(); ++i) draw(list.row(i));
//   if (list.canFetchMore()) list.fetchMore();         // scrolled to the end
class ItemPages {
public:
    // The rows read at first and at each scroll past the end: a screenful
    // and some.
    static constexpr int kPageRows = 64;

    explicit ItemPages(QString dataFolder);

    // A new list: the items of q (its order line made here) ordered by
    // orderField, or by several fields given as "A, B" (listed whole).
    // Throws data::DataError (the list is then empty).
    void run(ItemQuery q, const QString& orderField, SortWay way);
    // The same, a failure shown as an error message (platform::dialogs()).
    void show(const ItemQuery& q, const QString& orderField, SortWay way);
    const ListStatement& statement() const { return statement_; }

    int count() const { return rows_.count(); }
    bool empty() const { return rows_.empty(); }
    ItemRow row(int index) const { return rows_.row(index); }
    ItemRow rowOrEmpty(int index) const { return rows_.rowOrEmpty(index); }
    const RecordList& records() const { return rows_; }

    bool canFetchMore() const { return pages_.canFetchMore(); }
    // Lists the next rows (at most rows of them); how many were added.
    // Throws data::DataError.
    int fetchMore(int rows = kPageRows);
    // Lists the rest (a list printed whole).
    void fetchAll();
    // Rows read from the table to list them (not to draw them) so far.
    uint64_t rowsRead() const;
    // Reads aside the fields without a tag that the list's searches may
    // run over (TagPages::readAhead); awaitReadAhead waits for them.
    void readAhead(const QStringList& fields) { pages_.readAhead(fields); }
    void awaitReadAhead() { pages_.awaitReadAhead(); }

private:
    ListStatement statement_;
    ListQueries queries_;
    ListedRows<ItemRow> rows_;
    TagPages pages_;
};

} // namespace brindle::stock
