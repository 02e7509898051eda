// Reading rows from the table file: whole rows under a shared lock of their lock
// bytes, never half written by another lane, and the current record's load (from the
// block read ahead when it still holds good, else from the file).  Kept apart from
// writing, which has its own locks and order of writes.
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

// ---------------------------------------------------------------- records

size_t Table::Impl::readRows(uint32_t start, uint32_t n, uint8_t* dst)
{
    ++rowReads;
    const size_t len = header.recordLength;
    const off_t at = recordOffset(start);
    // Every row read is looked at: one that is no row is damage, never a
    // row to show, change or key.
    auto checked = [&](size_t got) {
        checkRowFlags(dst, got / len, len, start, files.dbf);
        return got;
    };
    // Alone with the table, or holding a record lock of our own or a batch's
    // locks over some of these records (which a shared lock of this same
    // open file would weaken, and its release let go): nothing to guard, or
    // guard by reading twice.
    if (!shared())
        return checked(readAt(fd, dst, size_t(n) * len, at, files.dbf));
    const bool overBatch = held && start < held->first + held->count && start + n > held->first;
    // A shared lock on the records' lock bytes: a writer (ours or FoxPro's)
    // holds the record's lock while it writes, so no write is under way.
    if (!recordLock.held() && !overBatch) {
        const off_t lockFrom = recordLockOffset(start + n - 1);
        const bool knownHeld = foreignHeld && start <= foreignHeld->second && start + n - 1 >= foreignHeld->first;
        if (tryLock(fd, LockKind::Read, lockFrom, n)) {
            LockGuard guard(fd, lockFrom, n);
            if (knownHeld)
                foreignHeld.reset();   // let go since
            return checked(readAt(fd, dst, size_t(n) * len, at, files.dbf));
        }
        // A program that writes under the record lock alone holds it only
        // for the write: a short wait for it usually outlasts a write that
        // was cut short by the scheduler, which two reads that agree would
        // not notice.  A lane editing rows (or holding a batch of them)
        // keeps its locks longer; the reads below stand in for the lock
        // then.  The records whose lock outlasted the wait are kept in mind
        // (the whole span another lane holds, as the system names it), so
        // that a walk over a batch's rows waits once, not once a row.
        if (!knownHeld) {
            if (lockWithin(fd, LockKind::Read, lockFrom, n, kForeignWriteWaitMs)) {
                LockGuard guard(fd, lockFrom, n);
                return checked(readAt(fd, dst, size_t(n) * len, at, files.dbf));
            }
            struct flock held {};
            held.l_type = F_RDLCK;
            held.l_whence = SEEK_SET;
            held.l_start = lockFrom;
            held.l_len = n;
            if (platform::heldBy(fd, &held) == 0 && held.l_type != F_UNLCK && held.l_len > 0
                && held.l_start <= kHeaderLockOffset - 1 && held.l_start + held.l_len - 1 < kHeaderLockOffset)
                foreignHeld = std::pair{uint32_t(kHeaderLockOffset - (held.l_start + held.l_len - 1)),
                                        uint32_t(kHeaderLockOffset - held.l_start)};
        }
    }
    // Another lane holds the record's lock (it may be editing the row for a
    // while): wait only for a write in progress, which holds the record's
    // write lock.  Two reads that agree guard against a program that writes
    // under the record lock alone.
    if (!lockWithin(fd, LockKind::Read, writeLockOffset(start), n, lockWaitMs))
        throw DataError("Record " + std::to_string(start) + " of " + tableText()
            + " could not be read: another user keeps writing it.");
    LockGuard writing(fd, writeLockOffset(start), n);
    std::vector<uint8_t> again(size_t(n) * len);
    size_t got = readAt(fd, dst, size_t(n) * len, at, files.dbf);
    for (int tries = 0; tries < kStableReadTries; ++tries) {
        const size_t got2 = readAt(fd, again.data(), again.size(), at, files.dbf);
        if (got2 == got && std::memcmp(dst, again.data(), got) == 0)
            return checked(got);
        std::memcpy(dst, again.data(), got2);
        got = got2;
    }
    throw DataError("Record " + std::to_string(start) + " of " + tableText()
        + " could not be read: another user keeps writing it.");
}

void Table::Impl::loadRecord(uint32_t r, uint8_t* dst)
{
    ++recordsRead;
    const size_t len = header.recordLength;
    if (isHeld(r)) {
        std::memcpy(dst, held->row(r, len), len);
        return;
    }
    if (isAppended(r)) {
        std::memcpy(dst, appends->rows.data() + size_t(r - appends->first) * len, len);
        return;
    }
    if (r >= cacheFirst && r < cacheFirst + cacheCount) {
        // Rows read ahead are good until another lane changes a row.
        if (!shared() || (headerMap && changeMark() == cacheMark)) {
            std::memcpy(dst, cache.data() + size_t(r - cacheFirst) * len, len);
            return;
        }
        cacheCount = 0;
    }
    // A walk that reaches the record next to the cached block reads a block
    // ahead in its direction, twice the size of the block it leaves (at
    // least kMinReadAhead records, at most kReadAheadBytes): a long walk soon
    // reads large blocks, while a seek and a step or two after it read only
    // a few records.  A forward jump over no more records than the block
    // held (a walk through chosen records, skipping the others) counts as
    // the walk going on: the records skipped cost less to read along than
    // the read each return to the file would take.  Any other access (a
    // seek, a longer jump, a tag order hopping about the file) reads just
    // the record, which then starts a block of one that a walk onwards from
    // it extends.
    const uint32_t per = uint32_t(std::max<size_t>(1, kReadAheadBytes / len));
    const uint32_t ahead = std::min(per, std::max(2 * cacheCount, kMinReadAhead));
    const uint32_t cacheEnd = cacheFirst + cacheCount;
    uint32_t start = r, n = 1;
    if (cacheCount && r >= cacheEnd && r - cacheEnd <= cacheCount) {
        n = ahead;
    } else if (cacheCount && r + 1 == cacheFirst) {
        start = r >= ahead ? r - ahead + 1 : 1;
        n = r - start + 1;
    }
    readAhead(start, n, r);
    if (r < cacheFirst || r >= cacheFirst + cacheCount) {
        cacheCount = 0;
        throw DataError("The table file " + files.dbf + " is damaged: record " + std::to_string(r)
            + " lies past the end of the file.");
    }
    std::memcpy(dst, cache.data() + size_t(r - cacheFirst) * len, len);
    if (shared() && !headerMap)
        cacheCount = 0;   // without the change mark nothing is kept
}

void Table::Impl::readFresh(uint32_t r, uint8_t* dst)
{
    ++recordsRead;
    if (isHeld(r)) {
        std::memcpy(dst, held->row(r, header.recordLength), header.recordLength);
        return;
    }
    if (isAppended(r))
        throw DataError("Record " + std::to_string(r) + " of " + tableText()
            + " is not written yet: its batch of appends is still open.");
    if (readAt(fd, dst, header.recordLength, recordOffset(r), files.dbf) < header.recordLength)
        throw DataError("The table file " + files.dbf + " is damaged: record " + std::to_string(r)
            + " lies past the end of the file.");
    if (!isRowFlag(dst[0]))
        damagedRow(files.dbf, r, dst[0]);
}

} // namespace brindle::data
