#include "platform/DurableSteps.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace brindle::platform::durable {

namespace detail {
std::atomic<bool> hooked{false};
}

namespace {

enum class Mode { Count, Stop, Fail };

struct Hook {
    std::mutex mutex;
    Mode mode = Mode::Count;
    long at = 0;          // stop after, or fail from, this step
    std::string folder;   // fail: the folder whose steps fail (ends in '/')
    std::string real;     // and the same folder without links
    long seen = 0;
    std::vector<std::string> steps;
};

Hook& hook()
{
    static Hook h;
    return h;
}

std::string pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string("fd ") + std::to_string(fd);
}

std::string pathIn(int dirFd, const char* name)
{
    if (dirFd == AT_FDCWD || (name && name[0] == '/'))
        return name ? name : "";
    return pathOf(dirFd) + '/' + (name ? name : "");
}

std::string absolute(const char* path)
{
    if (!path || path[0] == '/')
        return path ? path : "";
    char here[PATH_MAX];
    return ::getcwd(here, sizeof here) ? std::string(here) + '/' + path : std::string(path);
}

bool inFolder(const Hook& h, const std::string& file)
{
    const std::string f = file + '/';
    return f.compare(0, h.folder.size(), h.folder) == 0 || f.compare(0, h.real.size(), h.real) == 0;
}

// Before a step: false (errno EIO) when it is to fail, not be done.
bool before(Step step, const std::string& file)
{
    Hook& h = hook();
    const std::lock_guard lock(h.mutex);
    const long n = h.seen + 1;
    if (h.mode == Mode::Fail && n >= h.at && inFolder(h, file)) {
        h.seen = n;
        h.steps.push_back(std::to_string(n) + ' ' + stepName(step) + ' ' + file + " (failed)");
        errno = EIO;
        return false;
    }
    return true;
}

// After a step done: counted, and the process stopped when it was the Nth.
void after(Step step, const std::string& file)
{
    Hook& h = hook();
    const int err = errno;
    {
        const std::lock_guard lock(h.mutex);
        const long n = ++h.seen;
        h.steps.push_back(std::to_string(n) + ' ' + stepName(step) + ' ' + file);
        if (h.mode == Mode::Stop && n == h.at)
            ::_exit(kStoppedExit);
    }
    errno = err;
}

template <class Call>
auto stepped(Step step, const std::string& file, const Call& call) -> decltype(call())
{
    if (!before(step, file))
        return -1;
    const auto rc = call();
    after(step, file);
    return rc;
}

void set(Mode mode, long at, const std::string& folder)
{
    Hook& h = hook();
    {
        const std::lock_guard lock(h.mutex);
        h.mode = mode;
        h.at = at;
        h.folder = folder.empty() || folder.back() == '/' ? folder : folder + '/';
        char real[PATH_MAX];
        h.real = !folder.empty() && ::realpath(folder.c_str(), real) ? std::string(real) + '/' : h.folder;
        h.seen = 0;
        h.steps.clear();
    }
    detail::hooked.store(true, std::memory_order_relaxed);
}

// BRINDLE_DURABLE_STEPS, read as the program starts.
[[maybe_unused]] const bool fromEnvironment = [] {
    const char* v = std::getenv("BRINDLE_DURABLE_STEPS");
    if (!v || !*v)
        return false;
    const std::string s(v);
    if (s == "count") {
        count();
    } else if (s.rfind("stop:", 0) == 0) {
        stopAfter(std::atol(s.c_str() + 5));
    } else if (s.rfind("fail:", 0) == 0) {
        const size_t colon = s.find(':', 5);
        if (colon != std::string::npos)
            failFrom(std::atol(s.substr(5, colon - 5).c_str()), s.substr(colon + 1));
    }
    return true;
}();

} // namespace

const char* stepName(Step step)
{
    switch (step) {
    case Step::Write: return "write";
    case Step::Rename: return "rename";
    case Step::Unlink: return "unlink";
    case Step::Truncate: return "truncate";
    case Step::Sync: return "sync";
    case Step::Unlock: return "unlock";
    }
    return "?";
}

namespace detail {

ssize_t pwrite(int fd, const void* buffer, size_t length, off_t offset)
{
    return stepped(Step::Write, pathOf(fd), [&] { return ::pwrite(fd, buffer, length, offset); });
}

ssize_t write(int fd, const void* buffer, size_t length)
{
    return stepped(Step::Write, pathOf(fd), [&] { return ::write(fd, buffer, length); });
}

int rename(const char* from, const char* to)
{
    // A rename fails when either side lies in the folder that went away.
    const std::string a = absolute(from);
    const std::string b = absolute(to);
    if (!before(Step::Rename, a))
        return -1;
    Hook& h = hook();
    {
        const std::lock_guard lock(h.mutex);
        if (h.mode == Mode::Fail && h.seen + 1 >= h.at && inFolder(h, b)) {
            ++h.seen;
            h.steps.push_back(std::to_string(h.seen) + " rename " + a + " -> " + b + " (failed)");
            errno = EIO;
            return -1;
        }
    }
    const int rc = ::rename(from, to);
    after(Step::Rename, a + " -> " + b);
    return rc;
}

int unlink(const char* path)
{
    return stepped(Step::Unlink, absolute(path), [&] { return ::unlink(path); });
}

int unlinkat(int dirFd, const char* name, int flags)
{
    return stepped(Step::Unlink, pathIn(dirFd, name), [&] { return ::unlinkat(dirFd, name, flags); });
}

int ftruncate(int fd, off_t length)
{
    return stepped(Step::Truncate, pathOf(fd), [&] { return ::ftruncate(fd, length); });
}

int fsync(int fd)
{
    return stepped(Step::Sync, pathOf(fd), [&] { return ::fsync(fd); });
}

int fdatasync(int fd)
{
    return stepped(Step::Sync, pathOf(fd), [&] { return ::fdatasync(fd); });
}

void unlocked(int fd)
{
    after(Step::Unlock, pathOf(fd));
}

} // namespace detail

void count()
{
    set(Mode::Count, 0, {});
}

void stopAfter(long n)
{
    set(Mode::Stop, n, {});
}

void failFrom(long n, const std::string& folder)
{
    set(Mode::Fail, n, folder);
}

void off()
{
    detail::hooked.store(false, std::memory_order_relaxed);
    Hook& h = hook();
    const std::lock_guard lock(h.mutex);
    h.mode = Mode::Count;
    h.seen = 0;
    h.steps.clear();
}

long counted()
{
    Hook& h = hook();
    const std::lock_guard lock(h.mutex);
    return h.seen;
}

std::vector<std::string> steps()
{
    Hook& h = hook();
    const std::lock_guard lock(h.mutex);
    return h.steps;
}

} // namespace brindle::platform::durable
