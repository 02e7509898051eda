/*
 * Converts text between the single-byte code pages of table files and Unicode, with upper and
 * lower case tables kept per byte. The mark in a table header selects a code page name, and
 * forCodePageMark hands out one shared codec for each name, built on first use. The constructor
 * fills the byte-to-Unicode table first, because the reverse map and the case tables are derived
 * from it. After that, decode and encode only read these tables.
 */
#include "data/dbf/TextCodec.h"

#include "platform/CodePage.h"

#include <iconv.h>

#include <map>
#include <memory>
#include <mutex>

namespace brindle::data::dbf {

namespace {

// Header code page marks and the code pages they stand for.
const char* codePageName(uint8_t mark)
{
    switch (mark) {
    case 0x01: return "CP437";
    case 0x02: return "CP850";
    case 0x03: return "CP1252";
    case 0x64: return "CP852";
    case 0x65: return "CP866";
    case 0x66: return "CP865";
    case 0x67: return "CP861";
    case 0x6A: return "CP737";
    case 0x6B: return "CP857";
    case 0x7D: return "CP1255";
    case 0x7E: return "CP1256";
    case 0xC8: return "CP1250";
    case 0xC9: return "CP1251";
    case 0xCA: return "CP1254";
    case 0xCB: return "CP1253";
    case 0xCC: return "CP1257";
    // Any mark not listed, 0x00 included, is read as CP1252, so every table gets a codec.
    default: return "CP1252";
    }
}

} // namespace

TextCodec::TextCodec(const std::string& name) : name_(name)
{
    if (name == "CP1252") {
        for (int b = 0; b < 256; ++b)
            toUnicode_[b] = platform::cp1252::toUnicode(static_cast<unsigned char>(b));
    } else {
        // Build the table once with iconv, byte by byte; bytes the code page
        // leaves undefined decode to U+FFFD.
        iconv_t cd = iconv_open("UTF-16LE", name.c_str());
        for (int b = 0; b < 256; ++b) {
            char16_t out = 0xFFFD;
            if (cd != reinterpret_cast<iconv_t>(-1)) {
                char in = static_cast<char>(b);
                char* inp = &in;
                size_t inLeft = 1;
                char16_t buf[2] = {};
                char* outp = reinterpret_cast<char*>(buf);
                size_t outLeft = sizeof(buf);
                // Puts the converter back in its initial state, so a byte that failed cannot
                // affect the next one.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                // Only a byte that gives exactly one UTF-16 unit is taken; any other result stays
                // U+FFFD.
                if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1)
                    && outLeft == sizeof(buf) - 2)
                    out = buf[0];
            } else {
                // Without a converter for this name, only ASCII decodes.
                out = b < 0x80 ? char16_t(b) : char16_t(0xFFFD);
            }
            toUnicode_[b] = out;
        }
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80 && toUnicode_[b] != char16_t(b))
            asciiCompatible_ = false;
        // emplace keeps the first entry, so when two bytes decode to the same character, encode
        // writes the lower byte.
        if (b >= 0x80 && toUnicode_[b] != 0xFFFD)
            fromUnicode_.emplace(toUnicode_[b], static_cast<uint8_t>(b));
    }
    auto byteOf = [this](char16_t u, uint8_t fallback) -> uint8_t {
        if (u < 0x80 && asciiCompatible_)
            return static_cast<uint8_t>(u);
        auto it = fromUnicode_.find(u);
        if (it != fromUnicode_.end())
            return it->second;
        return u < 0x80 && toUnicode_[u] == u ? static_cast<uint8_t>(u) : fallback;
    };
    for (int b = 0; b < 256; ++b) {
        const uint8_t self = static_cast<uint8_t>(b);
        const QChar c(toUnicode_[b]);
        upper_[b] = lower_[b] = self;
        if (toUnicode_[b] == 0xFFFD)
            continue;
        // Simple (one to one) case mappings only.
        const char16_t up = c.toUpper().unicode(), low = c.toLower().unicode();
        // A case partner the code page lacks leaves the byte as it is. In CP1252, 0xE9 (é) goes up
        // to 0xC9, but 0xB5 (µ) stays, as its capital U+039C has no byte there.
        if (up != toUnicode_[b])
            upper_[b] = byteOf(up, self);
        if (low != toUnicode_[b])
            lower_[b] = byteOf(low, self);
    }
}

const TextCodec& TextCodec::windows1252()
{
    return forCodePageMark(0x03);
}

const TextCodec& TextCodec::forCodePageMark(uint8_t mark)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<TextCodec>> codecs;
    const std::string name = codePageName(mark);
    // Held while a codec is built too, so two threads cannot fill the same slot. Entries are never
    // removed, so the returned reference stays good.
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = codecs[name];
    if (!slot)
        slot.reset(new TextCodec(name));
    return *slot;
}

QString TextCodec::decode(const uint8_t* bytes, size_t length) const
{
    QString out(static_cast<qsizetype>(length), Qt::Uninitialized);
    QChar* d = out.data();
    for (size_t i = 0; i < length; ++i)
        d[i] = QChar(toUnicode_[bytes[i]]);
    return out;
}

QByteArray TextCodec::encode(const QString& text) const
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80 && asciiCompatible_) {
            d[n++] = static_cast<char>(u);
            continue;
        }
        // A surrogate pair is one character and becomes one '?': "a😀b" has four units and gives
        // the three bytes "a?b", hence the truncate at the end.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            d[n++] = '?';
            continue;
        }
        // U+FFFD is never in the map, so an undefined byte that was decoded comes back as '?', not
        // as itself.
        auto it = fromUnicode_.find(u);
        if (it != fromUnicode_.end()) {
            d[n++] = static_cast<char>(it->second);
        } else if (u < 0x80 && toUnicode_[u] == u) {
            d[n++] = static_cast<char>(u);
        } else {
            d[n++] = '?';
        }
    }
    out.truncate(n);
    return out;
}

} // namespace brindle::data::dbf
