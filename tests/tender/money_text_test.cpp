/*
 * Checks that dollar amounts round to whole cents before becoming a terminal's digits.
 */
#include "payment/AmountText.h"
#include "pos/Money.h"

#include <gtest/gtest.h>

using namespace brindle::payment;

TEST(AmountText, AmountFormattedThenStrippedIsItsCents)
{
    // The terminals' road: dollars → "0.00" → no point → fixed width.
    using brindle::pos::Money::text;
    EXPECT_EQ(stripDecimalPoint(text(12.345)), "1235");
    // The double nearest 2.675 lies just below it, yet the text must round up to 2.68.
    EXPECT_EQ(stripDecimalPoint(text(2.675)), "268");
    EXPECT_EQ(stripDecimalPoint(text(0.1)), "010");
    EXPECT_EQ(leftPad(stripDecimalPoint(text(30)), '0', 12), "000000003000");
}
