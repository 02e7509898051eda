#include "pos/SaleEntry.h"

#include "data/DataError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/EntryChecks.h"
#include "pos/Refunds.h"
#include "pos/seams/CounterPrompts.h"
#include "pos/seams/LineDisplay.h"
#include "shell/CashierTables.h"

#include <cmath>

namespace brindle::pos {

SaleEntry::SaleEntry(CounterSession& session)
    : s_(session), lookup_(session.records().dataFolder(), session.iCoyCode), posting_(session.records(), lookup_)
{
}

SaleEntry::~SaleEntry() = default;

void SaleEntry::changed()
{
    if (s_.onChanged)
        s_.onChanged();
}

void SaleEntry::setUnitPriceText(const QString& text)
{
    if (text == unitPriceText)
        return;
    unitPriceText = text;
    edUnitPriceChange(text);
}

void SaleEntry::setNoUnitsText(const QString& text)
{
    if (text == noUnitsText)
        return;
    noUnitsText = text;
    NoUnitsEditChange(text);
}

void SaleEntry::notFound()
{
    bValidCode = false;
    labelRed = true;
    codeDescLabel = EntryText::NotFound;
    setUnitPriceText(QStringLiteral("0.00"));
    dCharge = 0;
    bPriceBreaks = bBucketPrice = false;
    dBucketPrice = 0;
    iBucketUnits = iBucketId = 0;
    item.reset();
}

void SaleEntry::MatCodeEditChange(const QString& text)
{
    matCodeText = text;
    if (pause_)
        pause_->stop();
    waitForEnd_ = false;
    // 2. Start of every change.
    dDisc = dSpecAmt = dStkDiscLimit = 0;
    s_.bSaleOn = false;
    sItemsDesc.clear();
    codeDescLabel.clear();
    labelRed = false;
    detailsUnitPrice_.reset();
    if (bToProcess) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(EntryText::MayNotAdd);
        changed();
        return;
    }
    if (bCashOut || bPayment) {
        codeDescLabel = EntryText::LaybyPayment;
        changed();
        return;
    }
    if (text == QLatin1String("LAYBY")) {
        codeDescLabel = EntryText::LaybyPayment;
        setUnitPriceText(QStringLiteral("0.00"));
        dCharge = 0;
        changed();
        return;
    }
    sGrp.clear();
    bHasDetails = false;
    if (text.isEmpty()) {
        bValidCode = false;
        item.reset();
        changed();
        return;
    }

    // 3. Lookup.
    std::optional<FoundItem> found;
    try {
        // In automatic mode the same walk tells whether a longer code starts
        // with the text.
        bool longer = false;
        const bool automatic = !bOverRide && !bEditing;
        found = lookup_.find(text, automatic ? &longer : nullptr);
        waitForEnd_ = found && longer;
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        found.reset();
    }
    if (!found) {
        notFound();
        changed();
        return;
    }
    platform::dialogs().beep();
    bValidCode = true;
    item = found->item;
    // A copy: accepting the entry below empties the fields and the item.
    const StockItem it = *item;
    const QString s = lookupText(text);

    // 4. and 5. Flags, details, group.
    bIsStock = it.isStock();
    bHasDetails = it.hasItems == 1;
    bPrompt = it.prompt == 1;
    codeDescLabel = it.matDesc;
    if (bHasDetails && bEditing && selectedLine)
        codeDescLabel = selectedLine->saleDesc;
    s_.bNoPrint = it.linkCode.trimmed() == OrderCode::Never;
    s_.bIsOrder = it.linkCode.trimmed() == OrderCode::Kitchen;
    bIsCombo = it.isCombo();
    sGrp = it.stkGroup;
    std::optional<StockGroup> group;
    std::optional<PriceTableRow> table;
    try {
        group = lookup_.group(sGrp);
        table = lookup_.priceTable(s);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    price_ = priceItem(it, group, {s_.settings.bStoreSaleOn, s_.settings.dStoreDisc}, platform::appClock().today(),
                       detailsUnitPrice_, bIsLayby);
    s_.bSaleOn = price_.bSaleOn;
    dDisc = price_.dDisc;
    dSpecAmt = price_.dSpecAmt;
    dNormUnit = price_.dNormUnit;
    if (price_.gstOff)
        s_.bGSTOff = *price_.gstOff;
    if (bEditing || bDeleting || price_.loadDiscLimit)
        dStkDiscLimit = it.discLimit;
    bAdding = !bOverRide && !bEditing;

    // 6. Price table: breaks and sets are priced by their own rules.
    bPriceBreaks = table && table->priceBreaks();
    bBucketPrice = table && !table->priceBreaks();
    dBucketPrice = bBucketPrice ? table->price1 : 0;
    iBucketUnits = bBucketPrice ? int(table->break1) : 0;
    iBucketId = bBucketPrice ? int(table->minStock) : 0;
    if (bPriceBreaks)
        bOverRide = true;

    // 8. Unit price; in automatic mode a price above 0 accepts the entry.
    if (it.matPrice == 0 && !bOverRide)
        bOverRide = true;
    inLookup_ = true;
    setUnitPriceText(price_.unitPriceText);
    inLookup_ = false;

    // 9. and 10. Charge, unless the entry was accepted meanwhile.
    if (bValidCode && !bIsLayby && !bBucketPrice && !bPriceBreaks) {
        if (!it.isPackage() && !it.isCombo())
            CalcPrice();
        else if (s_.bSaleOn)
            CalcCharge();
        else if (bAdding || bEditing)
            DisplayCalcFields();
    }

    // 11. End checks.
    if (bValidCode && item) {
        if (item->discontinued()) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(EntryText::Discontinued);
        } else if (bEditing && item->isCombo() && selectedLine && selectedLine->unitPrice < item->matPrice) {
            platform::dialogs().beep();
            platform::dialogs().beep();
            platform::dialogs().showMessage(EntryText::ComboNoChange);
            bIsCombo = false;
            MatCodeEditChange(QString());
            return;
        }
    }
    changed();
}

void SaleEntry::edUnitPriceChange(const QString& text)
{
    unitPriceText = text;
    const QString price = text.trimmed();
    if (price.isEmpty() || price == QLatin1String("-") || price == QLatin1String("."))
        return;
    const std::optional<double> p = entryNumber(price);
    if (!p) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(EntryText::PriceNotNumber);
        return;
    }
    if (*p == 0 && s_.bAllowZero) {
        dCharge = 0;
        return;
    }
    const std::optional<double> q = entryNumber(noUnitsText);
    if (!q || *q == 0)
        return;
    if (!bValidCode || bPriceBreaks || bBucketPrice)
        return;
    CalcCharge();
}

void SaleEntry::NoUnitsEditChange(const QString& text)
{
    noUnitsText = text;
    const QString units = text.trimmed();
    if (units.isEmpty())
        return;
    const std::optional<double> q = entryNumber(units);
    if (!q) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(EntryText::QuantityNotNumber);
        return;
    }
    if (*q == 0)
        return;
    const std::optional<double> p = entryNumber(unitPriceText);
    if (!p || *p <= 0) {
        if (s_.bAllowZero)
            dCharge = 0;
        return;
    }
    if (!bValidCode || bPriceBreaks || bBucketPrice)
        return;
    CalcCharge();
    changed();
}

void SaleEntry::CalcPrice()
{
    const std::optional<double> p = entryNumber(unitPriceText);
    if (!p || *p <= 0) {
        if (s_.bAllowZero)
            dCharge = 0;
        return;
    }
    const std::optional<double> q = entryNumber(noUnitsText);
    if (!q || *q == 0)
        return;
    CalcCharge();
}

void SaleEntry::DisplayCalcFields()
{
    const std::optional<double> p = entryNumber(unitPriceText);
    const std::optional<double> q = entryNumber(noUnitsText);
    if (!p || !q || *p == 0 || *q == 0)
        return;
    CalcCharge();
}

void SaleEntry::CalcCharge()
{
    const double price = Money::dollars(Money::centsFromText(unitPriceText));
    const std::optional<double> units = entryNumber(noUnitsText);
    if (!units)
        return;
    if (price <= 0)
        return;
    const EntryCharge c = calcCharge(price, *units, dItemDisc, price_);
    // The savings of this entry replace those of its earlier charge; they
    // join the docket's totals once, when the line is posted.
    pendingFullSale_ = c.fullSaleDelta;
    pendingActTot_ = c.actTotDelta;
    dCharge = c.charge;
    ChargeChange();
    if (dCharge > 0 && s_.bRefund)
        dCharge = -dCharge;
}

void SaleEntry::ChargeChange()
{
    if (bCashOut || dCharge == 0)
        return;
    // A refund line takes its GST back by the refund's rules (the charge's
    // content, turned negative by the posting); a negative quantity outside
    // refund mode is a line of its own negative amount and GST.
    dGSTAmt = s_.CalcGST(s_.bRefund ? std::fabs(dCharge) : dCharge);
    // A negative line waits for "Accept": it needs the refund's approval.
    if (dCharge < 0 || bOverRide || bEditing)
        return;
    // A discontinued item waits for the cashier; a code that starts a
    // longer one waits for Enter or a pause.
    if (item && item->discontinued())
        return;
    if (waitForEnd_) {
        if (!pause_)
            pause_ = platform::appClock().createTimer(kPauseMs, [this] {
                pause_->stop();
                if (waitForEnd_)
                    codeEntered();
            });
        pause_->start();
        return;
    }
    acceptNow();
}

void SaleEntry::codeEntered()
{
    if (pause_)
        pause_->stop();
    if (!waitForEnd_)
        return;
    waitForEnd_ = false;
    if (bValidCode && dCharge > 0 && !bOverRide)
        acceptNow();
    changed();
}

void SaleEntry::acceptNow()
{
    UpDateEntry();
}

PostingRequest SaleEntry::request(PostingMode mode) const
{
    PostingRequest r;
    r.mode = mode;
    r.slipNo = s_.dCurrSlipNo;
    if (item)
        r.item = *item;
    r.quantity = entryNumber(noUnitsText).value_or(0);
    r.charge = dCharge;
    r.gst = dGSTAmt;
    r.refund = s_.bRefund;
    r.manual = bOverRide;
    r.editing = bEditing;
    r.taxExempt = s_.bTaxExempt;
    r.gstOff = s_.bGSTOff;
    r.isCombo = bIsCombo;
    r.hasDetails = bHasDetails;
    r.clSh = s_.settings.bClSh;
    r.saleOn = s_.bSaleOn;
    r.itemsDesc = sItemsDesc;
    r.itemDisc = dItemDisc;
    r.perDisc = bPerDisc;
    r.dollDisc = bDollDisc;
    r.noPrint = s_.bNoPrint;
    r.isOrder = s_.bIsOrder;
    if (s_.bIsCust)
        r.cliCode = s_.sCliCode;
    r.gstRule = s_.gst();
    const QDateTime now = platform::appClock().now();
    r.today = now.date();
    r.timeText = longTimeText(now.time());
    return r;
}

EntryCheckInput SaleEntry::checkInput() const
{
    EntryCheckInput in;
    in.amountEntry = bCashOut || bPayment;
    in.laybyPayment = bIsLayby;
    in.validCode = bValidCode;
    in.amountText = cashEditText;
    in.quantityText = noUnitsText;
    in.charge = dCharge;
    try {
        const std::vector<DocketLine> docket = s_.records().lines(s_.dCurrSlipNo);
        if (!docket.empty())
            in.currentLineCode = docket.back().matCode;
    } catch (const data::DataError&) {
    }
    return in;
}

bool SaleEntry::PostEntries(bool)
{
    const PostingMode mode = bDeleting ? PostingMode::Void : bEditing ? PostingMode::Change : PostingMode::Add;
    checkRefused_ = false;
    if (mode != PostingMode::Void && !CheckEntries(checkInput())) {
        checkRefused_ = true;
        return false;
    }
    PostingRequest r = request(mode);
    if (mode == PostingMode::Void) {
        if (!selectedLine)
            return false;
        r.selectedTranCount = selectedLine->tranCount;
        r.oldGst = selectedLine->gstAmt;
        if (!LineCode::standsForNoItem(selectedLine->matCode)) {
            try {
                if (std::optional<StockItem> it = lookup_.byCode(selectedLine->matCode))
                    r.item = *it;
                else
                    r.item.nonStock = 1;
            } catch (const data::DataError&) {
                r.item.nonStock = 1;
            }
        }
    } else if (bCashOut || bPayment || bIsLayby) {
        r.special = bCashOut ? SpecialLine::CashOut : bPayment ? SpecialLine::PayOut : SpecialLine::Layby;
        r.specialCode = matCodeText;
        // The posting of a pay-out asks its reason (TPayOutDescForm).
        if (bPayment && sPayOutReason.isEmpty())
            sPayOutReason = s_.seams().prompts.payOutReason();
        r.payOutReason = sPayOutReason;
        if (bIsLayby)
            r.gst = s_.CalcGST(dCharge);
    } else {
        if (!item || !bValidCode)
            return false;
        // A negative quantity outside refund mode gives money back: it needs
        // the refund key's approval, and is logged as a refund is.
        if (givesMoneyBack(r)) {
            CounterRefunds refunds(s_);
            if (!refunds.mayRefund()) {
                checkRefused_ = true;
                return false;
            }
            s_.UpdateSecLog(shell::SecLogPurpose::ApprovingItemRefund);
        }
        if (bPrompt && !bEditing)
            GetPrompt();
        if (s_.settings.bUseDispOrds) {
            try {
                const QString desc = lookup_.stockLineDesc(item->stkLine);
                if (!desc.isEmpty())
                    r.lineRecpt = desc + docketNumberText(s_.dCurrSlipNo);
            } catch (const data::DataError&) {
            }
        }
    }
    const PostingResult result = posting_.PostEntries(r);
    if (!result.ok) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(PostingText::SomethingWrong + QLatin1Char('\n') + result.failure);
        return false;
    }
    afterPosting(r, result);
    return true;
}

void SaleEntry::afterPosting(const PostingRequest& r, const PostingResult& result)
{
    ++postings_;
    if (r.mode == PostingMode::Add) {
        dFullSale += pendingFullSale_;
        dActTot += pendingActTot_;
    }
    pendingFullSale_ = pendingActTot_ = 0;
    if (r.special == SpecialLine::CashOut) {
        dCashOut = s_.dCashOut = result.cashOut;
        dPayment = 0;
    } else if (r.special == SpecialLine::PayOut) {
        dPayment = result.payment;
        dCashOut = s_.dCashOut = 0;
    }
    if (result.voidedRefund)
        s_.bRefund = true;

    if (result.docketEmpty) {
        // The last line was voided: the docket starts again.
        s_.dTotRefund = 0;
        bToProcess = false;
        s_.setDueText(QStringLiteral("0.00"));
        if (s_.bLineDispOk) {
            LineDisplay& d = s_.seams().lineDisplay;
            d.clearText();
            d.displayTextAt(0, 0, EntryText::TotalDue + s_.dueText());
            d.displayTextAt(1, 0, QString());
        }
        s_.CreateNewSalesSlip();
    } else {
        // Refund total: grows by what a refund line changed, shrinks when
        // a refund line is changed or voided.
        if (r.mode == PostingMode::Add && r.refund)
            s_.dTotRefund += result.netDelta;
        else if (r.mode != PostingMode::Add && result.oldAmount < 0)
            s_.dTotRefund -= result.oldAmount;
        const double net = result.headerNetAmt;
        if (net >= s_.dTotRefund)
            s_.dTotRefund = net >= 0 ? 0 : net;
        s_.setDueText(r.special == SpecialLine::PayOut ? QStringLiteral("0.00") : Money::text(net));
        if (s_.bRefund && !bOverRide)
            bOverRide = true;
        if (s_.bLineDispOk) {
            LineDisplay& d = s_.seams().lineDisplay;
            d.displayTextAt(1, 0,
                            result.displayText.left(12) + QStringLiteral(" $") + Money::text(result.displayAmount));
            d.displayTextAt(0, 0, EntryText::TotalDue + s_.dueText());
        }
    }
    if (s_.bRefund || givesMoneyBack(r))
        s_.UpdateSecLog(shell::SecLogPurpose::Refund);
}

bool SaleEntry::givesMoneyBack(const PostingRequest& r) const
{
    return !r.refund && r.mode != PostingMode::Void && r.special == SpecialLine::None && r.quantity < 0;
}

void SaleEntry::GetPrompt()
{
    try {
        if (const std::optional<QString> note = lookup_.promptNote(item->matCode))
            platform::dialogs().messageBox(*note, EntryText::PromptCaption, platform::MessageKind::Plain);
    } catch (const data::DataError&) {
    }
}

bool SaleEntry::UpDateEntry()
{
    for (;;) {
        if (PostEntries(true))
            break;
        if (checkRefused_ || !bValidCode || platform::dialogs().ask(EntryText::TryAgain, platform::MessageButtons::YesNo)
                               != platform::Answer::Yes)
            return false;
    }
    bValidCode = false;
    // The entry is done: a change ends, adding resumes, refund mode ends.
    bEditing = false;
    bAdding = true;
    selectedLine.reset();
    bPayment = bIsLayby = false;
    bPrompt = bPriceBreaks = false;
    s_.bRefund = false;
    s_.bGSTOff = false;
    dCharge = dGSTAmt = dItemDisc = 0;
    bPerDisc = bDollDisc = false;
    InitFields();
    returnToDefaultMode();
    changed();
    return true;
}

bool SaleEntry::voidSelectedLine()
{
    bDeleting = true;
    const bool ok = PostEntries(false);
    bDeleting = false;
    selectedLine.reset();
    changed();
    return ok;
}

void SaleEntry::returnToDefaultMode()
{
    bOverRide = s_.settings.bManDef;
}

void SaleEntry::InitFields()
{
    if (pause_)
        pause_->stop();
    waitForEnd_ = false;
    codeDescLabel.clear();
    labelRed = false;
    unitPriceText = QStringLiteral("00.00");
    noUnitsText = QStringLiteral("1");
    bCashOut = false;
    bIsCombo = false;
    pendingFullSale_ = pendingActTot_ = 0;
    MatCodeEditChange(QString());
}

} // namespace brindle::pos
