// Index expressions as FoxPro programs write them: the key bytes each gives
// for a row, the FOR conditions, and the expressions refused with a reason.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/cdx/CdxExpression.h"
#include "data/cdx/CdxKey.h"
#include "data/dbf/TextCodec.h"
#include "oracle/CdxOracle.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace cdx_expression_test {

using namespace brindle::data;
using namespace brindle::data::cdx;

namespace {

// A row of the sample table, by what differs from the default row.
struct Row {
    // Shorter than its ten-character column, so keys on NAME also show the trailing blanks: "Bob"
    // and seven spaces.
    QString name = "Bob";
    QString code = "AB12";
    // Halfway between two whole numbers, so STR(QTY) shows how halves round: 12.5 gives 13, and
    // the case that sets -2.5 gives -3, both away from zero.
    double qty = 12.5;
    int n = 7;
    QDate day = QDate(2024, 3, 5);
    QDateTime when = QDateTime(QDate(2024, 3, 5), QTime(13, 4, 59));
    bool flag = true;
    QVariant nullableName = QString("ab");   // null QVariant: null
    QVariant nullableQty = 1.0;
    bool deleted = false;
};

// Pads with blanks up to width, and would cut a longer string. text("ab", 6) is "ab" and four
// blanks; text("", 8) stands for the blanks in front of a right-aligned number or for an empty
// date.
std::string text(const std::string& s, size_t width)
{
    std::string out = s;
    out.resize(width, ' ');
    return out;
}

// Takes a list rather than a literal because keys hold zero bytes, at which a string built from a
// literal would end: bytes({0x80, 0, 0, 1}) keeps all four.
std::string bytes(std::initializer_list<uint8_t> b) { return std::string(b.begin(), b.end()); }

// The expected key comes from the program's own encodeDouble, so the cases that use it check which
// number is keyed and in how many bytes, not the encoding itself.
std::string doubleKey(double v)
{
    std::string out(8, '\0');
    encodeDouble(v, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// Each test gets its own fixture, and so a new folder and an empty table. Within one test the
// table is shared, and every call of record() adds a row to it.
class CdxExpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two nullable columns make keys one byte longer than their values: 1 + 6 for NNAME, 1
        // + 8 for NQTY.
        ColumnDef nname = ColumnDef::character("NNAME", 6);
        nname.nullable = true;
        ColumnDef nqty = ColumnDef::numeric("NQTY", 5, 1);
        nqty.nullable = true;
        createTable(dir.path(), "Sample",
                    {ColumnDef::character("NAME", 10), ColumnDef::character("CODE", 4), ColumnDef::numeric("QTY", 6, 2),
                     ColumnDef::integer("N"), ColumnDef::date("D"), ColumnDef::dateTime("T"), ColumnDef::logical("FLAG"),
                     nname, nqty, ColumnDef::memo("NOTES")});
        table.open(dir.path(), "Sample");
    }

    // The bytes of a row with these values (appended, so deleted rows can be had).
    std::vector<uint8_t> record(const Row& r)
    {
        table.append();
        table.field("NAME").setString(r.name);
        table.field("CODE").setString(r.code);
        table.field("QTY").setFloat(r.qty);
        table.field("N").setInteger(r.n);
        // An invalid date is never set, so the field stays as append() left it. The cases with
        // QDate() rely on this for their empty date, which DTOS turns into eight blanks.
        if (r.day.isValid())
            table.field("D").setDate(r.day);
        if (r.when.isValid())
            table.field("T").setDateTime(r.when);
        table.field("FLAG").setBoolean(r.flag);
        // Set through setValue because the variant may be null, which a plain string or number
        // could not express.
        table.field("NNAME").setValue(r.nullableName);
        table.field("NQTY").setValue(r.nullableQty);
        table.post();
        // Deleting comes after post(), since the row has to be in the table before it can be
        // marked.
        if (r.deleted)
            table.deleteRecord();
        table.setShowDeleted(true);
        // Row numbers start at 1 and append() adds at the end, so the count is the number of the
        // new row, whatever rows earlier cases left.
        table.goTo(table.recordCount());
        // A copy, so the bytes stay as they are when the table moves on. They include the deletion
        // mark, which DELETED() has to find in them.
        return std::vector<uint8_t>(table.recordData(), table.recordData() + table.structure().recordLength);
    }

    // Holds a pointer to the structure of the open table, so the table has to stay open while the
    // context is in use.
    ExpressionContext context() const
    {
        return ExpressionContext{&table.structure(), &dbf::TextCodec::windows1252(), {}};
    }

    // The key's length is settled before the row is written, so it depends on the expression and
    // the columns alone: ALLTRIM(NAME) takes ten bytes though "Bob" fills three.
    std::string keyOf(const std::string& expression, const Row& row)
    {
        const auto e = IndexExpression::compile(expression, context());
        const KeySpec spec = e->keySpec();
        const std::vector<uint8_t> rec = record(row);
        // key() is given no buffer size, so the buffer must already have the length of the spec.
        std::string out(spec.length, '\0');
        e->key(spec, rec.data(), reinterpret_cast<uint8_t*>(out.data()));
        return out;
    }

    // Declared before the table so that it is destroyed after it: the table goes first, then the
    // folder with its files.
    QTemporaryDir dir;
    Table table;
};

struct KeyCase {
    const char* expression;
    // Changes the default row in place; what it leaves alone keeps its default.
    std::function<void(Row&)> row;
    std::string key;
};

} // namespace

// UPPER works on Windows-1252 bytes: è (0xE8) becomes 0xC8, ß has no capital there and stays 0xDF,
// and ÿ (0xFF) becomes 0x9F. Trimmed text closes up and the blanks move to the end, so
// RTRIM(NAME)+CODE is still 14 bytes wide. One null operand makes the whole key zero, CODE's four
// bytes included.
TEST_F(CdxExpressionTest, EachExpressionGivesFoxProsKeyBytes)
{
    auto same = [](Row&) {};
    // STR gives up decimals before it gives up the number: 12.34 in four characters is 12.3, 0.5
    // in three is .50, and 1234 in three has no room and becomes stars. The doubles nearest 12.35
    // and 1.005 lie just below the half, yet 12.4 and 1.01 are expected, so rounding the exact
    // binary value would fail here. BINTOC flips the sign bit so that bytes sort as numbers do: -1
    // gives 7F FF FF FF, below 80 00 00 01 for 1.
    const KeyCase cases[] = {
        {"NAME", same, text("Bob", 10)},
        {"UPPER(NAME)", [](Row& r) { r.name = QString::fromUtf8("Crème"); }, bytes({'C', 'R', 0xC8, 'M', 'E'}) + text("", 5)},
        {"UPPE(name)", [](Row& r) { r.name = "mixed Case"; }, "MIXED CASE"},
        {"UPPER(NAME)", [](Row& r) { r.name = QString::fromUtf8("straße ÿ"); }, bytes({'S', 'T', 'R', 'A', 0xDF, 'E', ' ', 0x9F}) + "  "},
        {"LOWER(CODE)", [](Row& r) { r.code = "AB1Z"; }, "ab1z"},
        {"ALLTRIM(NAME)", [](Row& r) { r.name = "  Bob"; }, text("Bob", 10)},
        {"LTRIM(NAME)", [](Row& r) { r.name = "   Al"; }, text("Al", 10)},
        {"RTRIM(NAME)+CODE", same, text("BobAB12", 14)},
        {"TRIM(NAME)+'-'+CODE", same, text("Bob-AB12", 15)},
        {"NAME+CODE", same, text("Bob", 10) + "AB12"},
        {"LEFT(NAME,3)", [](Row& r) { r.name = "Robert"; }, "Rob"},
        {"RIGHT(CODE,2)", same, "12"},
        {"SUBSTR(NAME,2,3)", [](Row& r) { r.name = "Robert"; }, "obe"},
        {"SUBS(NAME,4)", [](Row& r) { r.name = "Robert"; }, text("ert", 7)},
        {"PADL(ALLTRIM(CODE),6,'0')", [](Row& r) { r.code = "12"; }, "000012"},
        {"PADR(CODE,6)", [](Row& r) { r.code = "AB"; }, "AB    "},
        {"STR(QTY)", same, text("", 8) + "13"},
        {"STR(QTY)", [](Row& r) { r.qty = -2.5; }, text("", 8) + "-3"},
        {"STR(QTY,8,2)", same, "   12.50"},
        {"STR(QTY,4,2)", [](Row& r) { r.qty = 12.34; }, "12.3"},
        {"STR(QTY,4,2)", [](Row& r) { r.qty = 12.35; }, "12.4"},
        {"STR(QTY,3,2)", [](Row& r) { r.qty = 0.5; }, ".50"},
        {"STR(N,3)", [](Row& r) { r.n = 1234; }, "***"},
        {"STR(N/200,6,2)", [](Row& r) { r.n = 201; }, "  1.01"},   // 1.005, as the double nearest it
        {"STR(N,5)+CODE", [](Row& r) { r.n = -42; }, "  -42AB12"},
        {"STR(QTY)+STR(N)", same, text("", 8) + "13" + text("", 9) + "7"},
        {"STR(N,3)+'-'+NAME", same, "  7-" + text("Bob", 10)},
        {"DTOS(D)+CODE", same, "20240305AB12"},
        {"DTOS(D)+CODE", [](Row& r) { r.day = QDate(); }, text("", 8) + "AB12"},
        {"DTOS(T)", same, "20240305"},
        {"TTOC(T,1)", same, "20240305130459"},
        {"TTOC(T,1)", [](Row& r) { r.when = QDateTime(); }, text("", 14)},
        {"BINTOC(N)", [](Row& r) { r.n = 1; }, bytes({0x80, 0, 0, 1})},
        {"BINTOC(N)", [](Row& r) { r.n = -1; }, bytes({0x7F, 0xFF, 0xFF, 0xFF})},
        {"BINTOC(N,2)", [](Row& r) { r.n = 1; }, bytes({0x80, 0x01})},
        {"BINTOC(N,1)", [](Row& r) { r.n = 5; }, bytes({0x85})},
        {"DELETED()", same, "F"},
        {"DELETED()", [](Row& r) { r.deleted = true; }, "T"},
        {"FLAG", same, "T"},
        {"QTY", same, doubleKey(12.5)},
        {"QTY+N", same, doubleKey(19.5)},
        {"N", [](Row& r) { r.n = 1; }, bytes({0x80, 0, 0, 1})},
        {"D", same, doubleKey(double(QDate(2024, 3, 5).toJulianDay()))},
        {"D", [](Row& r) { r.day = QDate(); }, doubleKey(0)},
        {"NNAME", same, bytes({0x80}) + text("ab", 6)},
        {"NNAME", [](Row& r) { r.nullableName = QVariant(); }, std::string(7, '\0')},   // 0x00 in every byte
        {"UPPER(NNAME)+CODE", same, bytes({0x80}) + text("AB", 6) + "AB12"},
        {"UPPER(NNAME)+CODE", [](Row& r) { r.nullableName = QVariant(); }, std::string(11, '\0')},
        {"NQTY", same, bytes({0x80}) + doubleKey(1.0)},
        {"NQTY", [](Row& r) { r.nullableQty = QVariant(); }, std::string(9, '\0')},
    };
    for (const KeyCase& c : cases) {
        // A new row for each case, so no change carries over into the next.
        Row row;
        c.row(row);
        SCOPED_TRACE(c.expression);
        // Compared as hex so that a failure shows zero and unprintable bytes legibly.
        EXPECT_EQ(brindle::testing::cdxoracle::hex(keyOf(c.expression, row)), brindle::testing::cdxoracle::hex(c.key));
    }
}

TEST_F(CdxExpressionTest, ConditionsPickTheirRows)
{
    struct Case {
        const char* condition;
        std::function<void(Row&)> row;
        bool passes;
    };
    auto same = [](Row&) {};
    // A single = compares only as far as the right-hand text goes, so CODE = 'AB' takes "AB12" and
    // DTOS(D) = '2024' takes any day of that year, while == wants the whole value.
    const Case cases[] = {
        {"!DELETED()", same, true},
        {"!DELETED()", [](Row& r) { r.deleted = true; }, false},
        {"NOT DELETED()", [](Row& r) { r.deleted = true; }, false},
        {".NOT. DELE()", same, true},
        {"FLAG", [](Row& r) { r.flag = false; }, false},
        {"FLAG .AND. QTY > 10", same, true},
        {"FLAG AND QTY > 20", same, false},
        {"QTY > 20 OR CODE = 'AB'", same, true},
        {"CODE = 'AB'", same, true},
        {"CODE == 'AB'", same, false},
        {"CODE == 'AB12'", same, true},
        {"CODE <> 'XY' .OR. FLAG", same, true},
        {"CODE # 'AB12'", same, false},
        {"QTY >= 12.5 AND N <= 7", same, true},
        {"EMPTY(D)", [](Row& r) { r.day = QDate(); }, true},
        {"EMPTY(NAME)", same, false},
        {"ISNULL(NNAME)", [](Row& r) { r.nullableName = QVariant(); }, true},
        {"NNAME = 'ab'", [](Row& r) { r.nullableName = QVariant(); }, false},   // null: not taken
        {"(QTY - 2.5) * 2 = 20", same, true},
        {"DTOS(D) = '2024'", same, true},
    };
    for (const Case& c : cases) {
        Row row;
        c.row(row);
        SCOPED_TRACE(c.condition);
        const auto e = IndexExpression::compileCondition(c.condition, context());
        const std::vector<uint8_t> rec = record(row);
        EXPECT_EQ(e->isTrue(rec.data()), c.passes);
    }
}

TEST_F(CdxExpressionTest, WhatItDoesNotUnderstandIsRefusedWithTheReason)
{
    // Each expression is paired with a fragment of the message, so the wording around the fragment
    // may change freely.
    const std::pair<const char*, const char*> cases[] = {
        {"GETWORDNUM(NAME,1)", "GETWORDNUM() is not one this program knows"},
        {"NOSUCH", "has no field NOSUCH"},
        {"UPPER(QTY)", "UPPER() needs text"},
        {"LEFT(NAME,N)", "written out as a number"},
        {"NAME+QTY", "cannot use + on text and a number"},
        {"TTOC(T,3)", "format 1 only"},
        {"NOTES", "of a type no key is built from"},
        {"UPPER(NAME", "closing bracket is missing"},
        {"   ", "empty"},
        {"NAME NAME", "should end"},
        {"BINTOC(N,8)", "sizes 1, 2 and 4"},
        {"CODE = 1", "cannot compare text with a number"},
        {"STR(QTY,300)", "impossible length"},
        {"PADR(NAME,250)", "more than 240"},
    };
    for (const auto& [expression, words] : cases) {
        SCOPED_TRACE(expression);
        try {
            IndexExpression::compile(expression, context());
            // Reached only if nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "compiled";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
        }
    }
    try {
        // UPPER(NAME) is a valid key expression, so the refusal here comes from its type alone: a
        // condition must yield a logical value.
        IndexExpression::compileCondition("UPPER(NAME)", context());
        ADD_FAILURE() << "a text taken as a condition";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("true or false"), std::string::npos) << e.what();
    }
}

TEST_F(CdxExpressionTest, KeyLengthsFollowTheTagForTextOfVaryingWidthOnly)
{
    const auto trimmed = IndexExpression::compile("ALLTRIM(NAME)", context());
    EXPECT_TRUE(trimmed->variableWidth());
    EXPECT_EQ(trimmed->keySpec(4).length, 4);   // made on a row whose name had four letters
    Row row;
    // Seven letters against a tag length of four, so the key is cut to "Robe".
    row.name = "Roberta";
    const std::vector<uint8_t> rec = record(row);
    std::string out(4, '\0');
    trimmed->key(trimmed->keySpec(4), rec.data(), reinterpret_cast<uint8_t*>(out.data()));
    EXPECT_EQ(out, "Robe");
    const auto fixed = IndexExpression::compile("UPPER(NAME)", context());
    EXPECT_FALSE(fixed->variableWidth());
    // UPPER(NAME) is always ten bytes wide, so a tag length of four contradicts it and is refused
    // rather than used to cut the key.
    EXPECT_THROW(fixed->keySpec(4), DataError);
    EXPECT_EQ(IndexExpression::compile("QTY", context())->keySpec().length, 8);
    // One null byte and the six characters of the column.
    EXPECT_EQ(IndexExpression::compile("NNAME", context())->keySpec().length, 7);
}

} // namespace cdx_expression_test
