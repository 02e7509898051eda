#pragma once
// TDateConfirmForm: the settlement date dialog of "EFTPOS balances" (DPS).
// It opens on yesterday; "Accept" gives bOk and dtSettleDate, "Cancel"
// clears bOk.  It has no close box.
//
//   TDateConfirmForm form(menu);
//   form.setWindowTitle("Select settlement date of transaction balances.");
//   platform::dialogs().runModal(form);
//   if (form.bOk) provider.SendSettlementEnquiry(form.dtSettleDate);
#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace brindle::shell {

class TDateConfirmForm : public QDialog {
    Q_OBJECT
public:
    explicit TDateConfirmForm(QWidget* parent = nullptr);

    bool bOk = false;
    QDate dtSettleDate;

    QLabel* Label1;
    QDateEdit* DateTimePicker1;
    QPushButton* SpeedButton1;   // "Accept"
    QPushButton* SpeedButton2;   // "Cancel"

    void FormActivate();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace brindle::shell
