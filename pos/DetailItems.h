#pragma once
// Detail items at the counter: in multi-item detail mode (lane setting
// CLOTHING) an item may carry detail rows, the individual pieces, sizes or
// styles with their own code, price and stock (StkItems.dbf rows with
// EDITION "CLSH").  The detail dialog TDetailsPromptForm lists the item's
// pieces; the cashier picks one and the dialog marks it sold, or back in
// stock, and hands the quantity, value and description back to the
// counter.  These are its rules without widgets; pos/forms/DetailsPromptForm.h
// shows them.
//
//   DetailsPrompt d(lookup, dataFolder);
//   d.iCoyCode = 1; d.sMatCode = "SHIRT"; d.sAction = "SALE"; d.sDesc = "Shirt";
//   d.FormActivate();
//   d.edbarcodeChange("SHIRT-S-1");   // selects the piece with that code
//   d.BitBtn7Click();                 // sells it: dNoSold, dSalesValue, sItemDesc
//
// Selling or returning a piece is one locked step on its row: the row is
// locked and read again, checked to be the same piece, changed and posted.
// A piece already sold (SOLD 1) cannot be sold again: the choice is refused
// under the lock, so two lanes selling the last piece at once make one sale
// and one refusal.  A quantity of 0 or below, or one that is not a number,
// hands no sale back.
#include "pos/ItemLookup.h"
#include "pos/LineRules.h"

#include <QString>

#include <vector>

namespace brindle::pos {

namespace DetailText {
inline const QString Caption = QStringLiteral("Selling detail items of:  ");
inline const QString Sell = QStringLiteral("Sell selected item");
inline const QString ReturnItem = QStringLiteral("Return item");
inline const QString UpdateFailed = QStringLiteral("Update failed. Try again");
inline const QString AlreadySold = QStringLiteral("This piece has been sold already.  Choose another.");
inline const QString QuantityAboveZero = QStringLiteral("The quantity must be more than 0.");
} // namespace DetailText

namespace DetailAction {
inline const QString Sale = QStringLiteral("SALE");
inline const QString Refund = QStringLiteral("REFUND");
inline const QString Return = QStringLiteral("RETURN");
} // namespace DetailAction

// The action the detail dialog opens with before an entry of the road is
// posted: "REFUND" where the road takes a refund's pieces back there
// (entrySteps(), pos/LineRules.h), else "SALE".
QString actionBeforePosting(PostingPath path, bool refund);

class DetailsPrompt {
public:
    DetailsPrompt(const ItemLookup& lookup, QString dataFolder);

    // In.
    int iCoyCode = 0;
    QString sMatCode;
    QString sBarCode;         // tried when no piece stands under sMatCode
    QString sAction;          // DetailAction
    QString sDesc;
    // Out.
    double dNoSold = 0;       // the quantity of the last press
    double dSalesValue = 0;   // the sum of quantity × price over the presses
    QString sItemDesc;        // the description of the piece chosen last

    // The fields as shown.
    QString qtyText = QStringLiteral("1");   // edQty
    QString barcodeText;                      // edbarcode
    bool sellEnabled = false;                 // BitBtn7
    QString sellCaption;
    int selected = -1;                        // the grid's row
    bool closeRequested = false;              // closed with OK ("SALE")

    QString caption() const;
    const std::vector<stock::SubRow>& rows() const { return rows_; }

    // Opening: results cleared, quantity "1", the pieces read.
    void FormActivate();
    // The grid's row (its buttons follow).
    void select(int row);
    // Every change of the bar-code field: the piece whose BARCODE equals
    // the text becomes the selected row.
    void edbarcodeChange(const QString& text);
    // The sell (or return) button on the selected row; true when the piece
    // was sold or returned.
    bool BitBtn7Click();
    // "Return to POS".
    void BitBtn1Click() { closeRequested = true; }

private:
    void UpDateItemsQu();
    void SetButtons();
    bool ChangeStatus(double quantity);

    const ItemLookup& lookup_;
    QString dataFolder_;
    std::vector<stock::SubRow> rows_;
};

} // namespace brindle::pos
