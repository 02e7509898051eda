#pragma once
// Conversion between a table's single-byte code page and QString.  The code
// page is the one the table header names (byte 29); Windows-1252 when the
// header names none.  Decoding goes through a 256-entry table; encoding
// writes '?' for characters the code page lacks.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace brindle::data::dbf {

class TextCodec {
public:
    // The codec for a header code page mark; marks this program does not
    // know fall back to Windows-1252.
    static const TextCodec& forCodePageMark(uint8_t mark);
    static const TextCodec& windows1252();

    QString decode(const uint8_t* bytes, size_t length) const;
    QByteArray encode(const QString& text) const;
    const char* name() const { return name_.c_str(); }

    // One byte of this code page in upper or lower case, as FoxPro's UPPER()
    // and LOWER() turn it: a letter whose other case is one character of
    // the same code page becomes that byte; every other byte (a letter
    // whose other case the code page lacks, or is two letters, such as
    // German sharp s) stays as it is.
    uint8_t upper(uint8_t byte) const { return upper_[byte]; }
    uint8_t lower(uint8_t byte) const { return lower_[byte]; }

private:
    explicit TextCodec(const std::string& name);
    std::string name_;
    std::array<char16_t, 256> toUnicode_{};
    std::unordered_map<char16_t, uint8_t> fromUnicode_;
    std::array<uint8_t, 256> upper_{};
    std::array<uint8_t, 256> lower_{};
    bool asciiCompatible_ = true;
};

} // namespace brindle::data::dbf
