#pragma once
// The on-disk layout of FoxPro-format tables, independent of files and locks.
//
// Table file (all numbers little-endian):
//   0      version: 0x30/0x31/0x32 Visual FoxPro (0x31 with auto-increment,
//          0x32 with varchar/varbinary/blob), 0xF5 FoxPro 2.x with memo,
//          0x03 FoxBASE+/dBase III without memo, 0x83 dBase III with memo
//   1..3   date of last update (year - 1900, month, day)
//   4..7   number of records
//   8..9   header length (first record's offset)
//   10..11 record length, the deleted flag byte included
//   28     table flags: 0x01 structural index, 0x02 memo file, 0x04 database container
//   29     code page mark
//   32..   field descriptors, 32 bytes each, ended by 0x0D; Visual FoxPro
//          then keeps a 263-byte backlink area before the first record
//   records: a flag byte (' ' live, '*' deleted) and the fields; 0x1A after
//          the last record
// Field descriptor: 0..10 name (NUL padded), 11 type letter, 12..15 offset in
//   the record, 16 length, 17 decimals, 18 flags (0x01 system, 0x02 nullable,
//   0x04 binary, 0x0C auto-increment), 19..22 next auto-increment value,
//   23 auto-increment step.
// Nullable and variable-length fields own bits in the hidden _NullFlags field,
// given out in field order: first a varchar/varbinary field's length bit
// (set: the value is shorter than the field and its length is in the field's
// last byte), then the field's null bit.
//
// Memo file (.fpt, big-endian): 0..3 next free block, 6..7 block size; blocks
// from the start of the file; a value is an 8-byte block header (type: 1 text,
// 0 binary; length) and its bytes.
#include "data/Bytes.h"
#include "data/RecordLayout.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brindle::data::dbf {

constexpr size_t kFileHeaderSize = 32;
constexpr size_t kDescriptorSize = 32;
constexpr size_t kBacklinkSize = 263;
constexpr uint8_t kHeaderTerminator = 0x0D;
constexpr uint8_t kEofMark = 0x1A;
constexpr uint8_t kDeletedFlag = '*';
constexpr uint8_t kLiveFlag = ' ';
// Header bytes 24..27 lie in the part FoxPro reserves (and leaves zero).  Our
// lanes keep a change mark there: a 32-bit counter raised after every change
// of an existing record, so a lane holding records read ahead knows when
// another lane has changed one.  Other programs ignore it.
constexpr size_t kChangeMarkOffset = 24;
// Header bytes 20..23 (reserved as well): the record count the last
// Table::flush() found on the disk, written after the flush.  A power cut
// can leave the header's count ahead of the rows the disk kept (the
// operating system writes pages in any order); when the file still holds
// every row of the last flush, the count is taken back to the rows it
// holds (see countHeld).  Zero in files no flush has touched.
constexpr size_t kFlushedCountOffset = 20;
// Header bytes 16..19 (reserved as well): where the furthest memo value a
// lane of this program wrote to the table's memo file ends (in blocks),
// raised before the row that names the value is written.  A memo file found
// shorter than that was cut short by a power cut (the row kept, the growth
// of the memo file lost), and the open mends the rows that name blocks it
// lost.  Zero in files no such lane has written a memo to.
constexpr size_t kMemoEndOffset = 16;

constexpr uint8_t kFlagSystem = 0x01;
constexpr uint8_t kFlagNullable = 0x02;
constexpr uint8_t kFlagBinary = 0x04;
constexpr uint8_t kFlagAutoInc = 0x0C;

constexpr uint8_t kTableHasIndex = 0x01;
constexpr uint8_t kTableHasMemo = 0x02;

constexpr uint32_t kMemoHeaderSize = 512;
constexpr uint32_t kDefaultMemoBlockSize = 64;

struct TableHeader {
    uint8_t version = 0x30;
    uint32_t recordCount = 0;      // the count the table goes by (see countHeld)
    uint32_t flushedCount = 0;     // header bytes 20..23
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    uint8_t tableFlags = 0;
    uint8_t codePageMark = 0x03;
    bool visualFoxPro = true;
    bool hasMemoFields = false;
    bool memoRefsAreText = false;   // FoxPro 2.x / dBase: memo block numbers as 10 digits
    RecordLayout layout;
    std::vector<uint32_t> autoIncNext;   // per field; 0 when not auto-increment
    std::vector<uint8_t> autoIncStep;
};

bool isVisualFoxProVersion(uint8_t version);
bool isMemoType(FieldType type);

// Parses a table header.  bytes holds at least the header (or the whole
// file, when shorter); fileSize is the size of the table file.  Throws
// DataError naming path when the header is truncated, lies about the record
// count or record length, or has a bad field descriptor.
TableHeader parseHeader(const uint8_t* bytes, size_t size, uint64_t fileSize, const std::string& path);

// The record count a table goes by: count, the header's, when the file holds
// that many records; else, after a power cut that kept every record of the
// last flush (flushed, non-zero), the records the file holds.  Anything
// else is damage: DataError naming path and both numbers.
uint32_t countHeld(uint32_t count, uint32_t flushed, uint64_t fileSize, uint32_t headerLength,
    uint32_t recordLength, const std::string& path);

// Rows the lanes refuse as damage.  A record's first byte is its deleted
// flag, a blank or '*'; any other byte (the zeros a file grown by a fault or
// a power cut holds where no row was written) makes the record no row, and
// the table is refused rather than read or indexed as if it held rows.
inline bool isRowFlag(uint8_t flag) { return flag == kLiveFlag || flag == kDeletedFlag; }
// DataError naming path and record recno, whose flag byte is flag.
[[noreturn]] void damagedRow(const std::string& path, uint32_t recno, uint8_t flag);
// Checks the flag bytes of n records (recordLength bytes apart, the first
// being record first): DataError for the first that is no row.
void checkRowFlags(const uint8_t* rows, size_t n, size_t recordLength, uint32_t first, const std::string& path);
// The open's quick look at a table of count records: the flag bytes of its
// first and last records (flagOf(recno) reads one).  When the last is no
// row, the damage is taken to run to the end (the way a grown file or a
// torn tail lies), and the first record of that run is found with a few
// dozen reads; returns the first damaged record found, 0 when both rows
// are sound.  A table of millions of records is never read through.
uint32_t firstDamagedRowSampled(uint32_t count, const std::function<uint8_t(uint32_t recno)>& flagOf);

// The 32-byte header prefix and descriptors of a table to be written.
std::vector<uint8_t> buildHeader(const TableHeader& header);

// Field value codecs on record bytes.  The field's bytes start at
// record + field.offset.
bool nullBitSet(const RecordLayout& layout, const uint8_t* record, int bit);
void setNullBit(const RecordLayout& layout, uint8_t* record, int bit, bool on);

// Numeric text ("  12.50"); false when blank.  Parses without locale and
// without allocating.
bool parseNumber(const uint8_t* text, size_t length, double& value);
// The digits of value rounded to decimals places ("-12.35"), an exact half
// away from zero: value is taken as the shortest decimal that reads back as
// it (12.345 is 12.345, not the binary fraction just below it), so 0.125
// gives 0.13 and 2.5 gives 3 as a person rounding by hand would.  Empty
// for a number that is not finite.
std::string roundedDigits(double value, int decimals);
// Formats value into the field's width and decimals, right-aligned
// (rounded as roundedDigits does); false when it does not fit.
bool formatNumber(double value, int width, int decimals, uint8_t* out);

// Dates: "YYYYMMDD" text, blank when empty.
QDate parseDate(const uint8_t* text);
void formatDate(const QDate& date, uint8_t* out);
// Date-times: Julian day and milliseconds after midnight, two int32.
QDateTime parseDateTime(const uint8_t* bytes);
void formatDateTime(const QDateTime& when, uint8_t* out);

// Memo block reference in a record field (4-byte binary or 10-digit text).
uint32_t memoBlock(const FieldDesc& field, const uint8_t* record);
void setMemoBlock(const FieldDesc& field, uint8_t* record, uint32_t block);

// Blank bytes of a field as a new record holds them.
void blankField(const FieldDesc& field, uint8_t* record);

} // namespace brindle::data::dbf
