#pragma once
// Accepting, changing and voiding docket lines: the commands above the
// posting of a line (pos/LinePosting.h, through the session's SaleEntry).
//
//   LineCommands commands(session);
//   commands.SaveBtnClick();                  // "Accept item F4"
//   commands.ChangeSale(line);                // "Change item F7"
//   commands.voidItem(line);                  // "Void item F6"
//   VoidOutcome v = commands.ReverseSale(line);
//
// The discount limit of a sale (discountRefusal) is the one rule every
// road that changes a line shares (the accept key, the F4 key, "Change
// item", "Item disc"): the cashier's limit when it is not 0, else the
// item's, else none; a discount equal to the limit passes.  It is checked
// once, by the posting, on what each line would really save the customer
// once the docket is priced again (SaleEntry::discountRefusalAfter): a
// price break or set price is the item's price, not a discount.
//
// Messages and beeps go through platform::dialogs(); table failures are
// shown and leave the docket as it was.
#include "pos/CounterCommands.h"
#include "pos/SaleRecords.h"

#include <QString>

#include <optional>
#include <vector>

namespace brindle::pos {

class CounterSession;
class SaleEntry;

namespace LineCommandText {
inline const QString& CannotSaveReviewed = CommandText::CannotSaveReviewed;
inline const QString OverYourLimit = QStringLiteral("The discount exceeds your limit of $");
inline const QString OverStockLimit = QStringLiteral("The discount exceeds stock  limit of $");
inline const QString EnterQuantity = QStringLiteral("Cannot accept. Please enter a quantity.");
inline const QString NoUnitPrice = QStringLiteral("Cannot accept. Stock item does not have a unit price!");
inline const QString PayOutOnly = QStringLiteral("The pay out must be the only entry on the docket!");
inline const QString DocketDiscountNoChange =
    QStringLiteral("This is a docket discount. You must void it and reenter to change.");
inline const QString PackageNoChange = QStringLiteral("You may not change an item that is part of a package!");
inline const QString VoidUnaccepted = QStringLiteral("Cannot void an unaccepted sale. Clear it instead");
inline const QString NoItemsToVoid = QStringLiteral("No items to void.");
inline const QString& CannotVoidReviewed = CommandText::CannotVoidReviewed;
inline const QString& AcceptOrCancelToVoid = CommandText::AcceptOrCancelToVoid;
inline const QString NoEntriesToVoid = QStringLiteral("No entries to void.");
inline const QString VoidThePackage =
    QStringLiteral("This item is part of a package. You must void the package, not the item.");
inline const QString StockNotUpdated = QStringLiteral("Stock not updated.  Try again.");
} // namespace LineCommandText

// The message refusing a discount of (itemPrice − typedPrice), or nullopt
// when it passes.
std::optional<QString> discountRefusal(double discount, double cashierLimit, double itemLimit);

enum class VoidOutcome {
    Voided,
    Refused,   // a message said why; nothing changed
    Failed,    // the posting failed; the total due was recomputed
};

class LineCommands {
public:
    explicit LineCommands(CounterSession& session);

    // "Accept item F4": the review and discount checks, then UpDateEntry.
    bool SaveBtnClick();
    // "Change item F7": the line goes into the entry panel for change.
    bool ChangeSale(const DocketLine& line);
    // "Void item F6" on the selected line.
    VoidOutcome voidItem(const std::optional<DocketLine>& line);
    // Voids the line, or the package with its component lines.
    // keepEmptyDocket: a docket the void empties stays open under its
    // number ("Void docket"); otherwise its header goes and the next docket
    // starts.
    VoidOutcome ReverseSale(const DocketLine& line, bool keepEmptyDocket = false);

private:
    // The components of a voided package give back what they took
    // (PACKITEMS, signed as their stock moved).
    void ReversePackageItems(const std::vector<DocketLine>& components, bool keepEmptyDocket);
    SaleEntry& entry();

    CounterSession& s_;
};

} // namespace brindle::pos
