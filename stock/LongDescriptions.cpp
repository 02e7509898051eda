/*
 * Reads and writes item descriptions in an ini file, either as numbered lines or as one older
 * line. Both readers first follow StockCode from the item's section to the section holding the
 * text, then let iLine choose the form. The screen calls readLongDescEntry, splits its box text
 * with longDescBoxLines and passes both to saveLongDescription, which writes to the section found
 * by the read.
 */
#include "stock/LongDescriptions.h"

#include "platform/IniFile.h"

#include <QDir>

namespace brindle::stock {

namespace {

const QString kCoyKey = QStringLiteral("Coy");
const QString kStockCodeKey = QStringLiteral("StockCode");
const QString kLineCountKey = QStringLiteral("iLine");
const QString kOlderKey = QStringLiteral("Desc");

QString numberedKey(int i)
{
    return QStringLiteral("Desc%1").arg(i);
}

platform::IniFile longDescFile(const QString& dataFolder)
{
    return platform::IniFile(QDir(dataFolder).filePath(kLongDescFile));
}

} // namespace

QStringList longDescription(const QString& dataFolder, const QString& matCode, int maxLines)
{
    QStringList lines;
    // Filled up front so that the early returns also give maxLines entries.
    for (int i = 0; i < maxLines; ++i)
        lines << QString();
    const QString code = matCode.trimmed();
    if (code.isEmpty() || maxLines <= 0)
        return lines;
    const platform::IniFile ini = longDescFile(dataFolder);
    // With StockCode=XY under [AB], the text of AB is read from [XY]; without that key, from [AB]
    // itself.
    const QString section = ini.readString(code, kStockCodeKey, code);
    const int count = ini.readInteger(section, kLineCountKey, 0);
    // The count only selects the form; it does not limit how many lines are read below.
    if (count == 0) {
        lines[0] = ini.readString(section, kOlderKey);
        return lines;
    }
    for (int i = 0; i < maxLines; ++i)
        lines[i] = ini.readString(section, numberedKey(i + 1));
    return lines;
}

LongDescEntry readLongDescEntry(const QString& dataFolder, int coyCode, const QString& matCode)
{
    const platform::IniFile ini = longDescFile(dataFolder);
    LongDescEntry e;
    e.coy = ini.readInteger(matCode, kCoyKey, coyCode);
    e.stockCode = ini.readString(matCode, kStockCodeKey, matCode);
    if (ini.readInteger(e.stockCode, kLineCountKey, 0) != 0) {
        for (int i = 1; i <= kLongDescLines; ++i) {
            const QString line = ini.readString(e.stockCode, numberedKey(i));
            // Blank lines are dropped here, so "One", "", "Three" opens as two lines, whereas
            // longDescription keeps the gap.
            if (!line.isEmpty())
                e.lines << line;
        }
    } else {
        const QString older = ini.readString(e.stockCode, kOlderKey);
        if (!older.isEmpty())
            e.lines << older;
    }
    return e;
}

QStringList longDescBoxLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and "", and the last is no line. Only one is removed, so
    // "a\n\n" still counts two.
    if (lines.back().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

bool saveLongDescription(const QString& dataFolder, const LongDescEntry& entry, const QStringList& boxLines)
{
    const QString& section = entry.stockCode;
    bool anyText = false;
    for (const QString& l : boxLines)
        anyText = anyText || !l.trimmed().isEmpty();
    platform::IniFile ini = longDescFile(dataFolder);
    return ini.update([&](platform::IniFile::Edit& e) {
        e.removeKey(section, kOlderKey);
        // Coy and StockCode stay in the section, so a StockCode reference survives an emptied
        // description.
        if (!anyText) {
            e.removeKey(section, kLineCountKey);
            for (int i = 1; i <= kLongDescLines; ++i)
                e.removeKey(section, numberedKey(i));
            return;
        }
        e.writeInteger(section, kCoyKey, entry.coy);
        e.writeString(section, kStockCodeKey, entry.stockCode);
        // This is the full box count: 12 lines store 12 here, but only Desc1 to Desc10 are
        // written.
        e.writeInteger(section, kLineCountKey, int(boxLines.size()));
        for (int i = 1; i <= kLongDescLines; ++i) {
            const QString line = i <= boxLines.size() ? boxLines[i - 1] : QString();
            if (i == 1 || !line.isEmpty())
                e.writeString(section, numberedKey(i), line);
            else
                e.removeKey(section, numberedKey(i));
        }
    });
}

bool removeOlderLongDesc(const QString& dataFolder, const QString& section)
{
    platform::IniFile ini = longDescFile(dataFolder);
    return ini.update([&](platform::IniFile::Edit& e) { e.removeKey(section, kOlderKey); });
}

}  // namespace brindle::stock
