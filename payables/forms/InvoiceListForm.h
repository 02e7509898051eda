#pragma once
// TSupplierChargesForm: the invoices of one supplier of the company, by
// invoice number or due date, and the one picked ("Select").  The charges
// screen opens it from the button beside "Invoice Ref :".
//
//   TSupplierChargesForm list(dataFolder, this);
//   list.iCoyCode = 1;
//   list.sSuppCoy = "1-ACME";            // empty: the company's suppliers, with navigation
//   if (platform::dialogs().runModal(list) == QDialog::Accepted)
//       show(list.sInvSupCoy);           // also sSuppCode, sSuppInv
//
// The list holds the supplier's own invoices only (InvoiceLedger::
// supplierInvoices, SUPPCOY exactly): a supplier whose code contains another's
// never shows the other's.  Opened for a given supplier the list stays on it:
// the supplier navigation and "View/Select" are hidden, so what is picked is
// always an invoice of the supplier the caller shows.  Opened without one,
// navigation and "View/Select" move over the company's suppliers.  A table
// failure is shown as a message and leaves the list empty.
#include "purchasing/SupplierInvoices.h"
#include "stock/Navigator.h"
#include "stock/StockRecords.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace brindle::payables {

// The company's suppliers (JXSupp.DBF, COYNO) by supplier code.
std::vector<stock::Supplier> companySuppliers(const QString& dataFolder, int coyCode);

class TSupplierChargesForm : public QDialog {
    Q_OBJECT
public:
    explicit TSupplierChargesForm(QString dataFolder, QWidget* parent = nullptr);

    // Set by the caller.
    int iCoyCode = 0;
    QString sSuppCoy;
    // Set by "Select".
    QString sInvSupCoy;
    QString sSuppCode;
    QString sSuppInv;
    // "ASC" or "DESC".
    QString sSortOrder = QStringLiteral("DESC");

    QLabel* SuppCodeLabel;          // "Supplier Code :"
    QLabel* NameLabel;              // "Name : "
    QTableWidget* InvGrid;
    QPushButton* SelectBtn;
    QPushButton* ExitBtn;
    QPushButton* ViewSelectBtn;     // "View/Select"
    QPushButton* FirstBtn;
    QPushButton* PriorBtn;
    QPushButton* NextBtn;
    QPushButton* LastBtn;

    // A click on a column title: the direction flips; "Invoice No." and
    // "Due Date" re-read the list by that column and turn bold.
    void TitleClick(int column);
    void SelectBtnClick();
    void ViewSelectBtnClick();
    void moveSupplier(stock::NavMove step);

    const std::vector<purchasing::SupplierInvoice>& rows() const { return rows_; }
    int boldColumn() const { return bold_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSupplier(int index);
    void readList(bool byDueDate);
    void fitColumns();

    QString dataFolder_;
    QString companyName_;
    std::vector<stock::Supplier> suppliers_;
    int supplier_ = -1;
    std::vector<purchasing::SupplierInvoice> rows_;
    int bold_ = -1;
};

} // namespace brindle::payables
