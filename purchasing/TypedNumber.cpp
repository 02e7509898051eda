#include "purchasing/TypedNumber.h"

#include <cmath>

namespace brindle::purchasing {

std::optional<double> typedNumber(const QString& text, bool emptyIsZero)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return emptyIsZero ? std::optional<double>(0.0) : std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace brindle::purchasing
