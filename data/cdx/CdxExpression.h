#pragma once
// Index key and FOR expressions of compound index tags, as FoxPro programs
// write them, compiled once per tag and evaluated on a record's bytes.
//
//   ExpressionContext ctx{&layout, &codec, longNames};
//   auto key = IndexExpression::compile("UPPER(name)+STR(qty,5)", ctx);
//   KeySpec spec = key->keySpec(tagKeyLength);     // DataError when it cannot be that long
//   key->key(spec, record, out);                   // the key bytes of one record
//   auto cond = IndexExpression::compile("!DELETED() AND qty > 0", ctx);
//   if (cond->isTrue(record)) ...
//
// Understood: field names (as the table file has them, or the long names of
// a table of a database container, see dbf/DatabaseContainer.h); text in
// "", '' or []; numbers; .T., .F. and .NULL.; + joining text (blanks kept)
// or adding numbers, and - * / on numbers; the functions UPPER, LOWER,
// ALLTRIM, LTRIM, RTRIM, TRIM, LEFT, RIGHT, SUBSTR, PADL, PADR, STR,
// DTOS, TTOC(t, 1), BINTOC, DELETED, EMPTY and ISNULL, whose names may be
// cut to four letters as FoxPro allows; and, in conditions, the comparisons
// = == != <> # < <= > >=, NOT ! .NOT., AND .AND., OR .OR. and parentheses.
// Numbers given to LEFT, RIGHT, SUBSTR, PADL, PADR, STR, TTOC and BINTOC
// must be written out (they fix the width of the key).  compile() refuses
// anything else with a DataError saying what it did not understand; the
// caller adds the table and the tag.
//
// Values follow FoxPro: text keeps its width (a character field's trailing
// blanks, the blanks PADR adds), so UPPER(name) is as wide as name and
// "a"+"b" two characters; STR rounds half away from zero and right-aligns
// in its width (asterisks when the number does not fit, fewer decimals when
// only they do not); DTOS gives "YYYYMMDD" (blanks for an empty date),
// TTOC(t,1) "YYYYMMDDhhmmss" (blanks when empty); BINTOC(n[,1|2|4]) the
// integer big-endian with its sign bit turned over; UPPER and LOWER change
// only letters whose other case is one byte of the table's code page (see
// dbf::TextCodec::upper).  A value that uses a null field is null.  In a
// condition, text compared with = stops at the end of the right side (SET
// EXACT OFF), == compares the whole text; a null anywhere makes the
// condition false.
//
// Keys (see CdxKey.h for the encodings): text as its bytes, padded with
// blanks or cut to the tag's key length; numbers as sortable doubles; a
// lone integer field as a 4-byte integer key, as a tag on that field has;
// dates and datetimes as day numbers; logicals as 'T' or 'F'.  The null
// byte goes in front as the tag's header says (see CdxKey.h); a new tag
// has it when the expression uses a nullable field.
// Evaluation never fails: the compiler has checked the types.
#include "data/RecordLayout.h"
#include "data/cdx/CdxKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brindle::data::dbf {
class TextCodec;
}

namespace brindle::data::cdx {

struct ExpressionContext {
    const RecordLayout* layout = nullptr;
    const dbf::TextCodec* codec = nullptr;
    // Per field of the layout, its long name in a database container (or
    // empty); may be empty altogether.
    std::vector<std::string> longNames;
};

class IndexExpression {
public:
    enum class Type { Text, Number, Integer, Date, DateTime, Logical };

    // DataError (without the table or tag) when the text is not an
    // expression this program understands over this layout.
    static std::shared_ptr<const IndexExpression> compile(const std::string& text, const ExpressionContext& context);

    ~IndexExpression();
    IndexExpression(const IndexExpression&) = delete;
    IndexExpression& operator=(const IndexExpression&) = delete;

    const std::string& text() const { return text_; }
    Type type() const;
    // The field the expression is, when it is one field alone; else -1.
    int plainField() const;
    // Whether it uses a nullable field (a new tag's keys have the null byte).
    bool nullable() const;
    // The key length it gives: the widest text (plus the null byte when it
    // is nullable).
    uint16_t naturalKeyLength() const;
    // Whether its text varies in width from row to row (ALLTRIM ...), so a
    // tag may have been made with any key length.
    bool variableWidth() const;

    // The spec of keys of this expression in a tag whose keys are keyLength
    // bytes long (0: its natural length) and begin with the null byte as
    // nulls says (without it: as a new tag's, when the expression is
    // nullable).  DataError when the expression cannot give keys of that
    // length (not text of varying width, and not its natural length).
    KeySpec keySpec(uint16_t keyLength = 0) const;
    KeySpec keySpec(uint16_t keyLength, NullByte nulls) const;
    // Writes the key of record into out[0 .. spec.length).
    void key(const KeySpec& spec, const uint8_t* record, uint8_t* out) const;
    // For FOR conditions: whether the record passes (DataError at compile
    // time when the expression is not logical, see compileCondition).
    bool isTrue(const uint8_t* record) const;

    // The same as compile(), and DataError when the result is not logical.
    static std::shared_ptr<const IndexExpression> compileCondition(const std::string& text,
                                                                   const ExpressionContext& context);

    struct Node;

private:
    IndexExpression() = default;
    bool readsKeyFromField() const;
    // The key length of its value, without the null byte.
    uint16_t valueKeyLength() const;
    std::string text_;
    std::unique_ptr<Node> root_;
    RecordLayout layout_;
    const dbf::TextCodec* codec_ = nullptr;
};

} // namespace brindle::data::cdx
