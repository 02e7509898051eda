/*
 * Converts between QColor, 00BBGGRR numbers and their stored text, with kNamed as the one table
 * that both write and read search. Text produced by write is turned back into the same number by
 * read.
 */
#include "pos/ColourCodec.h"

#include <array>

namespace brindle::pos::ColourCodec {

namespace {

struct NamedColour {
    const char* name;
    quint32 value;  // 00BBGGRR
};

constexpr quint32 bgr(quint32 r, quint32 g, quint32 b) { return (b << 16) | (g << 8) | r; }

constexpr std::array<NamedColour, 20> kNamed = {{
    {"clBlack", bgr(0, 0, 0)},         {"clMaroon", bgr(128, 0, 0)},
    {"clGreen", bgr(0, 128, 0)},       {"clOlive", bgr(128, 128, 0)},
    {"clNavy", bgr(0, 0, 128)},        {"clPurple", bgr(128, 0, 128)},
    {"clTeal", bgr(0, 128, 128)},      {"clGray", bgr(128, 128, 128)},
    {"clSilver", bgr(192, 192, 192)},  {"clRed", bgr(255, 0, 0)},
    {"clLime", bgr(0, 255, 0)},        {"clYellow", bgr(255, 255, 0)},
    {"clBlue", bgr(0, 0, 255)},        {"clFuchsia", bgr(255, 0, 255)},
    {"clAqua", bgr(0, 255, 255)},      {"clWhite", bgr(255, 255, 255)},
    {"clMoneyGreen", bgr(192, 220, 192)}, {"clSkyBlue", bgr(166, 202, 240)},
    {"clCream", bgr(255, 251, 240)},   {"clMedGray", bgr(160, 160, 164)},
}};

} // namespace

quint32 valueOf(const QColor& colour)
{
    return bgr(quint32(colour.red()), quint32(colour.green()), quint32(colour.blue()));
}

QColor colourOf(quint32 value)
{
    // The top byte of value is ignored, so $01FF0000 and $00FF0000 both give blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QString write(quint32 value)
{
    for (const NamedColour& c : kNamed)
        if (c.value == value)
            return QString::fromLatin1(c.name);
    // All 32 bits are written, so a top byte that is not zero is kept in the text.
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<quint32> read(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const NamedColour& c : kNamed)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.value;
    bool ok = false;
    quint32 value = 0;
    // The leading "$" picks the base: "$FF" and "255" are the same value, red. A "$" with no
    // digits fails in toUInt and gives nullopt.
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toUInt(&ok, 16);
    else
        value = t.toUInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace brindle::pos::ColourCodec
