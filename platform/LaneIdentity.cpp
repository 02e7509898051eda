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
#include <QSet>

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

// The identity each lane folder has had in this run: a lane keeps it for
// the run whatever becomes of its file meanwhile (deleted, damaged, its
// place pushed out by other machines' on a share), and the file could not
// be written for some.
QMutex runIdentitiesMutex;
QHash<QString, QString> runIdentities;

QString runKey(const IdentityPlace& place, const QString& programDir)
{
    return place.key(programDir) + QLatin1Char('\n') + QDir(programDir).absolutePath();
}

// Writes the file with id kept for place beside the places it holds (the
// latest few of them); under the folder's lock.
bool keepIdentity(const QString& file, const IdentityPlace& place, const QString& id, QString* error)
{
    QJsonObject o;
    o.insert("identity", id);
    o.insert("machine", place.machine);
    o.insert("device", place.device);
    o.insert("inode", place.inode);
    // The places minted before stay (the folder seen from another machine
    // keeps its own), the latest few of them.
    QJsonArray lanes = identitiesIn(file);
    while (lanes.size() >= kIdentitiesKept)
        lanes.removeFirst();
    lanes.append(o);
    QJsonObject whole;
    whole.insert("lanes", lanes);
    return writeEntry(file, QJsonDocument(whole).toJson(QJsonDocument::Compact), error);
}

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
    const QString key = runKey(place, programDir);
    std::optional<QString> had;
    {
        const QMutexLocker lock(&runIdentitiesMutex);
        if (const auto it = runIdentities.constFind(key); it != runIdentities.constEnd())
            had = *it;
    }
    if (had) {
        // The lane's file lost it in this run: put back, so the next start
        // is the same lane.  The run keeps it even where that fails.
        if (place.known && identityKeptFor(file, place) != had) {
            const FileLock keeping(QDir(programDir).filePath(kLockName), kIdentityLockWaitMs);
            if (keeping.held() && !identityKeptFor(file, place))
                keepIdentity(file, place, *had, nullptr);
        }
        return *had;
    }
    const auto remember = [&](const QString& id) {
        const QMutexLocker lock(&runIdentitiesMutex);
        QString& kept = runIdentities[key];
        if (kept.isEmpty())
            kept = id;
        return kept;
    };
    if (place.known) {
        if (std::optional<QString> id = identityKeptFor(file, place))
            return remember(*id);
    }
    QString error;
    if (place.known) {
        // One mint for processes of the lane that start together: the
        // second finds the first's file once it has the lock.
        const FileLock minting(QDir(programDir).filePath(kLockName), kIdentityLockWaitMs);
        if (minting.held()) {
            if (std::optional<QString> id = identityKeptFor(file, place))
                return remember(*id);
            const QString id = mintIdentity();
            if (keepIdentity(file, place, id, &error))
                return remember(id);
        } else {
            error = QStringLiteral("its lock file cannot be had");
        }
    } else {
        error = QStringLiteral("the folder cannot be read");
    }
    const QString id = remember(mintIdentity());
    static QMutex warnedMutex;
    static QSet<QString> warned;
    const QMutexLocker lock(&warnedMutex);
    if (!warned.contains(key)) {
        warned.insert(key);
        qWarning("The lane's identity cannot be kept in %s (%s): it holds for this run of the program only.",
                 qPrintable(QDir::toNativeSeparators(file)), qPrintable(error));
    }
    return id;
}

} // namespace brindle::platform
