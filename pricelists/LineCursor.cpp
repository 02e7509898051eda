/*
 * Cuts a line of text from left to right and splits a file's bytes into such lines. The cutting
 * methods never shorten the line: they move one offset, at_, forward, and it never passes the
 * line's end. The fixed-position methods ignore that offset and read the whole line, so both
 * styles can be mixed on one cursor. readListFile reads the bytes and hands them to
 * splitListLines, which decodes them line by line.
 */
#include "pricelists/LineCursor.h"

#include "platform/CodePage.h"

#include <QFile>

namespace brindle::pricelists {

QString LineCursor::field(QChar separator)
{
    // On "ab,cd" the first comma field is "ab" and at_ becomes 3. A second finds no comma, returns
    // empty and leaves at_ at 3, so rest() still gives "cd".
    const qsizetype found = line_.indexOf(separator, at_);
    if (found < 0)
        return {};
    QString out = line_.mid(at_, found - at_);
    at_ = found + 1;
    return out;
}

QString LineCursor::fieldOrRest(QChar separator)
{
    const qsizetype found = line_.indexOf(separator, at_);
    if (found < 0)
        return rest();
    return field(separator);
}

QString LineCursor::rest()
{
    QString out = line_.mid(at_);
    at_ = line_.size();
    return out;
}

void LineCursor::dropThrough(QChar c)
{
    const qsizetype found = line_.indexOf(c, at_);
    if (found >= 0)
        at_ = found + 1;
}

QString LineCursor::maybeQuoted()
{
    if (!contains(QLatin1Char('"')))
        return commaField();
    dropThrough(QLatin1Char('"'));
    // With no closing quote this is empty and the cursor stays just after the opening one.
    QString out = field(QLatin1Char('"'));
    dropThrough(QLatin1Char(','));
    return out;
}

QString LineCursor::csvField()
{
    if (at_ >= line_.size())
        return {};
    if (line_.at(at_) != QLatin1Char('"'))
        return fieldOrRest(QLatin1Char(','));
    QString out;
    qsizetype i = at_ + 1;
    while (i < line_.size()) {
        const QChar c = line_.at(i);
        if (c != QLatin1Char('"')) {
            out += c;
            ++i;
            continue;
        }
        // Tested before the closing quote, or a doubled one could end the field. In "6"" pipe",EA
        // the pair gives one quote, the field is 6" pipe and at_ lands on the E.
        if (i + 1 < line_.size() && line_.at(i + 1) == QLatin1Char('"')) {
            out += c;
            i += 2;
            continue;
        }
        if (i + 1 >= line_.size() || line_.at(i + 1) == QLatin1Char(',')) {
            at_ = i + 1 < line_.size() ? i + 2 : i + 1;
            return out;
        }
        out += c;   // an unescaped quote inside the field
        ++i;
    }
    // No closing quote: the field runs to the end of the line.
    at_ = line_.size();
    return out;
}

QString LineCursor::fixed(int position, int width) const
{
    return fixedView(position, width).toString();
}

QString LineCursor::fixedRest(int position) const
{
    return fixedRestView(position).toString();
}

QStringView LineCursor::fixedView(int position, int width) const
{
    // Positions count from 1, hence the minus one below. On a line of 70 characters, position 69
    // with width 4 gives the last two.
    if (position < 1 || width <= 0 || position > line_.size())
        return {};
    return QStringView(line_).mid(position - 1, width);
}

QStringView LineCursor::fixedRestView(int position) const
{
    if (position < 1 || position > line_.size())
        return {};
    return QStringView(line_).mid(position - 1);
}

std::vector<QString> splitListLines(QByteArrayView bytes)
{
    std::vector<QString> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = bytes.size();
        qsizetype stop = end;
        // Drops one CR at most. The stop > start test keeps an empty first line from reading
        // before the buffer.
        if (stop > start && bytes.at(stop - 1) == '\r')
            --stop;
        lines.push_back(platform::cp1252::decode(bytes.sliced(start, stop - start)));
        start = end + 1;
    }
    return lines;
}

ListFile readListFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ListFileError(QStringLiteral("The file %1 cannot be read: %2.").arg(path, file.errorString()).toStdString());
    // readAll reports no failure itself and may return part of the file, so the error state is
    // checked before the bytes are used.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ListFileError(QStringLiteral("The file %1 cannot be read: %2.").arg(path, file.errorString()).toStdString());
    return {path, splitListLines(bytes)};
}

bool isEmptyListLine(QStringView line)
{
    // A line of no characters counts as empty too.
    for (const QChar c : line) {
        switch (c.unicode()) {
        case ',':
        case ';':
        case '\t':
        case ' ':
        case '"':
            continue;
        default:
            return false;
        }
    }
    return true;
}

} // namespace brindle::pricelists
