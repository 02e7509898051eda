#pragma once
// The one reader of numbers a person types or pastes into a box: amounts,
// quantities, percentages, counters, multipliers.
//
//     const platform::TypedNumber n = platform::readTypedNumber(box->text(), {0, 100});
//     if (!n.ok()) { platform::dialogs().showMessage(n.message); return; }
//     use(*n.value);
//
// What it takes: blanks around the number, an optional leading "+" or "-",
// digits with at most one decimal separator (the locale's, or a point), and
// the locale's group separator between digit groups ("1,250.00" in New
// Zealand).  What it refuses, with a message naming what was typed: letters,
// "nan", "inf", exponents ("1e308"), a second separator, and a number outside
// the range the box allows.  An empty box is refused too, unless the box
// reads it as 0 (or leaves it empty, for an optional box: value() is then
// nullopt and ok() true).
//
// The messages are the system's own:
//     "'abc' is not a valid number."
//     "'150' is not between 0 and 100."   (a range with both ends)
//     "'-5' is not 0 or more."            (a lower end alone)
//     "'500' is not 100 or less."         (an upper end alone)
//     "Please enter a number."            (an empty box that needs one)
#include <QString>

#include <limits>
#include <optional>

class QLocale;

namespace brindle::platform {

struct NumberRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    enum class Empty { Refused, Zero, Absent };
    Empty empty = Empty::Refused;
    // Refuses a number with more decimal places than this (-1: any).
    int decimals = -1;

    static NumberRange between(double lo, double hi) { return {lo, hi}; }
    static NumberRange atLeast(double lo) { return {lo}; }
    static NumberRange notNegative() { return {0}; }
    static NumberRange above(double lo);  // lo itself refused
    NumberRange emptyIsZero() const { NumberRange r = *this; r.empty = Empty::Zero; return r; }
    NumberRange optional() const { NumberRange r = *this; r.empty = Empty::Absent; return r; }
    NumberRange places(int n) const { NumberRange r = *this; r.decimals = n; return r; }

    bool lowerOpen = false;  // min itself is refused (above())
};

struct TypedNumber {
    std::optional<double> value;  // the number read; nullopt when refused or left empty
    QString message;              // why it was refused; empty when accepted
    bool ok() const { return message.isEmpty(); }
};

// Reads text as typed into a box, in the system locale (see above).
TypedNumber readTypedNumber(const QString& text, const NumberRange& range = {});
// The same in a given locale (tests, and boxes that show another).
TypedNumber readTypedNumber(const QString& text, const NumberRange& range, const QLocale& locale);

// The message for a text that is not a number at all.
QString notANumberMessage(const QString& typed);

} // namespace brindle::platform
