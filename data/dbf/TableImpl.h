#pragma once
// Internals of Table shared by the dataset and the structure operations.
#include "data/RowLog.h"
#include "data/Table.h"
#include "data/dbf/DbfFormat.h"
#include "data/dbf/FileIo.h"
#include "data/dbf/MemoFile.h"
#include "data/dbf/TableFiles.h"
#include "data/dbf/TextCodec.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace brindle::data {

struct Table::Impl {
    Table* self = nullptr;
    QString name;
    dbf::TableFiles files;
    int fd = -1;
    // The table file's device and inode, as the open found them.
    struct FileIdentity {
        uint64_t device;
        uint64_t inode;
    };
    std::optional<FileIdentity> identity;
    bool writable = false;
    OpenMode mode = OpenMode::Shared;
    dbf::TableHeader header;
    const dbf::TextCodec* codec = nullptr;
    dbf::MemoFile memo;
    dbf::LockGuard openLock;
    uint32_t count = 0;
    int lockWaitMs = 5000;
    off_t reservedEnd = 0;   // the end of the disk space set aside for appends
    // What a table opened exclusively knows of its own header after an
    // append: no other lane can change it meanwhile, so the next append
    // need not read the count and the counters back.  Forgotten whenever the
    // count is read again from the file.
    struct AutoIncNext {
        size_t field;
        uint32_t next;   // the value the next row takes
        uint32_t step;
    };
    struct KnownAppendHead {
        uint32_t count = 0;
        std::vector<AutoIncNext> counters;
    };
    std::optional<KnownAppendHead> knownHead;
    // A bulk append (data/BulkAppend.h) on a table held exclusively without
    // an index: the count and counters of the rows appended since the header
    // was last written, written by writeHead() (at the bulk append's end, a
    // flush, a re-read of the count and close).
    bool deferHead = false;
    std::optional<KnownAppendHead> pendingHead;
    // A batch of existing rows held together (data/RowBatch.h): the record
    // locks of first..first + count - 1 as one range, the rows as read under
    // them, and as edit()/post() and deleteRecord() changed them, written
    // by commitBatch().  Reads of these rows come from here meanwhile.
    struct HeldRows {
        uint32_t first = 0;
        uint32_t count = 0;
        std::vector<uint8_t> fresh;
        std::vector<uint8_t> rows;
        std::vector<bool> changed;
        dbf::LockGuard locks;
        uint8_t* row(uint32_t r, size_t length) { return rows.data() + size_t(r - first) * length; }
    };
    std::optional<HeldRows> held;
    bool isHeld(uint32_t r) const { return held && r >= held->first && r - held->first < held->count; }
    // A batch of appended rows (data/RowBatch.h): the header lock held
    // while the batch lasts, the rows kept here until commitAppends()
    // writes them, the header and their keys.
    struct HeldAppends {
        uint32_t first = 0;   // the first new record
        uint32_t count = 0;
        std::vector<uint8_t> rows;
        std::vector<AutoIncNext> counters;   // the values the next row takes
        dbf::LockGuard headerLock;
    };
    std::optional<HeldAppends> appends;
    bool isAppended(uint32_t r) const { return appends && r >= appends->first && r - appends->first < appends->count; }
    // Field names as callers spell them, folded to upper case ASCII ->
    // field index, checked against the layout on each use (see
    // Table::fieldIndex): a small open-addressed table, so that a look-up
    // builds no string and hashes a few bytes.
    struct NameSlot {
        static constexpr size_t kChars = 16;
        uint32_t hash = 0;
        int16_t index = -1;   // -1: the slot is free
        uint8_t length = 0;
        char name[kChars] = {};
    };
    static constexpr size_t kNameSlots = 64;   // a power of two
    mutable std::array<NameSlot, kNameSlots> nameSlots {};
    mutable size_t nameSlotsUsed = 0;
    void forgetNames() const
    {
        nameSlots.fill(NameSlot {});
        nameSlotsUsed = 0;
    }
    int plainFieldIndex(const char* folded, size_t length, uint32_t hash) const;

    // Consecutive records read ahead for a walk through the file, good while
    // the change mark still holds the value it had before they were read.
    std::vector<uint8_t> cache;
    uint32_t cacheFirst = 0;
    uint32_t cacheCount = 0;
    uint32_t cacheMark = 0;
    // The last raise of the change mark found it at cacheMark: no other
    // change came between the block's read and this lane's write.
    bool lastRaiseOnlyOurs = false;
    // Records another lane was last found holding locked beyond a short
    // wait (editing rows, holding a batch), first and last: read without
    // that wait until a read finds their lock free.
    std::optional<std::pair<uint32_t, uint32_t>> foreignHeld;
    // The table file's first page mapped shared, for the change mark in its
    // header (shared opens of a table on a local file system only; null when
    // the mapping failed, and then nothing is kept read ahead).
    void* headerMap = nullptr;
    // False for a table on a file system other machines may share
    // (platform/FileSystemKind.h): nothing is mapped, and the change mark
    // and the memo-end note are read and raised in the file under the mark
    // lock (kMarkLockOffset).
    bool localFile = true;
    size_t headerMapLength = 0;
    // Records looked at, from the file or the block read ahead (for tests):
    // this table's count, and with it the count of every table of the
    // process, by which a test holds a whole step (however many tables it
    // opens) to the rows it may read.
    struct ReadCount {
        uint64_t own = 0;
        static inline std::atomic<uint64_t> everyTable{0};
        ReadCount& operator++()
        {
            return *this += 1;
        }
        ReadCount& operator+=(uint64_t n)
        {
            own += n;
            everyTable.fetch_add(n, std::memory_order_relaxed);
            return *this;
        }
        operator uint64_t() const { return own; }
    };
    ReadCount recordsRead;
    uint64_t blockReads = 0;    // reads of the file that filled the block read ahead (for tests)
    uint64_t rowReads = 0;      // reads of rows from the table file (for tests)

    uint32_t recno = 0;
    std::vector<uint8_t> rec;     // current record (blank when none)
    std::vector<uint8_t> blank;   // a new record's bytes
    bool atEof = true;
    bool atBof = true;

    TableState state = TableState::Inactive;
    std::vector<uint8_t> editBuf;
    std::vector<uint8_t> origBuf;
    // An appended row with the end-of-file mark after it, and the header
    // bytes an append reads: kept from one append to the next.
    std::vector<uint8_t> appendOut;
    std::vector<uint8_t> appendHeadBytes;
    std::map<int, QByteArray> pendingMemo;
    dbf::LockGuard recordLock;

    std::function<bool(const Table&)> filter;
    bool showDeleted = false;
    std::unique_ptr<TableIndex> index;
    std::string indexPath;   // the index file, found by the first flush
    // The memo's and the index's write counts (MemoFile::writes,
    // TableIndex::writesMade) when this handle last synced them.
    uint64_t memoWritesSynced = 0;
    uint64_t indexWritesSynced = 0;
    std::unique_ptr<RowOrder> order;
    std::vector<uint8_t> orderScratch;

    // Test seam: runs after a changed record is written and before its
    // index hears of it (a test kills the process there).
    static inline std::function<void(uint32_t recno)> afterRecordWritten;
    // Test seam: runs with the file's path before each sync a flush makes of
    // the table's rows or of its index (the file then holds what the sync
    // takes to the disk).
    static inline std::function<void(const std::string& path)> beforeFlushSync;

    bool shared() const { return mode == OpenMode::Shared; }
    const RecordLayout& layout() const { return header.layout; }
    uint16_t recordLength() const { return header.recordLength; }
    off_t recordOffset(uint32_t r) const { return off_t(header.headerLength) + off_t(r - 1) * header.recordLength; }
    std::string tableText() const { return "table " + name.toStdString() + " (" + files.dbf + ")"; }
    const uint8_t* data() const
    {
        return (state == TableState::Edit || state == TableState::Append) ? editBuf.data() : rec.data();
    }

    void openFiles(const QString& folder, const QString& tableName, OpenMode openMode);
    // After a power cut: sets the header's count back to the rows the disk
    // kept whole after the last flush (see Table::flush); headerCount is the
    // count the header holds.
    void mendTornTail(uint32_t headerCount);
    void closeFiles();
    void loadRecord(uint32_t r, uint8_t* dst);
    // Reads record r from the file while this table holds its write lock (or
    // has the table exclusively), so no other lane can be writing it.
    void readFresh(uint32_t r, uint8_t* dst);
    // Reads n whole records from start on into dst, never a record half
    // written by another lane; returns the bytes read (short at the end of
    // the file).  A block of several records that another lane holds a lock
    // in is not read: 0 then, and the caller reads the records one by one.
    size_t readRows(uint32_t start, uint32_t n, uint8_t* dst);
    // Fills the block read ahead with up to n records from start on (fewer
    // at the end of the table; when another lane holds a lock among them,
    // the record needed alone).
    void readAhead(uint32_t start, uint32_t n, uint32_t needed);
    void invalidateCache() { cacheCount = 0; }
    // The row of record r as the block read ahead holds it, kept aside with
    // the change mark and the file's stamps it was read under (false when
    // the block does not hold it good now, or its stamps were not taken);
    // restoreKeptRow puts it back as the current record and a block of
    // one, when the mark and the stamps still stand (false otherwise).
    bool keptRowOf(uint32_t r);
    bool restoreKeptRow(uint32_t r);
    std::vector<uint8_t> keptRow;
    uint32_t keptMark = 0;
    // The file's stamps: another program writes rows without moving the
    // change mark, but not without moving these.
    struct FileStamp {
        int64_t modifiedNs = 0;
        int64_t changedNs = 0;
        int64_t size = 0;
        bool operator==(const FileStamp&) const = default;
    };
    std::optional<FileStamp> fileStamp() const;
    // The stamps just before a read, when no later write can be given the
    // same ones (the file system's clock has ticked on since the last
    // write); empty otherwise.
    std::optional<FileStamp> settledFileStamp() const;
    // Settled stamps taken before some read of this open, and not seen to
    // move since: every row read later was read after them.
    std::optional<FileStamp> sinceStamp;
    // Stamps taken before the block read ahead was read, when there are.
    std::optional<FileStamp> cacheStamp;
    std::optional<FileStamp> keptStamp;
    void mapHeader();
    void unmapHeader();
    uint32_t changeMark() const;
    // The change mark as the file holds it, read under a shared mark lock
    // (a table on a share); empty when the lock cannot be had in time.
    std::optional<uint32_t> changeMarkInFile() const;
    // Before a write that raises the change mark, on a share: the mark lock,
    // held until the mark is raised, so that no two lanes' raises overwrite
    // each other; DataError "<what> ... locked by another user" when it
    // cannot be had in time (nothing written).  Holds nothing elsewhere.
    dbf::LockGuard lockMarkForRaise(const std::string& what);
    void raiseChangeMark();
    // After this lane wrote row r as bytes: the rows read ahead stay good
    // (with r's new bytes) when no other change came between; else dropped.
    void keepOwnWriteInCache(uint32_t r, const std::vector<uint8_t>& bytes);
    void readCount();
    // Re-reads the record count when r lies beyond it (rows other lanes
    // appended); true when r is a record of the table.
    bool holdsRecord(uint32_t r);

    uint32_t orderFirst();
    uint32_t orderLast();
    uint32_t orderNext(uint32_t r);
    uint32_t orderPrior(uint32_t r);
    bool visibleAt(uint32_t r);
    // The next or prior record of the order from r; DataError when the order
    // gives r again, so no walk can spin.
    uint32_t orderStep(uint32_t r, bool forward);
    // The first visible record from r on, walking the order forward or back;
    // 0 when there is none.
    uint32_t visibleFrom(uint32_t r, bool forward);
    // Next or prior visible record; past the end it stays on the record it
    // left and sets the end flag.
    void step(bool forward);
    // The records a locate on one field needs to look at, from the index, in
    // record order; nothing when the rows have to be read instead.
    std::optional<std::vector<uint32_t>> locateCandidates(const Field& field, const QVariant& value,
        const LocateOptions& options, qsizetype fieldCount);
    // The value as the index keys it for such a locate; nothing when no
    // tag can answer for it.
    std::optional<QVariant> locateKey(const Field& field, const QVariant& value, const LocateOptions& options) const;
    void setEmpty();
    void position(uint32_t r);
    void checkBrowse();

    void writeMemos(std::vector<uint8_t>& buf);
    // Raises the header's note of where the furthest memo value ends
    // (kMemoEndOffset) to end, before the row naming the value is written.
    void noteMemoEnd(uint32_t end);
    // At the open: when the memo file ends before that note says (a power
    // cut lost its growth), each row that names a value past its end is
    // given an empty memo in its place, and a warning logged.
    void mendMemosCutShort(uint32_t memoEnd);
    // Reads every row once: each that names a memo value lying or running
    // past the end of the memo file is given an empty memo there, under its
    // lock, and a warning logged.  Returns the block after the values of
    // the rows it could not mend (0 when it mended every one), which is
    // also kept as memoRowsFloor.
    uint32_t lookAtMemoRows();
    // Before a memo value is written: the block it must go at or past, so
    // that no row names the blocks it takes whatever the memo-end note says
    // (lookAtMemoRows, once for a run of opens with no cut between: see
    // TableMemoMends.cpp).
    uint32_t memoFloor();
    // Whether another open of the table holds the vouch lock (its look
    // found every row sound).
    bool vouchedElsewhere() const;
    // The memo-end note (header bytes 16..19) as the file holds it now.
    uint32_t memoEndNote() const;
    // lookAtMemoRows, then the vouch lock when it mended every row.
    void lookAndVouch();
    dbf::LockGuard memoVouch;
    // Rows lookAtMemoRows read, by every table of the process (for tests).
    static inline std::atomic<uint64_t> memoRowsLookedAt{0};
    bool memoRowsLooked = false;
    uint32_t memoRowsFloor = 0;
    uint64_t memoSizeSeen = 0;   // the memo file's largest size since the look, in bytes
    // DataError when the table cannot be changed: opened read-only, its
    // index has a tag this program cannot keep, or its rows hold damage a
    // read would refuse (checkRowsForWrite).
    void checkWritable();
    // Before a write: the records up to upTo not yet looked at by this
    // table and not counted by the last flush the header notes (the tail a
    // power cut or a stopped lane may have torn, and rows other lanes added
    // since) are rows, and every memo value they name lies within the memo
    // file, else the DataError a read of the record gives (naming the file
    // and the record), so no lane writes in beside rows its reads refuse.
    // Costs the rows written since the last flush, not the table.  The row
    // a write changes is looked at by the write itself (see postEdit,
    // writeDeletedFlag, incrementCounter).
    void checkRowsForWrite(uint32_t upTo);
    // The record count the last flush noted in the header (see
    // kFlushedCountOffset), read from the file; 0 when none.
    uint32_t flushedNoted() const;
    // Records checkRowsForWrite read, by every table of the process (for
    // tests: a write's look costs the rows it looks at, not the table).
    static inline std::atomic<uint64_t> rowsLookedBeforeWrites{0};
    // The memo blocks row r names, where they start or (with lengths) their
    // values too, checked as a read checks them: DataError naming the
    // memo file, the record and the field.  Returns the highest block named.
    uint32_t checkMemoRefs(const uint8_t* row, uint32_t r, bool lengths) const;
    uint32_t rowsChecked = 0;   // records checkRowsForWrite found sound or a flush vouched for
    // Adds the pending row (editBuf) under the header lock.  With keySets,
    // first looks, set by set, for a row that is not deleted and holds the
    // same bytes in every field of the set: when there is one, nothing is
    // stored, the table goes to it, *foundSet (when given) is the set's
    // index and the result is false.
    // With a group cap (fields, most rows) and no key found, counts the
    // group's live rows first: at the cap nothing is stored, the table goes
    // to the last row counted and the result is Full.
    struct GroupCap {
        std::vector<int> fields;
        uint32_t maxRows = 0;
    };
    KeyedAppend postAppend(const std::vector<std::vector<int>>* keySets, size_t* foundSet = nullptr,
        const GroupCap* cap = nullptr);
    // The first visible row of 1..upTo whose key fields hold editBuf's bytes
    // (through the index scope's tag when one serves, else every row); 0
    // when there is none.  Under the header lock.
    uint32_t findSameKey(const std::vector<int>& keyFields, uint32_t upTo, TableIndex::AppendScope* scope);
    // The same rows one by one, in the order found, until stop(row) says so:
    // returns that row, 0 when none did.
    uint32_t visitSameKey(const std::vector<int>& keyFields, uint32_t upTo, TableIndex::AppendScope* scope,
        const std::function<bool(uint32_t)>& stop);
    // Writes the date, count and counters of appended rows not yet in the
    // header (pendingHead); nothing when there are none.
    void writeHead();
    void postEdit();
    // Writes bytes [from, from + length) of a changed record and tells the
    // index before and after.
    // The record locks this open holds (its edit's, its batch's, and record
    // r's, which every writer of r holds, when r is given): a logged write
    // holds the table's other record locks around them (RowLog::before).
    // Filled afresh by each call (kept to spare an allocation a write): good
    // until the next.
    const std::vector<RowLog::LockRange>& ownRecordLocks(uint32_t r = 0) const;
    mutable std::vector<RowLog::LockRange> ownLocks;
    // RowLog::before of the table file, by the identity the open found.
    RowLog::Before noteBefore(const std::vector<RowLog::LockRange>& own) const;
    // The locks of the batch being committed (held no more, but its locks
    // are ours until the commit is done): among ownRecordLocks meanwhile.
    const dbf::LockGuard* committedLocks = nullptr;
    void writeChanged(uint32_t r, const uint8_t* oldRecord, const uint8_t* newRecord, size_t from, size_t length);
    void writeDeletedFlag(uint8_t flag);
    // See data/RowBatch.h.
    bool holdRows(uint32_t first, uint32_t count);
    void commitBatch();
    bool holdAppends();
    void commitAppends();
    // The record count the header holds now (after a power cut, the rows
    // the disk kept) and the values the automatic counters give next, read
    // under the header lock.
    uint32_t appendHead(std::vector<AutoIncNext>& counters);
    // Sets disk space aside for appends up to end (see postAppend).
    void reserveFor(off_t end);
};

// Access to a table's internals for the structure operations and field codecs.
struct TableInternals {
    static Table::Impl& of(Table& table) { return *table.d; }
    static const Table::Impl& of(const Table& table) { return *table.d; }
};

} // namespace brindle::data
