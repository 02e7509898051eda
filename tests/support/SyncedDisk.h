#pragma once
// A disk that keeps only what was synced, for tests of what a power cut
// leaves behind.  While a SyncedDisk watches a folder, every fsync or
// fdatasync of a file in it (by any thread of the test program) copies the
// file as it stands then into the disk's image; cutTo() writes the image out
// as a new folder: the folder as a power cut would leave it on a file system
// that writes a file only when it is synced (ext4 mounted with commit=600).
//
//   SyncedDisk disk(folder);        // what folder holds now is on the disk
//   ...                             // lanes write; some of them flush
//   disk.cutTo(copy);               // copy: folder as the disk kept it
//
// A file is kept whole as it was at its last sync (a real disk may keep
// less of a file written since, never more).  Files made after the watch
// began and never synced are not in the image.  One disk watches at a time.
// The test program's fsync and fdatasync are this file's while it is linked
// in (they still sync, through the system call).
#include <QByteArray>
#include <QString>

#include <map>

namespace brindle::testing {

class SyncedDisk {
public:
    explicit SyncedDisk(const QString& folder);
    ~SyncedDisk();
    SyncedDisk(const SyncedDisk&) = delete;
    SyncedDisk& operator=(const SyncedDisk&) = delete;

    // Writes the image into the folder to (made; it must not exist).
    void cutTo(const QString& to) const;
    // How many syncs of the named file (as in the folder) were seen.
    int syncsOf(const QString& fileName) const;

    // Called by the program's fsync and fdatasync.
    void noteSync(int fd);

private:
    QString folder_;
    std::map<QString, QByteArray> image_;
    std::map<QString, int> syncs_;
};

} // namespace brindle::testing
