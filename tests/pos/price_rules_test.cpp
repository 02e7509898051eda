// The unit price rules: precedence, date windows, the special's columns,
// the charge and the number check of the entry fields.
#include "pos/PriceRules.h"

#include "pos/CounterSession.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;

namespace {

// The inclusive promotion window shared by the item special, the group sale and the store sale
// below, so a test picks its side of a boundary by the day alone.
const QDate kFirst(2024, 3, 1);
const QDate kLast(2024, 3, 10);

// The percentage goes to matNum and the dollars to itemLife; callers pass 0 for the kind they
// don't want, and 0 for both gives a special that takes nothing off.
StockItem onSpecial(double price, double percent, double dollars)
{
    StockItem i;
    i.matPrice = price;
    i.warnPer = 1.0;
    i.itemDate = kFirst;
    i.lastOrd = kLast;
    i.matNum = percent;
    i.itemLife = dollars;
    return i;
}

// A group on sale through the whole window. With noGst its subgroup reads "NO", which the GST test
// expects back as gstOff.
StockGroup groupSale(double percent, bool noGst = false)
{
    StockGroup g;
    g.stkGrp = "SUMMER";
    g.stkSubGrp = noGst ? "NO" : "";
    g.grpSale = 1;
    g.grpPercent = percent;
    g.saleStart = kFirst;
    g.saleEnd = kLast;
    return g;
}

} // namespace

TEST(PriceRules, PrecedenceStoreSaleThenSpecialThenGroup)
{
    struct Case {
        const char* name;
        bool store, special, group;
        PriceRule rule;
        QString price;
    };
    // Off 10.00, the store's 20 % and the special's $2.00 both come to 8.00, so the price alone
    // can't tell the first two cases apart; the check on the rule does. The group's 25 % gives
    // 7.50.
    const Case cases[] = {
        {"store wins over everything", true, true, true, PriceRule::StoreSale, "8.00"},
        {"special wins over group", false, true, true, PriceRule::ItemSpecial, "8.00"},
        {"group alone", false, false, true, PriceRule::GroupSale, "7.50"},
        {"nothing", false, false, false, PriceRule::Normal, "10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockItem item = c.special ? onSpecial(10.00, 0, 2.00) : StockItem{};
        item.matPrice = 10.00;
        const auto group = c.group ? std::optional<StockGroup>(groupSale(25)) : std::nullopt;
        // The day lies inside both windows, so a special or group sale that loses here loses by
        // precedence and not by date. The store's 20 % is passed in every case; only the flag
        // switches it on.
        const PriceDecision p = priceItem(item, group, {c.store, 20}, kLast);
        EXPECT_EQ(p.rule, c.rule);
        EXPECT_EQ(p.unitPriceText, c.price);
        // A store sale doesn't count as a sale here: bSaleOn stays false and dNormUnit 0, though
        // the price is reduced.
        EXPECT_EQ(p.bSaleOn, c.rule == PriceRule::ItemSpecial || c.rule == PriceRule::GroupSale);
        EXPECT_EQ(p.dNormUnit, p.bSaleOn ? 10.00 : 0);
    }
}

TEST(PriceRules, WindowsIncludeBothEndDays)
{
    const StockItem item = onSpecial(10.00, 0, 2.00);
    for (const auto& [day, on] : {std::pair{kFirst.addDays(-1), false}, {kFirst, true}, {kLast, true},
                                  {kLast.addDays(1), false}}) {
        SCOPED_TRACE(day.toString().toStdString());
        EXPECT_EQ(priceItem(item, std::nullopt, {}, day).rule == PriceRule::ItemSpecial, on);
        // The item has no price of its own, as only the rule chosen is compared.
        EXPECT_EQ(priceItem(StockItem{}, groupSale(20), {}, day).rule == PriceRule::GroupSale, on);
    }
}

// Mend: MATNUM is the percentage and ITEMLIFE the dollar amount, as the item
// editor enters them.
TEST(PriceRules, SpecialReadsThePercentAndDollarColumnsAsTheItemEditor)
{
    const PriceDecision dollars = priceItem(onSpecial(10.00, 0, 2.00), std::nullopt, {}, kLast);
    EXPECT_EQ(dollars.unitPriceText, "8.00");
    EXPECT_EQ(dollars.dSpecAmt, 2.00);
    EXPECT_EQ(dollars.dDisc, 0);
    // The unit price passed in is already reduced, so the special must not come off again: 3 ×
    // 8.00 is 24.00.
    EXPECT_NEAR(calcCharge(8.00, 3, 0, dollars).charge, 24.00, 1e-9);

    const PriceDecision percent = priceItem(onSpecial(9.99, 10, 0), std::nullopt, {}, kLast);
    EXPECT_EQ(percent.unitPriceText, "8.99");   // 8.991
    EXPECT_EQ(percent.dDisc, 10);
    // Charged from the rounded unit price: 3 × 8.99 is 26.97, where the unrounded 8.991 would give
    // 26.973 and fail the tolerance.
    EXPECT_NEAR(calcCharge(8.99, 3, 0, percent).charge, 26.97, 1e-9);

    EXPECT_EQ(priceItem(onSpecial(9.99, 0, 0), std::nullopt, {}, kLast).unitPriceText, "9.99");
}

TEST(PriceRules, GroupWithoutGstIsSeenWhateverRulePrices)
{
    EXPECT_EQ(priceItem(onSpecial(10, 0, 2), groupSale(20, true), {}, kLast).gstOff, std::optional<bool>(true));
    EXPECT_EQ(priceItem(StockItem{}, groupSale(20, true), {true, 20}, kLast).gstOff, std::optional<bool>(true));
    // Without a group the answer is empty, which is distinct from false.
    EXPECT_FALSE(priceItem(StockItem{}, std::nullopt, {}, kLast).gstOff.has_value());
}

TEST(PriceRules, ChargeCountsSavingsOnlyForDiscountedEntries)
{
    PriceDecision normal;
    const EntryCharge plain = calcCharge(2.50, 2, 0, normal);
    EXPECT_NEAR(plain.charge, 5.00, 1e-9);
    EXPECT_EQ(plain.actTotDelta, 0);
    const EntryCharge lineDisc = calcCharge(10.00, 1, 10, normal);
    EXPECT_NEAR(lineDisc.charge, 9.00, 1e-9);
    // With a 10 % line discount the delta is the discounted charge, 9.00, not the 1.00 saved; the
    // undiscounted entry above adds 0.
    EXPECT_NEAR(lineDisc.actTotDelta, 9.00, 1e-9);
    EXPECT_EQ(calcCharge(0, 3, 0, normal).charge, 0);
}

TEST(PriceRules, EntryNumbersRefuseText)
{
    EXPECT_EQ(entryNumber(" 3 "), 3.0);
    EXPECT_EQ(entryNumber("2.5"), 2.5);
    EXPECT_EQ(entryNumber(".5"), 0.5);
    EXPECT_FALSE(entryNumber("abc").has_value());
    // One digit after the comma is no thousands group, so this is refused and not read as 15 or
    // 1.5.
    EXPECT_FALSE(entryNumber("1,5").has_value());
    EXPECT_FALSE(entryNumber("1e5").has_value());
    EXPECT_FALSE(entryNumber("").has_value());
    EXPECT_FALSE(entryNumber("inf").has_value());
    EXPECT_FALSE(entryNumber("nan").has_value());
    // The locale's separators: thousands between digit groups, and the
    // decimal comma where the shop's locale writes one.
    EXPECT_EQ(entryNumber("1,250.5"), 1250.5);
    // Holds the current default locale. The change below is process-wide, so the checks before the
    // restore are EXPECTs: a failing ASSERT would return early and leave later tests in German.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(entryNumber("2,5"), 2.5);
    EXPECT_EQ(entryNumber("1.250,5"), 1250.5);
    QLocale::setDefault(before);
}

namespace {

struct StoreSaleDayCase {
    // Also becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    QDate today;
    double percent;
    bool on;
    const char* price;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the struct; it
// prints the case's name in place of raw bytes.
void PrintTo(const StoreSaleDayCase& c, std::ostream* os) { *os << c.name; }

class StoreSaleDays : public ::testing::TestWithParam<StoreSaleDayCase> {};

} // namespace

// The counter's settings from the stored row, then the price of an item.
TEST_P(StoreSaleDays, TheCounterPricesBySettingsRow)
{
    const StoreSaleDayCase& c = GetParam();
    shell::PosSettings row;
    row.storeSale = 1;
    row.saleStart = kFirst;
    row.saleStop = kLast;
    row.salePerc = c.percent;
    // The stored row and the day settle here whether the sale is on; priceItem then gets only the
    // resulting flag and percentage.
    const CounterSettings s = CounterSettings::from(row, true, c.today);
    EXPECT_EQ(s.bStoreSaleOn, c.on);
    StockItem item;
    item.matPrice = 10.0;
    const PriceDecision p = priceItem(item, std::nullopt, {s.bStoreSaleOn, s.dStoreDisc}, c.today);
    EXPECT_EQ(p.unitPriceText, c.price);
    EXPECT_EQ(p.rule, c.on ? PriceRule::StoreSale : PriceRule::Normal);
}

// The last four cases share a day inside the window, so only the percentage decides: 100 is still
// valid and gives 0.00, while -5, 0 and 101 switch the sale off and leave the full 10.00.
INSTANTIATE_TEST_SUITE_P(
    PriceRules, StoreSaleDays,
    ::testing::Values(StoreSaleDayCase{"FirstDay", kFirst, 20, true, "8.00"},
                      StoreSaleDayCase{"LastDay", kLast, 20, true, "8.00"},
                      StoreSaleDayCase{"DayAfter", kLast.addDays(1), 20, false, "10.00"},
                      StoreSaleDayCase{"DayBefore", kFirst.addDays(-1), 20, false, "10.00"},
                      StoreSaleDayCase{"WholePriceOff", kFirst, 100, true, "0.00"},
                      StoreSaleDayCase{"StoredNegativeIsOff", kFirst, -5, false, "10.00"},
                      StoreSaleDayCase{"StoredAboveAHundredIsOff", kFirst, 101, false, "10.00"},
                      StoreSaleDayCase{"StoredZeroIsOff", kFirst, 0, false, "10.00"}),
    [](const auto& info) { return std::string(info.param.name); });
