#pragma once
// The price-list screens: the loading screen TLoadpricesForm ("Load from
// file"), the update screen TMaterialsPriceUpdateForm ("Update from file"),
// the inventory export TInventoryForm ("Export") and their two small
// pickers, TLoadSupplierListFile (a list file) and TSetExportDirectory (the
// export's folder).  The screens only show PriceLoadModel, PriceUpdateModel
// (pricelists/ListScreens.h) and exportInventory (pricelists/
// InventoryExport.h), which hold the rules.
//
//   TLoadpricesForm form(dataFolder, owner);
//   form.model().iCoyCode = 1;
//   platform::dialogs().runModal(form);
//
// A load, update or export runs on a worker thread while the screen shows
// its progress (lines read of the file's lines, then rows written) and
// stays responsive; its buttons are disabled and a close request is refused
// until it ends.  When a screen opens it first completes any price-list run
// a lane left cut short, and says so.
//
// installPriceListScreens() sets the stock hub's openers of the three
// screens (stock/forms/HubScreens.h); the program calls it at start-up.
#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace brindle::pricelists {

class PriceLoadModel;
class PriceUpdateModel;

namespace forms {

struct ListScreenParts;

// "Loading supplier's price list": a file path, typed or picked.
class TLoadSupplierListFile : public QDialog {
    Q_OBJECT
public:
    explicit TLoadSupplierListFile(QWidget* parent = nullptr);

    bool bFileSel = false;
    QString sFileLoc;

    QLineEdit* PathEdit;      // "Load prices from :"
    QTreeView* FileView;      // folders and list files
    QPushButton* BrowseButton;
    QPushButton* ConfirmButton;
    QPushButton* CancelButton;

    void BrowseButtonClick();
    void ConfirmButtonClick();

private:
    QFileSystemModel* files_;
};

// "Setting export destination": a folder, typed or picked.
class TSetExportDirectory : public QDialog {
    Q_OBJECT
public:
    explicit TSetExportDirectory(QWidget* parent = nullptr);

    bool bFileSel = false;
    QString sFileLoc;

    QLineEdit* FolderEdit;    // "Export destination :"
    QTreeView* FolderView;
    QPushButton* ConfirmButton;
    QPushButton* CancelButton;

    void ConfirmButtonClick();

private:
    QFileSystemModel* folders_;
};

class TLoadpricesForm : public QDialog {
    Q_OBJECT
public:
    TLoadpricesForm(const QString& dataFolder, QWidget* parent = nullptr);
    ~TLoadpricesForm() override;

    PriceLoadModel& model() { return *model_; }

    QComboBox* SourceCombo;         // "Stock list is from  :"
    QLabel* FileLabel;
    QPushButton* GetListButton;     // "Get List"
    QPushButton* LoadButton;        // "Load"
    QPushButton* ExitButton;        // "Exit"
    QCheckBox* AddGSTBox;           // "Add G.S.T. to prices"
    QLineEdit* SuppCodeEdit;        // "Supplier's Code is: "
    QLabel* SuppNameLabel;
    QGroupBox* ImportGroup;         // "  Import  "
    QCheckBox* LinesGroupsBox;      // "Includes lines and groups"
    QCheckBox* DistributorBox;      // "Includes distributor price."
    QProgressBar* Progress;
    QLabel* ProgressLabel;

    void FormActivate();
    void GetListButtonClick();
    void LoadButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void redraw();
    ListScreenParts parts();
    std::unique_ptr<PriceLoadModel> model_;
    bool shown_ = false;
    bool running_ = false;
};

class TMaterialsPriceUpdateForm : public QDialog {
    Q_OBJECT
public:
    TMaterialsPriceUpdateForm(const QString& dataFolder, QWidget* parent = nullptr);
    ~TMaterialsPriceUpdateForm() override;

    PriceUpdateModel& model() { return *model_; }

    QComboBox* SourceCombo;         // "Price list is from  :"
    QLabel* FileLabel;
    QPushButton* GetListButton;     // "Get List"
    QPushButton* UpdateButton;      // "Update"
    QPushButton* ExitButton;        // "Exit"
    QCheckBox* CreateNewBox;        // "Create new items"
    QLineEdit* SuppCodeEdit;        // "Supplier Code :"
    QLabel* SuppNameLabel;
    QCheckBox* AddGSTBox;           // "Add G.S.T. to listed prices"
    QCheckBox* DistributorBox;      // "Includes distributor price"
    QCheckBox* StockLevelsBox;      // "Include stock levels"
    QCheckBox* SupplierCodesBox;    // "Update supplier codes"
    QGroupBox* ImportGroup;         // "  Import  "
    QCheckBox* LinesGroupsBox;      // "Includes lines and groups"
    QCheckBox* UpdateLinesBox;      // "Update lines and groups"
    QProgressBar* Progress;
    QLabel* ProgressLabel;

    void FormActivate();
    void GetListButtonClick();
    void UpdateButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void redraw();
    ListScreenParts parts();
    std::unique_ptr<PriceUpdateModel> model_;
    QString dataFolder_;
    bool shown_ = false;
    bool running_ = false;
};

class TInventoryForm : public QDialog {
    Q_OBJECT
public:
    TInventoryForm(const QString& dataFolder, QWidget* parent = nullptr);

    int iCoyCode = 0;

    QPushButton* LocationButton;    // "Location"
    QPushButton* ExportButton;      // "Export"
    QPushButton* CloseButton;       // "Close"
    QCheckBox* LinesGroupsBox;      // "Include lines and groups"
    QCheckBox* DistributorBox;      // "Include distributor price"
    QCheckBox* SelectedLineBox;     // "Selected stock line"
    QCheckBox* WebsiteBox;          // "Export for website"
    QCheckBox* CreatedSinceBox;     // "Items created since a set date"
    QGroupBox* LineGroup;           // "  Select stock line "
    QLineEdit* LineCodeEdit;        // "Line code :"
    QLabel* LineDescLabel;
    QLabel* CreatedLabel;           // "Created since:"
    QDateEdit* CreatedDate;
    QLabel* DestinationLabel;
    QProgressBar* Progress;

    void FormActivate();
    void LocationButtonClick();
    void ExportButtonClick();
    // The destination, as "Location" sets it.
    const QString& destination() const { return destination_; }
    void setDestinationFolder(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void moveLine(int step);   // the navigator: -2 first, -1 prior, 1 next, 2 last
    void lineCodeChanged();
    QString dataFolder_;
    QString destination_;
    QStringList lineCodes_;
    QStringList lineDescs_;
    int lineAt_ = 0;
    bool running_ = false;
};

// Shows the three screens modally over owner for the company.
void runLoadPrices(const QString& dataFolder, int iCoyCode, bool bFrmCash, QWidget* owner);
void runPriceUpdate(const QString& dataFolder, int iCoyCode, bool bFrmCash, QWidget* owner);
void runInventoryExport(const QString& dataFolder, int iCoyCode, QWidget* owner);

void installPriceListScreens(const QString& dataFolder);
void removePriceListScreens();

} // namespace forms
} // namespace brindle::pricelists
