#include "platform/SerialPorts.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace brindle::platform {

QStringList serialPorts(const QString& devFolder)
{
    QStringList ports;
    const QDir dev(devFolder);
    // /dev holds hundreds of entries: read it once for all three groups.
    const QStringList entries = dev.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const char* group : {"ttyS", "ttyUSB", "ttyACM"}) {
        const QRegularExpression name(QStringLiteral("^%1[0-9]+$").arg(QLatin1String(group)));
        QStringList found;
        for (const QString& entry : entries)
            if (name.match(entry).hasMatch())
                found << entry;
        const qsizetype prefix = qsizetype(qstrlen(group));
        std::sort(found.begin(), found.end(), [&](const QString& a, const QString& b) {
            return a.mid(prefix).toULongLong() < b.mid(prefix).toULongLong();
        });
        for (const QString& entry : found)
            ports << dev.filePath(entry);
    }
    return ports;
}

QString serialDeviceFor(const QString& stored)
{
    static const QRegularExpression com(QStringLiteral("^(?:\\\\\\\\\\.\\\\)?COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(stored.trimmed());
    if (!m.hasMatch())
        return stored;
    return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
}

} // namespace brindle::platform
