#pragma once
// The stock line and group maintenance screen TStockControlForm over
// StockLineMaintenance (stock/StockLineMaintenance.h): the line box with
// its navigator and buttons, the group grid with its navigator and buttons,
// and the group panel.  Every command copies the boxes into the model, runs
// it and shows the model again.
//
//   runStockControl(dataFolder, iCoyCode, owner);   // modal; returns nothing
//
// The window has no title-bar buttons and does not close while a line or a
// group is being edited.  Its placement is kept under "StockControlForm".
#include "stock/StockLineMaintenance.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace brindle::stock::forms {

class ListGridModel;

class TStockControlForm : public QDialog {
    Q_OBJECT
public:
    TStockControlForm(const QString& dataFolder, int iCoyCode, QWidget* parent = nullptr);

    StockLineMaintenance& model() { return model_; }

    QGroupBox* LineBox;              // " Current Stock Line Configuration "
    QLineEdit* LineCodeEdit;         // "Line Code : "
    QLineEdit* LineDescEdit;         // "Description :"
    QLineEdit* FdescEdit;            // "Add description: "
    QPushButton* NewButton;
    QPushButton* EditButton;
    QPushButton* CancelButton;
    QPushButton* SaveButton;
    QPushButton* DeleteButton;
    QPushButton* ExitButton;
    QWidget* LineNavigator;
    QTableView* GroupGrid;
    ListGridModel* groupModel;
    QWidget* GroupNavigator;
    QPushButton* NewGroupButton;
    QPushButton* EditGroupButton;
    QPushButton* DeleteGroupButton;
    QGroupBox* GroupPanel;           // "Adding new group." / "Editing group."
    QLineEdit* GroupCodeEdit;        // "Code :"
    QCheckBox* TaxBox;               // "Sales tax enabled"
    QLineEdit* GroupDescEdit;        // "Description :"
    QCheckBox* SaleOnBox;            // " Sale on"
    QLineEdit* PercentEdit;          // "Percent :"
    QDateEdit* SaleStartEdit;        // "Sale between :"
    QDateEdit* SaleEndEdit;          // "and :"
    QPushButton* SaveGroupButton;    // "Save group"
    QPushButton* GroupCancelButton;  // "Cancel"

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Copies the boxes into the model, runs command, shows the model.
    void run(const std::function<void()>& command);
    void pull();
    void push();

    StockLineMaintenance model_;
    bool shown_ = false;
};

// Creates the screen for the company, shows it modally over owner, frees it.
void runStockControl(const QString& dataFolder, int iCoyCode, QWidget* owner);

} // namespace brindle::stock::forms
