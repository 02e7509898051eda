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
// needs it.  Losing it makes every stored password unusable, so it belongs
// with the tables in every copy of the data.
#include <QByteArray>
#include <QString>

namespace brindle::shell {

// The 63 characters a password may consist of.
inline const QString PWORDKEY =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");

// At most this many typed characters count, and the stored form is at most
// this long.
inline constexpr int kPasswordLength = 15;

// The file name of the password key in the data folder.
inline const QString kPasswordKeyFile = QStringLiteral("Vuxpword.key");

// The stored form of Password with the key of the process's data folder.
// Throws data::DataError when the key can neither be read nor created.
QString GetEncryptedPassword(const QString& Password);
// The same with a given key (32 bytes).
QString GetEncryptedPassword(const QString& Password, const QByteArray& key);

// True when every character of Password is an allowed one (true for "").
bool CheckPWordChars(const QString& Password);

// The password key of dataFolder, created when the folder has none yet.
// Two lanes creating it at once end up with the same key: the file is
// written aside and linked into place only when no key exists.  Throws
// data::DataError when the key file is damaged or cannot be created.
QByteArray passwordKey(const QString& dataFolder);

// The password the administrator account is created with: the key
// AdminPassword of section [Security] in brindle.ini in the program folder,
// "tulvex" when the key is missing, empty, longer than 15 characters or
// holds a character that is not allowed.
inline const QString kDefaultAdminPassword = QStringLiteral("tulvex");
QString adminPassword();

} // namespace brindle::shell
