#pragma once
// The start-up's password steps around the logon dialog: the administrator
// account on an empty password table, and the password expiry check after
// the logon.
#include "platform/Paths.h"

#include <QString>

class QWidget;

namespace brindle::data {
class Table;
}

namespace brindle::shell {

// On an empty password table: "Click Ok to create Administrator account.",
// CreateAdminAcct, and on success "Success. User No. is '100', password is
// '<the administrator password>'".  False only when the account could not
// be created (or the password table could not be opened, after showing why).
bool CheckPassword(const QString& dataFolder = platform::paths().dataDir());

// Appends the administrator's password row to passwords (user 100, System
// Administrator, level 1, the administrator password, never expiring,
// active, entered today) and the administrator's staff details row (STAFFID
// "100", COYCODE 1) to WZStaff.dbf of dataFolder.  A password row that cannot
// be posted shows "Unable to create account!" and gives false; a staff row
// that cannot be posted gives false without a message.  Without WZStaff.dbf
// (an optional table) there is no staff row to write.
bool CreateAdminAcct(data::Table& passwords, const QString& dataFolder);

// The recovery of a data folder that lost its password key (Passwords.h).
// Only while the key file is missing and stored passwords exist, and only
// for user 100 typing the AdminPassword setting of brindle.ini (the
// setting itself: the built-in default never unlocks it): makes a new key,
// stores that password as user 100's under it, writes a security-log row
// (PasswordKeyReplaced) and gives true.  passwords is open; the row of user
// 100 is its current row afterwards.  Every other case gives false and
// changes nothing.  Throws data::DataError when a write fails.
bool RecoverAdminPassword(data::Table& passwords, const QString& userNo, const QString& typedPassword,
                          const QString& dataFolder = platform::paths().dataDir());

// After a logon with a typed password: when the password row of the cashier
// who logged on (userNo) holds that password, expires and today is on or
// after its expiry date, asks "Your password has expired - enter a new one?".
// OK runs the new-password dialog on that row and gives whether it was
// accepted; Cancel keeps the old password (true).  Every other case is true.
// The new-password dialog is centred on owner (the active window when none
// is given).
bool CheckPWordAge(const QString& userNo, const QString& typedPassword,
                   const QString& dataFolder = platform::paths().dataDir(), QWidget* owner = nullptr);

} // namespace brindle::shell
