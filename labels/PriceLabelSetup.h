#pragma once
// The quantity and weight price-label set-up screens without their widgets:
// one class for both screens, holding the displayed item, the amount typed,
// the total, the dates and the business lines, and producing what one
// label prints.
//
//   PriceLabelSetup setup(PriceLabelKind::Weight);
//   setup.setBusiness(busName, address1, address2, phoneNo);
//   setup.display(item, today);                 // item may be nullopt (no items)
//   setup.setAmountText(QStringLiteral("0.75"));
//   if (const PriceLabelCheck c = setup.checkPrint(); !c.ok) dialogs().warning(c.message);
//   PriceLabelContent label = setup.labelContent(/*includePrices*/ true);
//
// The unit price line, the on-special state and the total always belong to
// the displayed item: displaying another item recomputes the total from the
// amount already typed.  An item is on special only from its first day to
// its last day of special, both included; only then is it totalled at the
// special price, and only then does its label show "Was  ... now ...".
// Totals are worked in whole cents: amount x unit price rounded half away
// from zero (0.75 kg at 12.99 is 9.74).  An amount that is not a number
// leaves the total as it was while typing and stops a print with a message.
// The label is found by the displayed item's key (its stock code), never by
// its bar code, so items sharing a bar code each print their own label.
#include <QDate>
#include <QString>

#include <memory>
#include <optional>

namespace brindle::stock {
struct StockItem;
}

namespace brindle::labels {

enum class PriceLabelKind { Quantity, Weight };
enum class PriceLabelStock { BrotherQL, Dymo };

// What one quantity or weight label prints.  Prices are empty when the
// caller leaves them out; the quantity caption and amount always print.
struct PriceLabelContent {
    QString matCode;          // the displayed item's stock code (its key)
    QString description;      // MATDESC
    QString barCode;          // BARCODE; empty hides the bar code
    QString priceCaption;     // "Price $/unit" / "Price $/kg", or empty
    QString unitPriceLine;    // "$8.00", or "Was  $8.00 now $6.00" while on special today
    bool specialLine = false; // the unit price line is the special line (12 points)
    QString totalCaption;     // "TOTAL PRICE $", or empty
    QString total;            // "12.00", or empty
    QString amountCaption;    // "Total Qty." / "NET WT. kg"
    QString amount;           // the amount exactly as typed
    QString packedCaption;    // "Packed on", empty on a quantity label without dates
    QString packed;           // "dd mm yy" or empty
    QString useCaption;       // "Best before", empty on a quantity label without dates
    QString use;              // "dd mm yy" or empty
    QString name;             // the business name
    QString address;          // "ADDRESS1, ADDRESS2, PH PHONENO"
};

struct PriceLabelCheck {
    bool ok = true;
    QString message;   // why the label cannot print
    int beeps = 0;
};

class PriceLabelSetup {
public:
    explicit PriceLabelSetup(PriceLabelKind kind);
    ~PriceLabelSetup();

    PriceLabelKind kind() const { return kind_; }

    // --- the differences between the two screens --------------------------------
    QString title() const;
    QString printerHeading() const;        // "Available printers" / "Select printer"
    QString amountHeading() const;         // "Total units :" / "Total weight :"
    QString emptyAmountMessage() const;    // "Please enter the number of units." / "... weight amount."
    QString previewOpenOnBackMessage() const;
    bool hasDatesBox() const { return kind_ == PriceLabelKind::Quantity; }
    QString priceCaption() const;          // "Price $/unit" / "Price $/kg"
    QString amountCaption() const;         // "Total Qty." / "NET WT. kg"
    // The label form of a stock and layout, e.g. "TQL51100QuantityLDForm".
    QString formClassName(PriceLabelStock stock, bool longDescription) const;

    // --- business lines ---------------------------------------------------------
    void setBusiness(const QString& busName, const QString& address1, const QString& address2,
                     const QString& phoneNo);
    const QString& businessName() const { return name_; }
    const QString& addressLine() const { return address_; }

    // --- the displayed item -------------------------------------------------------
    // Shows an item (nullopt: the company has none) as of today.
    void display(const std::optional<stock::StockItem>& item, const QDate& today);
    bool hasItem() const { return item_ != nullptr; }
    QString itemCode() const;              // the stock-item box
    QString descriptionLine() const;       // MATDESC, plus " is on special." while on special
    QString unitPriceText() const;         // "Unit price:  8.00"
    bool onSpecial() const { return onSpecial_; }
    // The price the amount is multiplied by: the special price while on special.
    double chargePrice() const;
    // After display(): the bar-code warning to show (with one beep), or empty.
    const QString& barcodeWarning() const { return barcodeWarning_; }
    bool printEnabled() const { return printEnabled_; }

    // --- amount and total ---------------------------------------------------------
    // Each change of the amount box.  Recomputes the total when the text is
    // a number; otherwise keeps the last one.
    void setAmountText(const QString& text);
    const QString& amountText() const { return amountText_; }
    QString totalFigure() const { return total_.isEmpty() ? QStringLiteral("0.00") : total_; }
    const QString& totalText() const { return total_; }
    // The total of an amount text at a unit price, "0.00"; nullopt when the
    // text is not a number (nor is "nan", "inf" or an amount whose total
    // is beyond any till's reach).
    static std::optional<QString> totalOf(const QString& amountText, double unitPrice);

    // --- the on-screen keypad ------------------------------------------------------
    // The keypad beside the amount box works as the keyboard's numeric pad:
    // what a key ("0".."9", ".", "+", "-", "*", "/", "Enter", "Num Lock")
    // types into the box.  "Enter" and "Num Lock" type nothing, nor do the
    // digit and decimal keys while Num Lock is off (they are then the pad's
    // cursor keys).  The operators type their signs as the keyboard does;
    // an amount that is then not a number stops the label as typed text does.
    static QString keypadText(const QString& key, bool numLock);

    // --- dates --------------------------------------------------------------------
    // On the quantity screen the dates print only when included; the weight
    // screen always prints them.
    void setDates(bool include, const QDate& packedOn, const QDate& bestBefore);
    static QString labelDate(const QDate& date);   // "dd mm yy"; empty for no date

    // "Print" and "Preview": an empty, zero or unreadable amount, or an item
    // without a bar code, stops the label.
    PriceLabelCheck checkPrint() const;
    PriceLabelContent labelContent(bool includePrices) const;

private:
    void recomputeTotal();

    PriceLabelKind kind_;
    std::unique_ptr<stock::StockItem> item_;
    bool onSpecial_ = false;
    double specialPrice_ = 0;
    QString barcodeWarning_;
    bool printEnabled_ = false;
    QString amountText_;
    QString total_;
    bool includeDates_ = false;
    QDate packedOn_, bestBefore_;
    QString name_, address_;
};

}  // namespace brindle::labels
