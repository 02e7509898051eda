#pragma once
// The two folders the program works in.
//
// Program folder (the lane's own folder, which stands for the fixed folder
// C:\VRD and the executable's folder of the Windows program): holds the
// lane's INI files (YWQCash.ini, YWQRpts.ini, POSScale.ini), the lane-local
// settings table and brindle.ini.  Chosen by, first to last:
//   the command-line option --program-dir DIR (or --program-dir=DIR),
//   the environment variable BRINDLE_PROGRAM_DIR,
//   ~/.config/brindle.
//
// Data folder (the folder behind the database alias YWQ, shared by every
// lane): the key Path of section [YWQ] in brindle.ini in the program folder,
// a relative path being taken from the program folder and a leading "~/"
// from the home folder; without it ~/.local/share/brindle/data.
//
// File names are matched without regard to letter case, as on Windows:
// findFile() returns the name as it exists on disk.
//
// Windows paths stored in tables and INI files are mapped by one rule,
// mapWindowsPath():
//   X:\a\b  ->  <root of drive X>/a/b
// where the root of C:\VRD\Database (the installation's data folder) is
// the data folder, the root of the rest of C:\VRD is the program folder, and the root of every
// other drive letter X (and of the rest of drive C) is the folder
// "drives/x" (the letter in lower case) inside the program folder.  A path
// starting with a single backslash is on drive C.  Either slash separates
// parts, each part is matched without regard to letter case against what
// exists, and "." and ".." are resolved.  Any other path (a relative one, or
// an absolute Linux path) only has its backslashes turned into slashes.
#include <QString>
#include <QStringList>

namespace brindle::platform {

class Paths {
public:
    Paths(QString programDir, QString dataDir);

    // The real folders, resolved as described above.
    static Paths resolve(const QStringList& arguments);

    const QString& programDir() const { return programDir_; }
    const QString& dataDir() const { return dataDir_; }

    // findFile() in the program folder and in the data folder.
    QString programFile(const QString& name) const { return findFile(programDir_, name); }
    QString dataFile(const QString& name) const { return findFile(dataDir_, name); }

    // The path of name (which may hold several parts separated by "/") in
    // folder, each part spelled as on disk when a part differing only in
    // letter case exists; parts that do not exist are kept as given, so the
    // result is also the path to create.
    static QString findFile(const QString& folder, const QString& name);
    // The entry of folder whose name equals name without regard to letter
    // case, the first in name order where several do (only plain files, or
    // links to them, when filesOnly); a null string when none does.  One
    // pass over the folder's names.
    static QString entryInAnyCase(const QString& folder, const QString& name, bool filesOnly = false);

    QString mapWindowsPath(const QString& path) const;

private:
    QString programDir_;
    QString dataDir_;
};

// The process-wide folders: the real ones unless a test has set others.
// setPaths(nullptr) returns to the real ones.
Paths& paths();
void setPaths(Paths* replacement);

} // namespace brindle::platform
