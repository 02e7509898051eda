#include "pos/LineDialogs.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/DocketPricing.h"
#include "pos/LineCommands.h"
#include "pos/PriceRules.h"
#include "pos/SaleEntry.h"
#include "shell/CashierTables.h"
#include "stock/StockValues.h"

#include <cmath>

namespace brindle::pos {

namespace {

// What a line charges before a discount given to it now, exemption apart:
// its own price (the price of the day at its entry, or the price typed) less
// the discount it carries.  A line that is not exempt charges its amount; a
// row of an older build is discounted from its unit price, as it was.
double chargedBefore(const DocketLine& line)
{
    const double q = line.noItems != 0 ? std::fabs(line.noItems) : 1;
    if (line.discKind.trimmed().isEmpty())
        return q * line.unitPrice;
    if (line.taxExempt != 1)
        return std::fabs(line.netPrice);
    const double price = line.priceTyped ? line.typedPrice : line.dayPrice;
    return applyLineDiscounts(q * price, lineDiscountsOf(line));
}

} // namespace

QtyDiscount::QtyDiscount(const DocketLine& line, GstRule gst, bool refundDocket)
    : line_(line), gst_(gst), refundDocket_(refundDocket), chargedBefore_(chargedBefore(line))
{
}

void QtyDiscount::FormActivate()
{
    if (bIsDisc) {
        caption = LineDialogText::EnterDiscount;
        discountText = QStringLiteral("0.00");
        sDiscType = LineDialogText::Perc;
    } else {
        caption = LineDialogText::EnterPrice;
        priceText = Money::text(refundDocket_ ? -line_.netPrice : line_.netPrice);
        sMatCode = line_.matCode;
    }
    dChargeAmt = dUnitPrice = dQuantity = dGSTAmt = dCustDisc = 0;
}

void QtyDiscount::edPriceChange(const QString& text)
{
    priceText = text;
    const std::optional<double> v = entryNumber(text);
    if (text.trimmed().isEmpty() || !v)
        return;
    if (*v == 0) {
        dChargeAmt = 0;
        return;
    }
    dUnitPrice = *v;
    CalcCharge();
}

void QtyDiscount::edDiscountChange(const QString& text)
{
    discountText = text;
    if (!text.trimmed().isEmpty())
        dCustDisc = entryNumber(text).value_or(0);
    CalcCharge();
}

void QtyDiscount::CalcCharge()
{
    double d = 0;
    if (!discountText.trimmed().isEmpty()) {
        d = entryNumber(discountText).value_or(0);
        if (d != 0) {
            dCustDisc = d;
            dUnitPrice = line_.unitPrice;
        }
    }
    if (dUnitPrice == 0)
        return;
    const double q = line_.noItems != 0 ? std::fabs(line_.noItems) : 1;
    double charge = q * dUnitPrice;
    // A discount applies to what the line charges (its price of the day, a
    // typed price, a discount given before).
    if (d != 0) {
        charge = chargedBefore_;
        charge = sDiscType == LineDialogText::Perc ? charge - charge * d / 100 : charge - d;
    }
    // A discount larger than the line leaves nothing to charge; a typed
    // price below 0 is taken as its size.
    if (charge < 0)
        charge = d != 0 ? 0 : -charge;
    dChargeAmt = Money::dollars(Money::cents(charge));
    dGSTAmt = gst_.content(dChargeAmt);
}

bool QtyDiscount::accept()
{
    const QString text = (bIsDisc ? discountText : priceText).trimmed();
    const double v = entryNumber(text).value_or(0);
    if (text.isEmpty() || v == 0)
        return false;
    if (bIsDisc)
        dCustDisc = v;
    bOk = true;
    return true;
}

void QtyDiscount::clear()
{
    memoText.clear();
    edPriceChange(QStringLiteral("0.00"));
    edDiscountChange(QStringLiteral("0.00"));
}

void QtyDiscount::toggleDiscountType()
{
    if (sDiscType == LineDialogText::Perc) {
        sDiscType = LineDialogText::Amt;
        discountButton = LineDialogText::PercentDiscount;
    } else {
        sDiscType = LineDialogText::Perc;
        discountButton = LineDialogText::DollarDiscount;
    }
    clear();
}

std::optional<QString> QtyDiscount::keyRefusal(const QString& text, QChar ch, int pos)
{
    return stock::numberKeyRefusal(text, ch, pos, QLatin1Char('.'));
}

LineDialogs::LineDialogs(CounterSession& session, LineDialogSeams seams) : s_(session), seams_(std::move(seams))
{
}

bool LineDialogs::AdvSmoothButton10Click(const std::optional<DocketLine>& line)
{
    // Lines of a stored docket under review keep their amounts.
    if (!s_.takes(CounterCommand::ItemDisc) || !line || line->netPrice == 0)
        return false;
    // Only a line of goods takes a line discount: a docket discount, a
    // package's component or option, and the lines of no item are changed
    // by their own commands.
    const std::optional<QString> refusal =
        line->matCode == LineCode::Voucher                                  ? LineCommandText::DocketDiscountNoChange
        : !line->packId.trimmed().isEmpty()                                 ? LineCommandText::PackageNoChange
        : LineCode::standsForNoItem(line->matCode)                          ? LineDialogText::NotGoods
        : !lineTakesAnotherDiscount(*line)                                  ? LineDialogText::AllDiscountsKept
                                                                          : std::optional<QString>();
    if (refusal) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(*refusal);
        return false;
    }
    return OpenItemDiscountForm(*line);
}

bool LineDialogs::OpenItemDiscountForm(const DocketLine& line)
{
    // The approval of a docket discount.
    if (s_.needsManager() && !s_.authoriseManager(s_.sCashier))
        return false;
    SaleEntry& e = s_.entry();
    std::optional<StockItem> item;
    std::optional<StockGroup> group;
    try {
        item = e.lookup().byCode(line.matCode);
        if (item)
            group = e.lookup().group(item->stkGroup);
    } catch (const data::DataError& err) {
        platform::dialogs().error(QString::fromStdString(err.what()));
        return false;
    }
    const bool gstOffBefore = s_.bGSTOff;
    e.bEditing = true;
    e.bAdding = false;
    e.bPerDisc = e.bDollDisc = false;
    e.selectedLine = line;
    // The line is posted by the item's own GST rule: none for an item whose
    // group carries no GST, as when it was sold.
    s_.bGSTOff = group && group->withoutGst();
    QtyDiscount d(line, s_.bGSTOff ? GstRule{} : s_.gst(), s_.dTotRefund < 0);
    d.bIsDisc = true;
    d.sMatCode = line.matCode.toUpper();
    d.FormActivate();
    if (seams_.discount)
        seams_.discount(d);
    if (!d.bOk)
        return false;   // the line stays in the entry panel for change
    // The discount limit is checked by the posting, on what the line
    // would really save once the docket is priced again.
    e.item = item;
    e.bValidCode = true;
    // A refund line's discount is posted as a refund, with its GST taken
    // back as the line's own is.
    s_.bRefund = lineIsReturn(line);
    e.dCharge = line.netPrice < 0 ? -d.dChargeAmt : d.dChargeAmt;
    e.dGSTAmt = d.dGSTAmt;
    e.dItemDisc = d.dCustDisc;
    e.bPerDisc = d.dCustDisc != 0 && d.sDiscType == LineDialogText::Perc;
    e.bDollDisc = d.dCustDisc != 0 && d.sDiscType == LineDialogText::Amt;
    e.noUnitsText = QString::number(std::fabs(line.noItems));
    if (!e.UpDateEntry()) {
        // Refused or failed: the line is not left open for change, and the
        // entry is as it was before the command.
        e.endDocketEntry();
        e.item.reset();
        e.bValidCode = false;
        s_.bRefund = false;
        s_.bGSTOff = gstOffBefore;
        e.InitFields();
        return false;
    }
    s_.UpdateSecLog(shell::SecLogPurpose::ApprovedItemDiscount);
    return true;
}

bool LineDialogs::AdvSmoothButton11Click(const std::optional<DocketLine>& line)
{
    if (!s_.takes(CounterCommand::ItemText) || !line)
        return false;
    QString text = line->saleDesc;
    if (!text.isEmpty() && !writeText(*line, QString()))
        return false;
    const std::optional<QString> typed = seams_.text ? seams_.text(text) : std::nullopt;
    if (typed && !typed->isEmpty())
        text = *typed;
    const bool changed = !text.isEmpty() && writeText(*line, text);
    if (s_.onChanged)
        s_.onChanged();
    return changed && text != line->saleDesc;
}

bool LineDialogs::writeText(const DocketLine& line, const QString& text)
{
    data::Table t;
    try {
        t.open(s_.records().dataFolder(), kDocketLineTable);
        t.setOrder(QStringLiteral("SLIPCOY"));
        if (!t.seek({line.slipCoy}))
            return false;
        while (!t.eof() && t.field(QStringLiteral("SLIPCOY")).asString() == line.slipCoy
               && t.field(QStringLiteral("TRANCOUNT")).asInteger() != line.tranCount)
            t.next();
        if (t.eof() || t.field(QStringLiteral("TRANCOUNT")).asInteger() != line.tranCount)
            return false;
        t.edit();
        t.field(QStringLiteral("SALEDESC")).setValue(text);
        t.post();
    } catch (const data::DataError& err) {
        if (t.state() == data::TableState::Edit)
            t.cancel();
        platform::dialogs().error(QString::fromStdString(err.what()));
        return false;
    }
    return true;
}

} // namespace brindle::pos
