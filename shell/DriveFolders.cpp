#include "shell/DriveFolders.h"

#include "platform/Paths.h"
#include "shell/SystemSave.h"

#include <QDir>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace brindle::shell {

namespace {

QString withBackslash(QString text)
{
    if (!text.endsWith(QLatin1Char('\\')))
        text += QLatin1Char('\\');
    return text;
}

bool isDriveText(const QString& text)
{
    return text.size() >= 2 && text[1] == QLatin1Char(':') && text[0].unicode() < 128 && text[0].isLetter();
}

} // namespace

QStringList DriveFolders::drives() const
{
    QStringList out;
    for (char c = 'a'; c <= 'z'; ++c) {
        const QString root = platform::Paths::findFile(paths_.programDir(), QStringLiteral("drives/") + QLatin1Char(c));
        if (QFileInfo(root).isDir())
            out << QString(QLatin1Char(c)).toUpper();
    }
    return out;
}

QString DriveFolders::driveRootText(const QString& letter)
{
    return letter.left(1).toUpper() + QStringLiteral(":\\");
}

QString DriveFolders::realFolder(const QString& windowsPath) const
{
    if (!isDriveText(windowsPath))
        return {};
    return paths_.mapWindowsPath(windowsPath);
}

QStringList DriveFolders::subfolders(const QString& windowsFolder) const
{
    const QString real = realFolder(windowsFolder);
    if (real.isEmpty())
        return {};
    return QDir(real).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QString DriveFolders::parentText(const QString& windowsFolder)
{
    QString t = windowsFolder;
    while (t.endsWith(QLatin1Char('\\')))
        t.chop(1);
    const int cut = t.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        return withBackslash(t);
    return withBackslash(t.left(cut));
}

QString DriveFolders::childText(const QString& windowsFolder, const QString& name)
{
    return withBackslash(withBackslash(windowsFolder) + name);
}

bool DriveFolders::isProgramFolder(const QString& realFolder) const
{
    return sameFolder(realFolder, paths_.programDir());
}

qint64 DriveFolders::fileSystemSize(const QString& realFolder)
{
    struct statvfs s {};
    if (realFolder.isEmpty() || ::statvfs(QFile::encodeName(realFolder).constData(), &s) != 0)
        return -1;
    return qint64(s.f_blocks) * qint64(s.f_frsize);
}

FolderChoice FolderChoice::choose(const DriveFolders& drives, const QString& windowsFolder, bool rootAllowed)
{
    FolderChoice c;
    if (!isDriveText(windowsFolder))
        return c;
    c.folderText = withBackslash(windowsFolder);
    c.drive = windowsFolder.left(1).toUpper();
    c.isRoot = c.folderText.size() <= 3;
    c.realFolder = drives.realFolder(c.folderText);
    if (!QFileInfo(c.realFolder).isDir())
        return c;
    c.driveSize = DriveFolders::fileSystemSize(c.realFolder);
    // The program folder holds this lane's own settings table, which a save
    // would overwrite and a restore would take for the shop's.
    c.bCanCont = c.driveSize >= 0 && (rootAllowed || !c.isRoot) && !drives.isProgramFolder(c.realFolder);
    return c;
}

} // namespace brindle::shell
