#include "report/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using brindle::report::formatValue;

struct FormatCase {
    QVariant value;
    const char* format;
    const char* expected;
};

class DisplayFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DisplayFormatTest, FormatsValue)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format)).toStdString(), c.expected)
        << "format " << c.format << " value " << c.value.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DisplayFormatTest,
    ::testing::Values(FormatCase{5.0, "$0.00", "$5.00"},
                      FormatCase{-5.0, "$0.00", "-$5.00"},  // the sign goes before the prefix
                      FormatCase{-4.5, "0.00", "-4.50"},
                      FormatCase{0.125, "0.00", "0.13"},     // halves round away from zero
                      FormatCase{-0.125, "0.00", "-0.13"},
                      FormatCase{-0.001, "0.00", "0.00"},    // no sign on a value that rounds to 0
                      FormatCase{1234567.891, "#,##0.00", "1,234,567.89"},
                      FormatCase{999.0, "#,##0.00", "999.00"},
                      FormatCase{0.5, "#.00", ".50"},
                      FormatCase{3.0, "0.##", "3"},
                      FormatCase{3.1, "0.0#", "3.1"},
                      FormatCase{3.14159, "0.0#", "3.14"},
                      FormatCase{2.0, "", "2"},
                      FormatCase{1234.0, "", "1234"},
                      FormatCase{12.5, "", "12.5"},
                      FormatCase{7, "000", "007"},
                      FormatCase{-5.0, "0.00;(0.00)", "(5.00)"},
                      FormatCase{0.0, "0.00;(0.00);'nil'", "nil"},
                      FormatCase{2.5, "0.00' kg'", "2.50 kg"},
                      // one format through each of its sections, and again
                      FormatCase{5.0, "0.00;(0.00);'nil'", "5.00"},
                      FormatCase{-5.0, "0.00;(0.00);'nil'", "(5.00)"},
                      FormatCase{-0.001, "0.00;(0.00);'nil'", "(0.00)"},
                      FormatCase{12.345, "0.00;(0.00);'nil'", "12.35"},
                      FormatCase{0.0, "#", "0"},
                      FormatCase{0.4, "#,##0", "0"},
                      FormatCase{-1234.5, "$#,##0.00", "-$1,234.50"},
                      FormatCase{7.0, "'n/a'", "n/a"},
                      FormatCase{-7.0, "'n/a'", "n/a"},
                      FormatCase{1e15, "0.0#", "1000000000000000.0"}));

INSTANTIATE_TEST_SUITE_P(
    DatesAndText, DisplayFormatTest,
    ::testing::Values(FormatCase{QDate(2024, 3, 4), "d mmmm yyyy", "4 March 2024"},
                      FormatCase{QDate(2024, 3, 4), "dd mmmm yyyy", "04 March 2024"},
                      FormatCase{QDate(2024, 3, 4), "d mmm yyyy", "4 Mar 2024"},
                      FormatCase{QDate(2024, 3, 4), "dd/mm/yyyy", "04/03/2024"},
                      FormatCase{QDate(2024, 3, 4), "'Printed on : 'd mmmm yyyy",
                                 "Printed on : 4 March 2024"},
                      FormatCase{QDateTime(QDate(2024, 3, 4), QTime(14, 5, 9)), "d/mm/yyyy hh:nn:ss",
                                 "4/03/2024 14:05:09"},
                      FormatCase{QDateTime(QDate(2024, 3, 4), QTime(14, 5, 9)), "hh:mm", "14:05"},
                      FormatCase{QString("Burger"), "$0.00", "Burger"},
                      FormatCase{QVariant(), "$0.00", ""}));
