#pragma once
// File access and byte-range locks for the table files.
//
// Locks are Linux open file description locks (F_OFD_SETLK): they belong to
// the open file, not the process, so closing another descriptor of the same
// file elsewhere in the program does not drop them, and two tables open on
// the same file in one process exclude each other as two processes do.  The
// kernel hands them to the file server on network file systems.
//
// The byte offsets are those FoxPro-compatible programs lock in a table with
// a structural index, so their lanes and ours respect each other:
//   0x7FFFFFFE            header lock: taken to append a record or rewrite
//                         the header (record count, auto-increment counters)
//   0x7FFFFFFE - recno    lock of record recno (1-based), counting down
//   0x77FFFFFF..0x7FFFFFFD whole-file lock (all record locks at once)
//   memo file byte 0      memo lock: taken to allocate memo blocks
//   index file 0x7FFFFFFE index lock (taken by the index code)
// and bytes of our own, beyond all of these:
//   0x7FFFFFFF            open lock: every shared opener holds it shared,
//                         an exclusive opener holds it exclusively
//   0x80000000 + recno    write lock of record recno: held exclusively only
//                         while the record's bytes are being written (the
//                         writer holds the record lock as well); a reader
//                         that finds the record lock taken (a lane editing
//                         the row) holds it shared while it reads
//   0x100000000 + byte    turn byte of the lock that starts at byte
//   0x200000000           mark lock: on a file system other machines share,
//                         held exclusively to raise the change mark or the
//                         memo-end note in the file, shared to read them
//   0x200000001           vouch lock: held shared while the table is open
//                         by a lane whose look found no row naming a memo
//                         value past the end of the memo file
//
// Waiting for a lock (lockWithin) is the lanes' one fair, bounded wait
// (platform/FileLock.h): a lane waits its turn, and a lock nobody holds is
// had within the wait whatever a stopped waiter does.
#include "platform/FileLock.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace brindle::data::dbf {

constexpr off_t kOpenLockOffset = 0x7FFFFFFF;
constexpr off_t kHeaderLockOffset = 0x7FFFFFFE;
constexpr off_t kFileLockStart = 0x7FFFFFFE - 0x07FFFFFF;
constexpr off_t kFileLockLength = 0x07FFFFFF;
constexpr off_t kMemoLockOffset = 0;
inline off_t recordLockOffset(uint32_t recno) { return kHeaderLockOffset - off_t(recno); }
constexpr off_t kWriteLockBase = 0x80000000;
constexpr off_t kMarkLockOffset = 0x200000000;
constexpr off_t kMemoVouchOffset = 0x200000001;
inline off_t writeLockOffset(uint32_t recno) { return kWriteLockBase + off_t(recno); }
using platform::kTurnBase;
using platform::LockKind;
using platform::lockWaitSignal;
using platform::lockWithin;
using platform::tryLock;
using platform::turnOffset;
using platform::unlock;

// Reads up to length bytes at offset; returns the bytes read (short at end
// of file).  Throws DataError naming path on an I/O error.
size_t readAt(int fd, void* buffer, size_t length, off_t offset, const std::string& path);
// Writes all bytes at offset or throws DataError naming path.
void writeAt(int fd, const void* buffer, size_t length, off_t offset, const std::string& path);
uint64_t fileSize(int fd, const std::string& path);

// Holds one lock until destroyed.
class LockGuard {
public:
    LockGuard() = default;
    LockGuard(int fd, off_t start, off_t length) : fd_(fd), start_(start), length_(length) {}
    LockGuard(LockGuard&& o) noexcept : fd_(o.fd_), start_(o.start_), length_(o.length_) { o.fd_ = -1; }
    LockGuard& operator=(LockGuard&& o) noexcept;
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    ~LockGuard() { release(); }
    void release();
    bool held() const { return fd_ >= 0; }
    off_t start() const { return start_; }
    off_t length() const { return length_; }

private:
    int fd_ = -1;
    off_t start_ = 0;
    off_t length_ = 0;
};

} // namespace brindle::data::dbf
