#pragma once
// The supplier screens over stock/SupplierLookups.h and
// stock/SupplierMaintenance.h: the lookup TSupplierViewForm, the picker
// TSupplierListForm and the maintenance screen TAddEditSuppForm.
//
//   std::optional<QString> code = pickSupplier(dataFolder, iCoyCode, owner);      // the lookup
//   std::optional<QString> code = pickSupplierFromList(dataFolder, iCoyCode, owner);
//   bool saved = runSupplierMaintenance(dataFolder, iCoyCode, owner);             // bUpDated
//
// Each keeps its placement under its own name ("SupplierViewForm",
// "SupplierListForm", "AddEditSuppForm").  The lookup's "Suppliers" opens
// the maintenance screen and reads its list again when a supplier was
// saved.  The maintenance screen does not close while adding or editing.
#include "stock/SupplierLookups.h"
#include "stock/SupplierMaintenance.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace brindle::stock::forms {

class ListGridModel;

class TSupplierViewForm : public QDialog {
    Q_OBJECT
public:
    TSupplierViewForm(const QString& dataFolder, QWidget* parent = nullptr);

    SupplierLookup& model() { return model_; }

    QLineEdit* CodeSearchEdit;   // "Search by Code :"
    QLineEdit* NameSearchEdit;   // "Search by Coy Name : "
    QPushButton* DisplayAllButton;
    QTableView* DBGrid1;
    ListGridModel* gridModel;
    QPushButton* BitBtn3;        // "Select"
    QPushButton* CloseButton;    // "Close"
    QPushButton* SuppliersButton;   // "Suppliers"

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRows();
    void fitColumns();

    QString dataFolder_;
    SupplierLookup model_;
};

class TSupplierListForm : public QDialog {
    Q_OBJECT
public:
    TSupplierListForm(const QString& dataFolder, QWidget* parent = nullptr);

    SupplierPicker& model() { return model_; }

    QLineEdit* CodeEdit;         // "Code : "
    QLineEdit* NameEdit;         // "Business Name :"
    QLabel* SelectedLabel;       // "Selected Code : " and the code
    QPushButton* DisplayAllButton;
    QTableView* DBGrid1;
    ListGridModel* gridModel;
    QPushButton* SelectButton;
    QPushButton* CancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRows();
    void showSelected();

    SupplierPicker model_;
};

class TAddEditSuppForm : public QDialog {
    Q_OBJECT
public:
    TAddEditSuppForm(const QString& dataFolder, QWidget* parent = nullptr);

    SupplierMaintenance& model() { return model_; }

    QLineEdit* CodeEdit;         // "Supplier Code :"
    QLineEdit* BankEdit;         // "Bank Account :"
    QLineEdit* FirstNameEdit;    // "Contact Name :" first
    QLineEdit* InitialEdit;      //   initial
    QLineEdit* LastNameEdit;     //   last
    QLineEdit* BusNameEdit;      // "Company Name :"
    QCheckBox* GstBox;           // "Registered for sales tax"
    QLineEdit* PhoneEdit;
    QLineEdit* MobileEdit;
    QLineEdit* FaxEdit;
    QLineEdit* EmailEdit;
    QLineEdit* PhyEdit1;
    QLineEdit* PhyEdit2;
    QLineEdit* PhyEdit3;
    QLineEdit* PostEdit1;
    QLineEdit* PostEdit2;
    QLineEdit* PostEdit3;
    QLineEdit* PostCodeEdit;
    QPlainTextEdit* NotesEdit;   // "Notes :"
    QPushButton* ExitButton;     // "Exit"
    QPushButton* AddButton;      // "Add F2"
    QPushButton* EditButton;     // "Edit F3"
    QPushButton* SaveButton;     // "Save F4"
    QPushButton* CancelButton;   // "Cancel F5"
    QPushButton* DeleteButton;   // "Delete F6"
    QWidget* Navigator;
    QWidget* SearchBox;          // "  Search  "
    QLineEdit* SearchCodeEdit;   // "Supplier Code :"
    QLineEdit* SearchNameEdit;   // "Company name "

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void run(const std::function<void()>& command);
    void pull();
    void push();
    std::vector<QWidget*> boxes() const;

    SupplierMaintenance model_;
    bool shown_ = false;
    bool pushing_ = false;
};

// The lookup, "Select" enabled as asked: the chosen SUPPCODE, nullopt when
// it was closed without a choice.
std::optional<QString> pickSupplier(const QString& dataFolder, int iCoyNo, QWidget* owner,
                                    bool selectEnabled = true);
// The picker: the chosen SUPPCODE, nullopt on "Cancel".
std::optional<QString> pickSupplierFromList(const QString& dataFolder, int iCoyCode, QWidget* owner);
// Supplier maintenance for the company; true when a supplier was saved.
bool runSupplierMaintenance(const QString& dataFolder, int iCoyCode, QWidget* owner, const QString& sSuppCoy = {});

} // namespace brindle::stock::forms
