/*
 * Copies the float's totals and applies one payment to the copy: sales first, then cash in or
 * back, change and cash-out.
 */
#include "pos/TillPayment.h"

#include <algorithm>

namespace brindle::pos {

FloatTotals floatAfter(const FloatTotals& before, const TillPayment& p, const FloatRoad& road)
{
    FloatTotals f = before;
    if (!p.refund)
        f.totSales += road.salesAtDocketTotal ? std::min(p.tendered, p.due) : p.tendered;
    else if (p.cashRefund)
        f.totSales += road.salesAtDocketTotal ? p.due : p.tendered;
    if (!p.refund) {
        f.totInTill += p.cash;
        f.cashIn += p.cash;
        f.tendered += road.fijiTenderedIsCard && p.country == CashCountry::Fiji ? p.card : p.cash;
    } else {
        // On a refund cash is a positive amount and is subtracted, while TOTSALES above added the
        // negative due or tendered.
        f.totRefunds += p.cash;
        f.tendered -= p.cash;
        f.totInTill -= p.cash;
    }
    f.giveChange(p.change);
    f.cashOut += p.cashOut;
    f.totInTill -= p.cashOut;
    return f;
}

} // namespace brindle::pos
