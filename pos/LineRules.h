#pragma once
// What a posted docket line carries, by the kind of posting: one table of
// rules for the two roads a line takes onto a docket, the keyed entry (code
// field, quantity and price fields, "Accept item") and the button sale
// (item buttons and the weigh panel).  The two roads differ on purpose:
//
//   difference          keyed entry                    button sale
//   ------------------  -----------------------------  ------------------------------
//   refund sign         manual mode: the charge as      always −(amount)
//                       entered (already negative);
//                       automatic: −charge
//   tax exempt          sale: charge less its GST,      amount as charged, GST 0
//                       GST not written; refund: the
//                       same, negative
//   group without GST   line GST 0                      line GST as charged (only the
//                                                       header leaves it out)
//   new refund text     "Return of " + description      "Return of " + description;
//                       when the row has no text        an added line gets the
//                                                       description
//   row choice          item discounts replace the      always added to the line
//                       line's amounts                  found; "MISC" always new
//   quantity            refund lowers an added sale     always + quantity
//                       line's quantity
//   TIMESTR             the time of posting             empty
//
// Both roads and both roads' tests read lineValues(); the shared case table
// is tests/pos/line_cases.h.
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
    double netPrice = 0;             // NETPRICE
    std::optional<double> gstAmt;    // GSTAMT; nullopt: left as it was
    double noItems = 0;              // NOITEMS
    bool writesTime = false;         // TIMESTR written
};

LineValues lineValues(const LineCase& c, const LineAmounts& a);

} // namespace brindle::pos
