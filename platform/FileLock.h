#pragma once
// An exclusive lock on a lock file, held while the object lives: the way
// lanes take turns at a piece of work that spans several files (a bank
// deposit, a settings file being rewritten).
//
//   FileLock lock(QDir(dataFolder).filePath("BankDeposit.lock"), 5000);
//   if (!lock.held()) ...   // another lane holds it beyond the wait
//
// The lock is an open file description lock on the whole file (the kind the
// table files use, which the kernel hands to the file server on a network
// share), so two objects of one program exclude each other as two lanes
// do, and a flock() of the file as well, the lock the builds before took
// (a settings file rewritten by lanes of both builds while a shop upgrades
// lane by lane).  The file is created when missing (openShared) and never removed.  A
// lane that dies drops its lock with its files.
#include <QString>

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
