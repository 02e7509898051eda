#pragma once
// The order line screen (TSuppOrderDetailForm) without its widgets: the
// boxes as texts, the look-up of the typed code, the live totals and the
// save.  purchasing/forms shows it; tests drive it directly.
//
//   OrderLineEntry entry(ctx, LineStatus::Add);     // or Edit with the line
//   entry.FormActivate();
//   entry.codeChanged("APPLE");     // description, prices, stock level
//   entry.orderedChanged("10");     // total, "Save F2" enabled
//   entry.providedChanged("4");
//   if (entry.save() == OrderLineEntry::Saved) ...  // line, order value, item
//
// The look-up matches the code as typed (letter case counts) against the
// item code, then the bar code, then the supplier's code; the item it finds
// is the item the save changes (by its key, on a fresh read), and an
// unknown code makes a new item.  Numbers are checked before anything is
// written; a save that cannot be completed is reported and leaves nothing
// behind (OrderPosting).  Messages and beeps go through platform::dialogs().
#include "purchasing/OrderPosting.h"
#include "stock/StockRecords.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::purchasing {

struct OrderContext;

enum class LineStatus { Add, Edit };   // sStatus "ADD" / "ED"

namespace LineEntryText {
inline const QString NotForSupplier = QStringLiteral("This item is not for the selected supplier.");
// An item without a supplier (made before any supplier was): how to give it one.
inline const QString NoSupplierYet = NotForSupplier
    + QStringLiteral("  It has no supplier yet: edit the item in the stock hub, choose this supplier with the "
                     "\"...\" beside its supplier and save, then add the line again.");
inline const QString Discontinued = QStringLiteral("This item has been discontinued!");
inline const QString NewItem = QStringLiteral("New stock item.");
inline const QString StockLevel = QStringLiteral("Current stock level: ");
inline const QString BothNumbers = QStringLiteral("Please enter both the number ordered and unit cost.");
inline const QString NoTotal = QStringLiteral("Please enter a buy price or number on order.");
inline const QString SaveFailed = QStringLiteral("Save did not succeed.  Try again.");
inline const QString ProvidedNotANumber = QStringLiteral("The number provided is not a number.");
inline const QString RetailNotANumber = QStringLiteral("The retail price is not a number.");
inline const QString RetailInclGst = QStringLiteral("Unit retail price (incl G.S.T.):");
inline const QString RetailExclGst = QStringLiteral("Unit retail price (excl G.S.T.):");
inline const QString RetailNew = QStringLiteral("Retail price per unit : ");
inline const QString PromptCaption = QStringLiteral("Ordering detail items of:  ");
inline const QString PromptFailed = QStringLiteral("Update failed. Try again");
// An edited line whose stored code (%1) names no item now: is the item the
// look-up found (%2, %3) the one it was saved against?
inline const QString FormerItemFound = QStringLiteral(
    "No item answers %1, the code this line was saved with.  Is %2 (%3) the item it was saved against, its code "
    "changed since?\n\nYes: the line's number on order stays on %2.\nNo: that item is gone, and %2 takes the "
    "line's number on order.");
// The same when the typed code makes a new item (%2).
inline const QString FormerItemDeleted = QStringLiteral(
    "No item answers %1, the code this line was saved with.  Was that item deleted?\n\nYes: the new item %2 takes "
    "the line's number on order.\nNo: nothing is saved; correct the line's code to that item's own code.");
// The same when the stored code names several items, the one found among them.
inline const QString FormerItemOfSeveral = QStringLiteral(
    "The code %1 this line was saved with names more than one item.  Is %2 (%3) the item it was saved against?"
    "\n\nYes: the line's number on order stays on %2.\nNo: nothing is saved; correct the line's code to its "
    "own item's code.");
} // namespace LineEntryText

// What the detail-item prompt (TItemsPromptForm) hands back.
struct DetailItemChoice {
    double dNoItems = 0;        // the quantity chosen; 0 when closed without choosing
    double dSalesValue = 0;     // price × quantity of the piece
    QString sItemDesc;          // its description
};
// Opens the prompt with sMatCode, sAction "ORDER" and sDesc.
using DetailItemPrompt = std::function<DetailItemChoice(const QString& sMatCode, const QString& sDesc)>;

// The detail-item prompt TItemsPromptForm without its widgets: the
// per-piece detail rows (StkItems.dbf, EDITION "CLSH") of an item, of
// which "Order item" takes a quantity.  The row is written in one locked
// step on a fresh read (ITEMSTKD less the quantity), so another lane's
// change of the same piece is kept; a failed write is reported ("Update
// failed. Try again") and nothing is chosen.
class ItemsPrompt {
public:
    ItemsPrompt(QString dataFolder, int iCoyCode, QString sMatCode, QString sDesc, const QDate& today);

    QString caption() const;      // "Ordering detail items of:  " + code + " " + description
    // Results cleared, the quantity "1", the detail rows read.
    void FormActivate();
    bool orderEnabled() const { return !details.empty(); }
    // "Order item" on a row: true when written; the prompt then closes.
    bool orderItem(int row);

    QString quantity = QStringLiteral("1");   // "Quantity :"
    std::vector<stock::SubRow> details;
    DetailItemChoice result;

private:
    QString dataFolder_;
    int coyCode_;
    QString matCode_;
    QString desc_;
    QDate today_;
};

class OrderLineEntry {
public:
    // current: the order screen's current line, for Edit.
    OrderLineEntry(const OrderContext& ctx, LineStatus status, const OrderLine& current = {});
    ~OrderLineEntry();

    void FormActivate();
    // The code box changed: the look-up runs and tells at once what it
    // refuses (the picker's choice, the line being edited).
    void codeChanged(const QString& text);
    // The code box as a person types it: the look-up runs at every change,
    // and what it refuses (an item of another supplier, a discontinued
    // item) is told once, when the code is finished (codeFinished: the box
    // left, Enter, Save F2).  A message at a key press would take the focus
    // back to the code box when it closes.
    void codeTyped(const QString& text);
    void codeFinished();
    void orderedChanged(const QString& text);
    void priceChanged(const QString& text);
    void providedChanged(const QString& text);

    enum Result { Saved, Refused, Failed };
    // "Save F2": Refused when the button is disabled or a box is wrong (told
    // why), Failed when the write did not succeed (told; nothing kept).
    Result save();

    const OrderContext& context() const { return ctx_; }
    LineStatus status() const { return status_; }
    OrderPosting& posting() { return *posting_; }
    const PostingOutcome& lastOutcome() const { return outcome_; }
    // The item the look-up found, as read then.
    const std::optional<stock::StockItem>& foundItem() const { return found_; }

    // The boxes.
    QString code;                 // "Stock Code :"
    QString suppStockCode;        // "Supplier stock Code : " (at most 10 characters)
    QString desc;                 // "Description :"
    QString price = QStringLiteral("0.00");          // "Buy price per unit :"
    QString ordered = QStringLiteral("0");           // "Number Ordered :"
    QString total = QStringLiteral("0.00");          // "Total :"
    QString retail = QStringLiteral("0.00");         // retail price per unit
    QString totalProvided = QStringLiteral("0.00");  // "Total provided :"
    QString provided = QStringLiteral("0");          // "Number Provided :"
    QString currentAmount = QStringLiteral("0");     // "Current amount :"
    QString stockLevel;           // "Current stock level :" label
    QString retailLabel = LineEntryText::RetailNew;
    bool addTax = true;           // "Add tax to buy price"
    bool zeroNegativeVisible = false;
    bool zeroNegative = false;    // "Zero negative stock level and add balance (if any)"
    bool saveEnabled = false;     // "Save F2"

    // Kept from the opening.
    double dOldNoOrd = 0;
    double dOldNoProv = 0;
    double dOldAmt = 0;
    double dNoItems = 0;          // stock on hand of the item found
    bool bEOL = false;            // the item is discontinued

    DetailItemPrompt detailPrompt;

private:
    bool lookUp(const QString& typed);
    // For an edited line whose stored code names no item (or several):
    // what the person says of the item it was saved against; nullopt when
    // the save is to stop (told why).
    std::optional<LineSave::FormerItem> askFormerItem();
    // A refusal of the look-up: a beep and the warning, now or at codeFinished.
    void refuse(const QString& text);
    void showTotal(double ordered, double price);

    const OrderContext& ctx_;
    LineStatus status_;
    OrderLine current_;
    std::unique_ptr<OrderPosting> posting_;
    std::optional<stock::StockItem> found_;
    PostingOutcome outcome_;
    bool typing_ = false;
    // The retail box as the screen last filled it (the item's price, the
    // line's, or the pieces' unit price): a save writes the item's retail
    // price only when the box differs, i.e. the person typed a new one.
    QString retailShown_;
    QStringList untold_;   // refusals kept until the typed code is finished
};

} // namespace brindle::purchasing
