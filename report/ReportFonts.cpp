#include "report/ReportFonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::report {

namespace {

// Measuring resolution: fine enough that hinting plays no part.
constexpr double kMeasureDpi = 1200.0;

const QImage& measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = int(kMeasureDpi / kMmPerInch * 1000.0 + 0.5);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

double pxToMm(double px)
{
    return px / kMeasureDpi * kMmPerInch;
}

double mmToPx(double mm)
{
    return mm / kMmPerInch * kMeasureDpi;
}

}  // namespace

namespace {

// Windows families (lower case) and the installed families with their widths.
const QHash<QString, QString>& familyMap()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("microsoft sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
    };
    return map;
}

}  // namespace

QString installedFamily(const QString& layoutFamily)
{
    return familyMap().value(layoutFamily.trimmed().toLower(), layoutFamily);
}

void installFontSubstitutions()
{
    for (auto it = familyMap().cbegin(); it != familyMap().cend(); ++it)
        QFont::insertSubstitution(it.key(), it.value());
}

QFont toQFont(const FontSpec& spec)
{
    QFont font(installedFamily(spec.family));
    font.setPointSizeF(spec.pointSize > 0 ? spec.pointSize : 10);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

namespace {

// What a layout needs of one font, made once per thread: a report of many
// rows measures every cell of every row, and making the metrics costs far
// more than asking them.  Besides the metrics it keeps the advance of each
// printable Latin-1 character, for a quick upper bound on a text's width, and
// the widths of texts measured so far (codes, dates and amounts repeat down a
// report).
struct FontMeasures {
    FontSpec spec;
    std::unique_ptr<QFontMetricsF> metrics;
    double lineSpacingMm = 0;
    // Shaping only narrows a run (kerning, ligatures) in most fonts, but a
    // few kern some pairs apart by up to about a sixteenth of an em; each
    // character's share of the bound allows for a tenth.
    double kernAllowancePx = 0;
    std::array<double, 256> advancePx{};  // 0: measure the text instead
    QHash<QString, double> widthsPx;

    explicit FontMeasures(const FontSpec& s)
        : spec(s), metrics(std::make_unique<QFontMetricsF>(toQFont(s), &measureDevice()))
    {
        lineSpacingMm = pxToMm(metrics->lineSpacing());
        kernAllowancePx = 0.1 * metrics->height();
        for (char16_t u = 0x20; u < 0x100; ++u) {
            if ((u >= 0x7f && u < 0xa0) || u == 0xad)
                continue;  // controls and the soft hyphen
            advancePx[u] = metrics->horizontalAdvance(QString(QChar(u)));
        }
    }

    double widthPx(const QString& text)
    {
        const auto it = widthsPx.constFind(text);
        if (it != widthsPx.constEnd())
            return *it;
        constexpr qsizetype kMostRememberedWidths = 50000;
        if (widthsPx.size() >= kMostRememberedWidths)
            widthsPx.clear();
        const double width = metrics->horizontalAdvance(text);
        widthsPx.insert(text, width);
        return width;
    }

    // A width the text cannot exceed, or a negative value when the text has
    // a character outside the table (it is then measured).
    double upperBoundPx(QStringView text) const
    {
        double bound = 0.5;  // rounding in the sums
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x100 || advancePx[u] <= 0)
                return -1;
            bound += advancePx[u] + kernAllowancePx;
        }
        return bound;
    }
};

FontMeasures& measuresOf(const FontSpec& spec)
{
    thread_local std::vector<std::unique_ptr<FontMeasures>> cache;
    thread_local FontMeasures* last = nullptr;
    if (last && last->spec == spec)
        return *last;
    for (const auto& e : cache)
        if (e->spec == spec)
            return *(last = e.get());
    constexpr size_t kMostMeasuredFonts = 64;
    if (cache.size() >= kMostMeasuredFonts)
        cache.clear();
    cache.push_back(std::make_unique<FontMeasures>(spec));
    return *(last = cache.back().get());
}

}  // namespace

double textWidthMm(const FontSpec& font, const QString& text)
{
    return pxToMm(measuresOf(font).widthPx(text));
}

bool textWiderThan(const FontSpec& font, const QString& text, double widthMm)
{
    FontMeasures& measures = measuresOf(font);
    const double bound = measures.upperBoundPx(text);
    if (bound >= 0 && pxToMm(bound) <= widthMm)
        return false;
    return pxToMm(measures.widthPx(text)) > widthMm;
}

double lineHeightMm(const FontSpec& font)
{
    return measuresOf(font).lineSpacingMm;
}

QStringList wrapText(const FontSpec& font, const QString& text, double widthMm)
{
    QStringList out;
    FontMeasures& measures = measuresOf(font);
    const double widthPx = mmToPx(qMax(widthMm, 0.1));
    const QStringList paragraphs = text.contains(u'\n')
                                       ? QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n')
                                       : QStringList{text};
    std::optional<QFont> qfont;
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            out << QString();
            continue;
        }
        // Most cells are one short line: a paragraph of plain characters
        // that clearly fits is that line, without laying it out.  The exact
        // width must clear the box by a dot, so that rounding in the line
        // breaker cannot decide otherwise.
        const double bound = measures.upperBoundPx(paragraph);
        if (bound >= 0 && (bound <= widthPx || measures.widthPx(paragraph) <= widthPx - 1.0)) {
            QString piece = paragraph;
            while (piece.endsWith(u' '))
                piece.chop(1);
            out << piece;
            continue;
        }
        if (!qfont)
            qfont = toQFont(font);
        QTextLayout layout(paragraph, *qfont, &measureDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            while (piece.endsWith(u' '))
                piece.chop(1);
            out << piece;
        }
        layout.endLayout();
    }
    return out;
}

}  // namespace brindle::report
