// The memo file's mends: the memo-end note in the header, the look at every row for
// memo values a power cut lost, and the vouch lock that lets later opens skip that look.
// Kept together because each relies on the others' reading of the note; see memoFloor()
// for why one look serves a run of opens.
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

void Table::Impl::mendMemosCutShort(uint32_t memoEnd)
{
    // A power cut may keep a row that names a new memo value and lose the
    // growth of the memo file that held it (the disk writes the files'
    // pages in any order).  The value was never promised (it was not
    // flushed); the row keeps an empty memo in its place, so that reads and
    // writes of the table go on.  Found by the end of the furthest value
    // lanes wrote (kMemoEndOffset) lying past the end of the memo file, so
    // the rows are read through at the open only after such a cut; a note
    // the cut took too, or another program wrote back lower, is made up for
    // by the look before this table's first memo value (memoFloor).  A row
    // that names a block the file never had otherwise (inside its header,
    // say) is damage and stays so.  A lane that cannot write the table
    // leaves the mend to the next one that can.
    if (!writable)
        return;
    // A cut may also keep values at the end of the memo file and not its
    // header's pointer past them: new values would be written over them.
    if (memo.raiseFreePointerToEnd())
        qWarning("The memo file %s held values past the free block its header named (a power cut?); new values now "
                 "go after its end.", files.fpt.c_str());
    if (uint64_t(memoEnd) * memo.blockSize() <= memo.currentSize())
        return;
    const bool allMended = lookAtMemoRows() == 0;
    // Looked at: the next opener need not read the rows again.
    if (!allMended)
        return;
    const uint32_t end = uint32_t(std::min<uint64_t>((memo.currentSize() + memo.blockSize() - 1) / memo.blockSize(),
        memoEnd));
    if (headerMap) {
        auto* mark = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(headerMap) + kMemoEndOffset);
        uint32_t seen = memoEnd;
        __atomic_compare_exchange_n(mark, &seen, end, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
        return;
    }
    // (On a share, under the mark lock, and only when no lane raised the
    // note since it was read.)
    LockGuard marking;
    if (shared() && !localFile) {
        if (!lockWithin(fd, LockKind::Write, kMarkLockOffset, 1, lockWaitMs))
            return;
        marking = LockGuard(fd, kMarkLockOffset, 1);
    }
    uint8_t b[4];
    if (readAt(fd, b, 4, off_t(kMemoEndOffset), files.dbf) == 4 && getLE32(b) != memoEnd)
        return;
    putLE32(b, end);
    writeAt(fd, b, 4, off_t(kMemoEndOffset), files.dbf);
}

uint32_t Table::Impl::lookAtMemoRows()
{
    std::vector<const FieldDesc*> memoFields;
    for (const FieldDesc& f : header.layout.fields)
        if (isMemoType(f.type))
            memoFields.push_back(&f);
    const uint64_t size = memo.currentSize();
    const uint64_t blockSize = memo.blockSize();
    // The rows naming a value that starts past the end of the file, and
    // those naming the value that starts last within it: values lie one
    // after another, so only that one can run past the end.
    std::vector<uint32_t> pastEnd, atHighest;
    uint32_t highest = 0;
    const size_t len = header.recordLength;
    const uint32_t per = uint32_t(std::max<size_t>(1, (1024 * 1024) / len));
    std::vector<uint8_t> rows;
    for (uint32_t r = 1; r <= count;) {
        const uint32_t n = std::min(per, count - r + 1);
        rows.resize(size_t(n) * len);
        const uint32_t got = uint32_t(readAt(fd, rows.data(), rows.size(), recordOffset(r), files.dbf) / len);
        memoRowsLookedAt.fetch_add(got, std::memory_order_relaxed);
        for (uint32_t i = 0; i < got; ++i) {
            const uint8_t* row = rows.data() + size_t(i) * len;
            if (!isRowFlag(row[0]))
                continue;
            for (const FieldDesc* f : memoFields) {
                const uint32_t block = nullBitSet(header.layout, row, f->nullBit) ? 0 : memoBlock(*f, row);
                if (block == 0)
                    continue;
                if (uint64_t(block) * blockSize + 8 > size) {
                    pastEnd.push_back(r + i);
                    break;
                }
                if (block > highest) {
                    highest = block;
                    atHighest.clear();
                }
                if (block == highest && (atHighest.empty() || atHighest.back() != r + i))
                    atHighest.push_back(r + i);
            }
        }
        r += std::max<uint32_t>(got, 1);
    }
    if (highest && !memo.withinFile(highest))
        pastEnd.insert(pastEnd.end(), atHighest.begin(), atHighest.end());
    std::sort(pastEnd.begin(), pastEnd.end());
    pastEnd.erase(std::unique(pastEnd.begin(), pastEnd.end()), pastEnd.end());

    // Each such row is mended under its lock, from the row as it is then: a
    // lane writes a new value to the memo file before the row that names
    // it, so what still lies past the end is what the cut took.  A row that
    // cannot be mended now (its lock held beyond the wait, a row of this
    // table's own batch or edit) is left to the next look, and new values
    // go past the end of what it names.
    uint32_t floor = 0;
    std::vector<uint8_t> old(len);
    auto leave = [&](uint32_t rec) {
        if (readAt(fd, old.data(), len, recordOffset(rec), files.dbf) < len)
            return;
        for (const FieldDesc* f : memoFields)
            if (!nullBitSet(header.layout, old.data(), f->nullBit))
                floor = std::max(floor, memo.valueEnd(memoBlock(*f, old.data())));
    };
    for (const uint32_t rec : pastEnd) {
        if (isHeld(rec) || isAppended(rec) || (recordLock.held() && rec == recno)) {
            leave(rec);
            continue;
        }
        LockGuard lock;
        if (shared()) {
            if (!lockWithin(fd, LockKind::Write, recordLockOffset(rec), 1, lockWaitMs)) {
                leave(rec);
                continue;
            }
            lock = LockGuard(fd, recordLockOffset(rec), 1);
        }
        readFresh(rec, old.data());
        std::vector<uint8_t> now(old);
        QStringList emptied;
        for (const FieldDesc* f : memoFields) {
            const uint32_t block = memoBlock(*f, now.data());
            if (nullBitSet(header.layout, now.data(), f->nullBit) || memo.withinFile(block))
                continue;
            setMemoBlock(*f, now.data(), 0);
            emptied << QStringLiteral("%1 (block %2)").arg(QString::fromStdString(f->name)).arg(block);
        }
        if (emptied.isEmpty())
            continue;
        try {
            writeChanged(rec, old.data(), now.data(), 0, now.size());
        } catch (const DataError& e) {
            qWarning("The table %s: record %u names memo values past the end of the memo file %s, which a power "
                     "cut cut short; they could not be emptied: %s", name.toStdString().c_str(), rec,
                     files.fpt.c_str(), e.what());
            leave(rec);
            continue;
        }
        qWarning("The table %s: record %u named memo values past the end of the memo file %s, which a power cut "
                 "cut short; %s now empty: %s.", name.toStdString().c_str(), rec, files.fpt.c_str(),
                 emptied.size() == 1 ? "it is" : "they are", qPrintable(emptied.join(", ")));
    }
    memoRowsLooked = true;
    memoRowsFloor = floor;
    memoSizeSeen = memo.currentSize();
    return floor;
}

uint32_t Table::Impl::memoFloor()
{
    // While the memo file only grows, a row names a value past its end only
    // when a power cut lost the value: any row written since names a value
    // the file held before the row was written.  So the rows are looked at
    // once for a run of opens with no cut between: a lane whose look found
    // every row sound holds the vouch lock (shared) until it closes the
    // table, and a lane that finds it held by another open takes that look
    // as its own (a cut ends every lane, and their locks with them); the
    // first lane after a cut, or after every lane closed the table, looks.
    // Looked at again when the memo file is found shorter than this table
    // saw it, or than the memo-end note says (a cut of a file server's disk,
    // say, which the lanes of the other machines outlive: it may take a
    // value this lane never saw the file hold).
    if (const uint32_t noted = memoEndNote(); uint64_t(noted) * memo.blockSize() > memo.currentSize()) {
        memoVouch.release();
        memoRowsLooked = false;
        mendMemosCutShort(noted);
        if (memoRowsLooked && memoRowsFloor == 0 && shared() && tryLock(fd, LockKind::Read, kMemoVouchOffset, 1))
            memoVouch = LockGuard(fd, kMemoVouchOffset, 1);
    }
    const uint64_t size = memo.currentSize();
    if (memoRowsLooked && size >= memoSizeSeen) {
        memoSizeSeen = size;
        return memoRowsFloor;
    }
    if (!memoRowsLooked && shared() && vouchedElsewhere()) {
        memoRowsLooked = true;
        memoRowsFloor = 0;
        memoSizeSeen = size;
    } else {
        lookAndVouch();
    }
    memoSizeSeen = std::max(memoSizeSeen, size);
    return memoRowsFloor;
}

uint32_t Table::Impl::memoEndNote() const
{
    if (headerMap)
        return __atomic_load_n(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(headerMap)
            + kMemoEndOffset), __ATOMIC_ACQUIRE);
    // (On a share read under the mark lock, so that it is the file's.)
    LockGuard reading;
    if (shared() && !localFile && lockWithin(fd, LockKind::Read, kMarkLockOffset, 1, lockWaitMs))
        reading = LockGuard(fd, kMarkLockOffset, 1);
    uint8_t b[4];
    return readAt(fd, b, 4, off_t(kMemoEndOffset), files.dbf) == 4 ? getLE32(b) : 0;
}

void Table::Impl::lookAndVouch()
{
    memoVouch.release();
    if (lookAtMemoRows() == 0 && shared() && tryLock(fd, LockKind::Read, kMemoVouchOffset, 1))
        memoVouch = LockGuard(fd, kMemoVouchOffset, 1);
}

bool Table::Impl::vouchedElsewhere() const
{
    struct flock held {};
    held.l_type = F_WRLCK;
    held.l_whence = SEEK_SET;
    held.l_start = kMemoVouchOffset;
    held.l_len = 1;
    return platform::heldBy(fd, &held) == 0 && held.l_type == F_RDLCK;
}

void Table::Impl::noteMemoEnd(uint32_t end)
{
    if (!writable)
        return;
    // A lane on another machine raises it too: read and raised under the
    // mark lock, here as there (the lanes of the machine that holds the
    // folder map it; those of the others read and write the file).
    LockGuard marking;
    if (shared() && (headerMap || !localFile)) {
        if (!lockWithin(fd, LockKind::Write, kMarkLockOffset, 1, lockWaitMs))
            throw DataError("A memo value of " + tableText() + " could not be noted: the table is locked by another "
                "user.");
        marking = LockGuard(fd, kMarkLockOffset, 1);
    }
    if (headerMap) {
        auto* mark = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(headerMap) + kMemoEndOffset);
        uint32_t seen = __atomic_load_n(mark, __ATOMIC_ACQUIRE);
        while (seen < end && !__atomic_compare_exchange_n(mark, &seen, end, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
        }
        return;
    }
    uint8_t b[4];
    if (readAt(fd, b, 4, off_t(kMemoEndOffset), files.dbf) == 4 && getLE32(b) >= end)
        return;
    putLE32(b, end);
    writeAt(fd, b, 4, off_t(kMemoEndOffset), files.dbf);
}

} // namespace brindle::data
