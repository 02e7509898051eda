#pragma once
// What supplier orders do to an item's stock: on hand (NOITEMS) and on order
// (ITEMSTOCK), one pure function per operation, so the order screen, the
// line screen, fulfilment and replenishment all move stock by the same
// rules and the rules are tested without a table.
//
//   ItemStock now{item.noItems, item.itemStock};
//   ItemStock after = afterLineSaved(now, {.newLine = true, .ordered = 10, .provided = 4});
//   // write after.onHand and after.onOrder on a fresh read of the item
//
// Each function takes the item's stock as read under the item's record lock
// and gives the values to write in that same step.  Picking lines from
// sales moves no stock, so it has no function.
namespace brindle::purchasing {

struct ItemStock {
    double onHand = 0;    // NOITEMS
    double onOrder = 0;   // ITEMSTOCK
    bool operator==(const ItemStock&) const = default;
};

// A line saved on the line screen: new (ADD) or edited (ED).
struct LineEntry {
    bool newLine = true;
    double ordered = 0;        // the number ordered box
    double provided = 0;       // the number provided box (received now)
    double oldOrdered = 0;     // the number ordered when the line screen opened (0 for a new line)
    double oldProvided = 0;    // what the line had received before (0 for a new line)
    bool zeroNegative = false; // "Zero negative stock level and add balance (if any)"
};

// On hand: stock at or above 0 gets what was provided now; negative stock
// becomes what was provided, or with "Zero negative stock level" ticked the
// sum of both when above 0, else 0.  On order moves by the change of the
// line's share of it (see afterLineDeleted): the share it holds now less
// the share it held (none for a new line), not below 0 for an edited line
// of more than 0.  For a line received up to its number ordered this is
// "+ ordered - provided" (a new line) and "- old ordered + ordered -
// provided" (an edited one); what a line receives beyond its number ordered
// takes nothing more off on order, which holds other orders' units too.
// Adding, editing and deleting a line with nothing received leave the item
// as it was.
ItemStock afterLineSaved(ItemStock item, const LineEntry& line);
// The stock of an item the line screen creates for an unknown code: on
// order the number ordered when above 0 (else 0); on hand what was provided
// when the number ordered is 0 or more, else the number ordered.
ItemStock newItemFromLine(double ordered, double provided);
// Before a line (or its whole order) is deleted: what the line's saves and
// receipts left on the item is taken back, and nothing else.  A line of
// more than 0 takes off on order only what is still outstanding (its number
// ordered less what was provided, not below 0 on order); a line received in
// full, or beyond, moves nothing.  A line of 0 or less put its number on
// order when it was added, so that comes back.  What was provided stays on
// hand: goods received stay in stock.
ItemStock afterLineDeleted(ItemStock item, double lineUnits, double provided);
// A line whose item is changed to another: the new item takes the share the
// line holds now (afterLineDeleted takes it off the first item): on hand
// what is provided now, by the rules of afterLineSaved; on order what is
// outstanding after it (a line of 0 or less: its number).
ItemStock afterLineMovedIn(ItemStock item, const LineEntry& line, double providedBefore);
// "Fullfilled": what is still outstanding on a line (ordered - provided so
// far, read with the line) is received: on hand + outstanding, on order -
// outstanding, not below 0.  Nothing is outstanding (0 or less): no change.
ItemStock afterLineFulfilled(ItemStock item, double lineUnits, double providedBefore);
// "Selected" fulfilment, a line's number provided changed from previous
// (the number the line held, read under its lock): on hand + the change;
// on order, only while it is above 0, less what the change took off the
// line's outstanding share (a line of 10 received 15 takes 10), not below 0;
// a receipt taken back puts back what it adds to that share, whatever on
// order holds.
ItemStock afterProvidedChanged(ItemStock item, double lineUnits, double provided, double previous);
// Replenishment orders an item's maximum order level (TOTAL_ORD): on order
// + that level.
ItemStock afterReplenished(ItemStock item, double maxOrderLevel);

} // namespace brindle::purchasing
