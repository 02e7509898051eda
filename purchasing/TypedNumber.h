#pragma once
// A number typed into a box of the purchasing screens (a counter, a count),
// read by the one reader of typed numbers (platform/TypedNumber.h): blanks
// around it allowed, "00" is 0, "12.5" and "-3" as written.  An empty box
// reads as 0 only where the screen says so; nullopt for a text that is not a
// number as a person types one (letters, "nan", "inf", "1e308"), which the
// screen reports.
#include <QString>

#include <optional>

namespace brindle::purchasing {

std::optional<double> typedNumber(const QString& text, bool emptyIsZero = false);

} // namespace brindle::purchasing
