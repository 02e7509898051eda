#pragma once
// TSuppRptDiaForm: the payables report selection dialog ("Supplier charges
// report selection for : " and the company's name).  It chooses the
// invoices (all, unpaid, paid), the period, detail or summary and all
// suppliers or one, then previews or prints the all-suppliers report or the
// one-supplier report (payables/PayablesReports.h).
//
//   TSuppRptDiaForm form(dataFolder, 1);
//   platform::dialogs().runModal(form);        // or showPayablesReports()
//
// The report runs under the caption "Supplier charges": while a preview of
// that title is open, Preview and Print are refused with two beeps.  A
// company without invoices, or a chosen supplier without any, is refused
// with its message and nothing is shown, as is a choice that lists no
// invoice.  A long read shows the reading progress window.  A data folder
// that cannot be read is reported and leaves the dialog open.  The preview
// window belongs to the dialog (it closes with it); Print sends the report
// to the application's current printer and closes the dialog.  The
// placement is kept under "SuppRptDiaForm".
#include "payables/PayablesReports.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace brindle::payables {

inline const QString kSupplierChargesCaption = QStringLiteral("Supplier charges");

class TSuppRptDiaForm : public QDialog {
    Q_OBJECT
public:
    TSuppRptDiaForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);

    const int iCoyCode;

    // "  Charges Status  "
    QRadioButton* AllRadio;          // "All "
    QRadioButton* UnpaidRadio;       // "Unpaid"
    QRadioButton* PaidRadio;         // "Paid"
    // "  Report Content  "
    QRadioButton* DetailRadio;       // "Detail"
    QRadioButton* SummaryRadio;      // "Summary"
    QCheckBox* FromDateBox;          // "Enter 'From' &date"
    QLabel* FromDateLabel;           // "&Date payments entered from "
    QDateEdit* FromDate;
    QDateEdit* ToDate;               // "To"
    QCheckBox* SupplierBox;          // "&Report for selected supplier :"
    QLabel* SuppCodeLabel;           // "Supplier Code :"
    QLineEdit* SuppCodeEdit;
    QLabel* SuppNameLabel;           // the supplier's BUSNAME, or why not
    QPushButton* LookupButton;
    QWidget* SupplierNavigator;      // First, Prior, Next, Last
    QPushButton* PreviewButton;      // "Pre&View"
    QPushButton* PrintButton;        // "Print"
    QPushButton* ExitButton;         // "E&xit"

    // The choices as the reports take them.
    ReportChoice choice() const;
    // The company's supplier codes, in the order the navigator walks them.
    const QStringList& supplierCodes() const { return suppliers_; }

    void FromDateBoxClick();
    void SupplierBoxClick();
    void SuppCodeChange();
    void LookupClick();
    void PreviewClick();
    void PrintClick();               // prints, then closes the dialog
    void ExitClick();

private:
    // Prepares the chosen report; previews it or prints it.  False when it
    // was refused or failed (the user told why).
    bool run(bool preview);
    // The company's suppliers read again, the navigator staying on its
    // supplier (else the first).
    void loadSuppliers();

    QString dataFolder_;
    QStringList suppliers_;          // SUPPCODE of the company's suppliers
    QStringList supplierNames_;      // their BUSNAME
    int supplierAt_ = -1;            // the navigator's current supplier
};

} // namespace brindle::payables
