#pragma once
// The staff access profiles screen: browse the users in number order, make
// a new one, change names, password, active tick, discount limit and access
// level, delete one; opens the staff details and the security log.  The
// rules are StaffProfiles (shell/StaffProfiles.h); this form binds them.
#include "shell/StaffProfiles.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace brindle::shell {

class TSecurityForm : public QDialog {
    Q_OBJECT
public:
    explicit TSecurityForm(QWidget* parent = nullptr);
    ~TSecurityForm() override;

    int iCoyCode = 0;  // the company number; set before showing

public slots:
    void FormActivate();
    void DisplayFields();
    void UserNoEditChange();
    void PWordEdit1Change();
    void NewUserBtnClick();
    void ChngPwordBtnClick();
    void ConfirmBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();
    void DeleteButtonClick();
    void BitBtn1Click();
    void SecLogBtnClick();
    void ExitBtnClick();

public:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitFields();
    bool CheckForDetails();
    void ChangeControls(bool appending);
    void enablePasswordBoxes(bool first, bool second);
    ProfileInput input() const;
    int selectedLevel() const;
    bool refuses(StaffProfiles::Refusal refusal);

    StaffProfiles profiles_;
    bool bAppending = false;
    bool bPasswordChanged = false;
    bool bHasDetails = false;
    bool displaying_ = false;

    QWidget* NamePanel;
    QLineEdit* UserNoEdit;
    QLabel* FoundLabel;
    QLineEdit* FirstNameEdit;
    QLineEdit* LastNameEdit;
    QWidget* SecurityNavigator;
    QPushButton* NavFirst;
    QPushButton* NavPrior;
    QPushButton* NavNext;
    QPushButton* NavLast;
    QPushButton* BitBtn1;
    QPushButton* SecLogBtn;
    QLabel* PWordLabel1;
    QLabel* PWordLabel2;
    QLineEdit* PWordEdit1;
    QLineEdit* PWordEdit2;
    QPushButton* ChngPwordBtn;
    QPushButton* ConfirmBtn;
    QCheckBox* ActiveChkBox;
    QLineEdit* edDiscLimit;
    QRadioButton* RadioButton[4];
    QPushButton* ExitBtn;
    QPushButton* NewUserBtn;
    QPushButton* SaveBtn;
    QPushButton* CancelBtn;
    QPushButton* DeleteButton;
};

} // namespace brindle::shell
