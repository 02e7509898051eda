#pragma once
// The drives and folders the system save and the restore offer, by the
// program's drive rule (platform/Paths.h): drive X is the folder "drives/x"
// in the program folder (a shop links it to where its memory stick or
// backup disk is mounted), so a drive is offered when that folder exists.
// Folders are shown and remembered as Windows paths ("E:\Backup\") and
// copied to and from the real folder they map to.
//
// The rules of a folder choice (FolderChoice) are those of both screens: a
// folder counts only when its drive answers (its size can be read), is not
// the lane's program folder and, for a save, lies below the drive's root.
#include <QString>
#include <QStringList>

namespace brindle::platform {
class Paths;
}

namespace brindle::shell {

class DriveFolders {
public:
    explicit DriveFolders(const platform::Paths& paths) : paths_(paths) {}

    // The letters (upper case) whose folder exists, in order.
    QStringList drives() const;
    // The Windows path "X:\" of a drive's root.
    static QString driveRootText(const QString& letter);
    // The real folder of a Windows path; empty when it is not on a lettered
    // drive.
    QString realFolder(const QString& windowsPath) const;
    // The subfolders of a Windows folder, by name, sorted.
    QStringList subfolders(const QString& windowsFolder) const;
    // The Windows path of a folder's parent ("E:\" for "E:\Backup\"); the
    // root stays the root.
    static QString parentText(const QString& windowsFolder);
    // "E:\Backup" + "2024" -> "E:\Backup\2024\".
    static QString childText(const QString& windowsFolder, const QString& name);

    // The lane's program folder ("C:\VRD" maps there): never a save's
    // destination nor a restore's source.
    bool isProgramFolder(const QString& realFolder) const;

    // The total size of the file system holding the real folder, in bytes
    // (statvfs); -1 when it does not answer.
    static qint64 fileSystemSize(const QString& realFolder);

private:
    const platform::Paths& paths_;
};

// The outcome of choosing a folder in the save or restore screen.
struct FolderChoice {
    QString folderText;   // "E:\Backup\" (with the closing backslash)
    QString drive;        // "E"
    QString realFolder;   // the folder it maps to
    qint64 driveSize = -1;
    bool bCanCont = false;
    bool isRoot = false;  // the drive's root itself

    // A choice of windowsFolder; rootAllowed for the restore.
    static FolderChoice choose(const DriveFolders& drives, const QString& windowsFolder, bool rootAllowed);
};

} // namespace brindle::shell
