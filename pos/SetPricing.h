#pragma once
// Volume price breaks and multi-item sets at the counter: the rules alone,
// without tables.  The entry (pos/SaleEntry.h) loads an item's price-table
// row (rizavaspl.DBF, stock::PriceTableRow) and asks these rules for the
// unit price of a break item, for the split of a set entry into set units
// and normal units, and for the new amount of each set line on the docket.
//
//   BreakPrices b = GetPriceBreaks(row);
//   double unit = GetJCUnitRate(b, 12, item.matPrice);        // 8.00 from 10 on
//   SetSplit s = splitSetEntry(4, 4, 3);                       // 3 at the set price, 1 at the normal
//
// A price-break item sells one unit at its normal price and more at the
// break price the quantity reaches.  A set member sells at the set price for
// as many units as make up whole sets of the set size, at its normal price
// for the rest.  The split of an entry (splitTable) gives the charge the
// entry panel shows; once the entry is posted, the set's lines on the
// docket are priced together by the docket's pricing (pos/DocketPricing.h)
// over the units the docket nets.
//
// Choices:
//  - The lines already on the docket are re-priced for a new set entry when
//    the entry is posted (as its charge was worked out), not while the
//    cashier is still typing it, so an entry that is cleared leaves them
//    as they were.
//  - A set row whose set size is below 1 is no set: the item sells at its
//    normal price (the remainder "units mod set size" has no meaning).
//  - A new entry carries its own normal units, the end of the remainder;
//    the lines before it are re-priced with what is left of the remainder
//    (none when the entry carries all of it), and the last of them carries
//    that part at the normal price, the rest of its units at the set price.
//    So the same units cost the same in any order: whole sets at the set
//    price, the remainder at the normal price.
#include "stock/StockRecords.h"

#include <QString>

#include <vector>

namespace brindle::pos {

// The break prices of an item's row (Price1..3, iBreak1..3).
struct BreakPrices {
    double price1 = 0;
    double price2 = 0;
    double price3 = 0;
    int iBreak1 = 0;   // 1 when PRICE1 is set
    int iBreak2 = 0;   // BREAK1, 0 when unset
    int iBreak3 = 0;   // BREAK2, 0 when unset
};

BreakPrices GetPriceBreaks(const stock::PriceTableRow& row);
// The break unit price (dJCRRP) for a quantity: the normal price for one
// unit or part of one, the break price the quantity reaches above one, 0
// for no quantity or a negative one (the entry refuses to post a break
// item at nothing, pos/SaleEntry.h).
double GetJCUnitRate(const BreakPrices& breaks, double quantity, double matPrice);

// A whole number as the counter shows one with the format "0": halves away
// from zero.
qint64 wholeUnits(double units);

// The split of a set entry (CalcBucketCharge): total units T (the set's
// units on the docket and the entry's), new units N (the entry's; 0 when
// only re-pricing) and the set size U.
struct SetSplit {
    double existing = 0;     // E = T − N, the units already on the docket
    qint64 t = 0, n = 0;     // T and N as whole numbers
    int remainder = 0;       // R = t mod U
    qint64 setUnits = 0;     // B: sold at the set price
    qint64 normalUnits = 0;  // L: sold at the normal price
};
SetSplit splitSetEntry(double total, double newUnits, int setSize);

// One row of the split table: the conditions it needs (Any matches all)
// and what B and L are.
enum class Cond { Any, Yes, No };
enum class Units { Zero, T, TLessR, N, NLessR, R };
struct SplitRow {
    Cond newUnits;       // N not 0
    Cond totalFromSize;  // t at least U
    Cond remainder;      // R not 0
    Cond newFromRem;     // n at least R
    Units setUnits;
    Units normalUnits;
};
const std::vector<SplitRow>& splitTable();

} // namespace brindle::pos
