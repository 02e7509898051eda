#pragma once
// What the security log viewer and the staff list read: the security log
// newest first, its clearing, and the users with their staff details.
#include <QDate>
#include <QString>

#include <vector>

namespace brindle::shell {

// One row of Seclog.DBF as the viewer shows it.
struct SecLogRow {
    int userNo = 0;   // USERNO
    QString fname;    // FNAME
    QString lname;    // LNAME
    QDate date;       // ENDATE
    QString time;     // ENTIME, as stored
    QString purpose;  // PURPOSE (empty on older data without the column)
};

// Every row of the security log in dataFolder, newest day first; within a
// day the latest time first, and rows of one time last written first.
// Throws data::DataError.
std::vector<SecLogRow> loadSecurityLog(const QString& dataFolder);

// Deletes every row of the security log, one at a time under the data
// layer's record locks; an empty log stays empty.  Throws data::DataError
// (rows deleted before the failure stay deleted).
void clearSecurityLog(const QString& dataFolder);

// One line of the staff list.
struct StaffListRow {
    QString userNo;    // USERNO
    QString fname;     // FNAME
    QString lname;     // LNAME
    QString position;  // POSITION of the user's details row
    QString onFrom;    // PRESTART
    QString onTo;      // PRESTOP
    QString daysOn;    // DAYSON
};

// The users in the password table's own row order, each with its staff
// details when WZStaff.dbf exists and holds a row for it (without the
// table the users are listed without details).  Throws data::DataError.
std::vector<StaffListRow> loadStaffList(const QString& dataFolder);

// The first row whose last name equals text exactly (letter case
// counting), -1 when text is empty or no last name matches in full.
int findLastName(const std::vector<StaffListRow>& rows, const QString& text);

} // namespace brindle::shell
