#pragma once
// The automatic backup that the separate backup program (VRDBackup.exe,
// app/BackupMain.cpp) runs beside the lanes: once a day, from the settings'
// start time on, the whole shop is saved with the system save's copy
// (SystemSave.h) into a dated folder of the settings' backup folder.
//
//   AutoBackup backup(paths);
//   backup.tick(appClock().now());   // every minute: saves when due
//
// Settings (the data folder's first WZGlobal.dbf row, read at every tick so
// a change on the settings form counts at once):
//   BUAUTO   1 = automatic backup on; otherwise nothing is saved;
//   BUDRIVE  the backup folder, a Windows path mapped by the drive rule
//            ("E:\Backups" is drives/e/Backups in the program folder) or a
//            folder of this machine;
//   BUTIME   the start time, "HH:MM:SS".
// The copy of day D goes to "<backup folder>/Brindle-YYYY-MM-DD"; it is due
// once the day's start time has passed and the day has no copy yet.  A save
// that cannot be made (a lane is writing, the backup disk is missing) is
// tried again at the next tick.  A new copy of a day that already has one
// (saveNow) replaces it only once complete: the earlier copy is moved aside
// to "<dated folder>.old", the new one renamed into place and only then the
// earlier one removed; should the rename fail, the earlier copy takes its
// name back.  Of the dated folders the newest
// kKeptCopies are kept and older ones removed after a successful save.
// Whatever the save removes in the backup folder (an old copy, a working or
// an aside folder) is removed as an entry of that folder: a link there goes
// as a link, and nothing it points at is touched.
//
// Every save, failure and removal is appended to the log "VRDBackup.log" in
// the program folder, one dated line each.
#include <QDateTime>
#include <QString>

namespace brindle::platform {
class Paths;
}

namespace brindle::shell {

inline const QString kBackupLogFile = QStringLiteral("VRDBackup.log");
inline const QString kBackupFolderPrefix = QStringLiteral("Brindle-");
inline constexpr int kKeptCopies = 7;

class AutoBackup {
public:
    explicit AutoBackup(const platform::Paths& paths) : paths_(paths) {}
    virtual ~AutoBackup() = default;

    enum class Outcome {
        Off,        // automatic backup is not set, or has no folder or valid time
        NotDue,     // before the start time
        DoneToday,  // today's copy exists
        Saved,
        Failed,     // logged; tried again at the next tick
    };

    // Saves when due at now.
    Outcome tick(const QDateTime& now);
    // Saves now, whatever the time, into now's dated folder.
    Outcome saveNow(const QDateTime& now);

    // The last line written to the log.
    const QString& lastLine() const { return lastLine_; }
    // The dated folder of a day in the backup folder.
    static QString datedFolderName(const QDate& day);

protected:
    // Renames a folder; true when done.  Tests stand in a failing one.
    virtual bool renameFolder(const QString& from, const QString& to);

private:
    struct Plan {
        bool on = false;
        QString folder;    // the real backup folder
        QTime start;
    };
    Plan readPlan();
    Outcome save(const Plan& plan, const QDateTime& now);
    // Gives the finished copy in working the dated name finished; the
    // failure, or empty when done.
    QString replaceCopy(const QString& working, const QString& finished);
    void removeOldCopies(const QString& folder, const QDateTime& now);
    void log(const QDateTime& now, const QString& text);

    const platform::Paths& paths_;
    QString lastLine_;
    QString lastFailure_;
};

} // namespace brindle::shell
