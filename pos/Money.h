#pragma once
// Money at the counter: amounts in whole cents, the "0.00" text, the GST
// content of an amount and its variants, and the cash rounding of New
// Zealand (10 cents) and Fiji (5 cents).
//
//   qint64 due = Money::cents(12.34);                  // 1234
//   qint64 change = Money::roundChange(due, 2000, CashCountry::NewZealand);  // 770
//   QString shown = Money::text(2.675);                // "2.68"
//   double gst = GstRule{true, 15}.content(115.0);     // 15.0
//
// The tables keep amounts as floating dollars, stored unrounded.  A double
// such as 2.675 is really 2.67499999…, so digits are never pulled out of it
// by arithmetic: an amount is first written as its shortest decimal text (15
// significant digits, the text the tables read back), and that text is
// rounded to cents half away from zero.  Everything after that is integer
// arithmetic on cents.  This is the one home of money rounding; every
// screen of the counter and the tender screens call it.
#include <QString>
#include <QtGlobal>

namespace brindle::pos {

// The country setting of IntSettings.ini: "Fiji" gives the Fiji rules,
// anything else (missing included) the New Zealand ones.
enum class CashCountry { NewZealand, Fiji };
CashCountry cashCountryFromText(const QString& country);

namespace Money {

// The amount in whole cents, rounded half away from zero on its decimal
// text (2.675 → 268, -2.675 → -268, 0.005 → 1).  Not-a-number and
// infinities count as 0.
qint64 cents(double dollars);
// Cents of a typed decimal text ("12.5", " 3 ", "-0.125"), half away from
// zero; 0 with *ok false when the text is not a plain decimal number.
qint64 centsFromText(const QString& text, bool* ok = nullptr);
double dollars(qint64 cents);
// "0.00" of an amount, half away from zero: 2.675 → "2.68", -0.004 → "0.00",
// 1234.5 → "1234.50".
QString text(double dollars);
QString textOfCents(qint64 cents);

// Cash rounding.  Amounts are in cents.
//
// Change for a cash tender: 0 when the tender does not exceed the total due;
// otherwise the raw change rounded on its cents digit.  New Zealand: 0 to 5
// down, 6 to 9 up to the next 10 cents (7.65 → 7.60, 7.66 → 7.70).  Fiji: 0
// to 2 down, 3 to 7 to 5 cents, 8 and 9 up to the next 10 cents.
qint64 roundChange(qint64 totalDue, qint64 tendered, CashCountry country);
// The 10-cent rule on a magnitude (the sign is kept): 1 to 5 cents down, 6
// to 9 up.  Used for the cash refund total (-12.36 → -12.40) and for a cash
// amount due on the tender screens.
qint64 roundTo10(qint64 cents);
// The 5-cent rule of Fiji on a magnitude.
qint64 roundTo5(qint64 cents);
// The (negative) refund total rounded to 10 cents on its magnitude:
// -12.36 → -12.40, -0.04 → 0.
qint64 refundRounding(qint64 refundTotal);
// The docket total as the due amount: the sum of the lines to the cent.
qint64 totalsRounding(double sumOfLines);

} // namespace Money

// The GST settings of a company and the GST rules built on them.  Every
// amount at the counter is GST-inclusive; results are floating dollars,
// unrounded, as the tables store them.
struct GstRule {
    bool enabled = false;  // GSTENABLED = 1
    double percent = 0;    // GSTPERCENT; 0 when not enabled

    // The GST content of an inclusive amount: amount × rate / (100 + rate)
    // (the same as amount / (100 / rate + 1), without the division by a
    // rate of 0).  0 when GST is off or the rate is 0.  Negative amounts
    // give a negative content.
    double content(double amount) const;
    // Variants used by other screens:
    // the content when the rate is not 0, whatever the switch;
    double contentByRate(double amount) const;
    // the content when prices include GST, else amount × rate / 100; 0 when
    // GST is off;
    double contentOrAddition(double amount, bool pricesIncludeGst) const;
    // the GST to add to an exclusive amount, 0 when GST is off;
    double toAdd(double amount) const;
    // the price including GST (amount + GST to add, whatever the switch); 0
    // for 0;
    double priceIncluding(double amount) const;
    // rate / 100 × amount, unconditionally.
    double ofExclusive(double amount) const;
};

} // namespace brindle::pos
