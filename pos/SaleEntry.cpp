#include "pos/SaleEntry.h"

#include "data/DataError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "pos/CounterCommands.h"
#include "pos/CounterSession.h"
#include "pos/DetailItems.h"
#include "pos/DocketDiscount.h"
#include "pos/EntryChecks.h"
#include "pos/LineCommands.h"
#include "pos/Refunds.h"
#include "pos/seams/CounterPrompts.h"
#include "pos/seams/LineDisplay.h"
#include "shell/CashierTables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace brindle::pos {

SaleEntry::SaleEntry(CounterSession& session)
    : s_(session), lookup_(session.records().dataFolder(), session.iCoyCode), posting_(session.records(), lookup_),
      packages_(session, lookup_, posting_)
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
    bPriceBreaks = bBucketPrice = false;
    setUnitPriceText(QStringLiteral("0.00"));
    dCharge = 0;
    dBucketPrice = 0;
    iBucketUnits = iBucketId = 0;
    item.reset();
    entryFacts_.reset();
}

void SaleEntry::MatCodeEditChange(const QString& text)
{
    // An entry is a command: refused, the entry stays as it was.  With no
    // docket open the panel takes no input (its accept says why).
    if (!text.isEmpty()
        && (s_.docketState() == CounterState::NoneOpen || !s_.takes(CounterCommand::EnterItem))) {
        changed();
        return;
    }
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
        entryFacts_.reset();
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
    setNumbers_.clear();
    entryFacts_.reset();
    try {
        group = lookup_.group(sGrp);
        table = lookup_.priceTable(s);
        // Found under its own code: what the entry read is what the
        // docket's pricing would read of it (LinePosting::PostEntries).
        if (!found->byBarCode && it.matCode == s)
            entryFacts_ = ItemFacts{it, group, table};
        freshSetNumbers(s, table);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    // The pieces of a detail item are chosen before it is priced.
    if (!bEditing && !bDeleting && s_.settings.bClSh && bHasDetails && !bIsLayby) {
        if (!chooseDetails(s, it.matDesc)) {
            CancelSale();
            setUnitPriceText(QStringLiteral("0.00"));
            changed();
            return;
        }
    }
    price_ = priceItem(it, group, {s_.settings.bStoreSaleOn, s_.settings.dStoreDisc}, platform::appClock().today(),
                       detailsUnitPrice_, bIsLayby);
    s_.bSaleOn = price_.bSaleOn;
    dDisc = price_.dDisc;
    dSpecAmt = price_.dSpecAmt;
    dNormUnit = price_.dNormUnit;
    // The item's own GST rule: none only when its group carries none (not
    // what an entry cleared before it left behind).
    s_.bGSTOff = price_.gstOff.value_or(false);
    if (bEditing || bDeleting || price_.loadDiscLimit)
        dStkDiscLimit = it.discLimit;
    bAdding = !bOverRide && !bEditing;

    // 6. Price table: breaks and sets are priced by their own rules.
    setPriceTableValues(table);
    if (bPriceBreaks) {
        breaks = GetPriceBreaks(*table);
        bOverRide = true;
        inLookup_ = true;
        GetJCUnitRate();
        inLookup_ = false;
    }

    // 8. Unit price; in automatic mode a price above 0 accepts the entry.
    if (it.matPrice == 0 && !bOverRide)
        bOverRide = true;
    inLookup_ = true;
    setUnitPriceText(price_.unitPriceText);
    inLookup_ = false;

    // 9. and 10. Charge, unless the entry was accepted meanwhile: a plain
    // item (no set) by CalcPrice, a set item, package or combo by the
    // step for its kind.
    if (bValidCode && !bIsLayby) {
        if (!bBucketPrice && it.subGroup.isEmpty())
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
        // Nothing charged carries no GST.
        dCharge = dGSTAmt = 0;
        return;
    }
    const std::optional<double> q = entryNumber(noUnitsText);
    if (!q || *q == 0)
        return;
    if (!bValidCode)
        return;
    dispatchCharge();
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
    // A break item's unit price follows the quantity, also back from a
    // quantity that had no break price ("0.00").
    if (bValidCode && bPriceBreaks) {
        GetJCUnitRate();
        CalcRizAvasCharge();
        changed();
        return;
    }
    const std::optional<double> p = entryNumber(unitPriceText);
    if (!p || *p <= 0) {
        if (s_.bAllowZero)
            dCharge = dGSTAmt = 0;
        return;
    }
    if (!bValidCode)
        return;
    dispatchCharge();
    changed();
}

void SaleEntry::CalcPrice()
{
    const std::optional<double> p = entryNumber(unitPriceText);
    if (!p || *p <= 0) {
        if (s_.bAllowZero)
            dCharge = dGSTAmt = 0;
        return;
    }
    const std::optional<double> q = entryNumber(noUnitsText);
    if (!q || *q == 0)
        return;
    dispatchCharge();
}

void SaleEntry::DisplayCalcFields()
{
    const std::optional<double> p = entryNumber(unitPriceText);
    const std::optional<double> q = entryNumber(noUnitsText);
    if (!p || !q || *p == 0 || *q == 0)
        return;
    dispatchCharge();
}

void SaleEntry::dispatchCharge()
{
    if (bPriceBreaks) {
        CalcRizAvasCharge();
    } else if (!bBucketPrice) {
        CalcCharge();
    } else if (iBucketId != 0) {
        // A sale among the set's units on the docket (less those of the
        // line being changed); a refund by its own units, the docket's
        // pricing giving back what units sold here were charged.
        const double q = entryNumber(noUnitsText).value_or(0);
        double onDocket = s_.bRefund ? 0 : FindBucketItems();
        if (!s_.bRefund && bEditing && selectedLine && setNumberOf(selectedLine->matCode) == iBucketId)
            onDocket -= lineStockUnits(*selectedLine);
        CalcBucketCharge(onDocket + q, q, item ? lookupText(matCodeText) : QString(),
                         entryNumber(unitPriceText).value_or(0));
    }
}

void SaleEntry::setPriceTableValues(const std::optional<PriceTableRow>& table)
{
    // A set of no set size has no remainder: the item sells at its price.
    const bool setRow = table && table->setMember() && table->setUnits() >= 1;
    bPriceBreaks = table && table->priceBreaks();
    bBucketPrice = setRow;
    dBucketPrice = setRow ? table->setUnitPrice() : 0;
    iBucketUnits = setRow ? table->setUnits() : 0;
    iBucketId = setRow ? table->setNumber() : 0;
}

void SaleEntry::GetJCUnitRate()
{
    const double q = entryNumber(noUnitsText).value_or(0);
    dJCRRP = pos::GetJCUnitRate(breaks, q, item ? item->matPrice : 0);
    setUnitPriceText(Money::text(dJCRRP));
}

void SaleEntry::CalcRizAvasCharge()
{
    pendingFullSale_ = pendingActTot_ = 0;
    const double price = Money::dollars(Money::centsFromText(unitPriceText));
    if (price > 0) {
        const double disc = dItemDisc != 0 ? std::max(dItemDisc, 0.0) : dDisc;
        const double units = entryNumber(noUnitsText).value_or(0);
        // The break unit price, not the text of the price field: a price
        // typed over it does not change the charge.
        double charge = units * dJCRRP;
        pendingFullSale_ = units * dNormUnit;
        if (disc != 0) {
            charge -= charge * disc / 100;
            pendingActTot_ = charge;
        }
        dCharge = charge;
    } else {
        // A quantity no break price applies to charges nothing.
        dCharge = dGSTAmt = 0;
    }
    if (dCharge != 0) {
        dCharge = s_.bRefund ? -std::fabs(dCharge) : std::fabs(dCharge);
        ChargeChange();
    }
}

double SaleEntry::FindBucketItems()
{
    // The units the docket nets: returns taken off.
    double units = 0;
    const std::vector<DocketLine> lines = posting_.currentLines(s_.dCurrSlipNo);
    readSetNumbers(lines);
    for (const DocketLine& l : lines) {
        const int set = setNumberOf(l.matCode);
        if (set != 0 && set == iBucketId)
            units += lineStockUnits(l);
    }
    return units;
}

QString SaleEntry::FindBucketStatus(const QString& code)
{
    const std::optional<PriceTableRow> row = lookup_.priceTable(code);
    freshSetNumbers(code, row);
    if (row && row->setMember() && row->setUnits() >= 1) {
        setPriceTableValues(row);
        return code;
    }
    bBucketPrice = false;
    dBucketPrice = 0;
    iBucketUnits = 0;
    return {};
}

double SaleEntry::GetRRPfromBucket(const QString& code)
{
    const std::optional<PriceTableRow> row = lookup_.priceTable(code);
    return row ? row->rrp : 0;
}

void SaleEntry::CalcBucketCharge(double total, double newUnits, const QString& code, double price)
{
    double p = price;
    if (total == 0) {
        p = std::max(entryNumber(unitPriceText).value_or(0), 0.0);
        total = entryNumber(noUnitsText).value_or(0);
    }
    if (code.isEmpty() || total == 0 || iBucketUnits < 1 || newUnits == 0)
        return;
    // The entry's share: the set's lines on the docket are priced again
    // with it once it is posted (LinePosting::settleDocket).
    const SetSplit split = splitSetEntry(total, newUnits, iBucketUnits);
    pendingFullSale_ = pendingActTot_ = 0;
    dCharge = split.setUnits * dBucketPrice + split.normalUnits * p;
    if (dCharge != 0) {
        dCharge = s_.bRefund ? -std::fabs(dCharge) : std::fabs(dCharge);
        ChargeChange();
    }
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
    if (item) {
        r.item = *item;
        if (entryFacts_ && entryFacts_->item->matCode == item->matCode)
            r.itemFacts = entryFacts_;
    }
    r.quantity = entryNumber(noUnitsText).value_or(0);
    r.charge = dCharge;
    r.gst = dGSTAmt;
    r.refund = s_.bRefund;
    r.manual = bOverRide;
    r.editing = bEditing;
    if (bEditing && selectedLine)
        r.changeTranCount = selectedLine->tranCount;
    // Exemption takes nothing off an item that carries no GST.  A discount
    // given to a line keeps the line's own exemption (one exempted by a touch
    // button is charged in full).
    r.taxExempt = s_.bTaxExempt && !s_.bGSTOff;
    if (bEditing && selectedLine && (bPerDisc || bDollDisc) && !selectedLine->discKind.trimmed().isEmpty())
        r.taxExempt = selectedLine->taxExempt == 1 && !s_.bGSTOff;
    r.gstOff = s_.bGSTOff;
    r.isCombo = bIsCombo;
    r.hasDetails = bHasDetails;
    r.clSh = s_.settings.bClSh;
    r.saleOn = s_.bSaleOn;
    r.itemsDesc = sItemsDesc;
    r.dayPrice = price_.unitPrice;
    r.salePercent = price_.dDisc;
    // A price typed over the day's; a break item's is not what it charges.
    if (!bPriceBreaks && Money::centsFromText(unitPriceText) != Money::cents(price_.unitPrice))
        r.typedPrice = Money::dollars(Money::centsFromText(unitPriceText));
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

EntryCheckInput SaleEntry::checkInput(const std::vector<DocketLine>* docket) const
{
    EntryCheckInput in;
    in.amountEntry = bCashOut || bPayment;
    in.laybyPayment = bIsLayby;
    in.validCode = bValidCode;
    in.amountText = cashEditText;
    in.quantityText = noUnitsText;
    in.charge = dCharge;
    if (docket && !docket->empty())
        in.currentLineCode = docket->back().matCode;
    return in;
}

bool SaleEntry::PostEntries(bool)
{
    // Refused, not failed: nothing to try again.
    if (!s_.docketTakesCommands()) {
        checkRefused_ = true;
        return false;
    }
    const PostingMode mode = bDeleting ? PostingMode::Void : bEditing ? PostingMode::Change : PostingMode::Add;
    checkRefused_ = overLimit_ = false;
    // The docket's lines, read once for the check (its current line's code),
    // the posting (the line an entry joins) and the pricing after it (with
    // the posted line put in).  A failed read leaves the posting to read
    // them again and report it.
    std::optional<std::vector<DocketLine>> docket;
    posting_.useGst(s_.gst());
    if (mode != PostingMode::Void) {
        try {
            docket = posting_.currentLines(s_.dCurrSlipNo);
        } catch (const data::DataError&) {
            docket.reset();
        }
        if (!CheckEntries(checkInput(docket ? &*docket : nullptr))) {
            checkRefused_ = true;
            return false;
        }
    }
    PostingRequest r = request(mode);
    if (mode == PostingMode::Void) {
        if (!selectedLine)
            return false;
        r.selectedTranCount = selectedLine->tranCount;
        r.oldGst = selectedLine->gstAmt;
        r.keepEmptyDocket = keepEmptyDocket_;
        if (!LineCode::standsForNoItem(selectedLine->matCode)) {
            try {
                // A package's component may name its item by bar code.
                if (std::optional<StockItem> it = lookup_.componentItem(selectedLine->matCode))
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
        // A price-break item is never posted at nothing: a quantity its
        // breaks and unit price give no price for is refused, free sales
        // or not.
        if (bPriceBreaks && dCharge == 0) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(LineCommandText::NoUnitPrice);
            checkRefused_ = true;
            return false;
        }
        // The discount limit, on the docket as the entry would leave it,
        // before anything is asked, logged or written.
        r.docketLines = docket && r.slipNo == s_.dCurrSlipNo ? &*docket : nullptr;
        std::optional<QString> overLimit;
        try {
            overLimit = discountRefusalAfter(r);
        } catch (const data::DataError& e) {
            overLimit = QString::fromStdString(e.what());
        }
        r.docketLines = nullptr;
        if (overLimit) {
            platform::dialogs().beep();
            platform::dialogs().beep();
            platform::dialogs().showMessage(*overLimit);
            checkRefused_ = overLimit_ = true;
            return false;
        }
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
    // The prompts above write no lines: the lines read for the check stand.
    const bool standing = docket && r.slipNo == s_.dCurrSlipNo;
    if (standing)
        r.docketLines = &*docket;
    const PostingResult result = posting_.PostEntries(r);
    r.docketLines = nullptr;
    if (!result.ok) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(PostingText::SomethingWrong + QLatin1Char('\n') + result.failure);
        return false;
    }
    afterPosting(r, result, standing ? &*docket : nullptr);
    return true;
}

void SaleEntry::afterPosting(const PostingRequest& r, const PostingResult& result,
                             std::vector<DocketLine>* docket)
{
    ++postings_;
    lastRequest_ = r;
    lastResult_ = result;
    entryFacts_.reset();
    // The lines as they stand: those read before an item's entry with its
    // line put in (a cash-out, pay-out or lay-by line is not read back
    // whole, a void's lines are not read before it).
    std::optional<std::vector<DocketLine>> standing;
    if (docket && r.special == SpecialLine::None && r.mode != PostingMode::Void)
        standing = LinePosting::linesAfter(std::move(*docket), result);
    // Pieces of a detail item handed back by a void or a refund.
    if (s_.settings.bClSh && r.special == SpecialLine::None && r.item.hasItems == 1
        && (r.mode == PostingMode::Void || (r.refund && entrySteps(r.path).refundPiecesAfterPosting))) {
        standing.reset();
        returnDetails(r.mode == PostingMode::Void ? result.line.matCode : r.item.matCode, r.item.matDesc);
    }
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

    if (result.docketEmpty) {
        // The last line was voided: the docket starts again.
        s_.dTotRefund = 0;
        s_.setDueText(QStringLiteral("0.00"));
        if (s_.bLineDispOk) {
            LineDisplay& d = s_.seams().lineDisplay;
            d.clearText();
            d.displayTextAt(0, 0, EntryText::TotalDue + s_.dueText());
            d.displayTextAt(1, 0, QString());
        }
        // "Void docket" keeps the emptied docket open under its number.
        if (!r.keepEmptyDocket)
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
        if (r.special == SpecialLine::PayOut)
            s_.setDueText(QStringLiteral("0.00"));
        else
            s_.showDocketTotal(net);
        if (s_.bRefund && !bOverRide)
            bOverRide = true;
        if (s_.bLineDispOk) {
            LineDisplay& d = s_.seams().lineDisplay;
            d.displayTextAt(1, 0,
                            result.displayText.left(12) + QStringLiteral(" $") + Money::text(result.displayAmount));
            d.displayTextAt(0, 0, EntryText::TotalDue + s_.dueText());
        }
    }
    // Every line of the docket priced again by the one rule, from the lines
    // and header totals the posting left when nothing was written since.
    const HeaderTotals header{result.headerNetAmt, result.headerGstAmt};
    if (!result.docketEmpty)
        settleDocket(standing ? &*standing : nullptr, standing ? &header : nullptr);
    if (s_.bRefund || result.voidedRefund || givesMoneyBack(r))
        s_.UpdateSecLog(shell::SecLogPurpose::Refund);
}

namespace {

// What each line of the docket saves the customer, in cents, by the one
// rule: its charge with no discount of its own and no typed price, less its
// charge.  Lines of no item, docket discounts and a package's parts save
// nothing of their own.
std::vector<qint64> discountsGiven(const SaleEntry& e, const std::vector<DocketLine>& lines)
{
    std::vector<DocketLine> plain = lines;
    for (DocketLine& l : plain) {
        l.discount = 0;
        l.discPrior.clear();
        l.priceTyped = 0;
        l.typedPrice = 0;
    }
    const std::vector<DocketLine> charged = e.pricedAsTheyWouldBe(lines);
    const std::vector<DocketLine> full = e.pricedAsTheyWouldBe(std::move(plain));
    std::vector<qint64> out(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const DocketLine& l = lines[i];
        if (l.matCode == LineCode::Voucher || LineCode::standsForNoItem(l.matCode) || !l.packId.trimmed().isEmpty())
            continue;
        out[i] = Money::cents(full[i].netPrice) - Money::cents(charged[i].netPrice);
    }
    return out;
}

} // namespace

std::optional<QString> SaleEntry::discountRefusalAfter(const PostingRequest& r)
{
    const double cashierLimit = s_.dDiscLimit;
    if (cashierLimit == 0 && r.item.discLimit == 0)
        return std::nullopt;
    const std::vector<DocketLine> before = r.docketLines ? *r.docketLines : posting_.currentLines(r.slipNo);
    const std::optional<std::vector<DocketLine>> after = posting_.linesIfPosted(r);
    if (!after)
        return std::nullopt;
    std::map<qint64, qint64> was;
    const std::vector<qint64> given = discountsGiven(*this, before);
    for (size_t i = 0; i < before.size(); ++i)
        was[before[i].tranCount] = given[i];
    const std::vector<qint64> now = discountsGiven(*this, *after);
    for (size_t i = 0; i < after->size(); ++i) {
        const DocketLine& l = (*after)[i];
        const auto prior = l.tranCount != 0 ? was.find(l.tranCount) : was.end();
        if (now[i] <= (prior != was.end() ? prior->second : 0))
            continue;
        const double itemLimit = l.matCode == r.item.matCode ? r.item.discLimit : 0;
        if (std::optional<QString> refusal = discountRefusal(Money::dollars(now[i]), cashierLimit, itemLimit))
            return refusal;
    }
    return std::nullopt;
}

SettleContext SaleEntry::settleContext() const
{
    SettleContext context;
    context.gst = s_.gst();
    context.taxExempt = s_.bTaxExempt;
    context.store = {s_.settings.bStoreSaleOn, s_.settings.dStoreDisc};
    context.today = platform::appClock().today();
    return context;
}

std::vector<DocketLine> SaleEntry::pricedAsTheyWouldBe(std::vector<DocketLine> lines) const
{
    const SettleContext context = settleContext();
    const std::vector<PricedLine> priced = priceDocket(posting_.pricingLines(lines, context), context.gst);
    for (size_t i = 0; i < lines.size() && i < priced.size(); ++i) {
        lines[i].netPrice = priced[i].netPrice;
        lines[i].gstAmt = priced[i].gstAmt;
    }
    return lines;
}

void SaleEntry::settleDocket(const std::vector<DocketLine>* standing, const HeaderTotals* header)
{
    const SettleContext context = settleContext();
    try {
        const SettleResult r = posting_.settleDocket(s_.dCurrSlipNo, context, standing, header);
        if (!r.changed)
            return;
        s_.dTotRefund += r.refundDelta;
        if (r.headerNetAmt >= s_.dTotRefund)
            s_.dTotRefund = r.headerNetAmt >= 0 ? 0 : r.headerNetAmt;
        s_.showDocketTotal(r.headerNetAmt);
        if (s_.bLineDispOk)
            s_.seams().lineDisplay.displayTextAt(0, 0, EntryText::TotalDue + s_.dueText());
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        s_.RefreshDueAmount();
    }
    ++postings_;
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
    if (!s_.takes(bCashOut && !bEditing ? CounterCommand::CashOut : CounterCommand::Accept))
        return false;
    const bool special = bCashOut || bPayment || bIsLayby;
    // "Change item" keeps a line's kind: a package's components are
    // written, and taken back, with the package's own line only.
    if (!special && bEditing && selectedLine && bValidCode && item && changesKind(*selectedLine, *item)) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(EntryText::ChangeKind);
        return false;
    }
    const std::optional<StockItem> package =
        !special && bValidCode && item && item->isPackage() ? item : std::nullopt;
    const bool addingPackage = package && !bEditing;
    if (addingPackage && package->discontinued()) {
        platform::dialogs().beep();
        if (platform::dialogs().ask(PackageText::Discontinued, platform::MessageButtons::YesNo,
                                    platform::MessageKind::Warning)
            != platform::Answer::Yes)
            return false;
    }
    const double packageCount = entryNumber(noUnitsText).value_or(0);
    const bool refund = s_.bRefund;
    const bool manual = bOverRide;
    for (;;) {
        if (PostEntries(true)) {
            if (addingPackage) {
                // The package's own line is posted: now its contents.
                const PackageOutcome o = packages_.ConfirmPackageComponents(*package, packageCount, refund, manual);
                if (o == PackageOutcome::Confirmed)
                    break;
                takeBackLastPosting();
                if (o == PackageOutcome::Declined) {
                    if (!bOverRide)
                        InitFields();
                    changed();
                    return false;
                }
            } else if (package && bEditing) {
                // A package line changed: its components follow its
                // quantity, all of them or none; none leaves the line as
                // it was, as a package whose components could not be
                // written is taken back.
                if (packages_.ChangePackageLevels(package->matCode))
                    break;
                takeBackLastPosting();
            } else {
                break;
            }
        }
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

bool SaleEntry::enterCashOut(double amount)
{
    if (!s_.takes(CounterCommand::CashOut))
        return false;
    bCashOut = true;
    dCharge = amount;
    if (UpDateEntry())
        return true;
    bCashOut = false;
    dCharge = 0;
    return false;
}

bool SaleEntry::voidSelectedLine(bool keepEmptyDocket)
{
    bDeleting = true;
    keepEmptyDocket_ = keepEmptyDocket;
    const bool ok = PostEntries(false);
    keepEmptyDocket_ = false;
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
    cashEditText = QStringLiteral("0");
    bCashOut = false;
    bIsCombo = false;
    breaks = {};
    dJCRRP = 0;
    pendingFullSale_ = pendingActTot_ = 0;
    panel.codeEnabled = true;
    panel.stockListEnabled = true;
    MatCodeEditChange(QString());
    ChangeFields();
}

void SaleEntry::endDocketEntry()
{
    bEditing = bDeleting = false;
    bAdding = true;
    selectedLine.reset();
    bPayment = bCashOut = bIsLayby = false;
    dCharge = dGSTAmt = dItemDisc = 0;
    bPerDisc = bDollDisc = false;
    sPayOutReason.clear();
    entryFacts_.reset();
}

bool SaleEntry::changesKind(const DocketLine& line, const StockItem& now)
{
    std::optional<StockItem> was;
    try {
        was = lookup_.byCode(line.matCode);
    } catch (const data::DataError&) {
        return false;
    }
    const bool wasPackage = was && was->isPackage();
    return wasPackage != now.isPackage();
}

void SaleEntry::CancelSale()
{
    bEditing = false;
    bAdding = true;
    selectedLine.reset();
    s_.bTaxExempt = false;
    s_.bRefund = false;
    bPriceBreaks = false;
    bPrompt = false;
    bPayment = false;
    bIsLayby = false;
    dCharge = dGSTAmt = dItemDisc = 0;
    bPerDisc = bDollDisc = false;
    InitFields();
}

void SaleEntry::ChangeFields()
{
    if (bCashOut || bPayment || bIsLayby)
        SetToCashOut();
    else
        SetToSales();
}

void SaleEntry::SetToCashOut()
{
    panel.codeCaption.clear();
    if (bIsLayby) {
        panel.amountCaption = EntryText::LaybyAmount;
    } else {
        panel.amountCaption = bCashOut ? EntryText::CashOutAmount : EntryText::ExpenseAmount;
        matCodeText = bCashOut ? LineCode::CashOut : LineCode::Expense;
    }
    panel.codeEnabled = false;
    panel.amountVisible = true;
    panel.amountFocused = true;
    panel.stockListEnabled = false;
    panel.quantityCaption = QStringLiteral(" ");
    panel.unitPriceVisible = false;
    panel.quantityVisible = false;
    codeDescLabel.clear();
    labelRed = false;
    panel.stockLinePanelEnabled = false;
}

void SaleEntry::SetToSales()
{
    panel.codeCaption = EntryText::CodeCaption;
    panel.amountCaption.clear();
    panel.quantityCaption = EntryText::QuantityCaption;
    panel.quantityVisible = true;
    panel.unitPriceVisible = true;
    panel.amountVisible = false;
    panel.amountFocused = false;
    panel.stockLinePanelEnabled = true;
}

void SaleEntry::takeBackLastPosting()
{
    try {
        const double net = posting_.takeBack(lastRequest_, lastResult_);
        if (lastRequest_.refund)
            s_.dTotRefund -= lastResult_.netDelta;
        s_.showDocketTotal(net);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        s_.RefreshDueAmount();
    }
    ++postings_;
    // The posting's pricing priced the docket's other lines with the line
    // taken back (a refund of the item against its sale): priced again
    // without it.
    settleDocket();
}

DetailsPrompt SaleEntry::showDetails(const QString& code, const QString& desc, const QString& action,
                                     const QString& otherCode)
{
    DetailsPrompt d(lookup_, s_.records().dataFolder());
    d.iCoyCode = s_.iCoyCode;
    d.sMatCode = code;
    d.sBarCode = otherCode;
    d.sAction = action;
    d.sDesc = desc;
    d.FormActivate();
    s_.seams().prompts.showDetails(d);
    return d;
}

bool SaleEntry::chooseDetails(const QString& code, const QString& desc)
{
    const DetailsPrompt d = showDetails(code, desc, actionBeforePosting(PostingPath::Keyed, s_.bRefund));
    if (d.dNoSold == 0)
        return false;
    sItemsDesc = d.sItemDesc;
    noUnitsText = Money::text(d.dNoSold);
    detailsUnitPrice_ = d.dSalesValue / d.dNoSold;
    return true;
}

void SaleEntry::returnDetails(const QString& code, const QString& desc)
{
    showDetails(code, desc, DetailAction::Return);
}

int SaleEntry::setNumberOf(const QString& code)
{
    if (setNumbersSlip_ != s_.dCurrSlipNo) {
        setNumbers_.clear();
        setNumbersSlip_ = s_.dCurrSlipNo;
    }
    auto it = setNumbers_.find(code);
    if (it == setNumbers_.end()) {
        const std::optional<PriceTableRow> row = lookup_.priceTable(code);
        posting_.notePriceRow(code, row);
        noteEntryRow(code, row);
        it = setNumbers_.emplace(code, row ? row->setNumber() : 0).first;
    }
    return it->second;
}

void SaleEntry::readSetNumbers(const std::vector<DocketLine>& lines)
{
    if (setNumbersSlip_ != s_.dCurrSlipNo) {
        setNumbers_.clear();
        setNumbersSlip_ = s_.dCurrSlipNo;
    }
    QStringList codes;
    for (const DocketLine& l : lines)
        if (!l.matCode.isEmpty() && !setNumbers_.count(l.matCode) && !codes.contains(l.matCode))
            codes.push_back(l.matCode);
    if (codes.isEmpty())
        return;
    const std::vector<std::optional<PriceTableRow>> rows = lookup_.priceTables(codes);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const std::optional<PriceTableRow>& row = rows[size_t(i)];
        posting_.notePriceRow(codes[i], row);
        noteEntryRow(codes[i], row);
        setNumbers_.emplace(codes[i], row ? row->setNumber() : 0);
    }
}

void SaleEntry::noteEntryRow(const QString& code, const std::optional<PriceTableRow>& row)
{
    if (entryFacts_ && entryFacts_->item->matCode == code)
        entryFacts_->row = row;
}

void SaleEntry::freshSetNumbers(const QString& code, const std::optional<PriceTableRow>& row)
{
    noteEntryRow(code, row);
    setNumbers_.clear();
    setNumbersSlip_ = s_.dCurrSlipNo;
    setNumbers_[code] = row ? row->setNumber() : 0;
}

} // namespace brindle::pos
