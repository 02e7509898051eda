#include "pos/OpenDockets.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace brindle::pos {

namespace {

// A docket's byte: its number and its company.
long long byteOf(double slipNo, int coyCode)
{
    return std::llround(slipNo) * 10000 + coyCode;
}

struct flock byteLock(short type, long long byte)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(byte);
    fl.l_len = 1;
    return fl;
}

bool setLock(int fd, short type, long long byte)
{
    struct flock fl = byteLock(type, byte);
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

OpenDockets::OpenDockets(const QString& dataFolder)
{
    const QByteArray path = QFile::encodeName(QDir(dataFolder).filePath(kFileName));
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

OpenDockets::~OpenDockets()
{
    if (fd_ >= 0)
        ::close(fd_);   // closing the description drops the mark
}

bool OpenDockets::claim(double slipNo, int coyCode)
{
    // Without the lock file no lane can mark anything: every docket is free.
    if (fd_ < 0)
        return true;
    const long long byte = byteOf(slipNo, coyCode);
    if (marked_ == byte)
        return true;
    if (!setLock(fd_, F_WRLCK, byte))
        return false;
    release();
    marked_ = byte;
    return true;
}

void OpenDockets::release()
{
    if (fd_ >= 0 && marked_)
        setLock(fd_, F_UNLCK, *marked_);
    marked_.reset();
}

bool OpenDockets::openElsewhere(double slipNo, int coyCode) const
{
    if (fd_ < 0)
        return false;
    struct flock fl = byteLock(F_WRLCK, byteOf(slipNo, coyCode));
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

} // namespace brindle::pos
