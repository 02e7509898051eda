#pragma once
// Multi-item discount sets of one company, as the set screen and its link
// dialog keep them: the rules without widgets, which the forms bind to.
//
//   DiscountSets sets(dataFolder, 1);
//   SetWrite w = sets.saveSet(std::nullopt, "3", "2.00");     // a new set
//   LinkOutcome l = sets.link(w.bucketCode, "APPLE");          // a member
//   w = sets.saveSet(w.bucketCode, "4", "1.80");               // members' prices follow
//   sets.removeSet(w.bucketCode);
//
// Design.  A set is a row of WZBuckPr.dbf, its members rows of
// WZBuckCode.dbf, and each member's price row of rizavaspl.DBF (AUTOORDER
// 1, PRICE1 the set's unit price, BREAK1 its units, MINSTOCK its
// BUCKETCODE, RRP the item's price) is what the counter reads.  Only the
// company's sets are listed and changed, and price rows are found by
// company and code, so another company's volume breaks for the same code
// are never touched.  A set's units are a whole number of at least 1 and
// its price is above 0.  A member entered by its bar code is stored under
// its item code; a code longer than PRODCODE's 20 characters is refused.
//
// The set tables and the items stay open between changes (the rows other
// lanes write show in them at once).  Every write is a locked step
// (Table::edit on a fresh read; the members' price rows of a changed set a
// batch of neighbouring records at a time, data::RowBatch; new member and
// price rows through Table::postIfAbsent on their keys, so two lanes linking
// one item store it once).  Each change notes what it wrote, and when a
// later step fails it puts every earlier step back in reverse order (an
// edited row gets its stored values again, an added row is deleted, a
// deleted row recalled): a set is never left with its members' prices half
// changed, nor a price row without its member row.  A change that is
// complete is flushed to the disk (the tables it wrote, together); when the
// disk refuses that flush the change is put back like a failed step and
// reported with its message.
//
// Failures: refusals come back with their beeps and message, nothing
// written; failed writes come back with the screen's message and the cause,
// everything written for the change put back.
#include "stock/ComponentLists.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::data {
class KeptTables;
}

namespace brindle::stock {

namespace SetText {
inline const QString SaveFailed =
    QStringLiteral("Could not save this pricing set.  Is someone else accessing this record?");
inline const QString PricesFailed =
    QStringLiteral("Could not update item discount prices.  Make sure no one else is using stock management.");
inline const QString RemoveQuestion = QStringLiteral("Confirm you wish to clear these price settings?");
inline const QString RemoveFailed = QStringLiteral("Could not clear these price settings.");
inline const QString NoUnitsEmpty = QStringLiteral("Please enter a unit number the discount applies!");
inline const QString NoUnitsZero = QStringLiteral("Please enter a unit number the discount applies to.!");
inline const QString UnitsWhole = QStringLiteral("The number of units must be a whole number of at least 1.");
inline const QString NoPrice = QStringLiteral("Please enter a discounted unit price!");
inline const QString NoMembers = QStringLiteral("No linked items to delete!");
inline const QString MemberPriceFailed = QStringLiteral("Could not delete the linked stock item!");
inline const QString MemberFailed = QStringLiteral("Could not delete the selected item link!");
inline const QString LinkCaption = QStringLiteral("Creating new discount links.");
inline const QString NotFound = QStringLiteral("Could not find that stock item.");
inline const QString HasBreaks =
    QStringLiteral("This item has volume discounts set up. It cannot be used for multi-item discounts.");
inline const QString AlreadyAssigned =
    QStringLiteral("This stock item has already been assigned to a multi-item discount.");
inline const QString HasDetails = QStringLiteral(
    "The item has details assigned.  You cannot include it in a multi-item discount.  Clear the details first.");
inline const QString PriceRowFailed = QStringLiteral("Could not create multi-item discount price setting.");
inline const QString LinkFailed = QStringLiteral("Could not create item link.");
inline const QString NoSet = QStringLiteral("The discount set is no longer there.");
} // namespace SetText

inline constexpr int kPriceCodeWidth = 20;   // rizavaspl.DBF PRODCODE

struct DiscountSetRow {
    uint32_t recNo = 0;
    int bucketCode = 0;
    double quantity = 0;
    double price = 0;
};

struct SetMemberRow {
    uint32_t recNo = 0;
    QString matCode;
    QString description;   // the company's item of that code; empty when none
};

struct SetWrite {
    std::optional<Refusal> refusal;
    bool failed = false;
    QString message;
    int bucketCode = 0;   // the set saved
    bool ok() const { return !refusal && !failed; }
};

// What the link dialog's code box resolves to.
struct LinkCheck {
    std::optional<StockItem> item;
    QString status;           // the status line
    int beeps = 0;
    bool saveEnabled = false;
};

class DiscountSets {
public:
    DiscountSets(QString dataFolder, int coyCode);
    ~DiscountSets();
    DiscountSets(const DiscountSets&) = delete;
    DiscountSets& operator=(const DiscountSets&) = delete;

    // The company's sets in BUCKETCODE order, and a set's members.
    std::vector<DiscountSetRow> sets() const;
    std::vector<SetMemberRow> members(int bucketCode) const;

    // The units and price boxes as a set needs them (also the checks made
    // before the link dialog opens).
    std::optional<Refusal> checkValues(const QString& units, const QString& price) const;

    // Adds a set (bucketCode empty) or changes one with its members' price
    // rows.
    SetWrite saveSet(std::optional<int> bucketCode, const QString& units, const QString& price);
    // Removes a set: its members' price rows, its member rows, the set.
    // Empty when done (or gone already), else the failure's message.
    std::optional<QString> removeSet(int bucketCode);

    // The link dialog.
    LinkCheck checkLink(const QString& text) const;
    SetWrite link(int bucketCode, const QString& text);
    // "Remove item": the member's price row and its member row.
    std::optional<Refusal> removeMember(int bucketCode, const SetMemberRow& member);

    // Called before each row is written with the table's name; a test may
    // throw from it to fail the write there.
    void setBeforeWrite(std::function<void(const QString& table)> hook) { beforeWrite_ = std::move(hook); }
    // Called before a complete change is flushed; a test may throw from it
    // to fail the flush.
    void setBeforeFlush(std::function<void()> hook) { beforeFlush_ = std::move(hook); }

private:
    std::optional<StockItem> findItem(const QString& text) const;
    std::vector<SetMemberRow> memberRows(int bucketCode) const;   // without descriptions

    QString dataFolder_;
    int coyCode_;
    // The set tables and the items, kept open between changes as the
    // screen keeps its tables.
    std::unique_ptr<data::KeptTables> tables_;
    std::unique_ptr<StockRecords> records_;
    std::function<void(const QString&)> beforeWrite_;
    std::function<void()> beforeFlush_;
};

} // namespace brindle::stock
