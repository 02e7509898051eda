#pragma once
// The whole-shop copy behind the system save, the restore and the automatic
// backup program: one checked, all-or-nothing copy of the shop's files.
//
//   CopyReport r = saveShop(dataDir, "/media/stick/Backup", progress);
//   if (!r.ok())
//       show(r.refusal.isEmpty() ? r.failed.join("\n") : r.refusal);
//
// What is copied (shopTables(), the same list both ways): every catalogued
// table the folder holds, each with its index (.cdx) and memo (.fpt) files,
// and the password key Vuxpword.key, without which no stored password can be
// checked.  Other files of the data folder (pictures, layout and INI files)
// are neither saved nor touched by a restore.
//
// How a copy is made (copyChecked()):
//  1. every file is copied to "<name>.copying" in the destination folder,
//     flushed to disk, read back and compared with what was read from the
//     source (SHA-256); a file that fails is listed with the reason and the
//     others are still tried, so one run lists every failure;
//  2. only when every file copied and checked are the copies renamed into
//     place, each live file first moved aside to "<name>.replaced" so that a
//     failed rename puts back what was there; the moved-aside files are then
//     removed.  An index or memo file at the destination that the source
//     table does not have goes the same way, since it would not match the
//     table copied in.
//     Before the first rename the copy writes a journal, CopyInProgress.json
//     in the destination (in the program's journal frame, data/PlanJournal.h;
//     one of the builds before, plain JSON, is still read), naming every file
//     it replaces; it is removed once
//     the last copy is in place.  A copy stopped while renaming (a power cut,
//     a kill) is finished from its journal: by completeInterruptedRestore()
//     at the next start of a lane for the data folder, and by the next copy
//     into the same folder before it begins.  Finishing puts the remaining
//     copies in place, or, should one of them be gone, puts back every file
//     the copy had replaced, so the folder never keeps tables of two copies
//     or lacks one.
// A copy that failed therefore leaves the destination as it was and removes
// its ".copying" files.  Names are matched without regard to letter case;
// a file already at the destination keeps its spelling.
//
// Consistency with the other lanes (TableLocks, data/FolderLock.h):
//  - a save holds the data folder's lock exclusively, so it waits for a sale
//    that a lane is storing (a sale is several writes to several tables,
//    made under that lock held shared) and no sale starts to be stored
//    while it copies.  It also holds, for every table it copies, the lock
//    on all its records and its header (the locks a lane takes to change or
//    add a row), so no lane writes while the copy is made.  A lane in the
//    middle of a sale or a change makes the save wait a moment and then
//    refuse; lanes that write during the save wait for it (and give up with
//    their own message when the save takes longer than their lock wait);
//  - a restore holds the data folder's lock exclusively as well, and opens
//    every live table it replaces exclusively (the lock a shared open
//    takes), so it refuses while another lane has the table open, as
//    packing and re-indexing do, and no lane can open the table until the
//    new files are in place.
//
// Paths are full file system paths of any length.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace brindle::shell {

// One table of the shop as found in a folder.
struct ShopTable {
    QString table;       // the catalogued file name ("Materials.DBF")
    bool optional = false;
    QStringList files;   // the files present: table first, then index and memo, as spelled on disk
};

// Every catalogued table the folder holds, in catalogue order.
std::vector<ShopTable> shopTables(const QString& folder);

// One file of a copy: sourcePath copied to destName in the destination
// folder, or, with sourcePath empty, destName removed from it.
struct CopyEntry {
    QString sourcePath;
    QString destName;
};

// What a copy did.  A copy that did not copy everything has a refusal (it
// never started) or failed files, and changed nothing.
struct CopyReport {
    QString refusal;         // why the copy did not start; empty when it ran
    QStringList copied;      // files copied and checked, by destination name
    QStringList passedOver;  // "<file>: <why>" for files of the list left out on purpose
    QStringList failed;      // "<file>: <why>" for files that failed
    bool ok() const { return refusal.isEmpty() && failed.isEmpty(); }
};

// Called with the file at work, its number (from 1) and the number of
// files; called again between blocks of a large file, so a window can
// repaint.
using CopyProgress = std::function<void(const QString& file, int fileNo, int fileCount)>;

// The journal of a copy being put in place (see above).
inline const QString kCopyJournalFile = QStringLiteral("CopyInProgress.json");

// Called after each rename of a copy being put in place; the kill tests
// stop the process there.
using AfterRename = std::function<void()>;

// The checked, all-or-nothing copy described above.  destDir must exist.
// A copy into destDir that stopped part way is finished first; when it
// cannot be, the copy is refused.
CopyReport copyChecked(const QString& destDir, const std::vector<CopyEntry>& entries,
                       const CopyProgress& progress = {}, const AfterRename& afterRename = {});

// What finishing a copy that stopped part way did.
struct InterruptedCopy {
    enum class Outcome {
        None,        // no copy had stopped there
        Completed,   // every copy of it is now in place
        Undone,      // a copy was gone: the files it replaced are back
        Failed,      // it could not be finished; the journal stays
    };
    Outcome outcome = Outcome::None;
    QString text;    // what was done, or why it could not be
};

// At the start of a lane: finishes a restore into the data folder that
// stopped part way, holding the folder's lock and every table it replaces
// exclusively (Failed while another lane has one open, or a save or restore
// runs).  Logs what it did.
InterruptedCopy completeInterruptedRestore(const QString& dataDir);

// The entries that make destDir's copy of the tables and the password key
// match sourceDir's: each table's files, and the removal of index or memo
// files the source table lacks.
std::vector<CopyEntry> shopCopyEntries(const QString& sourceDir, const std::vector<ShopTable>& tables,
                                       const QString& destDir);

// Locks on the tables of a folder, held until release() or destruction.
class TableLocks {
public:
    enum class Mode {
        NoWriters,   // no lane may change a row while held (the save)
        Exclusive,   // no lane may have the table open while held (the restore)
    };
    TableLocks();
    ~TableLocks();
    TableLocks(const TableLocks&) = delete;
    TableLocks& operator=(const TableLocks&) = delete;

    // Takes the locks on every table file given (full paths), waiting up to
    // waitMs for a lane's change to finish.  On a refusal releases what it
    // took and returns the reason, naming the table; empty when all are held.
    QString acquire(const QStringList& tableFiles, Mode mode, int waitMs);
    void release();

private:
    struct Held;
    std::vector<std::unique_ptr<Held>> held_;
};

// How long a save waits for a lane's change to finish before it refuses.
inline constexpr int kSaveLockWaitMs = 3000;

// The same folder, after following links ("." and ".." resolved).
bool sameFolder(const QString& a, const QString& b);

// The system save: every shop file of dataDir into destDir (an existing
// folder other than the data folder), holding the tables' locks while it
// copies.  Refused (with nothing written) when the data folder holds no
// table, the destination is missing or is the data folder, or a lane keeps
// a table busy.
CopyReport saveShop(const QString& dataDir, const QString& destDir, const CopyProgress& progress = {},
                    int lockWaitMs = kSaveLockWaitMs);

// What a restore from sourceDir would do.
struct RestorePlan {
    std::vector<ShopTable> tables;   // the tables the source holds
    bool unfinished = false;         // the source is a save that stopped part way
    QStringList missing;             // files the data folder has that the source should but does not
    QStringList passedOver;          // "<file>: <why>" optional tables the source does not hold
    bool hasCompany = false;         // the source holds the company record
    // The source has no password key, and none of its stored passwords is
    // stored as the data folder's table stores it, so nothing shows that
    // the live key made them: the restore sets the live key aside as
    // liveKeySetAsideAs beside the tables instead of leaving it to check
    // passwords it may not have made (Passwords.h: the first logon it
    // checks puts it back; while none does, the administrator recovery
    // applies).  The key is never deleted.
    bool setsAsideLiveKey = false;
    QString liveKeySetAsideAs;
};

// What the restore screen lists for the key set aside.
QString liveKeySetAsideNote(const RestorePlan& plan);
RestorePlan planRestore(const QString& sourceDir, const QString& dataDir);

// The restore: the plan's files from sourceDir into dataDir, every live
// table it replaces opened exclusively while it copies.  Refused when the
// source is the data folder, holds no company record or is a save that
// stopped part way, or when the password key it would put in place cannot
// be read or is damaged.  A password key the source holds without its password
// table is not put in place while the data folder has passwords: the live
// key stays with the passwords it made (listed in passedOver).
CopyReport restoreShop(const QString& sourceDir, const QString& dataDir, const RestorePlan& plan,
                       const CopyProgress& progress = {}, const AfterRename& afterRename = {});

} // namespace brindle::shell
