#pragma once
// The short helpers every tender rule uses on amounts and amount texts:
// "0.00" texts and cents through pos/Money.h, the value of a field as it
// is being typed, and the beeps that precede the screens' messages.
#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"
#include "pos/Money.h"

#include <QString>

namespace brindle::payment::amount {

// "0.00" of an amount.
inline QString f(double dollars) { return pos::Money::text(dollars); }
// Whole cents, for comparing amounts.
inline qint64 c(double dollars) { return pos::Money::cents(dollars); }
// The amount rounded to cents.
inline double toCents(double dollars) { return pos::Money::dollars(pos::Money::cents(dollars)); }
// The value of a field's text; 0 while it holds no number yet ("", "-", ".").
// Read by the one reader of typed numbers: "inf", "nan" or "1e308" is no
// amount either.
inline double fieldValue(const QString& text)
{
    return platform::readTypedNumber(text).value.value_or(0);
}
inline void beeps(int n)
{
    for (int k = 0; k < n; ++k)
        platform::dialogs().beep();
}

} // namespace brindle::payment::amount
