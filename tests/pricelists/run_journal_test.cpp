/*
 * Checks that a run's plan comes back from encodeRunPlan and decodeRunPlan as it went in, and that
 * damaged bytes are refused. samplePlan builds one plan full of awkward values; the first test
 * encodes it, decodes it and compares the two plans part by part, through helpers that go from a
 * list of writes down to a single value. The second test cuts, lengthens or reads the same bytes
 * under another mark and expects a DataError each time. A new part of RunPlan is covered only once
 * samplePlan sets it and the first test compares it.
 */
#include "data/DataError.h"
#include "pricelists/RunJournal.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace run_journal_test {

using namespace brindle::pricelists;

// Same kind and same value; a text never set stays one.
void expectSameValue(const QVariant& got, const QVariant& want, const std::string& where)
{
    SCOPED_TRACE(where);
    // QVariant's == converts between number types, so an int 7 equals a double 7.0. Only this
    // check notices a value that came back as another type.
    EXPECT_EQ(got.typeId(), want.typeId()) << got.typeName() << " for " << want.typeName();
    EXPECT_EQ(got.isNull(), want.isNull());
    // NaN equals nothing, itself included, so == would fail for the NaN among samplePlan's before
    // values even when it came back intact.
    if (want.typeId() == QMetaType::Double) {
        const double g = got.toDouble(), w = want.toDouble();
        EXPECT_EQ(std::memcmp(&g, &w, sizeof g), 0) << g << " for " << w;   // the same bits, -0 and all
    } else {
        EXPECT_EQ(got, want);
    }
}

void expectSameWrites(const std::vector<FieldWrite>& got, const std::vector<FieldWrite>& want)
{
    // A failed ASSERT leaves only this helper. That keeps the loop from indexing got past its end,
    // while the calling test goes on with its next check.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string where = want[i].field.toStdString();
        EXPECT_EQ(got[i].field, want[i].field);
        EXPECT_EQ(got[i].when, want[i].when) << where;
        EXPECT_EQ(got[i].otherField(), want[i].otherField()) << where;
        EXPECT_EQ(got[i].otherValue(), want[i].otherValue()) << where;
        expectSameValue(got[i].value, want[i].value, where);
    }
}

void expectSameValues(const QVariantList& got, const QVariantList& want)
{
    // These values carry no field names, so a failure is traced by position instead.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        expectSameValue(got[i], want[i], "before " + std::to_string(i));
}

// A plan with a value of each kind a run writes or reads before it writes.
RunPlan samplePlan()
{
    RunPlan p;
    p.kind = RunKind::Update;
    p.source = ListSource::RizavaPriceBreaks;
    p.coyCode = 12;
    p.fileName = QStringLiteral("Preisliste Müller.csv");
    p.keyField = QStringLiteral("STOCKCODE");
    p.lines = {{"TOOLS", "Tools"}, {"CAFÉ", ""}};
    p.groups = {{"TOOLS", "SAWS", "Saws"}};
    p.suppliers = {{"ACME", "Acme Ltd"}};

    ItemPlan a;
    a.lineNo = 2;
    a.code = QStringLiteral("saw1");
    a.key = QStringLiteral("SAW1");
    a.mayCreate = true;
    a.sharedNewFields = sharedNewItemFields(12, 3, QDate(2024, 3, 10));
    a.newFields = ownNewItemFields(12, "SAW1");
    // The en dash lies outside Latin-1, so a one-byte text encoding that would still keep the ü of
    // the file name fails here.
    a.newFields.emplace_back(QStringLiteral("MATDESC"), QStringLiteral("Säge, \"groß\" – 600 mm"));
    a.newFields.emplace_back(QStringLiteral("BARCODE"), QString());        // never set
    a.newFields.emplace_back(QStringLiteral("UNITS"), QStringLiteral(""));   // set, empty
    a.setFields.emplace_back(QStringLiteral("MATPRICE"), 12.5);
    // The sum is 0.30000000000000004 as a double. A journal that kept 15 digits would bring back
    // 0.3 and fail the comparison of bits.
    a.setFields.emplace_back(QStringLiteral("MATCOST"), 0.1 + 0.2);         // no short form
    a.setFields.emplace_back(QStringLiteral("MATBUY"), -0.0);
    a.setFields.emplace_back(QStringLiteral("NOITEMS"), -3.0);
    a.setFields.emplace_back(QStringLiteral("ITEMSTOCK"), std::numeric_limits<double>::max());
    a.setFields.push_back({QStringLiteral("STKLINE"), QStringLiteral("TOOLS"), WriteWhen::WhenBlank});
    // This condition carries a field and a value of its own, which must come back beside the
    // write's own field and value; expectSameWrites compares both pairs.
    a.setFields.push_back({QStringLiteral("SUPPCODE"), QStringLiteral("ACME"), WriteWhen::WhenOtherDiffers,
                           QStringLiteral("SUPPCODE"), QStringLiteral("ACME")});
    p.items.push_back(a);

    ItemPlan b;
    b.lineNo = 900000;
    b.code = QStringLiteral("N1");
    b.key = QStringLiteral("N1");
    b.mayEdit = true;
    // An int on purpose, where item a's MATPRICE is a double: the journal has to keep the type as
    // well as the number.
    b.setFields.emplace_back(QStringLiteral("MATPRICE"), 7);
    // Below the 32-bit minimum of -2147483648, so a journal that narrowed it to an int would
    // change it.
    b.setFields.emplace_back(QStringLiteral("ITEMSOLD"), qlonglong(-9000000000LL));
    b.setFields.emplace_back(QStringLiteral("MATACTIVE"), true);
    b.setFields.emplace_back(QStringLiteral("HASITEMS"), false);
    b.setFields.emplace_back(QStringLiteral("LAST_SOLD"), QDate(1899, 12, 30));
    b.setFields.emplace_back(QStringLiteral("NODATE"), QDate());
    b.setFields.emplace_back(QStringLiteral("WHEN"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    b.setFields.emplace_back(QStringLiteral("NOTHING"), QVariant());
    b.before = {QVariant(1.25), QVariant(std::numeric_limits<double>::quiet_NaN()), QVariant(), QVariant(QString()), QVariant(QStringLiteral("x")), QVariant(0),
                QVariant(QDate(2023, 2, 28))};
    p.items.push_back(b);
    // The copy takes over a's pointer, so items 0 and 2 point at one list. Only newFields is
    // replaced, as it holds the item's own code.
    ItemPlan c = a;   // shares a's list
    c.lineNo = 4;
    c.newFields = ownNewItemFields(12, "SAW2");
    p.items.push_back(c);
    ItemPlan d = a;   // a list of its own with the same writes
    d.lineNo = 5;
    // Equal writes from a separate call, so the contents match a's list but the pointer does not.
    d.sharedNewFields = sharedNewItemFields(12, 3, QDate(2024, 3, 10));
    p.items.push_back(d);

    SideRowPlan side;
    side.lineNo = 3;
    side.table = QStringLiteral("PriceBreaks.DBF");
    side.keyFields = {"COYCODE", "MATCODE", "QTY"};
    side.fields.emplace_back(QStringLiteral("COYCODE"), 12);
    side.fields.emplace_back(QStringLiteral("MATCODE"), QStringLiteral("N1"));
    side.fields.emplace_back(QStringLiteral("QTY"), 10.0);
    side.fields.emplace_back(QStringLiteral("PRICE"), 6.75);
    side.mayEdit = true;
    side.mayCreate = false;
    // Item b stands at place 1 in p.items and has the code N1 that this row carries in MATCODE.
    // The copy below has -1 and no before values, so both forms go through the journal.
    side.withItem = 1;
    side.before = {QVariant(7.0)};
    p.sideRows.push_back(side);
    SideRowPlan alone = side;
    alone.withItem = -1;
    alone.before.clear();
    p.sideRows.push_back(alone);
    return p;
}

TEST(RunJournal, APlanReadsBackAsItWasWritten)
{
    const RunPlan want = samplePlan();
    const RunPlan got = decodeRunPlan(encodeRunPlan(want), kRunJournalMark);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.source, want.source);
    EXPECT_EQ(got.coyCode, want.coyCode);
    EXPECT_EQ(got.fileName, want.fileName);
    EXPECT_EQ(got.keyField, want.keyField);
    ASSERT_EQ(got.lines.size(), want.lines.size());
    for (size_t i = 0; i < want.lines.size(); ++i) {
        EXPECT_EQ(got.lines[i].code, want.lines[i].code);
        EXPECT_EQ(got.lines[i].description, want.lines[i].description);
    }
    ASSERT_EQ(got.groups.size(), 1u);
    EXPECT_EQ(got.groups[0].line, "TOOLS");
    EXPECT_EQ(got.groups[0].group, "SAWS");
    EXPECT_EQ(got.groups[0].description, "Saws");
    ASSERT_EQ(got.suppliers.size(), 1u);
    EXPECT_EQ(got.suppliers[0].name, "Acme Ltd");
    ASSERT_EQ(got.items.size(), want.items.size());
    for (size_t i = 0; i < want.items.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(got.items[i].lineNo, want.items[i].lineNo);
        EXPECT_EQ(got.items[i].code, want.items[i].code);
        EXPECT_EQ(got.items[i].key, want.items[i].key);
        EXPECT_EQ(got.items[i].mayEdit, want.items[i].mayEdit);
        EXPECT_EQ(got.items[i].mayCreate, want.items[i].mayCreate);
        // Item 1 has no shared list. Both sides must agree on that before the pointers are
        // followed, or a list lost in decoding would be a null dereference.
        ASSERT_EQ(bool(got.items[i].sharedNewFields), bool(want.items[i].sharedNewFields));
        if (want.items[i].sharedNewFields)
            expectSameWrites(*got.items[i].sharedNewFields, *want.items[i].sharedNewFields);
        expectSameWrites(got.items[i].newFields, want.items[i].newFields);
        expectSameWrites(got.items[i].setFields, want.items[i].setFields);
        expectSameValues(got.items[i].before, want.items[i].before);
    }
    // A list the plan's items share is one list again, read once.
    EXPECT_EQ(got.items[0].sharedNewFields, got.items[2].sharedNewFields);
    // Compares pointers, not contents: a decoder that merged lists merely because their writes are
    // equal would fail here.
    EXPECT_NE(got.items[0].sharedNewFields, got.items[3].sharedNewFields);
    ASSERT_EQ(got.sideRows.size(), want.sideRows.size());
    for (size_t i = 0; i < want.sideRows.size(); ++i) {
        SCOPED_TRACE("side row " + std::to_string(i));
        EXPECT_EQ(got.sideRows[i].lineNo, want.sideRows[i].lineNo);
        EXPECT_EQ(got.sideRows[i].table, want.sideRows[i].table);
        EXPECT_EQ(got.sideRows[i].keyFields, want.sideRows[i].keyFields);
        EXPECT_EQ(got.sideRows[i].mayEdit, want.sideRows[i].mayEdit);
        EXPECT_EQ(got.sideRows[i].mayCreate, want.sideRows[i].mayCreate);
        EXPECT_EQ(got.sideRows[i].withItem, want.sideRows[i].withItem);
        expectSameWrites(got.sideRows[i].fields, want.sideRows[i].fields);
        expectSameValues(got.sideRows[i].before, want.sideRows[i].before);
    }
}

// A journal cut short anywhere, or with bytes after its end, or read under
// a mark it was not written under, is damaged: never a shorter plan to
// write, never a read past its end.
TEST(RunJournal, AJournalCutShortOrForeignIsDamaged)
{
    const QByteArray bytes = encodeRunPlan(samplePlan());
    // Runs from an empty journal to one that lacks only its last byte; the whole length is left
    // out because it must decode.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(decodeRunPlan(bytes.left(n), kRunJournalMark), brindle::data::DataError) << "cut at " << n;
    // Appends one zero byte as a char. A string literal "\0" would count as empty and add nothing.
    EXPECT_THROW(decodeRunPlan(bytes + '\0', kRunJournalMark), brindle::data::DataError);
    // The bytes are whole here, so the mark is the only reason left to refuse them.
    EXPECT_THROW(decodeRunPlan(bytes, QByteArrayLiteral("BRPLRUN9")), brindle::data::DataError);
}

} // namespace run_journal_test
