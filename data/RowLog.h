#pragma once
// Which rows of a table this machine's lanes rewrote, for readers that keep
// some of a table's values (KeptValues) and would otherwise read every row
// again whenever anything in the file changed: a sale on any lane changes
// its items' stock counts, and the item list must not read 210,000 items at
// every keystroke for that.
//
//   // a reader, keeping values of the table file whose stat is st:
//   RowLog::Reader log(st.st_dev, st.st_ino);   // the log made if none is there
//   uint64_t seen = log.next();                 // taken before the file's state and its rows
//   ...                                          // later: the file's stamps moved from s0 to s1
//   if (auto rows = log.rowsSince(seen, log.next(), s0, s1)) ...   // re-read only these
//   else ...                                     // something else wrote: read every row
//
//   // a writer (Table), around its write of rows first..first+n-1 of fd,
//   // holding the record locks `own` on fd:
//   RowLog::Before b = RowLog::before(fd, own);
//   ...write the rows, raise the change mark...
//   RowLog::written(fd, b, first, n);
//
// Design.  The log is a ring of entries in a shared memory object of this
// machine named for the table file's device and inode; a reader makes it,
// the last reader to leave removes it, and writers add to it only while it
// is there.  A writer looks for a file's ring only when the machine's count
// of rings (a small shared object every reader adds one to once its ring is
// there, and again once it removed one; the count never goes back) moved
// since it last looked (and a count whose name was removed, as a clearing
// of the user's shared memory does, is mapped again by its name), so with
// no reader a write costs one stat of the count here (once a write: the
// note after it goes by the look before), and with one, two stats of the
// file and the move of its time (below) besides.  Each entry names the rows written and the
// file's stamps (modification and change times) just before and just after
// the write.
// A reader takes the rows of the entries since it last looked only when
// they account for every move of the file's stamps: the first entry's
// stamps before are those the reader saw, each entry's stamps before are
// the one before's after, and the last entry's after are the file's now.
// Any other writer (a lane on another machine, another program, an append,
// a header write) leaves a gap in that chain, and the reader reads every
// row.  So do entries lapped by the ring, one still being written, and two
// lanes writing at once.
//
// The file system stamps a write with its clock at the clock's tick, so a
// write by another program later in the tick of a lane's write would leave
// the stamps as the entry has them.  The writer therefore sets the file's
// modification time after its write to the clock then and a nanosecond (two
// where one lands on a whole tenth of a microsecond), a time no write
// stamps (a later write in the tick of the setting stamps the tick, which
// is the setting's change time and differs; one in a later tick moves the
// change time), and the entry's stamps after are those.  Where that time
// cannot be set and read back exactly -- a file system of coarse stamps,
// which cannot hold it, a share (whose client keeps a file's attributes a
// while and stamps by its server's clock), a table file this user does not
// own -- the entry vouches for nothing and readers read every row.
//
// Another program's write between a lane's stat before its write and its
// entry would leave no stamp of its own: the entry would cover it.  A
// program writing a shared table locks the record it writes (or the whole
// table) first, so while a reader keeps a log the writer holds the table's
// record locks from its stat to its entry: the range of the whole-table
// lock (dbf/FileIo.h), shared, so readers' shared locks of rows still come
// and go, but around the record locks this open of the file holds itself
// (a shared lock over them would weaken them, and its release let them go).
// No writer that locks its record writes in between.  The range is tried,
// never waited for: while another lane or program holds a record lock (an
// edit under way) the entry vouches for nothing.  A program that writes a
// row without any lock is beyond what a log can tell.
//
// Nothing here throws: a log that cannot be made or opened is no log, and
// the reader reads every row.
#include "platform/FileSystemKind.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace brindle::data {

class RowLog {
public:
    // A file's modification and change times, nanoseconds since 1970.
    struct Stamp {
        int64_t modifiedNs = 0;
        int64_t changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    // A byte range of the table file's locks.
    struct LockRange {
        off_t start = 0;
        off_t length = 0;
    };
    // The table file's identity and stamps before a write (empty when the
    // file cannot be stat'ed), and the table's record locks held from
    // before the stamps were taken; let go by written() or when destroyed.
    class Before {
    public:
        Before() = default;
        Before(Before&& o) noexcept;
        Before& operator=(Before&& o) noexcept;
        Before(const Before&) = delete;
        Before& operator=(const Before&) = delete;
        ~Before() { release(); }
        void release();

        uint64_t device = 0;
        uint64_t inode = 0;
        Stamp stamp;
        bool known = false;
        bool guarded = false;   // no writer that locks its record can write until release()
        // The kind of file system the file lives on, when the opener took it
        // (it never changes for an open file); asked of the file otherwise.
        std::optional<platform::FileSystemKind> fileSystem;

    private:
        friend class RowLog;
        int fd_ = -1;
        std::vector<LockRange> locked_;
    };
    // Takes the file's stamps, first holding the table's record locks but
    // those of `own` (the record locks this open of fd holds), when a reader
    // keeps a log of the file; with none, nothing (not known: written()
    // then notes nothing, and the write's stamps leave a gap readers see).
    static Before before(int fd, const std::vector<LockRange>& own = {});
    // The same for a file whose device and inode the caller knows (the
    // table's, taken when it opened the file), and maybe the kind of file
    // system it lives on.
    static Before before(int fd, uint64_t device, uint64_t inode, const std::vector<LockRange>& own = {},
                         std::optional<platform::FileSystemKind> fileSystem = std::nullopt);
    // Notes that rows first..first+count-1 of the table file fd were
    // written since `b` was taken, when a reader keeps a log of the file
    // (and then sets the file's modification time to one of its own); the
    // entry vouches for nothing unless b was guarded.  Lets b's locks go.
    static void written(int fd, Before& b, uint32_t first, uint32_t count);
    // The modification time a logged write sets on its file when the clock
    // reads clockNs: later than that, and never a whole tenth of a
    // microsecond, so no file system stamping in such steps or coarser
    // (whole seconds, FAT's two, exFAT's hundredths, NTFS's tenths of a
    // microsecond) can hold it and read it back.
    static int64_t timeSetAfter(int64_t clockNs);

    struct Ring;

    // A reader's hold on the log of one table file.
    class Reader {
    public:
        Reader(uint64_t device, uint64_t inode);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        bool open() const { return ring_ != nullptr; }
        uint64_t device() const { return device_; }
        uint64_t inode() const { return inode_; }
        // The number of entries written so far (0 without a log): the
        // entries after `from` are those written since from was taken.
        uint64_t next() const;
        // The rows the entries after `from` up to `to` name, in record
        // order without repeats, when they account for the file's stamps
        // moving from stampBefore to stampNow; nullopt when they do not (or
        // the ring lost some of them, or one vouches for nothing).
        std::optional<std::vector<uint32_t>> rowsSince(uint64_t from, uint64_t to, Stamp stampBefore,
                                                       Stamp stampNow) const;
        // The stamps the write of entry seq left, when it vouches for
        // them: a file that still has them is written again only with a
        // move of its modification time, whatever the clock's tick.
        std::optional<Stamp> leftBy(uint64_t seq) const;

    private:
        uint64_t device_;
        uint64_t inode_;
        Ring* ring_ = nullptr;
    };
};

} // namespace brindle::data
