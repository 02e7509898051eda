#include "data/PlanJournal.h"
#include "platform/DurableSteps.h"

#include "data/DataError.h"
#include "platform/FileLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <string>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::data {

namespace {

const QString kPlanSuffix = QStringLiteral(".jnl");
const QString kPlanPartSuffix = QStringLiteral(".jnl.part");
constexpr int kPlanMarkSize = 8;
constexpr int kPlanHashSize = 20;

// Both kinds of lock: the journals of the price-list and price-change runs
// were held by the record lock of the open file, the delete plans by
// flock(); a lane still running the build before holds only one of them.
// Nobody waits for a journal, so none keeps a turn.
bool lockWholeFile(int fd)
{
    return platform::lockWholeWithin(fd, {}, 0);
}

void syncFolderEntries(const QString& folder)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        platform::durable::fsync(dir);
        ::close(dir);
    }
}

DataError journalError(const QString& path, int err)
{
    return DataError("The journal " + path.toStdString() + " could not be written: " + std::strerror(err));
}

// The mark, the payload and its checksum, each written from where it is (a
// plan may run to megabytes), then synced; errno-like code, 0 when done.
int writeFramed(int fd, const QByteArray& mark, const QByteArray& payload)
{
    Q_ASSERT(mark.size() == kPlanMarkSize);
    const QByteArray hash = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
    for (const QByteArray* piece : {&mark, &payload, &hash}) {
        const char* p = piece->constData();
        qsizetype left = piece->size();
        while (left > 0) {
            const ssize_t n = platform::durable::write(fd, p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            p += n;
            left -= n;
        }
    }
    return platform::durable::fsync(fd) == 0 ? 0 : errno;
}

// The file's bytes, up to one past limit.
QByteArray readWhole(int fd, const QString& path, qint64 limit = std::numeric_limits<qint64>::max() - 1)
{
    QByteArray bytes;
    char buffer[65536];
    off_t at = 0;
    while (bytes.size() <= limit) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw DataError("The journal " + path.toStdString() + " could not be read: " + std::strerror(errno));
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
        at += n;
    }
    return bytes;
}

} // namespace

PlanJournal::~PlanJournal()
{
    platform::closeSharedFile(fd_);
}

int lockedJournal(const QString& path, bool create)
{
    const QByteArray encoded = QFile::encodeName(path);
    // A lane that held it may remove the file and another make it anew
    // between the open and the lock: then try the new file.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = create ? platform::openSharedFile(path) : platform::openSharedFile(encoded.toStdString(), O_RDWR);
        if (fd < 0) {
            if (create)
                throw DataError("The journal " + path.toStdString() + " could not be made: " + std::strerror(errno));
            return -1;
        }
        if (!lockWholeFile(fd)) {
            platform::closeSharedFile(fd);
            return -1;
        }
        struct stat byName {}, byFd {};
        if (::stat(encoded.constData(), &byName) == 0 && ::fstat(fd, &byFd) == 0 && byName.st_ino == byFd.st_ino
            && byName.st_dev == byFd.st_dev)
            return fd;
        platform::closeSharedFile(fd);
        if (!create)
            return -1;   // finished meanwhile: not taken up again
    }
    return -1;
}

std::unique_ptr<PlanJournal> PlanJournal::create(const QString& folder, const QString& prefix, const QByteArray& plan,
                                                 const QByteArray& mark)
{
    const QString base = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString part = QDir(folder).filePath(base + kPlanPartSuffix);
    const QString path = QDir(folder).filePath(base + kPlanSuffix);
    // The folder's mode, so that a lane of another user of the shop's group
    // can claim a run this one leaves half done.
    // The process's one description of it (platform::openSharedFile), as
    // a claim opens it: the lane's own claim, refused, drops no lock.
    const int fd = platform::openSharedFile(QFile::encodeName(part).toStdString(), O_CREAT | O_EXCL | O_RDWR, 0600);
    if (fd < 0)
        throw journalError(part, errno);
    (void)::fchmod(fd, platform::sharedFileMode(folder));
    auto j = std::unique_ptr<PlanJournal>(new PlanJournal(fd, path));
    bool ok = lockWholeFile(fd);
    int err = ok ? writeFramed(fd, mark, plan) : errno;
    ok = ok && err == 0;
    if (ok && platform::durable::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        platform::durable::unlink(QFile::encodeName(part).constData());
        throw journalError(path, err ? err : EIO);
    }
    syncFolderEntries(folder);
    return j;
}

std::unique_ptr<PlanJournal> PlanJournal::claim(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    const int fd = lockedJournal(path, false);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<PlanJournal>(new PlanJournal(fd, path));
}

QStringList PlanJournal::pending(const QString& folder, const QString& prefix)
{
    const QDir dir(folder);
    // A journal that never got its name was never acted on.
    for (const QString& part : dir.entryList({prefix + QStringLiteral("*") + kPlanPartSuffix}, QDir::Files))
        if (std::unique_ptr<PlanJournal> j = claim(folder, part))
            j->finish();
    return dir.entryList({prefix + QStringLiteral("*") + kPlanSuffix}, QDir::Files, QDir::Name);
}

QByteArray PlanJournal::read(const QByteArray& mark) const
{
    QByteArray found;
    return read(QList<QByteArray>{mark}, found);
}

QByteArray PlanJournal::read(const QList<QByteArray>& marks, QByteArray& found) const
{
    return unframeJournal(readWhole(fd_, path_), marks, found, path_);
}

void PlanJournal::finish()
{
    removeJournalFile(path_, true);
}

void PlanJournal::setAside()
{
    const QString bad = path_ + QStringLiteral(".bad");
    platform::durable::rename(QFile::encodeName(path_).constData(), QFile::encodeName(bad).constData());
}

QByteArray frameJournal(const QByteArray& mark, const QByteArray& payload)
{
    Q_ASSERT(mark.size() == kPlanMarkSize);
    return mark + payload + QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
}

QByteArray unframeJournal(const QByteArray& bytes, const QList<QByteArray>& marks, QByteArray& found,
                          const QString& path, bool unframedBefore)
{
    const auto carried = std::find_if(marks.cbegin(), marks.cend(),
                                      [&](const QByteArray& mark) { return bytes.startsWith(mark); });
    if (carried == marks.cend() && unframedBefore) {
        found.clear();
        return bytes;
    }
    if (bytes.size() < kPlanMarkSize + kPlanHashSize || carried == marks.cend())
        throw DataError("The journal " + path.toStdString() + " is not a journal of this program.");
    found = *carried;
    const QByteArray payload = bytes.mid(kPlanMarkSize, bytes.size() - kPlanMarkSize - kPlanHashSize);
    if (QCryptographicHash::hash(payload, QCryptographicHash::Sha1) != bytes.right(kPlanHashSize))
        throw DataError("The journal " + path.toStdString() + " is damaged.");
    return payload;
}

namespace {

// A new file beside a journal is locked by its writer from its making to
// its rename (the lock goes with the writer, killed or not): one nobody
// locks was left by a writer stopped before its rename, and never counted.
bool lockPart(int fd)
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    for (;;) {
        if (platform::lockCall()(fd, F_OFD_SETLK, &whole) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

void removeLeftJournalParts(const QString& folder, const QString& prefix)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({prefix + QStringLiteral("*") + kPlanPartSuffix}, QDir::Files | QDir::Hidden)) {
        const QByteArray part = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(part.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat byFd {}, byName {};
        // Held until the name is gone: a writer that opened the file in the
        // moment before its lock finds its rename refused and writes again.
        if (lockPart(fd) && ::fstat(fd, &byFd) == 0 && S_ISREG(byFd.st_mode)
            && ::lstat(part.constData(), &byName) == 0 && byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino)
            platform::durable::unlink(part.constData());
        ::close(fd);
    }
}

void writeJournalFile(const QString& path, const QByteArray& mark, const QByteArray& payload)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder), target = QFile::encodeName(path);
    removeLeftJournalParts(folder, QFileInfo(path).fileName() + QLatin1Char('.'));
    // The new file is made without a name, locked, written, and only then
    // given its name: no lane looking for left files sees it unlocked.
    // Where the file system makes no file without a name, it is made by
    // name and locked after; a lane may take it for a left file in the
    // moment between, and it is made again.
    bool unnamed = true;
    constexpr int kAttempts = 16;
    for (int attempt = 0;; ++attempt) {
        const QByteArray part =
            QFile::encodeName(path + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces) + kPlanPartSuffix);
        int fd = unnamed ? ::open(folderName.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : -1;
        unnamed = fd >= 0;
        if (!unnamed)
            fd = ::open(part.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            throw journalError(path, errno);
        int err = lockPart(fd) ? 0 : errno;
        // A file system that keeps no locks: written unlocked, as a lane
        // clearing left files can lock none there and so takes none.
        if (err == ENOLCK || err == EOPNOTSUPP || err == EINVAL)
            err = 0;
        // Refused its lock: another lane holds the named file, and removes it.
        const bool takenUnlocked = !unnamed && (err == EAGAIN || err == EACCES);
        (void)::fchmod(fd, platform::sharedFileMode(folder));
        if (err == 0)
            err = writeFramed(fd, mark, payload);
        bool named = !unnamed;
        if (err == 0 && unnamed) {
            char self[32];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
            named = ::linkat(AT_FDCWD, self, AT_FDCWD, part.constData(), AT_SYMLINK_FOLLOW) == 0;
            if (!named) {
                // No way to name it here (no /proc): made by name again.
                ::close(fd);
                unnamed = false;
                continue;
            }
        }
        if (err == 0 && platform::durable::rename(part.constData(), target.constData()) != 0)
            err = errno;
        if (err != 0 && named && !takenUnlocked)
            platform::durable::unlink(part.constData());
        ::close(fd);
        // Renamed from nothing: removed as a left file before its lock.
        if ((takenUnlocked || err == ENOENT) && attempt + 1 < kAttempts)
            continue;
        if (err != 0)
            throw journalError(path, err);
        break;
    }
    syncFolderEntries(folder);
}

std::optional<QByteArray> readJournalFile(const QString& path, const QList<QByteArray>& marks, bool unframedBefore,
                                          qint64 maxBytes)
{
    const auto refused = [&](const std::string& why) {
        return DataError("The journal " + path.toStdString() + " is not read: " + why);
    };
    // Without following a link and without waiting on a pipe's writer: the
    // name is checked for what it is before a byte is read.
    const int fd = platform::openSharedFile(QFile::encodeName(path).toStdString(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        if (errno == ELOOP)
            throw refused("it is a link, not a journal");
        throw DataError("The journal " + path.toStdString() + " could not be read: " + std::strerror(errno));
    }
    QByteArray bytes;
    try {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            throw DataError("The journal " + path.toStdString() + " could not be read: " + std::strerror(errno));
        if (!S_ISREG(st.st_mode))
            throw refused("it is not a file (a pipe, a device or a folder lies under its name)");
        if (st.st_size > maxBytes)
            throw refused(std::to_string(st.st_size) + " bytes, more than a journal ever holds");
        bytes = readWhole(fd, path, maxBytes);
        if (bytes.size() > maxBytes)
            throw refused("it grows while it is read");
    } catch (...) {
        platform::closeSharedFile(fd);
        throw;
    }
    platform::closeSharedFile(fd);
    QByteArray found;
    return unframeJournal(bytes, marks, found, path, unframedBefore);
}

void removeJournalFile(const QString& path, bool synced)
{
    platform::durable::unlink(QFile::encodeName(path).constData());
    if (synced)
        syncFolderEntries(QFileInfo(path).absolutePath());
}

} // namespace brindle::data
