#include "platform/TypedNumber.h"

#include <QLocale>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

using brindle::platform::NumberRange;
using brindle::platform::readTypedNumber;

namespace typed_number_test {

struct Case {
    const char* typed;
    NumberRange range;
    std::optional<double> value;  // nullopt: refused (or left empty, when message is empty)
    const char* message;           // "" when accepted
};

const NumberRange any{};

class TypedNumberInNewZealand : public ::testing::TestWithParam<Case> {};

TEST_P(TypedNumberInNewZealand, ReadsOrRefusesWithOneMessage)
{
    const Case& c = GetParam();
    const auto n = readTypedNumber(QString::fromUtf8(c.typed), c.range, QLocale(QLocale::English, QLocale::NewZealand));
    EXPECT_EQ(n.message.toStdString(), c.message) << c.typed;
    EXPECT_EQ(n.ok(), std::string(c.message).empty());
    ASSERT_EQ(n.value.has_value(), c.value.has_value()) << c.typed;
    if (c.value) {
        EXPECT_DOUBLE_EQ(*n.value, *c.value) << c.typed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedNumberInNewZealand,
    ::testing::Values(
        Case{"12.50", any, 12.5, ""},
        Case{"  -3 ", any, -3, ""},
        Case{"+4", any, 4, ""},
        Case{".5", any, 0.5, ""},
        Case{"7.", any, 7, ""},
        Case{"00", any, 0, ""},
        Case{"-0", any, 0, ""},
        Case{"1,250.75", any, 1250.75, ""},
        Case{"12,50", any, std::nullopt, "'12,50' is not a valid number."},
        Case{"1,2345", any, std::nullopt, "'1,2345' is not a valid number."},
        Case{"1234,567", any, std::nullopt, "'1234,567' is not a valid number."},
        // What Qt's own readers take as numbers and a person never means.
        Case{"nan", any, std::nullopt, "'nan' is not a valid number."},
        Case{"inf", any, std::nullopt, "'inf' is not a valid number."},
        Case{"-inf", any, std::nullopt, "'-inf' is not a valid number."},
        Case{"1e308", any, std::nullopt, "'1e308' is not a valid number."},
        Case{"0x10", any, std::nullopt, "'0x10' is not a valid number."},
        Case{"1.2.3", any, std::nullopt, "'1.2.3' is not a valid number."},
        Case{"--1", any, std::nullopt, "'--1' is not a valid number."},
        Case{"+-1", any, std::nullopt, "'+-1' is not a valid number."},
        Case{"-+1", any, std::nullopt, "'-+1' is not a valid number."},
        Case{"++1", any, std::nullopt, "'++1' is not a valid number."},
        Case{"1-", any, std::nullopt, "'1-' is not a valid number."},
        Case{"-.5", any, -0.5, ""},
        Case{"1..5", any, std::nullopt, "'1..5' is not a valid number."},
        Case{"1 5", any, std::nullopt, "'1 5' is not a valid number."},
        Case{"12345678901234567890.5", any, 12345678901234567890.5, ""},
        Case{"+1.005", NumberRange{}.places(2), std::nullopt, "'+1.005' has more than 2 decimal places."},
        Case{"-2.50", NumberRange{}.places(1), -2.5, ""},
        Case{"12", NumberRange{}.places(0), 12, ""},
        Case{"-", any, std::nullopt, "'-' is not a valid number."},
        Case{"12abc", any, std::nullopt, "'12abc' is not a valid number."},
        Case{"\xd9\xa3", any, std::nullopt, "'\xd9\xa3' is not a valid number."},  // an Arabic-Indic three
        Case{"", any, std::nullopt, "Please enter a number."},
        Case{"  ", NumberRange{}.emptyIsZero(), 0, ""},
        Case{"", NumberRange::atLeast(1).emptyIsZero(), std::nullopt, "'0' is not 1 or more."},
        Case{"", NumberRange{}.optional(), std::nullopt, ""},
        Case{"150", NumberRange::between(0, 100), std::nullopt, "'150' is not between 0 and 100."},
        Case{"100", NumberRange::between(0, 100), 100, ""},
        Case{"-5", NumberRange::notNegative(), std::nullopt, "'-5' is not 0 or more."},
        Case{"0", NumberRange::above(0), std::nullopt, "'0' is not more than 0."},
        Case{"0.01", NumberRange::above(0), 0.01, ""},
        Case{"500", NumberRange{-std::numeric_limits<double>::infinity(), 100}, std::nullopt, "'500' is not 100 or less."},
        Case{"1.005", NumberRange{}.places(2), std::nullopt, "'1.005' has more than 2 decimal places."},
        Case{"1.500", NumberRange{}.places(2), 1.5, ""}));

TEST(TypedNumber, TakesTheLocalesCommaAndGroupsWhereTheLocaleWritesThem)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_DOUBLE_EQ(*readTypedNumber("12,5", {}, german).value, 12.5);
    EXPECT_DOUBLE_EQ(*readTypedNumber("1.250,5", {}, german).value, 1250.5);
    // A point groups digits there, so "1.5" is not a number a German box takes.
    EXPECT_FALSE(readTypedNumber("1.5", {}, german).ok());

    const QLocale french(QLocale::French, QLocale::France);
    EXPECT_DOUBLE_EQ(*readTypedNumber("12,5", {}, french).value, 12.5);
    EXPECT_DOUBLE_EQ(*readTypedNumber("12.5", {}, french).value, 12.5);
}

TEST(TypedNumber, NegativeZeroIsReadAsZero)
{
    const QLocale nz(QLocale::English, QLocale::NewZealand);
    for (const char* typed : {"-0", "-0.00", "-0.0"}) {
        const auto n = readTypedNumber(typed, {}, nz);
        ASSERT_TRUE(n.value.has_value()) << typed;
        EXPECT_EQ(*n.value, 0.0) << typed;
        EXPECT_FALSE(std::signbit(*n.value)) << typed;
    }
}

TEST(TypedNumber, APointIsReadAsEachLocaleInTurnReadsIt)
{
    // The same plain text, box after box, in locales that read a point
    // differently: each reading follows the locale it is given.
    const QLocale nz(QLocale::English, QLocale::NewZealand);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    for (int round = 0; round < 2; ++round) {
        EXPECT_DOUBLE_EQ(*readTypedNumber("1.5", {}, nz).value, 1.5);
        EXPECT_FALSE(readTypedNumber("1.5", {}, german).ok());
        EXPECT_DOUBLE_EQ(*readTypedNumber("1.250", {}, german).value, 1250);
        EXPECT_DOUBLE_EQ(*readTypedNumber("-1.250", {}, german).value, -1250);
        EXPECT_DOUBLE_EQ(*readTypedNumber("1.250", {}, nz).value, 1.25);
        EXPECT_DOUBLE_EQ(*readTypedNumber("1.5", {}, french).value, 1.5);
        EXPECT_DOUBLE_EQ(*readTypedNumber("7", {}, german).value, 7);
    }
}

TEST(TypedNumber, PlainTextReadsAsTheCLocaleReadsIt)
{
    // Every reading of a plain number is the C locale's, to the bit.
    const QLocale nz(QLocale::English, QLocale::NewZealand);
    for (const char* typed : {"0.1", "0.3", "2.675", "1.005", "123456.789", "-9007199254740993", "0.000000000000000000001"}) {
        bool ok = false;
        const double expected = QLocale::c().toDouble(QString::fromLatin1(typed), &ok);
        ASSERT_TRUE(ok) << typed;
        const auto n = readTypedNumber(typed, {}, nz);
        ASSERT_TRUE(n.value.has_value()) << typed;
        EXPECT_EQ(*n.value, expected) << typed;
    }
    // The largest double, written out in full, and past it: not a number a
    // box takes.
    const QString largest = QStringLiteral("17976931348623157") + QString(292, QLatin1Char('0'));
    ASSERT_TRUE(readTypedNumber(largest, {}, nz).value.has_value());
    EXPECT_EQ(*readTypedNumber(largest, {}, nz).value, std::numeric_limits<double>::max());
    const QString tooLarge = QStringLiteral("2") + QString(400, QLatin1Char('0'));
    EXPECT_EQ(readTypedNumber(tooLarge, {}, nz).message.toStdString(),
              QStringLiteral("'%1' is not a valid number.").arg(tooLarge).toStdString());
}

TEST(TypedNumber, EveryShortPlainNumberReadsToTheCLocalesBits)
{
    // Numbers of every length up to past twenty characters, of digits that
    // round every way (halfway cases among them), with and without a sign
    // and a point: each reads to the very double the C locale reads.
    const QLocale nz(QLocale::English, QLocale::NewZealand);
    uint64_t state = 0x9e3779b97f4a7c15ULL;
    const auto nextDigit = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return char('0' + (state >> 33) % 10);
    };
    int compared = 0;
    for (int length = 1; length <= 24; ++length) {
        for (int round = 0; round < 400; ++round) {
            QString text;
            if (round % 3 == 1)
                text += QLatin1Char('-');
            const int digits = length;
            const int point = round % 4 == 0 ? -1 : 1 + int(state % uint64_t(std::max(digits - 1, 1)));
            for (int d = 0; d < digits; ++d) {
                if (d == point)
                    text += QLatin1Char('.');
                text += QLatin1Char(round % 5 == 2 && d > 0 ? (d + 1 == digits ? '5' : '0') : nextDigit());
            }
            bool ok = false;
            double expected = QLocale::c().toDouble(text, &ok);
            ASSERT_TRUE(ok) << text.toStdString();
            if (expected == 0)
                expected = 0;
            const auto n = readTypedNumber(text, {}, nz);
            ASSERT_TRUE(n.value.has_value()) << text.toStdString();
            EXPECT_EQ(std::bit_cast<uint64_t>(*n.value), std::bit_cast<uint64_t>(expected)) << text.toStdString();
            ++compared;
        }
    }
    EXPECT_EQ(compared, 24 * 400);
    // Doubles written to seventeen places (the shortest that always reads
    // back to the same bits) read back to them.
    for (const double d : {0.1, 2.675, 1.0 / 3, 123456.789, 9007199254740993.0, 1e-7, 4.35, 0.30000000000000004}) {
        const QString text = QString::number(d, 'f', 17).left(20);
        bool ok = false;
        const double expected = QLocale::c().toDouble(text, &ok);
        ASSERT_TRUE(ok) << text.toStdString();
        EXPECT_EQ(std::bit_cast<uint64_t>(*readTypedNumber(text, {}, nz).value), std::bit_cast<uint64_t>(expected))
            << text.toStdString();
    }
}

} // namespace typed_number_test
