// The block of rows read ahead for a walk, and the file stamps that tell a row
// kept from it is still the file's.  Kept apart from the row reads so what makes a
// row read ahead good (the change mark and the stamps) is checked in one place.
#include "data/Table.h"

#include "data/dbf/TableTuning.h"
#include "data/RowLog.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TableImpl.h"
#include "platform/FileStamps.h"
#include "platform/FileSystemKind.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <exception>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::data {

using namespace dbf;

void Table::Impl::readAhead(uint32_t start, uint32_t n, uint32_t needed)
{
    const size_t len = header.recordLength;
    if (start > count)
        n = 1;   // past the count as last read: try the record alone
    else
        n = std::min<uint32_t>(n, count - start + 1);
    cache.resize(size_t(n) * len);
    // The mark is taken before the rows: a change that lands after it moves
    // the mark, whether or not the rows read show it.
    if (headerMap)
        cacheMark = changeMark();
    // The stamps that tell whether another program wrote the rows since
    // (for a failed seek that would stay on one): those taken before an
    // earlier read serve while they stand, and are taken afresh before a
    // row read alone once a look found them moved.
    cacheStamp.reset();
    if (shared() && headerMap) {
        if (!sinceStamp && n == 1)
            sinceStamp = settledFileStamp();
        cacheStamp = sinceStamp;
    }
    ++blockReads;
    size_t got = readRows(start, n, cache.data());
    if (got == 0 && n > 1) {
        // Another lane holds a lock in the block: just the record then.
        start = needed;
        got = readRows(start, 1, cache.data());
    }
    cacheFirst = start;
    cacheCount = uint32_t(got / len);
}

std::optional<Table::Impl::FileStamp> Table::Impl::fileStamp() const
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    const auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return FileStamp {ns(st.st_mtim), ns(st.st_ctim), int64_t(st.st_size)};
}

std::optional<Table::Impl::FileStamp> Table::Impl::settledFileStamp() const
{
    // The clock first: a write after it is stamped at its tick or later, so
    // stamps a tick older than it are given to no write after the stat.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    const platform::StampClock clock = platform::stampClock(
        localFile ? platform::FileSystemKind::Local : platform::FileSystemKind::Shared, st.st_mtim);
    const auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    const int64_t before = std::min(ns(now), clock.nowNs);
    if (ns(st.st_mtim) + clock.tickNs > before || ns(st.st_ctim) + clock.tickNs > before)
        return std::nullopt;
    return FileStamp {ns(st.st_mtim), ns(st.st_ctim), int64_t(st.st_size)};
}

bool Table::Impl::keptRowOf(uint32_t r)
{
    // As loadRecord takes a row from the block read ahead (rows held by a
    // batch or appended by one are no reads anyway).
    if (r == 0 || r < cacheFirst || r >= cacheFirst + cacheCount || isHeld(r) || isAppended(r))
        return false;
    if (shared() && !(headerMap && changeMark() == cacheMark && cacheStamp))
        return false;
    const size_t len = header.recordLength;
    keptStamp = cacheStamp;
    keptRow.assign(cache.begin() + ptrdiff_t(size_t(r - cacheFirst) * len),
                   cache.begin() + ptrdiff_t(size_t(r - cacheFirst + 1) * len));
    keptMark = cacheMark;
    return true;
}

bool Table::Impl::restoreKeptRow(uint32_t r)
{
    // Checked after the seek: a change by any lane meanwhile moved the mark.
    // Another program's write moves no mark: the file's stamps tell of it.
    // Either moved, the stamps held are taken afresh before a later read.
    if (shared() && !(headerMap && changeMark() == keptMark && keptStamp && fileStamp() == keptStamp)) {
        sinceStamp.reset();
        return false;
    }
    cache.swap(keptRow);
    cacheFirst = r;
    cacheCount = 1;
    cacheMark = keptMark;
    cacheStamp = keptStamp;
    rec.assign(cache.begin(), cache.end());
    recno = r;
    return true;
}

} // namespace brindle::data
