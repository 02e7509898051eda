#pragma once
// The screens the stock hub's buttons open: one list of them and one place
// that opens them for the hub's company.  Screens of the folders built on
// the stock folder (purchasing, labels, ...) are opened through an opener
// the program sets for them when it starts (app/main.cpp); a screen that is
// not part of the program yet answers with the main menu's "not part of
// this version yet" message naming it.
//
//   setHubScreenOpener(HubScreen::StockTake, [](int iCoyCode, QWidget* owner) { ... });
//   openHubScreen(HubScreen::Suppliers, hub, owner);    // supplier maintenance
//   openHubScreen(HubScreen::Help, hub, owner);         // "The help file is not part of ..."
//
// After "Stock take" the hub reads its item list again and returns to the
// item it was on.
#include <QString>

#include <functional>

class QWidget;

namespace brindle::stock {
class StockHub;
}

namespace brindle::stock::forms {

enum class HubScreen {
    AddItem,              // "Add F2" and F2: the item editor
    EditItem,             // "Edit F3" and F3: the item editor
    ViewItem,             // a double click on the grid: the item editor, read-only
    StockConfig,          // "Stock config"
    StockLineButtons,     // "Stock line buttons": stock line and group maintenance
    Suppliers,            // "Suppliers"
    SupplierOrders,       // "Supplier orders"
    Requisitions,         // "Requisitions"
    StockTake,            // "Stock take"
    ReplenishStock,       // "Replenish stock"
    StockStatistics,      // "Stock statistics"
    ItemImage,            // "Get/view image"
    Export,               // "Export"
    LoadFromFile,         // "Load from file"
    UpdateFromFile,       // "Update from file"
    UpdatePrices,         // "Update prices"
    ListSelect,           // "List/Select": the item pickers
    FullList,             // "Full list"
    BySupplier,           // "By supplier"
    SuppliersDetails,     // "Suppliers - details"
    NoBuyPrice,           // "No buy price"
    Specials,             // "Specials"
    Packages,             // "Packages"
    LevelBelow2,          // "Level below 2"
    ReorderItems,         // "Reorder items"
    PriceLabelsA4,        // "Set up price labels (A4)"
    A4Sheet,              // "A4 sheet"
    A4SheetNoBarCodes,    // "A4 sheet no bar codes"
    BarCodesPrices,       // "Bar codes (prices)"
    BarCodesNoPrices,     // "Bar codes (no prices)"
    NoBarCode,            // "No bar code"
    QuantityLabels,       // "Quantity labels"
    WeightLabels,         // "Weight labels"
    LongDescription,      // "Long Description"
    BatchReport,          // "Batch report"
    ItemDetails,          // "Item details"
    PackageItems,         // "Package items"
    OptionsSettings,      // "Options settings"
    MultiItemDiscounts,   // "Multi-item discounts"
    ComboDeals,           // "Combo deals"
    Help,                 // F1
};

// The name the message gives the screen.
QString hubScreenName(HubScreen screen);

// Creates the screen for the company, shows it modally over owner, frees it.
using HubScreenOpener = std::function<void(int iCoyCode, QWidget* owner)>;
// Sets (or, with an empty opener, removes) the opener of a screen.
void setHubScreenOpener(HubScreen screen, HubScreenOpener opener);

// While an opener runs: the MATCODE of the item the hub stood on when its
// button was pressed (the stock card shows it first); empty outside an
// opener and when the hub's list is empty.
QString hubScreenItem();

// Opens the screen for the hub's company over owner, modally (through its
// opener where the program set one), and does what the hub does after it;
// a screen that is not built answers with the message naming it.
void openHubScreen(HubScreen screen, StockHub& hub, QWidget* owner);

} // namespace brindle::stock::forms
