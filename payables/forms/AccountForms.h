#pragma once
// The ledger account screen and its two account pickers, thin forms over
// payables/LedgerAccounts.h (the save rules) and payables/AccountLists.h
// (modes, department texts, list order).
//
//   TJXCashAccountForm  "Ledger accounts belonging to : " + name   iCoyCode -> bNewAcct
//   TAcctsListForm      "View/Select Ledger Accounts"              iCoyCode, sTranType -> bSelected, CodeHolder
//   TDeptAcctListForm   caption set by the caller                  iCoycode, sTypeCode -> bSelected, CodeHolder
//
// Each is created by its caller, given its fields, shown modally through
// platform::dialogs() and read.  Every form keeps its place and size in
// YWQCash.ini under its own section ("JXCashAccountForm", "AcctsListForm",
// "DeptAcctListForm").  The account screen writes JXAccDet.DBF only through
// LedgerAccounts::save: a refused save shows why and stays in its mode, so
// the user can correct it or cancel.  The pickers write nothing.
#include "payables/AccountLists.h"

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace brindle::stock::forms {
class ListGridModel;
}

namespace brindle::payables {

// Account maintenance for one company.
class TJXCashAccountForm : public QDialog {
    Q_OBJECT
public:
    explicit TJXCashAccountForm(QString dataFolder, QWidget* parent = nullptr);

    int iCoyCode = 0;
    bool bNewAcct = false;   // a new account was saved

    QTableView* AcctGrid;
    QLineEdit* CodeEdit;            // "Account Code :"
    QLabel* CodeLabel;              // the duplicate warning
    QPushButton* CodeButton;        // the account picker
    QRadioButton* IncomeRadio;
    QRadioButton* ExpenseRadio;
    QLineEdit* DescrEdit;           // "Description :"
    QLineEdit* DeptCodeEdit;        // "Department :"
    QLabel* DeptLabel;
    QPushButton* DeptButton;        // the department picker
    QCheckBox* AffectsTaxCheck;     // "Affects tax amount"
    QCheckBox* ApplyGstCheck;       // "Apply G.S.T."
    QCheckBox* ActiveCheck;         // "Active"
    QPushButton* NewButton;         // "&New"
    QPushButton* EditButton;        // "E&dit"
    QPushButton* SaveButton;        // "&Save"
    QPushButton* CancelButton;      // "&Cancel"
    QPushButton* ExitButton;        // "E&xit"
    QLabel* StatusPanel1;           // the mode
    QLabel* StatusPanel2;           // today's date

    AccountMode mode() const { return mode_; }
    // The grid's current account, or nothing for an empty list.
    const LedgerAccount* current() const;

    void NewButtonClick();
    void EditButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void ExitButtonClick();
    void CodeButtonClick();
    void DeptButtonClick();
    void CodeEditChange();
    void DeptCodeEditChange();

    // Closing while adding or editing is refused with a beep and a warning.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void readList(std::optional<uint32_t> showRecNo);
    void showRow();
    void setMode(AccountMode mode);
    void gridMoved();

    QString dataFolder_;
    QString busName_;
    bool bTablesOpen = false;
    AccountMode mode_ = AccountMode::Browse;
    std::vector<LedgerAccount> rows_;
    int row_ = -1;
    stock::forms::ListGridModel* gridModel_;
    bool showing_ = false;          // fields filled by the screen, not typed
    QString deptAtEdit_;            // the department code shown when editing began
    bool editHasTransactions_ = false;
};

// "View/Select Ledger Accounts": the company's accounts, by code descending
// first; a click on "Account No." or "Description" orders by it, flipping
// the direction.
class TAcctsListForm : public QDialog {
    Q_OBJECT
public:
    explicit TAcctsListForm(QString dataFolder, QWidget* parent = nullptr);

    int iCoyCode = 0;
    QString sTranType;       // set by callers, not used by the list
    bool bSelected = false;
    QString CodeHolder;      // the chosen ACCTCODE

    QTableView* AcctGrid;
    QPushButton* SelectButton;   // "Select"
    QPushButton* CloseButton;    // "Close"
    QPushButton* NewAcctButton;  // "New Acct."

    const std::vector<LedgerAccount>& rows() const { return rows_; }
    const AccountListOrder& order() const { return order_; }

    void FormActivate();
    void TitleClick(int column);
    void SelectButtonClick();
    void CloseButtonClick();
    void NewAcctButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void runList();

    QString dataFolder_;
    AccountListOrder order_;
    std::vector<LedgerAccount> rows_;
    stock::forms::ListGridModel* gridModel_;
};

// The department account picker: the company's accounts by code, of one
// type or of both.
class TDeptAcctListForm : public QDialog {
    Q_OBJECT
public:
    explicit TDeptAcctListForm(QString dataFolder, QWidget* parent = nullptr);

    int iCoycode = 0;
    QString sTypeCode = kAnyAccountType;   // "BOTH" or the TYPECODE required
    QString sLinkCode;                     // cleared by callers, not used
    bool bSelected = false;
    QString CodeHolder;                    // the chosen ACCTCODE

    QTableView* AcctGrid;
    QPushButton* SelectButton;   // "Select"
    QPushButton* NewButton;      // "New"
    QPushButton* CloseButton;    // "Close"

    const std::vector<LedgerAccount>& rows() const { return rows_; }

    void FormActivate();
    void SelectButtonClick();
    void NewButtonClick();
    void CloseButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString dataFolder_;
    std::vector<LedgerAccount> rows_;
    stock::forms::ListGridModel* gridModel_;
};

} // namespace brindle::payables
