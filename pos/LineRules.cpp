#include "pos/LineRules.h"

#include "pos/Money.h"

#include <cmath>

namespace brindle::pos {

namespace {

LineValues keyedValues(const LineCase& c, const LineAmounts& a)
{
    LineValues v;
    v.writesTime = true;
    if (c.atComboPrice)
        v.noItems = a.comboUnits;
    else if (c.changing)
        v.noItems = a.quantity;
    else if (c.added && c.refund)
        // A refund lowers the sale line it joins; it raises a refund line.
        v.noItems = a.oldNet < 0 ? a.oldQuantity + a.quantity : a.oldQuantity - a.quantity;
    else if (c.added)
        v.noItems = a.oldQuantity + a.quantity;
    else
        v.noItems = a.quantity;

    const double exemptGst = c.taxExempt ? a.gst : 0;
    if (c.refund) {
        // The charge is negative in manual mode and positive in automatic
        // mode; a refund line always takes back what the sale charged, so a
        // tax-exempt refund returns the charge less its GST.
        const double magnitude = c.atComboPrice ? std::fabs(a.comboAmount) : std::fabs(a.charge);
        const double amount = -(magnitude - exemptGst);
        v.netPrice = c.changing ? amount : c.added ? a.oldNet + amount : amount;
        if (c.taxExempt || c.gstOff)
            v.gstAmt = 0.0;
        else
            v.gstAmt = c.changing ? -a.gst : c.added ? a.oldGst - a.gst : -a.gst;
        return v;
    }
    const double amount = (c.atComboPrice ? a.comboAmount : a.charge) - exemptGst;
    v.netPrice = c.changing ? amount : c.added ? a.oldNet + amount : amount;
    if (c.taxExempt)
        v.gstAmt = (c.added || c.changing) ? std::nullopt : std::optional<double>(0.0);
    else if (c.gstOff)
        v.gstAmt = 0.0;
    else
        v.gstAmt = c.changing ? a.gst : c.added ? a.oldGst + a.gst : a.gst;
    return v;
}

LineValues buttonValues(const LineCase& c, const LineAmounts& a)
{
    LineValues v;
    v.writesTime = false;
    v.noItems = c.added ? a.oldQuantity + a.quantity : c.atComboPrice ? a.comboUnits : a.quantity;
    if (c.refund) {
        v.netPrice = c.added ? a.oldNet - a.charge : -a.charge;
        if (c.taxExempt || c.gstOff)
            v.gstAmt = 0.0;
        else
            v.gstAmt = c.added ? a.oldGst - a.gst : -a.gst;
        return v;
    }
    v.netPrice = c.added ? a.oldNet + a.charge : c.atComboPrice ? a.comboAmount : a.charge;
    if (c.taxExempt || c.gstOff)
        v.gstAmt = 0.0;
    else
        v.gstAmt = c.added ? a.oldGst + a.gst : a.gst;
    return v;
}

} // namespace

LineValues lineValues(const LineCase& c, const LineAmounts& a)
{
    LineValues v = c.path == PostingPath::Keyed ? keyedValues(c, a) : buttonValues(c, a);
    // A line is charged to the cent (a tax-exempt line's charge less its
    // GST included), so the docket's total is the sum of its lines as they
    // are printed.
    v.netPrice = Money::dollars(Money::cents(v.netPrice));
    return v;
}

const EntrySteps& entrySteps(PostingPath path)
{
    //                                   set pricing               refund pieces   other
    //                                                             before  after   code
    static const EntrySteps keyed{SetPricing::SplitEntry, false, true, false};
    static const EntrySteps button{SetPricing::WholeSetAfter, true, false, true};
    return path == PostingPath::Keyed ? keyed : button;
}

} // namespace brindle::pos
