/*
 * Sells one item at the counter before and after the docket's tax exemption is toggled, then
 * enters it by hand at a typed price of 1.00, printing every line's quantity, net price and GST to
 * compare.
 */
#include "fixture_shop.h"
#include "pos/DocketDiscount.h"
#include "pos/LineCommands.h"
#include <gtest/gtest.h>
using namespace brindle; using namespace brindle::pos; using namespace brindle::testing;
TEST(Scratch, A)
{
    FixtureShop shop(ShopOptions::noReceipt());
    auto c = shop.openCounter();
    ASSERT_TRUE(sellAtCounter(*c, "NOGST", "2"));
    ASSERT_TRUE(DocketDiscount(*c).toggleTaxExempt());
    ASSERT_TRUE(sellAtCounter(*c, "NOGST", "1"));
    for (auto& l : c->lines()) printf("%s %g %.2f %.3f\n", qPrintable(l.matCode), l.noItems, l.netPrice, l.gstAmt);
    c->entry().MatCodeEditChange("NOGST"); c->entry().setNoUnitsText("1"); c->entry().setUnitPriceText("1.00");
    ASSERT_TRUE(c->entry().UpDateEntry());
    for (auto& l : c->lines()) printf("%s %g %.2f %.3f\n", qPrintable(l.matCode), l.noItems, l.netPrice, l.gstAmt);
}
