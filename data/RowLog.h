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
//   ...                                          // later: the file's time moved from t0 to t1
//   if (auto rows = log.rowsSince(seen, log.next(), t0, t1)) ...   // re-read only these
//   else ...                                     // something else wrote: read every row
//
//   // a writer (Table), around its write of rows first..first+n-1 of fd:
//   RowLog::Before b = RowLog::before(fd);
//   ...write the rows, raise the change mark...
//   RowLog::written(fd, b, first, n);
//
// Design.  The log is a ring of entries in a shared memory object of this
// machine named for the table file's device and inode; a reader makes it,
// the last reader to leave removes it, and writers add to it only while it
// is there (a write costs two stats of the file and, with no reader, one
// failed open).  Each entry names the rows written and the file's
// modification time just before and just after the write (the change mark
// raised, which can itself move the time).  A reader takes the rows of the
// entries since it last looked only when they account for every move of
// the file's time: the first entry's time before is the time the reader
// saw, each entry's time before is the one before's time after, and the
// last entry's time after is the file's time now.  Any other writer (a lane
// on another machine, another program, an append, a header write) leaves a
// gap in that chain, and the reader reads every row.  So do entries lapped
// by the ring, one still being written, and two lanes writing at once.
// What the file system's clock cannot tell apart stays unseen: a write by
// another program in the same tick of its clock as one of ours, or between
// our stat before a write and the write.
//
// Nothing here throws: a log that cannot be made or opened is no log, and
// the reader reads every row.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace brindle::data {

class RowLog {
public:
    // The table file's identity and time before a write; empty when the
    // file cannot be stat'ed.
    struct Before {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t modifiedNs = 0;
        bool known = false;
    };
    static Before before(int fd);
    // Notes that rows first..first+count-1 of the table file fd were
    // written since `b` was taken, when a reader keeps a log of the file.
    static void written(int fd, const Before& b, uint32_t first, uint32_t count);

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
        // order without repeats, when they account for the file's time
        // moving from timeBefore to timeNow; nullopt when they do not (or
        // the ring lost some of them).
        std::optional<std::vector<uint32_t>> rowsSince(uint64_t from, uint64_t to, int64_t timeBefore,
                                                       int64_t timeNow) const;

    private:
        uint64_t device_;
        uint64_t inode_;
        Ring* ring_ = nullptr;
    };
};

} // namespace brindle::data
