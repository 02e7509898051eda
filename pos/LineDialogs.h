#pragma once
// The line dialogs of the counter without widgets: the line price and
// discount dialog (TQSQtyDiscountForm's rules, QtyDiscount), the
// "Item disc" and "Item text" commands that open it and the text dialog,
// and the typing rules of their number fields.  pos/forms/LineDialogForms.h
// shows the dialogs; tests fill the rules objects directly through the
// dialog seam.
//
//   LineDialogs dialogs(session, {showDiscount, showText});
//   dialogs.AdvSmoothButton10Click(line);   // "Item disc"
//   dialogs.AdvSmoothButton11Click(line);   // "Item text"
//
// "Item disc" asks the approval a docket discount asks (a manager when the
// lane requires one for a level 3 or 4 cashier) and holds the discount to
// the cashier's limit, else the item's, as the accept key does.  A
// discount larger than the line's charge brings the charge to 0.  Lines of
// a docket under review are neither discounted nor changed.
#include "pos/Money.h"
#include "pos/SaleRecords.h"

#include <QString>

#include <functional>
#include <optional>

namespace brindle::pos {

class CounterSession;

namespace LineDialogText {
inline const QString EnterDiscount = QStringLiteral("Enter discount.");
inline const QString EnterPrice = QStringLiteral("Enter price");
inline const QString EnterText = QStringLiteral("Enter text.");
inline const QString Perc = QStringLiteral("Perc");
inline const QString Amt = QStringLiteral("Amt");
inline const QString DollarDiscount = QStringLiteral("$ Discout");
inline const QString PercentDiscount = QStringLiteral("% Discout");
inline const QString NotANumber = QStringLiteral("Not a valid part of a number.");
inline const QString MinusAtStart = QStringLiteral("'-' is only allowed at beginning of number.");
inline const QString NotGoods = QStringLiteral("Only a line of goods takes an item discount.");
inline const QString AllDiscountsKept = QStringLiteral("The line has all the discounts it can keep.");
} // namespace LineDialogText

// The rules of TQSQtyDiscountForm.
class QtyDiscount {
public:
    QtyDiscount(const DocketLine& line, GstRule gst, bool refundDocket);

    // Public fields of the dialog.
    bool bIsDisc = false;
    QString sMatCode;
    bool bOk = false;
    double dChargeAmt = 0;
    double dUnitPrice = 0;
    double dCustDisc = 0;
    QString sDiscType;
    double dGSTAmt = 0;
    double dQuantity = 0;

    // The fields as shown.
    QString caption;
    QString priceText;
    QString discountText;
    QString memoText;
    QString discountButton = LineDialogText::DollarDiscount;

    void FormActivate();
    void edPriceChange(const QString& text);
    void edDiscountChange(const QString& text);
    // "Accept": true when the dialog closes confirmed.
    bool accept();
    void clear();
    // "$ Discount": percentage ↔ amount.
    void toggleDiscountType();
    // A character typed into the price or discount field at position pos:
    // the message refusing it, or nullopt when it is taken.
    static std::optional<QString> keyRefusal(const QString& text, QChar ch, int pos);

private:
    void CalcCharge();

    DocketLine line_;
    GstRule gst_;
    bool refundDocket_;
    double chargedBefore_;
};

// The seams of the two dialogs: each shows its dialog modally over the
// rules object; the result is read from the object's public fields.
struct LineDialogSeams {
    std::function<void(QtyDiscount&)> discount;
    // TSalesTextForm: sText in, the text entered out; nullopt on "Cancel".
    std::function<std::optional<QString>(const QString& sText)> text;
};

class LineDialogs {
public:
    LineDialogs(CounterSession& session, LineDialogSeams seams);

    // "Item disc" on the current line; true when the discount was posted.
    bool AdvSmoothButton10Click(const std::optional<DocketLine>& line);
    // "Item text" on the current line; true when a new text was written.
    bool AdvSmoothButton11Click(const std::optional<DocketLine>& line);

private:
    bool OpenItemDiscountForm(const DocketLine& line);
    bool writeText(const DocketLine& line, const QString& text);

    CounterSession& s_;
    LineDialogSeams seams_;
};

} // namespace brindle::pos
