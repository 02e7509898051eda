#pragma once
// A docket line written straight onto the counter's current docket, for
// tests that need lines the entry does not make (package components,
// docket discounts).
#include "pos/CounterSession.h"

namespace brindle::testing {

// One unit at netPrice; packId and packItems as a package component.
inline pos::DocketLine appendDocketLine(pos::CounterSession& c, const QString& code, const QString& packId,
                                        double netPrice, double packItems = 0)
{
    pos::DocketLine l;
    l.coyCode = c.iCoyCode;
    l.slipNo = int(c.dCurrSlipNo);
    l.slipCoy = pos::docketKey(c.dCurrSlipNo, c.iCoyCode);
    l.matCode = code;
    l.saleDesc = code;
    l.noItems = 1;
    l.netPrice = l.unitPrice = netPrice;
    l.packId = packId;
    l.packItems = packItems;
    return c.records().appendLine(l);
}

} // namespace brindle::testing
