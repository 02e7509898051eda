#include "platform/FileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::platform {

namespace {

bool lockWhole(int fd, bool wait)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR)
            return false;
    }
    // The lock of the builds before, which the record lock above does not
    // see: a lane of either build keeps the other out.
    while (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno != EINTR) {
            fl.l_type = F_UNLCK;
            ::fcntl(fd, F_OFD_SETLK, &fl);
            return false;
        }
    }
    return true;
}

} // namespace

unsigned sharedFileMode(const QString& folder)
{
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return 0644;
    return unsigned(st.st_mode & 0666) | 0600;
}

int openShared(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    const unsigned mode = sharedFileMode(QFileInfo(path).absolutePath());
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | flags);
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & mode) != mode)
                (void)::fchmod(fd, (st.st_mode & 07777) | mode);
            return fd;
        }
        if (errno != ENOENT)
            return -1;
        // Made under a name of its own, given its mode, then linked to the
        // name: no lane finds the name with the umask's mode.
        const QByteArray made = name + ".new" + QByteArray::number(::getpid()) + "-" + QByteArray::number(attempt);
        fd = ::open(made.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return -1;
        const bool given = ::fchmod(fd, mode) == 0;
        const bool linked = given && ::link(made.constData(), name.constData()) == 0;
        const int err = errno;
        ::unlink(made.constData());
        if (linked)
            return fd;
        ::close(fd);
        if (!given || err != EEXIST) {
            errno = err;
            return -1;
        }
        // Another lane made it meanwhile: open theirs.
    }
    errno = EAGAIN;
    return -1;
}

FileLock::FileLock(const QString& path, int waitMs)
{
    const int fd = openShared(path);
    if (fd < 0)
        return;
    if (waitMs < 0) {
        if (lockWhole(fd, true))
            fd_ = fd;
        else
            ::close(fd);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (lockWhole(fd, false)) {
            fd_ = fd;
            return;
        }
        if (clock.elapsed() >= waitMs)
            break;
        QThread::msleep(20);
    }
    ::close(fd);
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_);   // closing the description releases the lock
}

} // namespace brindle::platform
