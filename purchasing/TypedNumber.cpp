/*
 * Hands the text to the platform's reader with a default range and keeps the value, not its
 * message.
 */
#include "purchasing/TypedNumber.h"

#include "platform/TypedNumber.h"

namespace brindle::purchasing {

std::optional<double> typedNumber(const QString& text, bool emptyIsZero)
{
    const platform::NumberRange any;
    return platform::readTypedNumber(text, emptyIsZero ? any.emptyIsZero() : any).value;
}

} // namespace brindle::purchasing
