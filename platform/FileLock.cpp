#include "platform/FileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    return true;
}

} // namespace

FileLock::FileLock(const QString& path, int waitMs)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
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
