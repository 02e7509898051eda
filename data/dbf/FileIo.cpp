/*
 * Loops pread and pwrite until a whole range is transferred, and gives up held byte-range locks. A
 * LockGuard owns a lock but not the descriptor, which must stay open until the guard lets go. I/O
 * failures surface as DataError, carrying the path passed in.
 */
#include "data/dbf/FileIo.h"
#include "platform/DurableSteps.h"

#include "data/DataError.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace brindle::data::dbf {

LockGuard& LockGuard::operator=(LockGuard&& o) noexcept
{
    if (this != &o) {
        // The lock held so far is given up first, since its range is about to be overwritten.
        release();
        fd_ = o.fd_;
        start_ = o.start_;
        length_ = o.length_;
        // Emptied so that the lock is dropped once, by its new holder.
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
        // End of file: the caller compares the count with what it asked for.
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
        const ssize_t n = platform::durable::pwrite(fd, p + done, length - done, offset + off_t(done));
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
