#pragma once
// How finely a file system stamps a file's modification time.  A write is
// stamped with the file system's clock at that clock's tick, so two writes
// in one tick leave the same time: a reader that took a file's time and
// then its bytes cannot tell by the time alone that another write came
// later in the same tick.  Once the clock is past the tick of the time
// taken, every later write moves the time.
//
//   const platform::StampClock c = platform::stampClock(path, st.st_mtim);
//   if (c.nowNs - modifiedNs <= c.tickNs) ...   // a write now may leave the time as it is
//
// A local file system of fine stamps (ext4, XFS, Btrfs, tmpfs) stamps by
// the kernel's coarse clock, whose tick clock_getres(CLOCK_REALTIME_COARSE)
// tells (a few milliseconds).  A file stamped in whole seconds (FAT's two,
// ext3's one) or on a share is given two seconds: a share's server stamps
// by its own clock, taken here as this machine's within that much.
//
// Tests replace the question (setStampClockProbe) to run as on a file
// system of coarse stamps, with a clock that stands still.
#include "platform/FileSystemKind.h"

#include <cstdint>
#include <ctime>
#include <functional>

namespace brindle::platform {

struct StampClock {
    int64_t nowNs = 0;    // this machine's clock, nanoseconds since 1970
    int64_t tickNs = 0;   // how long after a stamp a write may still be given it
};

// The clock and tick for the file at path, last stamped `modified`.
StampClock stampClock(const char* path, const timespec& modified);
// The same for the open file fd.
StampClock stampClock(int fd, const timespec& modified);
// The same for a file on a file system of the kind given (as its opener
// found it).
StampClock stampClock(FileSystemKind kind, const timespec& modified);

// Replaces the question for every later call (tests); an empty function
// returns to the system's clock and file systems.
void setStampClockProbe(std::function<StampClock(const timespec& modified)> probe);

} // namespace brindle::platform
