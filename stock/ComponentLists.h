#pragma once
// The components of a package or a combo deal, as the two component screens
// keep them: the rules without widgets, which the forms bind to.
//
//   ComponentList list(dataFolder, 1, "HAMPER", ComponentScreen::Package);
//   ComponentEntry e{"APPLE", "Apple box", "3", "6.00", "15.00"};
//   ComponentLookup found = list.resolve(e.code);      // proposals for adding
//   SaveOutcome s = list.save(e, std::nullopt);         // adds; HAMPER's prices rise by 15.00 and 6.00
//   s = list.save(e2, list.rows().front());             // edits with the running sums kept
//   list.remove(list.rows().front());
//
// Design.  The package screen and the combo screen differ only in the points
// of componentScreenTraits(), a table read by both.  A package's own retail
// and trade prices (MATPRICE, MATCOST) are running sums: each save or delete
// moves them by the change of the component's amounts (entered + (stored -
// shown when editing began), so a part below the shown cents is kept), and
// they are never worked out again from the rows.  A combo marks each of its
// component items with SUBGROUP "COMBO".
//
// Every write is a locked step on a fresh read of its row (Table::edit, the
// item's StockRecords::updateItem): the component row first, then the
// package's prices or the combo marker.  When the second step fails, the
// first is put back (a new row deleted, an edited row given its stored
// values again, a deleted row recalled), so a lane never sells a package
// whose prices disagree with its components.  A component entered by its
// bar code is stored under the item's code, which is what the counter looks
// the components up by; a code longer than ITEMCODE's 20 characters is
// refused rather than cut.
//
// Failures: refusals come back as a Refusal (beeps and the message to show,
// nothing written); a write that fails comes back as SaveOutcome::failed
// with the message, everything written for it put back.
#include "stock/StockRecords.h"

#include <QString>

#include <optional>
#include <vector>

namespace brindle::stock {

enum class ComponentScreen { Package, Combo };

// The points where the combo screen differs from the package screen.
struct ComponentScreenTraits {
    SubRowKind kind;
    QString groupBox;            // "  Package component  "
    QString addButton;           // "Add to package"
    QString tradeLabel;          // "Trade price:" / "Combo price:"
    QString placementSection;    // window placement section
    bool cancelWhileBrowsing;    // "Cancel " enabled while browsing
    bool unitsPropose;           // a units change recomputes the proposals
    bool refusesPackages;        // refuses an item whose SUBGROUP is "PACKAGE"
    bool acceptsComboSilently;   // an item already "COMBO": accepted, nothing proposed
    int refusalBeeps;            // beeps before a refusal
    QString selfRefusal;         // the parent given as its own component
};
const ComponentScreenTraits& componentScreenTraits(ComponentScreen screen);

namespace ComponentText {
inline const QString SelfPackage = QStringLiteral("You cannot include the package as a component.");
inline const QString SelfCombo = QStringLiteral("You cannot include the combo item as a component.");
inline const QString AlreadyPackage =
    QStringLiteral("This item is already part of a package or options selection.");
inline const QString NoUnits = QStringLiteral("Please make sure there is at least one unit for this item.");
inline const QString NoRetail = QStringLiteral("Please enter at least a zero for the sale price.");
inline const QString NoComboPrice = QStringLiteral("Please enter a combo (special) price.");
inline const QString ZeroComboPrice = QStringLiteral("Please enter a nonzero value into the Combo price field.");
inline const QString SaveFailed = QStringLiteral("Something went wrong.  The item was not saved. Try again.");
inline const QString NoComponents =
    QStringLiteral("No items for this package.  Click 'Add to package' to create some.");
inline const QString CodeTooLong = QStringLiteral("The code is longer than 20 characters.");
inline const QString NotANumber = QStringLiteral("'%1' is not a valid number.");
inline const QString DeleteQuestion = QStringLiteral("Delete %1 from the list?");
inline const QString DeleteFailed = QStringLiteral("Something went wrong.  The item was not deleted. Try again.");
} // namespace ComponentText

inline constexpr int kComponentCodeWidth = 20;   // StkItems.dbf ITEMCODE

struct Refusal {
    int beeps = 0;
    QString message;
};

// The boxes of the screen, as typed.
struct ComponentEntry {
    QString code;
    QString description;
    QString units = QStringLiteral("1");
    QString trade = QStringLiteral("0.00");    // trade price / combo price per unit
    QString retail = QStringLiteral("0.00");
};

// What the code box resolves to.
struct ComponentLookup {
    std::optional<StockItem> item;   // found (and accepted)
    std::optional<Refusal> refusal;  // found but refused, or a code too long
    bool propose = false;            // description and amounts to propose when adding
    bool found() const { return item.has_value(); }
};

struct SaveOutcome {
    std::optional<Refusal> refusal;  // refused before writing
    bool failed = false;             // a write failed; nothing stays written
    QString message;                 // the failure message (with the cause)
    uint32_t recNo = 0;              // the component row saved
    bool ok() const { return !refusal && !failed; }
};

// Amounts proposed for a number of units of an item: "0.00" texts.
struct ComponentProposal {
    QString retail;
    QString trade;
};
ComponentProposal proposeAmounts(double units, double matPrice, double matCost);

// A box's number: empty or unreadable text gives nullopt.
std::optional<double> componentNumber(const QString& text);

class ComponentList {
public:
    ComponentList(QString dataFolder, int coyCode, QString parentCode, ComponentScreen screen);

    const ComponentScreenTraits& traits() const { return componentScreenTraits(screen_); }
    // The parent's component rows, read again, in file order.
    std::vector<SubRow> rows() const;
    bool hasComponents() const { return !rows().empty(); }

    // The code box: the item by its code, else by its bar code, with the
    // screen's refusals.  Not found: neither item nor refusal.
    ComponentLookup resolve(const QString& text) const;

    // Saves the entry: a new row when editing is empty, else that row,
    // whose amounts shown when editing began are its stored ones rounded to
    // cents (the screen's "0.00") unless given in shown.
    SaveOutcome save(const ComponentEntry& entry, const std::optional<SubRow>& editing,
                     const std::optional<ComponentEntry>& shown = std::nullopt);

    // Deletes a component row with the package's prices or the combo marker
    // that go with it; when it was the last, the parent loses its SUBGROUP.
    // Empty when done, else the message of the failure (nothing changed).
    std::optional<QString> remove(const SubRow& row);

private:
    QString dataFolder_;
    int coyCode_;
    QString parentCode_;
    ComponentScreen screen_;
};

} // namespace brindle::stock
