#include "shell/Passwords.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "shell/CashierTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace brindle::shell {

namespace {

constexpr int kKeyBytes = 32;
// Enough rounds to make guessing slow, few enough that a logon stays instant.
constexpr int kHashRounds = 10000;
const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The allowed characters among the first 15 typed ones.
QByteArray allowedPart(const QString& password)
{
    QByteArray kept;
    for (const QChar c : password.left(kPasswordLength)) {
        if (PWORDKEY.contains(c))
            kept.append(char(c.unicode()));
    }
    return kept;
}

// The 15 lowest base-62 digits of the hash read as one big-endian number.
QString toLettersAndDigits(std::array<unsigned char, 32> hash)
{
    QString text;
    for (int digit = 0; digit < kPasswordLength; ++digit) {
        unsigned remainder = 0;
        for (unsigned char& byte : hash) {
            const unsigned value = (remainder << 8) | byte;
            byte = static_cast<unsigned char>(value / 62);
            remainder = value % 62;
        }
        text.append(QLatin1Char(kDigits[remainder]));
    }
    return text;
}

QByteArray parseKey(const QByteArray& text)
{
    const QByteArray hex = text.trimmed();
    if (hex.size() != 2 * kKeyBytes)
        return {};
    for (const char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return QByteArray::fromHex(hex);
}

QByteArray readKeyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw data::DataError("The password key " + path.toStdString() + " cannot be read: " +
                              file.errorString().toStdString());
    const QByteArray key = parseKey(file.read(256));
    if (key.size() != kKeyBytes)
        throw data::DataError("The password key " + path.toStdString() + " is damaged.");
    return key;
}

QString keyPath(const QString& dataFolder)
{
    return platform::Paths::findFile(dataFolder, kPasswordKeyFile);
}

// True when the password table of dataFolder holds a stored password.  A
// folder without the table has none.
bool storedPasswordsExist(const QString& dataFolder)
{
    if (!data::tableExists(dataFolder, kPasswordTable))
        return false;
    data::Table passwords;
    passwords.open(dataFolder, kPasswordTable);
    for (passwords.first(); !passwords.eof(); passwords.next()) {
        if (!passwords.field("PWORD").asString().trimmed().isEmpty())
            return true;
    }
    return false;
}

// The stored passwords of dataFolder's password table, by user number.
QHash<QString, QString> storedPasswords(const QString& dataFolder)
{
    QHash<QString, QString> stored;
    if (!data::tableExists(dataFolder, kPasswordTable))
        return stored;
    data::Table passwords;
    passwords.open(dataFolder, kPasswordTable);
    for (passwords.first(); !passwords.eof(); passwords.next()) {
        const CashierRow row = readCashier(passwords);
        if (!row.pword.isEmpty())
            stored.insert(row.userNo.trimmed(), row.pword);
    }
    return stored;
}

} // namespace

bool passwordsShareKey(const QString& tablesFolder, const QString& keyFolder)
{
    const QHash<QString, QString> copy = storedPasswords(tablesFolder);
    if (copy.isEmpty())
        return true;
    const QHash<QString, QString> keyed = storedPasswords(keyFolder);
    for (auto it = copy.cbegin(); it != copy.cend(); ++it)
        if (keyed.value(it.key()) == it.value())
            return true;
    return false;
}

namespace {

QString keyMissingText(const QString& dataFolder)
{
    QString text = QStringLiteral("The password key file %1 is missing from the data folder %2.  Without it no "
                                  "stored password can be checked, and no new key is made while passwords are "
                                  "stored.  Copy %1 back into %2 from the copy of the data these tables came from.")
                       .arg(kPasswordKeyFile, QDir::toNativeSeparators(dataFolder));
    const QStringList aside = setAsidePasswordKeys(dataFolder);
    if (!aside.isEmpty())
        text += QStringLiteral("  A restore set the key then in use aside as %1: the first logon whose password "
                               "it checks puts it back.")
                    .arg(aside.first());
    return text;
}

// Puts the key file `from` in place as `path` without ever replacing a key
// there: link() refuses when another lane's key is there first, and that
// key wins.  `from` is gone afterwards.  0 when placed, else the errno
// (EEXIST: a key was there first).
int linkKeyIntoPlace(const QString& from, const QString& path)
{
    int linked = ::link(QFile::encodeName(from).constData(), QFile::encodeName(path).constData());
    int linkError = linked == 0 ? 0 : errno;
    if (linked != 0 && linkError != EEXIST) {
        // Shares without hard links: a rename that never replaces a file.
        if (QFileInfo::exists(path))
            return EEXIST;
        return QFile::rename(from, path) ? 0 : linkError;
    }
    QFile::remove(from);
    return linkError;
}

} // namespace

PasswordKeyMissing::PasswordKeyMissing(const QString& dataFolder)
    : data::DataError(keyMissingText(dataFolder).toStdString())
{
}

QString setAsidePasswordKeyName(const QString& dataFolder, const QDateTime& when)
{
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QStringLiteral("Vuxpword-%1.key").arg(stamp);
    for (int n = 2; QFileInfo::exists(platform::Paths::findFile(dataFolder, name)); ++n)
        name = QStringLiteral("Vuxpword-%1-%2.key").arg(stamp).arg(n);
    return name;
}

QStringList setAsidePasswordKeys(const QString& dataFolder)
{
    QStringList names = QDir(dataFolder).entryList({QStringLiteral("Vuxpword-*.key")},
                                                   QDir::Files, QDir::Name);
    std::reverse(names.begin(), names.end());
    return names;
}

bool putBackSetAsideKey(const QString& dataFolder, const QString& typedPassword, const QString& stored)
{
    const QString path = keyPath(dataFolder);
    if (stored.isEmpty() || QFileInfo::exists(path))
        return false;
    for (const QString& name : setAsidePasswordKeys(dataFolder)) {
        const QString aside = QDir(dataFolder).filePath(name);
        try {
            if (GetEncryptedPassword(typedPassword, readKeyFile(aside)).left(kPasswordLength) != stored)
                continue;
        } catch (const data::DataError&) {
            continue;   // a damaged set-aside key checks nothing
        }
        // Placed from a copy of its own, so the set-aside file stays until
        // the key is in place.
        const QString placing = aside + QStringLiteral(".placing");
        QFile::remove(placing);
        if (!QFile::copy(aside, placing))
            return false;
        if (linkKeyIntoPlace(placing, path) != 0) {
            QFile::remove(placing);
            return false;
        }
        QFile::remove(aside);
        qWarning("The password key %s set aside by a restore checked the password of a logon and is back in "
                 "place as %s.",
                 qPrintable(name), qPrintable(kPasswordKeyFile));
        return true;
    }
    return false;
}

QString GetEncryptedPassword(const QString& Password, const QByteArray& key)
{
    const QByteArray kept = allowedPart(Password);
    if (kept.isEmpty())
        return {};
    std::array<unsigned char, 32> hash{};
    if (PKCS5_PBKDF2_HMAC(kept.constData(), int(kept.size()),
                          reinterpret_cast<const unsigned char*>(key.constData()), int(key.size()),
                          kHashRounds, EVP_sha256(), int(hash.size()), hash.data()) != 1)
        throw data::DataError("The password could not be enciphered.");
    return toLettersAndDigits(hash);
}

QString GetEncryptedPassword(const QString& Password)
{
    if (allowedPart(Password).isEmpty())
        return {};
    return GetEncryptedPassword(Password, passwordKey(platform::paths().dataDir()));
}

bool CheckPWordChars(const QString& Password)
{
    for (const QChar c : Password) {
        if (!PWORDKEY.contains(c))
            return false;
    }
    return true;
}

bool HasPasswordChars(const QString& Password)
{
    return !allowedPart(Password).isEmpty();
}

QByteArray passwordKey(const QString& dataFolder)
{
    const QString path = keyPath(dataFolder);
    if (QFileInfo::exists(path))
        return readKeyFile(path);
    if (storedPasswordsExist(dataFolder))
        throw PasswordKeyMissing(dataFolder);
    return createPasswordKey(dataFolder);
}

QByteArray readPasswordKey(const QString& path)
{
    return readKeyFile(path);
}

bool passwordKeyLost(const QString& dataFolder)
{
    return !QFileInfo::exists(keyPath(dataFolder)) && storedPasswordsExist(dataFolder);
}

QByteArray createPasswordKey(const QString& dataFolder)
{
    const QString path = keyPath(dataFolder);
    if (QFileInfo::exists(path))
        return readKeyFile(path);

    std::array<unsigned char, kKeyBytes> bytes{};
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1)
        throw data::DataError("No random password key could be made.");
    const QByteArray text =
        QByteArray(reinterpret_cast<const char*>(bytes.data()), kKeyBytes).toHex() + "\n";

    // Written aside in full, then linked to its name: link() refuses when
    // another lane has put its key there first, and that key wins.
    const QString aside = QDir(dataFolder).filePath(
        QStringLiteral(".%1.%2.%3.tmp")
            .arg(kPasswordKeyFile)
            .arg(QCoreApplication::applicationPid())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    QFile file(aside);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
        !file.flush() || ::fsync(file.handle()) != 0) {
        const std::string why = file.errorString().toStdString();
        file.close();
        QFile::remove(aside);
        throw data::DataError("The password key cannot be created in " + dataFolder.toStdString() +
                              ": " + why);
    }
    file.close();
    const int linkError = linkKeyIntoPlace(aside, path);
    QFile::remove(aside);
    if (linkError != 0 && linkError != EEXIST)
        throw data::DataError("The password key cannot be created in " + dataFolder.toStdString() +
                              ": " + std::strerror(linkError));
    return readKeyFile(path);
}

QString configuredAdminPassword()
{
    const platform::IniFile ini(platform::paths().programFile(QStringLiteral("brindle.ini")));
    const QString value = ini.readString(QStringLiteral("Security"), QStringLiteral("AdminPassword"));
    if (value.isEmpty() || value.size() > kPasswordLength || !CheckPWordChars(value))
        return {};
    return value;
}

QString adminPassword()
{
    const QString value = configuredAdminPassword();
    return value.isEmpty() ? kDefaultAdminPassword : value;
}

} // namespace brindle::shell
