#pragma once
// The stock hub's rules without widgets (TMaterialsForm in stock/forms
// shows it): the company's item list with its sort orders, the three
// searches, the stock-value totals, the row looks, the current item and the
// state of the buttons that depend on it, the activation steps and whether
// the hub may close.
//
//   StockHub hub(dataFolder, request);
//   hub.FormActivate(StockHub::Activation::FirstShow);   // tables, mode, totals, list
//   for (int i = 0; i < hub.rowCount(); ++i) draw(hub.row(i));
//   hub.titleClick(HubColumn::Price);                    // first click: ascending
//   hub.searchDescription("apple");                      // the grid moves to the first match
//   hub.GotoStockCode("abcd");                           // code or bar code, any letter case
//   StockContext& ctx = hub.context();                   // what the hub's screens work on
//
// The list is the statement over MATERIALS for the company ("SELECT * FROM
// MATERIALS" / "WHERE COYCODE =:iCoyCode", with one ORDER BY line for a
// sort); the hub keeps the record numbers it returned, in
// order, and reads the few columns a row shows from the table when the row
// is drawn, so opening a company of 200,000 items reads no row twice and
// holds none in memory.  A drawn row shows what the table holds when it is
// drawn: rows read are kept until another lane changes a row of the table.
// Rows other lanes add show after the next refresh, sort or activation.
//
// The current item is the context's key (MATCODECOY).  Moving to a row
// reads it, sets the key and runs the scroll handling (button states, the
// item's batches).  Nothing the hub reads is written back: the screens it
// opens write the current item by key on a fresh read (StockContext).
//
// Failures: a table that cannot be opened at activation shows "Unable to
// open all tables" and leaves bTablesOpen false (the next activation tries
// again); any other table failure is shown as an error message and leaves
// the list as it was.  Every message goes through platform::dialogs().
#include "stock/ListedRows.h"
#include "stock/StockValues.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
namespace sql {
class Connection;
class Query;
} // namespace sql
} // namespace brindle::data

namespace brindle::stock {

class StockContext;
struct StockHubRequest;
struct StockItem;

// The grid's columns, left to right.
enum class HubColumn { Code, Description, Price, InStock, AddDescr };
inline constexpr int kHubColumns = 5;
QString hubColumnTitle(HubColumn column);

// What a grid row shows and is coloured by.
struct HubRow {
    uint32_t recNo = 0;
    QString matCode;        // MATCODE
    QString matDesc;        // MATDESC
    double matPrice = 0;    // MATPRICE
    double noItems = 0;     // NOITEMS
    QString fdesc;          // fdesc
    int matActive = 1;      // MATACTIVE
    double itemWarn = 0;    // ITEMWARN
    QString subGroup;       // SUBGROUP

    RowLook look() const { return rowLook(matActive, itemWarn, noItems, subGroup); }
    // The cell's text: the price as "0.00", the stock as stored.
    QString text(HubColumn column) const;
};

// The stock-value totals: stock items only (NONSTOCK 0) with stock on hand
// (NOITEMS above 0).
struct HubTotals {
    double items = 0;    // sum of NOITEMS
    double value = 0;    // sum of NOITEMS x MATBUY
    double retail = 0;   // sum of NOITEMS x MATPRICE
    // Items were saved since the sums were taken: the labels say so until
    // "Refresh totals" (or the next activation) takes them again.
    bool stale = false;
    // The three labels under the grid, left to right.
    QString itemsText() const;
    QString valueText() const;
    QString retailText() const;
};

// An order line of the current item that carries a batch id.
struct BatchRow {
    QString ordNum;     // ORDNUM
    QString batchId;    // BATCHID
    QDate expDate;      // EXPDATE
    QDate manDate;      // MANDATE
};

// The buttons whose state the hub sets.
struct HubButtons {
    bool itemDetailsVisible = true;        // "Item details"
    bool suppliersDetailsVisible = true;   // "Suppliers - details"
    bool optionsVisible = true;            // "Options settings"
    bool packageItemsVisible = true;       // "Package items"
    bool packageItemsEnabled = true;
    bool itemDetailsEnabled = true;
    bool batchDetailsVisible = false;      // "Batch details": the current item has batches
    QString packageLegend = QStringLiteral("Is a package");   // or "Has options"
};

namespace HubText {
inline const QString UnableToOpen = QStringLiteral("Unable to open all tables");
inline const QString CaptionPrefix = QStringLiteral("Stock management for :  ");
inline const QString StatusText = QStringLiteral("Inventory management.");
inline const QString IsAPackage = QStringLiteral("Is a package");
inline const QString HasOptions = QStringLiteral("Has options");
inline const QString TotalsStale = QStringLiteral("  (out of date: Refresh totals)");
} // namespace HubText

class StockHub {
public:
    StockHub(QString dataFolder, const StockHubRequest& request);
    ~StockHub();
    StockHub(const StockHub&) = delete;
    StockHub& operator=(const StockHub&) = delete;

    StockContext& context() { return *context_; }
    const StockContext& context() const { return *context_; }
    int coyCode() const;

    // The hub's state.
    bool bBrowsing = false;
    bool bAppending = false;
    bool bEditing = false;
    bool bTablesOpen = false;
    QString sSortOrder;   // "DESC" or "ASC": the next title click's direction

    // Why the hub became the active window.  The activation steps run when
    // it is first shown and when a non-modal window of the program that was
    // active meanwhile (a report preview it opened) hands back; not when a
    // modal screen it opened closes.
    enum class Activation { FirstShow, NonModalWindowClosed, ModalScreenClosed };
    // The activation steps; false when they did not run.
    bool FormActivate(Activation why);

    QString caption() const { return caption_; }
    // The status bar's date: today as "d mmmm yyyy".
    QString statusDate() const;
    const HubButtons& buttons() const { return buttons_; }
    const HubTotals& totals() const { return totals_; }
    // The title drawn bold (the last sort), if any.
    std::optional<HubColumn> boldTitle() const { return boldTitle_; }

    // The list.
    int rowCount() const { return rows_.count(); }
    bool isEmpty() const { return rows_.empty(); }
    // Row index's values as the table holds them now.
    HubRow row(int index) const;
    // The current row, -1 when the list is empty.
    int currentRow() const { return current_; }
    // Moves to a row (a click, a key, the navigator) and runs the scroll
    // handling.
    void setCurrentRow(int index);
    // The current item was written (its markers): the scroll handling again.
    void currentItemWritten() { afterMove(); }
    // The row holding the record, or -1.
    int rowOfRecord(uint32_t recNo) const;
    // The current item, read from the file now.
    std::optional<StockItem> currentItem() const;
    // The current item's batches, as last looked up.
    const std::vector<BatchRow>& batches() const { return batches_; }

    // The list again without an order, or by code, description or price
    // (descending when sSortOrder is "DESC"); each stands on the first row.
    void RefreshStock();
    void ByMatCode();
    void ByMatDesc();
    void ByMatPrice();
    // A click on a column title: the bold title, the direction flipped, and
    // for "Code", "Description" and "Price" the list in that order.
    void titleClick(HubColumn column);
    // Recomputes the totals.
    void CalcStockValue();
    // Items were saved from the hub: the totals are marked out of date (they
    // are taken again by "Refresh totals" and at activation, not per save).
    void itemsSaved() { totals_.stale = true; }

    // The search boxes, run while the user types: the grid moves to the
    // first row the search returns; an empty text, a search that finds
    // nothing or an empty grid leaves it where it is.  True when it moved.
    bool searchCode(const QString& typed);
    bool searchDescription(const QString& typed);
    bool searchAltCode(const QString& typed);
    // The grid on the item with that code, or failing that with that bar
    // code (compared in upper case with the text as given).
    bool FindMatCode(const QString& code);
    // FindMatCode with the text in upper case, then lower case, then as typed.
    bool GotoStockCode(const QString& text);
    // The grid on the company's item with that code exactly (the pickers'
    // choice); false when it is not in the list.
    bool locateMatCode(const QString& matCode);

    // The hub may close unless an item is being written.
    bool canClose() const { return !bAppending && !bEditing; }

    // Told when the list was rebuilt (every row may differ) and when the
    // current row moved.
    std::function<void()> onListChanged;
    std::function<void()> onCurrentChanged;

private:
    bool openTables();
    void runList(const QString& orderLine);
    void afterMove();
    // Runs the search statement with its parameters and moves to its first
    // row; condition is the statement's third line.
    enum class Search { NoRow, NotInList, Moved };
    Search searchAndMove(const QString& condition, const QString& param, const QString& value);
    data::Table& itemTable() const;
    // The hub's connection, and one query per statement it runs, prepared
    // once and closed after each use so that no table stays open.
    data::sql::Query& statement(const QStringList& sql);
    void showFailure(const std::exception& e) const;

    std::unique_ptr<StockContext> context_;
    QString caption_;
    HubButtons buttons_;
    HubTotals totals_;
    std::optional<HubColumn> boldTitle_;
    // The record numbers of the list, and the rows read for drawing while
    // the table's change mark stays the same.
    ListedRows<HubRow> rows_;
    int current_ = -1;
    std::vector<BatchRow> batches_;
    mutable std::unique_ptr<data::Table> items_;
    std::unique_ptr<data::sql::Connection> db_;
    std::map<QString, std::unique_ptr<data::sql::Query>> statements_;
};

// The grid's column fitting on every resize: the columns' widths summed,
// plus 11 for the row indicator; the spare width (client width less that
// sum less 15) is shared, by integer division, among the columns that have
// a minimum width (minimums[i] above 0), each of which then grows by its
// share and is raised to its minimum when below it.  Other columns keep
// their width.
std::vector<int> fittedColumnWidths(std::vector<int> widths, const std::vector<int>& minimums, int clientWidth);
// The minimum widths of the hub's columns (Code 100, Description 220).
std::vector<int> hubColumnMinimums();

// The order lines of an item that carry a batch id, in order-number order
// (none when OrdDetail.dbf is missing), through q, a query of a connection
// on the data folder.
std::vector<BatchRow> itemBatches(data::sql::Query& q, int coyCode, const QString& matCode);
// The statement of itemBatches.
QStringList itemBatchesStatement();

} // namespace brindle::stock
