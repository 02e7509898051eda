#pragma once
// Finding a table's files in the data folder, and replacing them safely.
//
// File names are matched without regard to letter case.  Structure changes
// write the new table and memo file beside the old ones as "<file>.new",
// then create "<table base>.swap" as the commit mark and rename the new files
// over the old ones, memo file first.  A process that dies after the mark
// leaves a swap that the next opener finishes (rollForward), so the table and
// its memo file always belong together; one that dies before the mark leaves
// only stray .new files, which the next structure change overwrites.
#include <QString>

#include <functional>
#include <string>

namespace brindle::data::dbf {

struct TableFiles {
    std::string dbf;   // existing or to be created
    std::string fpt;   // the memo file beside it (may not exist)
    std::string base;  // dbf without extension
    bool dbfExists = false;
    bool fptExists = false;
};

// The file in folder whose name equals fileName ignoring case; empty when
// none.  A name found by listing the folder is remembered for the process
// and used again while a file of that name is still there.
std::string findFile(const QString& folder, const QString& fileName);
// The table's files; name may carry ".dbf".
TableFiles locateTable(const QString& folder, const QString& name);
// The table name without folder and extension.
QString tableBaseName(const QString& name);

// Finishes a committed swap left by a process that died; returns true when
// one was finished.
bool rollForward(const TableFiles& files);
// Commits files.dbf + ".new" (and files.fpt + ".new" when withMemo) over the
// current files.
void commitSwap(const TableFiles& files, bool withMemo);
void syncFile(const std::string& path);
// fdatasync(fd) of a table, memo or index file, left out when the file
// cannot hold anything the disk lacks: this process synced it before and
// its modification and change times are still those it had then.  Every
// write and truncation, by any process on this machine and through a
// mapping as well, moves both times before it changes the data; to be sure
// a write never lands within the clock's step of the time noted, a file is
// noted only when it had not been modified for some seconds when its sync
// began, and only on file systems of this machine (a network share's times
// come from elsewhere).  Returns fdatasync's result (0 when left out).
int syncChangedData(int fd);
// False when syncChangedData would leave the file out (a look at its times,
// no sync); the path names the file without opening it.
bool mayNeedSync(int fd);
bool mayNeedSync(const std::string& path);
// An index file's data (and its size) on the disk, not its times, synced
// between two lanes' changes: under the index's read lock, waiting up to
// waitMs for a writer to finish.  A change writes its pages and then the
// header that says it is whole; the disk takes the file's pages in file
// order, header first, so a sync running beside a change could take the
// header of the change before it and some of this change's pages (a split
// leaf without its new sibling): a tag short of keys that nothing would
// notice at the next open.  beforeSync is called under that lock before the
// index's sync (the table's rows go to the disk there: no row can be
// appended while the lock is held, so every key the index then holds names
// a row that is on the disk before the key is); when it returns false the
// index is not synced.  afterSync, when given, is called with the file
// (open for writing when this lane may write it) still under that lock once
// the index's sync has completed.
void syncIndexBetweenChanges(const std::string& path, int waitMs, const std::function<bool(int fd)>& beforeSync,
                             const std::function<void(int fd)>& afterSync = {});

} // namespace brindle::data::dbf
