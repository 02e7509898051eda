#pragma once
// TWZStoreSalesForm: the store-wide sale dialog, opened by the settings
// form's "Activate store sales".  It shows the sale of the company's
// settings row and saves it through StoreSaleSettings; a refusal beeps and
// shows its messages in turn and keeps the dialog open.  It has no close box.
//
//   TWZStoreSalesForm form(iCoyCode, model->storedRow(), parent);
//   platform::dialogs().runModal(form);   // Accepted once saved
#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace brindle::shell {

struct PosSettings;
class StoreSaleSettings;

class TWZStoreSalesForm : public QDialog {
    Q_OBJECT
public:
    TWZStoreSalesForm(int coyCode, const PosSettings& row, QWidget* parent = nullptr);
    ~TWZStoreSalesForm() override;

    StoreSaleSettings& settings() { return *settings_; }

    QCheckBox* StoreSaleCheck;   // "Check to activate sale between the selected dates"
    QDateEdit* StartPicker;      // "Sale starts :"
    QDateEdit* StopPicker;       // "Sale stops :"
    QLineEdit* PercentEdit;      // "Percent sale discount :"
    QLineEdit* DescEdit;         // "Describe the sale"
    QPushButton* AcceptBtn;
    QPushButton* CancelBtn;

    void AcceptBtnClick();
    void CancelBtnClick();

private:
    std::unique_ptr<StoreSaleSettings> settings_;
};

} // namespace brindle::shell
