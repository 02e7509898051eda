/*
 * Holds the state behind a quantity or weight label screen and works out its total, warnings and
 * printed texts. display() copies the item and fixes its special state for the given day;
 * setAmountText() then works the total from that state, and either call may come first because
 * both end in recomputeTotal(). checkPrint() judges the same amount and price through totalOf(),
 * and labelContent() only gathers what is already held, so it should follow a check that passed.
 */
#include "labels/PriceLabelSetup.h"

#include "labels/LabelReports.h"
#include "platform/TypedNumber.h"
#include "pos/Money.h"
#include "stock/StockRecords.h"

#include <cmath>

namespace brindle::labels {

namespace {

// Totals at or beyond this many cents are refused as not a number: no
// label total reaches it, and cents beyond it lose their exactness.
constexpr double kLargestLabelTotalCents = 1e15;

}  // namespace

PriceLabelSetup::PriceLabelSetup(PriceLabelKind kind) : kind_(kind) {}
// Defined here because the header only forward-declares StockItem, and the unique_ptr needs the
// complete type to delete it.
PriceLabelSetup::~PriceLabelSetup() = default;

QString PriceLabelSetup::title() const
{
    return kind_ == PriceLabelKind::Quantity
               ? QStringLiteral("Set up contents of quantity labels - select printer to use and label type.")
               : QStringLiteral("Set up contents of weight labels - select printer to use and label type.");
}

QString PriceLabelSetup::printerHeading() const
{
    return kind_ == PriceLabelKind::Quantity ? QStringLiteral("Available printers") : QStringLiteral("Select printer");
}

QString PriceLabelSetup::amountHeading() const
{
    return kind_ == PriceLabelKind::Quantity ? QStringLiteral("Total units :") : QStringLiteral("Total weight :");
}

QString PriceLabelSetup::emptyAmountMessage() const
{
    return kind_ == PriceLabelKind::Quantity ? QStringLiteral("Please enter the number of units.")
                                             : QStringLiteral("Please enter a weight amount.");
}

QString PriceLabelSetup::previewOpenOnBackMessage() const
{
    return kind_ == PriceLabelKind::Quantity ? QStringLiteral("The preview is still active.  Close it.")
                                             : QStringLiteral("The labels preview is still active.  Close it.");
}

QString PriceLabelSetup::priceCaption() const
{
    return kind_ == PriceLabelKind::Quantity ? QStringLiteral("Price $/unit") : QStringLiteral("Price $/kg");
}

QString PriceLabelSetup::amountCaption() const
{
    return kind_ == PriceLabelKind::Quantity ? QStringLiteral("Total Qty.") : QStringLiteral("NET WT. kg");
}

// The Brother prefix differs between the two kinds, so it cannot be shared, while the Dymo one is
// the same. A weight label on Dymo stock with a long description gives TDymo54102WeightLDForm.
QString PriceLabelSetup::formClassName(PriceLabelStock stock, bool longDescription) const
{
    const bool brother = stock == PriceLabelStock::BrotherQL;
    QString name;
    if (kind_ == PriceLabelKind::Quantity)
        name = brother ? QStringLiteral("TQL51100Quantity") : QStringLiteral("TDymo54102Quantity");
    else
        name = brother ? QStringLiteral("TQL54100Weight") : QStringLiteral("TDymo54102Weight");
    return name + (longDescription ? QStringLiteral("LDForm") : QStringLiteral("Form"));
}

void PriceLabelSetup::setBusiness(const QString& busName, const QString& address1, const QString& address2,
                                  const QString& phoneNo)
{
    name_ = busName.trimmed();
    address_ = address1.trimmed() + QStringLiteral(", ") + address2.trimmed() + QStringLiteral(", PH ") +
               phoneNo.trimmed();
}

// Replaces all state tied to the item but keeps the typed amount. The special state is worked out
// once, for the day passed in, so a screen left open past midnight keeps it until display() runs
// again.
void PriceLabelSetup::display(const std::optional<stock::StockItem>& item, const QDate& today)
{
    item_ = item ? std::make_unique<stock::StockItem>(*item) : nullptr;
    onSpecial_ = item_ && item_->onSpecial(today);
    specialPrice_ = onSpecial_ ? stock::specialPrice(*item_) : 0;
    const QString barCode = item_ ? item_->barCode.trimmed() : QString();
    if (barCode.isEmpty()) {
        barcodeWarning_ = QStringLiteral("There is no barcode for this stock item.  Cannot print a label.");
        printEnabled_ = false;
    } else if (barCode.size() != 13) {
        barcodeWarning_ = QStringLiteral("The barcode may not be valid. It does not have 13 characters.");
        printEnabled_ = true;
    } else {
        barcodeWarning_.clear();
        printEnabled_ = true;
    }
    // The total belongs to the item now displayed.
    total_.clear();
    recomputeTotal();
}

QString PriceLabelSetup::itemCode() const
{
    return item_ ? item_->matCode.trimmed() : QString();
}

QString PriceLabelSetup::descriptionLine() const
{
    if (!item_)
        return {};
    const QString desc = item_->matDesc.trimmed();
    return onSpecial_ ? desc + QStringLiteral(" is on special.") : desc;
}

// Shows the normal price even while the item is on special; the total uses chargePrice() instead.
// An item at 20.00 with a special of 18.00 shows 20.00 here, yet two units total 36.00.
QString PriceLabelSetup::unitPriceText() const
{
    return QStringLiteral("Unit price:  ") + pos::Money::text(item_ ? item_->matPrice : 0);
}

double PriceLabelSetup::chargePrice() const
{
    if (!item_)
        return 0;
    return onSpecial_ ? specialPrice_ : item_->matPrice;
}

// The unit price becomes whole cents before it is multiplied, so the total agrees with the price
// as charged. For 1.5 at 2.25 that is 1.5 x 225 = 337.5 cents, which rounds to 338 and gives 3.38.
std::optional<QString> PriceLabelSetup::totalOf(const QString& amountText, double unitPrice)
{
    const platform::TypedNumber amount = platform::readTypedNumber(amountText);
    if (!amount.ok())
        return std::nullopt;
    // Amount times the price in cents, rounded once, half away from zero.
    const double cents = *amount.value * double(pos::Money::cents(unitPrice));
    // The finite test is needed as well as the limit, since a NaN compares false with any number
    // and would slip past it.
    if (!std::isfinite(cents) || std::fabs(cents) >= kLargestLabelTotalCents)
        return std::nullopt;
    return pos::Money::textOfCents(pos::Money::cents(cents / 100.0));
}

QString PriceLabelSetup::keypadText(const QString& key, bool numLock)
{
    // The length is tested first because at(0) needs a character. With Num Lock off a digit
    // returns empty here and never reaches the operator list; names such as Enter fail both tests
    // and type nothing.
    if (key.size() == 1 && ((key.at(0) >= QLatin1Char('0') && key.at(0) <= QLatin1Char('9')) || key.at(0) == QLatin1Char('.')))
        return numLock ? key : QString();
    static const QStringList operators = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
                                          QStringLiteral("/")};
    return operators.contains(key) ? key : QString();
}

void PriceLabelSetup::recomputeTotal()
{
    if (!item_ || amountText_.trimmed().isEmpty())
        return;
    if (const std::optional<QString> total = totalOf(amountText_, chargePrice()))
        total_ = *total;
}

void PriceLabelSetup::setAmountText(const QString& text)
{
    amountText_ = text;
    recomputeTotal();
}

void PriceLabelSetup::setDates(bool include, const QDate& packedOn, const QDate& bestBefore)
{
    includeDates_ = include;
    packedOn_ = packedOn;
    bestBefore_ = bestBefore;
}

QString PriceLabelSetup::labelDate(const QDate& date)
{
    // Capital MM is the month in Qt's date formats; the 5th of March begins "05 03".
    return date.isValid() ? date.toString(QStringLiteral("dd MM yy")) : QString();
}

// The order decides which message appears: bar code, then empty amount, then unreadable amount,
// then zero. One beep marks a fault of the item, two a fault of the amount.
PriceLabelCheck PriceLabelSetup::checkPrint() const
{
    if (!printEnabled_)
        return {false, QStringLiteral("There is no barcode for this stock item.  Cannot print a label."), 1};
    const QString amount = amountText_.trimmed();
    if (amount.isEmpty())
        return {false, emptyAmountMessage(), 2};
    // The total is worked by the same rule, so a label never prints beside
    // a total left from an earlier amount.
    if (!totalOf(amount, chargePrice()))
        return {false, QStringLiteral("'%1' is not a number. Please enter the amount as a number.").arg(amount), 2};
    // The amount is known to be readable by now, so this comparison catches only a real zero,
    // typed as 0 or 0.00 alike.
    if (platform::readTypedNumber(amount).value == 0.0)
        return {false, emptyAmountMessage(), 2};
    return {};
}

PriceLabelContent PriceLabelSetup::labelContent(bool includePrices) const
{
    PriceLabelContent out;
    if (item_) {
        out.matCode = item_->matCode.trimmed();
        out.description = item_->matDesc.trimmed();
        out.barCode = item_->barCode.trimmed();
    }
    out.amountCaption = amountCaption();
    out.amount = amountText_;
    if (includePrices) {
        out.priceCaption = priceCaption();
        out.totalCaption = QStringLiteral("TOTAL PRICE $");
        out.total = total_;
        if (item_) {
            // Borrows the shelf label's price wording so both kinds of label read the same. Only
            // the three fields set here are filled in, and price stays the normal one because the
            // special line shows both figures.
            LabelItem shown;
            shown.price = item_->matPrice;
            shown.onSpecial = onSpecial_;
            shown.specialPrice = specialPrice_;
            out.unitPriceLine = priceText(PriceRule::Special, shown);
            out.specialLine = onSpecial_;
        }
    }
    // A quantity label without included dates leaves both texts empty, and the captions below test
    // those texts, so they must be filled first. An invalid date also gives an empty text and so
    // drops its caption on a quantity label.
    const bool dates = kind_ == PriceLabelKind::Weight || includeDates_;
    if (dates) {
        out.packed = labelDate(packedOn_);
        out.use = labelDate(bestBefore_);
    }
    // The weight label always prints the two captions; the quantity label
    // only beside a date.
    out.packedCaption = (kind_ == PriceLabelKind::Weight || !out.packed.isEmpty()) ? QStringLiteral("Packed on") : QString();
    out.useCaption = (kind_ == PriceLabelKind::Weight || !out.use.isEmpty()) ? QStringLiteral("Best before") : QString();
    out.name = name_;
    out.address = address_;
    return out;
}

}  // namespace brindle::labels
