#include "platform/FileStamps.h"

#include "platform/FileSystemKind.h"

#include <mutex>

namespace brindle::platform {

namespace {

// Two seconds: FAT's stamps, and room for a share's server clock.
constexpr int64_t kCoarseTickNs = 2'000'000'000;

std::mutex g_stampMutex;
std::function<StampClock(const timespec&)> g_stampProbe;

int64_t stampNanos(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// The clock and tick for a file last stamped `modified` on a file system of
// the kind `kind` tells (asked only when the stamp is fine).
template <class Kind>
StampClock clockFor(const timespec& modified, Kind kind)
{
    {
        std::lock_guard lock(g_stampMutex);
        if (g_stampProbe)
            return g_stampProbe(modified);
    }
    timespec now {}, tick {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool coarse = modified.tv_nsec == 0 || kind() == FileSystemKind::Shared
                        || ::clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0;
    return {stampNanos(now), coarse ? kCoarseTickNs : stampNanos(tick)};
}

} // namespace

StampClock stampClock(const char* path, const timespec& modified)
{
    return clockFor(modified, [path] { return fileSystemKind(path); });
}

StampClock stampClock(int fd, const timespec& modified)
{
    return clockFor(modified, [fd] { return fileSystemKind(fd); });
}

StampClock stampClock(FileSystemKind kind, const timespec& modified)
{
    return clockFor(modified, [kind] { return kind; });
}

void setStampClockProbe(std::function<StampClock(const timespec& modified)> probe)
{
    std::lock_guard lock(g_stampMutex);
    g_stampProbe = std::move(probe);
}

} // namespace brindle::platform
