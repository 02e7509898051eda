/*
 * Reads and changes single keys of an INI file while keeping the rest of its bytes. The file is
 * split into physical lines that hold their own terminators, so joining them again gives the same
 * content. Reads and writes both go through locate, which finds the lines of a section and key, so
 * they agree on which line counts. An IniFile holds only the path and loads the file anew on each
 * call, whereas an Edit works on one loaded copy that update saves at the end under a lock.
 */
#include "platform/IniFile.h"

#include "platform/CodePage.h"
#include "platform/FileLock.h"
#include "platform/FolderEntry.h"

#include <QFile>
#include <limits>
#include <vector>

namespace brindle::platform {

namespace {

// One physical line of the file, its terminator included, as stored.
struct Line {
    QByteArray raw;
};

// Each terminator stays with the line it ends: "a\r\nb" gives "a\r\n" and "b". Only the last line
// can lack one, and an empty file gives no lines.
std::vector<Line> splitLines(const QByteArray& bytes)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            // CR LF is one terminator; without the skip, the LF would become a blank line of its
            // own.
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            lines.push_back({bytes.mid(start, i + 1 - start)});
            start = i + 1;
        }
    }
    if (start < n)
        lines.push_back({bytes.mid(start)});
    return lines;
}

// The view points into line.raw and is good only until that line changes. Its size is also the
// offset where the terminator starts, which writeLine relies on.
QByteArrayView content(const Line& line)
{
    QByteArrayView v(line.raw);
    while (!v.isEmpty() && (v.back() == '\n' || v.back() == '\r'))
        v.chop(1);
    return v;
}

bool hasTerminator(const Line& line)
{
    return !line.raw.isEmpty() && (line.raw.back() == '\n' || line.raw.back() == '\r');
}

QByteArrayView trimmed(QByteArrayView v)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!v.isEmpty() && blank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && blank(v.back()))
        v.chop(1);
    return v;
}

// Only wanted is trimmed here; callers pass stored already trimmed.
bool sameName(QByteArrayView stored, const QString& wanted)
{
    return cp1252::decode(stored).compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

// The section name of a header line, or false when the line is no header.
bool sectionName(const Line& line, QByteArrayView* name)
{
    QByteArrayView v = trimmed(content(line));
    if (v.isEmpty() || v.front() != '[')
        return false;
    v = v.sliced(1);
    // A header without a closing bracket still counts, its name running to the end of the line;
    // text after the bracket is ignored, so "[ Lane ] x" names "Lane".
    const qsizetype close = v.indexOf(']');
    *name = trimmed(close < 0 ? v : v.first(close));
    return true;
}

// The key and raw value of a "key=value" line, or false for anything else
// (blank lines, comments, lines without an equals sign).
bool keyValue(const Line& line, QByteArrayView* key, QByteArrayView* value)
{
    const QByteArrayView v = trimmed(content(line));
    if (v.isEmpty() || v.front() == ';')
        return false;
    // The first equals sign splits the line, so "a=b=c" has the key "a" and the value "b=c".
    const qsizetype eq = v.indexOf('=');
    if (eq < 0)
        return false;
    *key = trimmed(v.first(eq));
    *value = trimmed(v.sliced(eq + 1));
    return true;
}

// Where a section and a key sit in the file; -1 when absent.
struct Location {
    int header = -1;      // line of the section header
    int key = -1;         // line of the key
    int lastInSection = -1; // last non-blank line of the section
};

// Scans on after the key is found, since lastInSection must reach the section's end. For a header
// at 0, a key at 1, a blank line at 2 and another header at 3, lastInSection is 1. An empty
// section has its header there, and key is set only when header is.
Location locate(const std::vector<Line>& lines, const QString& section, const QString& key)
{
    Location loc;
    bool inSection = false;
    for (int i = 0; i < int(lines.size()); ++i) {
        QByteArrayView name;
        if (sectionName(lines[i], &name)) {
            if (inSection)
                break;  // only the first matching section counts
            if (sameName(name, section)) {
                inSection = true;
                loc.header = i;
                loc.lastInSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!trimmed(content(lines[i])).isEmpty())
            loc.lastInSection = i;
        QByteArrayView k, v;
        if (loc.key < 0 && keyValue(lines[i], &k, &v) && sameName(k, key))
            loc.key = i;
    }
    return loc;
}

// A missing file loads as no lines, so reads give the default and a write starts a new file.
std::vector<Line> load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return splitLines(f.readAll());
}

QString unquoted(QByteArrayView value)
{
    // A lone quote is shorter than a pair and stays. Just one pair is taken off, and blanks inside
    // it are kept because the trimming came before.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return cp1252::decode(value);
}

// Each CR or LF becomes its own blank, so a CR LF pair gives two.
QByteArray singleLine(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return cp1252::encode(s);
}

QString readLine(const std::vector<Line>& lines, const QString& section, const QString& key,
                 const QString& defaultValue)
{
    const Location loc = locate(lines, section, key);
    // Only an absent key gives the default; "Key=" with nothing after it reads as an empty string.
    if (loc.key < 0)
        return defaultValue;
    QByteArrayView k, v;
    keyValue(lines[size_t(loc.key)], &k, &v);
    return unquoted(v);
}

} // namespace

IniFile::IniFile(QString path)
    : path_(std::move(path))
{
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return readLine(load(path_), section, key, defaultValue);
}

// Takes the sign first, then the base prefix, then digits alone: "-$1F" gives -31. On failure
// *value is left untouched.
bool IniFile::parseInteger(const QString& text, int* value)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    // Catches empty text and a bare sign or prefix, such as "-" or "0x".
    if (t.isEmpty())
        return false;
    // Checked here because toLongLong would itself accept a further sign or blanks, letting "+-5"
    // or "- 5" through.
    for (QChar c : t) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex = base == 16 && ((c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                                        || (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
        if (!digit && !hex)
            return false;
    }
    bool ok = false;
    const qlonglong magnitude = t.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong v = negative ? -magnitude : magnitude;
    // The 64-bit step lets -2147483648 pass, though its magnitude does not fit an int; "$FFFFFFFF"
    // is 4294967295 and is refused, not wrapped to -1.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *value = int(v);
    return true;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    int v = 0;
    // An absent key reads as empty text, which does not parse, so it takes the same way to the
    // default as a malformed value.
    return parseInteger(readString(section, key), &v) ? v : defaultValue;
}

// Any nonzero integer is true, while a word such as "true" is no integer and gives the default.
bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

namespace {

void writeLine(std::vector<Line>& lines, const QString& section, const QString& key, const QString& value)
{
    static const QByteArray crlf("\r\n");
    const Location loc = locate(lines, section, key);
    const QByteArray valueBytes = singleLine(value);

    if (loc.key >= 0) {
        Line& line = lines[size_t(loc.key)];
        QByteArrayView k, v;
        keyValue(line, &k, &v);
        // Copied out before line.raw is replaced, as the views k and v point into the old bytes.
        // The key keeps its stored spelling, but blanks around it and the value go: " Port = 80"
        // set to 90 becomes "Port=90".
        const QByteArray terminator = line.raw.sliced(content(line).size());
        line.raw = k.toByteArray() + '=' + valueBytes + (terminator.isEmpty() ? crlf : terminator);
    } else {
        const QByteArray newLine = singleLine(key.trimmed()) + '=' + valueBytes + crlf;
        if (loc.header >= 0) {
            Line& last = lines[size_t(loc.lastInSection)];
            // The section may end the file without a line break; the new key would otherwise be
            // joined to that line.
            if (!hasTerminator(last))
                last.raw += crlf;
            // Placed before the blank lines that trail the section, so they still separate it from
            // the next header.
            lines.insert(lines.begin() + loc.lastInSection + 1, Line{newLine});
        } else {
            if (!lines.empty() && !hasTerminator(lines.back()))
                lines.back().raw += crlf;
            lines.push_back({'[' + singleLine(section.trimmed()) + ']' + crlf});
            lines.push_back({newLine});
        }
    }
}

// Leaving early without commit lets the EntryWriter's destructor remove the temporary file, and
// the old file stays.
bool save(const QString& path, const std::vector<Line>& lines)
{
    EntryWriter out(path);
    if (!out.open())
        return false;
    for (const Line& line : lines)
        if (!out.write(line.raw))
            return false;
    return out.commit();
}


} // namespace

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    std::vector<Line> lines = load(path_);
    writeLine(lines, section, key, value);
    return save(path_, lines);
}

// Defined here so that the header need not know Line; the destructor of Edit is in this file too,
// because unique_ptr needs the complete type to delete it.
struct IniFile::Edit::Lines {
    std::vector<Line> lines;
};

IniFile::Edit::Edit(std::unique_ptr<Lines> lines) : lines_(std::move(lines)) {}
IniFile::Edit::~Edit() = default;

QString IniFile::Edit::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return readLine(lines_->lines, section, key, defaultValue);
}

int IniFile::Edit::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    int v = 0;
    return parseInteger(readString(section, key), &v) ? v : defaultValue;
}

void IniFile::Edit::writeString(const QString& section, const QString& key, const QString& value)
{
    writeLine(lines_->lines, section, key, value);
}

void IniFile::Edit::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

// Removes only the first matching line; a later duplicate in the section then becomes the one that
// is read.
void IniFile::Edit::removeKey(const QString& section, const QString& key)
{
    const Location loc = locate(lines_->lines, section, key);
    if (loc.key >= 0)
        lines_->lines.erase(lines_->lines.begin() + loc.key);
}

// The change callback must write through its Edit: a writeString on the IniFile inside it would be
// overwritten when the copy is saved. The Edit lives only until update returns, so no reference to
// it may be kept.
bool IniFile::update(const std::function<void(Edit&)>& change)
{
    const FileLock lock(path_ + QStringLiteral(".lock"), -1);
    if (!lock.held())
        return false;
    auto lines = std::make_unique<Edit::Lines>();
    // Loaded only once the lock is held, so the copy includes what the previous holder saved; the
    // lock lasts until the save has returned.
    lines->lines = load(path_);
    Edit edit(std::move(lines));
    change(edit);
    return save(path_, edit.lines_->lines);
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace brindle::platform
