#include "platform/TypedNumber.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <system_error>
#include <optional>

namespace brindle::platform {

NumberRange NumberRange::above(double lo)
{
    NumberRange r;
    r.min = lo;
    r.lowerOpen = true;
    return r;
}

QString notANumberMessage(const QString& typed)
{
    return QStringLiteral("'%1' is not a valid number.").arg(typed.trimmed());
}

namespace {

QString endText(double v, const QLocale& locale)
{
    return locale.toString(v, 'g', 15);
}

QString rangeMessage(const QString& typed, const NumberRange& r, const QLocale& locale)
{
    const QString t = typed.trimmed();
    const bool hasMin = std::isfinite(r.min);
    const bool hasMax = std::isfinite(r.max);
    if (hasMin && hasMax && !r.lowerOpen)
        return QStringLiteral("'%1' is not between %2 and %3.").arg(t, endText(r.min, locale), endText(r.max, locale));
    if (hasMin && hasMax)
        return QStringLiteral("'%1' is not more than %2 and at most %3.")
            .arg(t, endText(r.min, locale), endText(r.max, locale));
    if (hasMin)
        return r.lowerOpen ? QStringLiteral("'%1' is not more than %2.").arg(t, endText(r.min, locale))
                           : QStringLiteral("'%1' is not %2 or more.").arg(t, endText(r.min, locale));
    return QStringLiteral("'%1' is not %2 or less.").arg(t, endText(r.max, locale));
}

// The text in plain C notation ("-1250.5"), or empty when it is not a
// number as a person writes one.
QString plainDigits(const QString& t, const QLocale& locale)
{
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    QString out;
    out.reserve(t.size());
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+') || t.mid(i, 1) == locale.negativeSign())) {
        if (t[i] != QLatin1Char('+'))
            out += QLatin1Char('-');
        ++i;
    }
    bool seenDecimal = false;
    int digits = 0;
    int groupDigits = -1;  // digits since the last group separator, -1 before any
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            out += c;
            ++digits;
            if (groupDigits >= 0 && !seenDecimal)
                ++groupDigits;
            continue;
        }
        const QString s(c);
        // A point is a decimal separator too, unless the locale groups
        // digits with it ("1.250" is then a thousand two hundred and fifty).
        const bool pointIsGroup = group == QLatin1String(".");
        if (!seenDecimal && (s == decimal || (c == QLatin1Char('.') && !pointIsGroup))) {
            if (groupDigits >= 0 && groupDigits != 3)
                return {};
            seenDecimal = true;
            out += QLatin1Char('.');
            continue;
        }
        if (!seenDecimal && !group.isEmpty() && s == group && digits > 0) {
            if (groupDigits >= 0 && groupDigits != 3)
                return {};
            if (groupDigits < 0 && digits > 3)
                return {};
            groupDigits = 0;
            continue;
        }
        return {};
    }
    if (groupDigits >= 0 && !seenDecimal && groupDigits != 3)
        return {};
    if (digits == 0)
        return {};
    return out;
}

// The text when it is written the plain way, as nearly every box is typed:
// an optional sign, digits, and at most one point with digits after it.
// Then its plain notation is the text itself (a "+" dropped) in every
// locale where a point is a decimal separator, and the locale's separators
// need not be looked at character by character.  Nothing otherwise: the
// full reader decides.
std::optional<QStringView> plainAsTyped(const QString& t, const QLocale& locale)
{
    QStringView v(t);
    qsizetype i = 0;
    if (!v.isEmpty() && v.front() == QLatin1Char('+'))
        v = v.mid(1);
    else if (!v.isEmpty() && v.front() == QLatin1Char('-'))
        i = 1;
    const qsizetype firstDigit = i;
    qsizetype point = -1;
    for (; i < v.size(); ++i) {
        const char16_t c = v[i].unicode();
        if (c >= u'0' && c <= u'9')
            continue;
        if (c != u'.' || point >= 0)
            return std::nullopt;
        point = i;
    }
    if (point == firstDigit || point == v.size() - 1 || firstDigit == v.size())
        return std::nullopt;
    if (point >= 0) {
        // A point is the decimal separator unless the locale groups digits
        // with it (and takes another for decimals).
        thread_local QLocale known = QLocale::c();
        thread_local bool pointIsDecimal = true;
        if (!(locale == known)) {
            pointIsDecimal = locale.decimalPoint() == QLatin1String(".") || locale.groupSeparator() != QLatin1String(".");
            known = locale;
        }
        if (!pointIsDecimal)
            return std::nullopt;
    }
    return v;
}

// The value of a number in plain notation, as the C locale reads it.  A
// short one (no more digits than a double can be too large or too small
// for) is read straight from its characters: both readers round to the
// nearest double, so they give the same bits.
double plainValue(QStringView plain, bool* ok)
{
    constexpr qsizetype kShort = 20;
    if (plain.size() > kShort)
        return QLocale::c().toDouble(plain, ok);
    char text[kShort];
    for (qsizetype i = 0; i < plain.size(); ++i)
        text[i] = char(plain[i].unicode());
    double v = 0;
    const auto [end, error] = std::from_chars(text, text + plain.size(), v);
    *ok = error == std::errc() && end == text + plain.size();
    return *ok ? v : 0;
}

int decimalPlaces(QStringView plain)
{
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    qsizetype end = plain.size();
    while (end > dot + 1 && plain[end - 1] == QLatin1Char('0'))
        --end;
    return int(end - dot - 1);
}

} // namespace

TypedNumber readTypedNumber(const QString& text, const NumberRange& range, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        switch (range.empty) {
        case NumberRange::Empty::Zero:
            break;  // 0, checked against the range below
        case NumberRange::Empty::Absent:
            return {};
        case NumberRange::Empty::Refused:
            return {std::nullopt, QStringLiteral("Please enter a number.")};
        }
    }
    double v = 0;
    if (!t.isEmpty()) {
        bool ok = false;
        int places = 0;
        if (const std::optional<QStringView> asTyped = plainAsTyped(t, locale)) {
            v = plainValue(*asTyped, &ok);
            if (ok && range.decimals >= 0)
                places = decimalPlaces(*asTyped);
        } else {
            const QString plain = plainDigits(t, locale);
            v = plain.isEmpty() ? 0 : QLocale::c().toDouble(plain, &ok);
            if (ok && range.decimals >= 0)
                places = decimalPlaces(plain);
        }
        if (!ok || !std::isfinite(v))
            return {std::nullopt, notANumberMessage(t)};
        if (range.decimals >= 0 && places > range.decimals)
            return {std::nullopt, QStringLiteral("'%1' has more than %2 decimal places.").arg(t).arg(range.decimals)};
        if (v == 0)
            v = 0;  // no negative zero
    }
    const bool belowMin = range.lowerOpen ? !(v > range.min) : v < range.min;
    if (belowMin || v > range.max)
        return {std::nullopt, rangeMessage(t.isEmpty() ? QStringLiteral("0") : t, range, locale)};
    return {v, {}};
}

TypedNumber readTypedNumber(const QString& text, const NumberRange& range)
{
    return readTypedNumber(text, range, QLocale());
}

} // namespace brindle::platform
