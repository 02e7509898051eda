#pragma once
// The one door of every durable step of the data layer and the journals: a
// write, a rename, an unlink, a truncate, a sync, or a write lock let go.
// Each such call of the tables (data/dbf, data/cdx, data/Table), the
// journals (data/PlanJournal, data/DeletePlan), the files of folders
// (platform/FolderEntry), the card terminals' exchange files and the lock
// release (platform/FileLock) goes through the calls below, named as the
// system calls they stand for.
//
//   if (durable::pwrite(fd, bytes, n, at) < 0) ... errno as pwrite's
//   if (durable::rename(from, to) != 0) ...
//
// Normally each is the system call and nothing more: one relaxed load of a
// flag the hook below never set (no measurable cost).  A test, or a process
// started with BRINDLE_DURABLE_STEPS in its environment, sets the hook:
//  - count:        each durable step is counted and described (steps());
//  - stop after N: the process ends (_exit(kStoppedExit)) the moment its Nth
//                  durable step is done, as a lane whose power went then;
//  - fail from N:  the Nth durable step and every one after it whose file
//                  lies in the given folder fail with EIO, not done, as
//                  when the share that holds the folder went away (steps
//                  elsewhere are still done and counted).
// The environment form: "count", "stop:N" or "fail:N:/the/folder".
// The steps of all threads are counted in one sequence.
#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace brindle::platform::durable {

// The exit status of a process stopped after its Nth step.
constexpr int kStoppedExit = 86;

enum class Step { Write, Rename, Unlink, Truncate, Sync, Unlock };

const char* stepName(Step step);

namespace detail {
extern std::atomic<bool> hooked;
ssize_t pwrite(int fd, const void* buffer, size_t length, off_t offset);
ssize_t write(int fd, const void* buffer, size_t length);
int rename(const char* from, const char* to);
int unlink(const char* path);
int unlinkat(int dirFd, const char* name, int flags);
int ftruncate(int fd, off_t length);
int fsync(int fd);
int fdatasync(int fd);
void unlocked(int fd);
} // namespace detail

// True while a hook is set (a test's or the environment's).
inline bool hooked()
{
    return detail::hooked.load(std::memory_order_relaxed);
}

inline ssize_t pwrite(int fd, const void* buffer, size_t length, off_t offset)
{
    return hooked() ? detail::pwrite(fd, buffer, length, offset) : ::pwrite(fd, buffer, length, offset);
}
inline ssize_t write(int fd, const void* buffer, size_t length)
{
    return hooked() ? detail::write(fd, buffer, length) : ::write(fd, buffer, length);
}
inline int rename(const char* from, const char* to)
{
    return hooked() ? detail::rename(from, to) : ::rename(from, to);
}
inline int unlink(const char* path)
{
    return hooked() ? detail::unlink(path) : ::unlink(path);
}
inline int unlinkat(int dirFd, const char* name, int flags)
{
    return hooked() ? detail::unlinkat(dirFd, name, flags) : ::unlinkat(dirFd, name, flags);
}
inline int ftruncate(int fd, off_t length)
{
    return hooked() ? detail::ftruncate(fd, length) : ::ftruncate(fd, length);
}
inline int fsync(int fd)
{
    return hooked() ? detail::fsync(fd) : ::fsync(fd);
}
inline int fdatasync(int fd)
{
    return hooked() ? detail::fdatasync(fd) : ::fdatasync(fd);
}
// Called by a lock's release once the kernel has let a write lock go (a
// share that went away has let it go too: it is never refused).
inline void unlocked(int fd)
{
    if (hooked())
        detail::unlocked(fd);
}

// Test hooks.  Each starts the count again at zero and forgets the steps
// described before.
void count();
void stopAfter(long n);
void failFrom(long n, const std::string& folder);
// No hook: the calls are the system calls again.
void off();

// The durable steps since the hook was set.
long counted();
// Each step counted: its number, kind and file ("3 rename A.new -> A").
std::vector<std::string> steps();

} // namespace brindle::platform::durable
