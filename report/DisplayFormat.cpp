#include "report/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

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

// Formats the magnitude of value with one section (no sign handling).
QString formatSection(double magnitude, const QString& section)
{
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
    if (first < 0)
        return literal(section);
    // a decimal point straight after the last placeholder belongs to the number
    const QString prefix = literal(section.left(first));
    const QString body = section.mid(first, last - first + 1);
    const QString suffix = literal(section.mid(last + 1));

    const int point = int(body.indexOf(u'.'));
    const QString intPart = point >= 0 ? body.left(point) : body;
    const QString fracPart = point >= 0 ? body.mid(point + 1) : QString();
    const int maxDecimals = int(fracPart.count(u'0') + fracPart.count(u'#'));
    const int minDecimals = int(fracPart.count(u'0'));
    const int minIntDigits = int(intPart.count(u'0'));
    const bool thousands = intPart.contains(u',');

    // rounding half away from zero, as the layouts expect
    const double scale = std::pow(10.0, maxDecimals);
    const double rounded = std::round(magnitude * scale) / scale;
    QString digits = QString::number(rounded, 'f', maxDecimals);
    QString whole = digits, frac;
    if (maxDecimals > 0) {
        whole = digits.section(u'.', 0, 0);
        frac = digits.section(u'.', 1, 1);
        while (frac.size() > minDecimals && frac.endsWith(u'0'))
            frac.chop(1);
    }
    if (whole == u"0" && minIntDigits == 0)
        whole.clear();
    while (whole.size() < minIntDigits)
        whole.prepend(u'0');
    if (thousands) {
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    QString number = whole;
    if (!frac.isEmpty())
        number += u'.' + frac;
    if (number.isEmpty())
        number = QStringLiteral("0");
    return prefix + number + suffix;
}

}  // namespace

QString formatNumber(double value, const QString& format)
{
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    const QStringList parts = sections(format);
    if (value == 0 && parts.size() >= 3 && !parts.at(2).isEmpty())
        return formatSection(0, parts.at(2));
    if (value < 0 && parts.size() >= 2 && !parts.at(1).isEmpty())
        return formatSection(-value, parts.at(1));
    const QString text = formatSection(std::abs(value), parts.at(0));
    // no minus sign on a value that rounds to nothing
    const bool showsNonZero = std::any_of(text.begin(), text.end(),
                                          [](QChar c) { return c.isDigit() && c != u'0'; });
    return value < 0 && showsNonZero ? u'-' + text : text;
}

QString formatDateTime(const QDateTime& value, const QString& format)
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
    return QLocale(QLocale::English, QLocale::NewZealand).toString(value, qt);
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
