// Fields found by name: every look-up that takes a field's name gives the
// field the table's own layout names, letter case ignored, whatever was
// asked before, on which table, and whether the table is being edited.
#include "data/Table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brindle::data;

namespace {

// The rule a name is found by, taken straight from the layout: the first
// field (the null flags aside) whose stored name equals the name asked for
// without regard to letter case.
int nameInLayout(const Table& t, const QString& name)
{
    const auto& fields = t.structure().fields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].type != FieldType::NullFlags
            && QString::compare(QString::fromStdString(fields[i].name), name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Names of every length a field may have (1 to 10 characters), some sharing
// their start, and a nullable column so the layout holds the null flags.
std::vector<ColumnDef> firstLayout()
{
    return {ColumnDef::character("C", 4),          ColumnDef::character("CO", 4),
            ColumnDef::character("COY", 4),        ColumnDef::integer("COYCODE"),
            ColumnDef::character("MATCODE", 12),   ColumnDef::doubleValue("NOITEMS", 2),
            ColumnDef::numeric("PRICE", 10, 2),    ColumnDef::character("SALEDESCRI", 20),
            ColumnDef::character("S", 2),          ColumnDef::numeric("COUNTER", 8, 0),
            [] { auto c = ColumnDef::character("NOTE", 8); c.nullable = true; return c; }()};
}

// The same names in another order, some gone, some new.
std::vector<ColumnDef> secondLayout()
{
    return {ColumnDef::character("SALEDESCRI", 20), ColumnDef::numeric("PRICE", 10, 2),
            ColumnDef::character("MATCODE", 12),    ColumnDef::integer("COYCODE"),
            ColumnDef::character("BRAND", 6),       ColumnDef::character("CO", 4)};
}

// Spellings asked for: as stored, lower and mixed case, a name's start or
// a name with more after it, blanks, the null flags, names no field has,
// names longer than any field's, and letters outside plain ASCII, one of
// which folds to a plain letter.
QStringList askedNames()
{
    QStringList names = {"C", "c", "CO", "co", "Co", "COY", "coy", "COYCODE", "coycode", "CoyCode", "COYCOD",
                         "COYCODEX", "MATCODE", "matcode", "NOITEMS", "noItems", "PRICE", "price", "PRICE ",
                         " PRICE", "SALEDESCRI", "saledescri", "SALEDESCRIP", "S", "s", "COUNTER", "counter",
                         "NOTE", "note", "BRAND", "brand", "_NullFlags", "_NULLFLAGS", "", "X", "ZZZZZZZZZZ",
                         "a name far longer than any field could have", "PRİCE", "pric\u00e9", "\u017f",
                         "\u017fALEDESCRI"};
    names.append(QStringLiteral("MATCODE") + QChar(0));
    names.append(QString(QChar(u'S')).repeated(300));
    return names;
}

void expectEveryNameFound(const Table& t, const QStringList& names, const char* when)
{
    for (const QString& name : names) {
        const int expected = nameInLayout(t, name);
        EXPECT_EQ(t.fieldIndex(name), expected) << when << ": " << name.toStdString();
        EXPECT_EQ(t.hasField(name), expected >= 0) << when << ": " << name.toStdString();
        if (expected >= 0)
            EXPECT_EQ(t.field(name).name().toUpper(), QString::fromStdString(t.structure().fields[size_t(expected)].name))
                << when << ": " << name.toStdString();
        else
            EXPECT_THROW(t.field(name), DataError) << when << ": " << name.toStdString();
    }
}

} // namespace

// The rule itself, on a few names whose answer is plain to see.
TEST(FieldNamesTest, NamesAreFoundWithoutRegardToLetterCase)
{
    QTemporaryDir dir;
    createTable(dir.path(), "Lines", firstLayout());
    Table t;
    t.open(dir.path(), "Lines");
    const struct {
        const char* name;
        int index;
    } cases[] = {{"C", 0},          {"co", 1},   {"Coy", 2},     {"coycode", 3}, {"COYCOD", -1}, {"COYCODEX", -1},
                 {"SaleDescri", 7}, {"s", 8},    {"PRICE ", -1}, {"", -1},       {"_NullFlags", -1}};
    for (int round = 0; round < 3; ++round)
        for (const auto& c : cases)
            EXPECT_EQ(t.fieldIndex(QString::fromUtf8(c.name)), c.index) << c.name << " round " << round;
    EXPECT_EQ(t.fieldIndex(QStringLiteral("\u017f")), 8) << "the long s folds to s";
    EXPECT_EQ(t.fieldIndex(QStringLiteral("PRİCE")), -1);
}

// Every spelling, asked over and over in changing order (more spellings than
// a look-up could keep at hand), on a table opened, closed, opened again on
// another layout and back, and on two tables at once: each answer is the
// layout's own.
TEST(FieldNamesTest, EveryLookUpFollowsTheOpenLayout)
{
    QTemporaryDir dir;
    createTable(dir.path(), "Lines", firstLayout());
    createTable(dir.path(), "Other", secondLayout());
    QStringList names = askedNames();
    for (int i = 0; i < 60; ++i)
        names.append(QStringLiteral("NAME%1").arg(i));

    Table t;
    EXPECT_THROW(t.field(QStringLiteral("PRICE")), DataError) << "no table open";
    t.open(dir.path(), "Lines");
    expectEveryNameFound(t, names, "first open");
    std::reverse(names.begin(), names.end());
    expectEveryNameFound(t, names, "asked again");
    t.close();
    EXPECT_THROW(t.field(QStringLiteral("PRICE")), DataError) << "closed";

    t.open(dir.path(), "Other");
    EXPECT_EQ(t.fieldIndex(QStringLiteral("price")), 1);
    EXPECT_EQ(t.fieldIndex(QStringLiteral("COY")), -1);
    expectEveryNameFound(t, names, "another layout");

    Table first;
    first.open(dir.path(), "Lines");
    for (int round = 0; round < 2; ++round) {
        for (const QString& name : names) {
            EXPECT_EQ(first.fieldIndex(name), nameInLayout(first, name)) << name.toStdString();
            EXPECT_EQ(t.fieldIndex(name), nameInLayout(t, name)) << name.toStdString();
        }
    }
    t.open(dir.path(), "Lines");
    expectEveryNameFound(t, names, "back on the first layout");
}

// A table restructured (a column added) and opened again finds the new
// column and the old ones where they now are.
TEST(FieldNamesTest, AColumnAddedIsFoundOnceOpenedAgain)
{
    QTemporaryDir dir;
    createTable(dir.path(), "Lines", secondLayout());
    Table t;
    t.open(dir.path(), "Lines");
    for (const char* n : {"BRAND", "brand", "WEIGHT", "weight"})
        t.fieldIndex(QString::fromLatin1(n));
    EXPECT_EQ(t.fieldIndex(QStringLiteral("weight")), -1);
    t.close();
    addColumns(dir.path(), "Lines", {ColumnDef::numeric("WEIGHT", 8, 3)});
    t.open(dir.path(), "Lines");
    EXPECT_EQ(t.fieldIndex(QStringLiteral("weight")), nameInLayout(t, QStringLiteral("WEIGHT")));
    EXPECT_GE(t.fieldIndex(QStringLiteral("WEIGHT")), 0);
    EXPECT_EQ(t.fieldIndex(QStringLiteral("brand")), nameInLayout(t, QStringLiteral("BRAND")));
}

// Values set and read by name land in the named field, while a row is added
// or edited and after; a table not being edited refuses a set however its
// names were asked for on a table that is, and the look-ups that take names
// (locate, forEachEqual, the keyed append, the counter) find the same fields.
TEST(FieldNamesTest, ValuesSetByNameLandInTheNamedField)
{
    QTemporaryDir dir;
    createTable(dir.path(), "Lines", firstLayout());
    createTable(dir.path(), "Control", secondLayout());
    Table lines;
    lines.open(dir.path(), "Lines");
    Table control;
    control.open(dir.path(), "Control");
    control.appendRow([](Table& c) { c.field(QStringLiteral("coycode")).setInteger(7); });

    for (int row = 1; row <= 3; ++row) {
        lines.append();
        lines.field(QStringLiteral("matcode")).setString(QStringLiteral("ITEM%1").arg(row));
        lines.field(QStringLiteral("CoyCode")).setInteger(row * 10);
        lines.field(QStringLiteral("price")).setFloat(row * 1.5);
        lines.field(QStringLiteral("co")).setString(QStringLiteral("c%1").arg(row));
        lines.field(QStringLiteral("COUNTER")).setFloat(row);
        // The other table is on a row but not editing it: its fields of the
        // same names refuse a value and keep theirs.
        EXPECT_THROW(control.field(QStringLiteral("COYCODE")).setInteger(1), DataError);
        EXPECT_EQ(control.field(QStringLiteral("coycode")).asInteger(), 7);
        lines.post();
    }
    ASSERT_EQ(lines.recordCount(), 3u);
    lines.goTo(2);
    EXPECT_EQ(lines.field(4).asString(), "ITEM2");
    EXPECT_EQ(lines.field(3).asInteger(), 20);
    EXPECT_EQ(lines.field(6).asFloat(), 3.0);
    EXPECT_EQ(lines.field(1).asString(), "c2");
    EXPECT_EQ(lines.field(0).asString(), "");

    lines.edit();
    lines.field(QStringLiteral("NoItems")).setFloat(4.25);
    lines.field(QStringLiteral("C")).setString(QStringLiteral("z"));
    const Table& reading = lines;
    EXPECT_EQ(reading.field(QStringLiteral("noitems")).asFloat(), 4.25);
    lines.post();
    EXPECT_EQ(lines.field(5).asFloat(), 4.25);
    EXPECT_EQ(lines.field(0).asString(), "z");
    EXPECT_EQ(lines.field(1).asString(), "c2");
    EXPECT_THROW(lines.field(QStringLiteral("NoItems")).setFloat(1), DataError) << "not editing";

    ASSERT_TRUE(lines.locate({QStringLiteral("matcode")}, {QStringLiteral("ITEM3")}));
    EXPECT_EQ(lines.recNo(), 3u);
    std::vector<uint32_t> seen;
    lines.forEachEqual(QStringLiteral("coyCode"), 10, [&](const Table& r) { seen.push_back(r.recNo()); });
    EXPECT_EQ(seen, std::vector<uint32_t>{1});
    lines.append();
    lines.field(QStringLiteral("MATCODE")).setString(QStringLiteral("ITEM1"));
    EXPECT_EQ(lines.postIfAbsent({QStringLiteral("matcode")}), KeyedAppend::Found);
    EXPECT_EQ(lines.recNo(), 1u);
    EXPECT_EQ(lines.incrementCounter(QStringLiteral("counter"), 2), 3.0);
    lines.goTo(2);
    EXPECT_EQ(lines.field(9).asFloat(), 3.0);
    EXPECT_EQ(lines.field(6).asFloat(), 3.0) << "the counter's neighbours kept";
}
