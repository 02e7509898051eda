// Fonts of the layouts on this system.  The layouts name Windows fonts;
// each maps onto an installed font with the same character widths (the
// Liberation family), so that widths and wrapping come out as designed.
// Text is measured at a fixed resolution, independent of any device.
#pragma once

#include "report/ReportModel.h"

#include <QFont>
#include <QStringList>

namespace brindle::report {

// The installed family that stands in for a family named by a layout.
QString installedFamily(const QString& layoutFamily);
// Makes widgets that name one of those Windows families draw with the same
// stand-in.  Called once at program start, before any widget is made.
void installFontSubstitutions();
QFont toQFont(const FontSpec& spec);

// Widths are remembered per font and text (per thread), so a text measured
// again costs a look-up.
double textWidthMm(const FontSpec& font, const QString& text);
// Whether the text on one line is wider than widthMm: textWidthMm(font, text)
// > widthMm, answered without measuring when the text is plainly short.
bool textWiderThan(const FontSpec& font, const QString& text, double widthMm);
double lineHeightMm(const FontSpec& font);
// Breaks text into lines no wider than widthMm, at word boundaries where it
// can (a word longer than the width is broken inside); line breaks in the
// text always start a new line.
QStringList wrapText(const FontSpec& font, const QString& text, double widthMm);

}  // namespace brindle::report
