#include "tender/PayMethod.h"

#include "tender/TenderAmounts.h"
#include "data/DataError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Printers.h"
#include "pos/CounterSession.h"
#include "tender/TenderMoney.h"
#include "pos/Money.h"
#include "pos/SaleJournal.h"
#include "pos/SaleRecords.h"
#include "pos/TillPayment.h"
#include "pos/seams/CounterPrompts.h"
#include "pos/seams/LineDisplay.h"
#include "pos/seams/SaleDocuments.h"

#include <QScopeGuard>

#include <cmath>
#include <exception>
#include <tuple>

namespace brindle::payment {

namespace Money = pos::Money;
using namespace amount;

namespace {


// To append a word: "/" and the word after a non-empty text.
void appendWord(QString& text, const QString& word)
{
    text = text.isEmpty() ? word : text + QLatin1Char('/') + word;
}

} // namespace

QString PayMethodText::cardKept(double amount)
{
    return QStringLiteral("The card payment of $%1 was approved and stays with this docket. "
                          "Press 'Accept F2' to complete the sale.")
        .arg(f(amount));
}

QString PayMethodText::cardKeptForDocket(double amount)
{
    return QStringLiteral("The card payment of $%1 approved for this docket is kept. "
                          "Complete the sale with 'Other tenders' and 'Accept F2'.")
        .arg(f(amount));
}

PayMethodContext PayMethodContext::of(pos::CounterSession& s, pos::CompletionSteps& steps)
{
    PayMethodContext c(s.records(), steps, s.seams().prompts, s.seams().lineDisplay, s.seams().documents);
    c.iCoyCode = s.iCoyCode;
    c.dCurrSlipNo = s.dCurrSlipNo;
    c.sCashier = s.sCashier;
    c.dTotRefund = s.dTotRefund;
    c.dCashOut = s.dCashOut;
    c.bToProcess = s.bToProcess;
    c.dLoyalPoints = s.dLoyalPoints;
    c.sMessage = s.sMessage;
    c.sCountry = s.sCountry;
    c.bPrint60 = s.settings.bPrint60;
    c.bUDSlip = s.bUDSlip;
    c.bLineDispOk = s.bLineDispOk;
    c.floatRecNo = s.floatRecNo();
    c.programDir = platform::paths().programDir();
    return c;
}

PayMethodRules::PayMethodRules(PayMethodContext context, TenderRunner runTender, RefundTypePrompt selectRefundType)
    : basis_([this] {
          return pos::readSaleBasis(ctx_.records, {ctx_.dCurrSlipNo, ctx_.floatRecNo, false, false});
      }),
      ctx_(std::move(context)), runTender_(std::move(runTender)), selectRefundType_(std::move(selectRefundType))
{
    ctx_.steps.forDocket(ctx_.dCurrSlipNo);
}

void PayMethodRules::setFlag(bool& flag)
{
    bEFTPOS = bCashCoup = bOffLine = bEFTPOSCoup = bCoupon = bRefCr = false;
    flag = true;
}

void PayMethodRules::ClearSalesFields()
{
    dCashAmt = dEFTPOS = dCoupon = dManEFTCC = dCrNote = 0;
    setFlag(dChkTotal < 0 ? bRefCr : bEFTPOS);
}

void PayMethodRules::FormActivate()
{
    if (activated_)
        return;
    activated_ = true;
    edChange = QStringLiteral("0.00");
    acceptVisible = false;
    Label15 = f(dChkTotal);
    Label13 = QStringLiteral("0.00");
    sPayMethod.clear();
    bSaveOk = false;
    dActChange = 0;
    sRefType.clear();
    sCountry = ctx_.sCountry.trimmed().isEmpty() ? QStringLiteral("NZ") : ctx_.sCountry.trimmed();
    ClearSalesFields();
    bSet = true;
    if (dChkTotal < 0) {
        setFlag(bRefCr);
        SelectRefundType();
        dCrNote = sRefType == Tender::Cash ? Money::dollars(Money::refundRounding(c(dChkTotal))) : dChkTotal;
        acceptVisible = acceptEnabled = true;
    }
    if (ctx_.kept && *ctx_.kept && (*ctx_.kept)->slipNo == ctx_.dCurrSlipNo) {
        // The docket's card payment approved before: stored, never charged again.
        const KeptCardPayment& k = **ctx_.kept;
        dCashAmt = k.dCashAmt, dEFTPOS = k.dEFTPOS, dCoupon = k.dCoupon, dManEFTCC = k.dManEFTCC;
        bEFTPOS = false;
        bCashCoup = k.bCashCoup, bOffLine = k.bOffLine, bEFTPOSCoup = k.bEFTPOSCoup, bCoupon = k.bCoupon;
        Label13 = k.Label13;
        edChange = k.edChange;
        dActChange = k.dActChange;
        Label15 = QStringLiteral("0.00");
        SetPayMethod();
        acceptVisible = acceptEnabled = true;
        platform::dialogs().showMessage(PayMethodText::cardKept(k.card()));
    }
}

bool PayMethodRules::cardNotApproved()
{
    const double card = dEFTPOS + dManEFTCC;
    if (c(card) == 0)
        return true;
    platform::dialogs().beep();
    platform::dialogs().showMessage(PayMethodText::cardKept(card));
    return false;
}

void PayMethodRules::keepCardPayment()
{
    if (bSaveOk || c(dEFTPOS + dManEFTCC) == 0)
        return;
    KeptCardPayment k;
    k.slipNo = ctx_.dCurrSlipNo;
    k.dCashAmt = dCashAmt, k.dEFTPOS = dEFTPOS, k.dCoupon = dCoupon, k.dManEFTCC = dManEFTCC;
    k.bCashCoup = bCashCoup, k.bOffLine = bOffLine, k.bEFTPOSCoup = bEFTPOSCoup, k.bCoupon = bCoupon;
    k.Label13 = Label13;
    k.edChange = edChange;
    k.dActChange = dActChange;
    if (ctx_.kept)
        *ctx_.kept = k;
    platform::dialogs().beep();
    platform::dialogs().showMessage(PayMethodText::cardKeptForDocket(k.card()));
}

bool PayMethodRules::SelectRefundType()
{
    sRefType = selectRefundType_ ? selectRefundType_() : QString();
    bIsRefund = true;
    return !sRefType.isEmpty();
}

bool PayMethodRules::tenderAllowed()
{
    if (!cardNotApproved())
        return false;
    if (dChkTotal > 0)
        return true;
    platform::dialogs().beep();
    platform::dialogs().showMessage(PayMethodText::IsRefund);
    return false;
}

void PayMethodRules::BitBtn8Click()
{
    if (!tenderAllowed())
        return;
    setFlag(bCashCoup);
    afterTender(ActivatePayForm(Tender::CashCoupon), true, false);
}

void PayMethodRules::BitBtn16Click()
{
    if (!tenderAllowed())
        return;
    setFlag(bOffLine);
    afterTender(ActivatePayForm(Tender::Offline), false, false);
}

void PayMethodRules::BitBtn10Click()
{
    if (!tenderAllowed())
        return;
    setFlag(bEFTPOSCoup);
    afterTender(ActivatePayForm(Tender::EftCoupon), false, false);
}

void PayMethodRules::BitBtn13Click()
{
    if (!tenderAllowed())
        return;
    setFlag(bCoupon);
    afterTender(ActivatePayForm(Tender::Coupon), true, true);
}

// roundChange: the change is rounded ("Cash / Coupon" and "Coupon");
// processAlways: the sale is stored after a completed tender whatever the
// amount ("Coupon"), else only when something was tendered.
void PayMethodRules::afterTender(double amount, bool roundChange, bool processAlways)
{
    if (amount != 0) {
        Label13 = f(amount);
        Label15 = QStringLiteral("0.00");
    }
    if (roundChange && (amount != 0 || processAlways))
        changeRounding();
    if (bTranDone && (amount != 0 || processAlways))
        ProcessSale();
}

double PayMethodRules::takeOutcome(const QString& code, const TenderOutcome& out)
{
    double amount = 0;
    if (code == Tender::CashCoupon) {
        dCoupon = out.dEdit1;
        dCashAmt = out.dEdit2;
        amount = dEFTPOS + dCashAmt + dCoupon;
    } else if (code == Tender::Offline) {
        dManEFTCC = out.dEdit1;
        amount = dManEFTCC;
    } else if (code == Tender::EftCoupon) {
        dCoupon = out.dEdit1;
        dEFTPOS = out.dEdit2;
        amount = dEFTPOS + dCoupon;
    } else if (code == Tender::Coupon) {
        dCoupon = out.dEdit1;
        amount = dCoupon;
    }
    SetPayMethod();
    return amount;
}

std::optional<pos::StoredSale> PayMethodRules::journalApproval(const QString& code, const pos::TenderResult& approved)
{
    // The sale as this screen goes on to store it with the card approved:
    // the card part is what the approval paid beside the other part.  The
    // screen's own fields stay as they are: the tender may still end
    // unpaid (the part reversed), and only the outcome it hands back is
    // taken into them.
    const auto fields = std::tuple(dCashAmt, dEFTPOS, dCoupon, dManEFTCC, sPayMethod, bIncCash, Label13);
    const auto restore = qScopeGuard([&] {
        std::tie(dCashAmt, dEFTPOS, dCoupon, dManEFTCC, sPayMethod, bIncCash, Label13) = fields;
    });
    TenderOutcome out;
    out.bAccept = out.bTranOk = true;
    out.dAmtPaid = approved.dAmtPaid;
    out.dEdit1 = approved.dEdit1;
    out.dEdit2 = toCents(approved.dAmtPaid - approved.dEdit1);
    const double amount = takeOutcome(code, out);
    Label13 = f(amount);
    try {
        if (ctx_.programDir.isEmpty())
            return std::nullopt;
        const pos::StoredSale sale = composeSale();
        pos::SaleJournal journal(ctx_.programDir, ctx_.records.dataFolder());
        pos::journalCardApproval(journal, ctx_.programDir, sale);
        return sale;
    } catch (const std::exception&) {
        return std::nullopt;   // stored, or said to fail, once the screen closes
    }
}

double PayMethodRules::ActivatePayForm(const QString& code)
{
    bTranDone = false;
    double amount = 0;
    pos::TenderRequest request;
    request.dTotal = dChkTotal;
    request.sPayType = code;
    request.integratedEftpos = bEFTPOSOn;
    request.bFrmCounter = false;
    // Completing a docket paid in part: the card screen's stamp leaves the
    // docket's TENDERED, which already holds the earlier payments.
    request.bToProcess = ctx_.bToProcess;
    if (bEFTPOSOn)
        request.dCurrSlipNo = ctx_.dCurrSlipNo;
    // A card approved on the tender screen is journalled with its sale
    // before the screen stamps the docket, as the sale screen's tender keys
    // do: a lane stopped before this screen stores the sale completes it at
    // its next start.  An approval reversed or cancelled paid nothing.
    std::optional<pos::StoredSale> journalled;
    basis_.open();
    request.approved = [&](const pos::TenderResult& approved) { journalled = journalApproval(code, approved); };
    // Its reversal is noted on the journal before the terminal has it.
    request.reversing = [&] {
        return !journalled || pos::SaleJournal(ctx_.programDir, ctx_.records.dataFolder(), *journalled).markReversing();
    };
    const TenderOutcome out = runTender_ ? runTender_(request) : TenderOutcome{};
    if (journalled && !out.bAccept) {
        try {
            pos::SaleJournal(ctx_.programDir, ctx_.records.dataFolder(), *journalled).withdraw();
        } catch (const std::exception&) {
        }
    }
    if (out.bAccept) {
        bTranDone = out.bTranOk;
        amount = takeOutcome(code, out);
    }
    if (ctx_.bLineDispOk && amount::fieldValue(edChange) != 0)
        DisplayTotals();
    return amount;
}

void PayMethodRules::changeRounding()
{
    if (sCountry == QLatin1String("Fiji"))
        RoundFijiChange();
    else
        RoundChange();
}

void PayMethodRules::setChange(double change)
{
    const QString text = f(change);
    if (text == edChange)
        return;
    edChange = text;
    edChangeChange();
}

void PayMethodRules::RoundChange()
{
    const double tendered = amount::fieldValue(Label13);
    if (tendered == 0)
        return;
    const qint64 rounded = Money::roundChange(c(dChkTotal), c(tendered), pos::CashCountry::NewZealand);
    if (c(tendered) > c(dChkTotal))
        dActChange = tendered - dChkTotal;
    setChange(Money::dollars(rounded));
    acceptVisible = true;
    acceptEnabled = true;
    const qint64 whole = c(dChkTotal) / 100 * 100;
    if (c(tendered) < c(dChkTotal) && c(tendered) == whole)
        Label15 = QStringLiteral("0.00");
}

void PayMethodRules::RoundFijiChange()
{
    const double tendered = amount::fieldValue(Label13);
    if (tendered == 0)
        return;
    const qint64 rounded = Money::roundChange(c(dChkTotal), c(tendered), pos::CashCountry::Fiji);
    if (c(tendered) > c(dChkTotal))
        dActChange = tendered - dChkTotal;
    setChange(Money::dollars(rounded));
    if (rounded == 0) {
        Label15 = QStringLiteral("0.00");
        acceptVisible = true;
        acceptEnabled = c(tendered) >= c(dChkTotal);
    }
}

void PayMethodRules::edChangeChange()
{
    const double change = amount::fieldValue(edChange);
    if (change == 0)
        return;
    const auto till = pos::tillFloatAt(ctx_.records, ctx_.floatRecNo);
    if (till && c(change) > c(till->totInTill)) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(PayMethodText::TillShort);
    }
}

void PayMethodRules::SetPayMethod()
{
    sPayMethod.clear();
    const bool fiji = sCountry == QLatin1String("Fiji");
    if (!fiji && bEFTPOSCoup) {
        sPayMethod = PayMethodSaleType::EftposCoupon;
        bIncCash = true;
    }
    if (bOffLine && dManEFTCC != 0)
        appendWord(sPayMethod, PayMethodSaleType::Offline);
    if (bCashCoup) {
        sPayMethod = dCashAmt != 0 ? PayMethodSaleType::CashCoupon : PayMethodSaleType::Coupon;
        bIncCash = true;
    }
    if (bCoupon && dCoupon != 0) {
        appendWord(sPayMethod, PayMethodSaleType::Coupon);
        bIncCash = true;
    }
    if (bRefCr && dCrNote != 0 && !sRefType.isEmpty()) {
        if (sRefType == Tender::Cash) {
            sPayMethod = pos::SaleType::Refund;
            bIncCash = true;
        } else if (sRefType == Tender::Eftpos) {
            sPayMethod = pos::SaleType::Eftpos;
        } else {
            sPayMethod = PayMethodSaleType::CreditNote;
        }
    }
}

void PayMethodRules::Button1Click()
{
    ProcessSale();
}

void PayMethodRules::BitBtn1Click()
{
    bSaveOk = false;
    keepCardPayment();
    close();
}

void PayMethodRules::FormKeyDown(int key)
{
    if (key == Qt::Key_F2) {
        CompleteSale();
    } else if (key == Qt::Key_F5) {
        BitBtn1Click();
    } else if (key == Qt::Key_F6) {
        if (cardNotApproved())
            ClearSalesFields();
    }
}

void PayMethodRules::ProcessSale()
{
    if (dChkTotal < 0) {
        setFlag(bRefCr);
        // The cash refund keeps the rounded amount activation gave it.
        dCrNote = sRefType == Tender::Cash ? Money::dollars(Money::refundRounding(c(dChkTotal))) : dChkTotal;
        Label13 = f(dCrNote);
    }
    CompleteSale();
}

bool PayMethodRules::CompleteSale()
{
    bSaveOk = true;
    SetPayMethod();
    bSaveOk = SaveSlip();
    if (!bSaveOk)
        return false;
    if (ctx_.kept && *ctx_.kept && (*ctx_.kept)->slipNo == ctx_.dCurrSlipNo)
        ctx_.kept->reset();
    close();
    return true;
}

bool PayMethodRules::nothingInCash() const
{
    const qint64 due = c(dChkTotal);
    const bool fiji = sCountry == QLatin1String("Fiji");
    // Owed either way: a few cents the customer owes, or is owed (the
    // refund's rounding works on the amount's size).
    return due != 0 && (fiji ? Money::roundTo5(due) : Money::roundTo10(due)) == 0;
}

void PayMethodRules::close()
{
    if (ctx_.bLineDispOk && !closed)
        ctx_.display.release();
    closed = true;
}

pos::StoredSale PayMethodRules::composeSale() const
{
    const double tendered = amount::fieldValue(Label13);
    const double change = amount::fieldValue(edChange);
    const bool cashRefund = sRefType == Tender::Cash;
    const bool isSale = sRefType.isEmpty();
    // The cash handed back on a cash refund (the refund is negative).
    const double refunded = cashRefund ? -dCrNote : 0;
    const pos::SaleBasis basis = basis_.paid();
    const pos::DocketHeader* header = &basis.header;
    const pos::TillFloat* till = &basis.till;
    pos::StoredSale sale;
    sale.coyCode = ctx_.iCoyCode;
    sale.slipNo = ctx_.dCurrSlipNo;
    sale.floatRecNo = ctx_.floatRecNo;
    sale.floatBefore = pos::FloatTotals::of(*till);
    // The docket's own "CASH OUT" line, as on the sale screen (the
    // counter's dCashOut notes the last line posted, which a docket held
    // meanwhile or released from hold does not share).
    const double lineCashOut = pos::lineCashOutPaid(*header, pos::cashOutPaidBefore(*header, ctx_.bToProcess, false));
    pos::TillPayment payment;
    payment.due = dChkTotal;
    payment.tendered = tendered;
    payment.refund = !isSale || dChkTotal < 0;
    payment.cashRefund = cashRefund;
    payment.cash = payment.refund ? refunded : dCashAmt;
    payment.card = dEFTPOS;
    // The change comes out of the till whatever was tendered: a coupon
    // worth more than the sale is paid out in cash too.
    payment.change = change;
    payment.cashOut = lineCashOut;
    payment.country = pos::cashCountryFromText(sCountry);
    sale.floatAfter = pos::floatAfter(sale.floatBefore, payment, pos::FloatRoad::otherTenders());
    sale.payment = SaveReceipt();
    // A docket paid in part before keeps the payment rows it has.
    sale.paymentsBefore = basis.paymentsBefore;
    sale.cashier = ctx_.sCashier;
    sale.headerBefore = pos::StoredSale::HeaderBefore::of(*header);
    // A docket paid in part before is asked only what is still to pay: its
    // total stands, and its TENDERED adds this payment to the earlier ones.
    sale.netAmt = ctx_.bToProcess ? header->netAmt : dChkTotal;
    sale.gstAmt = header->gstAmt;
    sale.tendered = pos::headerTenderedAfter(*header, tendered, ctx_.bToProcess);
    sale.change = change;
    sale.cashOut = header->cashOut;
    sale.cashIn = dCashAmt > 0 ? dCashAmt : cashRefund ? -dCashAmt : 0;
    // A docket whose earlier payments cover it keeps their tender kind; one
    // whose due its cash rounding takes to nothing is a cash sale, or a cash
    // refund of nothing when it owes the customer those cents.
    sale.saleType = !sPayMethod.isEmpty()                 ? sPayMethod
                    : ctx_.bToProcess                     ? header->saleType
                    : nothingInCash() && dChkTotal < 0    ? pos::SaleType::Refund
                    : nothingInCash()                     ? PayMethodSaleType::Cash
                                                          : sPayMethod;
    sale.timeStr = header->timeStr;
    sale.dateStr = header->dateStr;
    return sale;
}

bool PayMethodRules::SaveSlip()
{
    const double tendered = amount::fieldValue(Label13);
    const double change = amount::fieldValue(edChange);
    const auto fail = [] {
        platform::dialogs().beep();
        platform::dialogs().showMessage(PayMethodText::NotCompleted);
        return false;
    };
    bool hasLines = false;
    try {
        hasLines = !ctx_.records.lines(ctx_.dCurrSlipNo).empty();
    } catch (const std::exception&) {
        return fail();
    }
    const bool storable =
        ctx_.dTotRefund != 0 || (dChkTotal != 0 ? c(tendered) != 0 || nothingInCash() : hasLines);
    if (!storable) {
        platform::dialogs().showMessage(PayMethodText::CheckTendered);
        return fail();
    }
    if (!hasLines)
        return fail();

    // The sale is worked out once, journalled in the lane's program folder
    // and then carried into the float row, the payment table and the header
    // (pos/SaleJournal.h): a retry, or the next start of a lane killed half
    // way, stores the journalled sale, so the float and the payment are never
    // counted twice.
    pos::CompletionSteps& steps = ctx_.steps.forDocket(ctx_.dCurrSlipNo);
    try {
        if (ctx_.programDir.isEmpty())
            throw data::DataError("no program folder to journal the sale in");
        pos::SaleJournal journal(ctx_.programDir, ctx_.records.dataFolder());
        std::optional<pos::StoredSale> kept = journal.read();
        if (!kept || kept->slipNo != ctx_.dCurrSlipNo || kept->coyCode != ctx_.iCoyCode) {
            const pos::StoredSale sale = composeSale();
            journal.write(sale);
            kept = sale;
        }
        pos::storeSale(ctx_.records, *kept);
        journal.clear();
        for (const pos::CompletionSteps::Step step :
             {pos::CompletionSteps::FloatTotals, pos::CompletionSteps::PaymentRow, pos::CompletionSteps::DocketHeader})
            steps.run(step, [] {});
    } catch (const std::exception&) {
        return fail();
    }

    bool printed = false;
    if (ctx_.prompts.confirm(PayMethodText::PrintReceipt)) {
        pos::ReceiptRequest r;
        r.iCoyCode = ctx_.iCoyCode;
        r.dSlipNo = ctx_.dCurrSlipNo;
        r.dNoPoints = ctx_.dLoyalPoints;
        r.sMessage = ctx_.sMessage;
        r.width60 = ctx_.bPrint60;
        r.userDefined = ctx_.bUDSlip;
        ctx_.documents.printReceipt(r);
        printed = true;
    }
    if (c(change) != 0) {
        if (ctx_.bLineDispOk)
            LineDisplaySale(QStringLiteral("Change:") + QStringLiteral(" ") + f(change));
        ctx_.prompts.showChange(change);
        bIncCash = true;
    }
    if (!printed && (bIncCash || ctx_.dCashOut != 0))
        OpenDrawer();
    return true;
}

pos::PaymentRow PayMethodRules::SaveReceipt() const
{
    pos::PaymentRow row = pos::PaymentRow::forDocket(ctx_.iCoyCode, ctx_.dCurrSlipNo, platform::appClock().today());
    row.cash = bCashCoup ? dCashAmt : 0;
    if (bEFTPOSCoup || bEFTPOS)
        row.eftpos = dEFTPOS;
    else if (bRefCr && sRefType == Tender::Eftpos)
        row.eftpos = dChkTotal;
    row.coupon = bCoupon || bCashCoup || bEFTPOSCoup ? dCoupon : 0;
    if (bOffLine && dManEFTCC != 0) {
        row.cc3 = dManEFTCC;
        row.cc3Name = PayMethodText::OfflineCardName.left(20);
    }
    // The amount refunded, positive, as the sale screen's refunds store it
    // and the receipt reads it (dCrNote carries the refund's sign).
    row.credNote = bRefCr ? std::fabs(dCrNote) : 0;
    row.redemption = ctx_.dLoyalPoints;
    return row;
}

void PayMethodRules::DisplayTotals()
{
    ctx_.display.clearText();
    ctx_.display.displayTextAt(0, 0, QStringLiteral("Due  $") + f(dChkTotal), 0);
    ctx_.display.displayTextAt(1, 0, QStringLiteral("Change  $") + edChange, 0);
}

void PayMethodRules::LineDisplaySale(const QString& text)
{
    ctx_.display.open(QStringLiteral("LineDisplay"));
    ctx_.display.claim(100);
    ctx_.display.setEnabled(true);
    ctx_.display.displayTextAt(1, 0, text, 0);
}

void PayMethodRules::OpenDrawer()
{
    platform::Printers::instance().openCashDrawer();
}

} // namespace brindle::payment
