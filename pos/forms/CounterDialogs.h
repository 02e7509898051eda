#pragma once
// The counter's small dialogs: the cashier logon TQSCashierLogonForm, the
// lock and manager authorisation dialog TQPOSSuspendForm, the yes/no
// question TConfirmForm and the change notice TChangeForm; and
// FormCounterPrompts, which shows them through platform::dialogs() for the
// counter session.  The rules live in pos/CounterAccess.h; these forms only
// bind their fields to them.
#include "pos/seams/CounterPrompts.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::platform {
class TouchKeyboard;
}

namespace brindle::pos {

class CashierLogon;
class SuspendCheck;

// "Cashier id number :" with a number-pad touch keyboard; with password
// access on, also "Password :".  "Ok F2" (or F2) logs on through the rules,
// "Cancel F5" (or F5) gives up.
class TQSCashierLogonForm : public QDialog {
    Q_OBJECT
public:
    TQSCashierLogonForm(CashierLogon& rules, QWidget* parent = nullptr);

    CashierLogon& rules;
    QLineEdit* IdEdit;
    QLineEdit* PasswordEdit;   // shown only when the rules ask for a password
    QLabel* Label3;
    QLineEdit* MessageEdit;
    QPushButton* Button1;      // "Ok F2"
    QPushButton* Button2;      // "Cancel F5"
    platform::TouchKeyboard* TouchKeyboard1;

public slots:
    void FormActivate();
    void IdEditChange();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Red, without border icons.  OK or Enter checks the user number and
// password through the rules; the dialog closes with OK only after a check
// succeeds.  With "Cancel" hidden (the lock) no key or close box leaves it.
// Its placement is kept under "POSSuspendForm".
class TQPOSSuspendForm : public QDialog {
    Q_OBJECT
public:
    TQPOSSuspendForm(SuspendCheck& rules, QWidget* parent = nullptr);

    SuspendCheck& rules;
    QLineEdit* UserNumberEdit;
    QLineEdit* PasswordEdit;
    QLabel* UserNameLabel;
    QPushButton* OkButton;           // "OK"
    QPushButton* AdvSmoothButton1;   // "Cancel"

public slots:
    void FormActivate();
    void UserNumberEditExit();
    void OkButtonClick();
    void AdvSmoothButton1Click();

public:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The yes/no question: bOk is true only after the first button.
class TConfirmForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfirmForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QPushButton* SpeedButton1;   // "Yes"
    QPushButton* SpeedButton2;   // "No"
    bool bOk = false;

public slots:
    void FormActivate();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
};

// "Change : " and the change; only "Close F5" or F5 closes it.
class TChangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TChangeForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QPushButton* BitBtn1;   // "Close F5"

public:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The real dialogs, run through platform::dialogs().
class FormCounterPrompts : public CounterPrompts {
public:
    explicit FormCounterPrompts(QWidget* owner = nullptr) : owner_(owner) {}

    bool cashierLogon(CashierLogon& rules, const QString& caption, QString& message) override;
    bool suspend(SuspendCheck& rules, const QString& caption, bool cancelVisible) override;
    bool confirm(const QString& question, const QString& yesCaption, const QString& noCaption) override;
    void showChange(double change) override;
    void showCashOut(double amount) override;
    void showOptions(OptionButtons& dialog) override;
    void showDetails(DetailsPrompt& dialog) override;
    QString payOutReason() override;

private:
    QWidget* owner_;
};

} // namespace brindle::pos
