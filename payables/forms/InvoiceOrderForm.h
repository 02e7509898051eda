#pragma once
// TInvOrderForm: the supplier invoice for a stock order, made in one step
// from the order screen's "Invoice" button (payables/InvoiceLedger.h,
// invoiceFromOrder).  The dialog only shows the rules' answers: the number
// is new to the supplier ("New invoice."), the account is found, and Save
// is enabled only then.  installPayablesScreens puts it behind the order
// screen's "Invoice" button.
#include <QDate>
#include <QDialog>
#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::payables {

class TInvOrderForm : public QDialog {
    Q_OBJECT
public:
    TInvOrderForm(QString dataFolder, int iCoyCode, QString sSuppCode, QString orderNo, qint64 orderValueCents,
                  QWidget* parent = nullptr);

    QLineEdit* InvoiceNoEdit;       // "Supplier's invoice number : "
    QLabel* InvoiceLabel;           // "New invoice." / "Invoice has already been created."
    QLineEdit* AccountEdit;         // "Journal Account : "
    QLabel* AccountLabel;
    QPushButton* AccountButton;     // the account picker
    QDateEdit* ReceivedDate;        // "Date received :"
    QDateEdit* DueDate;             // "Date payment due : "
    QPushButton* SaveButton;
    QPushButton* ExitButton;

    void InvoiceNoChange();
    void AccountChange();
    void AccountButtonClick();      // the account picker; the chosen code goes into the field
    void SaveClick();

private:
    void followValidity();

    QString dataFolder_;
    int coy_;
    QString suppCode_;
    QString orderNo_;
    qint64 orderValue_;
    bool accountRefused_ = false;
};

// Puts the invoice-from-order dialog behind the order screen's "Invoice"
// button (the other buttons keep what was installed before); remove puts
// the earlier ones back.
void installPayablesScreens(const QString& dataFolder);
void removePayablesScreens();

} // namespace brindle::payables
