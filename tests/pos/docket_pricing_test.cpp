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

namespace {

PricingLine itemLine(const char* code, LineRule rule, double units, bool returned = false)
{
    PricingLine l = sale(rule, units, units * 4.00);
    l.code = code;
    l.returned = returned;
    if (returned)
        l.amount = -l.amount;
    l.byUnits = rule == LineRule::Plain;
    l.entered = true;
    l.goods = true;
    return l;
}

std::vector<double> netPrices(const std::vector<PricedLine>& out)
{
    std::vector<double> v;
    for (const PricedLine& p : out)
        v.push_back(p.netPrice);
    return v;
}

} // namespace

// The lines of one item are priced together wherever they stand on the
// docket, as are a set's members whatever their codes; lines of other
// items between them change nothing.
TEST(DocketPricing, AnItemsOrASetsLinesArePricedTogetherWhereverTheyStand)
{
    const GstRule gst{true, 15};
    const std::vector<PricingLine> lines{
        itemLine("A", LineRule::Breaks, 6),       // 12 of A: 3.50 each
        itemLine("S1", LineRule::Set, 2),         // the set's 3 units: one whole set at 3.00
        itemLine("B", LineRule::Plain, 1),
        itemLine("A", LineRule::Breaks, 6),
        itemLine("C", LineRule::Plain, 2),
        itemLine("S2", LineRule::Set, 1),
        itemLine("A", LineRule::Breaks, 2, true), // back to 10 of A, still 3.50: gives back 7.00
        itemLine("B", LineRule::Plain, 1),
    };
    const std::vector<double> expected{21.00, 6.00, 4.00, 21.00, 8.00, 3.00, -7.00, 4.00};
    const std::vector<double> got = netPrices(priceDocket(lines, gst));
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9) << "line " << i;

    // The same lines in another order: each line priced as before.
    const std::vector<size_t> order{7, 5, 3, 1, 0, 6, 4, 2};
    std::vector<PricingLine> shuffled;
    for (size_t i : order)
        shuffled.push_back(lines[i]);
    // The refund stands after the sales it takes back from.
    const std::vector<double> again = netPrices(priceDocket(shuffled, gst));
    for (size_t k = 0; k < order.size(); ++k)
        EXPECT_NEAR(again[k], expected[order[k]], 1e-9) << "line " << order[k];
}

// Pricing one docket leaves nothing behind for the next: a small docket is
// priced the same before and after a larger one of the same items.
TEST(DocketPricing, ADocketIsPricedAloneWhateverWasPricedBefore)
{
    const GstRule gst{true, 15};
    const std::vector<PricingLine> small{itemLine("A", LineRule::Breaks, 4), itemLine("S1", LineRule::Set, 2),
                                         itemLine("B", LineRule::Plain, 1)};
    std::vector<PricingLine> large;
    for (int i = 0; i < 12; ++i) {
        large.push_back(itemLine("A", LineRule::Breaks, 3));
        large.push_back(itemLine(i % 2 ? "S1" : "S2", LineRule::Set, 2));
        large.push_back(itemLine(i % 3 ? "B" : "C", LineRule::Plain, 1, i % 4 == 3));
        large.push_back(itemLine(QByteArray::number(i).constData(), LineRule::Breaks, 1));
    }
    const std::vector<double> first = netPrices(priceDocket(small, gst));
    const std::vector<double> expected{15.20, 8.00, 4.00};   // 4 of A at 3.80; two set members, no whole set
    ASSERT_EQ(first.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(first[i], expected[i], 1e-9) << "line " << i;
    const std::vector<PricedLine> big = priceDocket(large, gst);
    EXPECT_NEAR(big[0].netPrice, 3 * 3.00, 1e-9);   // 36 of A: 3.00 each
    EXPECT_EQ(netPrices(priceDocket(small, gst)), first);
    EXPECT_EQ(netPrices(priceDocket({}, gst)), std::vector<double>{});
    EXPECT_EQ(netPrices(priceDocket(small, gst)), first);
}

// The discounts a line took before its own, as DISCPRIOR keeps them: each
// "value kind" part in turn, parts that give none passed over.
TEST(DocketPricing, TheDiscountsALineTookBeforeReadFromTheirText)
{
    struct Case {
        const char* text;
        std::vector<std::pair<bool, double>> discounts;   // percent, value
    };
    const Case cases[] = {
        {"", {}},
        {"      ", {}},
        {"10%", {{true, 10}}},
        {"  10%;2.5$  ", {{true, 10}, {false, 2.5}}},
        {";;10%;;", {{true, 10}}},
        {"0%;3$", {{false, 3}}},
        {"abc;5x;4%", {{true, 4}}},
        {"12.5", {}},
        {"1$;1$;1%", {{false, 1}, {false, 1}, {true, 1}}},
    };
    for (const Case& c : cases) {
        const LineDiscounts got = lineDiscountsOfText(QString::fromLatin1(c.text));
        ASSERT_EQ(got.size(), c.discounts.size()) << '"' << c.text << '"';
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].percent, c.discounts[i].first) << '"' << c.text << "\" part " << i;
            EXPECT_DOUBLE_EQ(got[i].value, c.discounts[i].second) << '"' << c.text << "\" part " << i;
        }
    }
}
