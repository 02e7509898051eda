/*
 * Decides whether a cashier may log on, unlock the counter or approve an action. CashierLogon and
 * SuspendCheck both use CounterUsers for the lookup and the log, each holds its own TryLimit, and
 * both test the user's standing before the password. A refusal sets label, counts towards the
 * limit and goes to the security log; an acceptance resets the count and is logged too. logOn
 * needs an earlier idChanged that found a user, while submit does its own lookup.
 */
#include "pos/CounterAccess.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "shell/Passwords.h"

namespace brindle::pos {

using shell::CashierRow;

QString AccessText::inactive(const QString& names)
{
    return names + QStringLiteral(" is not an active user.");
}

QString AccessText::expired(const QString& names)
{
    return QStringLiteral("The password of ") + names + QStringLiteral(" has expired.");
}

QString AccessText::waiting(int seconds)
{
    return QStringLiteral("Too many wrong tries.  Try again in %1 seconds.").arg(seconds);
}

QString AccessText::usersUnreadable(const QString& reason)
{
    return QStringLiteral("The cashiers cannot be read, so no one can log on now: ") + reason;
}

QString AccessText::logonNotRecorded(const QString& reason)
{
    return QStringLiteral("The logon cannot be written to the security log, so it is refused: ") + reason;
}

namespace {

QString namesOf(const CashierRow& row)
{
    return row.fname + QLatin1Char(' ') + row.lname;
}

// The refusal text for a user who is not usable, empty for a usable one.
QString standingText(UserStanding standing, const std::optional<CashierRow>& user, const QString& notFound)
{
    switch (standing) {
    case UserStanding::Usable:
        return {};
    case UserStanding::NotFound:
        return notFound;
    case UserStanding::Inactive:
        // standing gives Inactive or Expired only for a user that is present, so user holds a row
        // here.
        return AccessText::inactive(namesOf(*user));
    case UserStanding::Expired:
        return AccessText::expired(namesOf(*user));
    }
    return notFound;
}

QDate today()
{
    return platform::appClock().today();
}

} // namespace

CounterUsers::CounterUsers(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::optional<CashierRow> CounterUsers::find(const QString& userNumberText) const
{
    const QString number = userNumberText.trimmed();
    if (number.isEmpty())
        return std::nullopt;
    data::Table t;
    t.open(dataFolder_, shell::kPasswordTable);
    t.setOrder(QStringLiteral("USERNO"));
    // The field is compared again after the seek, so a row numbered "101" is not taken for the
    // text "10".
    if (!t.seek({number}) || t.field("USERNO").asString().trimmed() != number)
        return std::nullopt;
    return shell::readCashier(t);
}

UserStanding CounterUsers::standing(const std::optional<CashierRow>& user, const QDate& day)
{
    if (!user)
        return UserStanding::NotFound;
    // The order decides the message: a user both inactive and expired is reported as inactive.
    if (!user->active)
        return UserStanding::Inactive;
    if (user->passwordExpired(day))
        return UserStanding::Expired;
    return UserStanding::Usable;
}

bool CounterUsers::passwordMatches(const CashierRow& user, const QString& typed) const
{
    // The stored password is not deciphered: the typed one is enciphered with the folder's key and
    // the results are compared. Characters past kPasswordLength are dropped first.
    const QString password = typed.trimmed().left(shell::kPasswordLength);
    shell::putBackSetAsideKey(dataFolder_, password, user.pword.trimmed());
    const QString stored = shell::GetEncryptedPassword(password, shell::passwordKey(dataFolder_));
    return stored == user.pword.trimmed();
}

void CounterUsers::log(int userNo, const QString& fname, const QString& lname, const QString& purpose) const
{
    shell::appendSecLogRow(dataFolder_, userNo, fname, lname, purpose, platform::appClock().now());
}

int TryLimit::secondsToWait() const
{
    if (!waitUntil_.isValid())
        return 0;
    const qint64 ms = platform::appClock().now().msecsTo(waitUntil_);
    // Rounded up, so a wait still running does not come out as 0, which callers take as free to
    // try: 1 ms gives 1 and 29001 ms gives 30.
    return ms <= 0 ? 0 : int((ms + 999) / 1000);
}

void TryLimit::refused()
{
    // The fourth refusal in a row starts the wait and zeroes the count, so four new tries follow
    // once it ends.
    if (++refusals_ >= kMaxTries) {
        refusals_ = 0;
        waitUntil_ = platform::appClock().now().addSecs(kWaitSeconds);
    }
}

// users is kept by reference and must outlive this object.
CashierLogon::CashierLogon(const CounterUsers& users, bool passwordAccess)
    : users_(users), passwordAccess_(passwordAccess)
{
}

void CashierLogon::idChanged(const QString& text)
{
    // Cleared before the lookup, so a blank, unknown or unreadable id leaves OK disabled. A blank
    // id keeps the earlier user, which is why logOn tests bUserFound as well.
    bUserFound = false;
    typedId = text;
    if (text.trimmed().isEmpty())
        return;
    try {
        user = users_.find(text);
    } catch (const data::DataError& e) {
        user.reset();
        label = AccessText::usersUnreadable(QString::fromStdString(e.what()));
        return;
    }
    if (!user) {
        label = AccessText::NotAUser;
        return;
    }
    label = namesOf(*user);
    iAccLevel = user->accessLevel;
    dDiscAllowed = user->discLimit;
    bUserFound = true;
}

bool CashierLogon::logOn(const QString& password)
{
    if (!bUserFound || !user)
        return false;
    // A try made during the wait ends here, so it is neither counted nor logged.
    if (const int wait = tries.secondsToWait()) {
        label = AccessText::waiting(wait);
        return false;
    }
    QString refusal = standingText(CounterUsers::standing(user, today()), user, AccessText::NotAUser);
    if (refusal.isEmpty() && passwordAccess_ && !users_.passwordMatches(*user, password))
        refusal = AccessText::WrongPassword;
    const int number = shell::userNumberValue(typedId);
    if (!refusal.isEmpty()) {
        label = refusal;
        tries.refused();
        try {
            users_.log(number, user->fname, user->lname, shell::SecLogPurpose::FailedPosLogon);
        } catch (const data::DataError& e) {
            // The refusal stands even when its row cannot be written; the log's error is added to
            // the label.
            label += QLatin1Char(' ') + AccessText::logonNotRecorded(QString::fromStdString(e.what()));
        }
        return false;
    }
    // A logon the security log does not hold is none.
    try {
        users_.log(number, user->fname, user->lname, shell::SecLogPurpose::LoggingOnToPos);
    } catch (const data::DataError& e) {
        label = AccessText::logonNotRecorded(QString::fromStdString(e.what()));
        return false;
    }
    // Reached only once the row is written. A log failure above returns without counting as a
    // refused try.
    tries.accepted();
    bLoggedOn = true;
    return true;
}

SuspendCheck::SuspendCheck(const CounterUsers& users, bool manAuth, QString id)
    : bManAuth(manAuth), sId(std::move(id)), users_(users)
{
}

void SuspendCheck::userNumberLeft(const QString& number)
{
    // This only sets the greeting: standing, password and rights are left to submit, which looks
    // the number up afresh.
    const QString trimmed = number.trimmed();
    user = users_.find(trimmed);
    if (!user)
        label = AccessText::NotRecognised;
    else if (!bManAuth)
        label = AccessText::UnlockingAs + namesOf(*user);
    else if (sId != trimmed)
        label = AccessText::ManagerAs + namesOf(*user);
    else
        label = AccessText::SameCashier;
}

SuspendCheck::Result SuspendCheck::refuse(const QString& number, const QString& text)
{
    label = text;
    tries.refused();
    // An unknown number is logged too, with blank names.
    users_.log(shell::userNumberValue(number), user ? user->fname : QString(), user ? user->lname : QString(),
               bManAuth ? shell::SecLogPurpose::FailedAuthorisation : shell::SecLogPurpose::FailedPosUnlock);
    return Result::Refused;
}

SuspendCheck::Result SuspendCheck::submit(const QString& number, const QString& password)
{
    if (const int wait = tries.secondsToWait()) {
        label = AccessText::waiting(wait);
        return Result::Waiting;
    }
    // The number is cut to three characters before the lookup, and the cut form is what is logged
    // and kept in typedNumber.
    const QString trimmed = number.trimmed().left(3);
    user = users_.find(trimmed);
    const QString refusal = standingText(CounterUsers::standing(user, today()), user, AccessText::NotRecognised);
    if (!refusal.isEmpty())
        return refuse(trimmed, refusal);
    if (!users_.passwordMatches(*user, password))
        return refuse(trimmed, AccessText::WrongPassword);
    // Tested after the password, so NotManager means the password was right. refuse still counts
    // and logs the try; its own result is dropped.
    if (bManAuth && !shell::hasCounterManagerRights(user->accessLevel)) {
        refuse(trimmed, AccessText::NoManagerAccess);
        return Result::NotManager;
    }
    tries.accepted();
    iAccLevel = user->accessLevel;
    dDiscAllowed = user->discLimit;
    typedNumber = trimmed;
    users_.log(shell::userNumberValue(trimmed), user->fname, user->lname,
               bManAuth ? shell::SecLogPurpose::AuthorisingAction : shell::SecLogPurpose::UnlockingPos);
    return Result::Accepted;
}

} // namespace brindle::pos
