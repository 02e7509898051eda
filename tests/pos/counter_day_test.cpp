// A shop day at random through the counter's own code (counter_day.h):
// every docket and the day's reports held to what the cashier keyed.  A
// failing seed prints the dockets up to its first fault, shrunk to the
// fewest dockets and steps that still show it, as the cashier keys them
// and as the counter took them.
//
// The run in CI rings up kDockets dockets on each seed below; a longer
// day, or another seed, for a run by hand:
//   BRINDLE_COUNTER_DAY_DOCKETS=5000 BRINDLE_COUNTER_DAY_SEED=7 test_pos --gtest_filter='Counter/CounterDays.*/0'
#include "counter_day.h"

#include <gtest/gtest.h>

namespace counter_day_test {

using namespace brindle::testing::counter_day;

constexpr int kDockets = 100;   // per seed

int envNumber(const char* name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok ? n : fallback;
}

class CounterDays : public ::testing::TestWithParam<unsigned> {};

TEST_P(CounterDays, EveryDocketAndTheDayHoldTogether)
{
    const unsigned seed = unsigned(envNumber("BRINDLE_COUNTER_DAY_SEED", int(GetParam())));
    const int dockets = envNumber("BRINDLE_COUNTER_DAY_DOCKETS", kDockets);
    const std::vector<Docket> day = randomDay(seed, dockets);
    const Outcome first = ringUp(day);
    if (first.docket < 0)
        return;
    const QString invariant = invariantOf(first.faults.first());
    const std::vector<Docket> upTo(day.begin(), day.begin() + std::min<long>(first.docket + 1, long(day.size())));
    const std::vector<Docket> shrunk = shrink(upTo, invariant);
    const Outcome again = ringUp(shrunk, invariant);
    ADD_FAILURE() << "seed " << seed << ", docket " << first.docket + 1 << ":\n  "
                  << first.faults.join(QStringLiteral("\n  ")).toStdString() << "\nshrunk to "
                  << shrunk.size() << " docket(s):\n" << dayText(shrunk).toStdString()
                  << "\nas the counter took it:\n" << again.log.join(QStringLiteral("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Counter, CounterDays, ::testing::Values(1u, 2u, 3u, 4u));

// Dockets the random day found wrong outside the line pricing, shrunk, as
// the cashier keys them.
const NamedDay kFound[] = {
    // Regression: a docket whose lines net to 0.00 was stored as a free
    // sale with GST 0.00, whatever GST its lines carried (a GST item
    // returned for a GST-free one of the same price).
    {"FreeSaleKeepsItsLinesGst", {{{refund("TEN", 3), button("NOGSTTEN", 3)}, Pay::Card}}},
    // Regression: a combo component's first entry, taken at the deal's one
    // unit whatever was keyed, then two returned: one returned beyond those
    // sold gives back its own price, and the docket owes the customer.
    {"ComboPartReturnedBeyondItsDealUnit", {{{sell("BURGER", 3), refund("BURGER", 2)}, Pay::Card}}},
    // Regression: units sold at no charge go back at nothing, the unit
    // returned beyond them at the price typed on the refund.
    {"FreeUnitsReturnedWithOneMoreAtATypedPrice",
     {{{button("FREEBIE", 2), refund("FREEBIE", 3, 7.75)}, Pay::Cash}}},
    // Regression: six set units keyed at 0.00 make three whole sets; the
    // one returned breaks a set, whose other unit falls to the 0.00 typed
    // on its sale, so it gives back the whole set's price, above the list.
    {"SetUnitReturnedFromWholeSetsTypedAtNothing", {{{sell("SETB", 6, 0.0), refund("SETB", 1)}, Pay::Card}}},
    // Regression: the unit beyond whole sets, keyed above the list, gives
    // back the price typed on its sale.
    {"SetUnitBeyondWholeSetsReturnedAtItsTypedPrice",
     {{{sell("SETB", 7, 12.00), refund("SETB", 1)}, Pay::Card}}},
};

class CounterDayFound : public ::testing::TestWithParam<NamedDay> {};

TEST_P(CounterDayFound, RingsUpWithNoFault)
{
    expectNoFault(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Counter, CounterDayFound, ::testing::ValuesIn(kFound), nameOf);

} // namespace counter_day_test
