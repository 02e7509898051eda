#pragma once
// Amounts as the end-of-day screens show and take them: "0.00" with the
// locale's decimal separator and no thousands separator, read back to the
// cent, and the key filter of their amount boxes.
//
//   const QChar sep = amounts::localeSeparator();        // ',' in a German locale
//   amounts::text(12.5, sep);                            // "12,50"
//   amounts::Entry e = amounts::read("12,5", sep);       // e.kind == Number, e.cents == 1250
//   if (auto refusal = amounts::keyRefusal(box, ch, caret, sep)) dialogs().showMessage(*refusal);
//
// Rounding and the cents arithmetic are pos/Money.h's; this file only adds
// the separator and the states an amount box can be in (empty, a number, or
// text that is no number, such as a lone "-" or ".").
#include "platform/TypedNumber.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace brindle::endofday::amounts {

// Messages of the key filter, exactly as shown.
inline const QString NotANumberPart = QStringLiteral("Not a valid part of a number.");
inline const QString MinusAtStart = QStringLiteral("'-' is only allowed at beginning of number.");

// The decimal separator of the system's locale.
QChar localeSeparator();

// "0.00" of an amount (half away from zero) with sep as the separator.
QString text(double dollars, QChar sep = QLatin1Char('.'));
QString textOfCents(qint64 cents, QChar sep = QLatin1Char('.'));

// What an amount box holds.
struct Entry {
    enum Kind { Empty, Number, NotANumber };
    Kind kind = Empty;
    qint64 cents = 0;   // the amount when kind is Number, else 0

    bool isNumber() const { return kind == Number; }
    double dollars() const;
    // The amount, 0 when empty or not a number.
    qint64 orZero() const { return kind == Number ? cents : 0; }
};

// The locale an amount box with separator sep reads in: the system's when
// sep is its decimal separator, else one that writes numbers with sep.
QLocale localeWith(QChar sep);

// The amounts a box takes: up to a trillion dollars either way, to the cent
// when read.
inline const platform::NumberRange kAmountRange = platform::NumberRange::between(-1e12, 1e12);

// The box's text read to the cent through the one reader of typed numbers
// (finite, the locale's separators); blanks around it are ignored.
Entry read(const QString& text, QChar sep = QLatin1Char('.'));

// The amount-box key filter: a typed character ch at caret position caret
// of text is taken when it is backspace, a digit, "-" or sep; the message
// refusing it otherwise (also for a second separator or "-", a "-" not at
// the start, and every character above code 255).
std::optional<QString> keyRefusal(const QString& text, QChar ch, int caret, QChar sep);

} // namespace brindle::endofday::amounts
