/*
 * Reshapes amounts between whole cents, dollar text and padded digit fields by plain integer and
 * string work, with no floating point involved.
 */
#include "payment/AmountText.h"

namespace brindle::payment {

QString stripDecimalPoint(const QString& text)
{
    QString t = text;
    const int point = t.indexOf(QLatin1Char('.'));
    if (point < 0)
        t += QStringLiteral(".00");
    else if (t.size() - point - 1 == 1)
        t += QLatin1Char('0');
    // Searched again because the point may only just have been added: "12" became "12.00", so p is
    // 2.
    const int p = t.indexOf(QLatin1Char('.'));
    return t.left(p) + t.mid(p + 1);
}

QString leftPad(const QString& text, QChar pad, int length)
{
    if (text.size() >= length)
        return text;
    return QString(length - text.size(), pad) + text;
}

std::optional<QString> centsField(qint64 cents, int width)
{
    if (cents < 0)
        return std::nullopt;
    const QString digits = QString::number(cents);
    if (digits.size() > width)
        return std::nullopt;
    return leftPad(digits, QLatin1Char('0'), width);
}

QByteArray paddedCents(qint64 cents, int width)
{
    // The sign is dropped before padding; otherwise the zeros would land in front of a minus.
    return leftPad(QString::number(cents < 0 ? -cents : cents), QLatin1Char('0'), width).toLatin1();
}

QString centsDigits(qint64 cents)
{
    return stripDecimalPoint(dollarsOfCents(cents < 0 ? -cents : cents));
}

QString dollarsOfCents(qint64 cents)
{
    // The sign is written separately because -5 / 100 is 0 and would lose it.
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace brindle::payment
