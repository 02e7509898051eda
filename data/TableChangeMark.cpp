// The change mark in the table header (bytes 24..27), which every lane raises when it
// changes an existing row and every reader checks before it trusts rows read ahead:
// the mapped header page, the mark lock on a share, and keeping a lane's own write in
// its read-ahead.  Kept apart so the one rule for when read-ahead rows stay good reads
// in one place.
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

// ---------------------------------------------------------------- change mark

void Table::Impl::mapHeader()
{
    sinceStamp.reset();
    const size_t length = size_t(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, length, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
        return;   // then nothing is kept read ahead
    headerMap = p;
    headerMapLength = length;
}

void Table::Impl::unmapHeader()
{
    sinceStamp.reset();
    if (headerMap)
        munmap(headerMap, headerMapLength);
    headerMap = nullptr;
}

uint32_t Table::Impl::changeMark() const
{
    auto* mark = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(headerMap) + kChangeMarkOffset);
    return __atomic_load_n(mark, __ATOMIC_ACQUIRE);
}

std::optional<uint32_t> Table::Impl::changeMarkInFile() const
{
    if (!lockWithin(fd, LockKind::Read, kMarkLockOffset, 1, lockWaitMs))
        return std::nullopt;
    LockGuard reading(fd, kMarkLockOffset, 1);
    uint8_t b[4];
    if (readAt(fd, b, 4, off_t(kChangeMarkOffset), files.dbf) < 4)
        return std::nullopt;
    return getLE32(b);
}

LockGuard Table::Impl::lockMarkForRaise(const std::string& what)
{
    // Taken on a local file too: the machine that holds the folder may also
    // share it, and a lane reading it through the share raises the mark in
    // the file under this lock; an atomic add between that lane's read and
    // its write would be lost.
    if (!shared() || !writable || (localFile && !headerMap))
        return {};
    if (!lockWithin(fd, LockKind::Write, kMarkLockOffset, 1, lockWaitMs))
        throw DataError(what + " of " + tableText() + " could not be written: the table is locked by another user.");
    return LockGuard(fd, kMarkLockOffset, 1);
}

void Table::Impl::raiseChangeMark()
{
    // Raised in the file's own page, which every lane on this machine maps:
    // one atomic add, no system call, and two lanes changing two rows at
    // once both count.  On a share (where a mapping is this machine's copy
    // alone) it is read and written back in the file under the mark lock
    // the writer took before its write (lockMarkForRaise).
    lastRaiseOnlyOurs = false;
    if (!writable || !shared())
        return;
    if (!headerMap) {
        if (localFile)
            return;
        uint8_t b[4];
        if (readAt(fd, b, 4, off_t(kChangeMarkOffset), files.dbf) < 4)
            return;
        putLE32(b, getLE32(b) + 1);
        writeAt(fd, b, 4, off_t(kChangeMarkOffset), files.dbf);
        return;
    }
    auto* mark = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(headerMap) + kChangeMarkOffset);
    const uint32_t before = __atomic_fetch_add(mark, 1u, __ATOMIC_SEQ_CST);
    // The mark stood where it was when the rows were read ahead: ours is
    // the only change since, and the block stays good once it holds our
    // row as written (keepOwnWriteInCache).
    lastRaiseOnlyOurs = cacheCount && before == cacheMark;
}

void Table::Impl::keepOwnWriteInCache(uint32_t r, const std::vector<uint8_t>& bytes)
{
    if (shared() && !lastRaiseOnlyOurs) {
        invalidateCache();
        return;
    }
    if (shared())
        ++cacheMark;   // our own change
    lastRaiseOnlyOurs = false;
    if (r >= cacheFirst && r < cacheFirst + cacheCount && bytes.size() == header.recordLength)
        std::memcpy(cache.data() + size_t(r - cacheFirst) * header.recordLength, bytes.data(), bytes.size());
}

} // namespace brindle::data
