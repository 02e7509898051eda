#pragma once
// The supplier order screen (TStockOrderForm) without its widgets: the
// company's orders one at a time with their lines, the modes and the
// controls each mode enables (one table, orderControls), the header's add,
// edit, save, cancel and delete, the line guards, "Fullfilled", and the
// buttons that reach other subsystems through OrderScreenSeams.
// purchasing/forms/StockOrderForm shows it; tests drive this directly.
//
//   StockOrderScreen screen(dataFolder, {.iCoyCode = 1});
//   screen.FormActivate();              // orders of every supplier, the first shown
//   screen.add();                       // takes the next order number at once
//   screen.descBox = "Weekly fruit";
//   screen.supplierChanged("ACME");
//   screen.save();                      // back to browsing on the new order
//   if (screen.canAddLine()) ...        // the line screen, handed screen.ctx
//
// The screen holds the order shown by its key in ctx (OrderContext) and
// keeps copies of rows only to show them; every write goes through
// OrderPosting on a fresh read.  Messages and questions go through
// platform::dialogs(); reads that fail are reported and leave the screen
// as it was.
#include "purchasing/OrderContext.h"
#include "purchasing/SupplierOrders.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace brindle::purchasing {

class OrderPosting;

enum class OrderMode { Browsing, Adding, Editing };

// What each control of the screen allows in a mode.
struct OrderControls {
    bool orderGroup = false;     // "  Order  ": the header boxes, the supplier look-up
    bool save = false;
    bool cancel = false;
    bool exit = true;
    bool find = false;
    bool add = false;
    bool edit = false;
    bool remove = false;         // "Delete"
    bool print = false;
    bool navigators = false;     // the orders' and the lines' navigators
    bool grid = false;           // the lines grid
    bool details = false;        // "  Details  ": Add F10, Edit F11, Delete F12, From sales, Order batch
    bool operations = false;     // "  Operations  ": Charges, Invoice, Email, Inventory
    bool fulfilment = false;     // "  Fullfillment  ": Fullfilled, Selected
    bool operator==(const OrderControls&) const = default;
};

// While adding or editing only the header group, "Save", "Cancel" and
// "Exit"; while browsing the reverse, with "  Fullfillment  " only while the
// order is not closed.  Whether the company keeps ledger accounts (the
// opening steps) further limits "  Operations  ".
OrderControls orderControls(OrderMode mode, bool closed, bool operationsAvailable);
// F10, F11 and F12 act only while browsing.
inline bool lineKeysAct(OrderMode mode)
{
    return mode == OrderMode::Browsing;
}

namespace OrderScreenText {
inline const QString Caption = QStringLiteral("Maintaining stock orders for :  ");
inline const QString NothingToEdit = QStringLiteral("Nothing to edit.");
inline const QString ClosedNoEdit = QStringLiteral("Cannot edit order, it has been closed.");
inline const QString SelectSupplier = QStringLiteral("Please select a supplier.");
inline const QString SaveFailed = QStringLiteral("Save did not succeed. Try again.");
inline const QString DeleteFailed = QStringLiteral("Delete failed..is someone else accessing the order?");
inline const QString AskDelete =
    QStringLiteral("This order has been placed, closed or received into stock.  Delete it and all its lines?");
inline const QString ClosedNoAdd = QStringLiteral("Cannot add to order.  It has been closed.");
inline const QString PlacedNoAdd = QStringLiteral("Cannot add to order.  It has been placed.");
inline const QString NoLinesToEdit = QStringLiteral("No stock order details to edit.");
inline const QString NothingToDelete = QStringLiteral("Nothing to delete.");
inline const QString PlacedNoDelete = QStringLiteral("Cannot delete line.  Order has been placed.");
inline const QString UnknownSupplier = QStringLiteral("Cannot find this supplier code.");
inline const QString InvoiceExists = QStringLiteral("Invoice already exists.  To modify click Charges button.");
inline const QString AddLineCaption = QStringLiteral("Adding order line for order: ");
inline const QString EditLineCaption = QStringLiteral("Editing order line for order: ");
} // namespace OrderScreenText

// The screens of other subsystems the order screen opens; until they are
// built the stand-ins answer with the main menu's "not part of this
// version" message.  Each gets the order screen's context.
class OrderScreenSeams {
public:
    virtual ~OrderScreenSeams() = default;
    virtual void printOrder(const OrderContext& ctx, QWidget* owner) = 0;          // "Print"
    virtual void emailOrder(const OrderContext& ctx, QWidget* owner) = 0;          // "Email"
    virtual void linesFromSales(const OrderContext& ctx, QWidget* owner) = 0;      // "From sales"
    virtual void supplierCharges(const OrderContext& ctx, QWidget* owner) = 0;     // "Charges"
    virtual void invoiceFromOrder(const OrderContext& ctx, QWidget* owner) = 0;    // "Invoice"
    // "Find": the order list; the chosen order number, if any.
    virtual std::optional<QString> findOrder(const OrderContext& ctx, QWidget* owner) = 0;
    virtual void inventory(const OrderContext& ctx, QWidget* owner) = 0;           // "Inventory"
};
OrderScreenSeams& orderScreenSeams();
// Installs the screens (nullptr: back to the stand-ins); the caller keeps them.
void setOrderScreenSeams(OrderScreenSeams* seams);

// The opener's fields.
struct StockOrderRequest {
    int iCoyCode = 0;
    QString sSuppCode = {};        // supplier filter: empty lists every supplier's orders
    QString sStkOrder = {};        // the order to show first
    bool inventoryEnabled = true;  // the stock hub disables "Inventory"
};

class StockOrderScreen {
public:
    StockOrderScreen(QString dataFolder, const StockOrderRequest& request);
    ~StockOrderScreen();
    StockOrderScreen(const StockOrderScreen&) = delete;
    StockOrderScreen& operator=(const StockOrderScreen&) = delete;

    // The opening steps, while bTablesOpen is not set: the company's GST
    // state and modes, the ledger check, the orders, the first order shown.
    bool FormActivate();
    // Queries the orders again and shows the order of the number box.
    void reload();

    OrderMode mode() const { return mode_; }
    bool bBrowsing() const { return mode_ == OrderMode::Browsing; }
    OrderControls controls() const;

    // The number box changed: the order with that number is shown.
    void numberChanged(const QString& number);
    // The supplier box changed: its name, its GST registration and "Save".
    void supplierChanged(const QString& code);
    void first();
    void prior();
    void next();
    void last();

    void add();
    void edit();
    bool save();
    void cancel();
    // "Delete": asks first when the order is placed, closed or has received
    // lines; reports a failure and keeps what could not be deleted.
    bool deleteOrder();

    // The line guards; true when the line screen may open (the caption in
    // lineCaption).  Reported otherwise.
    bool canAddLine();
    bool canEditLine();
    bool deleteLine();
    // "Fullfilled".
    bool fullfilled();
    // "Order batch" opens only when the order has lines.
    bool canOpenBatch() const { return currentLine >= 0 && size_t(currentLine) < lines.size(); }
    // "Invoice": refused when the order has an invoice.
    bool canCreateInvoice();
    // After a dialog wrote: the order and its lines read again.
    void showCurrent();

    OrderContext ctx;
    StockOrderRequest request;
    bool bTablesOpen = false;
    bool bInvoiced = false;
    bool operationsAvailable = true;   // "  Operations  " (the company keeps ledger accounts)
    bool invoiceAvailable = true;      // "Invoice" (the ledger table is there)
    QString caption;
    QString lineCaption;

    std::vector<SupplierOrder> orders;
    int current = -1;
    // The header boxes.
    QString numberBox;
    QString descBox;
    QString suppBox;
    QString suppName;
    QDate dateBox;
    QString valueBox = QStringLiteral("0.00");
    bool invoicedBox = false;
    bool placedBox = false;
    bool closedBox = false;
    bool saveEnabled = false;
    bool linesVisible = true;
    // The lines of the order shown.
    std::vector<OrderLine> lines;
    int currentLine = -1;

    OrderPosting& posting() { return *posting_; }

private:
    void showOrder(int index);
    void clearHeader();
    bool invoiceOf(const QString& orderNo) const;

    QString dataFolder_;
    OrderMode mode_ = OrderMode::Browsing;
    std::unique_ptr<OrderPosting> posting_;
};

} // namespace brindle::purchasing
