/*
 * Checks and writes staff profiles in the password table, along with matching rows in the staff
 * and employee tables. open must come first, since the other methods use passwords_ and lookup_
 * without testing them. passwords_ carries the current row that current, confirm and deleteProfile
 * work on, while lookup_ is a second handle on the same table, so searching for a number does not
 * move that row. The check methods only return a Refusal and write nothing; callers run them
 * before saveStaff or confirm.
 */
#include "shell/StaffProfiles.h"

#include "platform/Clock.h"
#include "platform/TypedNumber.h"
#include "shell/forms/ChangePWordForm.h"
#include "shell/Passwords.h"

#include <QRegularExpression>

namespace brindle::shell {

namespace {

const QString kUserNoTag = QStringLiteral("USERNO");
const QString kStaffIdTag = QStringLiteral("STAFFID");
constexpr int kFirstUserNo = 100;
constexpr int kLastUserNo = 999;

bool isThreeDigits(const QString& text)
{
    static const QRegularExpression threeDigits(QStringLiteral("^[0-9]{3}$"));
    return threeDigits.match(text).hasMatch();
}

// Pads to the three digits a staff number must have: 7 becomes "007".
QString numberText(int number)
{
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

StaffProfiles::Refusal fromCheck(PasswordChange::Check check)
{
    switch (check) {
    case PasswordChange::Check::Mismatch:
        return StaffProfiles::Refusal::PasswordMismatch;
    case PasswordChange::Check::Empty:
        return StaffProfiles::Refusal::PasswordEmpty;
    case PasswordChange::Check::IsName:
        return StaffProfiles::Refusal::PasswordIsName;
    case PasswordChange::Check::Ok:
        break;
    }
    return StaffProfiles::Refusal::None;
}

// Throws DataError with the reader's message when the text is not an acceptable number, so
// writeCommon can fail part way through filling a row.
double discountValue(const QString& typed)
{
    // Dollars; 0 (or an empty box) is no limit.
    const platform::TypedNumber n = platform::readTypedNumber(typed, platform::NumberRange::notNegative().emptyIsZero());
    if (!n.ok())
        throw data::DataError(n.message.toStdString());
    return *n.value;
}

} // namespace

QString StaffProfiles::message(Refusal refusal, const QString& userNo)
{
    switch (refusal) {
    case Refusal::PasswordMismatch:
        return QStringLiteral("Passwords do not match - re-enter!");
    case Refusal::PasswordEmpty:
        return kPasswordCharsMessage;
    case Refusal::PasswordIsName:
        return QStringLiteral("Cannot use the staff member's name.");
    case Refusal::NumberInvalid:
        return QStringLiteral("The staff id no must be three digits, for example 105.");
    case Refusal::NumberInUse:
        return QStringLiteral("Staff id no %1 is already in use.").arg(userNo.trimmed());
    case Refusal::None:
        break;
    }
    return {};
}

StaffProfiles::StaffProfiles(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode)
{
}

StaffProfiles::~StaffProfiles() = default;

void StaffProfiles::open()
{
    // Drops the old handles first; staff_ in particular would otherwise survive when the staff
    // table is no longer there.
    close();
    auto passwords = std::make_unique<data::Table>();
    passwords->open(dataFolder_, kPasswordTable);
    passwords->setOrder(kUserNoTag);
    passwords->first();
    auto lookup = std::make_unique<data::Table>();
    lookup->open(dataFolder_, kPasswordTable);
    lookup->setOrder(kUserNoTag);
    // The staff table is optional. Without it staff_ stays null, which hasDetails answers with
    // false and createNewStaffDetails with NoTable.
    if (data::tableExists(dataFolder_, kStaffTable)) {
        staff_ = std::make_unique<data::Table>();
        staff_->open(dataFolder_, kStaffTable);
        staff_->setOrder(kStaffIdTag);
    }
    passwords_ = std::move(passwords);
    lookup_ = std::move(lookup);
}

void StaffProfiles::close()
{
    passwords_.reset();
    lookup_.reset();
    staff_.reset();
}

// Only a table without rows is at both its end and its beginning.
bool StaffProfiles::isEmpty()
{
    return passwords_->eof() && passwords_->bof();
}

CashierRow StaffProfiles::current()
{
    return readCashier(*passwords_);
}

// Suggests one more than the highest number in USERNO order: after "104" comes "105" if it is
// free. After "999" the next would be 1000, so the search below takes the first gap from 100 up.
// An empty result means every number from 100 to 999 is taken. This moves passwords_ to its last
// row, so current() then reads that row.
QString StaffProfiles::proposeNumber()
{
    passwords_->last();
    if (isEmpty())
        return numberText(kFirstUserNo);
    const QString last = passwords_->field("USERNO").asString().trimmed();
    if (last.isEmpty())
        return numberText(kFirstUserNo);
    bool ok = false;
    // Text that is not a number gives 0 + 1, but ok is false and the search takes over.
    const int next = last.toInt(&ok) + 1;
    if (ok && next <= kLastUserNo && !numberInUse(numberText(next)))
        return numberText(next);
    for (int number = kFirstUserNo; number <= kLastUserNo; ++number) {
        if (!numberInUse(numberText(number)))
            return numberText(number);
    }
    return {};
}

bool StaffProfiles::numberInUse(const QString& userNo) const
{
    lookup_->refresh();
    return lookup_->locate({QStringLiteral("USERNO")}, {userNo.trimmed()});
}

// When it returns true, staff_ stands on the row found; deleteProfile depends on that.
bool StaffProfiles::hasDetails(const QString& userNo)
{
    if (!staff_)
        return false;
    staff_->refresh();
    return staff_->locate({QStringLiteral("STAFFID")}, {userNo.trimmed()});
}

// The number is checked only for a new profile, as saveStaff never rewrites USERNO on an existing
// one. The password is checked only when it will be stored, under the same condition saveStaff
// passes to writeCommon.
StaffProfiles::Refusal StaffProfiles::checkSave(const ProfileInput& in, bool appending,
                                                bool passwordChanged) const
{
    if (appending) {
        const QString number = in.userNo.trimmed();
        if (!isThreeDigits(number))
            return Refusal::NumberInvalid;
        if (numberInUse(number))
            return Refusal::NumberInUse;
    }
    if (appending || passwordChanged)
        return fromCheck(PasswordChange::checkTyped(in.password, in.repeat));
    return Refusal::None;
}

// Sets the fields that saveStaff and confirm share, and must run while passwords_ is being edited
// or appended. With storePassword false the stored password stays. Expiry is switched off on each
// save: no days, EXPIRES false, and today as the date.
void StaffProfiles::writeCommon(const ProfileInput& in, bool storePassword)
{
    data::Table& t = *passwords_;
    if (storePassword)
        t.field("PWORD").setString(GetEncryptedPassword(in.password.trimmed()));
    t.field("ACTIVE").setBoolean(in.active);
    t.field("EXPIREDAYS").setInteger(0);
    t.field("EXPIRES").setBoolean(false);
    t.field("EXPIREDATE").setDate(platform::appClock().today());
    t.field("DISCLIMIT").setFloat(discountValue(in.discLimit));
    t.field("ACCESLEVEL").setInteger(in.accessLevel);
}

void StaffProfiles::saveStaff(const ProfileInput& in, bool appending, bool passwordChanged)
{
    data::Table& t = *passwords_;
    // The lambda ignores its argument and writes through t, the same table that appendRow or
    // editRow is called on.
    const auto fill = [&](data::Table&) {
        if (appending)
            t.field("USERNO").setString(in.userNo.trimmed());
        t.field("FNAME").setString(in.fname.trimmed());
        t.field("LNAME").setString(in.lname.trimmed());
        writeCommon(in, appending || passwordChanged);
    };
    if (appending)
        t.appendRow(fill);
    else
        t.editRow(fill);
}

StaffProfiles::Details StaffProfiles::createNewStaffDetails(const ProfileInput& in)
{
    if (!staff_ || !data::tableExists(dataFolder_, kStaffTable))
        return Details::NoTable;
    // Prevents a second staff row for the same number.
    if (hasDetails(in.userNo))
        return Details::AlreadyThere;
    appendStaffRow(*staff_, in.userNo.trimmed(), coyCode_);
    // The employee table is optional as well; without it the result is still Created.
    if (data::tableExists(dataFolder_, kEmployeeTable)) {
        data::Table employees;
        employees.open(dataFolder_, kEmployeeTable);
        appendEmployeeRow(employees, coyCode_, in.userNo, in.fname, in.lname);
    }
    return Details::Created;
}

StaffProfiles::Refusal StaffProfiles::checkConfirm(const ProfileInput& in, bool passwordChanged) const
{
    if (passwordChanged)
        return fromCheck(PasswordChange::check(in.password, in.repeat, in.fname.trimmed(), in.lname.trimmed()));
    // The boxes were not opened for a new password: only the screen's own
    // comparisons of what they still hold.
    const QString typed = in.password.trimmed();
    if (typed != in.repeat.trimmed())
        return Refusal::PasswordMismatch;
    // Empty boxes pass, since no new password is being set. The comparison is case-sensitive:
    // "Smith" is refused for the last name Smith, "smith" is not.
    if (!typed.isEmpty() && (typed == in.fname.trimmed() || typed == in.lname.trimmed()))
        return Refusal::PasswordIsName;
    return Refusal::None;
}

// Changes the current row's shared fields only; the number and the names are left as they are.
void StaffProfiles::confirm(const ProfileInput& in, bool passwordChanged)
{
    data::Table& t = *passwords_;
    t.editRow([&](data::Table&) {
        writeCommon(in, passwordChanged);
    });
}

bool StaffProfiles::isAdministrator(const QString& userNo)
{
    return userNo.trimmed() == QLatin1String("100");
}

// userNo selects only the staff row. The password row deleted is whichever one passwords_ stands
// on, so the caller must have it on the same user.
void StaffProfiles::deleteProfile(const QString& userNo)
{
    // hasDetails has just placed staff_ on the row to delete, so no other search may come between
    // the two calls.
    if (hasDetails(userNo))
        staff_->deleteRecord();
    passwords_->deleteRecord();
}

} // namespace brindle::shell
