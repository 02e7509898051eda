#include "report/ReportFonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>

#include <memory>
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

// The metrics of each font a layout measures with, made once per thread:
// a report of many rows measures every cell of every row, and making the
// metrics costs far more than asking them.  A reference stays valid until
// the next call.
const QFontMetricsF& measureMetrics(const FontSpec& spec)
{
    struct Entry {
        FontSpec spec;
        std::unique_ptr<QFontMetricsF> metrics;
    };
    thread_local std::vector<Entry> cache;
    for (const Entry& e : cache)
        if (e.spec == spec)
            return *e.metrics;
    constexpr size_t kMostMeasuredFonts = 64;
    if (cache.size() >= kMostMeasuredFonts)
        cache.clear();
    cache.push_back({spec, std::make_unique<QFontMetricsF>(toQFont(spec), &measureDevice())});
    return *cache.back().metrics;
}

}  // namespace

double textWidthMm(const FontSpec& font, const QString& text)
{
    return pxToMm(measureMetrics(font).horizontalAdvance(text));
}

double lineHeightMm(const FontSpec& font)
{
    return pxToMm(measureMetrics(font).lineSpacing());
}

QStringList wrapText(const FontSpec& font, const QString& text, double widthMm)
{
    QStringList out;
    const QStringList paragraphs = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                       .split(u'\n');
    const QFont qfont = toQFont(font);
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(paragraph, qfont, &measureDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(mmToPx(qMax(widthMm, 0.1)));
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
