#pragma once
// Deleting the stock hub's current item ("Delete F6" and the F6 key), with
// the checks that keep an item that something still depends on.
//
//   switch (DeleteItem(hub)) { case DeleteResult::Deleted: ... }
//
// In order: nothing happens on an empty list; a package is refused; the
// user confirms; an item with detail rows is refused; an item named as a
// package or combo component or as an option of another item of the
// company is refused, naming that item; an item on any docket line of the
// company (SalesDet.dbf) is refused.  The row's own marks and the docket
// lines are asked in one locked step on the item's row read again (a row
// another lane changed meanwhile is checked as it is now, and no lane sells
// the item between the question and the delete); the row is deleted in
// that step and flushed to the disk.  Then, when the hub was opened from
// the main menu or a button set-up screen (bFrmCashReg), the company's
// sale-button rows of the item (HospBtnLnk.dbf) are deleted and flushed;
// the list is refreshed and stands on its first row.
//
// Every refusal beeps and says why (through platform::dialogs()) and
// changes no table.  A failed write is reported; the item and its buttons
// stay when its own row could not be deleted.  The item's sub-rows, price-table row, long
// description and picture stay as they are.
#include <QString>

#include <optional>

namespace brindle::stock {

class StockHub;
class StockRecords;
struct StockItem;

namespace DeleteText {
inline const QString Package = QStringLiteral("You cannot delete a package.  Remove its components first.");
inline const QString Confirm = QStringLiteral("Confirm you want to delete this entry?");
inline const QString HasDetails = QStringLiteral("Cannot delete.  This item has details.  Delete them first.");
QString inUse(const QString& matCode);
// The item names a component or option of another item.
QString partOf(const QString& matCode, const QString& parentCode, const QString& kindText);
QString notDeleted(const QString& matCode, const QString& why);
// The item's row was deleted but its sale-button rows stay.
QString buttonsLeft(const QString& matCode, const QString& why);
} // namespace DeleteText

enum class DeleteResult { Deleted, NoItem, IsPackage, NotConfirmed, HasDetails, PartOfAnother, InUse, Failed };

// The button and the key: the checks, the confirmation and the delete.
DeleteResult DeleteItem(StockHub& hub);

// Whether a docket line of the company names the code exactly (false
// without SalesDet.dbf).
bool codeInUse(const QString& dataFolder, int coyCode, const QString& matCode);

// The refusal of the sub-row check: the message naming the item that holds
// the code as a component or option, or nullopt.  A package component may
// name the item by its bar code.
std::optional<QString> namedByAnotherItem(const StockRecords& records, const StockItem& item);

} // namespace brindle::stock
