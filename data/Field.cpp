#include "data/Table.h"

#include "data/Bytes.h"
#include "data/TextValues.h"
#include "data/dbf/TableImpl.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <cstring>

namespace brindle::data {

using namespace dbf;

namespace {

QString trimRight(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && (s[n - 1] == QLatin1Char(' ') || s[n - 1] == QChar(0)))
        --n;
    s.truncate(n);
    return s;
}

} // namespace

const FieldDesc& Field::desc() const
{
    return TableInternals::of(*table_).header.layout.fields[size_t(index_)];
}

QString Field::name() const
{
    return QString::fromStdString(desc().name);
}

bool Field::isNull() const
{
    const Table::Impl& d = TableInternals::of(*table_);
    const FieldDesc& f = desc();
    const uint8_t* r = d.data();
    if (nullBitSet(d.header.layout, r, f.nullBit))
        return true;
    const uint8_t* p = r + f.offset;
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        double v;
        return !parseNumber(p, f.length, v);
    }
    case FieldType::Date:
        return !parseDate(p).isValid();
    case FieldType::DateTime:
        return !parseDateTime(p).isValid();
    case FieldType::Logical:
        return *p == '?' || *p == ' ' || *p == 0;
    default:
        return false;
    }
}

QByteArray Field::asBytes() const
{
    const Table::Impl& d = TableInternals::of(*table_);
    const FieldDesc& f = desc();
    const uint8_t* r = d.data();
    if (nullBitSet(d.header.layout, r, f.nullBit))
        return QByteArray();
    const uint8_t* p = r + f.offset;
    switch (f.type) {
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Blob: {
        auto pending = d.pendingMemo.find(index_);
        if (pending != d.pendingMemo.end())
            return pending->second;
        return d.memo.read(memoBlock(f, r));
    }
    case FieldType::Varchar:
    case FieldType::Varbinary: {
        size_t n = f.length;
        if (nullBitSet(d.header.layout, r, f.varLengthBit))
            n = std::min<size_t>(p[f.length - 1], size_t(f.length) - 1);
        return QByteArray(reinterpret_cast<const char*>(p), qsizetype(n));
    }
    default:
        return QByteArray(reinterpret_cast<const char*>(p), f.length);
    }
}

QString Field::asString() const
{
    const Table::Impl& d = TableInternals::of(*table_);
    const FieldDesc& f = desc();
    const uint8_t* r = d.data();
    if (nullBitSet(d.header.layout, r, f.nullBit))
        return QString();
    const uint8_t* p = r + f.offset;
    switch (f.type) {
    case FieldType::Character:
        return d.codec->decode(p, trimmedLength(p, f.length));
    case FieldType::Varchar:
    case FieldType::Varbinary: {
        const QByteArray b = asBytes();
        return trimRight(d.codec->decode(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())));
    }
    case FieldType::Memo: {
        const QByteArray b = asBytes();
        if (f.flags & kFlagBinary) {
            // Our Unicode columns hold UTF-8; a binary memo another program
            // filled with text in the table's code page is read in that.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = utf8(b);
            if (!utf8.hasError())
                return text;
        }
        return d.codec->decode(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
    }
    case FieldType::General:
    case FieldType::Blob:
        return QString::fromUtf8(asBytes());
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Currency:
        return isNull() ? QString() : doubleText(asFloat());
    case FieldType::Integer:
        return QString::number(asInteger());
    case FieldType::Date: {
        const QDate date = parseDate(p);
        return date.isValid() ? date.toString(QLatin1String("dd/MM/yyyy")) : QString();
    }
    case FieldType::DateTime: {
        const QDateTime when = parseDateTime(p);
        return when.isValid() ? when.toString(QLatin1String("dd/MM/yyyy hh:mm:ss")) : QString();
    }
    case FieldType::Logical:
        return isNull() ? QString() : (asBoolean() ? QStringLiteral("True") : QStringLiteral("False"));
    case FieldType::NullFlags:
        break;
    }
    return QString();
}

double Field::asFloat() const
{
    const Table::Impl& d = TableInternals::of(*table_);
    const FieldDesc& f = desc();
    const uint8_t* r = d.data();
    if (nullBitSet(d.header.layout, r, f.nullBit))
        return 0;
    const uint8_t* p = r + f.offset;
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        double v = 0;
        return parseNumber(p, f.length, v) ? v : 0;
    }
    case FieldType::Integer:
        return double(int32_t(getLE32(p)));
    case FieldType::Double: {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    case FieldType::Currency: {
        int64_t v;
        std::memcpy(&v, p, 8);
        return double(v) / 10000.0;
    }
    case FieldType::Logical:
        return asBoolean() ? 1 : 0;
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Memo: {
        bool ok = false;
        const double v = asString().trimmed().toDouble(&ok);
        return ok ? v : 0;
    }
    default:
        return 0;
    }
}

qint64 Field::asInteger() const
{
    const FieldDesc& f = desc();
    if (f.type == FieldType::Integer) {
        const Table::Impl& d = TableInternals::of(*table_);
        const uint8_t* r = d.data();
        if (nullBitSet(d.header.layout, r, f.nullBit))
            return 0;
        return int32_t(getLE32(r + f.offset));
    }
    const double v = asFloat();
    if (!(v == v) || v > 9.2e18 || v < -9.2e18)
        return 0;
    return std::llround(v);
}

QDate Field::asDate() const
{
    const Table::Impl& d = TableInternals::of(*table_);
    const FieldDesc& f = desc();
    const uint8_t* r = d.data();
    if (nullBitSet(d.header.layout, r, f.nullBit))
        return QDate();
    const uint8_t* p = r + f.offset;
    switch (f.type) {
    case FieldType::Date:
        return parseDate(p);
    case FieldType::DateTime:
        return parseDateTime(p).date();
    case FieldType::Character:
    case FieldType::Varchar:
        return dateFromText(asString());
    default:
        return QDate();
    }
}

QDateTime Field::asDateTime() const
{
    const Table::Impl& d = TableInternals::of(*table_);
    const FieldDesc& f = desc();
    const uint8_t* r = d.data();
    if (nullBitSet(d.header.layout, r, f.nullBit))
        return QDateTime();
    if (f.type == FieldType::DateTime)
        return parseDateTime(r + f.offset);
    const QDate date = asDate();
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

bool Field::asBoolean() const
{
    const Table::Impl& d = TableInternals::of(*table_);
    const FieldDesc& f = desc();
    const uint8_t* r = d.data();
    if (nullBitSet(d.header.layout, r, f.nullBit))
        return false;
    const uint8_t* p = r + f.offset;
    switch (f.type) {
    case FieldType::Logical:
        return *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency:
        return asFloat() != 0;
    case FieldType::Character:
    case FieldType::Varchar:
        return boolFromText(asString());
    default:
        return false;
    }
}

QVariant Field::value() const
{
    if (isNull())
        return QVariant();
    switch (desc().type) {
    case FieldType::Character:
    case FieldType::Varchar:
        return asString();
    case FieldType::Memo:
        return asString();
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Currency:
        return asFloat();
    case FieldType::Integer:
        return asInteger();
    case FieldType::Date:
        return asDate();
    case FieldType::DateTime:
        return asDateTime();
    case FieldType::Logical:
        return asBoolean();
    default:
        return asBytes();
    }
}

// ---------------------------------------------------------------- setters

namespace {

struct Writable {
    Table::Impl& d;
    const FieldDesc& f;
    uint8_t* r;
};

Writable writable(Table* table, int index)
{
    Table::Impl& d = TableInternals::of(*table);
    const FieldDesc& f = d.header.layout.fields[size_t(index)];
    if (d.state != TableState::Edit && d.state != TableState::Append)
        throw DataError("The field " + f.name + " of table " + d.name.toStdString()
            + " can only be set while a record is being edited or added.");
    if (f.type == FieldType::NullFlags)
        throw DataError("The field " + f.name + " of table " + d.name.toStdString() + " cannot be set.");
    return Writable{d, f, d.editBuf.data()};
}

// The value as the message shows it: a long text is shown by its start.
QString shownValue(const QString& value)
{
    constexpr qsizetype kShown = 60;
    return value.size() > kShown ? value.left(kShown) + QStringLiteral("...") : value;
}

[[noreturn]] void doesNotFit(const Writable& w, const QString& what)
{
    throw DataError("The value " + shownValue(what).toStdString() + " does not fit the field " + w.f.name
        + " of table " + w.d.name.toStdString() + ".");
}

[[noreturn]] void tooLong(const Writable& w, const QString& text)
{
    throw DataError("The text \"" + shownValue(text).toStdString() + "\" is longer than the "
        + std::to_string(w.f.length) + " characters of the field " + w.f.name + " of table "
        + w.d.name.toStdString() + ".");
}

[[noreturn]] void wrongType(const Writable& w, const char* what)
{
    throw DataError("The field " + w.f.name + " of table " + w.d.name.toStdString() + " cannot hold " + what + ".");
}

// How text longer than its column is met: refused, or cut to the column by
// a caller that asked for it (Field::setStringCut).
enum class Overlong { Refuse, Cut };

// The bytes a text column keeps of bytes: trailing blanks (and, in a
// character column, NULs) beyond the width are dropped, as they read back
// the same; anything else beyond it is refused, or cut when asked.
size_t fittedLength(const Writable& w, const QByteArray& bytes, Overlong overlong, const QString& shown)
{
    size_t n = size_t(bytes.size());
    if (n <= w.f.length)
        return n;
    if (w.f.type != FieldType::Varbinary)
        n = trimmedLength(reinterpret_cast<const uint8_t*>(bytes.constData()), n);
    if (n > w.f.length && overlong == Overlong::Refuse)
        tooLong(w, shown);
    return std::min<size_t>(n, w.f.length);
}

void putText(const Writable& w, const QByteArray& bytes, Overlong overlong, const QString& shown)
{
    uint8_t* p = w.r + w.f.offset;
    switch (w.f.type) {
    case FieldType::Character: {
        const size_t n = fittedLength(w, bytes, overlong, shown);
        std::memcpy(p, bytes.constData(), n);
        std::memset(p + n, ' ', w.f.length - n);
        break;
    }
    case FieldType::Varchar:
    case FieldType::Varbinary: {
        const size_t n = fittedLength(w, bytes, overlong, shown);
        std::memset(p, 0, w.f.length);
        std::memcpy(p, bytes.constData(), n);
        const bool shorter = n < w.f.length;
        if (shorter)
            p[w.f.length - 1] = uint8_t(n);
        setNullBit(w.d.header.layout, w.r, w.f.varLengthBit, shorter);
        break;
    }
    default:
        break;
    }
}

// Numbers that are not finite are refused by every column; the rest as
// each type can hold them: a numeric column rounds to its decimals and
// refuses a number whose digits do not fit its width, an integer column
// rounds to a whole number within 32 bits, a currency column to four
// decimals within 64 bits.
void putNumber(const Writable& w, double v, const QString& typed = {})
{
    const auto refuse = [&] { doesNotFit(w, typed.isEmpty() ? QString::number(v, 'g', 17) : typed); };
    if (!std::isfinite(v))
        refuse();
    uint8_t* p = w.r + w.f.offset;
    switch (w.f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        if (!formatNumber(v, w.f.length, w.f.decimals, p))
            refuse();
        break;
    case FieldType::Integer: {
        const double rounded = std::round(v);
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
            refuse();
        putLE32(p, uint32_t(int32_t(rounded)));
        break;
    }
    case FieldType::Double:
        std::memcpy(p, &v, 8);
        break;
    case FieldType::Currency: {
        // Four decimals, rounded as a numeric column rounds them.
        std::string digits = roundedDigits(v, 4);
        std::erase(digits, '.');
        int64_t c = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), c);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()
            || !(c > -9200000000000000000LL && c < 9200000000000000000LL))
            refuse();
        std::memcpy(p, &c, 8);
        break;
    }
    case FieldType::Logical:
        *p = v != 0 ? 'T' : 'F';
        break;
    default:
        wrongType(w, "a number");
    }
}

void setMemo(const Writable& w, int index, const QByteArray& bytes)
{
    w.d.pendingMemo[index] = bytes;
}

} // namespace

void Field::setString(const QString& text)
{
    putString(text, false);
}

void Field::setStringCut(const QString& text)
{
    putString(text, true);
}

void Field::putString(const QString& text, bool cut)
{
    Writable w = writable(table_, index_);
    switch (w.f.type) {
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Varbinary:
        putText(w, w.d.codec->encode(text), cut ? Overlong::Cut : Overlong::Refuse, text);
        break;
    case FieldType::Memo:
        setMemo(w, index_, (w.f.flags & kFlagBinary) ? text.toUtf8() : w.d.codec->encode(text));
        break;
    case FieldType::General:
    case FieldType::Blob:
        setMemo(w, index_, text.toUtf8());
        break;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency: {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            clear();
            return;
        }
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            doesNotFit(w, text);
        putNumber(w, v, text);
        break;
    }
    case FieldType::Date:
        if (text.trimmed().isEmpty()) {
            clear();
            return;
        }
        if (!dateFromText(text).isValid())
            doesNotFit(w, text);
        formatDate(dateFromText(text), w.r + w.f.offset);
        break;
    case FieldType::DateTime: {
        if (text.trimmed().isEmpty()) {
            clear();
            return;
        }
        QDateTime when = QDateTime::fromString(text.trimmed(), QLatin1String("dd/MM/yyyy hh:mm:ss"));
        if (!when.isValid())
            when = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (!when.isValid())
            doesNotFit(w, text);
        formatDateTime(when, w.r + w.f.offset);
        break;
    }
    case FieldType::Logical:
        w.r[w.f.offset] = boolFromText(text) ? 'T' : 'F';
        break;
    case FieldType::NullFlags:
        break;
    }
    setNullBit(w.d.header.layout, w.r, w.f.nullBit, false);
}

void Field::setInteger(qint64 value)
{
    Writable w = writable(table_, index_);
    switch (w.f.type) {
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Memo:
        setString(QString::number(value));
        return;
    default:
        putNumber(w, double(value));
    }
    setNullBit(w.d.header.layout, w.r, w.f.nullBit, false);
}

void Field::setFloat(double value)
{
    Writable w = writable(table_, index_);
    switch (w.f.type) {
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Memo:
        if (!std::isfinite(value))
            doesNotFit(w, QString::number(value));
        setString(doubleText(value));
        return;
    default:
        putNumber(w, value);
    }
    setNullBit(w.d.header.layout, w.r, w.f.nullBit, false);
}

void Field::setDate(const QDate& date)
{
    Writable w = writable(table_, index_);
    if (!date.isValid()) {
        clear();
        return;
    }
    switch (w.f.type) {
    case FieldType::Date:
        formatDate(date, w.r + w.f.offset);
        break;
    case FieldType::DateTime:
        formatDateTime(QDateTime(date, QTime(0, 0)), w.r + w.f.offset);
        break;
    case FieldType::Character:
    case FieldType::Varchar:
        setString(date.toString(QLatin1String("dd/MM/yyyy")));
        return;
    default:
        wrongType(w, "a date");
    }
    setNullBit(w.d.header.layout, w.r, w.f.nullBit, false);
}

void Field::setDateTime(const QDateTime& when)
{
    Writable w = writable(table_, index_);
    if (!when.isValid()) {
        clear();
        return;
    }
    switch (w.f.type) {
    case FieldType::DateTime:
        formatDateTime(when, w.r + w.f.offset);
        break;
    case FieldType::Date:
        formatDate(when.date(), w.r + w.f.offset);
        break;
    case FieldType::Character:
    case FieldType::Varchar:
        setString(when.toString(QLatin1String("dd/MM/yyyy hh:mm:ss")));
        return;
    default:
        wrongType(w, "a date and time");
    }
    setNullBit(w.d.header.layout, w.r, w.f.nullBit, false);
}

void Field::setBoolean(bool value)
{
    Writable w = writable(table_, index_);
    switch (w.f.type) {
    case FieldType::Logical:
        w.r[w.f.offset] = value ? 'T' : 'F';
        break;
    case FieldType::Character:
    case FieldType::Varchar:
        setString(value ? QStringLiteral("T") : QStringLiteral("F"));
        return;
    default:
        putNumber(w, value ? 1 : 0);
    }
    setNullBit(w.d.header.layout, w.r, w.f.nullBit, false);
}

void Field::setBytes(const QByteArray& bytes)
{
    Writable w = writable(table_, index_);
    switch (w.f.type) {
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Blob:
        setMemo(w, index_, bytes);
        break;
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Varbinary:
        putText(w, bytes, Overlong::Refuse,
            w.f.type == FieldType::Varbinary
                ? QString::fromLatin1(bytes.toHex())
                : w.d.codec->decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        break;
    default:
        if (bytes.size() != w.f.length)
            wrongType(w, "these bytes");
        std::memcpy(w.r + w.f.offset, bytes.constData(), w.f.length);
    }
    setNullBit(w.d.header.layout, w.r, w.f.nullBit, false);
}

void Field::clear()
{
    Writable w = writable(table_, index_);
    if (isMemoType(w.f.type))
        setMemo(w, index_, QByteArray());
    else
        blankField(w.f, w.r);
    if (w.f.varLengthBit >= 0) {
        w.r[w.f.offset + w.f.length - 1] = 0;
        setNullBit(w.d.header.layout, w.r, w.f.varLengthBit, true);
    }
    if (w.f.type == FieldType::Logical && w.f.nullBit < 0)
        w.r[w.f.offset] = 'F';
    setNullBit(w.d.header.layout, w.r, w.f.nullBit, true);
}

void Field::setValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        clear();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        setBoolean(value.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        setInteger(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        setFloat(value.toDouble());
        break;
    case QMetaType::QDate:
        setDate(value.toDate());
        break;
    case QMetaType::QDateTime:
        setDateTime(value.toDateTime());
        break;
    case QMetaType::QByteArray:
        setBytes(value.toByteArray());
        break;
    default:
        setString(value.toString());
        break;
    }
}

} // namespace brindle::data
