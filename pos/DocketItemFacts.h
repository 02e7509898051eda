#pragma once
// What the pricing of one docket reads about its items, read once for the
// docket: each item's row, its stock group and its price-table row.  The
// docket's lines are priced again after every posting (LinePosting::
// settleDocket); reading every distinct item again each time made a line
// cost more the longer the docket grew.
//
//   DocketItemFacts facts(lookup);
//   facts.useDocket(slipNo);              // another docket: all dropped
//   const ItemFacts& f = facts.of("SETA");  // read on the first ask
//   facts.forget("SETA");                 // an entry of it was just charged
//
// When a fact is read again:
//  - every fact, when the docket in hand changes: another number
//    (useDocket), or the lane takes a docket anew (forgetAll: a new
//    docket, a held docket released, a docket recalled or claimed back
//    from another lane), so an item's price table changed between dockets,
//    or while the docket was on another lane, is read afresh;
//  - an item's facts, when an entry of the item is posted (entered,
//    forget): the entry was charged from the item as it is now, and its
//    lines are then priced from the same facts, never from an earlier
//    read: those the entry read when it read them all and the item is in
//    no set, else read again; with them the facts of every set member
//    held, when the item is one or may be one (not held, and the entry's
//    read not given), as a set's members are priced together and one set
//    is never charged from two reads of the price table;
//  - an item's price-table row, when the charge of an entry read it again
//    (notePriceRow: a set member's charge reads the set numbers of the
//    docket's items afresh), so a member the back office took out of its
//    set is out of it for the pricing too.
// A read that fails throws data::DataError from the look-up and keeps
// nothing for the item, so the next ask reads it again.
#include "pos/ItemLookup.h"

#include <QString>

#include <map>
#include <optional>

namespace brindle::pos {

struct ItemFacts {
    std::optional<StockItem> item;        // nullopt: no such item
    std::optional<StockGroup> group;      // its stock group, when found
    std::optional<PriceTableRow> row;     // its price-table row, when it has one
};

class DocketItemFacts {
public:
    explicit DocketItemFacts(const ItemLookup& lookup) : lookup_(lookup) {}

    // The docket the next asks are for; another docket than the last drops
    // every fact.
    void useDocket(double slipNo);
    // The item's facts, read when not held.
    const ItemFacts& of(const QString& code);
    // Drops the item's facts, and the set members' when it may be one: read
    // again on the next ask.
    void forget(const QString& code);
    // An entry of the item was posted, charged from read (its item, group
    // and price-table row as the entry read them; nullptr when it read not
    // all three): the item's facts become read when the item is in no set
    // by read nor by what was held, so its lines are priced from the same
    // read and no set member is dropped; else as forget.
    void entered(const QString& code, const ItemFacts* read);
    // Drops every fact and the docket: the lane took a docket anew.
    void forgetAll();
    // A combo component's unit price inside its deal (nullopt: in no deal),
    // read once for the docket and again after an entry of the item (forget,
    // entered), whose combo step read the deal as it is now.
    std::optional<double> dealPrice(const QString& code);
    // The item's price-table row as read again for an entry's charge; kept
    // when the item's facts are held (else read on the next ask anyway).
    void notePriceRow(const QString& code, const std::optional<PriceTableRow>& row);

private:
    const ItemLookup& lookup_;
    std::optional<double> slipNo_;
    std::map<QString, ItemFacts> items_;
    std::map<QString, std::optional<double>> deals_;
};

} // namespace brindle::pos
