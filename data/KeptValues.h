#pragma once
// Some text fields' values of every record of a table, read in one pass a
// large block of rows at a time (a long pass in a few runs side by side,
// Table::readRuns; each field's bytes taken out of the block at its
// offset, nothing made per row), and kept: a search over a field without
// a tag tests the values in memory, keystroke after keystroke, instead of
// reading each row again.
//
//   KeptValues v({"CLIJOBNO", "CLIENTCOY"});
//   v.update(jobs);                        // the pass, or the rows added since
//   for (uint32_t r = 1; r <= v.count(); ++r)
//       if (!v.deleted(r) && v.value(0, r).find("940") != std::string_view::npos) ...
//
// The values are kept while the table's change mark (Table::changeMark)
// stays, the table is the same file (device and inode: a table restored or
// rebuilt at the same path is another file) and the file's modification
// time and size stay: update() then reads only the rows appended since.
// The mark moves only for this program's lanes; another program (any xBase
// program writing the rows' bytes) moves only the file's time, so the
// time is joined to the mark.  The file system stamps the time at its
// clock's tick (platform/FileStamps.h), so another program's write in the
// tick of the time a pass took leaves the time as the pass saw it: a pass
// that finds the file's time in the clock's tick (and not the time a lane's
// logged write left, which any later write moves: RowLog) waits for the tick to pass
// and takes the file's state again when that is a short wait (a local file
// system's few milliseconds); when it is not (whole-second stamps, a share),
// the values are unsettled, trusted for nothing, and the next update reads
// every row again and compares.  Once anything moved, the rows this machine's lanes
// rewrote are read again when a log of them (RowLog: the rows each write
// named, and the file's stamps before and after it) accounts for every move
// of the file's stamps: another lane's sale, which changes its items' counts,
// costs a read of those items, not of the table.  Otherwise every row is
// read again (which one changed the table cannot tell) and compared with
// the values kept.  Either way what is built on them need only change for
// the records that changed (changed()); the same when the file is another,
// or when the table cannot tell.  A value is the field's bytes in the
// table's code page without trailing blanks and
// zeros, as Field::asString takes them.  Failures of the reads throw
// DataError (the values are then read whole at the next update).
//
// A list that opens starts the pass aside (updateAside: update() on a
// thread of its own, over the table opened again), so the person's first
// keystroke finds the values read; every call that reads the values kept
// (update, current, readsFew) waits for that pass first, or, for
// readsFew, answers false while it runs, so nothing is read while the
// thread writes.  The pass aside takes the table's state before its rows
// as update() does: the next update() reads only what moved since.  A
// fork waits for every pass aside to end (the child has no such thread,
// and could hold what it held); a program that quits stops them first.
#include "data/RowLog.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brindle::data {

class Table;
struct FieldDesc;

class KeptValues {
public:
    explicit KeptValues(QStringList fields);
    ~KeptValues();
    KeptValues(const KeptValues&) = delete;
    KeptValues& operator=(const KeptValues&) = delete;

    // Brings the values up to the table's rows; the rows read (none that a
    // pass aside read).
    uint64_t update(Table& t);
    // Starts update() on a thread of its own over the table `table` of
    // dataFolder opened again (shared); nothing when one runs.  A failure
    // is left for the next update() to meet (the values are then read
    // whole).  The destructor stops it at its next block.
    void updateAside(const QString& dataFolder, const QString& table);
    // Whether a pass aside is running.
    bool readingAside() const;
    // Waits for a pass aside to end.
    void awaitAside() const;
    // Whether update() would only read rows appended since: the values kept
    // are the table's while its mark stays.
    bool current(const Table& t) const;
    // Whether update() would read only rows appended since or rows this
    // machine's lanes rewrote (a few), not every row; false while a pass
    // aside runs.
    bool readsFew(const Table& t) const;
    // Records kept (1..count()).
    uint32_t count() const { return count_; }
    bool deleted(uint32_t recno) const { return deleted_[recno - 1] != 0; }
    // Moves at every update() that found rows other than those kept.
    uint64_t generation() const { return generation_; }
    // The records the last such update() found changed (their values or
    // deleted mark) or added, in record order; none when it read every row
    // anew with nothing to compare them with (the first pass, another file,
    // or the table could not tell).
    const std::optional<std::vector<uint32_t>>& changed() const { return changed_; }
    // The records the updates since generation `since` found changed or
    // added (those of every update in between, the last 64 kept), in
    // record order; none when one of them could not tell, or is no longer
    // kept.  What is built on the values of an older generation is mended
    // from these, however many updates ago it was made.
    std::optional<std::vector<uint32_t>> changedSince(uint64_t since) const;
    // A record as generation `since` kept it: whether it was kept then (not
    // added since), its deleted mark and its values (by field).
    struct Earlier {
        uint32_t recno = 0;
        bool kept = false;
        bool deleted = false;
        std::vector<std::string> values;
    };
    // The same records with what they were at generation `since`, in
    // record order: what is built on the values finds each where it put it.
    // Kept for updates that found a few records changed (64 at most); none
    // when one of them found more (changedSince may still tell).
    std::optional<std::vector<Earlier>> changesSince(uint64_t since) const;
    std::string_view value(size_t field, uint32_t recno) const
    {
        const auto& c = columns_[field];
        return std::string_view(c.bytes).substr(c.ends[recno - 1], c.ends[recno] - c.ends[recno - 1]);
    }

private:
    struct Values {
        std::vector<uint32_t> ends{0};
        std::string bytes;
    };
    // The table file as the values were read.
    struct FileState {
        uint64_t device = 0;
        uint64_t inode = 0;
        RowLog::Stamp stamp;
        int64_t size = 0;
        bool operator==(const FileState&) const = default;
        bool known() const { return device != 0 || inode != 0; }
    };
    static FileState fileState(const Table& t);
    // The log's count, the mark and the file's state, taken before the rows
    // they cover; settled when the file system's clock was past the tick of
    // the file's time (any later write moves it).
    struct Seen {
        uint64_t logNext = 0;
        std::optional<uint32_t> mark;
        FileState file;
        bool settled = false;
    };
    Seen observe(const Table& t);
    // The records among rows (of those kept) read again, their values put
    // in place; those whose values or deleted mark changed.
    std::vector<uint32_t> readAgain(Table& t, const std::vector<uint32_t>& rows,
                                    const std::vector<const FieldDesc*>& fields, std::vector<Earlier>& earlier);
    // After a failed read: the values are read whole at the next update.
    void forget();
    // A new generation, whose update found `changed` (none: could not tell),
    // what those records were before it (in the same order) when it had it.
    void moveGeneration(std::optional<std::vector<uint32_t>> changed, std::vector<Earlier> earlier = {});
    uint64_t updateHere(Table& t);

    QStringList fields_;
    std::optional<uint32_t> mark_;
    FileState file_;
    bool settled_ = false;   // file_ was taken past its time's tick
    std::unique_ptr<RowLog::Reader> log_;   // the rows this machine's lanes rewrote
    uint64_t logSeen_ = 0;                  // the log's entries the values take in
    bool logKnown_ = false;
    uint32_t count_ = 0;
    std::vector<uint8_t> deleted_;
    std::vector<Values> columns_;
    uint64_t generation_ = 0;
    std::optional<std::vector<uint32_t>> changed_;
    // The changed records of the last generations, oldest first, and what
    // they were before (when few).
    struct Update {
        uint64_t generation = 0;
        std::optional<std::vector<uint32_t>> changed;
        std::optional<std::vector<Earlier>> earlier;
    };
    std::deque<Update> history_;
    // The pass aside: waited for by the first call after it that reads the
    // values.
public:
    struct Aside;

private:
    mutable std::shared_ptr<Aside> aside_;
    std::atomic<bool> abandon_{false};   // set by the destructor: the pass stops
};

} // namespace brindle::data
