#pragma once
// Who may work the counter: the rules of the cashier logon dialog
// (TQSCashierLogonForm) and of the lock and manager authorisation dialog
// (TQPOSSuspendForm), without their widgets.  The forms in pos/forms bind
// their fields to these classes; tests drive them directly.
//
//   CounterUsers users(dataFolder);
//   CashierLogon logon(users, settings.passwordAccess());
//   logon.idChanged("101");                 // every keystroke of the id
//   if (logon.okEnabled() && logon.logOn(typedPassword)) ...
//
//   SuspendCheck lock(users, /*bManAuth*/ false);
//   lock.userNumberLeft("101");             // greeting or error text
//   if (lock.submit("101", "secret") == SuspendCheck::Result::Accepted) ...
//
// The rules every path keeps:
// - a user who is not active, or whose password has expired, is refused at
//   the logon, the unlock and an approval;
// - with password access switched on in the settings (SECON 1) the counter
//   logon asks for the cashier's password as well as the number; without
//   it the number alone logs on;
// - the lock and approval password is checked when OK or Enter is pressed,
//   not after each keystroke; each refused try writes a security-log row;
//   after kMaxTries refused tries in a row the dialog takes no try for
//   kWaitSeconds (by the application clock) and says so;
// - every logon, by the button or the F2 key, writes "Logging on to POS.".
#include "shell/CashierTables.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace brindle::pos {

// Messages of the two dialogs, exactly as shown.
namespace AccessText {
inline const QString NotAUser = QStringLiteral("This is not a correct user number.");
inline const QString NotRecognised = QStringLiteral("That user number is not recognised.");
inline const QString UnlockingAs = QStringLiteral("Unlocking Kestrin as ");
inline const QString ManagerAs = QStringLiteral("Manager recognised as ");
inline const QString SameCashier = QStringLiteral("Selected cashier id is the same as Kestrin cashier.");
inline const QString NoManagerAccess = QStringLiteral("This staff member does not have manager's access.");
inline const QString WrongPassword = QStringLiteral("That password is not correct.");
// "<names> is not an active user."
QString inactive(const QString& names);
// "The password of <names> has expired."
QString expired(const QString& names);
// "Too many wrong tries.  Try again in <n> seconds."
QString waiting(int seconds);
// The password table cannot be read (the data folder away): no one logs on.
QString usersUnreadable(const QString& reason);
// The security log cannot take the logon's row: the logon is refused.
QString logonNotRecorded(const QString& reason);
} // namespace AccessText

// How a user row stands for the counter.
enum class UserStanding { Usable, NotFound, Inactive, Expired };

// The password table and security log as the counter uses them.
class CounterUsers {
public:
    explicit CounterUsers(QString dataFolder);
    const QString& dataFolder() const { return dataFolder_; }

    // The user of the trimmed number (nullopt when empty or not found).
    // Throws data::DataError when the password table cannot be read.
    std::optional<shell::CashierRow> find(const QString& userNumberText) const;
    // Usable, or why not, today.
    static UserStanding standing(const std::optional<shell::CashierRow>& user, const QDate& today);
    // The typed password (trimmed, at most 15 characters) enciphers to the
    // user's stored password.
    bool passwordMatches(const shell::CashierRow& user, const QString& typed) const;
    // Appends a security-log row now (the application clock).
    void log(int userNo, const QString& fname, const QString& lname, const QString& purpose) const;

private:
    QString dataFolder_;
};

// Refused tries of one dialog: after kMaxTries in a row no try is taken for
// kWaitSeconds.
class TryLimit {
public:
    static constexpr int kMaxTries = 4;
    static constexpr int kWaitSeconds = 30;

    // Seconds left to wait; 0 when a try may be made.
    int secondsToWait() const;
    void refused();
    void accepted() { refusals_ = 0; }
    int refusals() const { return refusals_; }

private:
    int refusals_ = 0;
    QDateTime waitUntil_;
};

// The rules of the cashier logon dialog.
class CashierLogon {
public:
    CashierLogon(const CounterUsers& users, bool passwordAccess);

    // Every change of the id field: looks the trimmed text up.
    void idChanged(const QString& text);
    bool okEnabled() const { return bUserFound; }
    bool asksPassword() const { return passwordAccess_; }

    // "Ok F2" or the F2 key with a user found: true when the cashier may log
    // on, after writing "Logging on to POS.".  A refusal sets the label,
    // writes "Failed POS logon." and leaves the dialog open.
    bool logOn(const QString& password = {});

    bool bUserFound = false;
    bool bLoggedOn = false;
    int iAccLevel = 0;
    double dDiscAllowed = 0;
    QString label;                          // Label3: names or the error
    QString typedId;                        // the id as typed
    std::optional<shell::CashierRow> user;  // the user found last
    TryLimit tries;

private:
    const CounterUsers& users_;
    bool passwordAccess_;
};

// The rules of the lock and manager authorisation dialog.
class SuspendCheck {
public:
    enum class Result {
        Accepted,    // close with OK; iAccLevel and dDiscAllowed hold the user's
        Refused,     // wrong password, unknown, inactive or expired user
        NotManager,  // correct password, but no manager rights (bManAuth)
        Waiting,     // too many refused tries: nothing was checked
    };

    SuspendCheck(const CounterUsers& users, bool bManAuth, QString sId = {});

    // Leaving the user-number field: the greeting or the error in label.
    void userNumberLeft(const QString& number);
    // OK or Enter: checks the user and the password.
    Result submit(const QString& number, const QString& password);

    const bool bManAuth;
    const QString sId;
    int iAccLevel = 0;
    double dDiscAllowed = 0;
    QString label;                          // UserNameLabel
    QString typedNumber;                    // of the accepted try
    std::optional<shell::CashierRow> user;  // the user located last
    TryLimit tries;

private:
    Result refuse(const QString& number, const QString& text);

    const CounterUsers& users_;
};

} // namespace brindle::pos
