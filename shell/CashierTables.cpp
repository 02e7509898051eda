/*
 * Moves rows between plain structs and the user, staff, employee and security-log tables. The
 * readers copy the row an open table already stands on and leave the position to the caller. The
 * writers put their field assignments in a callback handed to appendRow or editRow, which brackets
 * them with the start of the change and the post. One security-log writer takes an open table; the
 * other opens the log for a single event and passes on to the first.
 */
#include "shell/CashierTables.h"

#include "data/Table.h"

namespace brindle::shell {

const QStringList& secLogPurposes()
{
    using namespace SecLogPurpose;
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const QStringList list{
        SystemStartup, LoggingOnToPos, UnlockingPos, AuthorisingAction, LoggedOff,
        Refund, ApprovingItemRefund, OpeningDrawer, MakingCashPayOut, ApprovedItemDiscount,
        ClearingDocket, DocketDiscountApproved, VoidingItem, PasswordKeyReplaced,
        FailedPosLogon, FailedPosUnlock, FailedAuthorisation,
    };
    return list;
}

const QStringList& accessLevelCaptions()
{
    // The position carries the level: index 0 is level 1, so the caption of level 3 is at index 2.
    // Reordering the entries would put captions on the wrong levels.
    static const QStringList list{
        QStringLiteral("System Administrator - access to all facilities. Including set up."),
        QStringLiteral("Transaction data entry.  No set up forms. Can authorise discounts and refunds"),
        QStringLiteral("Periodic user - Kestrin operations and  reports"),
        QStringLiteral("Reports and enquiries only"),
    };
    return list;
}

bool CashierRow::passwordExpired(const QDate& today) const
{
    // With the switch off the date is ignored, even one long past.
    if (!expires)
        return false;
    // The expiry day itself already counts as expired: with a date of 10 March, 9 March still
    // passes and 10 March does not.
    return !expireDate.isValid() || today >= expireDate;
}

CashierRow readCashier(data::Table& passwords)
{
    CashierRow row;
    row.userNo = passwords.field("USERNO").asString();
    row.fname = passwords.field("FNAME").asString();
    row.lname = passwords.field("LNAME").asString();
    // The password is the one text trimmed here, at both ends; the names and user number are taken
    // as the field returns them.
    row.pword = passwords.field("PWORD").asString().trimmed();
    row.accessLevel = int(passwords.field("ACCESLEVEL").asInteger());
    row.active = passwords.field("ACTIVE").asBoolean();
    row.discLimit = passwords.field("DISCLIMIT").asFloat();
    row.expires = passwords.field("EXPIRES").asBoolean();
    row.expireDays = int(passwords.field("EXPIREDAYS").asInteger());
    row.expireDate = passwords.field("EXPIREDATE").asDate();
    row.enDate = passwords.field("ENDATE").asDate();
    return row;
}

int userNumberValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // " 7 " and "007" both give 7, while "", "1A" and a number too large for int give 0. A result
    // of 0 therefore does not tell a stored zero from unusable text.
    return ok ? value : 0;
}

QString secLogTimeText(const QTime& time)
{
    // Without an AM/PM mark "hh" is the 24-hour clock with a leading zero, so five past nine gives
    // "09:05:00". The fixed width is what makes a cut after six characters end just behind the
    // minutes; "9:05:00" would lose its place.
    return time.toString(QStringLiteral("hh:mm:ss"));
}

void appendSecLogRow(data::Table& securityLog, int userNo, const QString& fname,
                     const QString& lname, const QString& purpose, const QDateTime& when)
{
    securityLog.appendRow([&](data::Table&) {
        securityLog.field("USERNO").setInteger(userNo);
        securityLog.field("FNAME").setString(fname);
        securityLog.field("LNAME").setString(lname);
        // Date and time come from the same when, so a row written around midnight cannot pair one
        // day's date with the other day's time.
        securityLog.field("ENDATE").setDate(when.date());
        // The column keeps the time's first six characters ("14:05:"), as the
        // log has always held it.
        securityLog.field("ENTIME").setStringCut(secLogTimeText(when.time()));
        if (securityLog.hasField("PURPOSE"))
            securityLog.field("PURPOSE").setString(purpose);
    });
}

void appendSecLogRow(const QString& dataFolder, int userNo, const QString& fname,
                     const QString& lname, const QString& purpose, const QDateTime& when)
{
    // The table is local to the call, so the log is not held open between events, and a failed
    // open throws before a row is begun.
    data::Table log;
    log.open(dataFolder, kSecurityLogTable);
    appendSecLogRow(log, userNo, fname, lname, purpose, when);
}

void appendStaffRow(data::Table& staff, const QString& staffId, int coyCode)
{
    // Sets just the link to the user, the company and CURRON; the remaining columns are filled by
    // writeStaffDetails, which needs the table to stand on this row.
    staff.appendRow([&](data::Table&) {
        staff.field("STAFFID").setString(staffId);
        staff.field("COYCODE").setInteger(coyCode);
        staff.field("CURRON").setInteger(0);
    });
}

StaffDetails readStaffDetails(data::Table& staff)
{
    StaffDetails d;
    d.staffId = staff.field("STAFFID").asString();
    d.coyCode = int(staff.field("COYCODE").asInteger());
    d.position = staff.field("POSITION").asString();
    d.address1 = staff.field("ADDRESS1").asString();
    d.address2 = staff.field("ADDRESS2").asString();
    d.address3 = staff.field("ADDRESS3").asString();
    d.address4 = staff.field("ADDRESS4").asString();
    d.phone = staff.field("PHONE").asString();
    d.mobile = staff.field("MOBILE").asString();
    d.email = staff.field("EMAIL").asString();
    d.birthday = staff.field("BIRTHDAY").asDate();
    d.startDay = staff.field("STARTDAY").asDate();
    d.empType = staff.field("EMPTYPE").asString();
    d.stActive = int(staff.field("STACTIVE").asInteger());
    d.preStart = staff.field("PRESTART").asString();
    d.preStop = staff.field("PRESTOP").asString();
    d.daysOn = staff.field("DAYSON").asString();
    return d;
}

void writeStaffDetails(data::Table& staff, const StaffDetails& d, std::optional<int> coyCode)
{
    // Each column below is overwritten from d, so a caller changing one value should start from
    // readStaffDetails; a fresh StaffDetails would blank the rest.
    staff.editRow([&](data::Table&) {
        // d.coyCode and d.staffId are not used here. The company changes through the parameter
        // alone: 0 is written as 0, and nullopt leaves the column as stored.
        if (coyCode)
            staff.field("COYCODE").setInteger(*coyCode);
        staff.field("POSITION").setString(d.position);
        staff.field("ADDRESS1").setString(d.address1);
        staff.field("ADDRESS2").setString(d.address2);
        staff.field("ADDRESS3").setString(d.address3);
        staff.field("ADDRESS4").setString(d.address4);
        staff.field("PHONE").setString(d.phone);
        staff.field("MOBILE").setString(d.mobile);
        staff.field("EMAIL").setString(d.email);
        staff.field("BIRTHDAY").setDate(d.birthday);
        staff.field("STARTDAY").setDate(d.startDay);
        staff.field("CURRON").setInteger(0);
        staff.field("EMPTYPE").setString(d.empType);
        staff.field("STACTIVE").setInteger(d.stActive);
        staff.field("PRESTART").setString(d.preStart);
        staff.field("PRESTOP").setString(d.preStop);
        staff.field("DAYSON").setString(d.daysOn);
    });
}

void appendEmployeeRow(data::Table& employees, int coyCode, const QString& userNo,
                       const QString& fname, const QString& lname)
{
    employees.appendRow([&](data::Table&) {
        employees.field("COYCODE").setInteger(coyCode);
        employees.field("EMPCODE").setString(userNo);
        // Only this joined key uses the trimmed number: user " 7 " in company 2 gives "7-2", while
        // EMPCODE above keeps the blanks.
        employees.field("EMPCOY").setString(userNo.trimmed() + "-" + QString::number(coyCode));
        employees.field("EMPFNAME").setString(fname);
        employees.field("EMPLNAME").setString(lname);
        // The blank is added even when a name is empty, so a user without a last name is stored
        // with a trailing blank.
        employees.field("EMPFULLNA").setString(fname + " " + lname);
        employees.field("INVLINENO").setInteger(1);
        employees.field("ACTIVE").setInteger(1);
    });
}

} // namespace brindle::shell
