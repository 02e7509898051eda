#pragma once
// The screens the stock hub's buttons open: one list of them and one place
// that opens them for the hub's company, or, for a screen that is not part
// of the program yet, answers with the main menu's "not part of this
// version yet" message naming the screen.
//
//   openHubScreen(HubScreen::Suppliers, hub, owner);    // supplier maintenance
//   openHubScreen(HubScreen::StockTake, hub, owner);    // "Stock take is not part of ..."
#include <QString>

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
// True for the screens the program has.
bool hubScreenBuilt(HubScreen screen);
// Opens the screen for the hub's company over owner, modally, and does
// what the hub does after it; a screen that is not built answers with the
// message naming it.
void openHubScreen(HubScreen screen, StockHub& hub, QWidget* owner);

} // namespace brindle::stock::forms
