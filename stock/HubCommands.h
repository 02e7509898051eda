#pragma once
// The stock hub's commands without widgets: for every button of the hub,
// what must hold before its screen opens (with the refusal's beeps and
// message), the fields the screen is given, and what the hub does once the
// screen has closed (nothing, read its list again, read it again and go
// back to the same item, move to the code the screen handed back, or keep
// the item's structure markers in step).
//
//   runHubCommand(HubScreen::SupplierOrders, hub, owner, factory);
//   const HubCommand& c = hubCommand(HubScreen::LongDescription);   // its row
//
// Design: one table (hubCommands()) holds every command's condition, the
// fields it hands on and its after-action; runHubCommand() reads the row,
// checks, fills a HubScreenCall, hands it to the factory, which creates the
// screen, shows it modally and frees it, and acts on the HubScreenAnswer the
// factory gives back.  The program's factory (stock/forms/HubScreens.h)
// opens the real screens; tests hand in a recording one.  The structure
// commands ("Package items", "Combo deals", "Item details") write the item's
// markers afterwards, each in one locked step on a fresh read of the item
// (StockContext::updateCurrentItem): a marker write that fails is reported
// and leaves the item as it was.  A package or combo mark is cleared only
// when the item has no components stored, whatever the screen answered.  The details total is summed from the
// detail rows as they are stored at the moment of the write, under the
// item's lock, so pieces another lane sold while the details screen was open
// are not written back.
//
// Every message and beep goes through platform::dialogs().
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace brindle::stock {

class StockHub;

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
    NewStockLevels,       // "New stock levels"
    BatchDetails,         // "Batch details"
    BatchReport,          // "Batch report"
    ItemDetails,          // "Item details"
    PackageItems,         // "Package items"
    OptionsSettings,      // "Options settings"
    MultiItemDiscounts,   // "Multi-item discounts"
    ComboDeals,           // "Combo deals"
    Help,                 // F1
};

// What must hold before a command's screen opens.
enum class HubNeed {
    Nothing,
    Row,             // the grid has a row; otherwise nothing happens
    RowOrRefuse,     // the grid has a row; otherwise a beep and the refusal
    NoRows,          // the grid is empty; otherwise a beep and the refusal
    ActiveRow,       // a row whose item is active; discontinued: a beep and the refusal
    Structure,       // the structure checks of the command (see runHubCommand)
};

// What the hub does after the screen closed.
enum class HubAfter {
    Nothing,
    Refresh,              // RefreshStock: the grid on its first row
    RefreshAndReturn,     // RefreshStock, then back to the item it was on
    EditorRefresh,        // the item editor wrote: bTablesOpen off while open, then Refresh
    LocateCodeHolder,     // bSelected and CodeHolder set: the grid on that MATCODE
    LocateWhenOk,         // modal result OK and CodeHolder set: the grid on that MATCODE
    FindSCode,            // sCode set: FindMatCode(sCode)
    PackageMarker,        // no components left (none stored either): SUBGROUP cleared
    ComboMarker,          // changed components: "COMBO"; none (none stored): SUBGROUP cleared
    DetailsTotal,         // a total: HASITEMS 1, NOITEMS the details' stock; then back to the item
};

// The fields a command hands to its screen (a set of flags).
namespace HubField {
enum : unsigned {
    CoyCode = 1u << 0,       // iCoyCode
    MatCode = 1u << 1,       // sMatCode = the item's MATCODE
    LabelCode = 1u << 2,     // sBarCode = the item's BARCODE, or its MATCODE without one
    Desc = 1u << 3,          // sDesc = MATDESC
    StkLine = 1u << 4,       // sStkLine = STKLINE
    FrmCash = 1u << 5,       // bFrmCash = the hub's bfrmCash
    HasClothing = 1u << 6,   // bHasclothing = the hub's bClothing
    IsBooks = 1u << 7,       // bIsBooks = the hub's bHasBooks
    SelectWhileBrowsing = 1u << 8,   // "Select" enabled while the hub is browsing
    SuppEmpty = 1u << 9,     // sSuppCode / sSuppCoy empty; supplier order's "Inventory" disabled
    Picture = 1u << 10,      // sDataPath = IMAGELOC, sMatCodeCoy = code-company
    Editor = 1u << 11,       // bBrowsing, bAppending, bEditing, iAccess
};
}

// What a command's screen is given.
struct HubScreenCall {
    HubScreen screen = HubScreen::Help;
    StockHub* hub = nullptr;     // the hub whose data the screen works on
    QWidget* owner = nullptr;
    QString dataFolder;
    unsigned fields = 0;         // HubField flags: which of the following are set
    int iCoyCode = 0;
    QString caption;             // empty: the screen's own
    QString sMatCode;
    QString sBarCode;
    QString sDesc;
    QString sStkLine;
    QString sDataPath;
    QString sMatCodeCoy;
    bool bFrmCash = false;
    bool bHasclothing = false;
    bool bIsBooks = false;
    bool selectEnabled = true;
    bool bBrowsing = false;
    bool bAppending = false;
    bool bEditing = false;
    int iAccess = 0;
};

// What a screen hands back when it closes.
struct HubScreenAnswer {
    bool modalOk = false;          // closed with OK
    bool bSelected = false;
    QString CodeHolder;
    QString sCode;
    bool bHasComponents = true;    // a component screen: the item has components
    bool bModified = false;        // a component screen: something changed
    double dNoOfItems = 0;         // the details screen: the pieces' stock total
};

// Creates the screen for the call, shows it modally and frees it.
using HubScreenFactory = std::function<HubScreenAnswer(const HubScreenCall&)>;

// One row of the table.
struct HubCommand {
    HubScreen screen;
    HubNeed need;
    unsigned fields;            // HubField flags
    QString captionPrefix;      // the caption: prefix + captionOf (none when empty)
    enum class CaptionOf { None, Nothing, Desc, Code, LabelCode } captionOf;
    HubAfter after;
    QString refusal;            // the message of a refusal
};

// Every command, in the order of HubScreen.
const std::vector<HubCommand>& hubCommands();
const HubCommand& hubCommand(HubScreen screen);

namespace HubCommandText {
inline const QString NoItemsToEdit = QStringLiteral("There are no stock items to edit.");
inline const QString MayNotLoad = QStringLiteral(
    "You may not load from a text file.  There are already stock items.  Use 'Update from file' to update.");
inline const QString Discontinued = QStringLiteral("Item has been discontinued.");
inline const QString WeighedPackage = QStringLiteral("Weighing items cannot be made into packages.");
inline const QString NotAPackage =
    QStringLiteral("This item is not set as a package.  Edit and check 'Is a package'.");
inline const QString WeighedCombo = QStringLiteral("Weighing items cannot be made into combo prices.");
inline const QString AlreadyNamed =
    QStringLiteral("This item is already either an option or part of a package or an existing combo deal.");
inline const QString IsAPackage = QStringLiteral("This item has been defined as a package.");
inline const QString PackageNoDetails =
    QStringLiteral("You cannot add item details to a stock package. Select 'Package items' instead.");
inline const QString MarkerNotSaved = QStringLiteral("The item could not be updated: ");
} // namespace HubCommandText

// Runs the command on the hub's current item through factory.
void runHubCommand(HubScreen screen, StockHub& hub, QWidget* owner, const HubScreenFactory& factory);

// The hub's marker writer: SUBGROUP empty without components, "PACKAGE"
// for kind "PACK", "COMBO" for any other kind; one locked step on the
// current item, with the hub out of browsing while it writes.  A failed
// write is reported and leaves SUBGROUP as it was; false then.
bool UpdateStock(StockHub& hub, bool hasComponents, const QString& kind);

} // namespace brindle::stock
