/*
 * Translates between the raw bytes of a FoxPro-format table and typed values, without opening
 * files itself. parseHeader checks a header and builds the record layout, including each field's
 * offset and null bits; the field codecs then rely on that layout and do not check offsets or
 * lengths again. buildHeader goes the other way and writes a fresh header from a layout. Damage in
 * a header or in row flags is thrown as DataError, while a field value that cannot be read comes
 * back as false, an invalid date or zero.
 */
#include "data/dbf/DbfFormat.h"

#include "data/DataError.h"

#include <QTime>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace brindle::data::dbf {

namespace {

// Divisors for parseNumber, indexed by the number of digits after the point. Its limit of 18
// counted digits keeps the index within the table. Each entry is exact as a double, so a mantissa
// up to 2^53 is rounded just once, by the division.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

std::string hexByte(uint8_t b)
{
    static const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// Folds only the ASCII letters, whatever the locale. That is enough here, as parseHeader refuses
// names with bytes outside printable ASCII before it compares them.
bool sameNameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool isVisualFoxProVersion(uint8_t version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

bool isMemoType(FieldType type)
{
    return type == FieldType::Memo || type == FieldType::General || type == FieldType::Blob;
}

// Works in an order that matters: the fixed header and its lengths first, then the descriptors,
// then the null bits, which need the complete field list, and last the record count, which needs a
// confirmed record length. The result is returned only when all of these hold.
TableHeader parseHeader(const uint8_t* b, size_t size, uint64_t fileSize, const std::string& path)
{
    // Does not return, though its type is void. The code after each call counts on that, for
    // instance to read b only within the checked length.
    auto fail = [&](const std::string& what) -> void {
        throw DataError("The table file " + path + " is damaged: " + what + ".");
    };
    TableHeader h;
    if (size < kFileHeaderSize || fileSize < kFileHeaderSize)
        fail("it is shorter than a table header");
    h.version = b[0];
    switch (h.version) {
    case 0x03: case 0x30: case 0x31: case 0x32: case 0x83: case 0xF5: case 0xFB:
        break;
    default:
        fail("unknown table version " + hexByte(h.version));
    }
    h.visualFoxPro = isVisualFoxProVersion(h.version);
    h.recordCount = getLE32(b + 4);
    h.flushedCount = getLE32(b + kFlushedCountOffset);
    h.headerLength = getLE16(b + 8);
    h.recordLength = getLE16(b + 10);
    h.tableFlags = b[28];
    h.codePageMark = b[29];
    if (h.headerLength < kFileHeaderSize + 1)
        fail("the header length " + std::to_string(h.headerLength) + " is too small");
    if (h.headerLength > fileSize)
        fail("the header length " + std::to_string(h.headerLength) + " runs past the end of the file ("
            + std::to_string(fileSize) + " bytes)");
    // size is what the caller has read, fileSize what the file holds. The first may be smaller,
    // and the loop below reads b up to headerLength.
    if (h.headerLength > size)
        fail("the header is truncated");
    if (h.recordLength < 2)
        fail("the record length " + std::to_string(h.recordLength) + " is too small");

    RecordLayout& layout = h.layout;
    size_t pos = kFileHeaderSize;
    // Byte 0 of a record is the deleted flag, so the first field starts at 1.
    uint32_t offset = 1;
    int index = 0;
    while (pos < h.headerLength && b[pos] != kHeaderTerminator) {
        ++index;
        const std::string which = "field descriptor " + std::to_string(index);
        // Must come before any byte of the descriptor is read, as the header may end in the middle
        // of one.
        if (pos + kDescriptorSize > h.headerLength)
            fail(which + " runs past the header");
        const uint8_t* d = b + pos;
        FieldDesc f;
        size_t nameLen = 0;
        // A name may fill all 11 bytes without a NUL, so the scan is bounded.
        while (nameLen < 11 && d[nameLen] != 0)
            ++nameLen;
        if (nameLen == 0)
            fail(which + " has no name");
        for (size_t i = 0; i < nameLen; ++i)
            if (d[i] <= 0x20 || d[i] >= 0x7F)
                fail(which + " has an unreadable name");
        f.name.assign(reinterpret_cast<const char*>(d), nameLen);
        const std::string fieldText = "field " + f.name;
        const uint8_t type = d[11];
        f.length = d[16];
        f.decimals = d[17];
        // In older versions this byte is not taken as flags, so their fields are neither nullable
        // nor auto-increment.
        f.flags = h.visualFoxPro ? d[18] : 0;
        bool ok = true;
        switch (type) {
        case 'C':
            ok = f.length >= 1;
            f.decimals = 0;
            break;
        case 'N':
        case 'F':
            // The decimals must leave room in the field for the rest of the number: 8,2 passes,
            // 2,2 does not.
            ok = f.length >= 1 && f.length <= 20 && (f.decimals == 0 || f.decimals < f.length);
            break;
        case 'D':
            ok = f.length == 8;
            break;
        case 'L':
            ok = f.length == 1;
            break;
        case 'M':
        case 'G':
            ok = f.length == 4 || f.length == 10;
            break;
        case 'I':
            ok = h.visualFoxPro && f.length == 4;
            break;
        case 'B':
        case 'Y':
        case 'T':
            ok = h.visualFoxPro && f.length == 8;
            break;
        case 'W':
            ok = h.visualFoxPro && f.length == 4;
            break;
        case 'V':
        case 'Q':
            ok = h.visualFoxPro && f.length >= 1;
            break;
        case '0':
            // A second field of this type is refused, because the layout has a single
            // nullFlagsIndex for all the bits.
            ok = h.visualFoxPro && f.length >= 1 && layout.nullFlagsIndex < 0;
            break;
        default:
            fail(fieldText + " has the unknown type '" + (type >= 0x20 && type < 0x7F ? std::string(1, char(type)) : hexByte(type)) + "'");
        }
        if (!ok)
            fail(fieldText + " of type '" + std::string(1, char(type)) + "' has the impossible size "
                + std::to_string(f.length) + "," + std::to_string(f.decimals));
        f.type = static_cast<FieldType>(type);
        for (const FieldDesc& other : layout.fields)
            if (sameNameIgnoringCase(other.name, f.name))
                fail(fieldText + " appears twice");
        f.offset = offset;
        offset += f.length;
        if (type == '0')
            layout.nullFlagsIndex = static_cast<int>(layout.fields.size());
        if (isMemoType(f.type)) {
            h.hasMemoFields = true;
            if (f.length == 10)
                h.memoRefsAreText = true;
        }
        const bool autoInc = type == 'I' && (f.flags & kFlagAutoInc) == kFlagAutoInc;
        // Both lists get an entry for every field, zero for the ordinary ones, so they share their
        // index with layout.fields.
        h.autoIncNext.push_back(autoInc ? getLE32(d + 19) : 0);
        h.autoIncStep.push_back(autoInc ? d[23] : 0);
        layout.fields.push_back(std::move(f));
        pos += kDescriptorSize;
    }
    // The loop also ends when it runs out of header; only a terminator leaves pos inside it.
    if (pos >= h.headerLength)
        fail("the field list has no end mark");
    if (layout.fields.empty())
        fail("it has no fields");
    // offset is now 1 plus all field lengths. Fields of 10 and 8 bytes need a record length of 19;
    // any other value would shift every row after the first.
    if (offset != h.recordLength)
        fail("the record length " + std::to_string(h.recordLength) + " does not match its fields ("
            + std::to_string(offset) + ")");
    layout.recordLength = h.recordLength;

    // Bits are given out in field order, the length bit before the null bit. A nullable varchar
    // followed by a nullable number gets bits 0 and 1, and the number gets bit 2. Changing this
    // order would misread existing records.
    if (layout.nullFlagsIndex >= 0) {
        int bit = 0;
        for (FieldDesc& f : layout.fields) {
            if (f.type == FieldType::NullFlags)
                continue;
            if (f.type == FieldType::Varchar || f.type == FieldType::Varbinary)
                f.varLengthBit = bit++;
            if (f.flags & kFlagNullable)
                f.nullBit = bit++;
        }
        // Keeps nullBitSet and setNullBit inside the flags field: one byte is enough for 8 bits, a
        // ninth needs a second byte.
        if (bit > layout.fields[layout.nullFlagsIndex].length * 8)
            fail("the _NullFlags field is too short for its nullable fields");
    }

    // A header length that disagrees with the field list is named as such:
    // the records it puts elsewhere would otherwise be blamed on the count.
    const size_t expected = pos + 1 + (h.visualFoxPro ? kBacklinkSize : 0);
    const auto holds = [&](uint64_t headerLength) {
        return headerLength + uint64_t(h.recordCount) * h.recordLength <= fileSize;
    };
    // A header length that differs from the expected one is accepted as long as the records fit
    // behind it. It is refused here only when the records would fit with the expected length and
    // do not with the stated one.
    if (h.headerLength != expected && !holds(h.headerLength) && holds(expected))
        fail("the header length " + std::to_string(h.headerLength) + " does not match its "
            + std::to_string(layout.fields.size()) + " fields (they take " + std::to_string(expected) + " bytes)");
    h.recordCount = countHeld(h.recordCount, h.flushedCount, fileSize, h.headerLength, h.recordLength, path);
    return h;
}

// With a header of 392 bytes, records of 19 and a file of 2197 bytes, 95 records are held. A count
// of 100 then becomes 95 if the last flush saw 90, and is an error if it saw 96 or if no flush is
// recorded.
uint32_t countHeld(uint32_t count, uint32_t flushed, uint64_t fileSize, uint32_t headerLength,
    uint32_t recordLength, const std::string& path)
{
    // Computed in 64 bits, since count times recordLength can pass 32 bits.
    if (uint64_t(headerLength) + uint64_t(count) * recordLength <= fileSize)
        return count;
    // The tests prevent an unsigned wrap when the file is shorter than its header, and a division
    // by zero.
    const uint64_t held = fileSize > headerLength && recordLength ? (fileSize - headerLength) / recordLength : 0;
    if (flushed != 0 && held >= flushed && held < count)
        return uint32_t(held);
    throw DataError("The table file " + path + " is damaged: the header counts " + std::to_string(count)
        + " records but the file holds only " + std::to_string(held) + ".");
}

void damagedRow(const std::string& path, uint32_t recno, uint8_t flag)
{
    throw DataError("The table file " + path + " is damaged: record " + std::to_string(recno)
        + " is not a row (its deleted flag is " + hexByte(flag) + ", neither a blank nor *).");
}

void checkRowFlags(const uint8_t* rows, size_t n, size_t recordLength, uint32_t first, const std::string& path)
{
    for (size_t i = 0; i < n; ++i)
        if (!isRowFlag(rows[i * recordLength]))
            damagedRow(path, first + uint32_t(i), rows[i * recordLength]);
}

// Finds the start of a damaged run at the end of the table. With 100 records and damage from 90
// on, it reads 100, 99, 98, 96 and 92 as damaged and 84 as sound, then halves the gap through 88,
// 90 and 89 and returns 90. Damage between sound first and last rows is not noticed.
uint32_t firstDamagedRowSampled(uint32_t count, const std::function<uint8_t(uint32_t recno)>& flagOf)
{
    if (count == 0)
        return 0;
    if (isRowFlag(flagOf(count)))
        return isRowFlag(flagOf(1)) ? 0 : 1;
    // Back from the end in growing steps to a sound row, then halving the
    // gap between the last sound row and the first damaged one seen.
    uint32_t bad = count, good = 0;
    // step is 64 bits wide so that doubling cannot wrap, and step < count keeps r at 1 or more.
    for (uint64_t step = 1; step < count; step *= 2) {
        const uint32_t r = uint32_t(count - step);
        if (isRowFlag(flagOf(r))) {
            good = r;
            break;
        }
        bad = r;
    }
    // Invariant: bad is a damaged record, and good is a sound one or 0. The loop ends when they
    // are neighbours.
    while (bad - good > 1) {
        const uint32_t mid = good + (bad - good) / 2;
        if (isRowFlag(flagOf(mid)))
            good = mid;
        else
            bad = mid;
    }
    return bad;
}

// The header length is worked out from the fields and the record length is taken from the layout;
// h.headerLength and h.recordLength are ignored. Bytes not set below stay zero, among them the
// reserved marks at 16 to 27 and the backlink, so a header built from a parsed one does not carry
// these over.
std::vector<uint8_t> buildHeader(const TableHeader& h)
{
    const size_t n = h.layout.fields.size();
    const size_t length = kFileHeaderSize + n * kDescriptorSize + 1 + (h.visualFoxPro ? kBacklinkSize : 0);
    std::vector<uint8_t> out(length, 0);
    out[0] = h.version;
    const QDate today = QDate::currentDate();
    out[1] = uint8_t(today.year() - 1900);
    out[2] = uint8_t(today.month());
    out[3] = uint8_t(today.day());
    putLE32(&out[4], h.recordCount);
    putLE16(&out[8], uint16_t(length));
    putLE16(&out[10], uint16_t(h.layout.recordLength));
    out[28] = h.tableFlags;
    out[29] = h.codePageMark;
    for (size_t i = 0; i < n; ++i) {
        const FieldDesc& f = h.layout.fields[i];
        uint8_t* d = &out[kFileHeaderSize + i * kDescriptorSize];
        // Copies at most 10 characters, which leaves the eleventh byte as the closing NUL.
        std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 10));
        d[11] = static_cast<uint8_t>(f.type);
        if (h.visualFoxPro)
            putLE32(d + 12, f.offset);
        d[16] = f.length;
        d[17] = f.decimals;
        d[18] = h.visualFoxPro ? f.flags : 0;
        // The size test allows a header whose auto-increment lists were left empty; the next value
        // and step then stay zero.
        if (i < h.autoIncNext.size() && (f.flags & kFlagAutoInc) == kFlagAutoInc) {
            putLE32(d + 19, h.autoIncNext[i]);
            d[23] = h.autoIncStep[i];
        }
    }
    out[kFileHeaderSize + n * kDescriptorSize] = kHeaderTerminator;
    return out;
}

// Bit 10 lies in the second flag byte (10 >> 3 = 1) under mask 1 << 2. A negative bit marks a
// field that has none, which reads as not null.
bool nullBitSet(const RecordLayout& layout, const uint8_t* record, int bit)
{
    if (bit < 0 || layout.nullFlagsIndex < 0)
        return false;
    const FieldDesc& nf = layout.fields[layout.nullFlagsIndex];
    return (record[nf.offset + (bit >> 3)] >> (bit & 7)) & 1;
}

void setNullBit(const RecordLayout& layout, uint8_t* record, int bit, bool on)
{
    if (bit < 0 || layout.nullFlagsIndex < 0)
        return;
    const FieldDesc& nf = layout.fields[layout.nullFlagsIndex];
    uint8_t& byte = record[nf.offset + (bit >> 3)];
    if (on)
        byte = uint8_t(byte | (1u << (bit & 7)));
    else
        byte = uint8_t(byte & ~(1u << (bit & 7)));
}

// Plain digits with at most one point take a fast integer path; anything else goes to
// std::from_chars. value is written only when the result is true.
bool parseNumber(const uint8_t* t, size_t n, double& value)
{
    size_t i = 0;
    while (i < n && (t[i] == ' ' || t[i] == 0))
        ++i;
    if (i == n)
        return false;
    size_t end = n;
    while (end > i && (t[end - 1] == ' ' || t[end - 1] == 0))
        --end;
    size_t j = i;
    bool negative = false;
    if (t[j] == '-' || t[j] == '+') {
        negative = t[j] == '-';
        ++j;
    }
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool dot = false;
    bool simple = j < end;
    for (; j < end && simple; ++j) {
        const uint8_t c = t[j];
        if (c >= '0' && c <= '9') {
            // Stops before the mantissa can overflow 64 bits. Leading zeros before the point are
            // not counted, those after it are: 0.05 counts two digits, with mantissa 5 and
            // fraction 2.
            if (digits >= 18) {
                simple = false;
                break;
            }
            mantissa = mantissa * 10 + (c - '0');
            if (mantissa != 0 || dot)
                ++digits;
            if (dot)
                ++fraction;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            simple = false;
        }
    }
    if (simple) {
        // "12.50" arrives as 1250 with two fraction digits and gives 1250 / 100 = 12.5.
        value = double(mantissa) / kPow10[fraction];
        // Keeps "-0" from becoming a negative zero.
        if (negative && value != 0)
            value = -value;
        return true;
    }
    // Exponents, commas as decimal point, overlong numbers.
    char buf[64];
    const size_t len = std::min<size_t>(end - i, sizeof(buf));
    for (size_t k = 0; k < len; ++k)
        buf[k] = t[i + k] == ',' ? '.' : char(t[i + k]);
    // std::from_chars accepts a minus sign but no plus sign, so the plus is skipped.
    const char* first = buf[0] == '+' ? buf + 1 : buf;
    double v = 0;
    auto res = std::from_chars(first, buf + len, v);
    // The whole text must be used up: "12A" would otherwise pass as 12.
    if (res.ec != std::errc() || res.ptr != buf + len)
        return false;   // asterisks of an overflowed field, or junk: no number
    value = v;
    return true;
}

// Rounds in decimal text instead of in binary. std::to_chars gives the shortest digits that read
// back as value, and the carry is then done on characters.
std::string roundedDigits(double value, int decimals)
{
    // The first test is true only for NaN. The limits keep the fixed notation, 301 digits for
    // 1e300, within the buffer.
    if (!(value == value) || value > 1e300 || value < -1e300)
        return {};
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed);
    if (res.ec != std::errc())
        return {};
    std::string_view text(buf, size_t(res.ptr - buf));
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const size_t dot = text.find('.');
    std::string digits(text.substr(0, dot));
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    const size_t kept = size_t(std::max(0, decimals));
    // digits takes the whole part and the kept decimals with no point between them, padded with
    // zeros: 2.5 with two decimals becomes 250.
    for (size_t k = 0; k < kept; ++k)
        digits += k < fraction.size() ? fraction[k] : '0';
    // Only the first dropped digit decides. For 9.996 with two decimals, digits is 999 and the
    // dropped 6 turns it into 000, then 1000, which is printed as 10.00.
    if (fraction.size() > kept && fraction[kept] >= '5') {
        size_t k = digits.size();
        while (k > 0 && digits[k - 1] == '9')
            digits[--k] = '0';
        if (k == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[k - 1];
    }
    std::string out;
    // "-0.00" reads better as "0.00"
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        out += '-';
    // The point is placed by counting from the right, so a digit added in front by the carry does
    // not move it.
    out.append(digits, 0, digits.size() - kept);
    if (kept) {
        out += '.';
        out.append(digits, digits.size() - kept, kept);
    }
    return out;
}

// out is left untouched when the text does not fit. With width 8 and two decimals, 12.5 becomes
// three blanks and 12.50.
bool formatNumber(double value, int width, int decimals, uint8_t* out)
{
    const std::string text = roundedDigits(value, decimals);
    if (text.empty() || text.size() > size_t(width))
        return false;
    std::memset(out, ' ', size_t(width) - text.size());
    std::memcpy(out + (size_t(width) - text.size()), text.data(), text.size());
    return true;
}

// Reads exactly 8 bytes. A blank is not a digit, so an empty field gives an invalid QDate, which
// formatDate writes back as blanks.
QDate parseDate(const uint8_t* t)
{
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return QDate();
        v[i] = t[i] - '0';
    }
    const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int month = v[4] * 10 + v[5];
    const int day = v[6] * 10 + v[7];
    // QDate has no year 0.
    if (year == 0)
        return QDate();
    return QDate(year, month, day);   // invalid for impossible dates
}

void formatDate(const QDate& date, uint8_t* out)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        std::memset(out, ' ', 8);
        return;
    }
    int y = date.year(), m = date.month(), d = date.day();
    out[0] = uint8_t('0' + y / 1000);
    out[1] = uint8_t('0' + y / 100 % 10);
    out[2] = uint8_t('0' + y / 10 % 10);
    out[3] = uint8_t('0' + y % 10);
    out[4] = uint8_t('0' + m / 10);
    out[5] = uint8_t('0' + m % 10);
    out[6] = uint8_t('0' + d / 10);
    out[7] = uint8_t('0' + d % 10);
}

// A day of 0 is refused, so the eight zero bytes formatDateTime writes for an invalid value are
// read back as invalid. The milliseconds must stay below one day, 86400000.
QDateTime parseDateTime(const uint8_t* p)
{
    const int32_t day = int32_t(getLE32(p));
    const int32_t ms = int32_t(getLE32(p + 4));
    if (day <= 0 || ms < 0 || ms >= 86400000)
        return QDateTime();
    const QDate date = QDate::fromJulianDay(day);
    if (!date.isValid())
        return QDateTime();
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

void formatDateTime(const QDateTime& when, uint8_t* out)
{
    if (!when.isValid()) {
        std::memset(out, 0, 8);
        return;
    }
    putLE32(out, uint32_t(when.date().toJulianDay()));
    putLE32(out + 4, uint32_t(when.time().msecsSinceStartOfDay()));
}

// Block 0 means no memo, and unreadable text gives 0 too. In the text form blanks and NULs are
// skipped wherever they stand.
uint32_t memoBlock(const FieldDesc& f, const uint8_t* record)
{
    const uint8_t* p = record + f.offset;
    if (f.length == 4)
        return getLE32(p);
    uint64_t v = 0;
    for (int i = 0; i < f.length; ++i) {
        if (p[i] >= '0' && p[i] <= '9')
            v = v * 10 + (p[i] - '0');
        else if (p[i] != ' ' && p[i] != 0)
            return 0;
        // Tested after each character, so v stays far from overflowing 64 bits; 4294967296 gives 0
        // instead of wrapping to another block.
        if (v > 0xFFFFFFFFu)
            return 0;
    }
    return uint32_t(v);
}

// The text form is right-aligned: block 1234 in a 10-byte field is six blanks and the digits. The
// largest block number has exactly ten digits, and block 0 is left blank, which memoBlock reads as
// 0.
void setMemoBlock(const FieldDesc& f, uint8_t* record, uint32_t block)
{
    uint8_t* p = record + f.offset;
    if (f.length == 4) {
        putLE32(p, block);
        return;
    }
    std::memset(p, ' ', f.length);
    if (block == 0)
        return;
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof(buf), block);
    const size_t len = size_t(res.ptr - buf);
    std::memcpy(p + f.length - len, buf, len);
}

// The blank depends on how a type is stored: blanks for text, zeros for binary values. A memo
// reference can be either, so its length decides.
void blankField(const FieldDesc& f, uint8_t* record)
{
    uint8_t* p = record + f.offset;
    switch (f.type) {
    case FieldType::Character:
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Date:
        std::memset(p, ' ', f.length);
        break;
    case FieldType::Logical:
        *p = 'F';
        break;
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Blob:
        if (f.length == 4)
            std::memset(p, 0, 4);
        else
            std::memset(p, ' ', f.length);
        break;
    // The remaining types are filled with zeros. For a date-time that reads back as no value, and
    // in the null-flags field it leaves every bit clear.
    default:
        std::memset(p, 0, f.length);
        break;
    }
}

} // namespace brindle::data::dbf
