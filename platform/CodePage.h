#pragma once
// Windows-1252 ("ANSI") text, the code page of the tables and INI files the
// program shares with older lanes.  Table-driven and allocation-light: the
// table layer converts every character field through these.
//
// Decoding never fails: the five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 control with the same
// number, as Windows itself does, so any byte string survives a round trip.
// Encoding writes '?' for a character the code page cannot hold and for
// malformed UTF-8.
#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace brindle::platform::cp1252 {

// The Unicode code point of one Windows-1252 byte.
char16_t toUnicode(unsigned char byte);

// The Windows-1252 byte of a code point, or -1 when the code page lacks it.
int fromUnicode(char32_t codePoint);

// Windows-1252 bytes -> UTF-8 bytes.
std::string toUtf8(std::string_view cp1252);
// UTF-8 bytes -> Windows-1252 bytes; unmappable or malformed input gives '?'.
// When lossless is given it is set to false if any '?' was substituted.
std::string fromUtf8(std::string_view utf8, bool* lossless = nullptr);

// The same conversions to and from QString.
QString decode(QByteArrayView cp1252);
QByteArray encode(QStringView text, bool* lossless = nullptr);

} // namespace brindle::platform::cp1252
