#include "platform/CodePage.h"

#include <cstdint>
#include <cstring>

#include <array>

namespace brindle::platform::cp1252 {

namespace {

// Code points of bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// UTF-8 form of every byte, precomputed: up to three bytes plus a length.
struct Utf8Form {
    char bytes[3];
    unsigned char length;
};

constexpr std::array<Utf8Form, 256> makeUtf8Table()
{
    std::array<Utf8Form, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
        char16_t cp = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
        Utf8Form f{};
        if (cp < 0x80) {
            f.bytes[0] = char(cp);
            f.length = 1;
        } else if (cp < 0x800) {
            f.bytes[0] = char(0xC0 | (cp >> 6));
            f.bytes[1] = char(0x80 | (cp & 0x3F));
            f.length = 2;
        } else {
            f.bytes[0] = char(0xE0 | (cp >> 12));
            f.bytes[1] = char(0x80 | ((cp >> 6) & 0x3F));
            f.bytes[2] = char(0x80 | (cp & 0x3F));
            f.length = 3;
        }
        t[b] = f;
    }
    return t;
}

constexpr std::array<Utf8Form, 256> kUtf8 = makeUtf8Table();

// Reads one code point from UTF-8; returns 0xFFFFFFFF for a malformed
// sequence (consuming one byte) so the caller can substitute '?'.
char32_t nextCodePoint(std::string_view s, size_t& i)
{
    const auto c0 = static_cast<unsigned char>(s[i]);
    if (c0 < 0x80) {
        ++i;
        return c0;
    }
    int extra;
    char32_t cp;
    char32_t min;
    if ((c0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = c0 & 0x1F;
        min = 0x80;
    } else if ((c0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = c0 & 0x0F;
        min = 0x800;
    } else if ((c0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = c0 & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return 0xFFFFFFFF;
    }
    if (i + extra >= s.size()) {
        ++i;
        return 0xFFFFFFFF;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFFFFFF;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFFFFFF;
    }
    i += extra + 1;
    return cp;
}

} // namespace

char16_t toUnicode(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? kHigh[byte - 0x80] : char16_t(byte);
}

int fromUnicode(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == cp)
            return 0x80 + k;
    return -1;
}

std::string toUtf8(std::string_view in)
{
    std::string out;
    out.reserve(in.size() + in.size() / 8);
    for (char ch : in) {
        const Utf8Form& f = kUtf8[static_cast<unsigned char>(ch)];
        if (f.length == 1)
            out.push_back(f.bytes[0]);
        else
            out.append(f.bytes, f.length);
    }
    return out;
}

std::string fromUtf8(std::string_view in, bool* lossless)
{
    std::string out;
    out.reserve(in.size());
    bool exact = true;
    size_t i = 0;
    while (i < in.size()) {
        const auto c0 = static_cast<unsigned char>(in[i]);
        if (c0 < 0x80) {
            out.push_back(char(c0));
            ++i;
            continue;
        }
        const char32_t cp = nextCodePoint(in, i);
        const int b = cp == 0xFFFFFFFF ? -1 : fromUnicode(cp);
        if (b < 0) {
            out.push_back('?');
            exact = false;
        } else {
            out.push_back(char(b));
        }
    }
    if (lossless)
        *lossless = exact;
    return out;
}

QString decode(QByteArrayView in)
{
    // Windows-1252 is Latin-1 but for 0x80-0x9F: convert as Latin-1 (which
    // Qt does in wide steps) and mend those bytes alone.
    QString out = QString::fromLatin1(in);
    QChar* d = nullptr;
    const char* p = in.data();
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        // Eight plain ASCII bytes at a time need nothing.
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(p[i]);
        if (byte >= 0x80 && byte < 0xA0) {
            if (!d)
                d = out.data();
            d[i] = QChar(toUnicode(byte));
        }
        ++i;
    }
    return out;
}

QByteArray encode(QStringView text, bool* lossless)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    qsizetype n = 0;
    bool exact = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        int b = fromUnicode(u);
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;  // one character outside the code page: one '?'
        if (b < 0) {
            b = '?';
            exact = false;
        }
        d[n++] = char(b);
    }
    out.truncate(n);
    if (lossless)
        *lossless = exact;
    return out;
}

} // namespace brindle::platform::cp1252
