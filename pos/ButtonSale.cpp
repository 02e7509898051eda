#include "pos/ButtonSale.h"

#include "data/DataError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/DetailItems.h"
#include "pos/SaleEntry.h"
#include "pos/seams/LineDisplay.h"

namespace brindle::pos {

double buttonUnitPrice(const StockItem& item, const StoreSale& store, bool saleOn, bool setMember)
{
    if (saleOn && (!store.on || setMember))
        return specialPrice(item);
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
    units = 0;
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

    // Multi-item set: a set of no set size is no set, as for a keyed entry.
    bBucketPrice = table && table->setMember() && table->setUnits() >= 1;
    dBucketPrice = bBucketPrice ? table->setUnitPrice() : 0;
    iBucketUnits = bBucketPrice ? table->setUnits() : 0;
    iBucketId = bBucketPrice ? table->setNumber() : 0;

    double q = qtyText.trimmed().isEmpty() ? 1 : entryNumber(qtyText).value_or(1);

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
    const StoreSale store{s_.settings.bStoreSaleOn, s_.settings.dStoreDisc};
    const PriceDecision day = priceItem(it, group, store, platform::appClock().today());
    s_.bGSTOff = day.gstOff.value_or(false);
    salePercent_ = day.dDisc;
    double u = buttonUnitPrice(it, store, s_.bSaleOn, bBucketPrice);
    dNormUnit = it.matPrice;

    // Detail items: the pieces are chosen before the line is posted, and
    // priced as the keyed entry prices them.  No piece chosen cancels the
    // sale.  (A weighed item sells its weight instead.)
    const bool toWeigh = scaleOk && link == stock::LinkCode::Weighed;
    if (s_.settings.bClSh && bHasDetails && !toWeigh) {
        const bool otherCode = entrySteps(PostingPath::Button).detailOtherCode;
        const DetailsPrompt d =
            s_.entry().showDetails(s, it.matDesc, actionBeforePosting(PostingPath::Button, s_.bRefund),
                                   !otherCode ? QString() : byBarCode ? it.matCode : it.barCode);
        if (d.dNoSold == 0) {
            s_.entry().CancelSale();
            found = false;
            return 0;
        }
        q = d.dNoSold;
        sDesc = d.sItemDesc;
        u = priceItem(it, group, store, platform::appClock().today(), d.dSalesValue / d.dNoSold).unitPrice;
    }
    units = q;
    dayPrice_ = u;

    dGSTAmt = s_.CalcGST(u);
    if (s_.bLineDispOk) {
        LineDisplay& d = s_.seams().lineDisplay;
        d.clearText();
        d.displayTextAt(0, 0, buttonDisplayText(sDesc, Money::dollars(Money::cents(u * q))));
    }
    if (toWeigh) {
        weighed = true;
        return 0;
    }
    return u;
}

bool ButtonSale::UpdateBtnSale(const QString& code, double u, double q, const QString& miscDesc)
{
    // The button posts its line at once: the entry's accept (an item is
    // looked up under review, never added to the stored docket).
    if (!s_.takes(CounterCommand::Accept))
        return false;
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
    // Exemption takes nothing off an item that carries no GST.
    r.taxExempt = s_.bTaxExempt && !s_.bGSTOff;
    r.gstOff = s_.bGSTOff;
    r.isCombo = bIsCombo;
    r.hasDetails = bHasDetails;
    r.saleOn = s_.bSaleOn;
    r.storeSaleOn = s_.settings.bStoreSaleOn;
    r.dayPrice = dayPrice_;
    r.salePercent = salePercent_;
    if (Money::cents(u) != Money::cents(dayPrice_))
        r.typedPrice = u;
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
    SaleEntry& entry = s_.entry();
    // A package's line is posted: now its contents, confirmed and written
    // as for a keyed package (q packages); one declined, or whose
    // components could not be written, is taken back.
    if (item->isPackage()) {
        const PackageOutcome o = entry.packages().ConfirmPackageComponents(*item, q, r.refund, entry.bOverRide);
        if (o != PackageOutcome::Confirmed) {
            takeBack(r, result);
            if (o == PackageOutcome::Failed) {
                platform::dialogs().beep();
                platform::dialogs().showMessage(ButtonSaleText::SomethingWrong);
            }
            return false;
        }
    }
    bIsCombo = result.atComboPrice;
    if (r.refund)
        s_.dTotRefund -= u * q;
    s_.showDocketTotal(result.headerNetAmt);
    // Every line of the docket priced again by the one rule.
    entry.settleDocket();
    if (s_.bLineDispOk) {
        LineDisplay& d = s_.seams().lineDisplay;
        d.clearText();
        d.displayTextAt(0, 0, EntryText::TotalDue + s_.dueText());
        d.displayTextAt(1, 0, sDesc.left(12) + QStringLiteral(" $") + Money::text(u));
    }
    return true;
}

void ButtonSale::takeBack(const PostingRequest& r, const PostingResult& result)
{
    try {
        s_.showDocketTotal(posting_.takeBack(r, result));
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        s_.RefreshDueAmount();
    }
    // As a keyed package taken back: the docket priced without its line.
    s_.entry().settleDocket();
}

void ButtonSale::clearEntry()
{
    sDesc.clear();
    dGSTAmt = 0;
}

} // namespace brindle::pos
