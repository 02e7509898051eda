#pragma once
// The stock take screens: TStockTakeForm (the work rows in a grid, counting,
// loading, the audit and value reports, "Update stock", "Clear stock
// take"), the loading dialog TStockTakeSelectionForm and the audit dialog
// TStkTakeAuditForm.  They only show a StockTake (purchasing/StockTake.h),
// which holds the rules; the reports come from StockTakeReports.h.
//
//   TStockTakeForm form(dataFolder, owner);
//   form.iCoyCode = 1;
//   platform::dialogs().runModal(form);
//
// Loads and updates run on the window thread and show their progress
// (items done of items) in a window-modal progress box that keeps the
// screen drawn and takes no other input meanwhile.  A preview is refused
// while a window with its title is open.  Placement: "StockTakeForm".
#include <QAbstractTableModel>
#include <QDialog>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QTableView;

namespace brindle::purchasing {

class StockTake;
enum class AuditRows;
struct StockTakeProgress;
struct StockLineChoice;

// The grid's rows: "Code", "Description", "In stock" (the count).
class StockTakeGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StockTakeGridModel(StockTake& take, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset();

private:
    StockTake& take_;
};

// The progress of a long piece of work in a window-modal box over owner,
// which stays drawn meanwhile.
class StockTakeProgressBox {
public:
    explicit StockTakeProgressBox(QWidget* owner);
    ~StockTakeProgressBox();
    void show(const StockTakeProgress& progress);
    // The label last shown ("Loading: 1,000 of 2,000 items").
    QString text() const;

private:
    QWidget* owner_;
    std::unique_ptr<QProgressDialog> box_;
};

class TStockTakeForm : public QDialog {
    Q_OBJECT
public:
    TStockTakeForm(const QString& dataFolder, QWidget* parent = nullptr);
    ~TStockTakeForm() override;

    int iCoyCode = 0;
    StockTake* take() { return take_.get(); }

    QTableView* StockGrid;
    StockTakeGridModel* model = nullptr;
    QPushButton* FirstButton;
    QPushButton* PriorButton;
    QPushButton* NextButton;
    QPushButton* LastButton;
    QGroupBox* ItemPanel;            // " Stock Item  "
    QLabel* BarCodeLabel;
    QLabel* CodeLabel;
    QLabel* DescCaption;             // "Description :" / "Title :"
    QLabel* DescLabel;
    QLabel* AuthorLabel;
    QLabel* NumberCaption;           // "Number in stock :"
    QLineEdit* NumberEdit;
    QPushButton* EditButton;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QPushButton* LoadButton;         // "Load from inventory"
    QPushButton* AuditButton;        // "Audit report"
    QPushButton* UpdateButton;       // "Update stock"
    QPushButton* ValueButton;        // "Stock value"
    QPushButton* ClearButton;        // "Clear stock take"
    QPushButton* SelectButton;       // "List / Select"
    QPushButton* ExitButton;
    QLineEdit* CodeSearchEdit;       // "Search by code:"
    QLabel* DescSearchCaption;
    QLineEdit* DescSearchEdit;       // "Search by description :"

    // The commands of the screen.
    void LoadFromInventory();
    void AuditReport();
    void UpdateStock();
    void StockValue();
    void ClearStockTake();
    void ListSelect();
    void Exit();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrent();
    void showMode();

    QString dataFolder_;
    std::unique_ptr<StockTake> take_;
    bool moving_ = false;
};

class TStockTakeSelectionForm : public QDialog {
    Q_OBJECT
public:
    // Works through the stock take screen's rules.
    TStockTakeSelectionForm(StockTake& take, QWidget* parent = nullptr);
    ~TStockTakeSelectionForm() override;

    int iCoyCode = 0;

    QGroupBox* ItemsGroup;           // "  Items to select  "
    QRadioButton* AllButton;
    QRadioButton* ByLineButton;
    QGroupBox* LineGroup;            // "  Stock line selection  "
    QLineEdit* LineCodeEdit;         // "Line code :"
    QLabel* LineDescLabel;
    QPushButton* LineLookupButton;
    QPushButton* FirstButton;
    QPushButton* PriorButton;
    QPushButton* NextButton;
    QPushButton* LastButton;
    QPushButton* CreateButton;
    QPushButton* ExitButton;

    void Create();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLine(int index);

    StockTake& take_;
    std::vector<StockLineChoice> lines_;
    int line_ = -1;
    bool shown_ = false;
};

class TStkTakeAuditForm : public QDialog {
    Q_OBJECT
public:
    TStkTakeAuditForm(const QString& dataFolder, QWidget* parent = nullptr);

    int iCoyCode = 0;

    QRadioButton* DifferencesButton; // "Where stock does not equal inventory"
    QRadioButton* AllButton;         // "All stock entries"
    QPushButton* PrintButton;
    QPushButton* PreviewButton;
    QPushButton* ExitButton;

    void Print();
    void Preview();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AuditRows choice() const;
    bool refusedWhileOpen(const QString& text);

    QString dataFolder_;
};

// Creates the stock take screen for the company, shows it modally over
// owner and frees it.
void runStockTake(const QString& dataFolder, int iCoyCode, QWidget* owner);

} // namespace brindle::purchasing
