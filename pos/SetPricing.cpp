/*
 * Works out unit prices and set splits from the figures passed in, keeping no state between calls.
 * GetPriceBreaks turns a price row into the breaks that GetJCUnitRate reads for a quantity. Set
 * entries go through splitSetEntry, which rounds the units, takes the remainder and lets the first
 * matching row of splitTable name both parts.
 */
#include "pos/SetPricing.h"

#include <cmath>

namespace brindle::pos {

BreakPrices GetPriceBreaks(const stock::PriceTableRow& row)
{
    BreakPrices b;
    if (row.price1 != 0) {
        b.iBreak1 = 1;
        b.price1 = row.price1;
    }
    if (row.break1 != 0) {
        b.iBreak2 = row.break1Units();
        b.price2 = row.price2;
    }
    if (row.break2 != 0) {
        b.iBreak3 = row.break2Units();
        b.price3 = row.price3;
    }
    return b;
}

double GetJCUnitRate(const BreakPrices& b, double q, double matPrice)
{
    // A single unit sells at the normal price, not at PRICE1, and so does
    // part of one: the breaks start above one unit.
    if (q > 0 && q <= 1)
        return matPrice;
    if (q <= 1)
        return 0;
    // An unset break ends the ladder here: no quantity above one is below 0, so without this test
    // it would fall through to the next price.
    if (b.iBreak2 == 0)
        return b.price1;
    if (q < b.iBreak2)
        return b.price1;
    if (b.iBreak3 == 0)
        return b.price2;
    if (q < b.iBreak3)
        return b.price2;
    return b.price3;
}

qint64 wholeUnits(double units)
{
    return qint64(std::llround(units));
}

const std::vector<SplitRow>& splitTable()
{
    using C = Cond;
    static const std::vector<SplitRow> rows = {
        // N     t ≥ U   R ≠ 0   n ≥ R   B              L
        {C::No, C::Any, C::Yes, C::Any, Units::TLessR, Units::R},
        {C::No, C::Any, C::No, C::Any, Units::T, Units::Zero},
        {C::Yes, C::No, C::Any, C::Any, Units::Zero, Units::N},
        {C::Yes, C::Yes, C::Yes, C::No, Units::Zero, Units::N},
        {C::Yes, C::Yes, C::Yes, C::Yes, Units::NLessR, Units::R},
        {C::Yes, C::Yes, C::No, C::Any, Units::N, Units::Zero},
    };
    return rows;
}

namespace {

bool condHolds(Cond c, bool fact)
{
    return c == Cond::Any || (c == Cond::Yes) == fact;
}

qint64 unitsOf(Units u, const SetSplit& s)
{
    switch (u) {
    case Units::Zero:
        return 0;
    case Units::T:
        return s.t;
    case Units::TLessR:
        return s.t - s.remainder;
    case Units::N:
        return s.n;
    case Units::NLessR:
        return s.n - s.remainder;
    case Units::R:
        return s.remainder;
    }
    return 0;
}

} // namespace

SetSplit splitSetEntry(double total, double newUnits, int setSize)
{
    SetSplit s;
    s.existing = total - newUnits;
    s.t = wholeUnits(total);
    s.n = wholeUnits(newUnits);
    // Leaves both parts at 0 and keeps a zero size away from the modulus.
    if (setSize < 1)
        return s;
    // C++ keeps the dividend's sign, so a negative total needs the second step: -1 with size 3
    // gives -1, then 2.
    s.remainder = int(((s.t % setSize) + setSize) % setSize);
    // With 5 units in all, 1 of them new, and size 3, R is 2; n is below R, so the fourth row
    // gives 0 and 1.
    for (const SplitRow& row : splitTable()) {
        if (condHolds(row.newUnits, newUnits != 0) && condHolds(row.totalFromSize, s.t >= setSize)
            && condHolds(row.remainder, s.remainder != 0) && condHolds(row.newFromRem, s.n >= s.remainder)) {
            s.setUnits = unitsOf(row.setUnits, s);
            s.normalUnits = unitsOf(row.normalUnits, s);
            break;
        }
    }
    return s;
}

} // namespace brindle::pos
