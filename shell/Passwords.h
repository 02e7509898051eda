#pragma once
// The password routine shared by every logon: what a typed password is
// stored as in the PWORD column of Vuxpword.DBF.
//
// Only the first 15 characters of a typed password count, and of those only
// the allowed characters (PWORDKEY: a-z, A-Z, 0-9 and the underscore); any
// other character adds nothing, so "ab-c d" is stored as "abcd" would be.
// The stored form is a one-way keyed hash of what is left (PBKDF2 with
// HMAC-SHA256, keyed with the password key of the data folder), written as
// 15 letters and digits; the empty text is stored as the empty text.  Every
// lane reads the same key from the shared data folder, so every lane
// computes the same stored form.
//
// The password key is the file Vuxpword.key in the data folder: 32 random
// bytes written as 64 hexadecimal digits, created by the first lane that
// needs it while the password table holds no stored password.  Losing it
// makes every stored password unusable, so it belongs with the tables in
// every copy of the data.  A lane never makes a new key while stored
// passwords exist (that would lock everyone out for good): it refuses with
// PasswordKeyMissing, naming the file and the folder it belongs in.  The
// one way out without the old key is the administrator recovery of the
// start-up logon (RecoverAdminPassword in LogonChecks.h).
//
// A restore of tables saved without their key never deletes the key in
// place: when it cannot tell that the copy's passwords were made with it
// (a stored form only shows its key to the password typed), it sets the
// key aside beside the tables as "Vuxpword-<date>-<time>.key".  The first
// logon whose typed password that key turns into the stored form puts it
// back (putBackSetAsideKey); while none does, the key stays set aside and
// the administrator recovery applies.
#include "data/DataError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace brindle::shell {

// The 63 characters a password may consist of.
inline const QString PWORDKEY =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");

// At most this many typed characters count, and the stored form is at most
// this long.
inline constexpr int kPasswordLength = 15;

// The file name of the password key in the data folder.
inline const QString kPasswordKeyFile = QStringLiteral("Vuxpword.key");

// The key file is missing from a data folder whose password table holds
// stored passwords.  what() says so and where the file belongs.
class PasswordKeyMissing : public data::DataError {
public:
    explicit PasswordKeyMissing(const QString& dataFolder);
};

// The name a key set aside at `when` takes beside the tables, one that no
// file of dataFolder has yet.
QString setAsidePasswordKeyName(const QString& dataFolder, const QDateTime& when);
// The keys set aside in dataFolder, newest first (file names).
QStringList setAsidePasswordKeys(const QString& dataFolder);
// When dataFolder has no key: the first set-aside key with which
// typedPassword gives `stored` goes back in place (unless another lane put
// a key there first) and true is returned; false when the folder has a key,
// no set-aside key gives `stored`, or it cannot be put back.  Never throws.
bool putBackSetAsideKey(const QString& dataFolder, const QString& typedPassword, const QString& stored);

// The stored form of Password with the key of the process's data folder.
// Throws PasswordKeyMissing as passwordKey() does, data::DataError when the
// key can neither be read nor created.
QString GetEncryptedPassword(const QString& Password);
// The same with a given key (32 bytes).
QString GetEncryptedPassword(const QString& Password, const QByteArray& key);

// True when every character of Password is an allowed one (true for "").
bool CheckPWordChars(const QString& Password);

// The warning of a password with characters the routine drops, and the
// refusal of one it would store as the empty text.
inline const QString kPasswordCharsMessage = QStringLiteral("Password must include 'A..Z,a..z,0..9,_'");

// True when Password keeps at least one allowed character among its first
// 15, that is when its stored form is not the empty text.  A password that
// is empty after the routine drops what it does not allow is never stored.
bool HasPasswordChars(const QString& Password);

// The password key of dataFolder, created when the folder has none yet and
// its password table holds no stored password.  Two lanes creating it at
// once end up with the same key: the file is written aside and linked into
// place only when no key exists.  Throws PasswordKeyMissing when the file
// is missing while stored passwords exist, data::DataError when it is
// damaged or cannot be created.
QByteArray passwordKey(const QString& dataFolder);

// The key the file at path holds.  Throws data::DataError when it cannot
// be read or is damaged.
QByteArray readPasswordKey(const QString& path);

// True when dataFolder has no key file while its password table holds a
// row with a stored (non-empty) password.
bool passwordKeyLost(const QString& dataFolder);

// Whether the stored passwords of tablesFolder's password table can have
// been made with keyFolder's key: true when they hold none, or when one of
// them is stored exactly as keyFolder's table stores the same user's (one
// key gives one stored form; another key never matches).  False when no
// user's stored form matches, as for the tables of a copy saved under
// another key.  Throws data::DataError when a table cannot be read.
bool passwordsShareKey(const QString& tablesFolder, const QString& keyFolder);

// Makes the key when the folder has none, whatever the password table
// holds, and returns the folder's key (another lane's, when it was first).
// Only the administrator recovery calls it.  Throws data::DataError.
QByteArray createPasswordKey(const QString& dataFolder);

// The password the administrator account is created with: the key
// AdminPassword of section [Security] in brindle.ini in the program folder,
// "tulvex" when the key is missing, empty, longer than 15 characters or
// holds a character that is not allowed.
inline const QString kDefaultAdminPassword = QStringLiteral("tulvex");
QString adminPassword();
// The AdminPassword setting itself when it is usable, empty when it is
// missing or unusable (the built-in default never counts here).
QString configuredAdminPassword();

} // namespace brindle::shell
