#pragma once
// The layout of one record of a FoxPro-format table, as the table file's
// field descriptors give it.  Shared by the table reader/writer and the
// compound index, which builds its keys straight from record bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace brindle::data {

// Field type letters as stored in the descriptor.
enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Integer = 'I',
    Double = 'B',
    Currency = 'Y',
    Date = 'D',
    DateTime = 'T',
    Logical = 'L',
    Memo = 'M',
    General = 'G',
    Blob = 'W',
    Varchar = 'V',
    Varbinary = 'Q',
    NullFlags = '0',  // the hidden _NullFlags field
};

struct FieldDesc {
    std::string name;        // upper case as stored, at most 10 characters
    FieldType type = FieldType::Character;
    uint32_t offset = 0;     // from the start of the record (byte 0 is the deleted flag)
    uint8_t length = 0;
    uint8_t decimals = 0;
    uint8_t flags = 0;       // descriptor flags: 0x01 system, 0x02 nullable, 0x04 binary, 0x0C autoinc
    int nullBit = -1;        // bit in _NullFlags telling the value is null, -1 when not nullable
    int varLengthBit = -1;   // bit in _NullFlags telling a varchar/varbinary is shorter than its width
};

struct RecordLayout {
    std::vector<FieldDesc> fields;   // in file order, including _NullFlags when present
    uint32_t recordLength = 0;       // including the deleted flag byte
    int nullFlagsIndex = -1;         // index of the _NullFlags field in fields, -1 if none

    // Case-insensitive lookup; -1 when absent.
    int indexOf(const std::string& name) const;
};

} // namespace brindle::data
