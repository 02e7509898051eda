/*
 * Maps the docket layout file to an OrderLayoutFile and back, and supplies the size lists the
 * layout dialog offers. Reading and writing name the same sections and keys separately, so a
 * renamed key must change in both functions.
 */
#include "documents/OrderLayout.h"

#include "documents/ReceiptLook.h"
#include "platform/IniFile.h"

namespace brindle::documents {

namespace {

const QString kStyle = QStringLiteral("style");

// Both ends are included: evenSizes(14, 28) gives 14, 16 and so on to 28, eight entries. The
// numbers are even only because each caller starts from an even one.
QStringList evenSizes(int from, int to)
{
    QStringList sizes;
    for (int size = from; size <= to; size += 2)
        sizes << QString::number(size);
    return sizes;
}

}  // namespace

OrderLayoutFile readOrderLayout(const QString& dataDir)
{
    const platform::IniFile ini(layoutFilePath(dataDir, kOrderLayoutFile));
    OrderLayoutFile layout;
    layout.headingSize = ini.readInteger(QStringLiteral("ORDER"), QStringLiteral("size"), 0);
    layout.headingStyle = ini.readString(QStringLiteral("ORDSTYLE"), kStyle);
    layout.lineSize = ini.readInteger(QStringLiteral("DESCSIZE"), kStyle, 0);
    layout.lineStyle = ini.readString(QStringLiteral("DESCSTYLE"), kStyle);
    layout.orderIdSize = ini.readInteger(QStringLiteral("ORDNOSIZE"), kStyle, 0);
    layout.orderIdStyle = ini.readString(QStringLiteral("ORDNOSTYLE"), kStyle);
    // Kept as stored, so a missing key stays apart from "No" until the file is saved.
    layout.groupOn = ini.readString(QStringLiteral("GROUP"), QStringLiteral("On"));
    return layout;
}

bool saveOrderLayout(const QString& dataDir, const OrderLayoutFile& layout, QString* error)
{
    return writeIniKeys(layoutFilePath(dataDir, kOrderLayoutFile), [&layout](platform::IniFile& ini) {
        // The writes are chained, so the first one that fails skips the rest and reports failure
        // to writeIniKeys. The switch is written in normal form: a stored "yes" or an empty text
        // does not equal "Yes" and is saved as "No".
        return ini.writeInteger(QStringLiteral("ORDER"), QStringLiteral("size"), layout.headingSize) &&
               ini.writeString(QStringLiteral("ORDSTYLE"), kStyle, layout.headingStyle) &&
               ini.writeString(QStringLiteral("DESCSTYLE"), kStyle, layout.lineStyle) &&
               ini.writeInteger(QStringLiteral("DESCSIZE"), kStyle, layout.lineSize) &&
               ini.writeInteger(QStringLiteral("ORDNOSIZE"), kStyle, layout.orderIdSize) &&
               ini.writeString(QStringLiteral("ORDNOSTYLE"), kStyle, layout.orderIdStyle) &&
               ini.writeString(QStringLiteral("GROUP"), QStringLiteral("On"),
                               layout.splitsByStockLine() ? QStringLiteral("Yes") : QStringLiteral("No"));
    }, error);
}

QStringList headingSizes()
{
    return evenSizes(14, 28);
}

QStringList orderIdSizes()
{
    return evenSizes(14, 50);
}

QStringList lineSizes()
{
    return evenSizes(16, 100);
}

}  // namespace brindle::documents
