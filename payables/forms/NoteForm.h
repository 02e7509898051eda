#pragma once
// TSuppCrDrForm: one credit or debit note against the invoice shown on the
// charges screen.  Save stores the note and moves the invoice's TOTCREDIT or
// TOTDEBIT in one locked step (InvoiceLedger::addNote), so the caller only
// redisplays the invoice when the result is Accepted.
#include <QDialog>
#include <QString>

#include <optional>

class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace brindle::payables {

class TSuppCrDrForm : public QDialog {
    Q_OBJECT
public:
    TSuppCrDrForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);

    // Set by the caller before showing.
    QString sSuppCoy;
    QString sInvSupCoy;
    QString sLinkCode;
    double dSuppCharge = 0;
    // Read by the caller after Accepted.
    QString sTranType = QStringLiteral("CR");
    double dCreditAmt = 0;

    QRadioButton* CreditRadio;
    QRadioButton* DebitRadio;
    QDateEdit* NoteDate;          // "Date :"
    QLineEdit* AmountEdit;        // "Amount :"
    QLineEdit* TaxEdit;           // "Tax :"
    QLineEdit* DescEdit;          // "Description :"
    QLineEdit* ChargeEdit;        // "Supplier Charge: ", read only

    void AmountChange();
    void SaveClick();             // "Save F2"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString dataFolder_;
    int coy_;
    // Whether the invoice's charges carry GST (company GST on, the invoice's
    // supplier registered), read once; the rate of the note's tax, 0 when
    // they do not.
    bool noteGst();
    double taxRate();

    std::optional<bool> hasGst_;
    double rate_ = 0;
};

} // namespace brindle::payables
