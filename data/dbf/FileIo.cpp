#include "data/dbf/FileIo.h"

#include "data/DataError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::data::dbf {

namespace {

bool setLock(int fd, short type, off_t start, off_t length)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;   // required for open file description locks
    for (;;) {
        if (fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        return false;
    }
}

} // namespace

bool tryLock(int fd, LockKind kind, off_t start, off_t length)
{
    return setLock(fd, kind == LockKind::Read ? F_RDLCK : F_WRLCK, start, length);
}

bool lockWithin(int fd, LockKind kind, off_t start, off_t length, int timeoutMs)
{
    if (tryLock(fd, kind, start, length))
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::microseconds(50);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        if (tryLock(fd, kind, start, length))
            return true;
        // Short pauses: a lock that comes free is taken soon, not after a
        // wait long enough for the lanes that keep taking it to win again.
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(1));
    }
    return false;
}

void unlock(int fd, off_t start, off_t length)
{
    setLock(fd, F_UNLCK, start, length);
}

LockGuard& LockGuard::operator=(LockGuard&& o) noexcept
{
    if (this != &o) {
        release();
        fd_ = o.fd_;
        start_ = o.start_;
        length_ = o.length_;
        o.fd_ = -1;
    }
    return *this;
}

void LockGuard::release()
{
    if (fd_ >= 0)
        unlock(fd_, start_, length_);
    fd_ = -1;
}

size_t readAt(int fd, void* buffer, size_t length, off_t offset, const std::string& path)
{
    size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < length) {
        const ssize_t n = pread(fd, p + done, length - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw DataError("Could not read " + path + ": " + std::strerror(errno));
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return done;
}

void writeAt(int fd, const void* buffer, size_t length, off_t offset, const std::string& path)
{
    size_t done = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (done < length) {
        const ssize_t n = pwrite(fd, p + done, length - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw DataError("Could not write " + path + ": " + std::strerror(errno));
        }
        done += size_t(n);
    }
}

uint64_t fileSize(int fd, const std::string& path)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        throw DataError("Could not read " + path + ": " + std::strerror(errno));
    return uint64_t(st.st_size);
}

} // namespace brindle::data::dbf
