// The one rule that prices a docket's lines, without tables: refunds give
// back what their units were charged on the docket, whatever the order of
// the refunds, and the goods kept cost what they would cost alone.
#include "pos/DocketPricing.h"

#include <gtest/gtest.h>

using namespace brindle::pos;

namespace {

PricingLine sale(LineRule rule, double units, double amount)
{
    PricingLine l;
    l.code = "X";
    l.rule = rule;
    l.units = units;
    l.amount = amount;
    l.gst = amount * 15 / 115;
    l.listPrice = 4.00;
    l.unitPrice = 4.00;
    l.breaks = {3.80, 3.50, 3.00, 1, 10, 20};
    l.setNumber = 7;
    l.setSize = 3;
    l.setPrice = 3.00;
    return l;
}

PricingLine refund(LineRule rule, double units)
{
    PricingLine l = sale(rule, units, -units * 4.00);
    l.returned = true;
    return l;
}

} // namespace

// However the units go back (all at once, one at a time, or more than were
// sold), the docket ends at the price of what it kept, and no refund line
// gives back more than its units cost on the docket or at the list price.
TEST(DocketPricing, RefundsInAnyStepsLeaveThePriceOfWhatIsKept)
{
    const GstRule gst{true, 15};
    struct Case {
        LineRule rule;
        double sold;
        double soldAmount;   // what a Plain sale line was charged
        std::vector<double> returns;
        double keptTotal;    // the docket's total after
    };
    const Case cases[] = {
        {LineRule::Plain, 3, 3.00, {1, 1}, 1.00},
        {LineRule::Plain, 3, 3.00, {3}, 0.00},
        {LineRule::Plain, 1, 2.00, {3}, -8.00},          // two beyond what was sold, at 4.00
        {LineRule::Breaks, 12, 0, {1, 1}, 35.00},         // 10 kept at 3.50
        {LineRule::Breaks, 12, 0, {2, 1}, 34.20},         // 9 kept at 3.80
        {LineRule::Breaks, 12, 0, {3}, 34.20},
        {LineRule::Set, 4, 0, {1}, 9.00},                 // 3 kept: one set
        {LineRule::Set, 4, 0, {2}, 8.00},                 // 2 kept, no whole set: at 4.00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rule) * 100 + c.sold);
        std::vector<PricingLine> lines{sale(c.rule, c.sold, c.soldAmount)};
        for (double r : c.returns)
            lines.push_back(refund(c.rule, r));
        const std::vector<PricedLine> out = priceDocket(lines, gst);
        ASSERT_EQ(out.size(), lines.size());
        double total = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            total += out[i].netPrice;
            EXPECT_NEAR(out[i].gstAmt, gst.content(out[i].netPrice), 1e-9);
            if (i > 0)
                EXPECT_LE(-out[i].netPrice, lines[i].units * lines[i].listPrice + 1e-9);
        }
        EXPECT_NEAR(total, c.keptTotal, 1e-9);
    }
}
