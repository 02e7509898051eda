#pragma once
// The screens the stock hub's buttons open that are not part of the program
// yet: one list of them and one place that answers for them, with the main
// menu's "not part of this version yet" message naming the screen.  A
// screen that gets built takes its button off this list.
//
//   openHubScreen(HubScreen::Suppliers);   // "Suppliers is not part of ..."
#include <QString>

namespace brindle::stock::forms {

enum class HubScreen {
    AddItem,              // "Add F2" and F2: the item editor
    EditItem,             // "Edit F3", F3 and a double click: the item editor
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
// Answers for a screen that is not built: the message naming it.
void openHubScreen(HubScreen screen);

} // namespace brindle::stock::forms
