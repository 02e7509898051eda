#pragma once
// The locks lanes share, and the one way a lane waits for one.
//
// Every lock is a Linux open file description lock (F_OFD_SETLK): it belongs
// to the open file, not the process, so closing another descriptor of the
// same file elsewhere in the program does not drop it, and two opens of one
// file in one process exclude each other as two lanes do.  The kernel hands
// these locks to the file server on a network share.  A lane that dies drops
// its locks with its files.
//
// Two shapes of lock:
//   - a byte range of a file (the table, memo and index locks, the folder
//     lock of a data folder): tryLock, lockWithin, unlock;
//   - a whole lock file (FileLock): an exclusive lock of the whole file
//     together with flock() of it, the lock the builds before took on
//     such files (a settings file rewritten by lanes of both builds while a
//     shop upgrades lane by lane), so a lane of either build keeps the
//     other out.
//
//   FileLock lock(QDir(dataFolder).filePath("BankDeposit.lock"), 5000);
//   if (!lock.held()) ...   // another lane holds it beyond the wait
//
// Waiting for a lock is fair, the same for both shapes.  A lane that cannot
// have a lock at once tries again with short pauses; once it has waited
// 10 ms it queues for the lock's turn, waiting in the kernel (which wakes
// the waiters of a byte one after another, in the order they came), then,
// holding the turn, waits in the kernel for the lock itself and lets the
// turn go once it has it (waiting readers hold the turn shared, waiting
// writers alone).  A write lock is taken only while nobody holds its turn,
// so a lane that waits (a reader behind lanes that keep appending) has the
// lock as soon as the lanes holding it then let go, however many others
// keep asking for it; writers that waited that long take the lock in turns.
// A read lock is taken at once while no writer waits its turn: readers
// share it.  Behind a writer that waits its turn new readers wait too, so
// readers whose holds overlap never keep a writer out; a lane that already
// holds a read lock (through lockWithin, on any open of the file) and asks
// for a second one on another open never waits behind that writer.  The
// tries come first so that lanes taking a lock one after another, each
// holding it briefly, hand it on without a wait in the kernel at every turn.
// A lock nobody holds is had within the wait whatever a waiter does: a lane
// that holds the turn and stops (frozen, suspended, cut off from the share
// while the server keeps its locks) would leave the lock free yet untaken,
// and a waiter that sees it so for 20 ms takes it regardless of the turn.
// For that a waiter holds nothing of the lock itself while it waits: of a
// lock file's two locks (a lane of a build before may hold either alone)
// it waits for one with the other let go, and takes the other only when it
// is free at once.
// Programs that do not know the turns (other FoxPro programs, the builds
// before) still take the locks as before; they only wait and are waited for
// as they always were.  The wait ends at the deadline: a timer of the
// waiting thread interrupts the kernel's wait with lockWaitSignal() every
// few milliseconds (a real-time signal whose handler does nothing, installed
// on the first wait).
//
// Where the turn is: the turn of a byte range starting at byte start is the
// byte turnOffset(start) of the same file, beyond every lock of the tables.
// A whole-file lock covers every byte of its file, so its turn is byte
// turnOffset(0) of a file beside it, the lock file's name with ".turn" (made
// by the first lane that waits, never removed).
//
// One open description of a file per process.  A share whose client keeps
// byte locks per process (NFS, SMB, FUSE) turns them into classic POSIX
// locks: closing any descriptor of a file drops every lock the process
// holds on it, so a report that opens a table and closes it would drop the
// record lock a form of the same lane holds.  So the files whose bytes are
// locked (tables, memo and index files, lock files) are opened by
// openSharedFile: the process opens a file once (found by device and inode,
// by a stat, which opens nothing), and every opener gets a descriptor of its
// own (a dup) of that one description; closeSharedFile lets its locks go
// and keeps the descriptor open until the file's last opener closes.  The
// kernel sees one holder for all of them, so which descriptor holds which
// bytes is kept here, in the process: two openers of one file in one
// process refuse each other (tryLock, lockWithin, lockWholeWithin, heldBy)
// as two lanes do, a lock is let go in the kernel only where no other
// opener still holds it, and a wait for a byte another opener holds waits
// here for it to go.  The bytes and kinds locked in the kernel are those
// each opener asked for, as before.  A forked child shares nothing with its
// parent's openers: what it opens it opens afresh.
#include <QString>

#include <string>

#include <sys/types.h>

struct flock;

namespace brindle::platform {

// Opens path for reading and writing (flags adds O_NOFOLLOW or the like),
// making it when missing with the read and write bits of its folder's mode
// rather than the lane's umask: in a folder the shop's group shares (2770)
// the file is 0660, so a lane of any user who can write the folder can open
// it and take its locks.  The name appears with that mode already (the file
// is made under another name and linked).  A file of this user's that lacks
// those bits gets them.  -1 with errno set when it cannot be opened.
int openShared(const QString& path, int flags = 0);
// The mode openShared gives a new file in folder.
unsigned sharedFileMode(const QString& folder);

enum class LockKind { Read, Write };

// The call every lock and look at a lock goes through (fcntl by default).
// Tests of a share put one here: one that fails (a share that carries no
// byte locks) or one that keeps the locks per process.
using LockCall = int (*)(int fd, int cmd, struct flock* fl);
void setLockCall(LockCall call);
// The call setLockCall set (fcntl when none).
LockCall lockCall();

// Opens path as ::open does (flags: O_RDONLY or O_RDWR, with O_CREAT,
// O_NOFOLLOW and the like; never O_TRUNC) as a descriptor of the process's
// one description of the file, opening the description when the process
// has none open for that access (for writing where the file lets it, also
// for a reader, so that a writer after it shares it; with O_EXCL always
// afresh).  The first opener's descriptor is the description's own.  call,
// when given, is the lock call of this file instead of setLockCall's.  -1
// with errno set on failure.
int openSharedFile(const std::string& path, int flags, unsigned mode = 0666, LockCall call = nullptr);
// openShared's making of a missing file, as a descriptor of the process's
// one description of it.
int openSharedFile(const QString& path, int flags = 0, LockCall call = nullptr);
// Lets go every lock fd holds and closes it; the description stays open
// while another opener of the file in this process has it.  Closes any
// other descriptor as ::close does.
void closeSharedFile(int fd);
// Whether fd is a descriptor openSharedFile gave this process.
bool isSharedFile(int fd);
// Who else holds a lock that stands in the way of fl (as F_OFD_GETLK fills
// it in: l_type F_UNLCK when nobody does): another opener of this process
// first, then the other lanes.  0, or -1 with errno set.
int heldBy(int fd, struct flock* fl);

constexpr off_t kTurnBase = 0x100000000;
inline off_t turnOffset(off_t lockStart) { return kTurnBase + lockStart; }
// The signal that ends a lock wait at its deadline (SIGRTMIN + 7).
int lockWaitSignal();

// Non-blocking attempt at a byte range; false when another holder conflicts
// (errno EAGAIN or EACCES) or the lock call fails (errno says why).
bool tryLock(int fd, LockKind kind, off_t start, off_t length);
// Takes the byte range, waiting in turn up to timeoutMs for it; false when
// it was not had by then (at once when timeoutMs is 0 or less).
bool lockWithin(int fd, LockKind kind, off_t start, off_t length, int timeoutMs);
void unlock(int fd, off_t start, off_t length);

// Takes the exclusive lock of the whole file open as fd, by both locking
// calls, waiting in turn up to timeoutMs (0: one try; below 0: as long as it
// takes); turnPath names the file that keeps its turn (empty: the wait
// keeps no turn).  False when it was not had; nothing is held then.
bool lockWholeWithin(int fd, const QString& turnPath, int timeoutMs);

// An exclusive lock of a lock file, held while the object lives: the way
// lanes take turns at a piece of work that spans several files (a bank
// deposit, a settings file being rewritten).  The file is created when
// missing (openShared) and never removed.
class FileLock {
public:
    // Waits up to waitMs for the lock (0: one try; below 0: as long as it
    // takes).  held() tells whether it was had.
    FileLock(const QString& path, int waitMs);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace brindle::platform
