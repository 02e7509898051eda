// Values that do not fit their column are refused by the table layer, never
// changed to fit: text longer than its column, numbers that are not finite
// or whose digits do not fit.  A caller that means to cut says so by name.
#include "data/Table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <variant>

using namespace brindle::data;

namespace field_fit_test {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<ColumnDef> columns()
{
    return {
        ColumnDef::character("CODE", 10),
        ColumnDef::varchar("KITCH2", 10),
        ColumnDef::varbinary("RAW", 4),
        ColumnDef::numeric("PRICE", 8, 2),
        ColumnDef::numeric("COUNT", 3, 0),
        ColumnDef::floating("RATE", 6, 3),
        ColumnDef::integer("COYCODE"),
        ColumnDef::doubleValue("AMOUNT", 2),
        ColumnDef::currency("CASH"),
        ColumnDef::logical("ACTIVE"),
        ColumnDef::memo("NOTES"),
    };
}

class FieldFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        createTable(dir.path(), "Fit", columns());
        table.open(dir.path(), "Fit");
        table.append();
        table.field("CODE").setString(QStringLiteral("BEFORE"));
        table.field("KITCH2").setString(QStringLiteral("BEFORE"));
        table.field("PRICE").setFloat(7);
        table.field("COUNT").setFloat(7);
        table.field("RATE").setFloat(7);
        table.field("COYCODE").setInteger(7);
        table.field("AMOUNT").setFloat(7);
        table.field("CASH").setFloat(7);
        table.post();
        table.edit();
    }
    QTemporaryDir dir;
    Table table;
};

using Given = std::variant<QString, double, QByteArray>;

struct Case {
    const char* column;
    Given value;
    bool stored;
    QVariant readBack;   // what the field reads after a store; for a refusal, what it kept
};

void put(Field f, const Given& v)
{
    if (const QString* s = std::get_if<QString>(&v))
        f.setString(*s);
    else if (const double* d = std::get_if<double>(&v))
        f.setFloat(*d);
    else
        f.setBytes(std::get<QByteArray>(v));
}

TEST_F(FieldFit, EachColumnTypeStoresWhatFitsAndRefusesTheRest)
{
    const QString ten = QStringLiteral("ABCDEFGHIJ");
    const Case cases[] = {
        // text: the column's width in the table's code page
        {"CODE", ten, true, ten},
        {"CODE", ten + "K", false, "BEFORE"},
        {"CODE", ten + "   ", true, ten},                         // blanks beyond the width read back the same
        {"CODE", QString::fromUtf8("ÀÉÎÕÜÀÉÎÕÜ"), true, QString::fromUtf8("ÀÉÎÕÜÀÉÎÕÜ")},  // one byte each in 1252
        {"CODE", QString::fromUtf8("ÀÉÎÕÜÀÉÎÕÜ!"), false, "BEFORE"},
        {"CODE", QString(101, 'x'), false, "BEFORE"},             // a picture path of 101 characters
        {"KITCH2", ten, true, ten},
        {"KITCH2", ten + "K", false, "BEFORE"},
        {"RAW", QByteArray("\x01\x02\x03\x04", 4), true, QByteArray("\x01\x02\x03\x04", 4)},
        {"RAW", QByteArray("\x01\x02\x03\x04\x00", 5), false, QByteArray()},
        {"NOTES", QString(5000, 'm'), true, QString(5000, 'm')},  // a memo holds any length
        // numeric (8,2): -9999.99 .. 99999.99; extra decimals rounded as FoxPro does
        {"PRICE", 99999.99, true, 99999.99},
        {"PRICE", 12.345, true, 12.35},
        {"PRICE", -9999.99, true, -9999.99},
        {"PRICE", 100000.0, false, 7.0},
        {"PRICE", 99999.999, false, 7.0},                          // rounds to 100000.00: nine digits
        {"PRICE", -10000.0, false, 7.0},
        {"PRICE", 1e308, false, 7.0},
        {"PRICE", kInf, false, 7.0},
        {"PRICE", kNaN, false, 7.0},
        {"PRICE", QStringLiteral("nan"), false, 7.0},
        {"PRICE", QStringLiteral("inf"), false, 7.0},
        {"PRICE", QStringLiteral("1e308"), false, 7.0},
        {"PRICE", QStringLiteral("12.5"), true, 12.5},
        {"COUNT", 999.0, true, 999.0},
        {"COUNT", 1000.0, false, 7.0},
        {"COUNT", 999.4, true, 999.0},
        {"RATE", 99.999, true, 99.999},
        {"RATE", 100.0, false, 7.0},
        // integer: whole numbers within 32 bits
        {"COYCODE", 2147483647.0, true, 2147483647.0},
        {"COYCODE", 2147483648.0, false, 7.0},
        {"COYCODE", -2147483649.0, false, 7.0},
        {"COYCODE", kNaN, false, 7.0},
        {"COYCODE", -kInf, false, 7.0},
        // double: any finite number
        {"AMOUNT", 1e308, true, 1e308},
        {"AMOUNT", -1e-300, true, -1e-300},
        {"AMOUNT", kInf, false, 7.0},
        {"AMOUNT", -kInf, false, 7.0},
        {"AMOUNT", kNaN, false, 7.0},
        {"AMOUNT", QStringLiteral("inf"), false, 7.0},
        {"AMOUNT", QStringLiteral("nan"), false, 7.0},
        // currency: four decimals within 64 bits
        {"CASH", 922337203685.4775, true, 922337203685.4775},
        {"CASH", 1e15, false, 7.0},
        {"CASH", kNaN, false, 7.0},
        {"CASH", kInf, false, 7.0},
        // logical: no number that is not one
        {"ACTIVE", kNaN, false, false},
        // text columns given a number: its digits, or refused
        {"CODE", 12.5, true, "12.5"},
        {"CODE", kNaN, false, "BEFORE"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.column);
        SCOPED_TRACE(name.toStdString() + " given case #" + std::to_string(&c - cases));
        if (c.stored) {
            EXPECT_NO_THROW(put(table.field(name), c.value));
        } else {
            try {
                put(table.field(name), c.value);
                ADD_FAILURE() << "stored, not refused";
            } catch (const DataError& e) {
                // The message names the table, the column and the value.
                const QString m = QString::fromUtf8(e.what());
                EXPECT_TRUE(m.contains(QStringLiteral("Fit"))) << e.what();
                EXPECT_TRUE(m.contains(name)) << e.what();
                if (const QString* s = std::get_if<QString>(&c.value)) {
                    EXPECT_TRUE(m.contains(s->left(20))) << e.what();
                } else if (const double* d = std::get_if<double>(&c.value)) {
                    EXPECT_TRUE(m.contains(QStringLiteral("does not fit"))) << e.what() << " for " << *d;
                }
            }
        }
        const QVariant got = table.field(name).value();
        if (c.readBack.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(got.toDouble(), c.readBack.toDouble());
        else if (c.readBack.typeId() == QMetaType::QByteArray)
            EXPECT_EQ(table.field(name).asBytes(), c.readBack.toByteArray());
        else if (c.readBack.typeId() == QMetaType::Bool)
            EXPECT_EQ(table.field(name).asBoolean(), c.readBack.toBool());
        else
            EXPECT_EQ(table.field(name).asString(), c.readBack.toString());
        // Put the field back as the fixture left it, for the refusals after.
        if (name == QLatin1String("CODE") || name == QLatin1String("KITCH2"))
            table.field(name).setString(QStringLiteral("BEFORE"));
        else if (name == QLatin1String("RAW"))
            table.field(name).clear();
        else if (name != QLatin1String("NOTES") && name != QLatin1String("ACTIVE"))
            table.field(name).setFloat(7);
    }
    table.post();
}

TEST_F(FieldFit, ACutAskedForByNameKeepsTheStartThatFits)
{
    table.field("CODE").setStringCut(QStringLiteral("Manual EFT/Credit card."));
    table.field("KITCH2").setStringCut(QStringLiteral("Kitchen printer two"));
    table.field("PRICE").setStringCut(QStringLiteral("12.5"));
    EXPECT_THROW(table.field("PRICE").setStringCut(QStringLiteral("1e308")), DataError);
    table.post();
    EXPECT_EQ(table.field("CODE").asString(), QStringLiteral("Manual EFT"));
    EXPECT_EQ(table.field("KITCH2").asString(), QStringLiteral("Kitchen pr"));
    EXPECT_DOUBLE_EQ(table.field("PRICE").asFloat(), 12.5);
}

// A refused value leaves the row as it was: posting it keeps what was there.
TEST_F(FieldFit, ARefusedValueLeavesTheStoredRowWhole)
{
    EXPECT_THROW(table.field("CODE").setString(QStringLiteral("ABCDEFGHIJKLMNOP")), DataError);
    EXPECT_THROW(table.field("AMOUNT").setValue(QVariant(kInf)), DataError);
    table.post();
    Table again;
    again.open(dir.path(), "Fit");
    again.first();
    EXPECT_EQ(again.field("CODE").asString(), QStringLiteral("BEFORE"));
    EXPECT_DOUBLE_EQ(again.field("AMOUNT").asFloat(), 7.0);
}

// Caught: numeric columns rounded an exact half to even (0.125 kept as 0.12,
// 2.5 as 2) while integer columns and money round it away from zero.
TEST_F(FieldFit, EveryNumberColumnRoundsAnExactHalfAwayFromZero)
{
    struct Rounding {
        const char* column;
        double given;
        const char* stored;   // the field's text in the file, or the number read back
    };
    const Rounding cases[] = {
        {"PRICE", 0.125, "    0.13"},  {"PRICE", -0.125, "   -0.13"}, {"PRICE", 1.005, "    1.01"},
        {"PRICE", 12.345, "   12.35"}, {"PRICE", 0.124, "    0.12"},  {"PRICE", -0.001, "    0.00"},
        {"PRICE", 9999.995, "10000.00"}, {"COUNT", 2.5, "  3"},       {"COUNT", -2.5, " -3"},
        {"COUNT", 0.5, "  1"},         {"COUNT", 3.5, "  4"},         {"RATE", 0.0625, " 0.063"},
        {"COYCODE", 2.5, "3"},         {"COYCODE", -2.5, "-3"},       {"CASH", 0.00005, "0.0001"},
        {"CASH", -1.23455, "-1.2346"}, {"CASH", 0.12344, "0.1234"},
    };
    for (const Rounding& c : cases) {
        const QString name = QString::fromLatin1(c.column);
        SCOPED_TRACE(name.toStdString() + " given " + QString::number(c.given, 'g', 17).toStdString());
        table.field(name).setFloat(c.given);
        table.post();
        // As the next lane reads it from the file.
        Table again;
        again.open(dir.path(), "Fit");
        again.first();
        const Field f = again.field(name);
        if (f.desc().type == FieldType::Numeric || f.desc().type == FieldType::Float) {
            EXPECT_EQ(f.asBytes().toStdString(), c.stored);
        } else {
            EXPECT_EQ(QString::number(f.asFloat(), 'f', name == "CASH" ? 4 : 0).toStdString(), c.stored);
        }
        table.edit();
    }
    table.post();
}

} // namespace field_fit_test
