// The one rule that prices a docket's lines, without tables: refunds give
// back what their units were charged on the docket, whatever the order of
// the refunds, and the goods kept cost what they would cost alone.
#include "pos/DocketPricing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

// Random dockets of items priced by breaks, plainly and in sets, with
// refunds among their sales: each line is priced to the bit the same
// whatever the lines of other items and sets between its own (the order of
// one item's or one set's lines kept), whatever docket the thread priced
// before, and on another thread pricing dockets of its own at once.
namespace docket_pricing_order_test {

struct Item {
    const char* code;
    LineRule rule;
    int setNumber;
};

// Two items by breaks (one with a special), two plain ones, the members of
// two sets, and a line that stands as written.
const Item kItems[] = {
    {"A", LineRule::Breaks, 0}, {"B", LineRule::Plain, 0}, {"C", LineRule::Breaks, 0}, {"D", LineRule::Plain, 0},
    {"S1", LineRule::Set, 7},   {"S2", LineRule::Set, 7},  {"S3", LineRule::Set, 8},   {"SX", LineRule::Stands, 0},
};

PricingLine randomLine(std::mt19937& random)
{
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const Item& item = kItems[pick(int(std::size(kItems)))];
    PricingLine l;
    l.code = QString::fromLatin1(item.code);
    l.rule = item.rule;
    l.units = 1 + pick(6);
    l.returned = pick(4) == 0;
    l.listPrice = 4.00;
    l.unitPrice = item.rule == LineRule::Plain && pick(3) == 0 ? 3.35 : 4.00;
    l.breaks = {3.80, 3.50, 3.00, 1, 10, 20};
    if (l.code == QLatin1String("C")) {
        l.breaks = {2.95, 2.70, 2.45, 2, 5, 9};
        l.specialPercent = 12.5;
    }
    l.setNumber = item.setNumber;
    l.setSize = item.setNumber == 7 ? 3 : 2;
    l.setPrice = item.setNumber == 7 ? 3.00 : 3.45;
    if (item.rule == LineRule::Plain && pick(4) == 0)
        l.discounts = {{true, 10}};
    l.carriesGst = l.code != QLatin1String("D");
    l.byUnits = item.rule == LineRule::Plain;
    l.entered = true;
    l.goods = item.rule != LineRule::Stands;
    l.amount = (l.returned ? -1 : 1) * l.units * l.unitPrice;
    l.gst = l.carriesGst ? l.amount * 15 / 115 : 0;
    return l;
}

std::vector<PricingLine> randomDocket(std::mt19937& random, int lines)
{
    std::vector<PricingLine> out;
    for (int i = 0; i < lines; ++i)
        out.push_back(randomLine(random));
    return out;
}

// The docket's lines in another order that keeps each item's and each
// set's own lines in theirs: order[k] is the line that stands at k.
std::vector<size_t> interleaving(std::mt19937& random, const std::vector<PricingLine>& lines)
{
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t i = 0; i < lines.size(); ++i) {
        const PricingLine& l = lines[i];
        const std::string key = l.rule == LineRule::Set       ? "set " + std::to_string(l.setNumber)
                                : l.rule == LineRule::Stands ? "line " + std::to_string(i)
                                                              : "item " + l.code.toStdString();
        groups[key].push_back(i);
    }
    std::vector<std::vector<size_t>> queues;
    for (auto& [key, q] : groups)
        queues.push_back(q);
    std::vector<size_t> next(queues.size(), 0);
    std::vector<size_t> order;
    while (order.size() < lines.size()) {
        const size_t q = random() % queues.size();
        if (next[q] < queues[q].size())
            order.push_back(queues[q][next[q]++]);
    }
    return order;
}

// Each line's price and GST as bits, in the docket's own order.
std::vector<uint64_t> bitsOf(const std::vector<PricedLine>& priced, const std::vector<size_t>& order)
{
    std::vector<uint64_t> out(priced.size() * 2);
    for (size_t k = 0; k < priced.size(); ++k) {
        out[order[k] * 2] = std::bit_cast<uint64_t>(priced[k].netPrice);
        out[order[k] * 2 + 1] = std::bit_cast<uint64_t>(priced[k].gstAmt);
    }
    return out;
}

std::vector<size_t> inOrder(size_t n)
{
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    return order;
}

// The failures of a run of dockets, each priced as it stands and in other
// orders, after other dockets of several sizes.
std::vector<std::string> runDockets(uint32_t seed, int dockets, int& differing)
{
    const GstRule gst{true, 15};
    std::mt19937 random(seed);
    std::vector<std::string> failures;
    differing = 0;
    for (int d = 0; d < dockets && failures.size() < 10; ++d) {
        // Short dockets, and long ones with many lines to each item: past
        // the length a sort keeps equal keys in their order by chance.
        const std::vector<PricingLine> lines = randomDocket(random, 1 + int(random() % (d % 3 == 0 ? 48 : 14)));
        const std::vector<uint64_t> first = bitsOf(priceDocket(lines, gst), inOrder(lines.size()));
        // The pricing moved something on most dockets: the run tests pricing, not copying.
        for (size_t i = 0; i < lines.size(); ++i)
            if (std::bit_cast<uint64_t>(lines[i].amount) != first[i * 2]) {
                ++differing;
                break;
            }
        for (int turn = 0; turn < 3; ++turn) {
            // Another docket first, larger or smaller.
            (void)priceDocket(randomDocket(random, int(random() % 30)), gst);
            const std::vector<size_t> order = interleaving(random, lines);
            std::vector<PricingLine> moved;
            for (size_t i : order)
                moved.push_back(lines[i]);
            if (bitsOf(priceDocket(moved, gst), order) != first) {
                std::string text = "seed " + std::to_string(seed) + " docket " + std::to_string(d) + ": order";
                for (size_t i : order)
                    text += " " + std::to_string(i);
                failures.push_back(text + " prices a line otherwise");
            }
        }
        if (bitsOf(priceDocket(lines, gst), inOrder(lines.size())) != first)
            failures.push_back("seed " + std::to_string(seed) + " docket " + std::to_string(d)
                               + ": priced again as it stands, priced otherwise");
    }
    return failures;
}

TEST(DocketPricingOrder, EachLineIsPricedTheSameWhateverStandsBetweenAndCameBefore)
{
    int differing = 0;
    const std::vector<std::string> failures = runDockets(98, 2000, differing);
    EXPECT_TRUE(failures.empty()) << failures.size() << " dockets priced otherwise, the first: " << failures.front();
    EXPECT_GT(differing, 400);
}

TEST(DocketPricingOrder, TwoThreadsPricingAtOnceEachPriceAsAlone)
{
    std::vector<std::string> mine;
    std::vector<std::string> theirs;
    int differingMine = 0;
    int differingTheirs = 0;
    std::thread other([&] { theirs = runDockets(11, 1000, differingTheirs); });
    mine = runDockets(12, 1000, differingMine);
    other.join();
    EXPECT_TRUE(mine.empty()) << mine.size() << " dockets priced otherwise, the first: " << mine.front();
    EXPECT_TRUE(theirs.empty()) << theirs.size() << " dockets priced otherwise, the first: " << theirs.front();
    EXPECT_GT(differingMine, 200);
    EXPECT_GT(differingTheirs, 200);
}

} // namespace docket_pricing_order_test
