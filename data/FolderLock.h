#pragma once
// A lock on a whole data folder, for work that spans tables.  The table
// locks keep one row or one table whole; work made of several writes to
// several tables (a paid sale: float row, payment row, header, flush) holds
// this lock shared from its first write to its last, and a copy of the
// whole folder (the system save, the restore) holds it exclusively, so a
// copy never sees such work half done:
//
//   data::FolderLock storing(dataDir, data::FolderLock::Mode::Shared, data::FolderLock::kLaneWaitMs);
//   ... the sale's writes ...        // released when storing goes
//
// Any number of lanes hold it shared at once.  The lock is a byte of the
// file Brindle.lck in the data folder, made by the first lane that needs it;
// the file holds nothing and no copy takes it.  Like the table locks it is
// an open file description lock, so it goes with the process that held it,
// and a lane waits for it in turn (platform/FileLock.h).
#include <QString>

namespace brindle::data {

class FolderLock {
public:
    enum class Mode { Shared, Exclusive };
    static inline const QString kFileName = QStringLiteral("Brindle.lck");
    // How long a lane's work waits for a save or restore, as long as it
    // waits for a table's lock.
    static constexpr int kLaneWaitMs = 5000;

    FolderLock() = default;
    // Takes the lock, waiting up to waitMs for the holders of the other
    // kind; DataError naming the folder when it cannot.
    FolderLock(const QString& dataDir, Mode mode, int waitMs);
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // As the constructor, but the reason comes back (empty when held).
    QString acquire(const QString& dataDir, Mode mode, int waitMs);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace brindle::data
