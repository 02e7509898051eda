#pragma once
// Selling a package at the counter: after the package's own priced line is
// posted, the cashier confirms its contents (the package list, or the
// option buttons when the lane sells packages with options), every
// component item's stock counters move by its units, and each component
// goes on the docket as a line of its own under the package, marked with
// the package's code (PACKID) and the units it accounts for in stock
// (PACKITEMS), with no amount.  A change of the package line's quantity
// re-scales the components; voiding the package voids them with it
// (pos/LineCommands.h).
//
//   PackageSale packages(session, lookup, posting);
//   PackageOutcome o = packages.ConfirmPackageComponents(pack, 2, /*refund*/ false, /*manual*/ true);
//   packages.ChangePackageLevels("HAMPER");
//
// Component rows are the package's StkItems.dbf rows with ITEMCOY equal to
// the package's SUBGROUP, in file order; a component's item is found by its
// code, else by its bar code, and a row naming no item is passed over.
// Stock moves from each item row re-read under its lock (LinePosting::
// moveCounters), so lanes selling at once lose no count.
//
// All or nothing, for a sale and for a change of the package line's
// quantity alike: when a component's counters or lines cannot be written
// (say another lane holds the item's row), the counters already moved are
// moved back, the component lines written are removed and those re-scaled
// get their units back; the outcome says so, the caller takes the
// package's own line (or its change) back and the cashier may try again.
//
// Choices: PACKITEMS is the component's units times the number of packages,
// signed as its stock moved (a refunded package's are negative, and a
// package sold and returned on one docket leaves 0): the units a void gives
// back and the reports count (lineStockUnits, pos/SaleRecords.h); a package sold
// again on the docket adds to its own component lines (same PACKID), never
// to a separate sale of the item; a declined package voids the line just
// posted for it; in option-button mode the package line stays whatever the
// options chosen (the options are lines of their own).
#include "pos/ItemLookup.h"
#include "pos/SaleRecords.h"

#include <QString>

#include <functional>

namespace brindle::pos {

class CounterSession;
class LinePosting;

namespace PackageText {
inline const QString Discontinued = QStringLiteral("This package has been discontinued.  Complete sale?");
} // namespace PackageText

enum class PackageOutcome {
    Confirmed,   // components moved and written (or the options dialog shown)
    Declined,    // not confirmed, or no components
    Failed,      // a component could not be written: its part taken back
};

class PackageSale {
public:
    PackageSale(CounterSession& session, const ItemLookup& lookup, LinePosting& posting);

    // The package's component rows (ITEMCOY = its SUBGROUP).
    std::vector<stock::SubRow> componentRows(const StockItem& package) const;
    // Asks for the package whose line was just posted: the package list or,
    // with option buttons, the level-1 option dialog, with the pole display
    // handed over to it and claimed back (nothing is asked for a package
    // without components, nor for a refund in automatic entry outside
    // option-button mode).  packages: the quantity posted.  refund and
    // manual: refund mode and manual entry mode.  Declined and Failed: the
    // caller takes the package line back.
    PackageOutcome ConfirmPackageComponents(const StockItem& package, double packages, bool refund, bool manual);
    // The stock movement and the component lines of a confirmed package;
    // false (and everything taken back, the package line left) when a
    // component could not be written.
    bool ChangePackageDetails(const StockItem& package, double packages, bool refund);
    // After a package line's quantity changed: each component line's
    // PACKITEMS becomes its units × the packages the docket nets (the
    // package's own lines, sold less returned, lineStockUnits) and its
    // item's counters move by the difference.  All or nothing: false when a
    // line or an item could not be written, with the lines and counters
    // done before it taken back (the caller takes the package line's change
    // back).
    bool ChangePackageLevels(const QString& packageCode);
    // Another line of the package stays on the docket while one is voided:
    // each component line's PACKITEMS and its item's counters lose what
    // that line's packages took (packageUnits: the line's units, a
    // refund's negative).  All or nothing, as above.
    bool TakeOutPackages(const QString& packageCode, double packageUnits);
    // The component lines of a package on the current docket.
    std::vector<DocketLine> FindAllPackageItems(const QString& packageCode) const;

private:
    // ChangePackageDetails with the package's component rows as read.
    bool changePackageDetails(const StockItem& package, const std::vector<stock::SubRow>& rows, double packages,
                              bool refund);
    // Each component line of the package (an option's line passed over)
    // gets PACKITEMS raised by raisedBy(line) and its item's counters moved
    // by the same.
    bool raiseComponents(const QString& packageCode, const std::function<double(const DocketLine&)>& raisedBy);

    CounterSession& s_;
    const ItemLookup& lookup_;
    LinePosting& posting_;
};

} // namespace brindle::pos
