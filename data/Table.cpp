#include "data/Table.h"
#include "platform/DurableSteps.h"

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

namespace {

constexpr size_t kReadAheadBytes = 128 * 1024;
constexpr uint32_t kMinReadAhead = 4;
// Rows a look-up of several keys reads along between two rows it wants,
// rather than reading those two apart.
constexpr size_t kReadAlongBytes = 32 * 1024;
// A record whose lock another lane holds is read until two reads agree; a
// writer's write lasts microseconds, so this many tries means something is
// wrong with the file rather than busy.
constexpr int kStableReadTries = 10000;
// How long a read waits for another lane's record lock before it reads
// the row under the write lock alone (Table::Impl::readRows).
constexpr int kForeignWriteWaitMs = 10;
// Disk space an appending lane sets aside ahead of the rows it adds.
constexpr size_t kReserveBytes = 256 * 1024;

// A folder where the table's file should be (named like it, letter case
// ignored); empty when there is none.
QString folderNamed(const QString& folder, const QString& name)
{
    const QString wanted = tableBaseName(name) + QLatin1String(".dbf");
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

} // namespace

// ---------------------------------------------------------------- opening

void Table::Impl::openFiles(const QString& folder, const QString& tableName, OpenMode openMode)
{
    name = tableBaseName(tableName);
    mode = openMode;
    for (int attempt = 0;; ++attempt) {
        files = locateTable(folder, name);
        if (!files.dbfExists || QFileInfo(QString::fromStdString(files.dbf)).isDir()) {
            const QString asFolder = files.dbfExists ? QString::fromStdString(files.dbf) : folderNamed(folder, name);
            if (!asFolder.isEmpty())
                throw DataError("The table " + name.toStdString() + " (" + asFolder.toStdString()
                    + ") is not a file (it is a folder).");
            throw DataError("The table " + name.toStdString() + " was not found in " + folder.toStdString() + ".");
        }
        if (rollForward(files)) {
            qWarning("The table %s: a change of its structure that a program stopped half way through was "
                     "completed.", files.dbf.c_str());
            files = locateTable(folder, name);
        }
        int f = platform::openSharedFile(files.dbf, O_RDWR);
        writable = f >= 0;
        if (f < 0 && (errno == EACCES || errno == EROFS) && openMode == OpenMode::Shared)
            f = platform::openSharedFile(files.dbf, O_RDONLY);
        if (f < 0)
            throw DataError("The table " + name.toStdString() + " (" + files.dbf + ") could not be opened: "
                + std::strerror(errno));
        fd = f;
        localFile = platform::fileSystemKind(fd) == platform::FileSystemKind::Local;
        const bool exclusive = openMode == OpenMode::Exclusive;
        if (!tryLock(fd, exclusive ? LockKind::Write : LockKind::Read, kOpenLockOffset, 1)) {
            platform::closeSharedFile(fd);
            fd = -1;
            if (exclusive)
                throw DataError("The table " + name.toStdString() + " cannot be opened exclusively: it is in use by another user.");
            throw DataError("The table " + name.toStdString() + " cannot be opened: another user has it open exclusively.");
        }
        openLock = LockGuard(fd, kOpenLockOffset, 1);
        // A structure change may have replaced the file between our open and
        // our lock: then open the new file.
        struct stat byFd, byPath;
        const bool statted = fstat(fd, &byFd) == 0;
        if (statted && ::stat(files.dbf.c_str(), &byPath) == 0
            && (byFd.st_ino != byPath.st_ino || byFd.st_dev != byPath.st_dev) && attempt < 5) {
            openLock.release();
            platform::closeSharedFile(fd);
            fd = -1;
            continue;
        }
        if (statted)
            identity = FileIdentity{uint64_t(byFd.st_dev), uint64_t(byFd.st_ino)};
        break;
    }
    try {
        uint8_t first[kFileHeaderSize] = {};
        const size_t got = readAt(fd, first, sizeof first, 0, files.dbf);
        size_t want = got;
        if (got == kFileHeaderSize)
            want = std::max<size_t>(getLE16(first + 8), kFileHeaderSize);
        std::vector<uint8_t> head(want);
        const size_t n = readAt(fd, head.data(), want, 0, files.dbf);
        // The size is taken after the header: other lanes write a record
        // before they count it, so the file is never shorter than the count
        // read before it.
        const uint64_t size = fileSize(fd, files.dbf);
        header = parseHeader(head.data(), n, size, files.dbf);
        forgetNames();
        count = header.recordCount;
        if (header.flushedCount > 0)
            mendTornTail(getLE32(head.data() + 4));
        // A quick look at the first and last rows before anything trusts
        // them (the index above all, which would key every one): a table
        // whose rows are not rows is refused at once, however many it counts
        // (a walk checks every row it reads).
        auto flagAt = [&](uint32_t r) {
            uint8_t flag = 0;
            readAt(fd, &flag, 1, recordOffset(r), files.dbf);
            return flag;
        };
        if (const uint32_t bad = firstDamagedRowSampled(count, flagAt))
            damagedRow(files.dbf, bad, flagAt(bad));
        codec = &TextCodec::forCodePageMark(header.codePageMark);
        if (header.hasMemoFields) {
            if (header.version == 0x83)
                throw DataError("The table " + name.toStdString() + " (" + files.dbf
                    + ") keeps its memos in a dBase memo file, which is not supported.");
            if (!files.fptExists)
                throw DataError("The memo file " + files.fpt + " of table " + name.toStdString() + " is missing.");
            memo.open(files.fpt, writable);
        }
        blank.assign(header.recordLength, 0);
        blank[0] = kLiveFlag;
        for (const FieldDesc& fd : header.layout.fields)
            if (fd.type != FieldType::NullFlags)
                blankField(fd, blank.data());
        for (const FieldDesc& fd : header.layout.fields)
            if (fd.varLengthBit >= 0) {
                setNullBit(header.layout, blank.data(), fd.varLengthBit, true);
                blank[fd.offset + fd.length - 1] = 0;
            }
        rec = blank;
        if (shared() && localFile)
            mapHeader();
        if (const TableIndexFactory& factory = tableIndexFactory()) {
            TableIndexContext ctx;
            ctx.tablePath = files.dbf;
            ctx.tableName = name.toStdString();
            ctx.layout = &header.layout;
            ctx.mode = mode;
            ctx.hasProductionIndexFlag = (header.tableFlags & kTableHasIndex) != 0;
            ctx.codePageMark = header.codePageMark;
            ctx.lockWaitMs = lockWaitMs;
            index = factory(ctx);
        }
        if (memo.isOpen() && n >= kMemoEndOffset + 4)
            mendMemosCutShort(getLE32(head.data() + kMemoEndOffset));
    } catch (...) {
        closeFiles();
        throw;
    }
    state = TableState::Browse;
}

void Table::Impl::mendTornTail(uint32_t headerCount)
{
    // After a power cut the disk may hold the rows after the last flush only
    // in part: the header counting more rows than the file holds, a row the
    // file system kept as zeros (its flag byte neither ' ' nor '*'), or a
    // row written whose count never reached the disk.  Such rows were never
    // promised; FoxPro and other readers (some read up to the end-of-file
    // mark, not the count) would take them for rows, so the count goes back
    // to before the first torn one and the end-of-file mark follows it.
    // Only rows after the last flush are looked at (a few, where sales are
    // flushed one by one); more than this many are left as they are.
    constexpr uint32_t kMostRows = 4096;
    const uint32_t flushed = header.flushedCount;
    const uint64_t size = fileSize(fd, files.dbf);
    auto firstTorn = [&](uint32_t held) -> uint32_t {
        if (held <= flushed || held - flushed > kMostRows)
            return held + 1;
        const size_t len = header.recordLength;
        std::vector<uint8_t> rows(size_t(held - flushed) * len);
        const size_t got = readAt(fd, rows.data(), rows.size(), recordOffset(flushed + 1), files.dbf);
        for (uint32_t i = 0; i < held - flushed; ++i) {
            const uint8_t flag = size_t(i + 1) * len <= got ? rows[size_t(i) * len] : 0;
            if (flag != kLiveFlag && flag != kDeletedFlag)
                return flushed + 1 + i;
        }
        return held + 1;
    };
    // The byte after the rows counted: the end-of-file mark, or the end.
    auto endMarked = [&](uint32_t rows) {
        uint8_t b = kEofMark;
        return uint64_t(recordOffset(rows + 1)) >= size || (readAt(fd, &b, 1, recordOffset(rows + 1), files.dbf) == 1
            && b == kEofMark);
    };
    if (headerCount == count && endMarked(count) && firstTorn(count) > count)
        return;
    // Mended under the header lock, which every append holds; a lane that
    // cannot write the file, or cannot have the lock now, leaves the mend to
    // the next opener and goes by the rows kept whole meanwhile.
    LockGuard lock;
    if (writable && shared() && lockWithin(fd, LockKind::Write, kHeaderLockOffset, 1, lockWaitMs))
        lock = LockGuard(fd, kHeaderLockOffset, 1);
    if (!writable || (shared() && !lock.held())) {
        count = firstTorn(count) - 1;
        header.recordCount = count;
        return;
    }
    uint8_t head[kFileHeaderSize];
    if (readAt(fd, head, sizeof head, 0, files.dbf) < sizeof head)
        return;
    const uint32_t counted = getLE32(head + 4);
    const uint32_t held = countHeld(counted, getLE32(head + kFlushedCountOffset), fileSize(fd, files.dbf),
        header.headerLength, header.recordLength, files.dbf);
    const uint32_t whole = firstTorn(held) - 1;
    if (whole < counted) {
        uint8_t b[4];
        putLE32(b, whole);
        writeAt(fd, b, 4, 4, files.dbf);
        qWarning("The table %s counted %u rows, of which the disk kept %u whole after its last flush of %u (a power "
                 "cut?); it now counts %u.", name.toStdString().c_str(), counted, whole, flushed, whole);
    }
    if (!endMarked(whole)) {
        writeAt(fd, &kEofMark, 1, recordOffset(whole + 1), files.dbf);
        qWarning("The table %s held a row after its %u counted ones (a power cut?); it now ends after them.",
            name.toStdString().c_str(), whole);
    }
    count = whole;
    header.recordCount = whole;
}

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

void Table::Impl::closeFiles()
{
    held.reset();
    appends.reset();
    order.reset();
    index.reset();
    indexPath.clear();
    recordLock.release();
    openLock.release();
    memo.close();
    memoRowsLooked = false;
    memoRowsFloor = 0;
    memoSizeSeen = 0;
    memoVouch.release();
    unmapHeader();
    platform::closeSharedFile(fd);
    fd = -1;
    identity.reset();
    state = TableState::Inactive;
    knownHead.reset();
    pendingHead.reset();
    deferHead = false;
    cacheCount = 0;
    recno = 0;
    atEof = atBof = true;
    pendingMemo.clear();
}

void Table::Impl::readCount()
{
    // An appending lane may rewrite the count while we read it: a count
    // that moved is read until two reads agree, so one half old and half
    // new is never taken.
    writeHead();
    // On a share, read after a lock is had: what a lane on another machine
    // wrote before it let its lock go is read then, not a copy this machine
    // kept (without the lock in time, the file as this machine sees it).
    LockGuard shareRead;
    if (shared() && !localFile && lockWithin(fd, LockKind::Read, kMarkLockOffset, 1, lockWaitMs))
        shareRead = LockGuard(fd, kMarkLockOffset, 1);
    uint8_t b[kFileHeaderSize], again[kFileHeaderSize];
    if (readAt(fd, b, sizeof b, 0, files.dbf) < sizeof b)
        throw DataError("The table file " + files.dbf + " is damaged: it is shorter than a table header.");
    for (int tries = 0; shared() && getLE32(b + 4) != count && tries < kStableReadTries; ++tries) {
        if (readAt(fd, again, sizeof again, 0, files.dbf) < sizeof again)
            throw DataError("The table file " + files.dbf + " is damaged: it is shorter than a table header.");
        if (std::memcmp(b + 4, again + 4, 4) == 0 && std::memcmp(b + 20, again + 20, 4) == 0)
            break;
        std::memcpy(b, again, sizeof b);
    }
    count = countHeld(getLE32(b + 4), getLE32(b + kFlushedCountOffset), fileSize(fd, files.dbf),
        header.headerLength, header.recordLength, files.dbf);
    knownHead.reset();
}

bool Table::Impl::holdsRecord(uint32_t r)
{
    if (r > count)
        readCount();
    return r != 0 && r <= count;
}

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

// ---------------------------------------------------------------- orders

uint32_t Table::Impl::orderFirst()
{
    if (order)
        return order->first();
    return count ? 1 : 0;
}

uint32_t Table::Impl::orderLast()
{
    if (order)
        return order->last();
    return count;
}

uint32_t Table::Impl::orderNext(uint32_t r)
{
    if (order)
        return order->next(r, rec.data());
    return r < count ? r + 1 : 0;
}

uint32_t Table::Impl::orderPrior(uint32_t r)
{
    if (order)
        return order->prior(r, rec.data());
    return r > 1 && r - 1 <= count ? r - 1 : 0;
}

bool Table::Impl::visibleAt(uint32_t r)
{
    // A tag or a seek may name a row another lane appended after our count
    // was read: the header is read again for it.
    if (!holdsRecord(r))
        return false;
    loadRecord(r, rec.data());
    recno = r;
    if (!showDeleted && rec[0] == kDeletedFlag)
        return false;
    if (filter && !filter(*self))
        return false;
    return true;
}

uint32_t Table::Impl::orderStep(uint32_t r, bool forward)
{
    const uint32_t to = forward ? orderNext(r) : orderPrior(r);
    // An order moves on from every row it gives; one that does not is out
    // of step with the table, and a walk must not spin on it.
    if (to != 0 && to == r)
        throw DataError("The order " + (order ? order->name() : std::string()) + " of " + tableText()
            + " does not move on from record " + std::to_string(r) + "; a re-index rebuilds its index.");
    return to;
}

uint32_t Table::Impl::visibleFrom(uint32_t r, bool forward)
{
    while (r && !visibleAt(r))
        r = orderStep(r, forward);
    return r;
}

void Table::Impl::step(bool forward)
{
    checkBrowse();
    bool& atEnd = forward ? atEof : atBof;
    if (recno == 0) {
        atEnd = true;
        return;
    }
    const uint32_t from = recno;
    if (!visibleFrom(orderStep(from, forward), forward)) {
        recno = 0;
        position(from);
        atEnd = true;
        return;
    }
    atEof = atBof = false;
}

void Table::Impl::setEmpty()
{
    recno = 0;
    rec = blank;
    atEof = atBof = true;
}

void Table::Impl::position(uint32_t r)
{
    if (recno != r || r == 0) {
        if (r == 0) {
            setEmpty();
            return;
        }
        loadRecord(r, rec.data());
        recno = r;
    }
}

void Table::Impl::checkBrowse()
{
    if (state == TableState::Inactive)
        throw DataError("The table " + name.toStdString() + " is not open.");
    if (state == TableState::Edit || state == TableState::Append)
        self->post();
}

// ---------------------------------------------------------------- writing

void Table::Impl::writeMemos(std::vector<uint8_t>& buf)
{
    for (auto& [fieldIndex, value] : pendingMemo) {
        const FieldDesc& f = header.layout.fields[size_t(fieldIndex)];
        uint32_t block = 0;
        if (!value.isEmpty()) {
            block = memo.write(value, f.type != FieldType::Memo || (f.flags & kFlagBinary), shared(), memoFloor());
            memoSizeSeen = std::max(memoSizeSeen, uint64_t(memo.lastWriteEnd()) * memo.blockSize());
            noteMemoEnd(memo.lastWriteEnd());
        }
        setMemoBlock(f, buf.data(), block);
    }
    pendingMemo.clear();
}

void Table::Impl::checkWritable()
{
    if (!writable)
        throw DataError("The " + tableText() + " is read-only.");
    if (index)
        if (std::optional<std::string> refusal = index->writeRefusal())
            throw DataError(*refusal);
    checkRowsForWrite(count);
}

namespace {

// Bytes of rows read at a time by the look before a write.
constexpr size_t kCheckBlockBytes = 1024 * 1024;

} // namespace

uint32_t Table::Impl::flushedNoted() const
{
    uint8_t b[4];
    if (readAt(fd, b, sizeof b, off_t(kFlushedCountOffset), files.dbf) < sizeof b)
        return 0;
    return getLE32(b);
}

void Table::Impl::checkRowsForWrite(uint32_t upTo)
{
    if (appends)
        upTo = std::min(upTo, appends->first - 1);   // the batch's rows are not in the file yet
    if (upTo <= rowsChecked)
        return;
    // The rows the last flush counted were on the disk whole when it noted
    // them, written by lanes that write only rows a read takes (a memo
    // before the row that names it, on the disk before the row): the look
    // starts after them.  What may hold damage a write must not go in
    // beside is the tail after that flush -- rows a power cut or a lane
    // stopped half way may have left torn -- and, once this table has
    // looked, the rows other lanes added since.  So the look costs the
    // rows written since the last flush, never the table; a row a write
    // changes is looked at by that write (edit, delete, counter raise).
    const uint32_t from = std::max(rowsChecked, std::min(flushedNoted(), upTo));
    const size_t len = header.recordLength;
    const uint32_t per = uint32_t(std::max<size_t>(1, kCheckBlockBytes / len));
    std::vector<uint8_t> rows;
    std::vector<uint8_t> one(len);
    // A row that looks damaged is read again under its locks (another lane
    // may have been writing it) and then refused as a read refuses it.
    auto confirm = [&](uint32_t r) {
        if (readRows(r, 1, one.data()) < len)
            throw DataError("The table file " + files.dbf + " is damaged: record " + std::to_string(r)
                + " lies past the end of the file.");
        checkMemoRefs(one.data(), r, true);
    };
    for (uint32_t r = from + 1; r <= upTo;) {
        const uint32_t n = std::min(per, upTo - r + 1);
        rows.resize(size_t(n) * len);
        const uint32_t got = uint32_t(readAt(fd, rows.data(), rows.size(), recordOffset(r), files.dbf) / len);
        if (got == 0)
            confirm(r);
        rowsLookedBeforeWrites.fetch_add(std::max<uint32_t>(got, 1), std::memory_order_relaxed);
        for (uint32_t i = 0; i < got; ++i) {
            const uint8_t* row = rows.data() + size_t(i) * len;
            if (!isRowFlag(row[0])) {
                confirm(r + i);
                continue;
            }
            // Every memo value of the row, its length too: a read of the
            // row would refuse one that runs past the memo file.
            try {
                checkMemoRefs(row, r + i, true);
            } catch (const DataError&) {
                confirm(r + i);
            }
        }
        r += std::max<uint32_t>(got, 1);
    }
    rowsChecked = upTo;
}

uint32_t Table::Impl::checkMemoRefs(const uint8_t* row, uint32_t r, bool lengths) const
{
    uint32_t last = 0;
    if (!memo.isOpen())
        return last;
    for (const FieldDesc& f : header.layout.fields) {
        if (!isMemoType(f.type) || nullBitSet(header.layout, row, f.nullBit))
            continue;
        const uint32_t block = memoBlock(f, row);
        try {
            if (lengths)
                memo.valueLength(block);
            else
                memo.checkBlock(block);
        } catch (const DataError& e) {
            std::string what = e.what();
            if (!what.empty() && what.back() == '.')
                what.pop_back();
            throw DataError(what + " (record " + std::to_string(r) + " of " + tableText() + ", field " + f.name
                + "); nothing was written.");
        }
        last = std::max(last, block);
    }
    return last;
}

uint32_t Table::Impl::findSameKey(const std::vector<int>& keyFields, uint32_t upTo, TableIndex::AppendScope* scope)
{
    return visitSameKey(keyFields, upTo, scope, [](uint32_t) { return true; });
}

uint32_t Table::Impl::visitSameKey(const std::vector<int>& keyFields, uint32_t upTo, TableIndex::AppendScope* scope,
    const std::function<bool(uint32_t)>& stop)
{
    const RecordLayout& l = header.layout;
    auto same = [&](const uint8_t* row) {
        if (row[0] == kDeletedFlag)
            return false;
        for (int fi : keyFields) {
            const FieldDesc& f = l.fields[size_t(fi)];
            const bool null = nullBitSet(l, row, f.nullBit);
            if (null != nullBitSet(l, editBuf.data(), f.nullBit)
                || (!null && std::memcmp(row + f.offset, editBuf.data() + f.offset, f.length) != 0))
                return false;
        }
        return true;
    };
    const size_t len = header.recordLength;
    const uint32_t per = uint32_t(std::max<size_t>(1, kReadAheadBytes / len));
    std::vector<uint8_t> rows;
    // Reads up to n rows from first in one block, or the first alone when
    // another lane holds a lock in the block; the rows read (at least one).
    auto readBlock = [&](uint32_t first, uint32_t n) {
        rows.resize(size_t(n) * len);
        size_t got = readRows(first, n, rows.data());
        if (got == 0 && n > 1)
            got = readRows(first, 1, rows.data());
        if (got < len)
            throw DataError("The table file " + files.dbf + " is damaged: record " + std::to_string(first)
                + " lies past the end of the file.");
        return uint32_t(got / len);
    };
    if (std::optional<std::vector<uint32_t>> candidates
        = scope ? scope->recordsSharingKey(keyFields.front(), editBuf.data()) : std::nullopt) {
        // A run of neighbouring candidates (a company's rows, say, when the
        // tag is on the company) is read in one block.
        const std::vector<uint32_t>& cs = *candidates;
        for (size_t i = 0; i < cs.size();) {
            if (cs[i] == 0 || cs[i] > upTo) {
                ++i;
                continue;
            }
            size_t end = i + 1;
            while (end < cs.size() && end - i < per && cs[end] == cs[end - 1] + 1 && cs[end] <= upTo)
                ++end;
            const uint32_t n = readBlock(cs[i], uint32_t(end - i));
            for (uint32_t k = 0; k < n; ++k)
                if (same(rows.data() + size_t(k) * len) && stop(cs[i] + k))
                    return cs[i] + k;
            i += n;
        }
        return 0;
    }
    // No tag serves the first key field: every row is read, a block at a time.
    for (uint32_t r = 1; r <= upTo;) {
        const uint32_t n = readBlock(r, std::min(per, upTo - r + 1));
        for (uint32_t i = 0; i < n; ++i)
            if (same(rows.data() + size_t(i) * len) && stop(r + i))
                return r + i;
        r += n;
    }
    return 0;
}

namespace {

// Today's date for a table header's date of the last change.  Looked up
// once a second at most: working out the local date reads the time zone
// each time, which would cost more than the row it dates.
QDate headerToday()
{
    static thread_local time_t second = -1;
    static thread_local QDate day;
    const time_t now = ::time(nullptr);
    if (now != second || !day.isValid()) {
        day = QDate::currentDate();
        second = now;
    }
    return day;
}

} // namespace

void Table::Impl::writeHead()
{
    if (!pendingHead)
        return;
    for (const AutoIncNext& c : pendingHead->counters) {
        uint8_t b[4];
        putLE32(b, c.next);
        writeAt(fd, b, 4, off_t(kFileHeaderSize + c.field * kDescriptorSize + 19), files.dbf);
    }
    // The date of the last change and the count.
    const QDate today = headerToday();
    uint8_t head[7];
    head[0] = uint8_t(today.year() - 1900);
    head[1] = uint8_t(today.month());
    head[2] = uint8_t(today.day());
    putLE32(head + 3, pendingHead->count);
    writeAt(fd, head, sizeof head, 1, files.dbf);
    pendingHead.reset();
}

void Table::Impl::reserveFor(off_t end)
{
    if (end > reservedEnd) {
        // Disk space for the rows to come, set aside beyond the end of the
        // file (its size stays that of its rows): a flush after an append
        // then need not find new blocks.  Not every file system can.
        reservedEnd = end + off_t(kReserveBytes);
        if (fallocate(fd, FALLOC_FL_KEEP_SIZE, end, off_t(kReserveBytes)) != 0)
            reservedEnd = std::numeric_limits<off_t>::max();
    }
}

uint32_t Table::Impl::appendHead(std::vector<AutoIncNext>& counters)
{
    const auto& fields = header.layout.fields;
    uint32_t current = 0;
    if (!shared() && knownHead && knownHead->count == count) {
        // Held exclusively since the last append: the header is as it left it.
        current = knownHead->count;
        counters = knownHead->counters;
    } else {
        // Rows of a bulk append that a failed append left uncounted first.
        writeHead();
        // The header and the descriptors of the automatic counters in one
        // read: as far as the last counter's next value.
        const auto counts = [&](size_t i) {
            return header.autoIncStep.size() > i && (fields[i].flags & kFlagAutoInc) == kFlagAutoInc
                   && fields[i].type == FieldType::Integer;
        };
        size_t want = kFileHeaderSize;
        for (size_t i = 0; i < fields.size(); ++i)
            if (counts(i))
                want = kFileHeaderSize + i * kDescriptorSize + 24;
        std::vector<uint8_t>& bytes = appendHeadBytes;
        bytes.resize(want);
        const size_t got = readAt(fd, bytes.data(), want, 0, files.dbf);
        const uint8_t* head = bytes.data();
        if (got < kFileHeaderSize)
            throw DataError("The table file " + files.dbf + " is damaged: it is shorter than a table header.");
        // After a power cut the header's count may run ahead of the rows the
        // disk kept: the new row goes after the last row held, and its count
        // mends the header.
        current = countHeld(getLE32(head + 4), getLE32(head + kFlushedCountOffset), fileSize(fd, files.dbf),
            header.headerLength, header.recordLength, files.dbf);
        // Auto-increment values come from the descriptors as they are now.
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!counts(i))
                continue;
            const size_t at = kFileHeaderSize + i * kDescriptorSize + 19;
            if (got < at + 5)
                throw DataError("The table file " + files.dbf + " is damaged: its header is truncated.");
            const uint8_t* d = head + at;
            counters.push_back({i, getLE32(d), d[4] ? uint32_t(d[4]) : 1u});
        }
    }
    return current;
}

KeyedAppend Table::Impl::postAppend(const std::vector<std::vector<int>>* keySets, size_t* foundSet,
    const GroupCap* cap)
{
    if (appends) {
        if (keySets || cap)
            throw DataError("A look-up-and-append on " + tableText() + " cannot be part of a batch of appends.");
        HeldAppends& a = *appends;
        const uint32_t newRecno = a.first + a.count;
        const auto& fields = header.layout.fields;
        for (AutoIncNext& c : a.counters) {
            putLE32(editBuf.data() + fields[c.field].offset, c.next);
            setNullBit(header.layout, editBuf.data(), fields[c.field].nullBit, false);
            c.next += c.step;
        }
        editBuf[0] = kLiveFlag;
        writeMemos(editBuf);
        a.rows.insert(a.rows.end(), editBuf.begin(), editBuf.end());
        ++a.count;
        count = std::max(count, newRecno);
        rec = editBuf;
        recno = newRecno;
        state = TableState::Browse;
        atEof = atBof = false;
        return KeyedAppend::Added;
    }
    LockGuard lock;
    if (shared()) {
        if (!lockWithin(fd, LockKind::Write, kHeaderLockOffset, 1, lockWaitMs))
            throw DataError("A record could not be added to " + tableText() + ": it is locked by another user.");
        lock = LockGuard(fd, kHeaderLockOffset, 1);
    }
    const auto& fields = header.layout.fields;
    // The counters' values for this row, then the next ones.
    std::vector<AutoIncNext> counters;
    const uint32_t current = appendHead(counters);
    // Whatever fails from here leaves the header to be read again.
    knownHead.reset();
    // Rows other lanes added since this lane last looked.
    checkRowsForWrite(current);
    const uint32_t newRecno = current + 1;
    // An index that cannot take the row refuses it now, before it is stored:
    // a failed append stores nothing, so trying again cannot store it twice.
    std::unique_ptr<TableIndex::AppendScope> indexScope = index ? index->beginAppend(newRecno) : nullptr;
    for (AutoIncNext& c : counters) {
        putLE32(editBuf.data() + fields[c.field].offset, c.next);
        setNullBit(header.layout, editBuf.data(), fields[c.field].nullBit, false);
        c.next += c.step;
    }
    editBuf[0] = kLiveFlag;
    // Drops the pending row and leaves the table on row r.
    const auto dropOnto = [&](uint32_t r, KeyedAppend result) {
        indexScope.reset();
        lock.release();
        count = std::max(count, current);
        pendingMemo.clear();
        state = TableState::Browse;
        invalidateCache();
        recno = 0;
        position(r);
        atEof = atBof = false;
        return result;
    };
    for (size_t set = 0; keySets && set < keySets->size(); ++set) {
        // The look-up of the look-up-and-append: under the header lock, which
        // every append holds, no other lane can add the key meanwhile.
        if (const uint32_t found = findSameKey((*keySets)[set], current, indexScope.get())) {
            if (foundSet)
                *foundSet = set;
            return dropOnto(found, KeyedAppend::Found);
        }
    }
    if (cap) {
        // The group's count, under the same lock: no other lane's append can
        // come between it and this row's.  Counting stops at the cap.
        uint32_t held = 0;
        if (const uint32_t last = visitSameKey(cap->fields, current, indexScope.get(),
                [&](uint32_t) { return ++held >= cap->maxRows; }))
            return dropOnto(last, KeyedAppend::Full);
    }
    if (indexScope)
        indexScope->admit(newRecno, editBuf.data());
    writeMemos(editBuf);
    std::vector<uint8_t>& out = appendOut;
    out.assign(editBuf.begin(), editBuf.end());
    out.push_back(kEofMark);
    RowLog::Before noted = noteBefore(ownRecordLocks());
    reserveFor(recordOffset(newRecno) + off_t(out.size()));
    writeAt(fd, out.data(), out.size(), recordOffset(newRecno), files.dbf);
    // The header's count and counters now, or (a bulk append) later.
    pendingHead = KnownAppendHead{newRecno, counters};
    if (shared() || !deferHead || index) {
        writeHead();
        RowLog::written(fd, noted, newRecno, 1);
    }
    // The row is stored: the table is on it and no longer appending before
    // the index hears of it, so an index that fails (and so lags behind the
    // count, which other lanes see) does not leave a post() that would store
    // the row a second time.
    count = newRecno;
    if (rowsChecked == current)
        rowsChecked = newRecno;
    invalidateCache();
    rec = editBuf;
    recno = newRecno;
    state = TableState::Browse;
    atEof = atBof = false;
    if (!shared())
        knownHead = KnownAppendHead{newRecno, std::move(counters)};
    if (index) {
        index->recordAppended(newRecno, rec.data());
        if (indexScope)
            indexScope->commit();
    }
    lock.release();
    return KeyedAppend::Added;
}

RowLog::Before Table::Impl::noteBefore(const std::vector<RowLog::LockRange>& own) const
{
    // The file system's kind as the open found it: an open file stays where it is.
    return identity ? RowLog::before(fd, identity->device, identity->inode, own,
                                     localFile ? platform::FileSystemKind::Local : platform::FileSystemKind::Shared)
                    : RowLog::before(fd, own);
}

const std::vector<RowLog::LockRange>& Table::Impl::ownRecordLocks(uint32_t r) const
{
    std::vector<RowLog::LockRange>& own = ownLocks;
    own.clear();
    if (!shared())
        return own;
    if (recordLock.held())
        own.push_back({recordLock.start(), recordLock.length()});
    if (held && held->locks.held())
        own.push_back({held->locks.start(), held->locks.length()});
    if (committedLocks && committedLocks->held())
        own.push_back({committedLocks->start(), committedLocks->length()});
    if (r != 0)
        own.push_back({recordLockOffset(r), 1});
    return own;
}

void Table::Impl::writeChanged(uint32_t r, const uint8_t* oldRecord, const uint8_t* newRecord, size_t from,
    size_t length)
{
    // A change of a key no two rows may share holds the header lock from its
    // check to its keys, as an append does (see
    // TableIndex::changeNeedsHeaderLock).
    LockGuard appendLock;
    if (index && shared() && index->changeNeedsHeaderLock(oldRecord, newRecord)) {
        if (!lockWithin(fd, LockKind::Write, kHeaderLockOffset, 1, lockWaitMs))
            throw DataError("Record " + std::to_string(r) + " of " + tableText()
                + " could not be written: the table is locked by another user.");
        appendLock = LockGuard(fd, kHeaderLockOffset, 1);
    }
    if (index)
        index->recordChanging(r, oldRecord, newRecord);
    // Readers that find the record lock taken wait on this one instead,
    // which is held only while the bytes are written (and taken after the
    // index's lock is let go: a reader may hold that while it waits here).
    LockGuard writing;
    if (shared()) {
        if (!lockWithin(fd, LockKind::Write, writeLockOffset(r), 1, lockWaitMs)) {
            if (index)
                index->recordChanged(r, oldRecord, oldRecord);   // nothing changed after all
            throw DataError("Record " + std::to_string(r) + " of " + tableText()
                + " could not be written: another user is reading it.");
        }
        writing = LockGuard(fd, writeLockOffset(r), 1);
    }
    LockGuard marking;
    try {
        marking = lockMarkForRaise("Record " + std::to_string(r));
    } catch (const DataError&) {
        if (index)
            index->recordChanged(r, oldRecord, oldRecord);
        throw;
    }
    RowLog::Before noted = noteBefore(ownRecordLocks(r));
    writeAt(fd, newRecord + from, length, recordOffset(r) + off_t(from), files.dbf);
    writing.release();
    raiseChangeMark();
    RowLog::written(fd, noted, r, 1);
    // Let go before anything else is waited for: a lane may hold the index's
    // lock while it waits for this one to note a memo value.
    marking.release();
    if (afterRecordWritten)
        afterRecordWritten(r);
    if (index)
        index->recordChanged(r, oldRecord, newRecord);
}

void Table::Impl::postEdit()
{
    // The memos the row being replaced names: those kept are written again,
    // and a read of the row would refuse one that runs past the file.
    checkMemoRefs(origBuf.data(), recno, true);
    writeMemos(editBuf);
    if (isHeld(recno)) {
        std::memcpy(held->row(recno, editBuf.size()), editBuf.data(), editBuf.size());
        held->changed[recno - held->first] = true;
        rec = editBuf;
        return;
    }
    writeChanged(recno, origBuf.data(), editBuf.data(), 0, editBuf.size());
    recordLock.release();
    // A walk that edits row after row goes on reading its block ahead.
    keepOwnWriteInCache(recno, editBuf);
    rec = editBuf;
}

void Table::Impl::writeDeletedFlag(uint8_t flag)
{
    checkWritable();
    if (isHeld(recno)) {
        uint8_t* row = held->row(recno, header.recordLength);
        checkMemoRefs(row, recno, true);
        if (row[0] != flag) {
            row[0] = flag;
            held->changed[recno - held->first] = true;
        }
        std::memcpy(rec.data(), row, header.recordLength);
        return;
    }
    // A row being edited is already locked by its edit: the flag is written
    // under that lock, which is let go only once it is written.
    LockGuard lock = std::move(recordLock);
    if (shared() && !lock.held()) {
        if (!lockWithin(fd, LockKind::Write, recordLockOffset(recno), 1, lockWaitMs))
            throw DataError("Record " + std::to_string(recno) + " of " + tableText()
                + " is locked by another user.");
        lock = LockGuard(fd, recordLockOffset(recno), 1);
    }
    std::vector<uint8_t> fresh(header.recordLength);
    readFresh(recno, fresh.data());
    // A row whose memo a read refuses is not written, deleted or not.
    checkMemoRefs(fresh.data(), recno, true);
    if (fresh[0] != flag) {
        std::vector<uint8_t> changed(fresh);
        changed[0] = flag;
        writeChanged(recno, fresh.data(), changed.data(), 0, 1);
        fresh.swap(changed);
    }
    lock.release();
    invalidateCache();
    rec = fresh;
}

bool Table::Impl::holdRows(uint32_t first, uint32_t n)
{
    checkBrowse();
    checkWritable();
    if (held)
        throw DataError("The " + tableText() + " already holds a batch of rows.");
    if (first + n - 1 > count)
        readCount();
    if (first == 0 || n == 0 || first + n - 1 > count)
        throw DataError("The " + tableText() + " has no records " + std::to_string(first) + " to "
            + std::to_string(first + n - 1) + ".");
    HeldRows h;
    if (shared()) {
        // The record locks of the batch as one range (they run downwards
        // from the header lock, so the last record's comes first).
        const off_t from = recordLockOffset(first + n - 1);
        if (!lockWithin(fd, LockKind::Write, from, n, lockWaitMs))
            return false;
        h.locks = LockGuard(fd, from, n);
    }
    const size_t len = header.recordLength;
    h.first = first;
    h.count = n;
    h.fresh.resize(size_t(n) * len);
    // Every row's writer holds its record lock, now ours: one read takes
    // them all whole.
    if (readAt(fd, h.fresh.data(), h.fresh.size(), recordOffset(first), files.dbf) < h.fresh.size())
        throw DataError("The table file " + files.dbf + " is damaged: record " + std::to_string(first + n - 1)
            + " lies past the end of the file.");
    checkRowFlags(h.fresh.data(), n, len, first, files.dbf);
    recordsRead += n;
    h.rows = h.fresh;
    h.changed.assign(n, false);
    held = std::move(h);
    if (recno)
        loadRecord(recno, rec.data());
    return true;
}

void Table::Impl::commitBatch()
{
    if (!held)
        return;
    if (state == TableState::Edit || state == TableState::Append)
        self->post();
    // Whatever happens below, the batch and its locks go with this step.
    HeldRows h = std::move(*held);
    held.reset();
    committedLocks = &h.locks;
    struct Committed {
        const LockGuard*& locks;
        ~Committed() { locks = nullptr; }
    } committed{committedLocks};
    const size_t len = header.recordLength;
    // Rows whose keys change go one by one through the index, as an edit
    // does; the others are written in runs of neighbouring records, under
    // one write lock, with one raise of the change mark.  A run takes in a
    // few unchanged rows between two changed ones (at most kMostRunGap
    // bytes of them): the batch holds their record locks, so no lane has
    // changed them since they were read, and their bytes go back as they
    // were, one write instead of one for each side.
    constexpr size_t kMostRunGap = 8192;
    const uint32_t mostGapRows = uint32_t(std::max<size_t>(1, kMostRunGap / std::max<size_t>(1, header.recordLength)));
    std::vector<uint32_t> keyed;
    std::vector<std::pair<uint32_t, uint32_t>> runs;   // first record, records
    auto* cdxIndex = dynamic_cast<cdx::CdxTableIndex*>(index.get());
    for (uint32_t i = 0; i < h.count; ++i) {
        if (!h.changed[i])
            continue;
        const uint32_t r = h.first + i;
        if (index && (!cdxIndex || cdxIndex->keysChange(h.fresh.data() + size_t(i) * len, h.rows.data() + size_t(i) * len))) {
            keyed.push_back(r);
            continue;
        }
        // (A keyed row is written after its index hears of it: no run
        // takes one in.)
        const bool keyedBetween = !keyed.empty() && !runs.empty() && keyed.back() > runs.back().first;
        if (!runs.empty() && !keyedBetween && r - (runs.back().first + runs.back().second) <= mostGapRows)
            runs.back().second = r - runs.back().first + 1;
        else
            runs.emplace_back(r, 1);
    }
    if (!runs.empty()) {
        LockGuard writing;
        if (shared()) {
            if (!lockWithin(fd, LockKind::Write, writeLockOffset(h.first), h.count, lockWaitMs))
                throw DataError("Records " + std::to_string(h.first) + " to " + std::to_string(h.first + h.count - 1)
                    + " of " + tableText() + " could not be written: another user is reading them.");
            writing = LockGuard(fd, writeLockOffset(h.first), h.count);
        }
        LockGuard marking = lockMarkForRaise("Records " + std::to_string(h.first) + " to "
            + std::to_string(h.first + h.count - 1));
        RowLog::Before noted = noteBefore(ownRecordLocks());
        for (const auto& [r, n] : runs)
            writeAt(fd, h.row(r, len), size_t(n) * len, recordOffset(r), files.dbf);
        writing.release();
        raiseChangeMark();
        RowLog::written(fd, noted, runs.front().first, runs.back().first + runs.back().second - runs.front().first);
        marking.release();
        if (afterRecordWritten)
            for (const auto& [r, n] : runs)
                for (uint32_t k = 0; k < n; ++k)
                    if (h.changed[r + k - h.first])
                        afterRecordWritten(r + k);
    }
    for (uint32_t r : keyed)
        writeChanged(r, h.fresh.data() + size_t(r - h.first) * len, h.row(r, len), 0, len);
    invalidateCache();
}

bool Table::Impl::holdAppends()
{
    checkBrowse();
    checkWritable();
    if (appends || held)
        throw DataError("The " + tableText() + " already holds a batch of rows.");
    // Keys that must stay unique are checked row by row as each is added.
    auto* cdxIndex = dynamic_cast<cdx::CdxTableIndex*>(index.get());
    if (index && (!cdxIndex || !cdxIndex->admitsAnyRow()))
        return false;
    HeldAppends a;
    if (shared()) {
        if (!lockWithin(fd, LockKind::Write, kHeaderLockOffset, 1, lockWaitMs))
            return false;
        a.headerLock = LockGuard(fd, kHeaderLockOffset, 1);
    }
    a.first = appendHead(a.counters) + 1;
    knownHead.reset();
    checkRowsForWrite(a.first - 1);
    // Rows a lane stopped before keying are keyed now, so that a look-up
    // made under the batch's lock finds them.
    if (index)
        index->beginAppend(a.first)->commit();
    count = std::max(count, a.first - 1);
    appends = std::move(a);
    return true;
}

void Table::Impl::commitAppends()
{
    if (!appends)
        return;
    if (state == TableState::Edit || state == TableState::Append)
        self->post();
    // The header lock goes with this step, whatever happens.
    HeldAppends a = std::move(*appends);
    appends.reset();
    if (a.count == 0)
        return;
    // The rows, then the header's count, then their keys: as an append of
    // each does it.
    std::vector<uint8_t> out(std::move(a.rows));
    out.push_back(kEofMark);
    RowLog::Before noted = noteBefore(ownRecordLocks());
    reserveFor(recordOffset(a.first) + off_t(out.size()));
    writeAt(fd, out.data(), out.size(), recordOffset(a.first), files.dbf);
    const uint32_t last = a.first + a.count - 1;
    pendingHead = KnownAppendHead{last, a.counters};
    writeHead();
    RowLog::written(fd, noted, a.first, a.count);
    count = std::max(count, last);
    if (rowsChecked == a.first - 1)
        rowsChecked = last;
    invalidateCache();
    if (index) {
        out.pop_back();
        if (auto* cdxIndex = dynamic_cast<cdx::CdxTableIndex*>(index.get()))
            cdxIndex->recordsAppended(a.first, a.count, out.data(), header.recordLength);
        else
            for (uint32_t k = 0; k < a.count; ++k)
                index->recordAppended(a.first + k, out.data() + size_t(k) * header.recordLength);
    }
}

// ---------------------------------------------------------------- Table

Table::Table() : d(std::make_unique<Impl>())
{
    d->self = this;
}

Table::~Table()
{
    // A bulk append's header is written here at the latest; it reports its
    // own failure when ended first (BulkAppend::finish).
    try {
        close();
    } catch (...) {
        d->closeFiles();
    }
}

void Table::open(const QString& folder, const QString& name, OpenMode mode)
{
    close();
    d->openFiles(folder, name, mode);
    first();
}

void Table::close()
{
    if (d->state == TableState::Inactive && d->fd < 0)
        return;
    try {
        d->writeHead();
    } catch (...) {
        d->closeFiles();
        throw;
    }
    d->closeFiles();
}

bool Table::isOpen() const { return d->state != TableState::Inactive; }
QString Table::tableName() const { return d->name; }
QString Table::filePath() const { return QString::fromStdString(d->files.dbf); }
OpenMode Table::mode() const { return d->mode; }
const RecordLayout& Table::structure() const { return d->header.layout; }
uint32_t Table::recordCount() const { return d->count; }
uint32_t Table::recNo() const { return d->recno; }
bool Table::eof() const { return d->atEof; }
bool Table::bof() const { return d->atBof; }
TableState Table::state() const { return d->state; }
TableIndex* Table::index() const { return d->index.get(); }
const uint8_t* Table::recordData() const { return d->data(); }
bool Table::showDeleted() const { return d->showDeleted; }

int Table::Impl::plainFieldIndex(const char* folded, size_t length, uint32_t hash) const
{
    const auto& fields = header.layout.fields;
    // Stored names are printable ASCII (a header naming a field otherwise
    // is refused), so a name of plain letters matches the one of the same
    // length and letters, upper or lower case.
    auto matches = [&](size_t i) {
        const std::string& stored = fields[i].name;
        if (fields[i].type == FieldType::NullFlags || stored.size() != length)
            return false;
        for (size_t k = 0; k < length; ++k) {
            char c = stored[k];
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            if (c != folded[k])
                return false;
        }
        return true;
    };
    size_t slot = hash & (kNameSlots - 1);
    for (size_t probe = 0; probe < kNameSlots; ++probe, slot = (slot + 1) & (kNameSlots - 1)) {
        const NameSlot& s = nameSlots[slot];
        if (s.index < 0)
            break;
        if (s.hash == hash && s.length == length && std::memcmp(s.name, folded, length) == 0) {
            if (size_t(s.index) < fields.size() && matches(size_t(s.index)))
                return s.index;
            // The layout is not the one the name was found in.
            forgetNames();
            break;
        }
    }
    int found = -1;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (matches(i)) {
            found = int(i);
            break;
        }
    }
    // Names found are kept while there is room (a free slot ends every
    // probe); a name no field has is looked for afresh each time.
    if (found >= 0 && found <= INT16_MAX && nameSlotsUsed < kNameSlots * 3 / 4) {
        slot = hash & (kNameSlots - 1);
        while (nameSlots[slot].index >= 0)
            slot = (slot + 1) & (kNameSlots - 1);
        NameSlot& s = nameSlots[slot];
        s.hash = hash;
        s.index = int16_t(found);
        s.length = uint8_t(length);
        std::memcpy(s.name, folded, length);
        ++nameSlotsUsed;
    }
    return found;
}

int Table::fieldIndex(const QString& name) const
{
    // Screens ask for the same few names row after row.  A name of plain
    // ASCII short enough to keep is folded to upper case as it is hashed,
    // building nothing; any other is compared as text with every field's.
    const qsizetype length = name.size();
    if (length <= qsizetype(Impl::NameSlot::kChars)) {
        char folded[Impl::NameSlot::kChars];
        uint32_t hash = 2166136261u;
        const QChar* chars = name.constData();
        qsizetype k = 0;
        for (; k < length; ++k) {
            char16_t c = chars[k].unicode();
            if (c >= 0x80)
                break;
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - u'a' + u'A');
            folded[k] = char(c);
            hash = (hash ^ uint32_t(c)) * 16777619u;
        }
        if (k == length)
            return d->plainFieldIndex(folded, size_t(length), hash);
    }
    const auto& fields = d->header.layout.fields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].type != FieldType::NullFlags
            && QLatin1String(fields[i].name.data(), qsizetype(fields[i].name.size())).compare(name, Qt::CaseInsensitive)
                   == 0)
            return int(i);
    return -1;
}

Field Table::field(const QString& name)
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open (field " + name.toStdString() + ").");
    const int i = fieldIndex(name);
    if (i < 0)
        throw DataError("The table " + d->name.toStdString() + " has no field " + name.toStdString() + ".");
    return Field(this, i);
}

Field Table::field(int index)
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    if (index < 0 || size_t(index) >= d->header.layout.fields.size())
        throw DataError("The table " + d->name.toStdString() + " has no field number " + std::to_string(index) + ".");
    return Field(this, index);
}

bool Table::isDeleted() const
{
    return d->recno != 0 && d->data()[0] == kDeletedFlag;
}

void Table::first()
{
    d->checkBrowse();
    if (!d->visibleFrom(d->orderFirst(), true)) {
        d->setEmpty();
        return;
    }
    d->atEof = d->atBof = false;
}

void Table::last()
{
    d->checkBrowse();
    if (!d->visibleFrom(d->orderLast(), false)) {
        d->setEmpty();
        return;
    }
    d->atEof = d->atBof = false;
}

void Table::next() { d->step(true); }

void Table::prior() { d->step(false); }

void Table::goTo(uint32_t recno)
{
    d->checkBrowse();
    if (recno > d->count)
        d->readCount();
    if (recno == 0 || recno > d->count)
        throw DataError("The " + d->tableText() + " has no record " + std::to_string(recno) + ".");
    d->recno = 0;
    d->position(recno);
    d->atEof = d->atBof = false;
}

void Table::leaveRecord()
{
    d->checkBrowse();
    d->setEmpty();
}

Bookmark Table::bookmark() const
{
    return Bookmark{d->recno};
}

void Table::gotoBookmark(const Bookmark& bookmark)
{
    goTo(bookmark.recno);
}

namespace {

bool fieldMatches(const Field& field, const QVariant& value, const LocateOptions& options)
{
    const FieldType type = field.desc().type;
    switch (type) {
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency: {
        if (value.isNull())
            return field.isNull();
        bool ok = false;
        const double want = value.toDouble(&ok);
        if (!ok)
            return false;
        return field.asFloat() == want;
    }
    case FieldType::Date:
        if (value.isNull())
            return field.isNull();
        return field.asDate() == value.toDate();
    case FieldType::DateTime:
        if (value.isNull())
            return field.isNull();
        return field.asDateTime() == value.toDateTime();
    case FieldType::Logical:
        return field.asBoolean() == value.toBool();
    default: {
        const QString have = field.asString();
        QString want = value.toString();
        while (!want.isEmpty() && want.back() == QLatin1Char(' '))
            want.chop(1);
        const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options.partialKey)
            return have.startsWith(want, cs);
        return have.compare(want, cs) == 0;
    }
    }
}

} // namespace

std::optional<std::vector<uint32_t>> Table::Impl::locateCandidates(const Field& field, const QVariant& value,
    const LocateOptions& options, qsizetype fieldCount)
{
    // A tag answers for one field in natural order, when its keys match
    // exactly the values the comparison above accepts: text compared with
    // its letter case, numbers, and real dates.
    if (!index || fieldCount != 1)
        return std::nullopt;
    const std::optional<QVariant> key = locateKey(field, value, options);
    if (!key)
        return std::nullopt;
    const FieldDesc& f = field.desc();
    try {
        return index->recordsWithKey(f.name, *key, options.partialKey && f.type == FieldType::Character);
    } catch (const DataError&) {
        return std::nullopt;   // an index in need of a rebuild: the rows still answer
    }
}

std::optional<QVariant> Table::Impl::locateKey(const Field& field, const QVariant& value,
    const LocateOptions& options) const
{
    if (options.caseInsensitive || value.isNull())
        return std::nullopt;
    switch (field.desc().type) {
    case FieldType::Character: {
        QString want = value.toString();
        while (!want.isEmpty() && want.back() == QLatin1Char(' '))
            want.chop(1);
        if (options.partialKey && want.isEmpty())
            return std::nullopt;   // every row matches: the first one is at hand
        return QVariant(codec->encode(want));
    }
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return QVariant(v);
    }
    case FieldType::Date: {
        const QDate date = value.toDate();
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date);
    }
    default:
        return std::nullopt;
    }
}

bool Table::locate(const QStringList& fieldNames, const QVariantList& values, LocateOptions options)
{
    d->checkBrowse();
    if (fieldNames.size() != values.size() || fieldNames.isEmpty())
        throw DataError("Locate on " + d->tableText() + " needs one value per field.");
    std::vector<Field> fields;
    for (const QString& n : fieldNames)
        fields.push_back(field(n));
    const uint32_t savedRecno = d->recno;
    const bool savedEof = d->atEof, savedBof = d->atBof;
    // A search looks at the table as it is now, rows other lanes appended
    // included.
    d->readCount();
    std::optional<std::vector<uint32_t>> candidates;
    if (!d->order)
        candidates = d->locateCandidates(fields.front(), values.front(), options, fieldNames.size());
    if (candidates) {
        // In natural order the first row that matches is the one with the
        // lowest record number: try the tag's matches in record order, read
        // from the file as the index is.
        d->invalidateCache();
        for (uint32_t r : *candidates) {
            if (!d->visibleAt(r) || !fieldMatches(fields.front(), values.front(), options))
                continue;
            d->atEof = d->atBof = false;
            return true;
        }
        d->recno = 0;
        d->position(savedRecno);
        d->atEof = savedEof;
        d->atBof = savedBof;
        return false;
    }
    for (uint32_t r = d->orderFirst(); r; r = d->orderStep(r, true)) {
        if (!d->visibleAt(r))
            continue;
        bool all = true;
        for (size_t i = 0; i < fields.size() && all; ++i)
            all = fieldMatches(fields[i], values[qsizetype(i)], options);
        if (all) {
            d->atEof = d->atBof = false;
            return true;
        }
    }
    d->recno = 0;
    d->position(savedRecno);
    d->atEof = savedEof;
    d->atBof = savedBof;
    return false;
}

void Table::forEachEqual(const QString& fieldName, const QVariant& value, const std::function<void(const Table&)>& visit)
{
    d->checkBrowse();
    const Field f = field(fieldName);
    d->readCount();
    std::optional<std::vector<uint32_t>> rows = d->locateCandidates(f, value, {}, 1);
    if (!rows) {
        // No tag answers for the field: every row is read, in the order.
        const uint32_t saved = d->recno;
        uint32_t last = 0;
        for (uint32_t r = d->orderFirst(); r; r = d->orderStep(r, true))
            if (d->visibleAt(r) && fieldMatches(f, value, {})) {
                last = r;
                visit(*this);
            }
        d->recno = 0;
        d->position(last ? last : saved);
        d->atEof = d->atBof = !d->recno;
        return;
    }
    // Each run of neighbouring rows is read in one block under one lock
    // (the rows of one docket, say, which its lane wrote one after another);
    // a long run (a company's items, say) a read-ahead block at a time, so
    // that the buffer stays small and is filled again rather than grown.
    const std::vector<uint32_t>& rs = *rows;
    const size_t most = std::max<size_t>(1, kReadAheadBytes / d->header.recordLength);
    const uint32_t saved = d->recno;
    uint32_t last = 0;
    d->invalidateCache();
    for (size_t i = 0; i < rs.size();) {
        size_t end = i + 1;
        while (end < rs.size() && end - i < most && rs[end] == rs[end - 1] + 1)
            ++end;
        if (end - i > 1 && d->holdsRecord(rs[end - 1]))
            d->readAhead(rs[i], uint32_t(end - i), rs[i]);
        for (; i < end; ++i)
            if (d->visibleAt(rs[i]) && fieldMatches(f, value, {})) {
                last = rs[i];
                visit(*this);
            }
    }
    d->recno = 0;
    d->position(last ? last : saved);
    d->atEof = d->atBof = !d->recno;
}

void Table::forEachEqualIn(const QString& fieldName, const QVariantList& values,
    const std::function<void(const Table&, qsizetype value)>& visit)
{
    d->checkBrowse();
    const Field f = field(fieldName);
    const uint32_t saved = d->recno;
    uint32_t last = 0;
    const auto finish = [&] {
        d->recno = 0;
        d->position(last ? last : saved);
        d->atEof = d->atBof = !d->recno;
    };
    if (values.isEmpty()) {
        finish();
        return;
    }
    d->readCount();
    // The keys of the values, each value's records from the index.
    std::optional<std::vector<std::vector<uint32_t>>> byValue;
    if (d->index) {
        std::vector<QVariant> keys;
        keys.reserve(size_t(values.size()));
        for (const QVariant& v : values) {
            const std::optional<QVariant> key = d->locateKey(f, v, {});
            if (!key)
                break;
            keys.push_back(*key);
        }
        if (keys.size() == size_t(values.size())) {
            try {
                byValue = d->index->recordsWithKeys(f.desc().name, keys);
            } catch (const DataError&) {
                byValue.reset();   // an index in need of a rebuild: the rows still answer
            }
        }
    }
    if (!byValue) {
        // No tag answers for the field: every row is read, in record order
        // (a block read ahead at a time).
        d->invalidateCache();
        for (uint32_t r = 1; r <= d->count; ++r) {
            if (!d->visibleAt(r))
                continue;
            for (qsizetype i = 0; i < values.size(); ++i)
                if (fieldMatches(f, values[i], {})) {
                    last = r;
                    visit(*this, i);
                    break;
                }
        }
        finish();
        return;
    }
    // Each record with the values that named it, in record order.
    std::vector<std::pair<uint32_t, qsizetype>> named;
    for (size_t i = 0; i < byValue->size(); ++i)
        for (uint32_t r : (*byValue)[i])
            named.emplace_back(r, qsizetype(i));
    std::sort(named.begin(), named.end());
    // Records a little apart are read in one block: the rows between them
    // cost less to read along than a lock, a read and an unlock of their
    // own.  A block stays within what a walk reads ahead at most.
    const size_t len = d->header.recordLength;
    const uint32_t most = uint32_t(std::max<size_t>(1, kReadAheadBytes / len));
    const uint32_t gap = uint32_t(kReadAlongBytes / len);
    d->invalidateCache();
    for (size_t i = 0; i < named.size();) {
        size_t end = i + 1;
        while (end < named.size() && named[end].first - named[i].first < most
               && named[end].first - named[end - 1].first <= gap + 1)
            ++end;
        const uint32_t first = named[i].first, lastRow = named[end - 1].first;
        if (lastRow > first && d->holdsRecord(lastRow))
            d->readAhead(first, lastRow - first + 1, first);
        for (; i < end; ++i) {
            const uint32_t r = named[i].first;
            const bool again = i > 0 && named[i - 1].first == r;
            if (again || !d->visibleAt(r))
                continue;
            // The record may no longer hold the key it was found under.
            for (size_t j = i; j < end && named[j].first == r; ++j)
                if (fieldMatches(f, values[named[j].second], {})) {
                    last = r;
                    visit(*this, named[j].second);
                    break;
                }
        }
    }
    finish();
}

void Table::setFilter(std::function<bool(const Table&)> filter)
{
    d->filter = std::move(filter);
    first();
}

void Table::clearFilter()
{
    d->filter = nullptr;
    first();
}

void Table::setShowDeleted(bool show)
{
    d->showDeleted = show;
    first();
}

void Table::setOrder(const QString& tag)
{
    d->checkBrowse();
    if (tag.isEmpty()) {
        d->order.reset();
        first();
        return;
    }
    if (!d->index)
        throw DataError("The " + d->tableText() + " has no index, so it cannot be ordered by " + tag.toStdString() + ".");
    Impl* impl = d.get();
    auto order = d->index->order(tag.toStdString(), [impl](uint32_t r) -> const uint8_t* {
        impl->orderScratch.resize(impl->header.recordLength);
        impl->loadRecord(r, impl->orderScratch.data());
        return impl->orderScratch.data();
    });
    if (!order)
        throw DataError("The index of " + d->tableText() + " has no tag " + tag.toStdString() + ".");
    d->order = std::move(order);
    first();
}

QString Table::orderName() const
{
    return d->order ? QString::fromStdString(d->order->name()) : QString();
}

bool Table::seek(const QVariantList& key, SeekMode mode)
{
    d->checkBrowse();
    if (!d->order || !d->order->canSeek())
        throw DataError("Seek on " + d->tableText() + " needs an index order.");
    const uint32_t savedRecno = d->recno;
    // A seek that finds nothing leaves the table on the record it was on.
    // Its row as read ahead is kept for that while it is good (no lane has
    // changed a row since it was read: the change mark stands), and is
    // taken again below only if the mark still stands then.
    const bool keep = d->keptRowOf(savedRecno);
    // The index shows other lanes' changes at once; the record it finds is
    // read from the file too, not from a block read ahead earlier.
    d->invalidateCache();
    // The index itself passes over deleted duplicates; only a filter, or
    // deleted rows shown, needs the table's own test of each candidate.
    std::function<bool(uint32_t)> visible;
    if (mode != SeekMode::Nearest && (d->filter || d->showDeleted))
        visible = [this](uint32_t at) { return d->visibleAt(at); };
    uint32_t r = d->order->seek(key, mode, visible);
    if (r && !d->visibleAt(r)) {
        // Hidden rows are skipped; an exact or partial match must still match.
        if (mode == SeekMode::Nearest) {
            while (r && !d->visibleAt(r))
                r = d->orderStep(r, true);
        } else {
            r = 0;
        }
    }
    if (!r) {
        d->recno = 0;
        if (mode == SeekMode::Nearest) {
            d->setEmpty();
            d->atBof = false;
        } else if (!(keep && d->restoreKeptRow(savedRecno))) {
            d->position(savedRecno);
        }
        return false;
    }
    d->atEof = d->atBof = false;
    return true;
}

void Table::setRange(const QVariantList& low, const QVariantList& high)
{
    d->checkBrowse();
    if (!d->order || !d->order->canSeek())
        throw DataError("A range on " + d->tableText() + " needs an index order.");
    d->order->setRange(low, high);
    first();
}

void Table::clearRange()
{
    d->checkBrowse();
    if (d->order)
        d->order->clearRange();
    first();
}

void Table::append()
{
    d->checkBrowse();
    d->checkWritable();
    d->editBuf = d->blank;
    d->origBuf = d->blank;
    d->pendingMemo.clear();
    d->state = TableState::Append;
}

void Table::checkBeforeWrite()
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    // The rows other lanes added since this lane last counted them are
    // looked at too, as the write's own look takes them in.
    d->readCount();
    d->checkWritable();
    if (auto* cdxIndex = dynamic_cast<cdx::CdxTableIndex*>(d->index.get()))
        cdxIndex->checkTagEnds();
}

void Table::edit()
{
    if (d->state == TableState::Edit || d->state == TableState::Append)
        return;
    d->checkBrowse();
    d->checkWritable();
    if (d->recno == 0)
        throw DataError("The " + d->tableText() + " has no current record to edit.");
    if (d->shared() && !d->isHeld(d->recno)) {
        if (!lockWithin(d->fd, LockKind::Write, recordLockOffset(d->recno), 1, d->lockWaitMs))
            throw DataError("Record " + std::to_string(d->recno) + " of " + d->tableText()
                + " is locked by another user.");
        d->recordLock = LockGuard(d->fd, recordLockOffset(d->recno), 1);
    }
    const bool wasLive = d->rec[0] != kDeletedFlag;
    try {
        d->readFresh(d->recno, d->rec.data());
    } catch (...) {
        d->recordLock.release();
        throw;
    }
    // Changes written into a deleted row would be lost with it.  A table
    // that shows deleted rows may still edit one it knew to be deleted.
    if (d->rec[0] == kDeletedFlag && (wasLive || !d->showDeleted)) {
        d->recordLock.release();
        d->invalidateCache();
        throw DataError("Record " + std::to_string(d->recno) + " of " + d->tableText()
            + " has been deleted, so it cannot be changed.");
    }
    d->editBuf = d->rec;
    d->origBuf = d->rec;
    d->pendingMemo.clear();
    d->state = TableState::Edit;
}

bool Table::editAt(uint32_t recno)
{
    d->checkBrowse();
    d->checkWritable();
    if (recno > d->count)
        d->readCount();
    if (recno == 0 || recno > d->count)
        throw DataError("The " + d->tableText() + " has no record " + std::to_string(recno) + ".");
    if (d->shared() && !d->isHeld(recno)) {
        if (!lockWithin(d->fd, LockKind::Write, recordLockOffset(recno), 1, d->lockWaitMs))
            throw DataError("Record " + std::to_string(recno) + " of " + d->tableText()
                + " is locked by another user.");
        d->recordLock = LockGuard(d->fd, recordLockOffset(recno), 1);
    }
    d->recno = recno;
    d->atEof = d->atBof = false;
    try {
        d->readFresh(recno, d->rec.data());
    } catch (...) {
        d->recordLock.release();
        d->setEmpty();
        throw;
    }
    if (d->rec[0] == kDeletedFlag) {
        // Deleted since this handle read it: the rows read ahead are not
        // trusted after, as edit() does not trust them.
        d->recordLock.release();
        d->invalidateCache();
        return false;
    }
    d->editBuf = d->rec;
    d->origBuf = d->rec;
    d->pendingMemo.clear();
    d->state = TableState::Edit;
    return true;
}

uint32_t Table::appendRow(const std::function<void(Table&)>& fill)
{
    append();
    try {
        fill(*this);
        post();
    } catch (...) {
        cancel();
        throw;
    }
    return recNo();
}

void Table::editRow(const std::function<void(Table&)>& change)
{
    edit();
    try {
        change(*this);
        post();
    } catch (...) {
        cancel();
        throw;
    }
}

KeyedAppend Table::postIfAbsent(const QStringList& keyFields)
{
    return postIfAbsentAny({keyFields});
}

namespace {

// The columns of one key of a look-up-and-append; DataError naming the
// table for no field, a field that does not exist or a memo.
std::vector<int> appendKeyColumns(const Table& t, const std::string& tableText, const QStringList& keyFields)
{
    if (keyFields.isEmpty())
        throw DataError("A look-up-and-append on " + tableText + " needs at least one key field.");
    std::vector<int> fields;
    for (const QString& name : keyFields) {
        const int i = t.fieldIndex(name);
        if (i < 0)
            throw DataError("The table " + t.tableName().toStdString() + " has no field " + name.toStdString() + ".");
        if (isMemoType(t.structure().fields[size_t(i)].type))
            throw DataError("The field " + name.toStdString() + " of " + tableText
                + " is a memo field, which cannot be part of a key.");
        fields.push_back(i);
    }
    return fields;
}

} // namespace

KeyedAppend Table::postIfAbsentAny(const std::vector<QStringList>& keySets, size_t* foundSet)
{
    if (d->state != TableState::Append)
        throw DataError("A look-up-and-append on " + d->tableText() + " needs a row started with append().");
    if (keySets.empty())
        throw DataError("A look-up-and-append on " + d->tableText() + " needs at least one key field.");
    std::vector<std::vector<int>> sets;
    for (const QStringList& keyFields : keySets)
        sets.push_back(appendKeyColumns(*this, d->tableText(), keyFields));
    return d->postAppend(&sets, foundSet);
}

KeyedAppend Table::postIfAbsentWithin(const std::vector<QStringList>& keySets, const GroupLimit& limit,
    size_t* foundSet)
{
    if (d->state != TableState::Append)
        throw DataError("A look-up-and-append on " + d->tableText() + " needs a row started with append().");
    std::vector<std::vector<int>> sets;
    for (const QStringList& keyFields : keySets)
        sets.push_back(appendKeyColumns(*this, d->tableText(), keyFields));
    if (limit.maxRows == 0)
        throw DataError("A capped append on " + d->tableText() + " needs a cap of at least one row.");
    const Impl::GroupCap cap{appendKeyColumns(*this, d->tableText(), limit.fields), limit.maxRows};
    return d->postAppend(&sets, foundSet, &cap);
}

void Table::post()
{
    if (d->state == TableState::Append) {
        d->postAppend(nullptr);   // leaves the table browsing, on the new row
    } else if (d->state == TableState::Edit) {
        d->postEdit();
        d->state = TableState::Browse;
    }
}

void Table::cancel()
{
    if (d->state == TableState::Edit || d->state == TableState::Append) {
        d->recordLock.release();
        d->pendingMemo.clear();
        d->state = TableState::Browse;
    }
}

void Table::deleteRecord()
{
    if (d->state == TableState::Append) {
        cancel();
        return;
    }
    // A row being edited keeps its lock until it is marked deleted: no other
    // lane can change it in between on what it read before the delete.
    dbf::LockGuard editLock = std::move(d->recordLock);
    cancel();
    d->recordLock = std::move(editLock);
    try {
        d->checkBrowse();
        if (d->recno == 0)
            throw DataError("The " + d->tableText() + " has no current record to delete.");
        d->writeDeletedFlag(kDeletedFlag);
    } catch (...) {
        d->recordLock.release();
        throw;
    }
    if (d->showDeleted)
        return;
    // Move on to the next visible row, or back to the last one.
    const uint32_t from = d->recno;
    uint32_t r = d->orderStep(from, true);
    while (r && !d->visibleAt(r))
        r = d->orderStep(r, true);
    if (r) {
        d->atEof = d->atBof = false;
        return;
    }
    d->recno = 0;
    d->position(from);
    r = d->orderStep(from, false);
    while (r && !d->visibleAt(r))
        r = d->orderStep(r, false);
    if (r) {
        d->atEof = true;
        d->atBof = false;
        return;
    }
    d->setEmpty();
}

void Table::recall()
{
    cancel();
    d->checkBrowse();
    if (d->recno == 0)
        throw DataError("The " + d->tableText() + " has no current record to recall.");
    d->writeDeletedFlag(kLiveFlag);
}

void Table::refresh()
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    d->readCount();
    d->invalidateCache();
    if (d->order)
        d->order->refresh();
    if (d->state != TableState::Browse)
        return;
    if (d->recno && d->recno <= d->count) {
        d->loadRecord(d->recno, d->rec.data());
        if (d->atEof && d->atBof == false) {
            // Rows may have arrived after the one we stopped on.
            d->atEof = false;
        }
    } else {
        first();
    }
}

void Table::flush()
{
    flushTogether({this});
}

void Table::flushOwnChanges()
{
    syncTables({this}, true);
}

void Table::flushTogether(const std::vector<Table*>& tables)
{
    syncTables(tables, false);
}

namespace {

// Whether the index file's header notes keys being changed or changed since
// its last sync, as it is now (no lock taken: a header half way through a
// write tells no less than the one before or after it).
bool indexNotesEditsNow(const std::string& indexPath)
{
    const int fd = platform::openSharedFile(indexPath, O_RDONLY);
    if (fd < 0)
        return true;
    const bool noted = cdx::indexNotesEdits(fd);
    platform::closeSharedFile(fd);
    return noted;
}

} // namespace

void Table::syncTables(const std::vector<Table*>& tables, bool ownOnly)
{
    for (Table* t : tables)
        if (t->d->state == TableState::Inactive)
            throw DataError("The table " + t->d->name.toStdString() + " is not open.");
    // Memo blocks before the rows that point at them; the rows before the
    // index, both under the index's read lock, which no append can get past
    // (an append holds the index's write lock from writing its row until
    // its keys are in): every key the index holds when it is synced names a
    // row that is on the disk before the key is.  A power cut in the
    // index's sync then leaves keys of rows the table has (the next opener
    // looks at the rows after the last noted sync), never keys of rows the
    // disk lost, which no look short of every key would find.  Only when
    // the index notes keys being changed or changed since its last sync
    // does it go to the disk before the rows as well: that note must be
    // there before the rows whose keys it asks the next opener to look at
    // (another lane's edit may have written its row and not yet its keys).
    //
    // Each step runs for every table at once, one thread a table: a sync
    // waits for the file system's journal commit, and syncs that wait
    // together share one commit instead of queueing for one each.  A file
    // that holds nothing the disk lacks is not synced (syncChangedData): its
    // sync would still wait for the disk.  A table none of whose files of
    // the step holds anything to sync (a look at their times) is left out
    // of the step, which has then nothing to do for it, and the last table
    // of a step runs on this thread: a thread started is one more for the
    // scheduler to find a processor for, which on a busy machine may take
    // longer than the sync.
    auto eachAtOnce = [&](auto step, auto needed) {
        std::vector<size_t> tablesOfStep;
        for (size_t i = 0; i < tables.size(); ++i)
            if (needed(*tables[i]->d))
                tablesOfStep.push_back(i);
        std::vector<std::exception_ptr> failed(tables.size());
        auto run = [&](size_t i) {
            try {
                step(*tables[i]->d);
            } catch (...) {
                failed[i] = std::current_exception();
            }
        };
        if (!tablesOfStep.empty()) {
            std::vector<std::thread> threads;
            threads.reserve(tablesOfStep.size() - 1);
            for (size_t k = 0; k + 1 < tablesOfStep.size(); ++k)
                threads.emplace_back(run, tablesOfStep[k]);
            run(tablesOfStep.back());
            for (std::thread& th : threads)
                th.join();
        }
        for (const std::exception_ptr& e : failed)
            if (e)
                std::rethrow_exception(e);
    };
    const auto indexPathOf = [](Impl& d) -> const std::string& {
        if (d.indexPath.empty())
            d.indexPath = cdx::indexPathFor(d.files.dbf);
        return d.indexPath;
    };
    eachAtOnce(
        [&](Impl& d) {
            // Counted before the syncs: a write made while they run is left
            // to the next flush.
            const uint64_t memoWrites = d.memo.writes();
            if (!ownOnly || memoWrites != d.memoWritesSynced) {
                d.memo.flush();
                d.memoWritesSynced = memoWrites;
            }
        },
        [&](Impl& d) { return d.memo.mayNeedFlush(); });
    const auto syncRows = [](Impl& d) {
        if (!mayNeedSync(d.fd))
            return;
        d.readCount();
        const uint32_t onDisk = d.count;
        if (Impl::beforeFlushSync)
            Impl::beforeFlushSync(d.files.dbf);
        if (syncChangedData(d.fd) != 0)
            throw DataError("The " + d.tableText() + " could not be written to disk: " + std::strerror(errno));
        // Every row counted before the sync is on the disk now; noted for the
        // open after a power cut (see kFlushedCountOffset), and on the disk
        // with the next flush.  Written only when it moves: a write would
        // keep the next flush from finding the file unchanged.
        uint8_t was[4];
        const bool noted = ::pread(d.fd, was, 4, off_t(kFlushedCountOffset)) == 4 && getLE32(was) == onDisk;
        if (d.writable && !noted) {
            uint8_t b[4];
            putLE32(b, onDisk);
            writeAt(d.fd, b, 4, off_t(kFlushedCountOffset), d.files.dbf);
        }
    };
    eachAtOnce(
        [&](Impl& d) {
            if (!d.index) {
                syncRows(d);
                return;
            }
            const std::optional<uint64_t> indexWrites = d.index->writesMade();
            const bool ownIndex = !ownOnly || !indexWrites || *indexWrites != d.indexWritesSynced;
            const std::string& indexPath = indexPathOf(d);
            if (!ownIndex && !indexNotesEditsNow(indexPath)) {
                // This handle's own rows, none of whose keys it changed: on
                // the disk with the table file's sync alone, without waiting
                // for another lane's index change.
                syncRows(d);
                return;
            }
            syncIndexBetweenChanges(
                indexPath, d.lockWaitMs,
                [&](int indexFd) {
                    // Keys being changed or changed since the index's last
                    // sync: their note goes to the disk before the rows it
                    // names (another lane's edit among them), and so the
                    // index goes too.
                    const bool edits = cdx::indexNotesEdits(indexFd);
                    if (edits) {
                        if (Impl::beforeFlushSync)
                            Impl::beforeFlushSync(indexPath);
                        if (syncChangedData(indexFd) != 0)
                            throw DataError("Could not write " + indexPath + ": " + std::strerror(errno));
                    }
                    syncRows(d);
                    if ((ownIndex || edits) && Impl::beforeFlushSync)
                        Impl::beforeFlushSync(indexPath);
                    return ownIndex || edits;
                },
                cdx::markIndexSynced);
            if (indexWrites)
                d.indexWritesSynced = *indexWrites;
        },
        [&](Impl& d) { return mayNeedSync(d.fd) || (d.index && mayNeedSync(indexPathOf(d))); });
}

void Table::readRecord(uint32_t recno, uint8_t* into)
{
    if (readRecords(recno, 1, into) == 0)
        throw DataError("The " + d->tableText() + " has no record " + std::to_string(recno) + ".");
}

uint32_t Table::readRecords(uint32_t first, uint32_t count, uint8_t* into)
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    if (count == 0)
        return 0;
    // Rows past the count may be an append still being written: the header
    // is read again once for them.
    if (first + (count - 1) > d->count)
        d->readCount();
    if (first == 0 || first > d->count)
        return 0;
    count = std::min(count, d->count - first + 1);
    const size_t len = d->header.recordLength;
    size_t got = d->readRows(first, count, into);
    if (got == 0 && count > 1)
        got = d->readRows(first, 1, into);   // a lock in the block: the first record alone
    if (got < len)
        throw DataError("The table file " + d->files.dbf + " is damaged: record " + std::to_string(first)
            + " lies past the end of the file.");
    d->recordsRead += got / len;
    return uint32_t(got / len);
}

void Table::readRuns(uint32_t first, uint32_t last, int runs, size_t blockBytes,
                     const std::function<void(int, uint32_t, uint32_t, const uint8_t*)>& visit)
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    if (last > d->count)
        d->readCount();
    last = std::min(last, d->count);
    if (first == 0 || first > last)
        return;
    const size_t len = d->header.recordLength;
    const uint32_t perBlock = uint32_t(std::max<size_t>(1, blockBytes / len));
    const uint32_t total = last - first + 1;
    runs = int(std::clamp<uint32_t>(uint32_t(std::max(runs, 1)), 1, (total + perBlock - 1) / perBlock));
    // A lock of our own or a batch's over the rows: readRecords() guards
    // those reads.
    const bool alone = !d->shared();
    const bool together = alone || (!d->recordLock.held() && !d->held);
    std::vector<uint32_t> readTo(static_cast<size_t>(runs));   // per run: the last record its thread read
    std::vector<std::exception_ptr> failed(static_cast<size_t>(runs));
    const auto runFrom = [&](int k) { return first + uint32_t(uint64_t(total) * uint32_t(k) / uint32_t(runs)); };
    // One run on its thread: plain reads under a shared lock of the
    // records' lock bytes (a writer holds them while it writes); the rest
    // is left at a lock it cannot take at once, or a short read.
    const auto run = [&](int k) {
        try {
            std::vector<uint8_t> block(size_t(perBlock) * len);
            const uint32_t to = runFrom(k + 1) - 1;
            readTo[size_t(k)] = runFrom(k) - 1;
            for (uint32_t r = runFrom(k); r <= to;) {
                const uint32_t n = std::min(perBlock, to - r + 1);
                const off_t lockFrom = recordLockOffset(r + n - 1);
                if (!alone && !tryLock(d->fd, LockKind::Read, lockFrom, n))
                    return;
                LockGuard guard = alone ? LockGuard() : LockGuard(d->fd, lockFrom, n);
                const size_t got = readAt(d->fd, block.data(), size_t(n) * len, d->recordOffset(r), d->files.dbf);
                guard.release();
                if (got < size_t(n) * len)
                    return;
                checkRowFlags(block.data(), n, len, r, d->files.dbf);
                visit(k, r, n, block.data());
                r += n;
                readTo[size_t(k)] = r - 1;
            }
        } catch (...) {
            failed[size_t(k)] = std::current_exception();
        }
    };
    if (together) {
        std::vector<std::thread> threads;
        for (int k = 1; k < runs; ++k)
            threads.emplace_back(run, k);
        run(0);
        for (std::thread& th : threads)
            th.join();
    } else {
        for (int k = 0; k < runs; ++k)
            readTo[size_t(k)] = runFrom(k) - 1;
    }
    for (const std::exception_ptr& e : failed)
        if (e)
            std::rethrow_exception(e);
    for (int k = 0; k < runs; ++k)
        d->recordsRead += readTo[size_t(k)] - (runFrom(k) - 1);
    // What the threads left, read as readRecords() reads.
    std::vector<uint8_t> block(size_t(perBlock) * len);
    for (int k = 0; k < runs; ++k)
        for (uint32_t r = readTo[size_t(k)] + 1, to = runFrom(k + 1) - 1; r <= to;) {
            const uint32_t got = readRecords(r, std::min(perBlock, to - r + 1), block.data());
            if (got == 0)
                throw DataError("The table file " + d->files.dbf + " is damaged: record " + std::to_string(r)
                    + " lies past the end of the file.");
            visit(k, r, got, block.data());
            r += got;
        }
}

std::optional<uint32_t> Table::changeMark() const
{
    if (!d->shared())
        return std::nullopt;
    if (d->headerMap)
        return d->changeMark();
    if (!d->localFile)
        return d->changeMarkInFile();
    return std::nullopt;
}

std::optional<uint32_t> Table::headerCount() const
{
    if (!d->shared() || !d->headerMap)
        return std::nullopt;
    // Header bytes 4..7: the record count.
    constexpr size_t kCountOffset = 4;
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d->headerMap) + kCountOffset),
        __ATOMIC_ACQUIRE);
}

void Table::setLockWait(int milliseconds)
{
    d->lockWaitMs = std::max(0, milliseconds);
    if (d->index)
        d->index->setLockWait(d->lockWaitMs);
}

double Table::incrementCounter(const QString& fieldName, uint32_t recno)
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    const int fi = fieldIndex(fieldName);
    if (fi < 0)
        throw DataError("The table " + d->name.toStdString() + " has no field " + fieldName.toStdString() + ".");
    const FieldDesc& f = d->header.layout.fields[size_t(fi)];
    if (!d->writable)
        throw DataError("The " + d->tableText() + " is read-only.");
    if ((d->state == TableState::Edit) && d->recno == recno)
        throw DataError("The counter " + fieldName.toStdString() + " of " + d->tableText()
            + " cannot be raised while its row is being edited.");
    if (recno > d->count)
        d->readCount();
    if (recno == 0 || recno > d->count)
        throw DataError("The " + d->tableText() + " has no record " + std::to_string(recno) + ".");
    d->checkRowsForWrite(d->count);
    LockGuard lock;
    if (d->shared()) {
        if (!lockWithin(d->fd, LockKind::Write, recordLockOffset(recno), 1, d->lockWaitMs))
            throw DataError("The counter " + fieldName.toStdString() + " of " + d->tableText()
                + " is locked by another user.");
        lock = LockGuard(d->fd, recordLockOffset(recno), 1);
    }
    std::vector<uint8_t> old(d->header.recordLength);
    d->readFresh(recno, old.data());
    d->checkMemoRefs(old.data(), recno, true);
    std::vector<uint8_t> now(old);
    const uint8_t* p = old.data() + f.offset;
    double value = 0;
    const bool isNull = nullBitSet(d->header.layout, old.data(), f.nullBit);
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        if (!isNull && !parseNumber(p, f.length, value))
            value = 0;
        value += 1;
        if (!formatNumber(value, f.length, f.decimals, now.data() + f.offset))
            throw DataError("The counter " + fieldName.toStdString() + " of " + d->tableText() + " is full.");
        break;
    case FieldType::Integer: {
        int32_t v = isNull ? 0 : int32_t(getLE32(p));
        if (v == INT32_MAX)
            throw DataError("The counter " + fieldName.toStdString() + " of " + d->tableText() + " is full.");
        ++v;
        putLE32(now.data() + f.offset, uint32_t(v));
        value = v;
        break;
    }
    case FieldType::Double: {
        if (!isNull)
            std::memcpy(&value, p, 8);
        value += 1;
        std::memcpy(now.data() + f.offset, &value, 8);
        break;
    }
    case FieldType::Currency: {
        int64_t v = 0;
        if (!isNull)
            std::memcpy(&v, p, 8);
        v += 10000;
        std::memcpy(now.data() + f.offset, &v, 8);
        value = double(v) / 10000.0;
        break;
    }
    default:
        throw DataError("The field " + fieldName.toStdString() + " of " + d->tableText() + " is not a number.");
    }
    setNullBit(d->header.layout, now.data(), f.nullBit, false);
    d->writeChanged(recno, old.data(), now.data(), 0, now.size());
    lock.release();
    d->invalidateCache();
    // On the disk before the number is handed out: the rows that will hold
    // it may reach the disk with any other flush (another lane's sale takes
    // the whole table file along), and a counter the disk kept behind them
    // would hand the number out again after a power cut.  The sync runs
    // after the lock is let go; it takes the row as it stands then, this
    // raise or a later one.
    if (platform::durable::fdatasync(d->fd) != 0)
        throw DataError("The counter " + fieldName.toStdString() + " of " + d->tableText()
            + " could not be written to disk: " + std::strerror(errno));
    if (d->recno == recno && d->state == TableState::Browse)
        d->rec = now;
    return value;
}

} // namespace brindle::data
