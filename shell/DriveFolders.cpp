#include "shell/DriveFolders.h"

#include "platform/Paths.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace brindle::shell {

QStringList availableDrives(const platform::Paths& paths)
{
    QStringList drives;
    for (char c = 'A'; c <= 'Z'; ++c) {
        const QString letter(QLatin1Char{c});
        if (QFileInfo(paths.mapWindowsPath(letter + QStringLiteral(":\\"))).isDir())
            drives << letter;
    }
    return drives;
}

QString driveFolder(const platform::Paths& paths, const QString& location)
{
    static const QRegularExpression bareLetter(QStringLiteral("^([A-Za-z]):?$"));
    const QString text = location.trimmed();
    const QRegularExpressionMatch m = bareLetter.match(text);
    if (m.hasMatch())
        return paths.mapWindowsPath(m.captured(1).toUpper() + QStringLiteral(":\\"));
    return paths.mapWindowsPath(text);
}

} // namespace brindle::shell
