#pragma once
// The number and money rules of the price-list readers.
//
//   std::optional<double> p = listNumber(QStringLiteral(" 12.50 "));   // 12.5
//   double withGst = calcGst(1.234, 15);                                // 1.4191
//   double local = applyMultiplier(10.00, 1.6);                         // 16.00
//
// Numbers in a list are written with "." as the decimal point whatever the
// workstation's regional settings, with blanks allowed around them; an empty
// field is 0; anything else (a "$", a thousands separator, words, "nan") is
// not a number and the reader reports the row.
//
// The GST add-on turns an amount that is not 0 into amount + amount x
// percent / 100, with nothing rounded (lists price screws and cable per unit
// below a cent): 10.00 at 15 % is 11.50, 1.234 is 1.4191, 0 stays 0.  The
// currency multiplier gives amount x multiplier rounded to the cent (half
// away from zero), 0 staying 0.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace brindle::pricelists {

// The number a list field holds; nullopt when it is not a number.
std::optional<double> listNumber(QStringView field);
// A whole quantity (a price break): a number with no fraction.
std::optional<qint64> listWholeNumber(QStringView field);

// Amount in whole cents, rounded half away from zero.
qint64 toCents(double amount);
double fromCents(qint64 cents);

// The GST add-on (CalcGST): percent is the company's rate, 0 when GST is
// not enabled for it.
double calcGst(double amount, double percent);
// An amount in another currency converted with the multiplier.
double applyMultiplier(double amount, double multiplier);

} // namespace brindle::pricelists
