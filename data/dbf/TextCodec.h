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

private:
    explicit TextCodec(const std::string& name);
    std::string name_;
    std::array<char16_t, 256> toUnicode_{};
    std::unordered_map<char16_t, uint8_t> fromUnicode_;
    bool asciiCompatible_ = true;
};

} // namespace brindle::data::dbf
