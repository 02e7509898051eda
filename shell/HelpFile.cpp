#include "shell/HelpFile.h"

#include "platform/DesktopOpen.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace brindle::shell {

QString helpFileMissingMessage(const QString& programDir)
{
    return QStringLiteral("The help file %1 was not found in the program folder %2.")
        .arg(kHelpFileName, QDir::toNativeSeparators(programDir));
}

QString helpFileNotOpenedMessage(const QString& path)
{
    return QStringLiteral("The help file %1 could not be opened: the desktop has no program that shows it.")
        .arg(QDir::toNativeSeparators(path));
}

void showHelpFile()
{
    const platform::Paths& paths = platform::paths();
    const QString path = paths.programFile(kHelpFileName);
    if (!QFileInfo(path).isFile()) {
        platform::dialogs().information(helpFileMissingMessage(paths.programDir()));
        return;
    }
    if (!platform::openWithDesktop(path))
        platform::dialogs().warning(helpFileNotOpenedMessage(path));
}

} // namespace brindle::shell
