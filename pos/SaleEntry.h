#pragma once
// The entry panel of the counter without widgets: the item code field
// (MatCodeEdit), the quantity (NoUnitsEdit), the unit price (edUnitPrice)
// and the description label, the lookup and price rules run on every
// change of the code, the charge worked out on every change of quantity or
// price, and the accepted entry posted as a docket line with what follows
// it (stock counters, docket totals, refund total, pole display, security
// log).  The session owns one; the sale screen forwards the fields' text
// and redraws from it.
//
//   SaleEntry& e = counter.entry();
//   e.MatCodeEditChange("9400001");   // found, priced; in automatic mode posted
//   e.NoUnitsEditChange("3");
//   e.UpDateEntry();                  // "Accept item F4" in manual mode
//
// Writing a field from code runs its change handler when the text changes
// (setUnitPriceText, setNoUnitsText), as the screen's fields do.
//
// Automatic entry mode and longer codes.  A code that is also the start of
// a longer item code or bar code of the company is not accepted while the
// cashier or the scanner may still be typing: it waits for Enter
// (codeEntered) or for the input to pause kPauseMs; any other code is
// accepted as soon as it is priced.  A discontinued item is never accepted
// by itself: its message shows and the cashier accepts it by hand.
//
// Text in the quantity or price field that is not a number is refused
// with a message and leaves the charge as it was.
//
// Price breaks and multi-item sets are priced by their tables
// (pos/SetPricing.h): a break item waits in manual mode for "Accept".  After
// every posting (an entry added or joined, a change, a discount, a void)
// the docket's lines are priced again together by one rule
// (pos/DocketPricing.h): sets and breaks over the units the docket nets,
// refunds at what their units were charged, docket discounts on the goods
// left.  A package is confirmed
// after its own line is posted (pos/PackageSale.h; the option buttons of
// pos/OptionButtons.h on a lane that sells packages with options), and a
// package that is declined is taken back.  In detail mode an item's pieces
// are chosen before it is priced, and handed back after a void or refund
// (pos/DetailItems.h).
//
// A negative quantity outside refund mode makes a line of a negative amount
// with its own negative GST.  It gives money back as a refund does, so it
// is accepted only by hand, after the refund key's access check, and writes
// the same security-log rows ("Approving item refund." and "Refund").
#include "pos/EntryChecks.h"
#include "pos/ItemLookup.h"
#include "pos/LinePosting.h"
#include "pos/PackageSale.h"
#include "pos/PriceRules.h"
#include "pos/SetPricing.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace brindle::platform {
class Timer;
}

namespace brindle::pos {

class CounterSession;
class DetailsPrompt;

namespace EntryText {
inline const QString NotFound = QStringLiteral("Stock item not found!");
inline const QString Discontinued = QStringLiteral("This item has been discontinued!");
inline const QString ChangeKind =
    QStringLiteral("A package and an item of another kind cannot be changed into each other.  "
                   "Void the line and enter the new item instead.");
inline const QString LaybyPayment = QStringLiteral("Lay by payment");
inline const QString ComboNoChange =
    QStringLiteral("This item is part of a combo deal. It cannot be changed. Void it instead.");
inline const QString TryAgain = QStringLiteral("Transaction not completed.  Try again?");
inline const QString PromptCaption = QStringLiteral("Please note.......");
inline const QString QuantityNotNumber = QStringLiteral("The quantity must be a number.");
inline const QString PriceNotNumber = QStringLiteral("The unit price must be a number.");
inline const QString TotalDue = QStringLiteral("Total due: $");
inline const QString CodeCaption = QStringLiteral("Item Code/PLU :");
inline const QString QuantityCaption = QStringLiteral("Qty. :");
inline const QString LaybyAmount = QStringLiteral("Lay by payment :");
inline const QString CashOutAmount = QStringLiteral("Cash out amount :");
inline const QString ExpenseAmount = QStringLiteral("Expense amount :");
} // namespace EntryText

// The entry panel's captions and fields as they should be drawn: set for
// items (SetToSales) or for an amount (SetToCashOut: a cash-out, a pay-out
// or a lay-by payment).
struct EntryPanel {
    QString codeCaption = EntryText::CodeCaption;
    QString amountCaption;
    QString quantityCaption = EntryText::QuantityCaption;
    bool codeEnabled = true;
    bool amountVisible = false;
    bool amountFocused = false;       // the amount field has the focus, its text selected
    bool quantityVisible = true;
    bool unitPriceVisible = true;     // the unit price field and its caption
    bool stockListEnabled = true;     // "Stock list  F12"
    bool stockLinePanelEnabled = true;
};

class SaleEntry {
public:
    // How long the input must pause before a code that starts a longer
    // code is accepted in automatic mode.  Scanners send a code within a
    // few milliseconds a character; half a second is well past that and
    // short for a cashier who typed a whole code.
    static constexpr int kPauseMs = 500;

    explicit SaleEntry(CounterSession& session);
    ~SaleEntry();

    // The fields as shown.
    QString matCodeText;
    QString codeDescLabel;
    bool labelRed = false;
    QString unitPriceText = QStringLiteral("00.00");
    QString noUnitsText = QStringLiteral("1");
    QString cashEditText = QStringLiteral("0");   // CashEdit: a cash-out or pay-out amount

    // Entry state of the sale screen.
    bool bValidCode = false;
    bool bIsStock = false;
    bool bPrompt = false;
    bool bIsCombo = false;
    bool bHasDetails = false;
    bool bAdding = false;
    bool bOverRide = false;      // manual entry mode
    bool bEditing = false;
    bool bDeleting = false;
    bool bCashOut = false;
    bool bPayment = false;
    bool bIsLayby = false;
    bool bPriceBreaks = false;
    BreakPrices breaks;          // Price1..3, iBreak1..3 of a price-break item
    double dJCRRP = 0;           // the break unit price in force
    bool bBucketPrice = false;
    double dBucketPrice = 0;
    int iBucketUnits = 0;
    int iBucketId = 0;
    double dDisc = 0;
    double dSpecAmt = 0;
    double dNormUnit = 0;
    double dStkDiscLimit = 0;
    double dCharge = 0;
    double dItemDisc = 0;
    bool bPerDisc = false;
    bool bDollDisc = false;
    double dGSTAmt = 0;
    double dFullSale = 0;        // the docket's discounted entries at normal price
    double dActTot = 0;          // … and at the price charged
    QString sGrp;
    QString sItemsDesc;
    QString sPayOutReason;       // the reason typed for a pay-out
    double dCashOut = 0;         // the cash-out amount posted
    double dPayment = 0;         // the pay-out amount posted
    std::optional<StockItem> item;   // the looked-up item (MatCodeQu)
    std::optional<DocketLine> selectedLine;  // the grid's current line

    EntryPanel panel;

    // Handlers.
    void MatCodeEditChange(const QString& text);
    void edUnitPriceChange(const QString& text);
    void NoUnitsEditChange(const QString& text);
    // Enter in the code field: a waiting code is accepted.
    void codeEntered();
    // Writes the field, running its handler when the text changes.
    void setUnitPriceText(const QString& text);
    void setNoUnitsText(const QString& text);

    // "Accept item F4": posts the entry; true when it was.
    bool UpDateEntry();
    // A cash-out of the amount entered and posted as a "CASH OUT" line;
    // true when it was.  Refused (nothing changed) where the docket's state
    // takes no cash-out.
    bool enterCashOut(double amount);
    // Voids the selected line; true when it was.  keepEmptyDocket: the
    // docket it empties stays open under its number ("Void docket").
    bool voidSelectedLine(bool keepEmptyDocket = false);
    // Posts the entry in the mode the flags give; the result of the line
    // step and of what follows.  An item's entry (added, joined, changed,
    // "Item disc") is first decided on the docket as it would be after it,
    // priced by the one rule: a line whose discount the entry raises above
    // the cashier's limit (else its item's) is refused, two beeps and the
    // limit's message, nothing written (discountRefusalAfter).
    bool PostEntries(bool bSale);
    // The limit's message when the entry r would leave a line discounted
    // beyond the limit, else nullopt.  A line's discount is what the docket
    // would charge it with no discount of its own and no typed price, less
    // what it charges: what the customer really saves on it (a price break
    // or a set price is the item's price, not a discount; an exemption is
    // none).  Only a discount the entry raises is checked; with neither a
    // cashier's nor the item's limit nothing is priced.
    std::optional<QString> discountRefusalAfter(const PostingRequest& r);
    // The last posting was refused by the discount limit.
    bool refusedOverLimit() const { return overLimit_; }
    // Empties the entry fields.
    void InitFields();
    // The docket's entry state ends (a new docket starts): no line open for
    // change, no pay-out, cash-out or lay-by entry, no line discount.
    void endDocketEntry();
    // "Clear fields F5" on the entry: editing ends, refund mode and tax
    // exemption go off, the entry's flags clear and the fields empty.
    void CancelSale();
    // The entry panel for the entry in progress: an amount for a cash-out,
    // a pay-out or a lay-by payment (SetToCashOut), else items (SetToSales).
    void ChangeFields();
    void SetToCashOut();
    void SetToSales();
    // The lane's default entry mode (manual when AUTODEF is 0).
    void returnToDefaultMode();
    // True while a code waits for Enter or a pause.
    bool waitingForCodeEnd() const { return waitForEnd_; }
    // How many postings this entry has made (the screen redraws its grid
    // when it moves).
    int postings() const { return postings_; }
    // The charge's savings not yet counted (counted once the line posts).
    double pendingFullSale() const { return pendingFullSale_; }

    ItemLookup& lookup() { return lookup_; }
    LinePosting& posting() { return posting_; }
    PackageSale& packages() { return packages_; }

    // Price breaks and multi-item sets (pos/SetPricing.h has the rules).
    // GetJCUnitRate: the break unit price for the quantity, written to the
    // unit price field.
    void GetJCUnitRate();
    // The charge of a price-break entry.
    void CalcRizAvasCharge();
    // The set's units the docket nets: sold less returned (lineStockUnits)
    // over the lines whose item's price-table row has the set number
    // iBucketId.
    double FindBucketItems();
    // The charge of a set entry of newUnits among totalUnits of its set.
    void CalcBucketCharge(double totalUnits, double newUnits, const QString& code, double unitPrice);
    // The set values of the item with that code, from its price-table row;
    // its code when it is a set member, else empty (the set number stays).
    QString FindBucketStatus(const QString& code);
    // RRP of the code's price-table row, 0 without one.
    double GetRRPfromBucket(const QString& code);
    // Every line of the docket priced again by the one rule after a
    // posting (LinePosting::settleDocket); the due amount and the refund
    // total follow.  A table failure is shown and the due amount refreshed.
    // standing: the docket's lines as they now stand, when held (else read);
    // header: with them, the header's totals as the posting left them.
    void settleDocket(const std::vector<DocketLine>* standing = nullptr, const HeaderTotals* header = nullptr);
    // What the pricing of the docket reads besides its lines (the session's
    // GST, exemption and store-wide sale, today).
    SettleContext settleContext() const;
    // The lines as the one rule prices them (pos/DocketPricing.h): each
    // line with its NETPRICE and GSTAMT as priced, nothing written.  For a
    // command decided on the docket as it would be after it.
    std::vector<DocketLine> pricedAsTheyWouldBe(std::vector<DocketLine> lines) const;
    // ChargeChange: after the charge changed, its GST; in automatic mode,
    // not editing, a positive charge accepts the entry.
    void ChargeChange();
    // The detail-items dialog for the code, shown; its results.  otherCode:
    // tried when no piece stands under the code.
    DetailsPrompt showDetails(const QString& code, const QString& desc, const QString& action,
                              const QString& otherCode = {});

private:
    void notFound();
    void CalcCharge();
    void DisplayCalcFields();
    void CalcPrice();
    // The charge by the kind of item: breaks, plain, or a set.
    void dispatchCharge();
    // A row of the price table read as the lookup reads it: a set row of
    // no set size is no set.
    void setPriceTableValues(const std::optional<PriceTableRow>& row);
    void acceptNow();
    void GetPrompt();
    // docket: the lines read before the posting, when read whole; they are
    // taken (moved from) for the lines as they stand after it.
    void afterPosting(const PostingRequest& request, const PostingResult& result,
                      std::vector<DocketLine>* docket = nullptr);
    PostingRequest request(PostingMode mode) const;
    // A line of a negative quantity posted outside refund mode.
    bool givesMoneyBack(const PostingRequest& r) const;
    EntryCheckInput checkInput(const std::vector<DocketLine>* docket) const;
    void changed();

    // The line changed into the item would change its kind (a package
    // into a plain item, or back).
    bool changesKind(const DocketLine& line, const StockItem& now);
    // Takes back the last keyed posting (a package declined, or its
    // components not re-scaled).
    void takeBackLastPosting();
    // The set number of a code's price-table row (0: none).  The numbers of
    // the docket's items are read once an entry (its charge and its posting
    // walk the lines several times): each look-up and each void starts
    // afresh from the row of the item it read.
    int setNumberOf(const QString& code);
    void freshSetNumbers(const QString& code, const std::optional<PriceTableRow>& row);
    // The set numbers of the lines' items not read yet for the entry, their
    // price-table rows read together in one step.
    void readSetNumbers(const std::vector<DocketLine>& lines);
    // The code's price-table row read again: the entry's when it is its item.
    void noteEntryRow(const QString& code, const std::optional<PriceTableRow>& row);
    // The detail-items dialog of a sale; false when no piece was chosen.
    bool chooseDetails(const QString& code, const QString& desc);
    // The detail-items dialog handing pieces back after a void or refund.
    void returnDetails(const QString& code, const QString& desc);

    CounterSession& s_;
    ItemLookup lookup_;
    LinePosting posting_;
    PackageSale packages_;
    std::map<QString, int> setNumbers_;   // setNumberOf's, for the entry on setNumbersSlip_
    // The entry's item, group and price-table row as its look-up read them
    // (the item found under its own code), its row as last read again; the
    // posting prices its lines from them (DocketItemFacts::entered).
    std::optional<ItemFacts> entryFacts_;
    double setNumbersSlip_ = -1;
    PostingRequest lastRequest_;   // the last keyed posting, for a take-back
    PostingResult lastResult_;
    PriceDecision price_;
    std::optional<double> detailsUnitPrice_;
    bool waitForEnd_ = false;
    bool inLookup_ = false;
    int postings_ = 0;
    bool checkRefused_ = false;   // the entry check refused the last posting
    bool overLimit_ = false;      // … for a discount beyond the limit
    bool keepEmptyDocket_ = false;
    double pendingFullSale_ = 0;
    double pendingActTot_ = 0;
    std::unique_ptr<platform::Timer> pause_;
};

} // namespace brindle::pos
