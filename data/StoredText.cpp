/*
 * Narrows two indexes past the blanks at either end, then compares in place, copying nothing.
 */
#include "data/StoredText.h"

#include <cstring>

namespace brindle::data {

std::optional<bool> storedTextIs(const uint8_t* p, int n, const QByteArray& ascii)
{
    const auto blank = [](uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    int a = 0, b = n;
    while (a < b && blank(p[a]))
        ++a;
    while (b > a && blank(p[b - 1]))
        --b;
    if (b - a == ascii.size() && std::memcmp(p + a, ascii.constData(), size_t(ascii.size())) == 0)
        return true;
    // An empty or all-blank field ends with a equal to b, leaving no end byte to test.
    if (a < b && (p[a] >= 0x80 || p[b - 1] >= 0x80))
        return std::nullopt;
    return false;
}

} // namespace brindle::data
