#include "purchasing/StockEffects.h"

#include <algorithm>

namespace brindle::purchasing {

ItemStock afterLineSaved(ItemStock item, const LineEntry& line)
{
    if (item.onHand >= 0)
        item.onHand += line.provided;
    else if (line.zeroNegative)
        item.onHand = std::max(item.onHand + line.provided, 0.0);
    else
        item.onHand = line.provided;

    if (line.newLine) {
        item.onOrder += line.ordered > 0 ? line.ordered - line.provided : line.ordered;
    } else if (line.ordered > 0) {
        item.onOrder = std::max(item.onOrder - line.oldOrdered + line.ordered - line.provided, 0.0);
    } else {
        item.onHand = item.onHand - line.oldOrdered + line.ordered;
    }
    return item;
}

ItemStock newItemFromLine(double ordered, double provided)
{
    ItemStock item;
    item.onOrder = ordered > 0 ? ordered : 0;
    item.onHand = ordered >= 0 ? provided : ordered;
    return item;
}

ItemStock afterLineDeleted(ItemStock item, double lineUnits)
{
    if (lineUnits > 0)
        item.onOrder = item.onOrder > 0 ? std::max(item.onOrder - lineUnits, 0.0) : 0.0;
    else
        item.onHand -= lineUnits;
    return item;
}

ItemStock afterLineFulfilled(ItemStock item, double lineUnits, double providedBefore)
{
    const double outstanding = lineUnits - providedBefore;
    if (outstanding <= 0)
        return item;
    item.onHand += outstanding;
    item.onOrder = std::max(item.onOrder - outstanding, 0.0);
    return item;
}

ItemStock afterProvidedChanged(ItemStock item, double provided, double previous)
{
    if (item.onOrder > 0)
        item.onOrder = item.onOrder - provided + previous;
    item.onHand = item.onHand + provided - previous;
    return item;
}

ItemStock afterReplenished(ItemStock item, double maxOrderLevel)
{
    item.onOrder += maxOrderLevel;
    return item;
}

} // namespace brindle::purchasing
