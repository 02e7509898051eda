#pragma once
// What every stock screen works in: the company, the shop's stock modes
// and the current item, handed from the stock hub to each screen it opens.
//
//   StockContext ctx(dataFolder, request);          // the hub's request fields
//   ctx.readModes();                                // book, clothing, options
//   ctx.setCurrentKey(matCodeCoy("ABCD", 1));
//   std::optional<StockItem> item = ctx.currentItem();     // read from the file
//   ctx.updateCurrentItem([](data::Table& t) { ... });     // one locked step
//
// The current item is held by its key (MATCODECOY), never as a copy of its
// row: a screen reads the row when it needs it and writes it by key in a
// locked step on a fresh read (StockRecords::updateItem), so a sale another
// lane posts while the screen is open is never written over.  The hub's grid
// only shows rows; nothing writes back from it.
//
// Failures of the reads and writes throw data::DataError.
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brindle::data {
class Table;
}

namespace brindle::stock {

class StockRecords;
struct StockItem;

// The fields the opener of the stock hub sets.
struct StockHubRequest {
    int iCoyCode = 0;
    QString sGroup;            // set empty by every opener; not used
    bool bfrmCash = true;      // false only from the stock-line button link screen
    bool bFrmCashReg = false;  // from the main menu or the button set-up: deletes take the item's buttons too
    QString sStockCode;        // an item to open on (the counter's "Edit item")
    int iAccessLevel = 0;      // the logged-on user's access level (1 = manager); the item editor's iAccess
};

// The shop's stock modes.
struct StockModes {
    bool bHasBooks = false;         // book-shop mode: StkCntrl.DBF BOOKLIST = 1 for the company
    bool bClothing = false;         // multi-item (clothing) mode: WZGlobal.dbf CLOTHING = 1
    bool hasOptions = false;        // option buttons instead of package lists: HASOPTIONS = 1
    bool settingsPresent = false;   // WZGlobal.dbf is in the data folder
};

class StockContext {
public:
    StockContext(QString dataFolder, const StockHubRequest& request);
    ~StockContext();
    StockContext(const StockContext&) = delete;
    StockContext& operator=(const StockContext&) = delete;

    const QString& dataFolder() const { return dataFolder_; }
    int coyCode() const { return request_.iCoyCode; }
    const StockHubRequest& request() const { return request_; }

    // The modes as the tables give them now: book mode from the company's
    // stock-control row; otherwise clothing and options from the first row
    // of the settings table, when its file is there (the settings row is
    // the first row whichever company it belongs to).  Book mode is never
    // on together with clothing mode.
    const StockModes& readModes();
    const StockModes& modes() const { return modes_; }

    // iAccess (the opener's iAccessLevel) and bFromHosp (false), read by
    // the item editor.
    int iAccess = 0;
    bool bFromHosp = false;

    // The current item's key; empty when there is none.
    const QString& currentKey() const { return currentKey_; }
    void setCurrentKey(const QString& matCodeCoy) { currentKey_ = matCodeCoy; }
    // The current item as the file holds it now; nullopt without one or
    // when another lane deleted it.
    std::optional<StockItem> currentItem() const;
    // One locked step on the current item (see StockRecords::updateItem).
    StockItem updateCurrentItem(const std::function<void(data::Table&)>& change);

    StockRecords& records() { return *records_; }

private:
    QString dataFolder_;
    StockHubRequest request_;
    StockModes modes_;
    QString currentKey_;
    std::unique_ptr<StockRecords> records_;
};

} // namespace brindle::stock
