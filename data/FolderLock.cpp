/*
 * Locks one byte of a file in the data folder, for reading or writing as the mode asks. The
 * constructor turns the reason acquire returns into a DataError. The descriptor goes into fd_ only
 * once the lock is won, so an fd_ of 0 or more means held; release puts it back to -1.
 */
#include "data/FolderLock.h"

#include "data/DataError.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace brindle::data {

namespace {

constexpr off_t kFolderLockByte = 0;

} // namespace

FolderLock::FolderLock(const QString& dataDir, Mode mode, int waitMs)
{
    const QString refusal = acquire(dataDir, mode, waitMs);
    if (!refusal.isEmpty())
        throw DataError(refusal.toStdString());
}

FolderLock::~FolderLock()
{
    release();
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(other.fd_)
{
    // Otherwise both objects would close the same descriptor, the first of them ending the other's
    // lock.
    other.fd_ = -1;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

QString FolderLock::acquire(const QString& dataDir, Mode mode, int waitMs)
{
    // A lock already held goes first, so a call that fails leaves the object holding nothing.
    release();
    const QString path = platform::Paths::findFile(dataDir, kFileName);
    const int fd = platform::openSharedFile(path, O_NOFOLLOW);
    if (fd < 0)
        return QStringLiteral("The lock file %1 cannot be opened: %2.")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    const auto kind = mode == Mode::Shared ? platform::LockKind::Read : platform::LockKind::Write;
    if (!platform::lockWithin(fd, kind, kFolderLockByte, 1, waitMs)) {
        // fd_ is not set yet, so release would not close this one.
        platform::closeSharedFile(fd);
        if (mode == Mode::Shared)
            return QStringLiteral("The data in %1 is being saved or restored on another lane.  Try again when that "
                                  "has finished.")
                .arg(dataDir);
        return QStringLiteral("A sale is being stored, or the data saved or restored, on another lane.  Try again "
                              "in a moment.");
    }
    fd_ = fd;
    return {};
}

void FolderLock::release()
{
    if (fd_ >= 0) {
        platform::closeSharedFile(fd_);
        fd_ = -1;
    }
}

} // namespace brindle::data
