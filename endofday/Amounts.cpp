/*
 * Converts amounts to box text and back, and filters the keys typed into a box. Both directions go
 * through whole cents, and the caller passes the same separator to each.
 */
#include "endofday/Amounts.h"

#include "platform/TypedNumber.h"
#include "pos/Money.h"

#include <QLocale>

namespace brindle::endofday::amounts {

namespace Money = pos::Money;

QChar localeSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

QString textOfCents(qint64 cents, QChar sep)
{
    QString t = Money::textOfCents(cents);
    // The replace relies on the cents text using "." as its decimal point: 1250 gives "12.50",
    // then "12,50".
    if (sep != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), sep);
    return t;
}

QString text(double dollars, QChar sep)
{
    return textOfCents(Money::cents(dollars), sep);
}

double Entry::dollars() const
{
    return Money::dollars(orZero());
}

QLocale localeWith(QChar sep)
{
    const QLocale system;
    if (system.decimalPoint() == QString(sep))
        return system;
    if (sep == QLatin1Char('.'))
        return QLocale::c();
    // Reached when sep is neither the system's separator nor "."; German reads "12,5" as 12.5.
    return QLocale(QLocale::German, QLocale::Germany);
}

Entry read(const QString& text, QChar sep)
{
    if (text.trimmed().isEmpty())
        return {};
    const platform::TypedNumber n = platform::readTypedNumber(text, kAmountRange, localeWith(sep));
    if (!n.ok())
        return {Entry::NotANumber, 0};
    return {Entry::Number, Money::cents(*n.value)};
}

std::optional<QString> keyRefusal(const QString& text, QChar ch, int caret, QChar sep)
{
    if (ch.unicode() > 255)
        return NotANumberPart;
    if (ch == QLatin1Char('\b') || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
        return std::nullopt;
    if (ch == sep)
        return text.contains(sep) ? std::optional(NotANumberPart) : std::nullopt;
    if (ch == QLatin1Char('-')) {
        if (text.contains(ch))
            return NotANumberPart;
        // Judged by the caret alone: with "12" in the box, "-" is taken at caret 0 and refused at
        // caret 2.
        return caret != 0 ? std::optional(MinusAtStart) : std::nullopt;
    }
    return NotANumberPart;
}

} // namespace brindle::endofday::amounts
