#pragma once
// TSuppChargesForm: the supplier charges screen.  It keeps a supplier's
// invoices (Creditors.DBF) and their charge lines (JXCrDet.DBF), each line
// charged to an expense ledger account with its GST; from it the user
// enters credit and debit notes, lists notes, picks invoices from a list and
// prints the payables reports.  Other screens open it through
// showSupplierCharges (payables/forms/PayablesScreens.h).
//
//   TSuppChargesForm screen(dataFolder, this);
//   screen.iCoyCode = 1;
//   screen.sSuppCode = "ACME";        // empty: the company's first supplier
//   screen.sInvoiceNo = "INV77";      // optional: shown first
//   platform::dialogs().runModal(screen);
//
// The screen is thin: every write goes through InvoiceLedger (the invoice,
// line or note and the header's running totals in one locked step, with its
// refusals), and the GST of the supplier, invoice and account shown lives in
// a ChargesGst, which the screen re-reads when one of its dialogs closes
// (ChargesGst::reactivate) and never resets on activation.  The line
// commands stay off while the supplier has no invoice.  The amounts typed
// are stored as shown, to the cent.  The date in the status bar comes from
// a 1000 ms timer of the application clock, paused while the account
// picker, the note dialog, the supplier lookup or the department picker is
// open.  Table failures are shown as messages; nothing is left half written
// (the ledger's steps are whole).
#include "payables/ChargeRules.h"
#include "purchasing/SupplierInvoices.h"
#include "stock/Navigator.h"
#include "stock/StockRecords.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace brindle::platform {
class Timer;
}

namespace brindle::payables {

class TSuppChargesForm : public QDialog {
    Q_OBJECT
public:
    explicit TSuppChargesForm(QString dataFolder, QWidget* parent = nullptr);
    ~TSuppChargesForm() override;

    enum class Mode { Browse, AddHeader, EditHeader, AddLine, EditLine };

    // Set by the caller.
    int iCoyCode = 0;
    QString sSuppCode;
    QString sInvoiceNo;

    // Supplier.
    QLineEdit* SuppCodeEdit;       // "Supplier Code :", read only
    QLabel* SuppNameLabel;         // "Name : "
    QPushButton* SuppFirstBtn;
    QPushButton* SuppPriorBtn;
    QPushButton* SuppNextBtn;
    QPushButton* SuppLastBtn;
    QLineEdit* SuppSearchEdit;     // "Code :"
    QPushButton* SuppSearchBtn;    // "Search"
    QLabel* SuppSearchLabel;
    QPushButton* ViewSelectBtn;    // "View/Select"

    // Invoice header.
    QLineEdit* InvRefEdit;         // "Invoice Ref :"
    QPushButton* InvListBtn;       // the invoice list
    QLineEdit* InvDescEdit;        // "Description :"
    QDateEdit* DueDateEdit;        // "Due Date :"
    QDateEdit* ChargedEdit;        // "Charged :"
    QLineEdit* ToPayEdit;          // "To pay :"
    QLineEdit* TotalPaidEdit;      // "Total Paid :"
    QLineEdit* InvTaxEdit;         // "Tax :"
    QLineEdit* CreditsEdit;        // "Credits :"
    QLineEdit* DebitsEdit;         // "Debits :"
    QLabel* GstCalcLabel;          // "G.S.T. calculated." / "G.S.T. not calculated."
    QLineEdit* DeptEdit;           // "Department :"
    QPushButton* DeptBtn;          // the department picker
    QLabel* DeptLabel;
    QPushButton* AddBtn;           // "Add F2"
    QPushButton* EditBtn;          // "Edit F3"
    QPushButton* SaveBtn;          // "Save F4"
    QPushButton* CancelBtn;        // "Cancel F5"
    QPushButton* DeleteBtn;        // "Delete F6"
    QPushButton* InvFirstBtn;
    QPushButton* InvPriorBtn;
    QPushButton* InvNextBtn;
    QPushButton* InvLastBtn;
    QLineEdit* InvSearchEdit;      // "Invoice No. :"
    QPushButton* InvSearchBtn;     // "Search"

    // Lines.
    QTableWidget* LinesGrid;       // "Narrative", "Amount", "Tax"
    QPushButton* NewLineBtn;       // "New F10"
    QPushButton* EditLineBtn;      // "Edit F11"
    QPushButton* DeleteLineBtn;    // "Delete F12"
    QGroupBox* LinePanel;          // "   Maintain details"
    QLineEdit* LineNoEdit;         // "Line No."
    QLineEdit* AcctEdit;           // "Ledger account :"
    QPushButton* AcctBtn;          // the account picker
    QLabel* AcctLabel;
    QLabel* AcctDeptLabel;
    QLineEdit* NarrativeEdit;      // "Narrative : "
    QLineEdit* AmountEdit;         // "Amount :"
    QLabel* LineChargeCaption;
    QLineEdit* LineChargeEdit;     // "Line  Charge: "
    QLabel* LineTaxCaption;
    QLineEdit* LineTaxEdit;        // "Tax :"
    QLineEdit* UnitsEdit;          // "No. of Units : "
    QCheckBox* AddTaxCheck;        // "Add tax"
    QPushButton* LineSaveBtn;      // "Save"
    QPushButton* LineCancelBtn;    // "Cancel"

    QPushButton* CrDrBtn;          // "Credits/Debits"
    QPushButton* ListNotesBtn;     // "List Notes"
    QPushButton* PrintBtn;         // "Print"
    QPushButton* ExitBtn;          // "Exit"
    QLabel* StatusPanel1;
    QLabel* StatusPanel2;          // the date

    // Handlers, as the buttons and fields call them.
    void AddBtnClick();
    void EditBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();
    void DeleteBtnClick();
    void NewLineClick();
    void EditLineClick();
    void DeleteLineClick();
    void LineSaveClick();
    void LineCancelClick();
    void AcctEditChange();
    void AmountEditChange();
    void LineChargeEditChange();
    void DeptEditChange();
    void DeptBtnClick();
    void AcctBtnClick();
    void InvListBtnClick();
    void InvSearchClick();
    void SuppSearchClick();
    void ViewSelectClick();
    void CrDrBtnClick();
    void ListNotesClick();
    void PrintClick();
    void moveInvoice(stock::NavMove step);
    void moveSupplier(stock::NavMove step);
    void showLineAt(int row);

    Mode mode() const { return mode_; }
    const ChargesGst& gst() const { return *gst_; }
    const std::optional<purchasing::SupplierInvoice>& shownInvoice() const { return invoice_; }
    const std::vector<purchasing::ChargeLine>& shownLines() const { return lines_; }
    const std::optional<stock::Supplier>& shownSupplier() const { return supplier_; }
    bool dateTimerActive() const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void opening();
    void showSupplier(const stock::Supplier& supplier);
    void readInvoices();
    void showInvoiceAt(int index);
    void showInvoiceByKey(const QString& invSupCoy);
    void readLines(uint32_t keepRecNo);
    void showLine();
    void clearLineFields(int lineNo);
    void clearHeaderFields();
    void showTax();
    void setMode(Mode mode);
    void applyMode();
    // Runs one of the screen's dialogs: the date timer paused when asked,
    // the GST state re-read when it closes.
    int runDialog(QDialog& dialog, bool pauseTimer);
    void afterDialog(bool pauseTimer);
    void tickDate();
    bool lineMode() const { return mode_ == Mode::AddLine || mode_ == Mode::EditLine; }
    bool headerMode() const { return mode_ == Mode::AddHeader || mode_ == Mode::EditHeader; }
    // Whether a line command may start: browsing an invoice whose GST is not
    // yet calculated (lockedText is shown when it is).
    bool lineCommandAllowed(const QString& lockedText) const;

    QString dataFolder_;
    bool bTablesOpen = false;
    QString companyName_;
    std::unique_ptr<ChargesGst> gst_;
    std::unique_ptr<platform::Timer> dateTimer_;
    std::vector<stock::Supplier> suppliers_;
    std::optional<stock::Supplier> supplier_;
    QString sSupTrNo;
    std::vector<purchasing::SupplierInvoice> invoices_;   // in stored order
    int invIndex_ = -1;
    std::optional<purchasing::SupplierInvoice> invoice_;
    QString sDeptLink;
    std::vector<purchasing::ChargeLine> lines_;
    int lineIndex_ = -1;
    Mode mode_ = Mode::Browse;
    bool showing_ = false;   // fields being filled from rows: no handlers
};

} // namespace brindle::payables
