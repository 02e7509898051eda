// Writing rows: memo values, appends under the header lock (with the keyed look-up
// and group cap), changed rows with their index keys, deleted flags, and the batches
// of held rows and appends.  The order of writes here is what a lane that dies
// relies on: memo before row, row before count, count before keys.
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

} // namespace brindle::data
