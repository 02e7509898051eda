#pragma once
// The two item pickers that every stock screen opens to choose an item,
// without widgets (stock/forms/ItemPickerForms.h shows them): the picker by
// stock line TListDisCodesForm and the plain picker TListMatCodesForm.
// One model serves both; what the plain picker does differently is one
// table of data (pickerDifferences) that the model, the form and the tests
// read.
//
//   ItemPicker p(dataFolder, PickerKind::ByLine);
//   p.iCoyCode = 1;
//   p.sSuppCode = "ACME";            // optional: that supplier's items only
//   p.FormShow();                    // descending by code, every line
//   p.searchCode("ab");              // code, then bar code
//   p.setCurrentRow(0);
//   if (p.SelectClick()) ...         // bSelected, CodeHolder, sAltCodeHolder
//
// Every list is one statement over MATERIALS built by itemStatement
// (stock/ItemLists.h) from the picker's state: the company, the active
// line unless "Display all items" is ticked, the search, "Display
// non-stock items only", the supplier, the order.  The statement selects
// the code alone and the picker keeps record numbers; the rows a grid draws
// are read from the table (ListedRows).  A list whose order field has a tag
// is read along it a page at a time instead (TagPages, the same conditions
// as the statement's), so a search over 200,000 items reads the rows of a
// screen and not every match.  Typed text only goes in as the search's parameter, so a
// typed "%" or "_" stays a wildcard.  Messages and questions go through
// platform::dialogs(); a table failure is shown as a message and leaves an
// empty list.
#include "stock/ItemLists.h"
#include "stock/ItemPicture.h"
#include "stock/Navigator.h"
#include "stock/StockRecords.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace brindle::stock {

enum class PickerKind {
    ByLine,   // TListDisCodesForm
    Plain,    // TListMatCodesForm
};

// The lists a picker shows.
enum class ItemList {
    PlainByCode,        // opening, an emptied code search, "Stock code"
    PlainByGroup,       // "Group"
    BySupplier,         // "Supplier"
    ByDescription,      // "Description"
    CodeSearch,         // "Search code :" (then the bar-code pass)
    GroupSearch,        // "Search Group :"
    DescriptionSearch,  // "Search description : "
    AltCodeSearch,      // "Alternate code :"
};

// The item columns a grid can show.
enum class ItemColumn { StockCode, BarCode, Supplier, Group, Description, Price, InStock, AltCode };

// What an emptied search box shows.
enum class WhenEmptied { PlainList, Refresh, Unchanged };

// The differences between the two pickers, as data.
struct PickerDifferences {
    PickerKind kind;
    QString className;                        // TListDisCodesForm / TListMatCodesForm
    QString designCaption;                    // before the opening sets the company's
    bool stockLines;                          // line box, navigator, "Display all items"
    bool codeSearch;                          // "Search code :"
    bool groupSearch;                         // "Search Group :"
    QString altCodeLabel;                     // "Alternate code :" / "Alternate code: "
    std::vector<std::pair<ItemColumn, QString>> columns;     // the grid, left to right, with titles
    std::vector<std::pair<int, ItemList>> titleLists;        // a title click that runs a list
    WhenEmptied emptiedAltCode;
    WhenEmptied emptiedDescription;
    bool nonStockTickShowsPlainList;          // else the tick refreshes
    bool supplierMessageOnOpening;            // empty first list with sSuppCode set
    bool supplierMessageOnDescriptionSearch;  // empty description search, all items, sSuppCode set
    QString discontinuedQuestion;
    QString placementSection;
};
const PickerDifferences& pickerDifferences(PickerKind kind);

namespace PickerText {
inline const QString CaptionPrefix = QStringLiteral("Stock list for:  ");
inline const QString NoLines = QStringLiteral("Stock lines not entered.");
inline const QString LineNotFound = QStringLiteral("Stock line code not found.");
inline const QString NoSupplierItems = QStringLiteral("No stock items for the selected supplier.");
inline const QString PictureCaption = QStringLiteral("Picture of stock item:  ");
} // namespace PickerText

// The text and looks of a grid cell.
QString itemCell(const ItemRow& row, ItemColumn column);

class ItemPicker {
public:
    ItemPicker(QString dataFolder, PickerKind kind);
    ~ItemPicker();
    ItemPicker(const ItemPicker&) = delete;
    ItemPicker& operator=(const ItemPicker&) = delete;

    const PickerDifferences& differences() const { return differences_; }
    const QString& dataFolder() const { return dataFolder_; }

    // Public fields.
    int iCoyCode = 0;
    QString sSuppCode;        // a supplier's items only; cleared when created
    bool bSelected = false;
    QString CodeHolder;       // the chosen MATCODE
    QString sAltCodeHolder;   // the chosen SRCHNAME
    QString sSortOrder;       // "ASC" or "DESC"

    // The opening steps (when the form is first shown); the fields the
    // searches run over without a tag are read aside meanwhile.
    void FormShow();
    // Waits for the fields read aside at opening.
    void awaitReadAhead() { rows_.awaitReadAhead(); }
    QString caption() const { return caption_; }

    // The active line (the picker by line).
    bool lineBoxVisible() const { return differences_.stockLines && !displayAll_; }
    const QString& lineCode() const { return lineCode_; }
    const QString& lineLabel() const { return lineLabel_; }
    // The active line's code: its CNTRLCODE, empty when the company has none.
    QString activeLine() const;
    // Each change of the line edit: the line located, the list refreshed.
    void setLineCode(const QString& code);
    // The line navigator: writes the line's code into the edit.
    void moveLine(NavMove move);

    // The tick boxes.
    bool displayAll() const { return displayAll_; }
    void setDisplayAll(bool ticked);
    bool nonStockOnly() const { return nonStockOnly_; }
    void setNonStockOnly(bool ticked);

    // The search boxes, run at each change.
    void searchCode(const QString& text);
    void searchGroup(const QString& text);
    void searchDescription(const QString& text);
    void searchAltCode(const QString& text);

    // A click on the title of grid column index (in differences().columns).
    void titleClick(int column);
    int boldTitle() const { return boldTitle_; }

    // The list.
    ItemList list() const { return list_; }
    const ListStatement& statement() const { return rows_.statement(); }
    // The rows listed so far: a list along a tag lists a page at a time,
    // the next page when the grid scrolls to the end (fetchMore).
    int rowCount() const { return rows_.count(); }
    static constexpr int kPageRows = ItemPages::kPageRows;
    bool canFetchMore() const { return rows_.canFetchMore(); }
    // Lists the next page; the rows added.
    int fetchMore();
    // Lists the rest (to print the list whole).
    void fetchAll();
    // Rows the lists have read from the table so far (to list them, not to
    // draw them).
    uint64_t rowsRead() const { return rows_.rowsRead(); }
    // The row as the table holds it now (empty when it cannot be read).
    ItemRow row(int index) const { return rows_.rowOrEmpty(index); }
    const RecordList& records() const { return rows_.records(); }
    int currentRow() const { return current_; }
    void setCurrentRow(int index);
    // The grid's cell of row index and grid column column.
    QString cell(int index, int column) const;
    RowColours colours(int index) const { return itemLookColours(itemLook(row(index))); }

    // "Select": true when an item was chosen (the form then closes); a
    // discontinued item only after Yes.  An empty list chooses nothing.
    bool SelectClick();
    // "Image": shown while the current row names a picture.
    bool imageVisible() const;
    ItemImageRequest imageRequest() const;

    // Told after every new list.
    std::function<void()> onListChanged;

private:
    void run(ItemList list, const std::optional<ItemSearch>& search, const QString& orderField, SortWay way);
    void runList(ItemList list);
    void refresh();
    int fetchMore(int rows);
    ItemQuery baseQuery() const;

    QString dataFolder_;
    const PickerDifferences& differences_;
    QString caption_;
    std::vector<StockLine> lines_;
    int activeLine_ = -1;
    QString lineCode_;
    QString lineLabel_;
    bool displayAll_ = true;
    bool nonStockOnly_ = false;
    int boldTitle_ = -1;
    ItemList list_ = ItemList::PlainByCode;
    ItemPages rows_;
    int current_ = -1;
};

} // namespace brindle::stock
