#include "payment/AmountText.h"

#include <gtest/gtest.h>

using namespace brindle::payment;

TEST(AmountText, StripDecimalPointKeepsTwoDecimalsAtLeast)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"12.5", "1250"}, {"12", "1200"},   {"12.50", "1250"}, {"0.5", "050"},
        {"12.345", "12345"}, {"12.", "12"}, {"7", "700"},      {"0.00", "000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripDecimalPoint(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(AmountText, LeftPadNeverCuts)
{
    EXPECT_EQ(leftPad("12", '0', 6), "000012");
    EXPECT_EQ(leftPad("1234567", '0', 6), "1234567");
    EXPECT_EQ(leftPad("ab", ' ', 4), "  ab");
    EXPECT_EQ(leftPad("", '0', 2), "00");
    EXPECT_EQ(leftPad("123456", '0', 6), "123456");
}

TEST(AmountText, CentsFieldPadsAndRefusesWhatDoesNotFit)
{
    EXPECT_EQ(centsField(705, 6), QString("000705"));
    EXPECT_EQ(centsField(0, 4), QString("0000"));
    EXPECT_EQ(centsField(999999, 6), QString("999999"));
    EXPECT_EQ(centsField(1000000, 6), std::nullopt);
    EXPECT_EQ(centsField(-5, 6), std::nullopt);
}
