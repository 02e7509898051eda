#include "data/PlanJournal.h"

#include "data/DataError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::data {

namespace {

const QString kPlanSuffix = QStringLiteral(".jnl");
const QString kPlanPartSuffix = QStringLiteral(".jnl.part");
constexpr char kPlanMark[] = "BRPLAN01";
constexpr int kPlanMarkSize = 8;
constexpr int kPlanHashSize = 20;

bool lockWholeFile(int fd)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void syncFolderEntries(const QString& folder)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

DataError journalError(const QString& path, int err)
{
    return DataError("The journal " + path.toStdString() + " could not be written: " + std::strerror(err));
}

} // namespace

PlanJournal::~PlanJournal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<PlanJournal> PlanJournal::create(const QString& folder, const QString& prefix, const QByteArray& plan)
{
    const QString base = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString part = QDir(folder).filePath(base + kPlanPartSuffix);
    const QString path = QDir(folder).filePath(base + kPlanSuffix);
    QByteArray bytes(kPlanMark, kPlanMarkSize);
    bytes += plan;
    bytes += QCryptographicHash::hash(plan, QCryptographicHash::Sha1);
    const int fd = ::open(QFile::encodeName(part).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        throw journalError(part, errno);
    auto j = std::unique_ptr<PlanJournal>(new PlanJournal(fd, path));
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    bool ok = lockWholeFile(fd);
    int err = ok ? 0 : errno;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(QFile::encodeName(part).constData());
        throw journalError(path, err ? err : EIO);
    }
    syncFolderEntries(folder);
    return j;
}

std::unique_ptr<PlanJournal> PlanJournal::claim(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto j = std::unique_ptr<PlanJournal>(new PlanJournal(fd, path));
    // The lock, and the name still naming the file locked: a journal
    // finished (unlinked) meanwhile is not taken up again.
    struct stat byName, byFd;
    if (!lockWholeFile(fd) || ::stat(encoded.constData(), &byName) != 0 || ::fstat(fd, &byFd) != 0
        || byName.st_ino != byFd.st_ino || byName.st_dev != byFd.st_dev)
        return nullptr;
    return j;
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

QByteArray PlanJournal::read() const
{
    QByteArray bytes;
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw DataError("The journal " + path_.toStdString() + " could not be read: " + std::strerror(errno));
        if (n == 0)
            break;
        bytes.append(buffer, n);
        at += n;
    }
    if (bytes.size() < kPlanMarkSize + kPlanHashSize || !bytes.startsWith(QByteArray(kPlanMark, kPlanMarkSize)))
        throw DataError("The journal " + path_.toStdString() + " is not a journal of this program.");
    const QByteArray plan = bytes.mid(kPlanMarkSize, bytes.size() - kPlanMarkSize - kPlanHashSize);
    if (QCryptographicHash::hash(plan, QCryptographicHash::Sha1) != bytes.right(kPlanHashSize))
        throw DataError("The journal " + path_.toStdString() + " is damaged.");
    return plan;
}

void PlanJournal::finish()
{
    ::unlink(QFile::encodeName(path_).constData());
    syncFolderEntries(QFileInfo(path_).absolutePath());
}

void PlanJournal::setAside()
{
    const QString bad = path_ + QStringLiteral(".bad");
    ::rename(QFile::encodeName(path_).constData(), QFile::encodeName(bad).constData());
}

} // namespace brindle::data
