#pragma once
// The start-up logon: a user number and a password, checked against the
// password table, with a touch keyboard for lanes without a keyboard.
//
// The user number is looked up when the cursor leaves its box; only an
// active user enables OK.  A wrong password clears the boxes; the fourth
// wrong password in one showing of the dialog (over all user numbers tried)
// closes it with Cancel.  Every accepted logon, the fourth wrong password and
// every closing of the dialog write a "System startup" row to the security
// log, so a successful logon leaves two rows.
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::data {
class Table;
}

namespace brindle::platform {
class TouchKeyboard;
}

namespace brindle::shell {

struct CashierRow;

// What the logon hands to the start-up.
struct TSecurityRecord {
    QString Userid;          // the user number as typed, trimmed, at most 3 characters
    QString UserAccess;      // the first character of the cashier's access level
    QString UserPassword;    // the typed password, trimmed, at most 15 characters
    QString EncryptedPword;  // its stored form, at most 15 characters
};

// The rules of the logon, without widgets.
class LogonSession {
public:
    // Refused: the number has no active user as the row stands at the check.
    enum class Outcome { Accepted, Wrong, GaveUp, Refused };

    struct Lookup {
        bool found = false;
        bool active = false;
        QString label;  // "Welcome <names>", "<names> is inactive." or "Invalid User Number"
    };

    explicit LogonSession(QString dataFolder);
    ~LogonSession();

    // Opens the password table in user-number order and the security log,
    // and starts counting wrong passwords from 0.  Throws data::DataError.
    void open();
    void close();
    bool isOpen() const;

    // Finds the user of the trimmed number.  The row found stays the
    // current one (a number not found leaves the previous one current).
    Lookup lookUp(const QString& userNumberText);

    // Reads the user row of the number again, as it stands now (another
    // lane may have changed, deactivated or deleted it since the look-up),
    // and checks the password against it; fills record.  A number without
    // an active user is Refused, with refusal() saying why.
    // Accepted and GaveUp (the fourth wrong password) write the log row.
    // On a data folder that lost its password key, user 100 with the
    // AdminPassword setting of brindle.ini is let in under a new key
    // (RecoverAdminPassword; keyReplaced() tells); any other password then
    // throws shell::PasswordKeyMissing.
    Outcome tryPassword(const QString& userNumberText, const QString& password, TSecurityRecord& record);

    // The "System startup" row for the number in the box and the names of
    // the current user row; USERNO 0 when the box is empty or not a number.
    void logEvent(const QString& userNumberText);

    int loginTries() const { return loginTries_; }
    // The look-up that refused the last try.
    const Lookup& refusal() const { return refusal_; }
    // The last accepted password made a new password key.
    bool keyReplaced() const { return keyReplaced_; }
    // The user row found last, if any.
    const CashierRow* current() const { return current_.get(); }

private:
    QString dataFolder_;
    std::unique_ptr<data::Table> passwords_;
    std::unique_ptr<data::Table> securityLog_;
    std::unique_ptr<CashierRow> current_;
    int loginTries_ = 0;
    bool keyReplaced_ = false;
    Lookup refusal_;
};

class TLogonForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogonForm(QWidget* parent = nullptr);
    ~TLogonForm() override;

    TSecurityRecord SecRec;
    int LoginTries = 0;

    // The user number as an integer, once the logon was accepted.
    int userNumber() const;

public slots:
    void FormActivate();
    void UserNoEditExit();
    void OKBtnClick();
    void CancelBtnClick();
    void FormClose();

public:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearBoxes();

    LogonSession session_;
    bool closing_ = false;
    QLineEdit* UserNoEdit;
    QLineEdit* PasswordEdit;
    QLabel* NameLabel;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    platform::TouchKeyboard* TouchKeyboard1;
};

} // namespace brindle::shell
