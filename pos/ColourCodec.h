#pragma once
// The colour text of the touch-button tables (HospBtn.btncolor,
// HospBtnLnk.button).
//
// A colour is a 24-bit value with red in the low byte, green in the middle
// byte and blue in the high byte (00BBGGRR).  One of the twenty named
// colours is written as its name ("clRed"); any other value as "$" and
// eight upper-case hexadecimal digits ("$00FF4080" for red 128, green 64,
// blue 255).  Reading accepts a name in any letter case, or a number
// written with "$" in hexadecimal or in plain decimal.
#include <QColor>
#include <QString>

#include <optional>

namespace brindle::pos {

namespace ColourCodec {

// The stored value of a colour (00BBGGRR).
quint32 valueOf(const QColor& colour);
QColor colourOf(quint32 value);

QString write(quint32 value);
inline QString write(const QColor& colour) { return write(valueOf(colour)); }
// nullopt for a text that is neither a known name nor a number (or empty).
std::optional<quint32> read(const QString& text);

} // namespace ColourCodec

} // namespace brindle::pos
