#pragma once
// The item details screen and its one-detail dialog: thin forms over
// stock::ItemDetails (stock/OptionLists.h).  Messages, questions and the
// dialog go through platform::dialogs(); the detail's price labels through
// the label screen opener (stock/forms/LabelScreenOpeners.h), which answers
// as a screen not built yet while none is set.
//
//   TStockItemsForm form(dataFolder, iCoyCode, "SHIRT", "Cotton shirt");
//   platform::dialogs().runModal(form);
//   const double total = form.dNoOfItems;   // the hub's NOITEMS when not 0
//
// Every delete asks first; a delete counts as a change, so leaving after
// deleting the last detail hands back a total of 0.  "Return" is offered
// while the detail the grid stands on is sold.
#include "stock/OptionLists.h"

#include <QDialog>

#include <optional>
#include <vector>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace brindle::stock {

class TEditItemsForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditItemsForm(QWidget* parent = nullptr);

    QGroupBox* DetailsBox;          // "  Item details   "
    QLineEdit* DescEdit;            // "Description :"
    QLineEdit* RetailEdit;          // "Retail Price : "
    QLineEdit* BuyEdit;             // "Buy Price :"
    QLineEdit* BarCodeEdit;         // "Bar code  :"
    QDateEdit* PurchasedDate;       // "Purchased :"
    QLineEdit* StockLevelEdit;      // "Stock level :"
    QPushButton* CancelButton;      // "Cancel "
    QPushButton* SaveButton;        // "Save"

    void show(const DetailEntry& entry);
    DetailEntry entry() const;
};

class TStockItemsForm : public QDialog {
    Q_OBJECT
public:
    TStockItemsForm(const QString& dataFolder, int iCoyCode, const QString& sMatCode, const QString& sDesc,
                    QWidget* parent = nullptr);

    int iCoyCode;
    QString sMatCode;
    QString sDesc;
    double dNoOfItems = 0;          // read back by the hub
    int iRecCount = 0;
    bool bAdding = false;
    bool bEditing = false;
    bool bItemsChanged = false;

    QTableWidget* Grid;             // "Item Code", "Description", "Price", "In stock"
    QLabel* TotalLabel;             // "Total items: " + total
    QPushButton* ExitButton;        // "Exit"
    QPushButton* AddButton;         // "Add"
    QPushButton* EditButton;        // "Edit"
    QPushButton* DeleteButton;      // "Delete"
    QPushButton* ReturnButton;      // "Return"
    QPushButton* LabelsButton;      // "Print labels - no bar codes"

    void AddButtonClick();
    void EditButtonClick();
    void DeleteButtonClick();
    void ReturnButtonClick();
    void LabelsButtonClick();
    void ExitButtonClick();

    std::optional<SubRow> currentRow() const;
    void reject() override;   // Escape leaves through "Exit"

private:
    void UpDateItemsQu(uint32_t keepRecNo);
    void showTotal();
    void SetButtons();
    void UpDateItems();
    void ChangeButtons();

    QString dataFolder_;
    ItemDetails details_;
    std::vector<SubRow> rows_;
    bool filling_ = false;
};

} // namespace brindle::stock
