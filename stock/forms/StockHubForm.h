#pragma once
// The stock hub TMaterialsForm: the company's items in a grid with their
// colours and totals, the three search boxes and the buttons that open the
// stock screens.  It only shows a StockHub (stock/StockHub.h), which holds
// the rules; buttons, keys and text go to it, and it says when to redraw.
//
//   runStockHub(dataFolder, request, owner);   // shown modally, freed on return
//
// The grid reads the rows it draws from the hub, so a company of any size
// opens at once.  Buttons of screens not built yet answer through
// stock/forms/HubScreens.h.  The placement is kept under "MaterialsForm" in
// YWQCash.ini (design size 988 x 698).
#include "stock/HubCommands.h"
#include "stock/StockContext.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace brindle::stock {

class StockHub;

namespace forms {

// The grid's rows: the hub's rows as it reads them, coloured by their look.
class HubGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HubGridModel(StockHub& hub, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The hub rebuilt its list, or changed its titles.
    void reset();
    void titlesChanged();

private:
    StockHub& hub_;
};

class TMaterialsForm : public QDialog {
    Q_OBJECT
public:
    TMaterialsForm(const QString& dataFolder, const StockHubRequest& request, QWidget* parent = nullptr);
    ~TMaterialsForm() override;

    StockHub& hub() { return *hub_; }

    QTableView* StockGrid;
    HubGridModel* model;
    QLineEdit* CodeEdit;             // "By code:"
    QPushButton* GotoButton;         // beside the code box: GotoStockCode
    QLineEdit* DescEdit;             // "By description :"
    QLineEdit* AltEdit;              // "By alternate code "
    QLabel* TotalItemsLabel;
    QLabel* TotalValueLabel;
    QLabel* TotalRetailLabel;
    QLabel* DiscontinuedLegend;
    QLabel* ReorderLegend;
    QLabel* PackageLegend;           // "Is a package" / "Has options"
    QLabel* ComboLegend;
    QLabel* StatusPanel1;
    QLabel* StatusPanel2;            // today's date
    QLabel* StatusPanel3;            // "Inventory management."
    QPushButton* DeleteButton;       // "Delete F6"
    QPushButton* NewLevelsButton;    // "New stock levels"
    QPushButton* BatchButton;        // "Batch details"
    QPushButton* RefreshTotalsButton;// "Refresh totals"
    QPushButton* ExitButton;         // "E&xit"
    QPushButton* Button5;            // "Package items"
    QPushButton* Button13;           // "Options settings"
    QPushButton* ItemDetailsButton;  // "Item details"
    QPushButton* SuppDetailsButton;  // "Suppliers - details"
    QCheckBox* PriceLabelsBox;       // "Set up price labels (A4)"

    // The commands of this form.
    void DeleteItem();
    void NewStockLevels();
    void BatchDetails();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshShown();
    // Opens a screen of the hub and shows what it changed.
    void openHubScreenHere(HubScreen screen);
    void showCurrent();
    void fitColumns();

    std::unique_ptr<StockHub> hub_;
    bool shown_ = false;
    bool leftForNonModal_ = false;
    bool moving_ = false;
};

// Creates the hub for the request, shows it modally over owner and frees it.
void runStockHub(const QString& dataFolder, const StockHubRequest& request, QWidget* owner);

} // namespace forms
} // namespace brindle::stock
