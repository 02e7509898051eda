#pragma once
// A share whose client keeps byte locks per process (NFS, SMB, FUSE): every
// lock call made as the classic POSIX lock such a client makes of it, which
// closing any descriptor of the file in the process drops and which two
// opens of the file in one process never refuse each other.
//
//   ScopedProcessLockCall share(processLocks);   // every lock of the process, until it goes
#include "platform/FileLock.h"

#include <filesystem>

#include <fcntl.h>

namespace brindle::testing {

inline int processLocks(int fd, int cmd, struct flock* fl)
{
    const int classic = cmd == F_OFD_SETLK    ? F_SETLK
                        : cmd == F_OFD_SETLKW ? F_SETLKW
                        : cmd == F_OFD_GETLK  ? F_GETLK
                                              : cmd;
    return ::fcntl(fd, classic, fl);
}

// The process's lock call (platform::setLockCall) while it lives.
struct ScopedProcessLockCall {
    explicit ScopedProcessLockCall(platform::LockCall call) { platform::setLockCall(call); }
    ~ScopedProcessLockCall() { platform::setLockCall(nullptr); }
    ScopedProcessLockCall(const ScopedProcessLockCall&) = delete;
    ScopedProcessLockCall& operator=(const ScopedProcessLockCall&) = delete;
};

// The descriptors the process has open: the entries of /proc/self/fd.
inline int openDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

} // namespace brindle::testing
