#pragma once
// Amount texts of the EFTPOS terminal protocols: amounts go to a terminal as
// whole cents, written without a decimal point and, where a protocol has
// fixed-width fields, padded on the left.
//
//   stripDecimalPoint("12.5");          // "1250"
//   leftPad("12", '0', 6);              // "000012"
//   centsField(1250, 12);               // "000000001250"
//
// Amounts in dollars are first written as "0.00" by pos/Money.h (the one
// home of money rounding); these helpers only reshape that text or work on
// whole cents.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace brindle::payment {

// The amount text without its decimal point, with at least two decimals:
// one digit after the point gets a "0" appended, no point gets "00":
// "12.5" → "1250", "12" → "1200", "0.5" → "050", "12.345" → "12345",
// "12." → "12".
QString stripDecimalPoint(const QString& text);

// The text padded on the left with pad up to length; a longer text is
// returned whole, never cut.
QString leftPad(const QString& text, QChar pad, int length);

// Whole cents as a fixed-width field of digits, padded with "0":
// centsField(705, 6) → "000705".  nullopt for a negative amount or one with
// more digits than the field holds (a terminal must never be sent a cut
// amount).
std::optional<QString> centsField(qint64 cents, int width);

// The magnitude of whole cents as a field of digits padded with "0" to
// width; a longer value is written whole (a terminal record's amount):
// paddedCents(-1230, 9) → "000001230".
QByteArray paddedCents(qint64 cents, int width);
// The magnitude of whole cents as the "0.00" text without its point:
// 1234 → "1234", 5 → "005", 500 → "500".
QString centsDigits(qint64 cents);

// Whole cents written as dollars with two decimals: 1234 → "12.34",
// -5 → "-0.05" (the "0.00" a terminal protocol carries).
QString dollarsOfCents(qint64 cents);

} // namespace brindle::payment
