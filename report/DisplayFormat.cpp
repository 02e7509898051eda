#include "report/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace brindle::report {

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

// Splits a format at ';' outside quotes.
QStringList sections(const QString& format)
{
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            current += c;
        } else if (c == u';') {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

// Literal text of a prefix or suffix: quotes removed.
QString literal(const QString& text)
{
    QString out;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

// One section of a number format, taken apart once: the literal text
// around the digits and what the digits ask for.
struct NumberSection {
    bool empty = true;         // nothing between the semicolons
    bool literalOnly = true;   // no digit placeholder: prints as its text
    QString prefix, suffix;    // quotes removed (literalOnly: the whole text)
    int maxDecimals = 0, minDecimals = 0, minIntDigits = 0;
    bool thousands = false;
};

NumberSection parseSection(const QString& section)
{
    NumberSection out;
    out.empty = section.isEmpty();
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (isPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        out.prefix = literal(section);
        return out;
    }
    out.literalOnly = false;
    // a decimal point straight after the last placeholder belongs to the number
    out.prefix = literal(section.left(first));
    const QString body = section.mid(first, last - first + 1);
    out.suffix = literal(section.mid(last + 1));

    const int point = int(body.indexOf(u'.'));
    const QString intPart = point >= 0 ? body.left(point) : body;
    const QString fracPart = point >= 0 ? body.mid(point + 1) : QString();
    out.maxDecimals = int(fracPart.count(u'0') + fracPart.count(u'#'));
    out.minDecimals = int(fracPart.count(u'0'));
    out.minIntDigits = int(intPart.count(u'0'));
    out.thousands = intPart.contains(u',');
    return out;
}

double powerOfTen(int exponent)
{
    // exact for these, as std::pow gives them
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return exponent >= 0 && exponent < int(std::size(kPowers)) ? kPowers[exponent] : std::pow(10.0, exponent);
}

// Formats the magnitude of value with one section (no sign handling).
QString formatSection(double magnitude, const NumberSection& section)
{
    if (section.literalOnly)
        return section.prefix;
    // rounding half away from zero, as the layouts expect
    const double scale = powerOfTen(section.maxDecimals);
    const double rounded = std::round(magnitude * scale) / scale;
    const QString digits = QString::number(rounded, 'f', section.maxDecimals);
    QString whole = digits, frac;
    const qsizetype point = section.maxDecimals > 0 ? digits.indexOf(u'.') : -1;
    if (point >= 0) {
        whole = digits.left(point);
        frac = digits.mid(point + 1);
        while (frac.size() > section.minDecimals && frac.endsWith(u'0'))
            frac.chop(1);
    }
    if (whole == u"0" && section.minIntDigits == 0)
        whole.clear();
    while (whole.size() < section.minIntDigits)
        whole.prepend(u'0');
    if (section.thousands) {
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    QString number;
    number.reserve(section.prefix.size() + whole.size() + frac.size() + section.suffix.size() + 2);
    number += section.prefix;
    if (whole.isEmpty() && frac.isEmpty())
        number += u'0';
    number += whole;
    if (!frac.isEmpty())
        number += u'.' + frac;
    number += section.suffix;
    return number;
}

// The sections of a format, taken apart once per format and thread: a
// report formats every amount of every row through a handful of formats.
const std::vector<NumberSection>& numberSections(const QString& format)
{
    // few formats, so a short list beats hashing the format each time
    struct Parsed {
        QString format;
        std::vector<NumberSection> sections;
    };
    thread_local std::vector<Parsed> cache;
    for (const Parsed& p : cache)
        if (p.format.size() == format.size() && p.format == format)
            return p.sections;
    constexpr size_t kMostFormats = 32;
    if (cache.size() >= kMostFormats)
        cache.clear();
    Parsed parsed{format, {}};
    for (const QString& section : sections(format))
        parsed.sections.push_back(parseSection(section));
    cache.push_back(std::move(parsed));
    return cache.back().sections;
}

}  // namespace

QString formatNumber(double value, const QString& format)
{
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    const std::vector<NumberSection>& parts = numberSections(format);
    if (value == 0 && parts.size() >= 3 && !parts.at(2).empty)
        return formatSection(0, parts.at(2));
    if (value < 0 && parts.size() >= 2 && !parts.at(1).empty)
        return formatSection(-value, parts.at(1));
    const QString text = formatSection(std::abs(value), parts.at(0));
    // no minus sign on a value that rounds to nothing
    const bool showsNonZero = std::any_of(text.begin(), text.end(),
                                          [](QChar c) { return c.isDigit() && c != u'0'; });
    return value < 0 && showsNonZero ? u'-' + text : text;
}

namespace {

QString qtDateFormatOf(const QString& format)
{
    // Translates the layout notation into Qt's: m/mm/mmm/mmmm are months
    // except straight after an hour, n/nn are minutes, text is quoted.
    QString qt;
    QString pendingLiteral;
    bool afterHour = false;
    auto flushLiteral = [&] {
        if (!pendingLiteral.isEmpty()) {
            qt += u'\'' + QString(pendingLiteral).replace(u'\'', QStringLiteral("''")) + u'\'';
            pendingLiteral.clear();
        }
    };
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        QString token;
        if (c == u'd') {
            token = QString(qMin(run, 4), u'd');
            afterHour = false;
        } else if (c == u'm') {
            token = afterHour && run <= 2 ? QString(run, u'm') : QString(qMin(run, 4), u'M');
            afterHour = false;
        } else if (c == u'y') {
            token = run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            afterHour = false;
        } else if (c == u'h') {
            token = QString(qMin(run, 2), u'h');
            afterHour = true;
        } else if (c == u'n') {
            token = QString(qMin(run, 2), u'm');
            afterHour = false;
        } else if (c == u's') {
            token = QString(qMin(run, 2), u's');
            afterHour = false;
        } else if (format.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            flushLiteral();
            qt += QStringLiteral("AP");
            i += 5;
            continue;
        } else if (c == u'"' || c == u'\'') {
            const int end = int(format.indexOf(format.at(i), i + 1));
            pendingLiteral += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? int(format.size()) : end + 1;
            continue;
        } else {
            pendingLiteral += format.mid(i, run);
            i += run;
            continue;
        }
        flushLiteral();
        qt += token;
        i += run;
    }
    flushLiteral();
    return qt;
}

}  // namespace

QString formatDateTime(const QDateTime& value, const QString& format)
{
    // each format translated once per thread
    thread_local QHash<QString, QString> translated;
    auto it = translated.constFind(format);
    if (it == translated.constEnd()) {
        constexpr qsizetype kMostDateFormats = 256;
        if (translated.size() >= kMostDateFormats)
            translated.clear();
        it = translated.insert(format, qtDateFormatOf(format));
    }
    static const QLocale newZealand(QLocale::English, QLocale::NewZealand);
    return newZealand.toString(value, *it);
}

QString formatValue(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return formatNumber(value.toDouble(), format);
    case QMetaType::QDate:
        return format.isEmpty() ? QLocale::system().toString(value.toDate(), QLocale::ShortFormat)
                                : formatDateTime(QDateTime(value.toDate(), QTime(0, 0)), format);
    case QMetaType::QDateTime:
        return format.isEmpty()
                   ? QLocale::system().toString(value.toDateTime(), QLocale::ShortFormat)
                   : formatDateTime(value.toDateTime(), format);
    case QMetaType::QTime:
        return format.isEmpty()
                   ? QLocale::system().toString(value.toTime(), QLocale::LongFormat)
                   : formatDateTime(QDateTime(QDate(2000, 1, 1), value.toTime()), format);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

}  // namespace brindle::report
