#pragma once
// What a posted docket line carries, by the kind of posting: one table of
// rules for the two roads a line takes onto a docket, the keyed entry (code
// field, quantity and price fields, "Accept item") and the button sale
// (item buttons and the weigh panel).  On both, a line of an item whose
// group carries no GST carries none, as the docket header does (the reports
// sum the lines' GST).  The two roads differ on purpose:
//
//   difference          keyed entry                    button sale
//   ------------------  -----------------------------  ------------------------------
//   refund sign         manual mode: the charge as      always −(amount)
//                       entered (already negative);
//                       automatic: −charge
//   tax exempt          sale: charge less its GST,      amount as charged, GST 0
//                       GST not written; refund: the
//                       same, negative
//   new refund text     "Return of " + description      "Return of " + description;
//                       when the row has no text        an added line gets the
//                                                       description
//   row choice          item discounts replace the      always added to the line
//                       line's amounts                  found; "MISC" always new
//   quantity            refund lowers an added sale     always + quantity
//                       line's quantity
//   TIMESTR             the time of posting             empty
//
// The entry's steps around the posting are the same on both roads (the
// detail dialog, the set's pricing, the package's confirmation with its
// list or option dialog, component lines and stock) except where
// entrySteps() says:
//
//   difference          keyed entry                    button sale
//   ------------------  -----------------------------  ------------------------------
//   set member          charged its split of the set   posted at its unit price ×
//                       (pos/SetPricing.h)             quantity
//
// On both roads the docket's lines are then priced again together by one
// rule (pos/DocketPricing.h): the set's lines, price breaks and refunds of
// goods sold on the docket are priced there, whichever road posted them.
//   detail dialog on a  "SALE" before pricing; the     "REFUND" before posting (the
//   refund              posted refund asks "RETURN"    pieces go back there); nothing
//                                                      after
//   detail dialog's     the item's code                also the item's other code
//   codes                                              (its bar code, or its code
//                                                      when the button names its bar
//                                                      code)
//   price breaks        the unit price follows the     the button's unit price for
//                       quantity                       every quantity (a button
//                                                      reads no break prices)
//
// Both roads read lineValues() and entrySteps() (all but the last row, which
// the button road has no step for), and so do both roads' tests; the shared
// case tables are tests/pos/line_cases.h and tests/pos/entry_cases.h.
#include <QString>

#include <optional>

namespace brindle::pos {

enum class PostingPath { Keyed, Button };

// The kind of one posting.
struct LineCase {
    PostingPath path = PostingPath::Keyed;
    bool refund = false;        // bRefund
    bool manual = false;        // bOverRide: manual entry mode
    bool taxExempt = false;     // bTaxExempt
    bool gstOff = false;        // bGSTOff: the item's group carries no GST
    bool atComboPrice = false;  // bIsCombo still set after the combo step
    bool added = false;         // the entry joins a line already on the docket
    bool changing = false;      // added while a line is being changed (bEditing)
};

// The amounts of one posting.
struct LineAmounts {
    double charge = 0;       // keyed: dCharge; button: unit price × quantity
    double gst = 0;          // keyed: dGSTAmt; button: GST of one unit × quantity
    double quantity = 0;     // the quantity entered
    double comboAmount = 0;  // combo price × combo units
    double comboUnits = 0;   // dComboUnits
    // The line the entry joins (zeros on a new row).
    double oldNet = 0;
    double oldGst = 0;
    double oldQuantity = 0;
};

struct LineValues {
    double netPrice = 0;             // NETPRICE, to the cent
    std::optional<double> gstAmt;    // GSTAMT; nullopt: left as it was
    double noItems = 0;              // NOITEMS
    bool writesTime = false;         // TIMESTR written
};

LineValues lineValues(const LineCase& c, const LineAmounts& a);

// How a set member's line is priced (the first row of the steps' table).
enum class SetPricing {
    SplitEntry,        // the entry charged its split, the set's other lines re-priced
    WholeSetAfter,     // posted at its unit price, then the whole set re-priced
};

// The entry's steps that differ by road (the second table above).
struct EntrySteps {
    SetPricing setPricing = SetPricing::SplitEntry;
    bool refundPiecesBeforePosting = false;   // a refund's detail dialog takes pieces back ("REFUND")
    bool refundPiecesAfterPosting = false;    // a posted refund hands pieces back ("RETURN")
    bool detailOtherCode = false;             // the detail dialog is also given the item's other code
};

const EntrySteps& entrySteps(PostingPath path);

} // namespace brindle::pos
