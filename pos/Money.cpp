#include "pos/Money.h"

#include "data/TextValues.h"

#include <cmath>

namespace brindle::pos {

CashCountry cashCountryFromText(const QString& country)
{
    return country.trimmed() == QLatin1String("Fiji") ? CashCountry::Fiji : CashCountry::NewZealand;
}

namespace Money {

namespace {

// Rounds a plain decimal text ("-12.345", "7", "1e-05" is not one) to cents,
// half away from zero.  ok false when the text is not such a number.  Read
// in place: no text is made.
qint64 roundDecimalText(QStringView t, bool* ok)
{
    if (ok)
        *ok = false;
    t = t.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? t : t.left(point);
    const QStringView fraction = point < 0 ? QStringView() : t.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return 0;
    const auto digits = [](QStringView part) {
        for (const QChar c : part)
            if (c.unicode() < '0' || c.unicode() > '9')
                return false;
        return true;
    };
    if (!digits(whole) || !digits(fraction))
        return 0;
    if (whole.size() > 15)
        return 0;
    qint64 value = 0;
    for (const QChar c : whole)
        value = value * 10 + (c.unicode() - '0');
    const auto digit = [&](qsizetype i) { return i < fraction.size() ? fraction.at(i).unicode() - '0' : 0; };
    value = value * 100 + digit(0) * 10 + digit(1);
    if (digit(2) >= 5)
        ++value;
    if (ok)
        *ok = true;
    return negative ? -value : value;
}

} // namespace

qint64 cents(double dollars)
{
    if (!std::isfinite(dollars))
        return 0;
    // Most amounts read from the tables are whole cents already.  Below ten
    // million dollars a double lies within a billionth of a dollar of its
    // shortest text, so one within a millionth of a cent of a whole number
    // of cents has a text that rounds to that number: the text is skipped.
    if (std::fabs(dollars) < 1e7) {
        const double hundredths = dollars * 100.0;
        const double whole = std::nearbyint(hundredths);
        if (std::fabs(hundredths - whole) < 1e-6)
            return qint64(whole);
    }
    // Fixed notation of the shortest text: no exponent to parse.
    QString t = data::doubleText(dollars);
    if (t.contains(QLatin1Char('e')))
        t = QString::number(dollars, 'f', 15);
    return roundDecimalText(t, nullptr);
}

qint64 centsFromText(const QString& text, bool* ok)
{
    return roundDecimalText(text, ok);
}

double dollars(qint64 cents)
{
    return double(cents) / 100.0;
}

QString textOfCents(qint64 cents)
{
    // Written from the right: the cents, the point, the dollars, the sign.
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    char text[32];
    qsizetype at = sizeof text;
    const int part = int(magnitude % 100);
    text[--at] = char('0' + part % 10);
    text[--at] = char('0' + part / 10);
    text[--at] = '.';
    quint64 whole = magnitude / 100;
    do {
        text[--at] = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (cents < 0)
        text[--at] = '-';
    return QString::fromLatin1(text + at, qsizetype(sizeof text) - at);
}

QString text(double dollars)
{
    return textOfCents(cents(dollars));
}

qint64 roundTo10(qint64 cents)
{
    const qint64 magnitude = cents < 0 ? -cents : cents;
    const qint64 c = magnitude % 10;
    const qint64 rounded = c <= 5 ? magnitude - c : magnitude - c + 10;
    return cents < 0 ? -rounded : rounded;
}

qint64 roundTo5(qint64 cents)
{
    const qint64 magnitude = cents < 0 ? -cents : cents;
    const qint64 c = magnitude % 10;
    const qint64 tens = magnitude - c;
    const qint64 rounded = c <= 2 ? tens : c <= 7 ? tens + 5 : tens + 10;
    return cents < 0 ? -rounded : rounded;
}

qint64 roundChange(qint64 totalDue, qint64 tendered, CashCountry country)
{
    if (tendered <= totalDue)
        return 0;
    const qint64 raw = tendered - totalDue;
    return country == CashCountry::Fiji ? roundTo5(raw) : roundTo10(raw);
}

qint64 refundRounding(qint64 refundTotal)
{
    return roundTo10(refundTotal);
}

qint64 totalsRounding(double sumOfLines)
{
    return cents(sumOfLines);
}

} // namespace Money

double GstRule::content(double amount) const
{
    if (!enabled || percent == 0)
        return 0;
    return amount * percent / (100.0 + percent);
}

double GstRule::contentByRate(double amount) const
{
    return percent == 0 ? 0 : amount * percent / (100.0 + percent);
}

double GstRule::contentOrAddition(double amount, bool pricesIncludeGst) const
{
    if (!enabled)
        return 0;
    return pricesIncludeGst ? content(amount) : amount * percent / 100.0;
}

double GstRule::toAdd(double amount) const
{
    return enabled ? amount * percent / 100.0 : 0;
}

double GstRule::priceIncluding(double amount) const
{
    return amount == 0 ? 0 : amount + amount * percent / 100.0;
}

double GstRule::ofExclusive(double amount) const
{
    return percent / 100.0 * amount;
}

} // namespace brindle::pos
