/*
 * Reads an item's long description from an ini file into a list padded with empty strings to the
 * requested length.
 */
#include "labels/LongDescriptions.h"

#include "platform/IniFile.h"

#include <QDir>

namespace brindle::labels {

QStringList longDescription(const QString& dataFolder, const QString& matCode, int maxLines)
{
    QStringList lines;
    for (int i = 0; i < maxLines; ++i)
        lines << QString();
    const QString code = matCode.trimmed();
    if (code.isEmpty() || maxLines <= 0)
        return lines;
    const platform::IniFile ini(QDir(dataFolder).filePath(kLongDescFile));
    const QString section = ini.readString(code, QStringLiteral("StockCode"), code);
    // The count only chooses between the numbered keys and the single Desc key. It does not limit
    // the loop: with iLine 2 and maxLines 5, Desc3 to Desc5 are read too.
    const int count = ini.readInteger(section, QStringLiteral("iLine"), 0);
    if (count == 0) {
        lines[0] = ini.readString(section, QStringLiteral("Desc"));
        return lines;
    }
    for (int i = 0; i < maxLines; ++i)
        lines[i] = ini.readString(section, QStringLiteral("Desc%1").arg(i + 1));
    return lines;
}

}  // namespace brindle::labels
