/*
 * Decides which sale rule prices an item, then works out the charge of an entry from that
 * decision. priceItem fills the discount fields of a PriceDecision first and derives the unit
 * price from them; calcCharge needs the same decision to know whether a reduction is already in
 * the price it is given. No state is kept between calls.
 */
#include "pos/PriceRules.h"

#include "platform/TypedNumber.h"
#include "pos/Money.h"

namespace brindle::pos {

double storeSalePrice(double matPrice, double storeDisc)
{
    return matPrice - matPrice * storeDisc / 100;
}

PriceDecision priceItem(const StockItem& item, const std::optional<StockGroup>& group, const StoreSale& store,
                        const QDate& today, std::optional<double> detailsUnitPrice, bool layby)
{
    PriceDecision p;
    if (!store.on && !layby && itemSpecialOn(item, today)) {
        const SpecialDecrease d = specialDecrease(item);
        p.rule = PriceRule::ItemSpecial;
        p.bSaleOn = true;
        p.dSpecAmt = d.amount;
        // The price step below tests dDisc first, so the percentage must be 0 for the dollar
        // amount to count: 3 dollars and 10 percent on a 20.00 item give 17.00, not 18.00.
        p.dDisc = d.amount != 0 ? 0 : d.percent;
    }
    double groupPercent = 0;
    if (group) {
        p.gstOff = group->withoutGst();
        if (!store.on && !p.bSaleOn && group->saleOn(today))
            groupPercent = group->grpPercent;
    }
    if (!store.on && !p.bSaleOn) {
        if (groupPercent != 0) {
            p.rule = PriceRule::GroupSale;
            p.dDisc = groupPercent;
            p.bSaleOn = true;
        } else {
            p.loadDiscLimit = true;
        }
    }

    // An item special or group sale works from matPrice, so a details price passed in is ignored
    // while one is on.
    if (p.bSaleOn) {
        p.dNormUnit = item.matPrice;
        p.unitPrice = p.dDisc != 0 ? item.matPrice - item.matPrice * p.dDisc / 100 : item.matPrice - p.dSpecAmt;
    } else if (detailsUnitPrice) {
        p.unitPrice = store.on ? storeSalePrice(*detailsUnitPrice, store.percent) : *detailsUnitPrice;
    } else if (store.on) {
        // A store sale leaves bSaleOn false, so calcCharge still takes a line discount off the
        // reduced price.
        p.rule = PriceRule::StoreSale;
        p.unitPrice = storeSalePrice(item.matPrice, store.percent);
    } else {
        p.unitPrice = item.matPrice;
    }
    if (store.on && detailsUnitPrice)
        p.rule = PriceRule::StoreSale;
    p.unitPriceText = Money::text(p.unitPrice);
    return p;
}

std::optional<double> entryNumber(const QString& text)
{
    return platform::readTypedNumber(text).value;
}

EntryCharge calcCharge(double price, double units, double itemDisc, const PriceDecision& p)
{
    EntryCharge c;
    if (price <= 0)
        return c;
    const double disc = itemDisc != 0 ? (itemDisc < 0 ? 0 : itemDisc) : p.dDisc;
    c.charge = units * price;
    c.fullSaleDelta = units * p.dNormUnit;
    // The reduction is already in the price, so no percentage is taken again: 3 units at 8.00,
    // normally 10.00, charge 24.00 with a fullSaleDelta of 30.00. Without a sale, a 10 percent
    // line discount makes that charge 21.60.
    if (p.bSaleOn) {
        c.actTotDelta = c.charge;
    } else if (disc != 0) {
        c.charge = c.charge - c.charge * disc / 100;
        c.actTotDelta = c.charge;
    }
    return c;
}

} // namespace brindle::pos
