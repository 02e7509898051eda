#pragma once
// The rows of the supplier, accounting-product and publishers' price lists:
// one cutter per format, turning a data line into a typed row or a reason
// it cannot be read.  The readers (RowReaders.h) turn the rows into
// planned writes; the fuzz targets and the benchmark call the cutters
// directly.
//
//   ListRowRead r = readListRow(ListSource::Placemakers, line);
//   if (r.row) plan(*r.row); else report(r.problem);
//
// Every cutter is written with LineCursor's idioms, so a line cut short or
// carrying odd quotes never reads out of range: the missing fields read
// empty.  A price field that is empty is 0, any other text that is not a
// number (a "$", a thousands separator, words) is a problem naming the
// field; the one exception is the Rizava price 1, written "$12.50" or
// "\"$1,234.56\"", whose "$", quotes and thousands separator the cutter
// takes off before the amount is read.  Codes come back trimmed of blanks on both
// sides, so that every key built from them is the same whether the list
// pads its codes (fixed-width lists) or not; descriptions, units and the
// other texts come back as the list has them, except that the fixed-width
// lists' columns lose their trailing blanks.
#include "pricelists/SourcePolicy.h"

#include <QString>

#include <optional>

namespace brindle::pricelists {

// One data line of any list; each format fills the fields it carries.
struct ListRow {
    QString code;          // the item code, trimmed
    QString description;   // MATDESC (a publisher's title)
    QString units;         // UNITS
    QString line;          // the stock line as the list names it (no suffix added)
    QString group;         // the stock group
    QString barCode;       // BARCODE
    QString status;        // MYOB: "Active"; publishers: the stock status
    QString prompt;        // MYOB: the extra prompt
    QString author;        // publishers
    QString publisher;     // publishers
    QString searchName;    // Harper Collins
    QString name;          // QuickBooks: the item's name after "LINE:"
    double retail = 0;     // MATPRICE
    double trade = 0;      // MATCOST
    double buy = 0;        // MATBUY (Orvanel Complete: the cost price)
    double onHand = 0;     // Orvanel Complete: NOITEMS
    double onOrder = 0;    // Orvanel Complete: ITEMSTOCK
    bool retailEmpty = false;  // the retail price field held nothing
    bool buyEmpty = false;     // the buying price field held nothing
    int fieldCount = 0;    // Carters: the comma-separated fields on the line (its layout check); else 0
    // The Rizava price-break list.
    double price1 = 0, price2 = 0, price3 = 0;
    qint64 break1 = 0, break2 = 0;
    bool notStocked = false;   // price 1 is "0.00": passed over by every pass
    bool twoPrices = false;    // Silver Core: both "$" fields present
};

struct ListRowRead {
    std::optional<ListRow> row;
    QString problem;       // why the line cannot be read; empty when row is set
    // With a problem: the item code and description as far as the line was
    // cut, for the message of a source that lists the row by its item.
    QString code;
    QString description;
};

// Cuts one data line of the source's list (header lines are the caller's).
// BrindleInventory is not cut here (InventoryFile.h): it gives a problem.
ListRowRead readListRow(ListSource source, const QString& line);

// The fixed-width columns of a Harper Collins line: the price starts here.
constexpr int kHarperCollinsPriceColumn = 168;

} // namespace brindle::pricelists
