#pragma once
// The supplier order screens: TStockOrderForm (the orders with their lines),
// TSuppOrderDetailForm (a line: entry and receiving), TOrderFullForm
// ("Selected" fulfilment) and TOrderBatchForm (a line's batch).  Each only
// shows its model (purchasing/OrderScreen.h, OrderLineEntry.h,
// OrderFulfilment.h), which holds the rules; what is typed goes to the
// model and the form redraws from it.  The line, fulfilment and batch forms
// are handed the order screen's OrderContext and use no table of their
// opener.
//
//   runStockOrders(dataFolder, iCoyCode, owner);   // the stock hub's "Supplier orders"
//
// Placement is kept in YWQCash.ini under "StockOrderForm" and
// "OrderFullForm".
#include "purchasing/OrderLineEntry.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace brindle::purchasing {

class OrderBatchEntry;
class OrderFullEntry;
class StockOrderScreen;
struct OrderContext;
struct StockOrderRequest;

class TSuppOrderDetailForm : public QDialog {
    Q_OBJECT
public:
    TSuppOrderDetailForm(const OrderContext& ctx, LineStatus sStatus, const OrderLine& current,
                         QWidget* parent = nullptr);
    ~TSuppOrderDetailForm() override;

    OrderLineEntry& entry() { return entry_; }

    QCheckBox* AddTaxBox;            // "Add tax to buy price"
    QLineEdit* CodeEdit;             // "Stock Code :"
    QPushButton* PickerButton;
    QLineEdit* SuppStockEdit;        // "Supplier stock Code : "
    QLineEdit* DescEdit;             // "Description :"
    QLineEdit* PriceEdit;            // "Buy price per unit :"
    QLineEdit* OrderedEdit;          // "Number Ordered :"
    QLineEdit* TotalEdit;            // "Total :"
    QLabel* RetailLabel;
    QLineEdit* RetailEdit;
    QLineEdit* TotalProvEdit;        // "Total provided :"
    QLineEdit* ProvidedEdit;         // "Number Provided :"
    QLineEdit* CurrentAmtEdit;       // "Current amount :"
    QLabel* StockLevelLabel;
    QCheckBox* ZeroNegBox;           // "Zero negative stock level and add balance (if any)"
    QPushButton* SaveButton;         // "Save F2"
    QPushButton* CancelButton;       // "Cancel F5"

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void draw();
    void saveLine();

    OrderLineEntry entry_;
    bool opened_ = false;
    bool drawing_ = false;
};

// The detail-item prompt (touch layout, large font).
class TItemsPromptForm : public QDialog {
    Q_OBJECT
public:
    TItemsPromptForm(const QString& dataFolder, int iCoyCode, const QString& sMatCode, const QString& sDesc,
                     QWidget* parent = nullptr);
    ~TItemsPromptForm() override;

    ItemsPrompt& prompt() { return prompt_; }

    QTableWidget* ItemsGrid;         // Item Code, Description, Price, In stock
    QLineEdit* QuantityEdit;         // "Quantity :"
    QPushButton* OrderButton;        // "Order item"
    QPushButton* CloseButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ItemsPrompt prompt_;
    bool opened_ = false;
};

class TOrderFullForm : public QDialog {
    Q_OBJECT
public:
    explicit TOrderFullForm(const OrderContext& ctx, QWidget* parent = nullptr);
    ~TOrderFullForm() override;

    OrderFullEntry& entry() { return *entry_; }

    QTableWidget* LinesGrid;         // Stock Code, Description, On order, Provided
    QPushButton* AllButton;
    QPushButton* ExitButton;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void draw();

    std::unique_ptr<OrderFullEntry> entry_;
    bool opened_ = false;
    bool drawing_ = false;
};

class TOrderBatchForm : public QDialog {
    Q_OBJECT
public:
    TOrderBatchForm(const OrderContext& ctx, const OrderLine& line, QWidget* parent = nullptr);
    ~TOrderBatchForm() override;

    OrderBatchEntry& entry() { return *entry_; }

    QLineEdit* BatchEdit;            // "Batch number :"
    QDateEdit* ManDateEdit;          // "Manufactured date :"
    QDateEdit* ExpDateEdit;          // "Expiration date :"
    QPushButton* SaveButton;
    QPushButton* CancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<OrderBatchEntry> entry_;
    bool opened_ = false;
};

class TStockOrderForm : public QDialog {
    Q_OBJECT
public:
    TStockOrderForm(const QString& dataFolder, const StockOrderRequest& request, QWidget* parent = nullptr);
    ~TStockOrderForm() override;

    StockOrderScreen& screen() { return *screen_; }

    QGroupBox* OrderGroup;           // "  Order  "
    QLineEdit* NumberEdit;           // "Number :"
    QLineEdit* DescEdit;             // "Description :"
    QLineEdit* SuppCodeEdit;         // "Supplier Code :"
    QPushButton* SuppLookupButton;
    QLabel* SuppNameLabel;
    QDateEdit* DateEdit;             // "Order Date :"
    QLineEdit* ValueEdit;            // "Order value:"
    QCheckBox* InvoicedBox;          // "Invoice created"
    QCheckBox* PlacedBox;            // "Placed"
    QCheckBox* ClosedBox;            // "Closed"
    QPushButton* AddButton;
    QPushButton* EditButton;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QPushButton* DeleteButton;
    QPushButton* ExitButton;
    QPushButton* FindButton;
    QPushButton* PrintButton;
    QPushButton* FirstButton;
    QPushButton* PriorButton;
    QPushButton* NextButton;
    QPushButton* LastButton;
    QTableWidget* LinesGrid;
    QGroupBox* DetailsGroup;         // "  Details  "
    QPushButton* AddLineButton;      // "Add F10"
    QPushButton* EditLineButton;     // "Edit F11"
    QPushButton* DeleteLineButton;   // "Delete F12"
    QPushButton* FromSalesButton;
    QPushButton* BatchButton;        // "Order batch"
    QGroupBox* OperationsGroup;      // "  Operations  "
    QPushButton* ChargesButton;
    QPushButton* InvoiceButton;
    QPushButton* EmailButton;
    QPushButton* InventoryButton;
    QGroupBox* FulfilmentGroup;      // "  Fullfillment  "
    QPushButton* FullfilledButton;
    QPushButton* SelectedButton;

    // The line buttons and keys.
    void addLine();
    void editLine();
    void deleteLine();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void draw();

    std::unique_ptr<StockOrderScreen> screen_;
    bool opened_ = false;
    bool drawing_ = false;
};

// The stock hub's "Supplier orders": every supplier's orders, "Inventory"
// disabled.
void runStockOrders(const QString& dataFolder, int iCoyCode, QWidget* owner);

} // namespace brindle::purchasing
