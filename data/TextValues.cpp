#include "data/TextValues.h"

namespace brindle::data {

QString doubleText(double v)
{
    return QString::number(v, 'g', 15);
}

QDate dateFromText(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return QDate();
}

bool boolFromText(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    return t == QLatin1String("T") || t == QLatin1String("Y") || t == QLatin1String("TRUE")
        || t == QLatin1String("YES") || t == QLatin1String("1") || t == QLatin1String(".T.");
}

} // namespace brindle::data
