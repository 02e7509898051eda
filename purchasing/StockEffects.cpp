/*
 * Works out an item's on-hand and on-order figures after each kind of change to an order line. The
 * functions take the item by value and return the changed copy, so storing it is up to the caller.
 */
#include "purchasing/StockEffects.h"

#include <algorithm>

namespace brindle::purchasing {

namespace {

// On hand after what is provided now.
double onHandAfterProvided(double onHand, double provided, bool zeroNegative)
{
    if (onHand >= 0)
        return onHand + provided;
    if (zeroNegative)
        return std::max(onHand + provided, 0.0);
    return provided;
}

// What a line holds on order: the outstanding part of a line of more than
// 0, the number of a line of 0 or less.
double onOrderShare(double lineUnits, double provided)
{
    // 10 units with 4 provided hold 6, with 12 provided 0; a line of -3 holds -3.
    return lineUnits > 0 ? std::max(lineUnits - provided, 0.0) : lineUnits;
}

} // namespace

ItemStock afterLineSaved(ItemStock item, const LineEntry& line)
{
    item.onHand = onHandAfterProvided(item.onHand, line.provided, line.zeroNegative);
    // The line's old share is taken out before the new one goes in. Going from 10 ordered and 4
    // provided to 12 ordered with 2 more provided swaps 6 for 6.
    const double shareBefore = line.newLine ? 0.0 : onOrderShare(line.oldOrdered, line.oldProvided);
    item.onOrder = item.onOrder - shareBefore + onOrderShare(line.ordered, line.oldProvided + line.provided);
    if (!line.newLine && line.ordered > 0)
        item.onOrder = std::max(item.onOrder, 0.0);
    return item;
}

ItemStock afterLineMovedIn(ItemStock item, const LineEntry& line, double providedBefore)
{
    item.onHand = onHandAfterProvided(item.onHand, line.provided, line.zeroNegative);
    // What was provided earlier lowers the share but is not added to on hand.
    item.onOrder += onOrderShare(line.ordered, providedBefore + line.provided);
    return item;
}

ItemStock newItemFromLine(double ordered, double provided)
{
    ItemStock item;
    item.onOrder = ordered > 0 ? ordered : 0;
    item.onHand = ordered >= 0 ? provided : ordered;
    return item;
}

ItemStock afterLineDeleted(ItemStock item, double lineUnits, double provided)
{
    // On hand stays as it is. Removing a line of -3 raises on order by 3.
    const double share = onOrderShare(lineUnits, provided);
    if (lineUnits > 0)
        item.onOrder = share > 0 ? std::max(item.onOrder - share, 0.0) : item.onOrder;
    else
        item.onOrder -= share;
    return item;
}

ItemStock afterLineFulfilled(ItemStock item, double lineUnits, double providedBefore)
{
    // Zero or less covers negative lines and lines already provided in full.
    const double outstanding = lineUnits - providedBefore;
    if (outstanding <= 0)
        return item;
    item.onHand += outstanding;
    item.onOrder = std::max(item.onOrder - outstanding, 0.0);
    return item;
}

ItemStock afterProvidedChanged(ItemStock item, double lineUnits, double provided, double previous)
{
    // For 10 units, going from 4 to 7 provided gives 3: on order falls and on hand rises by 3.
    // Going back gives -3.
    const double received = onOrderShare(lineUnits, previous) - onOrderShare(lineUnits, provided);
    if (received < 0)
        item.onOrder -= received;   // a receipt taken back: its share is outstanding again
    else if (item.onOrder > 0)
        item.onOrder = std::max(item.onOrder - received, 0.0);
    item.onHand = item.onHand + provided - previous;
    return item;
}

ItemStock afterReplenished(ItemStock item, double maxOrderLevel)
{
    item.onOrder += maxOrderLevel;
    return item;
}

} // namespace brindle::purchasing
