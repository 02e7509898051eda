#pragma once
// The touch buttons of the sale screen without widgets: the stock-line
// buttons (StkLinePanel), the item-button panel of one stock line (Panel1)
// with its quantity field edQty, and the weigh panel (Panel3) that a
// weighed item opens.  The sale screen draws the buttons this object lists
// and forwards their presses; tests press them here.
//
//   TouchButtons touch(counter, scale);
//   touch.DisplayCaptions();                 // the stock-line buttons
//   touch.DisplayItemButtons(lineBtnId);     // a stock line pressed
//   touch.StockItemsClicked(itemBtnId);      // sells the item (ButtonSale.h)
//
// The buttons come from the touch-button tables (pos/TouchButtonTables.h)
// in the order the tables hold them.  A stock-line button shows only when
// its stock line has item buttons.  Item buttons are text buttons, or
// picture buttons when the lane allows pictures and the line has them; a
// button's own colour text (pos/ColourCodec.h) gives its face, a text that
// is no colour leaves the default colours.  An item at or below its warning
// level gets a red edge; with "Remove POS button if item discontinued" an
// inactive item's button is left out.  Picture paths are Windows paths as
// the set-up stored them, in lower case; they are found through the lane's
// path mapping, whatever the letter case on disk.
//
// The weigh panel asks the scale (pos/CheckoutScale.h) for a weight and,
// for every model but the AP-1, posts the weight as the line's quantity as
// soon as it has an amount; the AP-1's reading waits for "Accept".  A scale
// that does not answer, a weight below zero or one not yet steady is
// refused with a message and the panel stays open for another try.
//
// A "MISC" button sold without a price by a manager (level 1 or 2) opens
// the line price dialog; the price, quantity and text entered there are
// posted as the line, and the unpriced line is taken off the docket.
#include "pos/ButtonSale.h"
#include "pos/LineDialogs.h"
#include "pos/TouchButtonTables.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::pos {

class CheckoutScale;
class CounterSession;
struct ScaleResult;

namespace TouchText {
inline const QString NoItemsOnLine = QStringLiteral("No stock items attached to this line.");
inline const QString EnterQuantity = QStringLiteral("Please enter a quantity amount.");
inline const QString QuantityAboveZero = QStringLiteral("The quantity must be greater than zero.");
} // namespace TouchText

// Button colours.
inline const QColor kButtonSkyBlue(166, 202, 240);
inline const QColor kButtonMoneyGreen(192, 220, 192);
inline const QColor kButtonBlue(0, 0, 255);
inline const QColor kButtonGreen(0, 128, 0);
inline const QColor kButtonRed(255, 0, 0);

struct DrawnStockLineButton {
    StockLineButton row;
    bool visible = false;    // the line has item buttons
    QString caption;
    QColor face;
    QColor bevel;
};

struct DrawnItemButton {
    ItemButton row;
    bool visible = true;     // false: an inactive item with DISCBTNS
    bool picture = false;    // a picture button
    QString caption;
    QColor face;
    QColor bevel;
    bool lowStock = false;   // red edge
    QString pictureFile;     // the picture as found on disk; empty: none
};

// What the weigh panel shows.
struct WeighPanel {
    bool visible = false;
    bool enabled = false;
    QString unitRateText = QStringLiteral("0.00");   // "Unit price :"
    QString weightText = QStringLiteral("0.00");     // "Weight :"
    QString amountText = QStringLiteral("0.00");     // "Amount :"
    bool acceptEnabled = false;                      // "Accept"
    QString code;            // the item being weighed
    double weight = 0;
};

// The picture file an item button's IMAGELOC names, as it is on disk;
// empty when the path is empty.  A path not found is returned mapped.
QString touchPictureFile(const QString& imageLoc);

class TouchButtons {
public:
    // scale: the lane's scale, or nullptr for none.
    TouchButtons(CounterSession& session, CheckoutScale* scale);
    ~TouchButtons();

    std::vector<DrawnStockLineButton> stockLineButtons;   // FlowPanel1
    bool panelVisible = false;                            // Panel1
    bool bHasImages = false;
    QString stkLine;                                      // the line shown
    std::vector<DrawnItemButton> itemButtons;             // FlowPanel2
    QString edQtyText = QStringLiteral("1.00");
    bool commandsHidden = false;   // ChangePOSBtns: the conflicting commands hidden
    WeighPanel weigh;
    // The field that should take the focus after a press ("edQty", "code").
    enum class Focus { Unchanged, Quantity, Code };
    Focus focus = Focus::Unchanged;

    ButtonSale& sale() { return *sale_; }

    // Builds the stock-line buttons from the session's rows (read at
    // start-up); the caller draws them.
    void DisplayCaptions();
    // A stock-line button pressed (its BTNID).
    void DisplayItemButtons(int btnId);
    // An item button pressed (its BTNID): the button sale.
    void StockItemsClicked(int btnId);
    // "Finished", after a sale, and the weigh panel's end.
    void ClosePOSButtons();

    // The weigh panel's keys.
    void Button14Click();   // "Get weight"
    void Button16Click();   // "Accept"
    void Button17Click();   // "Clear"
    void Button15Click();   // "Cancel"

    // The screen redraws after each change.
    std::function<void()> onChanged;
    // The line price dialog (TQSQtyDiscountForm in price mode) for a
    // miscellaneous button line sold without a price; unset: not asked.
    std::function<void(QtyDiscount&)> linePriceDialog;

private:
    std::vector<DrawnItemButton> SetButtons(const std::vector<ItemButton>& rows, bool pictures);
    bool CheckIfDiscontinued(const QString& matCode) const;   // true: active (or not found)
    bool CheckStockLevel(const QString& matCode) const;       // true: low on stock
    void openWeighPanel(const QString& code);
    void scaleAnswered(const ScaleResult& r);
    void postWeight();
    void closeWeighPanel();
    void afterSale();
    void priceMiscLine(double q);
    void changed();

    class HeldRedraws;

    CounterSession& s_;
    CheckoutScale* scale_;
    int held_ = 0;
    std::unique_ptr<ButtonSale> sale_;
    std::unique_ptr<ItemLookup> items_;
};

} // namespace brindle::pos
