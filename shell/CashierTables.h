#pragma once
// The people who use the system and what they did: the password table
// Vuxpword.DBF (one row per user), the security log Seclog.DBF (one row per
// logged event), the optional staff details WZStaff.dbf and the optional
// employee table Timcode.DBF of the jobs module.
//
// A user number is three characters of text holding a whole number (the
// administrator is "100"); the security log keeps it as an integer.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace brindle::data {
class Table;
}

namespace brindle::shell {

inline const QString kPasswordTable = QStringLiteral("Vuxpword.DBF");
inline const QString kSecurityLogTable = QStringLiteral("Seclog.DBF");
inline const QString kStaffTable = QStringLiteral("WZStaff.dbf");
inline const QString kEmployeeTable = QStringLiteral("Timcode.DBF");

// Every PURPOSE text of the security log, exactly as stored.  Every writer
// uses these and no other text.
namespace SecLogPurpose {
inline const QString SystemStartup = QStringLiteral("System startup");
inline const QString LoggingOnToPos = QStringLiteral("Logging on to POS.");
inline const QString UnlockingPos = QStringLiteral("Unlocking POS.");
inline const QString AuthorisingAction = QStringLiteral("Authorising action.");
inline const QString LoggedOff = QStringLiteral("Logged off");
inline const QString Refund = QStringLiteral("Refund");
inline const QString ApprovingItemRefund = QStringLiteral("Approving item refund.");
inline const QString OpeningDrawer = QStringLiteral("Opening drawer");
inline const QString MakingCashPayOut = QStringLiteral("Making cash pay out");
inline const QString ApprovedItemDiscount = QStringLiteral("Approved item discount");
inline const QString ClearingDocket = QStringLiteral("Clearing docket");
inline const QString DocketDiscountApproved = QStringLiteral("Docket discount approved");
inline const QString VoidingItem = QStringLiteral("Voiding item.");
// The start-up logon made a new password key for a data folder that had
// lost its key, and reset the administrator's password under it.
inline const QString PasswordKeyReplaced = QStringLiteral("Password key replaced; admin password reset");
// Refused tries at the counter: a wrong password or a user who may not log
// on (unknown, inactive or expired) at the counter logon, the lock dialog,
// or a manager's approval (also a user without manager rights).
inline const QString FailedPosLogon = QStringLiteral("Failed POS logon.");
inline const QString FailedPosUnlock = QStringLiteral("Failed POS unlock.");
inline const QString FailedAuthorisation = QStringLiteral("Failed authorisation.");
} // namespace SecLogPurpose

// The list above, in that order.
const QStringList& secLogPurposes();

// Access levels: 1 manager (everything, set-up included), 2 manager rights
// at the counter, 3 counter work (a new profile's level), 4 reports and
// enquiries (treated as 3).
inline constexpr int kAdministratorLevel = 1;
inline constexpr int kNewProfileLevel = 3;
// The captions under which the profiles screen offers levels 1 to 4.
const QStringList& accessLevelCaptions();
// Manager rights at the counter: levels below 3.
inline bool hasCounterManagerRights(int accessLevel) { return accessLevel < 3; }

// One row of Vuxpword.DBF.
struct CashierRow {
    QString userNo;      // USERNO, three characters
    QString fname;       // FNAME
    QString lname;       // LNAME
    QString pword;       // PWORD, the stored form of the password, trimmed
    int accessLevel = 0; // ACCESLEVEL 1..4
    bool active = false; // ACTIVE
    double discLimit = 0;  // DISCLIMIT, dollars, 0 = no limit
    bool expires = false;  // EXPIRES
    int expireDays = 0;    // EXPIREDAYS
    QDate expireDate;      // EXPIREDATE
    QDate enDate;          // ENDATE

    // EXPIRES is set and today is on or after EXPIREDATE (an empty date is
    // long past).
    bool passwordExpired(const QDate& today) const;
};

// The current row of an open password table.
CashierRow readCashier(data::Table& passwords);

// The integer a user number text stands for: the trimmed text as a whole
// number, 0 when it is empty or not a number.
int userNumberValue(const QString& text);

// ENTIME of a security-log row: the time as the long time text "hh:mm:ss",
// of which the column keeps the first six characters ("14:05:").
QString secLogTimeText(const QTime& time);

// Appends and posts one security-log row: USERNO, FNAME, LNAME, ENDATE and
// ENTIME from when, PURPOSE (left out on older data whose log has no PURPOSE
// column yet, since the start-up logon runs before the structure upgrade).
// A failure cancels the row and throws data::DataError.
void appendSecLogRow(data::Table& securityLog, int userNo, const QString& fname,
                     const QString& lname, const QString& purpose, const QDateTime& when);
// The same, opening and closing Seclog.DBF in dataFolder.
void appendSecLogRow(const QString& dataFolder, int userNo, const QString& fname,
                     const QString& lname, const QString& purpose, const QDateTime& when);

// One row of WZStaff.dbf, the optional staff details of a user.
struct StaffDetails {
    QString staffId;     // STAFFID: the user number, link to USERNO
    int coyCode = 0;     // COYCODE
    QString position;    // POSITION
    QString address1;    // ADDRESS1 .. ADDRESS4 (the fourth is the postal zone)
    QString address2;
    QString address3;
    QString address4;
    QString phone;       // PHONE
    QString mobile;      // MOBILE
    QString email;       // EMAIL
    QDate birthday;      // BIRTHDAY
    QDate startDay;      // STARTDAY
    QString empType;     // EMPTYPE: FTP PTP FTC PTC FTT PTT PROB
    int stActive = 0;    // STACTIVE: 1 active
    QString preStart;    // PRESTART: usual start, four-digit 24-hour time
    QString preStop;     // PRESTOP
    QString daysOn;      // DAYSON: days worked, free text
};

// The current row of an open staff details table.
StaffDetails readStaffDetails(data::Table& staff);
// Edits the current row with every column but STAFFID and COYCODE (CURRON
// is always written 0; COYCODE too when coyCode is given; an invalid date
// is stored as the empty date) and posts it; a failure cancels the edit and
// throws data::DataError.
void writeStaffDetails(data::Table& staff, const StaffDetails& details,
                       std::optional<int> coyCode = std::nullopt);

// Appends and posts the staff details row of a user (STAFFID, COYCODE,
// CURRON 0); a failure cancels the row and throws data::DataError.
void appendStaffRow(data::Table& staff, const QString& staffId, int coyCode);

// Appends and posts the employee row of a new user in Timcode.DBF: EMPCODE
// the user number as typed, EMPCOY the trimmed number, "-" and the company,
// EMPFULLNA first name, a space, last name, INVLINENO 1, ACTIVE 1.  A
// failure cancels the row and throws data::DataError.
void appendEmployeeRow(data::Table& employees, int coyCode, const QString& userNo,
                       const QString& fname, const QString& lname);

} // namespace brindle::shell
