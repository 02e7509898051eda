#include "platform/LaneIdentity.h"

#include "platform/FileLock.h"
#include "platform/FolderEntry.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <array>
#include <optional>

#include <sys/stat.h>

namespace brindle::platform {

namespace {

// An identity file is a few hundred bytes.
constexpr qint64 kIdentityMaxBytes = 4096;
constexpr int kIdentityLockWaitMs = 10000;
// Places a folder's file keeps an identity for.
constexpr int kIdentitiesKept = 8;

// What an identity is minted for: the machine and the folder itself.
struct IdentityPlace {
    QString machine;
    QString device;
    QString inode;
    bool known = false;   // the folder could be looked at

    QString key(const QString& programDir) const
    {
        return machine + QLatin1Char('\n') + device + QLatin1Char(':') + inode + QLatin1Char('\n')
               + (known ? QString() : QDir(programDir).absolutePath());
    }
};

IdentityPlace identityPlaceOf(const QString& programDir)
{
    IdentityPlace p;
    p.machine = LaneIdentity::machineId();
    struct stat st {};
    if (::stat(QFile::encodeName(programDir).constData(), &st) == 0) {
        p.device = QString::number(qulonglong(st.st_dev));
        p.inode = QString::number(qulonglong(st.st_ino));
        p.known = true;
    }
    return p;
}

bool isIdentityText(const QString& id)
{
    if (id.size() != LaneIdentity::kDigits)
        return false;
    for (const QChar c : id)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

// The places the folder's file holds an identity for (those it can read).
QJsonArray identitiesIn(const QString& file)
{
    const std::optional<QByteArray> bytes = readPlainFile(file, kIdentityMaxBytes);
    if (!bytes)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    return doc.isObject() ? doc.object().value("lanes").toArray() : QJsonArray();
}

bool isPlace(const QJsonObject& o, const IdentityPlace& place)
{
    return isIdentityText(o.value("identity").toString()) && o.value("machine").toString() == place.machine
           && o.value("device").toString() == place.device && o.value("inode").toString() == place.inode;
}

// The identity the folder's file holds for this place; nullopt when there
// is no file, it cannot be read, or it holds none minted for this place.
std::optional<QString> identityKeptFor(const QString& file, const IdentityPlace& place)
{
    for (const QJsonValue v : identitiesIn(file))
        if (isPlace(v.toObject(), place))
            return v.toObject().value("identity").toString();
    return std::nullopt;
}

QString mintIdentity()
{
    std::array<quint32, 4> bits{};
    QRandomGenerator::system()->generate(bits.begin(), bits.end());
    QString id;
    for (const quint32 word : bits)
        id += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return id;
}

// Identities of folders whose file could not be written: kept for the
// process's life.
QMutex unkeptIdentitiesMutex;
QHash<QString, QString> unkeptIdentities;

} // namespace

QString LaneIdentity::machineId()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (const std::optional<QByteArray> bytes = readPlainFile(QString::fromLatin1(path), kIdentityMaxBytes)) {
            const QString id = QString::fromLatin1(bytes->trimmed());
            if (!id.isEmpty())
                return id;
        }
    }
    return {};
}

QString LaneIdentity::of(const QString& programDir)
{
    const IdentityPlace place = identityPlaceOf(programDir);
    const QString file = QDir(programDir).filePath(kFileName);
    if (place.known) {
        if (std::optional<QString> id = identityKeptFor(file, place))
            return *id;
    }
    {
        const QMutexLocker lock(&unkeptIdentitiesMutex);
        if (const auto it = unkeptIdentities.constFind(place.key(programDir)); it != unkeptIdentities.constEnd())
            return *it;
    }
    QString error;
    if (place.known) {
        // One mint for processes of the lane that start together: the
        // second finds the first's file once it has the lock.
        const FileLock minting(QDir(programDir).filePath(kLockName), kIdentityLockWaitMs);
        if (minting.held()) {
            if (std::optional<QString> id = identityKeptFor(file, place))
                return *id;
            const QString id = mintIdentity();
            QJsonObject o;
            o.insert("identity", id);
            o.insert("machine", place.machine);
            o.insert("device", place.device);
            o.insert("inode", place.inode);
            // The places minted before stay (the folder seen from another
            // machine keeps its own), the latest few of them.
            QJsonArray lanes = identitiesIn(file);
            while (lanes.size() >= kIdentitiesKept)
                lanes.removeFirst();
            lanes.append(o);
            QJsonObject whole;
            whole.insert("lanes", lanes);
            if (writeEntry(file, QJsonDocument(whole).toJson(QJsonDocument::Compact), &error))
                return id;
        } else {
            error = QStringLiteral("its lock file cannot be had");
        }
    } else {
        error = QStringLiteral("the folder cannot be read");
    }
    const QMutexLocker lock(&unkeptIdentitiesMutex);
    QString& id = unkeptIdentities[place.key(programDir)];
    if (id.isEmpty()) {
        id = mintIdentity();
        qWarning("The lane's identity cannot be kept in %s (%s): it holds for this run of the program only.",
                 qPrintable(QDir::toNativeSeparators(file)), qPrintable(error));
    }
    return id;
}

} // namespace brindle::platform
