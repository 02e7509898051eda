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
// Every input is what was entered, kept on the line in fields of its own
// (pos/SaleRecords.h, DocketLine): the item's unit price of the day at entry
// (its special, group or store-wide sale applied) and its list price then,
// a typed price, the line discount's kind and value, the exemption, and the
// direction (the sign of its count and amount, lineIsReturn).  Nothing is
// read from the line's text, the session's flags or the clock, so a docket
// held and released days later, open over midnight, or given a new text is
// priced as it was rung up.  The facts of the item that do not change with
// the day (its price breaks, its set, whether its group carries GST) are
// looked up, except the set and break prices the line kept (PRICEROW)
// (break prices whatever the item became since, a set's while the item
// is in that set).  A row of an older build (no
// DISCKIND) is read as what was entered for it the first time the posting
// reads the docket (LinePosting::currentLines), and written so; one priced
// before that falls back to the item's list price, the session's exemption
// and the line's text, as before; a row that kept no list price (LISTPRICE
// 0) is priced from the item's as it stands.
//
// The rule, by kind of line:
//
//  - Lines of no item (cash out, pay-out, lay-by), package components and
//    options, and lines of an item not found keep the amount they were
//    written with.
//  - A sale line of a plain item is charged its units at its entry's unit
//    price, less its discounts in turn, then less its GST once when exempt
//    (the entries joined to it share one price and exemption); so is a
//    combo component's, the line that took the deal at the deal's unit
//    price, its units' amount rounded once.  A detail item's line keeps
//    what its entries charged.
//  - Price-break lines of an item are charged the break unit price of the
//    units the item's sale lines hold together (below the first break, the
//    list price each line's entry showed), less the special's or group
//    sale's percentage of the day each was entered; set lines (items sharing
//    a set number) are charged the set price for the units that make whole
//    sets, their entry's unit price (typed, else of the day) for the rest,
//    which the last units sold carry.  Each line's own discount (a
//    percentage, or dollars) then applies.
//  - A refund line of an item sold on the docket gives back what the units
//    it returns were charged there: the sale lines' charge for the units
//    sold less their charge for the units kept, the units returned taken
//    from the last sale line of its own item back (a return of one member
//    of a set takes back that member's units), so a refund never gives back more than
//    its units cost and the goods kept cost what they would cost alone.
//    Units returned beyond those sold, and a refund of an item not sold on
//    the docket, give back what those units cost alone at the refund's own
//    unit price (typed, else of the day it was entered): their price
//    breaks, whole sets at the set price.  A
//    refund line's own discount applies to what it gives back; the GST it
//    takes back is that of what it gives back (none for units an exempt
//    sale charged).
//  - A docket discount ("VOUCHER", Less x% / Less $x) is taken from the
//    goods before it less the refunds after it of goods sold before it
//    (options and package components included: the goods left; a refund of
//    an item counts against lines of the item, a refund of a part against
//    the parts), a dollar
//    discount never more than those; a surcharge from the total before it.
//    Its GST is its share of that base's GST.
//
// GST: a priced item line carries the GST content of its amount, none for
// an item whose group carries none; a tax-exempt line is charged its amount
// less that content and carries none (a plain item's line exempted by a
// touch button is charged in full, as the button charges it).
#include "pos/DocketDiscount.h"
#include "pos/Money.h"
#include "pos/SetPricing.h"

#include <QString>

#include <optional>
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
// The discounts "Item disc" gave a line, in the order given: each works
// from what the line charged before it.
using LineDiscounts = std::vector<LineDiscount>;

// One docket line as the pricing reads it.
struct PricingLine {
    QString code;             // MATCODE
    double units = 0;         // the units the line holds (NOITEMS, unsigned)
    bool returned = false;    // a refund line (lineIsReturn)
    double amount = 0;        // NETPRICE as written
    double gst = 0;           // GSTAMT as written
    LineRule rule = LineRule::Stands;
    bool entered = false;     // the line carries its entry's fields (not a row of an older build)
    double listPrice = 0;     // the item's list price: as its entry showed it (LISTPRICE), else as it stands
    double unitPrice = 0;     // the entry's unit price: typed, else of the day (DAYPRICE)
    BreakPrices breaks;       // Breaks
    double specialPercent = 0;  // Breaks: the special's or group sale's percentage of the day
    int setNumber = 0;        // Set
    int setSize = 0;
    double setPrice = 0;
    LineDiscounts discounts;
    bool carriesGst = true;   // false: the item's group carries no GST
    bool taxExempt = false;   // charged less its GST, none carried
    bool exemptInFull = false;  // exempt by a touch button: a plain item is charged in full
    bool byUnits = false;     // Plain: charged its units at unitPrice (not a detail item)
    bool wholeAmount = false; // byUnits at a deal's unit price: units × unitPrice rounded once
    bool goods = false;       // goods sold or returned: an item's line, option or component
    bool part = false;        // an option or package component (PACKID set)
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
// Its GST is its share of the base's GST, whether or not the docket is tax
// exempt when it is given (exempt lines carry none, so they add none).
std::pair<double, double> voucherOn(DiscountKind kind, double value, const VoucherBase& base);

// A line's own discount from what the line carries: DISCOUNT and its kind
// DISCKIND; on a row of an older build the kind is read from the text
// "Item disc" wrote (" Discount of $…" for dollars).
LineDiscount lineDiscountOf(const DocketLine& line);
// All the discounts given to the line, in order: those of DISCPRIOR, then
// DISCOUNT's (none when DISCOUNT is 0).
LineDiscounts lineDiscountsOf(const DocketLine& line);
// DISCPRIOR's text of the discounts ("10%;0.5$"), and back; a part that
// does not read as a discount is left out.
QString lineDiscountsText(const LineDiscounts& discounts);
LineDiscounts lineDiscountsOfText(const QString& text);
constexpr qsizetype kLineDiscountsWidth = 120;   // DISCPRIOR's width
// PRICEROW's text of the item's price-table row an entry was charged from:
// its kind ("B" breaks, "S" a set), PRICE1, BREAK1, PRICE2, BREAK2, PRICE3,
// MINSTOCK and RRP ("S;1.5;2;0;0;0;7;2").  Empty for no row, and for a
// text wider than the column (the row as it stands is read then).
QString priceRowText(const std::optional<stock::PriceTableRow>& row);
// The row back; nullopt for an empty text or one that does not read.
std::optional<stock::PriceTableRow> priceRowOfText(const QString& text);
constexpr qsizetype kPriceRowWidth = 60;   // PRICEROW's width
// Whether DISCPRIOR keeps the line's discounts so far, so that the line
// takes one more ("Item disc").
bool lineTakesAnotherDiscount(const DocketLine& line);
// An amount less the discount, never below 0; share: the part of the
// line's units the amount is for (a dollar discount is spread over them).
double applyLineDiscount(double amount, const LineDiscount& discount, double share = 1);
// An amount less each discount in turn, each on what the one before left,
// to the cent.
double applyLineDiscounts(double amount, const LineDiscounts& discounts, double share = 1);

} // namespace brindle::pos
