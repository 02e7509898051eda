/*
 * Turns the typed count of each denomination into a money value and keeps the sum. Each setCount
 * call replaces one value and its invalid mark and then adds up the total again, so counts may
 * arrive in any order and be retyped freely. The position in denominations() is the index shared
 * by values, marks and callers.
 */
#include "endofday/CashCalculator.h"

#include "pos/Money.h"

#include <cmath>

namespace brindle::endofday {

const std::array<Denomination, kDenominations>& denominations()
{
    static const std::array<Denomination, kDenominations> table = {{
        {"TenCEdit", "dTenCents", QStringLiteral("Ten cents"), 10},
        {"TwentyCEdit", "d20Cents", QStringLiteral("Twenty cents"), 20},
        {"FiftyCEdit", "d50cents", QStringLiteral("Fifty cents"), 50},
        {"OneDollarEdit", "d1dollar", QStringLiteral("One dollar"), 100},
        {"TwoDollarEdit", "d2dollar", QStringLiteral("Two dollars"), 200},
        {"FiveDEdit", "d5dollar", QStringLiteral("Five dollars"), 500},
        {"TenDEdit", "d10dollar", QStringLiteral("Ten dollars"), 1000},
        {"TwentyDEdit", "d20dollar", QStringLiteral("Twenty dollars "), 2000},
        {"FiftyDEdit", "d50dollar", QStringLiteral("Fifty dollars"), 5000},
        {"HundDEdit", "d100dollar", QStringLiteral("One hundred dollars"), 10000},
        {"FiveHunDEdit", "d500dollar", QStringLiteral("Five hundred dollars"), 50000},
        {"ThouDEdit", "d1000dollar", QStringLiteral("One thousand dollars"), 100000},
    }};
    return table;
}

QString CashCalculatorText::notACount(const QString& caption, const QString& text)
{
    // The two-argument form of arg fills both places in one pass, so a typed text that itself
    // contains %2 is shown as typed.
    return QStringLiteral("'%1' is not a count of %2.").arg(text.trimmed(), caption.trimmed().toLower());
}

CashCount::CashCount(QChar separator) : sep_(separator) {}

void CashCount::reset()
{
    values_.fill(0);
    invalid_.fill(false);
    dCalcTotal = 0;
    bAccepted = false;
}

bool CashCount::setCount(int i, const QString& text)
{
    // An index outside the table changes nothing, neither marks nor total.
    if (i < 0 || i >= kDenominations)
        return false;
    const platform::TypedNumber n =
        platform::readTypedNumber(text, platform::NumberRange().emptyIsZero(), amounts::localeWith(sep_));
    // The product is tested as well as the parse, so a huge count that overflows to infinity is
    // refused and cannot spoil the total.
    const bool ok = n.ok() && std::isfinite(*n.value * double(denominations()[size_t(i)].centsEach));
    const double count = ok ? *n.value : 0;
    invalid_[size_t(i)] = !ok;
    // Multiplying by whole cents before dividing keeps small sums exact to print: 3 ten-cent coins
    // give 30 / 100 = 0.3, where 3 * 0.1 would give 0.30000000000000004.
    values_[size_t(i)] = ok && count > 0 ? count * double(denominations()[size_t(i)].centsEach) / 100.0 : 0;
    double total = 0;
    for (double v : values_)
        total += v;
    dCalcTotal = total;
    return ok;
}

int CashCount::invalidCount() const
{
    for (int i = 0; i < kDenominations; ++i)
        if (invalid_[size_t(i)])
            return i;
    return -1;
}

double CashCount::value(int i) const
{
    return i >= 0 && i < kDenominations ? values_[size_t(i)] : 0;
}

QString CashCount::valueText(int i) const
{
    return amounts::text(value(i), sep_);
}

QString CashCount::totalText() const
{
    return amounts::text(dCalcTotal, sep_);
}

} // namespace brindle::endofday
