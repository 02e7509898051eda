#include "pos/ButtonSale.h"

#include "data/DataError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/SaleEntry.h"
#include "pos/seams/LineDisplay.h"

namespace brindle::pos {

double buttonUnitPrice(const StockItem& item, const StoreSale& store, bool saleOn, bool setMember)
{
    if (saleOn && (!store.on || setMember))
        return specialPrice(item, stock::SpecialReader::Counter);
    if (store.on && !setMember)
        return storeSalePrice(item.matPrice, store.percent);
    return item.matPrice;
}

QString buttonDisplayText(const QString& desc, double amount)
{
    const QString price = QLatin1Char('$') + Money::text(amount);
    return desc.size() <= 12 ? desc + price : desc.left(12) + QLatin1Char(' ') + price;
}

ButtonSale::ButtonSale(CounterSession& session)
    : s_(session), lookup_(session.records().dataFolder(), session.iCoyCode), posting_(session.records(), lookup_)
{
}

std::optional<StockItem> ButtonSale::find(const QString& s, bool& byBarCode) const
{
    byBarCode = false;
    if (std::optional<StockItem> it = lookup_.byCode(s))
        return it;
    if (std::optional<FoundItem> f = lookup_.find(s)) {
        byBarCode = f->byBarCode;
        return f->item;
    }
    return lookup_.byCode(s.toLower());
}

double ButtonSale::CalcBtnSale(const QString& code, const QString& qtyText, bool scaleOk)
{
    found = weighed = false;
    item.reset();
    const QString s = code.toUpper();
    bool byBarCode = false;
    std::optional<PriceTableRow> table;
    std::optional<StockGroup> group;
    try {
        item = find(s, byBarCode);
        if (item) {
            table = lookup_.priceTable(s);
            group = lookup_.group(item->stkGroup);
        }
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        item.reset();
    }
    if (!item) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(ButtonSaleText::NotFound);
        return 0;
    }
    found = true;
    const StockItem& it = *item;

    // Multi-item set.
    bBucketPrice = table && table->setMember();
    dBucketPrice = bBucketPrice ? table->price1 : 0;
    iBucketUnits = bBucketPrice ? int(table->break1) : 0;
    iBucketId = bBucketPrice ? int(table->minStock) : 0;

    const double q = qtyText.trimmed().isEmpty() ? 1 : entryNumber(qtyText).value_or(1);

    // Entry flags.
    bIsStock = it.isStock();
    bIsPackage = it.subGroup == ItemKind::Package;
    bIsCombo = it.isCombo();
    const QString link = it.linkCode.trimmed();
    s_.bNoPrint = link == OrderCode::Never;
    s_.bIsOrder = link == OrderCode::Kitchen;
    bHasDetails = it.hasItems == 1;
    sDesc = it.matDesc;
    s_.bSaleOn = it.onSpecial(platform::appClock().today());
    // The item's own group says whether it carries GST (not what the last
    // keyed item left behind).
    s_.bGSTOff = priceItem(it, group, {}, platform::appClock().today()).gstOff.value_or(false);

    const double u = buttonUnitPrice(it, {s_.settings.bStoreSaleOn, s_.settings.dStoreDisc}, s_.bSaleOn, bBucketPrice);
    dNormUnit = it.matPrice;

    dGSTAmt = s_.CalcGST(u);
    if (s_.bLineDispOk) {
        LineDisplay& d = s_.seams().lineDisplay;
        d.clearText();
        d.displayTextAt(0, 0, buttonDisplayText(sDesc, Money::dollars(Money::cents(u * q))));
    }

    if (scaleOk && link == stock::LinkCode::Weighed) {
        weighed = true;
        return 0;
    }
    return u;
}

bool ButtonSale::UpdateBtnSale(const QString&, double u, double q, const QString& miscDesc)
{
    if (!item)
        return false;
    PostingRequest r;
    r.path = PostingPath::Button;
    r.mode = PostingMode::Add;
    r.slipNo = s_.dCurrSlipNo;
    r.item = *item;
    r.quantity = q;
    r.charge = u * q;
    r.gst = dGSTAmt * q;
    r.refund = s_.bRefund;
    r.taxExempt = s_.bTaxExempt;
    r.gstOff = s_.bGSTOff;
    r.isCombo = bIsCombo;
    r.hasDetails = bHasDetails;
    r.saleOn = s_.bSaleOn;
    r.storeSaleOn = s_.settings.bStoreSaleOn;
    r.desc = sDesc;
    r.miscDesc = miscDesc;
    r.noPrint = s_.bNoPrint;
    r.isOrder = s_.bIsOrder;
    if (s_.bIsCust)
        r.cliCode = s_.sCliCode;
    r.gstRule = s_.gst();
    if (s_.settings.bUseDispOrds) {
        try {
            const QString desc = lookup_.stockLineDesc(item->stkLine);
            if (!desc.isEmpty())
                r.lineRecpt = desc + docketNumberText(s_.dCurrSlipNo);
        } catch (const data::DataError&) {
        }
    }
    const QDateTime now = platform::appClock().now();
    r.today = now.date();
    r.timeText = longTimeText(now.time());

    const PostingResult result = posting_.PostEntries(r);
    if (!result.ok) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(ButtonSaleText::SomethingWrong);
        return false;
    }
    bIsCombo = result.atComboPrice;
    if (r.refund)
        s_.dTotRefund -= u * q;
    s_.setDueText(Money::text(result.headerNetAmt));
    if (s_.bLineDispOk) {
        LineDisplay& d = s_.seams().lineDisplay;
        d.clearText();
        d.displayTextAt(0, 0, EntryText::TotalDue + s_.dueText());
        d.displayTextAt(1, 0, sDesc.left(12) + QStringLiteral(" $") + Money::text(u));
    }
    return true;
}

void ButtonSale::clearEntry()
{
    sDesc.clear();
    dGSTAmt = 0;
}

} // namespace brindle::pos
