#pragma once
// The small dialogs of completing a sale: the refund type TSelRefundForm
// (opened by the payment-method screen), the pay-out reason
// TPayOutDescForm and the docket discount TCafeVoucherForm.  Each is shown
// through platform::dialogs() and read through its public fields.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::pos {

// "Select refund type": "EFTPOS" (sType "EFTPOS", bOk), "Cash", "Cancel";
// F2 chooses "CREDIT" and F5 "CASH" without bOk.  Kept in place under
// "SelRefundForm" of YWQCash.ini.
class TSelRefundForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelRefundForm(QWidget* parent = nullptr);

    QString sType;
    bool bOk = false;
    QPushButton* EftposBtn;
    QPushButton* CashBtn;
    QPushButton* CancelBtn;

    // The refund type the dialog gives the payment-method screen: sType as
    // it closed (empty when cancelled).
    static QString choose(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// "Enter a reason for the pay out.": "Accept" takes the text as sDescStr;
// an empty reason gives two beeps and "A reason is required.".  There is no
// other way out.
class TPayOutDescForm : public QDialog {
    Q_OBJECT
public:
    explicit TPayOutDescForm(QWidget* parent = nullptr);

    QString sDescStr;
    QLineEdit* DescEdit;
    QPushButton* AcceptBtn;

    void reject() override {}
};

// "Enter voucher discount value.": a percentage or a dollar value.
class TCafeVoucherForm : public QDialog {
    Q_OBJECT
public:
    explicit TCafeVoucherForm(QWidget* parent = nullptr);

    double dAmt = 0;
    bool bIsPercent = true;
    bool bSurcharge = false;
    bool bOk = false;
    QString sDiscStr;
    QLabel* ValueLabel;
    QLineEdit* ValueEdit;
    QPushButton* ToggleBtn;   // "Dollar value" / "Discount percent"
    QPushButton* AcceptBtn;
    QPushButton* CancelBtn;
    QPushButton* ClearBtn;

    void FormActivate();
    // Closing by Escape counts as "Cancel".
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace brindle::pos
