#pragma once
// Index keys of a compound (.cdx) index tag on one field.
//
// A key has the fixed length of its tag and compares byte by byte (memcmp):
//   - character: the field's bytes as stored, in the table's code page, padded
//     with blanks; compared as raw bytes, which is FoxPro's MACHINE collation;
//   - numeric, float, double, currency, date and datetime: an 8-byte IEEE
//     double made sortable: big-endian, sign bit set for values >= 0, every
//     bit inverted for negative values.  Dates are Julian day numbers,
//     datetimes the Julian day plus the fraction of the day;
//   - integer: 4 bytes big-endian of the value plus 2^31 (offset binary);
//   - logical: one byte, 'T' or 'F'.
// A tag whose header has the null option (0x02) starts every key with one
// more byte: 0x80 before a value, 0x00 for a null, whose remaining bytes
// are 0x00 too (so nulls sort first), as FoxPro builds them.  The option,
// not the fields, tells: FoxPro builds tags over nullable fields without
// it too, and their keys are the values alone.  Tags this program built
// before it set the option have the null byte where the expression is
// nullable and a null key of 0x00 then trail bytes; they are told by
// their key length (see CdxTableIndex::bind) and kept so until built
// again, which builds them as FoxPro does.
// In leaf pages trailing bytes equal to the tag's trail byte (a blank for
// character keys, 0 otherwise) are not stored.  Keys of index expressions
// are built in CdxExpression.h from these same encodings.
#include "data/RecordLayout.h"
#include "data/dbf/TextCodec.h"

#include <QVariant>

#include <cstdint>
#include <string>

namespace brindle::data::cdx {

enum class KeyKind : uint8_t { Text, Double, Integer, Logical };

// Whether a tag's keys start with the null byte, and what follows it in a
// null key (see above).
enum class NullByte : uint8_t {
    None,     // no null byte
    FoxPro,   // the null option: a null key is 0x00 in every byte
    Blanks,   // this program's older tags: a null key is 0x00 then trail bytes
};

struct KeySpec {
    KeyKind kind = KeyKind::Text;
    FieldType fieldType = FieldType::Character;   // Date and DateTime tell how a search value becomes a day number
    uint16_t length = 0;                          // the whole key, null byte included
    uint8_t trail = ' ';
    bool nullable = false;                        // the key starts with the null byte (see above)
    uint8_t nullFill = 0x00;                      // the bytes after a null key's 0x00

    // The bytes after the null byte.
    uint16_t valueLength() const { return static_cast<uint16_t>(length - (nullable ? 1 : 0)); }
};

// The key of a tag on this field; DataError (naming the field) for a field
// type no tag can be built on (memo, blob, general ...).  Without nulls, the
// null byte as FoxPro builds a new tag: when the field is nullable.
KeySpec keySpecForField(const FieldDesc& field);
KeySpec keySpecForField(const FieldDesc& field, NullByte nulls);

// What keys are made of, from a field's bytes: numbers of N, F, I, B and Y
// fields (0 for a blank or unreadable one), Julian day numbers of dates (0
// when empty), and datetimes as day plus the fraction of the day (0 when
// empty).
double numberOfField(const FieldDesc& field, const uint8_t* record);
double dayOfDateText(const uint8_t* text);
double dateTimeValue(int64_t julianDay, int64_t msecs);

// Writes the field's key for one record (bytes as read from the table file,
// byte 0 being the deleted flag) into out[0 .. spec.length), the null byte
// first when the key has one (and then the row layout tells whether the
// field is null: pass it for nullable fields).
void keyFromRecord(const KeySpec& spec, const FieldDesc& field, const uint8_t* record, uint8_t* out,
                   const RecordLayout* layout = nullptr);

// Sortable encodings of single values.
void encodeDouble(double value, uint8_t out[8]);
double decodeDouble(const uint8_t in[8]);
void encodeInteger(int32_t value, uint8_t out[4]);
int32_t decodeInteger(const uint8_t in[4]);

// The key a search value gives for this tag.  Text (a QString) is converted
// to the table's code page, codec; a QByteArray is taken as bytes already in
// it.  With prefix set, a character key is not padded, so the result may be
// shorter than the key (a partial key); other kinds always give a whole key.
// Text longer than the key is cut to it; overlong, when given, tells whether
// anything but blanks was cut (no key of the tag can then equal the value).
// For a nullable key a null value gives the null key, any other value the
// value's key after the 0x80 byte.
// DataError when the value cannot be turned into this kind of key.
std::string keyFromValue(const KeySpec& spec, const QVariant& value, bool prefix, const dbf::TextCodec& codec,
                         bool* overlong = nullptr);

} // namespace brindle::data::cdx
