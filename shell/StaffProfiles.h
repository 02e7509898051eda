#pragma once
// The rules of the staff access profiles screen, without widgets: the
// password table in user-number order (the screen's main cursor), the
// optional staff details table, the proposal of a new user number, the
// checks and writes of "Save", "Confirm" and "Delete", and the staff
// details and employee rows a new profile brings.
//
//   StaffProfiles p(dataFolder, coyCode);
//   p.open();
//   ProfileInput in{.userNo = p.proposeNumber(), .fname = "Mere", ...};
//   if (p.checkSave(in, true, false) == StaffProfiles::Refusal::None) {
//       p.saveStaff(in, true, false);
//       p.createNewStaffDetails(in);
//   }
//
// A password is stored only when it and its repeat agree and something of
// it is left once the password routine drops the characters it does not
// allow; a new profile takes only a free user number of three digits, so
// the number column keeps its text order and no two rows share a number.
// Every write failure cancels the row it began and throws data::DataError.
#include "data/Table.h"
#include "shell/CashierTables.h"

#include <QString>

#include <memory>

namespace brindle::shell {

// What the screen's boxes hold.
struct ProfileInput {
    QString userNo;     // UserNoEdit, as typed
    QString fname;      // FirstNameEdit
    QString lname;      // LastNameEdit
    QString password;   // PWordEdit1
    QString repeat;     // PWordEdit2
    bool active = true; // ActiveChkBox
    QString discLimit;  // edDiscLimit, as typed; empty is 0
    int accessLevel = kNewProfileLevel;
};

class StaffProfiles {
public:
    enum class Refusal {
        None,
        PasswordMismatch,  // the password and its repeat differ
        PasswordEmpty,     // nothing allowed left in the password
        PasswordIsName,    // the password is the first or last name (Confirm only)
        NumberInvalid,     // a new number that is not three digits
        NumberInUse,       // a new number that already belongs to a profile
    };
    // The message of a refusal (the number is named for NumberInUse).
    static QString message(Refusal refusal, const QString& userNo = {});

    // What creating the details row of a profile did.
    enum class Details { NoTable, AlreadyThere, Created };

    StaffProfiles(QString dataFolder, int coyCode);
    ~StaffProfiles();

    // Opens the password table in USERNO order at its first row and, when
    // WZStaff.dbf exists, the staff details table.  Throws data::DataError.
    void open();
    void close();
    bool isOpen() const { return passwords_ != nullptr; }
    // The company number written into the rows a new profile brings.
    void setCoyCode(int coyCode) { coyCode_ = coyCode; }
    bool hasStaffTable() const { return staff_ != nullptr; }

    // The main cursor, for navigation; its current row is the shown profile.
    data::Table& passwords() { return *passwords_; }
    // The staff details table, or nullptr without WZStaff.dbf.
    data::Table* staff() { return staff_.get(); }
    bool isEmpty();
    CashierRow current();

    // The number a new profile is offered: the last number in USERNO order
    // plus one, "100" on an empty table.  When that does not fit three
    // digits (or the last number is not a number) the lowest free number
    // from 100 up; empty when every three-digit number is taken.  Leaves
    // the main cursor on its last row.
    QString proposeNumber();
    // A profile has the trimmed number.
    bool numberInUse(const QString& userNo) const;
    // The staff details table holds a row for the trimmed number; on true
    // it is that table's current row.
    bool hasDetails(const QString& userNo);

    // Save's checks: the number of a new profile; the password when it is
    // stored (a new profile, or after "Change").
    Refusal checkSave(const ProfileInput& in, bool appending, bool passwordChanged) const;
    // SaveStaff: inserts (appending) or edits the current row: USERNO (new
    // only), names trimmed, PWORD when stored, ACTIVE, EXPIREDAYS 0,
    // EXPIRES false, EXPIREDATE today, DISCLIMIT, ACCESLEVEL.  A discount
    // that is not a number throws, as does a failed post.
    void saveStaff(const ProfileInput& in, bool appending, bool passwordChanged);
    // CreateNewStaffDetails: the details row with STAFFID (and the company)
    // when WZStaff.dbf exists and the number has none, and then, when
    // Timcode.DBF exists, the employee row.  Throws when either write fails.
    Details createNewStaffDetails(const ProfileInput& in);

    // Confirm's checks: the password and its repeat agree; when the
    // password is to be stored it keeps an allowed character; it is neither
    // name (exact, trimmed).
    Refusal checkConfirm(const ProfileInput& in, bool passwordChanged) const;
    // Confirm's write on the current row: PWORD when changed, ACTIVE,
    // EXPIREDAYS 0, EXPIRES false, EXPIREDATE today, ACCESLEVEL and
    // DISCLIMIT; the names are not written.  A failure cancels the edit.
    void confirm(const ProfileInput& in, bool passwordChanged);

    // The administrator (number 100) is never deleted.
    static bool isAdministrator(const QString& userNo);
    // Deletes the number's details row, if any, and the current password
    // row.  The employee row and the security-log rows stay.
    void deleteProfile(const QString& userNo);

private:
    void writeCommon(const ProfileInput& in, bool storePassword);

    QString dataFolder_;
    int coyCode_;
    std::unique_ptr<data::Table> passwords_;
    std::unique_ptr<data::Table> lookup_;  // the second cursor, for typed numbers
    std::unique_ptr<data::Table> staff_;
};

} // namespace brindle::shell
