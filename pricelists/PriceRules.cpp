#include "pricelists/PriceRules.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace brindle::pricelists {

std::optional<double> listNumber(QStringView field)
{
    const QStringView t = field.trimmed();
    if (t.isEmpty())
        return 0.0;
    // Only digits, one point, a sign and an exponent: QLocale alone would
    // also take "inf" and "nan".
    for (const QChar c : t)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-')
            && c != QLatin1Char('+') && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return std::nullopt;
    // The common case, plain digits with a point, read without QLocale (a
    // list of a million lines reads several million numbers); anything
    // from_chars does not take whole goes the long way below.
    if (t.size() < 64) {
        char text[64];
        qsizetype n = 0;
        qsizetype from = t.front() == QLatin1Char('+') && t.size() > 1 && t[1] != QLatin1Char('-')
                                 && t[1] != QLatin1Char('+')
                             ? 1
                             : 0;
        for (qsizetype i = from; i < t.size(); ++i)
            text[n++] = char(t[i].unicode());
        double v = 0;
        const auto [end, ec] = std::from_chars(text, text + n, v);
        if (ec == std::errc() && end == text + n && std::isfinite(v))
            return v == 0 ? 0.0 : v;
    }
    bool ok = false;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double v = c.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v == 0 ? 0.0 : v;
}

std::optional<qint64> listWholeNumber(QStringView field)
{
    const std::optional<double> v = listNumber(field);
    if (!v || std::floor(*v) != *v || std::fabs(*v) > 9.0e15)
        return std::nullopt;
    return qint64(*v);
}

qint64 toCents(double amount)
{
    return std::llround(amount * 100.0);
}

double fromCents(qint64 cents)
{
    return double(cents) / 100.0;
}

namespace {
// Beyond this many cents a double no longer holds every whole cent.
constexpr double kLargestCents = 9.0e15;
}

double calcGst(double amount, double percent)
{
    if (amount == 0)
        return 0;
    return amount + amount * percent / 100.0;
}

double applyMultiplier(double amount, double multiplier)
{
    if (amount == 0)
        return 0;
    if (std::fabs(amount * multiplier * 100.0) >= kLargestCents)
        return amount * multiplier;
    return fromCents(std::llround(amount * multiplier * 100.0));
}

} // namespace brindle::pricelists
