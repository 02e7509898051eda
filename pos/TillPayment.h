#pragma once
// The till float after one payment: the one rule by which every road that
// stores a sale moves the float row's running totals (TOTSALES,
// TOTINTILL, TENDERED, CASHIN, TOTREFUNDS, CASHOUT, CHANGE).  The sale
// screen's tender keys (pos/SaleCompletionFlow.h) and the payment-method
// screen of "Other tenders" (tender/PayMethod.h) each say what the payment
// was, as a TillPayment, and take the float's figures from floatAfter;
// neither works a figure out itself.
//
//   TillPayment p;                  // "Cash": 20.00 handed over for 12.34
//   p.due = 12.34;
//   p.tendered = p.cash = 20;
//   p.change = 7.70;
//   sale.floatAfter = floatAfter(sale.floatBefore, p, FloatRoad::saleScreen());
//   // TOTSALES +20, TOTINTILL +12.30, TENDERED +20, CASHIN +20, CHANGE +7.70
//
// The rule:
// - A sale: the cash handed over goes into the till (TOTINTILL) and is
//   counted as cash tendered (TENDERED) and cash received (CASHIN).
// - A refund: the cash handed back leaves the till and TENDERED and is
//   counted in TOTREFUNDS, however the docket came to be negative (rung up
//   as a refund, or a sale's lines voided down below 0).  A refund to a
//   card or as a credit note leaves the cash figures as they are.
// - The change and every cash-out (a "CASH OUT" line's amount, counted
//   with the payment that first stores its docket, and a cash-out typed
//   with a card) leave the till and are counted in CHANGE and CASHOUT.
// - TOTSALES takes what the payment tendered; a refund moves it only when
//   it is handed back in cash.
//
// Where the two screens differ on purpose, the difference is a field of
// FloatRoad, which both screens and their tests read:
// - TOTSALES: the sale screen counts all that was tendered (the change,
//   and a cash-out typed with a card, with it; a cash refund as the
//   rounded cash handed back); "Other tenders" counts the docket's total,
//   on a sale no more than was tendered (a docket paid in part adds the
//   rest when it is paid).
// - TENDERED in Fiji: "Other tenders" counts the card part there; the sale
//   screen counts the cash in every country.
//
// Nothing here reads or writes a table: storeSale (pos/SaleJournal.h)
// carries the figures into the float row.
#include "pos/Money.h"
#include "pos/SaleJournal.h"

namespace brindle::pos {

// What one payment was, as the till sees it.
struct TillPayment {
    double due = 0;          // the total due (negative: a refund)
    double tendered = 0;     // all the payment tendered, signed: cash before change, card with its cash-out, coupons
    double cash = 0;         // cash handed over on a sale, or back on a refund, as a positive amount
    double card = 0;         // the card part
    double change = 0;       // change handed back
    double cashOut = 0;      // cash handed out beside the payment: a "CASH OUT" line's amount and a typed cash-out
    bool refund = false;     // money goes back to the customer
    bool cashRefund = false; // a refund handed back in cash (the "Cash" key, the refund kind "CASH")
    CashCountry country = CashCountry::NewZealand;
};

// The differences between the roads that store a sale (see above).
struct FloatRoad {
    // TOTSALES takes the docket's total, on a sale no more than was
    // tendered, rather than all that was tendered.
    bool salesAtDocketTotal = false;
    // In Fiji TENDERED takes the card part rather than the cash.
    bool fijiTenderedIsCard = false;

    // The sale screen's tender keys.
    static FloatRoad saleScreen() { return {}; }
    // The payment-method screen of "Other tenders".
    static FloatRoad otherTenders() { return {true, true}; }
};

// The float's running totals once the payment is stored on the road.
FloatTotals floatAfter(const FloatTotals& before, const TillPayment& payment, const FloatRoad& road);

// Whether an earlier payment of the docket handed its "CASH OUT" lines
// over: a stored docket tendered again under review, or one completed after
// a part payment (its TENDERED holds what was paid; a tender screen stamps
// none on such a docket).  A docket interrupted before any payment (no sale
// type, TENDERED 0) was paid nothing: the payment completing it hands its
// cash-out over and charges it.
inline bool cashOutPaidBefore(const DocketHeader& header, bool completingPart, bool reviewing)
{
    return reviewing || (completingPart && Money::cents(header.tendered) != 0);
}

// The amount of the docket's "CASH OUT" line a payment hands out: the
// header's CASHOUT (which the line posting keeps and the docket total
// carries) with the first payment of the docket; none with a later one
// (cashOutPaidBefore), whose first payment paid it out.
inline double lineCashOutPaid(const DocketHeader& header, bool paidBefore)
{
    return paidBefore ? 0 : header.cashOut;
}

// The header's TENDERED once a payment is stored: what the payment
// tendered, added to what the earlier payments tendered when it completes
// a docket paid in part.
inline double headerTenderedAfter(const DocketHeader& header, double tendered, bool completingPart)
{
    return completingPart ? header.tendered + tendered : tendered;
}

} // namespace brindle::pos
