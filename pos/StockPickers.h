#pragma once
// The counter's stock pickers: the simple list TPOSStockListForm for a
// company without stock lines and TPOSListCodesForm (stock-line scope,
// searches by code, bar code and group, sorting by column) for one with
// them.  Their listings, searches, row looks, the choice of an item and who
// may open the stock hub from them.  pos/forms/StockPickerForms.h shows
// them; tests drive this directly.
//
//   StockPicker picker(dataFolder, coyCode);
//   stock::ItemPages& rows = picker.listing(StockOrder::Code);
//   picker.searchCode("ab");                       // code, then bar code
//   std::optional<QString> code = chooseItem(rows.row(0));   // "Select"
//
// Every listing is parameterised SQL over MATERIALS whose first condition
// is the company, built by the stock lists' statement builder
// (stock/ItemLists.h), whose row columns and colours the pickers share;
// typed text only ever goes in as a parameter.  A listing ordered by one
// field with a tag is read a page at a time (stock::ItemPages): its first
// screenful at once, the rest as the grid scrolls.  Each listing replaces
// the picker's list.  Table failures throw data::DataError.
#include "pos/seams/StockScreens.h"
#include "stock/ItemLists.h"

#include <QString>

#include <optional>
#include <vector>

namespace brindle::pos {

inline const QString kDiscontinuedQuestion = QStringLiteral("Item has been discontinued. Select anyway?");

// The columns of an item row the pickers show and use.
using StockItemRow = stock::ItemRow;
// How a row is drawn (stock::itemLook) and its colours
// (stock::itemLookColours): yellow, red with white text, or money green.
using StockRowLook = stock::ItemLook;

// The orders of the listings.
enum class StockOrder { Code, Description, AltSearch, Group, Supplier, Line, SupplierThenCode };

// One stock line of the company.
struct StockLineRow {
    QString code;         // CNTRLCODE
    QString description;  // STKDESC
};

// One stock group of a stock line.
struct StockGroupRow {
    QString stkGrp;       // STKGRP
    QString grpDesc;      // GRPDESC
};

// Who may add or edit items from a picker: only those the main menu lets
// into "Stock Management" (access level 1).
bool mayOpenStockHub(int accessLevel);

inline const QString kStockHubRefused = QStringLiteral("Your access level does not permit you to add or change stock items.");

// A picker's "New item(s)" and "Edit item": opens the stock hub for the
// cashier of request.iAccessLevel when mayOpenStockHub, else a beep and
// kStockHubRefused and nothing opens, whatever state the button was in.
// True when the hub was opened.
bool openStockHubFor(StockScreens& screens, const StockHubRequest& request);

// "Select": the chosen MATCODE; for a discontinued item only after a beep
// and Yes to kDiscontinuedQuestion (No: nullopt, the picker stays open).
std::optional<QString> chooseItem(const StockItemRow& row);

class StockPicker {
public:
    StockPicker(QString dataFolder, int coyCode);

    // The company's stock lines in code order.
    std::vector<StockLineRow> stockLines() const;
    bool hasStockLines() const { return !stockLines().empty(); }
    // The company's groups of the stock line (STKCOY), in group order; none
    // for an empty code.
    std::vector<StockGroupRow> lineGroups(const QString& stkLine) const;

    // Every item of the company (of the stock line, when one is given); the
    // fields the searches run over without a tag are read aside meanwhile.
    stock::ItemPages& listing(StockOrder order, bool descending = false, const QString& stkLine = {});
    // Items whose description holds the trimmed text (letter case ignored),
    // in the order given.
    stock::ItemPages& searchDescription(const QString& text, StockOrder order, bool descending = false,
                                        const QString& stkLine = {});
    // Items whose code, or failing that whose bar code, holds the text (letter
    // case ignored), in code order; the text is tried trimmed and in capitals,
    // in small letters and trimmed until one finds rows.
    stock::ItemPages& searchCode(const QString& text, bool descending = false, const QString& stkLine = {});
    // Items whose group holds the trimmed text, in code order.
    stock::ItemPages& searchGroup(const QString& text, bool descending = false, const QString& stkLine = {});

private:
    stock::ItemPages& run(const std::optional<stock::ItemSearch>& search, StockOrder order, bool descending,
                          const QString& stkLine);

    QString dataFolder_;
    int coyCode_;
    stock::ItemPages list_;
};

} // namespace brindle::pos
