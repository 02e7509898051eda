#pragma once
// The staff details screen: position, address, phones, e-mail, birthday,
// start day, employment type, usual hours, days on and an active tick of
// one user, on the staff details row the profiles screen has current.
// Rules: shell/StaffDetailsEdit.h.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace brindle::data {
class Table;
}

namespace brindle::shell {

class TStaffDetailsForm : public QDialog {
    Q_OBJECT
public:
    // staff is open and on the user's row.
    explicit TStaffDetailsForm(data::Table& staff, QWidget* parent = nullptr);

    int iCoyCode = 0;  // the company number, written on save

public slots:
    void DisplayFields();
    void SaveFields();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    data::Table& staff_;
    QLineEdit* EdPos;
    QLineEdit* edAddr1;
    QLineEdit* edAddr2;
    QLineEdit* edAddr3;
    QLineEdit* edAddr4;
    QLineEdit* edPhone;
    QLineEdit* edEmail;
    QLineEdit* edMobile;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox1;
    QLineEdit* edPreStart;
    QLineEdit* edPreStop;
    QLineEdit* edDaysOn;
    QCheckBox* CheckBox1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

} // namespace brindle::shell
