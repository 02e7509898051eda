#pragma once
// The one rule that prices a docket's lines.  Every road a line takes (an
// entry added or joined to a line, "Change item", "Item disc", a refund, a
// touch button, a void, a docket discount) only changes what was entered on
// the docket's lines; priceDocket() then works out what each line is
// charged from all of them together, and the posting writes the lines whose
// amounts differ (LinePosting::settleDocket).
//
//   std::vector<PricingLine> in = ...;            // the docket's lines, in order
//   std::vector<PricedLine> out = priceDocket(in, gst);
//
// The rule, by kind of line:
//
//  - Lines of no item (cash out, pay-out, lay-by), package components and
//    lines of an item not found keep the amount they were written with.
//  - A sale line of a plain item keeps what its entry charged (its typed
//    price, special, combo price and line discount are in that amount).
//  - Price-break lines of an item are charged the break unit price of the
//    units the item's sale lines hold together; set lines (items sharing a
//    set number) are charged the set price for the units that make whole
//    sets, the normal price for the rest, which the last units sold carry.
//    Each line's own discount (a percentage, or dollars) then applies.
//  - A refund line of an item sold on the docket gives back what the units
//    it returns were charged there: the sale lines' charge for the units
//    sold less their charge for the units kept, the units returned taken
//    from the last sale line back, so a refund never gives back more than
//    its units cost and the goods kept cost what they would cost alone.
//    Units returned beyond those sold go back at the item's own price.  A
//    refund line's own discount applies to what it gives back.  A refund of
//    an item not sold on the docket keeps the amount it was entered at.
//  - A docket discount ("VOUCHER", Less x% / Less $x) is taken from the
//    goods before it less the refunds after it of goods sold before it (the
//    goods left), a dollar discount never more than those; a surcharge from
//    the total before it.  Its GST is its share of that base's GST.
//
// GST: a priced item line carries the GST content of its amount, none for
// an item whose group carries none; a tax-exempt line is charged its amount
// less that content and carries none.
#include "pos/DocketDiscount.h"
#include "pos/Money.h"
#include "pos/SetPricing.h"

#include <QString>

#include <vector>

namespace brindle::pos {

enum class LineRule {
    Stands,    // the amount stands as written
    Plain,     // a plain item: a sale line stands, a refund is priced
    Breaks,    // volume price breaks over the item's units
    Set,       // a member of a multi-item set
    Voucher,   // a docket discount or surcharge
};

// A line's own discount, as "Item disc" entered it.
struct LineDiscount {
    bool percent = true;
    double value = 0;   // 0: none
};

// One docket line as the pricing reads it.
struct PricingLine {
    QString code;             // MATCODE
    double units = 0;         // the units the line holds (NOITEMS, unsigned)
    bool returned = false;    // a refund line (lineIsReturn)
    double amount = 0;        // NETPRICE as written
    double gst = 0;           // GSTAMT as written
    LineRule rule = LineRule::Stands;
    double listPrice = 0;     // the item's own unit price
    BreakPrices breaks;       // Breaks
    double specialPercent = 0;  // Breaks: the item's special or group sale percentage
    int setNumber = 0;        // Set
    int setSize = 0;
    double setPrice = 0;
    LineDiscount discount;
    bool carriesGst = true;   // false: the item's group carries no GST
    bool taxExempt = false;   // charged less its GST, none carried
    bool cashOut = false;     // "CASH OUT": no goods
    bool payOut = false;      // "EXPENSE": no part of the total
    DiscountKind voucherKind = DiscountKind::Percent;   // Voucher
    double voucherValue = 0;
};

struct PricedLine {
    double netPrice = 0;
    double gstAmt = 0;
};

std::vector<PricedLine> priceDocket(const std::vector<PricingLine>& lines, const GstRule& gst);

// What a docket discount or surcharge is taken from (see above).
struct VoucherBase {
    qint64 total = 0;   // the total due, in cents
    qint64 goods = 0;   // … less cash out
    double gst = 0;     // their GST
};
// The line's amount (signed) and GST on its base: a discount on the goods,
// a dollar discount never more than they are; a surcharge on the total.
std::pair<double, double> voucherOn(DiscountKind kind, double value, const VoucherBase& base, bool taxExempt);

// A line's own discount from what the line carries: DISCOUNT and the text
// "Item disc" wrote (" Discount of $…" for dollars).
LineDiscount lineDiscountOf(const DocketLine& line);
// An amount less the discount, never below 0; share: the part of the
// line's units the amount is for (a dollar discount is spread over them).
double applyLineDiscount(double amount, const LineDiscount& discount, double share = 1);

} // namespace brindle::pos
