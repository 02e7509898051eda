/*
 * Turns field contents and search values into fixed-length index keys that sort correctly when
 * compared byte by byte. A spec is first derived from the field, then passed to one of two key
 * builders: one reads a stored record, the other takes a QVariant to look for. Both end in the
 * same number, date and integer encoders, because a lookup matches only if equal values give
 * identical bytes. A change to one builder's conversions therefore has to be made in the other as
 * well, and keys already written to an index would no longer match.
 */
#include "data/cdx/CdxKey.h"

#include "data/Bytes.h"
#include "data/DataError.h"
#include "data/dbf/DbfFormat.h"

#include <QDate>
#include <QDateTime>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace brindle::data::cdx {

namespace {

// Being noreturn, this lets plainKeySpec end its refusing branches without returning a spec.
[[noreturn]] void unsupported(const FieldDesc& field, const char* why)
{
    throw DataError("An index tag cannot be built on field " + field.name + ": " + why);
}

// Text of an N or F field: right-aligned digits, blank when empty.
double parseNumericText(const uint8_t* p, size_t len)
{
    char buf[64];
    size_t n = 0;
    // Copies at most 63 characters, leaving room for the terminator strtod needs. Blanks and NULs
    // are dropped wherever they stand and a comma becomes a point, so "  -12,5" is parsed as
    // -12.5.
    for (size_t i = 0; i < len && n + 1 < sizeof buf; ++i) {
        char c = static_cast<char>(p[i]);
        if (c != ' ' && c != '\0')
            buf[n++] = (c == ',') ? '.' : c;
    }
    buf[n] = '\0';
    if (n == 0)
        return 0.0;
    char* end = nullptr;
    double v = std::strtod(buf, &end);
    if (end == buf || !std::isfinite(v))
        return 0.0;   // overflow marks ("****") and garbage index as zero
    return v;
}

} // namespace

// Julian day number of a "YYYYMMDD" date field, 0 for a blank or bad date.
double dayOfDateText(const uint8_t* p)
{
    int v[8];
    for (int i = 0; i < 8; ++i) {
        // One non-digit makes the whole date count as blank, so a field of eight spaces gives 0
        // and sorts before real dates.
        if (p[i] < '0' || p[i] > '9')
            return 0.0;
        v[i] = p[i] - '0';
    }
    QDate d(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
    // Eight digits can still name no day, such as "20230231", and these give 0 too.
    return d.isValid() ? static_cast<double>(d.toJulianDay()) : 0.0;
}

double dateTimeValue(int64_t julianDay, int64_t msecs)
{
    if (julianDay == 0 && msecs == 0)
        return 0.0;
    // A day has 86400000 milliseconds, so noon (43200000) on day 2451545 gives 2451545.5.
    return static_cast<double>(julianDay) + static_cast<double>(msecs) / 86400000.0;
}

double numberOfField(const FieldDesc& field, const uint8_t* record)
{
    const uint8_t* p = record + field.offset;
    switch (field.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        return parseNumericText(p, field.length);
    case FieldType::Double: {
        uint64_t bits = uint64_t(getLE32(p)) | uint64_t(getLE32(p + 4)) << 32;
        // The value is put together from two little-endian halves, so the result does not depend
        // on the host's byte order. NaN becomes 0 because it has no place in a sorted order.
        const double v = std::bit_cast<double>(bits);
        return std::isnan(v) ? 0.0 : v;
    }
    case FieldType::Currency: {
        uint64_t bits = uint64_t(getLE32(p)) | uint64_t(getLE32(p + 4)) << 32;
        // Currency is stored as a signed 64-bit count of ten-thousandths: 125000 is 12.5.
        return static_cast<double>(static_cast<int64_t>(bits)) / 10000.0;
    }
    case FieldType::Integer:
        return static_cast<int32_t>(getLE32(p));
    default:
        return 0.0;
    }
}

void encodeDouble(double value, uint8_t out[8])
{
    if (value == 0.0)
        value = 0.0;   // -0.0 and 0.0 are one key
    uint64_t bits = std::bit_cast<uint64_t>(value);
    // Negative doubles grow in bit pattern as they fall in value, so inverting every bit reverses
    // their order and also clears the top bit. For example -2.0 starts 3F FF, -1.0 starts 40 0F,
    // 0.0 starts 80 00 and 1.0 starts BF F0, which is ascending.
    if (bits & 0x8000000000000000ull)
        bits = ~bits;
    else
        bits |= 0x8000000000000000ull;
    for (int i = 7; i >= 0; --i) {
        out[i] = static_cast<uint8_t>(bits);
        bits >>= 8;
    }
}

double decodeDouble(const uint8_t in[8])
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | in[i];
    // A set top bit marks a value that was zero or positive, the reverse of the usual sign bit.
    // The round trip is exact except that -0.0 comes back as 0.0.
    if (bits & 0x8000000000000000ull)
        bits &= ~0x8000000000000000ull;
    else
        bits = ~bits;
    return std::bit_cast<double>(bits);
}

void encodeInteger(int32_t value, uint8_t out[4])
{
    // Shifting by 2^31 in unsigned arithmetic makes the smallest integer all zero bytes: -1
    // becomes 7F FF FF FF, 0 becomes 80 00 00 00 and 1 becomes 80 00 00 01.
    putBE32(out, static_cast<uint32_t>(value) + 0x80000000u);
}

int32_t decodeInteger(const uint8_t in[4])
{
    return static_cast<int32_t>(getBE32(in) - 0x80000000u);
}

namespace {

// Describes the key without a null byte; keySpecForField adds that afterwards.
KeySpec plainKeySpec(const FieldDesc& field)
{
    KeySpec s;
    // Several field types share the Double kind, so keyFromValue needs the field type to treat
    // dates and currency differently from plain numbers.
    s.fieldType = field.type;
    switch (field.type) {
    case FieldType::Character:
        if (field.length == 0 || field.length > 240)
            unsupported(field, "a character key holds 1 to 240 characters");
        s.kind = KeyKind::Text;
        s.length = field.length;
        s.trail = ' ';
        return s;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Date:
    case FieldType::DateTime:
        s.kind = KeyKind::Double;
        s.length = 8;
        s.trail = 0;
        return s;
    case FieldType::Integer:
        s.kind = KeyKind::Integer;
        s.length = 4;
        s.trail = 0;
        return s;
    case FieldType::Logical:
        s.kind = KeyKind::Logical;
        s.length = 1;
        s.trail = 0;
        return s;
    default:
        unsupported(field, "its type cannot be indexed");
    }
}

} // namespace

KeySpec keySpecForField(const FieldDesc& field)
{
    return keySpecForField(field, field.nullBit >= 0 ? NullByte::FoxPro : NullByte::None);
}

KeySpec keySpecForField(const FieldDesc& field, NullByte nulls)
{
    KeySpec s = plainKeySpec(field);
    if (nulls != NullByte::None) {
        // The null byte counts toward the 240-byte limit, so the value may take only 239. This
        // must be tested before the length grows.
        if (s.length >= 240)
            unsupported(field, "a key of a nullable character field holds 1 to 239 characters");
        s.nullable = true;
        // For a nullable character field of length 3, a null key is 00 20 20 20 with Blanks and 00
        // 00 00 00 with FoxPro.
        s.nullFill = nulls == NullByte::Blanks ? s.trail : 0x00;
        ++s.length;
    }
    return s;
}

// The spec must have been made for this same field, since its lengths govern what is copied from
// the record and written to out.
void keyFromRecord(const KeySpec& spec, const FieldDesc& field, const uint8_t* record, uint8_t* out,
                   const RecordLayout* layout)
{
    if (spec.nullable) {
        // Without a layout the null bit cannot be looked up, and the field is keyed as a value.
        if (layout && dbf::nullBitSet(*layout, record, field.nullBit)) {
            out[0] = 0x00;
            std::memset(out + 1, spec.nullFill, spec.length - 1u);
            return;
        }
        *out++ = 0x80;
    }
    const uint8_t* p = record + field.offset;
    switch (field.type) {
    case FieldType::Character:
        std::memcpy(out, p, spec.valueLength());
        return;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Currency:
        encodeDouble(numberOfField(field, record), out);
        return;
    case FieldType::Date:
        encodeDouble(dayOfDateText(p), out);
        return;
    case FieldType::DateTime:
        encodeDouble(dateTimeValue(static_cast<int32_t>(getLE32(p)), static_cast<int32_t>(getLE32(p + 4))), out);
        return;
    case FieldType::Integer:
        encodeInteger(static_cast<int32_t>(getLE32(p)), out);
        return;
    case FieldType::Logical:
        out[0] = (p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y') ? 'T' : 'F';
        return;
    default:
        // keySpecForField refuses these types, so a spec it made does not lead here.
        std::memset(out, spec.trail, spec.valueLength());
        return;
    }
}

std::string keyFromValue(const KeySpec& spec, const QVariant& value, bool prefix, const dbf::TextCodec& codec,
                         bool* overlong)
{
    if (overlong)
        *overlong = false;
    if (spec.nullable) {
        if (value.isNull() || !value.isValid())
            return std::string(1, '\0') + std::string(spec.length - 1u, static_cast<char>(spec.nullFill));
        // The recursion goes one level deep. Shortening the copy by the null byte makes padding,
        // cutting and the overlong test measure the value alone.
        KeySpec plain = spec;
        plain.nullable = false;
        --plain.length;
        return std::string(1, '\x80') + keyFromValue(plain, value, prefix, codec, overlong);
    }
    std::string out;
    auto bad = [&](const char* what) -> std::string {
        throw DataError(std::string("Cannot search an index on ") + what + " with the value \""
                        + value.toString().toStdString() + "\"");
    };
    switch (spec.kind) {
    case KeyKind::Text: {
        const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                          : codec.encode(value.toString());
        // Looks only at bytes past the key's end: with length 3, "abcd" is overlong but "abc"
        // followed by blanks is not, as padding makes those equal.
        if (overlong)
            for (qsizetype i = spec.length; i < bytes.size() && !*overlong; ++i)
                *overlong = bytes[i] != ' ';
        out.assign(bytes.constData(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), spec.length)));
        // Padding a partial key would make it match only values that have blanks there.
        if (!prefix)
            out.resize(spec.length, ' ');
        return out;
    }
    case KeyKind::Double: {
        double v = 0.0;
        if (spec.fieldType == FieldType::Date || spec.fieldType == FieldType::DateTime) {
            if (value.typeId() == QMetaType::QDate) {
                QDate d = value.toDate();
                v = d.isValid() ? static_cast<double>(d.toJulianDay()) : 0.0;
            } else if (value.typeId() == QMetaType::QDateTime) {
                QDateTime t = value.toDateTime();
                if (t.isValid()) {
                    // Keys of a date field are whole days, so the time is dropped; otherwise a
                    // search with an afternoon time would never equal one.
                    v = spec.fieldType == FieldType::Date
                            ? static_cast<double>(t.date().toJulianDay())
                            : dateTimeValue(t.date().toJulianDay(), t.time().msecsSinceStartOfDay());
                }
            } else if (!value.isValid() || value.isNull()) {
                v = 0.0;
            } else {
                bad("a date");
            }
        } else {
            bool ok = false;
            v = value.toDouble(&ok);
            if (!ok && value.isValid() && !value.isNull())
                bad("a number");
            // Rounds to the four decimals a currency field can hold and divides as numberOfField
            // does, so both sides reach the same double: 12.34567 becomes 12.3457.
            if (spec.fieldType == FieldType::Currency)
                v = std::round(v * 10000.0) / 10000.0;
        }
        out.resize(8);
        encodeDouble(v, reinterpret_cast<uint8_t*>(out.data()));
        return out;
    }
    case KeyKind::Integer: {
        bool ok = false;
        qlonglong v = value.toLongLong(&ok);
        // Text such as "3.0" does not parse as an integer but is accepted here through its whole
        // double value. A null value gives 0.
        if (!ok) {
            double d = value.toDouble(&ok);
            if (ok && d == std::floor(d))
                v = static_cast<qlonglong>(d);
            else if (value.isValid() && !value.isNull())
                bad("an integer");
            else
                v = 0;
        }
        // The range has to be tested before narrowing to 32 bits, or a large value would wrap and
        // find some other record's key.
        if (v < INT32_MIN || v > INT32_MAX)
            bad("an integer");
        out.resize(4);
        encodeInteger(static_cast<int32_t>(v), reinterpret_cast<uint8_t*>(out.data()));
        return out;
    }
    case KeyKind::Logical:
        out.assign(1, value.toBool() ? 'T' : 'F');
        return out;
    }
    return out;
}

} // namespace brindle::data::cdx
