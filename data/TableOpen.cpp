// Opening and closing a table: finding its files, reading its header and count, the
// locks an open holds, and the mend of a tail a power cut tore.  Kept apart from the
// reads and writes because it runs once per open and owns the order of what an open
// checks before any row is read.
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

namespace {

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

} // namespace brindle::data
