#include "pos/SaleCompletionFlow.h"

#include "data/DataError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Printers.h"
#include "platform/Paths.h"
#include "pos/CounterPrinting.h"
#include "pos/CounterSession.h"
#include "pos/DocketDiscount.h"
#include "pos/LinePosting.h"
#include "pos/Refunds.h"
#include "pos/SaleEntry.h"
#include "pos/SaleCompletion.h"
#include "pos/TillPayment.h"
#include "pos/seams/CounterPrompts.h"
#include "pos/seams/LineDisplay.h"
#include "pos/seams/SaleDocuments.h"
#include "pos/seams/TenderScreens.h"

#include <cmath>
#include <exception>

namespace brindle::pos {

namespace {

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

bool isCash(const QString& code) { return code == TenderCode::Cash; }

// The tender of the code as the tender screen's result gives it.
TenderOutcome outcomeOf(const QString& code, const TenderResult& result)
{
    TenderOutcome t;
    t.code = code;
    if (isCash(code)) {
        t.cash = result.dEdit1;
    } else if (code == TenderCode::CashEftpos) {
        t.cash = result.dCashPaid != 0 ? result.dCashPaid : result.dEdit1;
        t.eftpos = result.dAmtPaid - t.cash;
    } else {
        t.eftpos = result.dAmtPaid;
    }
    if (!isCash(code) && result.dCashOut != 0) {
        t.eftpos += result.dCashOut;
        t.cashOut = result.dCashOut;
    }
    return t;
}

} // namespace

StoredSale composeTenderedSale(const SaleContext& c, const TenderOutcome& t, const TillFloat& before,
                               const DocketHeader& header, const QDate& today, const QTime& now)
{
    const QString& T = t.code;
    // In refund mode the cash goes out of the till, whatever sign the
    // tender screen handed it over in.
    const double C = c.refund ? -std::fabs(t.cash) : t.cash;
    const double E = t.eftpos;
    const double O = t.cashOut;
    const double tendered = isCash(T) ? C : E + C;
    double change = 0;
    if (isCash(T) && !c.refund && tendered > c.due)
        change = Money::dollars(Money::roundChange(Money::cents(c.due), Money::cents(tendered), c.country));

    StoredSale s;
    s.coyCode = c.coyCode;
    s.slipNo = c.slipNo;
    s.floatRecNo = before.recNo;
    s.floatBefore = FloatTotals::of(before);
    // The cash handed out by this payment: a "CASH OUT" line's amount and
    // the cash-out typed on the tender screen (added to the card amount).
    const bool paidBefore = cashOutPaidBefore(header, c.toProcess, c.reviewing);
    const double paidOut = lineCashOutPaid(header, paidBefore) + O;
    TillPayment till;
    till.due = c.due;
    till.tendered = tendered;
    till.cash = c.refund ? -C : C;
    till.card = E;
    till.change = change;
    till.cashOut = paidOut;
    till.refund = c.refund;
    till.cashRefund = c.refund && isCash(T);
    till.country = c.country;
    s.floatAfter = floatAfter(s.floatBefore, till, FloatRoad::saleScreen());

    PaymentRow p = PaymentRow::forDocket(c.coyCode, c.slipNo, today);
    p.cashOut = paidOut;
    if (isCash(T)) {
        p.cash = C;
        if (c.refund)
            p.credNote = std::fabs(C);
    } else if (T == TenderCode::CashEftpos) {
        p.cash = C;
        p.eftpos = E;
    } else {
        p.eftpos = E;
        if (T == TenderCode::CreditCard)
            p.cc1 = E;
    }
    if (c.refund && !isCash(T))
        p.credNote = std::fabs(E);
    s.payment = p;
    s.paymentsBefore = c.paymentsBefore;

    s.cashier = c.cashier;
    s.headerBefore = StoredSale::HeaderBefore::of(header);
    s.netAmt = header.netAmt;
    // The GST the postings kept: the sum of the lines' GST, none for GST-free
    // items or a tax-exempt docket (GST worked out again from NETAMT would
    // put GST on them, and on a cash-out).
    s.gstAmt = header.gstAmt;
    s.tendered = headerTenderedAfter(header, tendered, c.toProcess);
    s.change = change;
    // What was handed over: by the earlier payments of a docket paid in
    // part, and by this one.
    s.cashOut = (c.toProcess && paidBefore ? header.cashOut : 0) + paidOut;
    s.timeStr = longTimeText(now);
    s.dateStr = dateText(today);
    if (c.payout)
        s.saleType = SaleType::Payout;
    else if (T == TenderCode::CashEftpos)
        s.saleType = SaleType::CashEftpos;
    else if (T == TenderCode::CreditCard)
        s.saleType = SaleType::CreditCard;
    else if (isCash(T) && c.refund)
        s.saleType = SaleType::Refund;
    else
        s.saleType = T;
    if (c.refund)
        s.cashIn = isCash(T) ? C : 0;
    else
        s.cashIn = (isCash(T) || T == TenderCode::CashEftpos) ? C : 0;
    return s;
}

StoredSale composeZeroSale(const SaleContext& c, const DocketHeader& header, const QDate& today, const QTime& now)
{
    StoredSale s;
    s.coyCode = c.coyCode;
    s.slipNo = c.slipNo;
    s.floatRecNo = 0;
    s.withPayment = !c.payout;
    s.payment = PaymentRow::forDocket(c.coyCode, c.slipNo, today);
    s.cashier = c.cashier;
    // The docket total of a pay-out or a free sale is 0: a pay-out line
    // carries its amount, the header does not (see RefreshDueAmount).  A
    // free sale keeps the GST its lines carry (a GST item returned for a
    // GST-free one of the same price nets to 0.00, not its GST); a pay-out
    // carries none.
    s.netAmt = 0;
    s.gstAmt = c.payout ? 0 : header.gstAmt;
    s.cashOut = header.cashOut;
    s.saleType = c.payout ? SaleType::Payout : SaleType::Free;
    s.timeStr = longTimeText(now);
    s.dateStr = dateText(today);
    return s;
}

bool SaleCompletionFlow::refusedWhileAPaidSaleWaits(CounterSession& s)
{
    QString why;
    // A sale this lane was paid for before it stopped, which its start
    // could not store, is stored first: the next payment's journal would
    // take its place.
    try {
        // A sale withdrawn whose paid-docket journal the data folder kept
        // (away for a moment) loses that journal first.
        settleWithdrawnSale(platform::paths().programDir(), s.records().dataFolder());
        const SaleJournal own(platform::paths().programDir());
        if (const std::optional<StoredSale> left = own.read()) {
            completeSaleLeftInJournal(platform::paths());
            if (own.read())
                why = PaidDocketText::ownSaleWaiting(left->slipNo);
        }
    } catch (const data::DataError& e) {
        why = QString::fromStdString(e.what());
    }
    if (why.isEmpty())
        why = paidElsewhereRefusal(s.records().dataFolder(), platform::paths().programDir(), s.iCoyCode,
                                   s.dCurrSlipNo);
    if (why.isEmpty())
        return false;
    platform::dialogs().beep();
    platform::dialogs().showMessage(why);
    return true;
}

PayingTender::PayingTender(CounterSession& s)
{
    if (SaleCompletionFlow::refusedWhileAPaidSaleWaits(s))
        return;
    PayingMark mark(s.records().dataFolder(), platform::paths().programDir(), s.iCoyCode, s.dCurrSlipNo);
    try {
        mark.set();
    } catch (const data::DataError& e) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(
            PaidDocketText::cannotMarkPaying(s.dCurrSlipNo, QString::fromStdString(e.what())));
        return;
    }
    mark_ = mark;
}

PayingTender::~PayingTender()
{
    if (mark_)
        mark_->settle();
}

SaleCompletionFlow::SaleCompletionFlow(CounterSession& session)
    : session_(session), basis_([this] { return readBasis(platform::appClock().today()); })
{
}

SaleContext SaleCompletionFlow::context() const
{
    SaleContext c;
    c.coyCode = session_.iCoyCode;
    c.slipNo = session_.dCurrSlipNo;
    c.due = Money::dollars(Money::centsFromText(session_.dueText()));
    // Money goes back when the docket owes the customer; refund mode is an
    // entry's, never the tender's.
    c.refund = c.due < 0;
    c.totRefund = session_.dTotRefund;
    c.toProcess = session_.bToProcess;
    c.reviewing = session_.bReviewing;
    c.country = session_.country();
    c.cashier = session_.sCashier;
    c.gst = session_.gst();
    return c;
}

bool SaleCompletionFlow::storeKeptSale()
{
    if (!session_.keptSale)
        return true;
    const StoredSale sale = *session_.keptSale;
    platform::dialogs().showMessage(CounterText::storingPaidSale(sale.slipNo));
    if (!store(sale))
        return false;
    afterStored(sale, sale.cashOut, sale.cashIn != 0 || sale.saleType == SaleType::Cash, true);
    return true;
}

void SaleCompletionFlow::TenderKey(const QString& code)
{
    if (session_.docketStage() == CounterSession::DocketStage::PaidNotStored) {
        storeKeptSale();
        return;
    }
    // No tender while a line is open for change (its change is accepted or
    // cleared first), in refund mode, or on a held docket.
    if (!session_.takes(CounterCommand::Tender))
        return;
    const qint64 due = Money::centsFromText(session_.dueText());
    const auto clearReview = [] {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(CompletionText::ClearReview);
    };
    if (session_.bReviewing) {
        if (isCash(code))
            return clearReview();
        const std::optional<DocketHeader> h = session_.records().header(session_.dCurrSlipNo);
        const qint64 net = h ? Money::cents(h->netAmt) : 0;
        const qint64 tendered = h ? Money::cents(h->tendered) : 0;
        // Paid with its cash rounded to 10 cents: paid in full.
        if (h && paidWithCashRounding(*h))
            return clearReview();
        if (code == TenderCode::CashEftpos) {
            if (net == tendered)
                return clearReview();
            if (net == 0) {
                platform::dialogs().beep();
                platform::dialogs().showMessage(CompletionText::CannotTender);
                return;
            }
        } else if (tendered >= net) {
            return clearReview();
        }
        ActivatePayForm(code);
        return;
    }
    // A docket whose lines add up to 0.00 has nothing to tender: every
    // tender key completes it as "Other tenders" does (a pay-out, a free
    // sale, or the next docket when free sales are not allowed).
    if (due == 0) {
        if (!session_.bToProcess && !session_.lines().empty()) {
            SaveSale();
            return;
        }
        platform::dialogs().beep();
        platform::dialogs().showMessage(CompletionText::CannotTender);
        return;
    }
    ActivatePayForm(code);
}

double SaleCompletionFlow::ActivatePayForm(const QString& code)
{
    // A sale of this docket already tendered but not stored is stored again
    // rather than tendered a second time.
    if (session_.docketStage() == CounterSession::DocketStage::PaidNotStored) {
        storeKeptSale();
        return 0;
    }
    if (!session_.takes(CounterCommand::Tender))
        return 0;
    const PayingTender paying(session_);
    if (paying.refused())
        return 0;
    // A credit card tender carries the card surcharge, when it is on.
    std::optional<DocketLine> surcharge;
    if (code == TenderCode::CreditCard && session_.settings.bSurCharge)
        surcharge = DocketDiscount(session_).addSurcharge();
    const double due = Money::dollars(Money::centsFromText(session_.dueText()));
    if (due >= 0)
        session_.dTotRefund = 0;

    TenderRequest request;
    request.dTotal = due;
    if (due < 0) {
        request.bIsRefund = true;
        request.dRefundAmt = due;
        if (isCash(code))
            request.dTotal = Money::dollars(Money::refundRounding(Money::cents(due)));
    }
    request.dCurrSlipNo = session_.dCurrSlipNo;
    request.sPayType = code;
    request.bToProcess = session_.bToProcess;
    request.bFrmCounter = true;
    request.integratedEftpos = session_.bEFTPOSon;
    const TenderResult result = tenderAndStore(request);
    if (!result.bAccept) {
        if (surcharge)
            DocketDiscount(session_).removeSurcharge(*surcharge);
        return 0;
    }
    return result.dAmtPaid;
}

TenderResult SaleCompletionFlow::tenderAndStore(TenderRequest& request)
{
    const QString code = request.sPayType;
    basis_.open();
    ApprovalHook hook;
    hookApproval(request, hook);
    const TenderResult result = session_.seams().tenders.tender(request);
    settleApproval(result, hook);
    if (!result.bAccept)
        return result;
    // Paid: when the sale cannot even be worked out again, the one
    // journalled at the card's approval is the sale to store.
    if (!SaveSlip(outcomeOf(code, result), hook.journalled) && hook.journalled && !session_.keptSale)
        session_.keptSale = hook.journalled;
    return result;
}

void SaleCompletionFlow::hookApproval(TenderRequest& request, ApprovalHook& hook)
{
    // A card approved is journalled with the sale before the tender screen
    // stamps the docket: a lane stopped before the sale is stored completes
    // it at its next start (completeSaleLeftInJournal).
    const QString code = request.sPayType;
    request.approved = [this, code, &hook](const TenderResult& approved) {
        try {
            const StoredSale sale = composeSale(outcomeOf(code, approved));
            const QString programDir = platform::paths().programDir();
            SaleJournal journal(programDir, session_.records().dataFolder());
            journalCardApproval(journal, programDir, sale);
            hook.journalled = sale;
        } catch (const data::DataError&) {
            // Stored, or said to fail, once the screen closes.
        }
    };
    // A reversal of the approval journalled: no lane stores the data
    // folder's journal of it meanwhile (the lane's start settles it).
    request.reversing = [this, &hook] {
        return !hook.journalled
               || SaleJournal(platform::paths().programDir(), session_.records().dataFolder(), *hook.journalled)
                      .markReversing();
    };
}

void SaleCompletionFlow::settleApproval(const TenderResult& result, const ApprovalHook& hook)
{
    // An approval reversed or cancelled on the terminal paid nothing.
    if (!result.bAccept && hook.journalled)
        SaleJournal(platform::paths().programDir(), session_.records().dataFolder(), *hook.journalled).withdraw();
}

SaleBasis SaleCompletionFlow::readBasis(const QDate& day)
{
    const SaleContext c = context();
    // The money goes into a float row of the day it is paid.
    const uint32_t floatRecNo = session_.payingFloat(day);
    return readSaleBasis(session_.records(), {c.slipNo, floatRecNo, c.toProcess || c.reviewing, c.totRefund == 0});
}

StoredSale SaleCompletionFlow::composeSale(const TenderOutcome& tender)
{
    const QDateTime now = platform::appClock().now();
    const SaleBasis basis = basis_.paid();
    SaleContext c = context();
    c.paymentsBefore = basis.paymentsBefore;
    return composeTenderedSale(c, tender, basis.till, basis.header, now.date(), now.time());
}

bool SaleCompletionFlow::SaveSlip(const TenderOutcome& tender, const std::optional<StoredSale>& journalled)
{
    StoredSale sale;
    try {
        sale = composeSale(tender);
    } catch (const data::DataError&) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(CompletionText::NotProcessed);
        return false;
    }
    // The payment journalled at the card's approval is stored as journalled:
    // worked out again a second later it would carry another tag, and a
    // lane killed between its two journals would leave the payment twice.
    if (journalled && samePayment(*journalled, sale))
        sale = *journalled;
    if (!store(sale))
        return false;
    const bool tookCash = isCash(tender.code) || tender.cash != 0;
    afterStored(sale, tender.cashOut, tookCash, true);
    return true;
}

bool SaleCompletionFlow::CompleteZeroSale(bool payout)
{
    SaleContext c = context();
    c.payout = payout;
    const QDateTime now = platform::appClock().now();
    const std::optional<DocketHeader> header = session_.records().header(c.slipNo);
    if (!header) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(CompletionText::NotProcessed);
        return false;
    }
    const StoredSale sale = composeZeroSale(c, *header, now.date(), now.time());
    if (!store(sale))
        return false;
    // A pay-out opens the drawer when no receipt printed; a free sale does not.
    afterStored(sale, 0, payout, payout);
    return true;
}

bool SaleCompletionFlow::SaveSale()
{
    // The card (or cash) already paid this docket: its sale is stored, no
    // payment-method screen opens.
    if (session_.docketStage() == CounterSession::DocketStage::PaidNotStored)
        return storeKeptSale();
    if (!session_.takes(CounterCommand::OtherTenders) || refusedWhileAPaidSaleWaits(session_))
        return false;
    const std::vector<DocketLine> lines = session_.records().lines(session_.dCurrSlipNo);
    if (lines.empty()) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(CompletionText::NothingToTender);
        return false;
    }
    SaleEntry& entry = session_.entry();
    const double savings = entry.dActTot != 0 ? entry.dFullSale - entry.dActTot : 0;
    // The total of the lines, with pay-out lines left out (pos/Refunds.h);
    // of a docket paid in part before, what is still to pay, as the tender
    // keys take it.  Such a docket goes to the payment-method screen even
    // when its payments cover it (lines voided since): it is stored with
    // them, never as a free sale.
    const double total = session_.bToProcess ? Money::dollars(Money::centsFromText(session_.dueText()))
                                             : Money::dollars(docketTotalCents(lines));
    bool result = false;
    if (total != 0 || session_.bToProcess) {
        PayMethodRequest r;
        r.dChkTotal = total;
        r.iPrntIdx = session_.iReceiptIdx;
        r.bFrmCR = true;
        r.dSavings = savings;
        r.bEFTPOSOn = session_.bEFTPOSon;
        r.caption = CompletionText::PayMethodCaption;
        r.heading = QStringLiteral("Receipt no.  ") + docketNumberText(session_.dCurrSlipNo) + QStringLiteral(" Total due: ")
            + Money::text(total);
        // The payment-method screen stores into the float row of the day
        // it is paid.
        try {
            session_.payingFloat(platform::appClock().today());
        } catch (const data::DataError&) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(CompletionText::NotProcessed);
            return false;
        }
        const PayingTender paying(session_);
        if (paying.refused())
            return false;
        // The payment-method screen drives the pole display itself.
        session_.releasePoleDisplay();
        result = session_.seams().tenders.payMethod(r, session_).bSaveOk;
        session_.reclaimPoleDisplay();
        if (result)
            startNextDocket();
        return result;
    }
    if (isPayoutDocket(lines))
        return CompleteZeroSale(true);
    if (session_.bAllowZero)
        return CompleteZeroSale(false);
    // Free sales not allowed: the docket stays as it is and the next starts.
    startNextDocket();
    return true;
}

bool SaleCompletionFlow::store(const StoredSale& sale)
{
    SaleJournal journal(platform::paths().programDir(), session_.records().dataFolder());
    // The tender is done: from here a retry stores this sale, never tenders
    // again, even when the journal itself could not be written.
    session_.keptSale = sale;
    try {
        journal.write(sale);
        storeSale(session_.records(), sale);
    } catch (const data::DataError&) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(CompletionText::NotProcessed);
        return false;
    }
    journal.clear();
    PayingMark(session_.records().dataFolder(), platform::paths().programDir(), sale.coyCode, sale.slipNo).settle();
    session_.keptSale.reset();
    session_.markStored();
    return true;
}

bool SaleCompletionFlow::printReceiptBySetting(double slipNo)
{
    const int setting = session_.settings.iPromptRecp;
    if (setting == 1)
        return false;
    if (setting == 0 && !session_.seams().prompts.confirm(CompletionText::PrintReceipt))
        return false;
    return CounterPrinting(session_).PrintSalesSlip(slipNo);
}

void SaleCompletionFlow::OpenDrawer()
{
    QString error;
    if (!platform::Printers::instance().openCashDrawer(&error)) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(CompletionText::DrawerNotOpened + error);
    }
}

bool SaleCompletionFlow::OpenDrawerKey()
{
    if (session_.needsManager() && !session_.authoriseManager(session_.sCashier))
        return false;
    session_.UpdateSecLog(CompletionText::OpeningDrawer);
    platform::Printers::instance().resetToDefault();
    OpenDrawer();
    return true;
}

void SaleCompletionFlow::afterStored(const StoredSale& sale, double cashOut, bool tookCash, bool drawerForCash)
{
    if (sale.change != 0 && session_.bLineDispOk) {
        LineDisplay& d = session_.seams().lineDisplay;
        d.displayTextAt(0, 0, QStringLiteral("Cash: $") + Money::text(sale.tendered));
        d.displayTextAt(1, 0, QStringLiteral("Change:") + QStringLiteral(" $") + Money::text(sale.change));
    }
    // Receipt, order dockets, change, cash-out, drawer -- in this order,
    // the drawer kicked by the receipt printer.
    CounterPrinting(session_).backToReceiptPrinter();
    bool drawerOpened = printReceiptBySetting(sale.slipNo);
    if (session_.settings.bPrintAll) {
        CounterPrinting printing(session_);
        for (int i = 0; i < session_.settings.iNoOrdPrnts; ++i)
            printing.PrintOrder();
    }
    if (sale.change != 0) {
        if (!drawerOpened) {
            OpenDrawer();
            drawerOpened = true;
        }
        session_.seams().prompts.showChange(sale.change);
    }
    if (cashOut != 0) {
        if (session_.bLineDispOk) {
            LineDisplay& d = session_.seams().lineDisplay;
            d.displayTextAt(0, 0, QStringLiteral("Tendered : $") + Money::text(sale.tendered));
            d.displayTextAt(1, 0, QStringLiteral("Cash out:") + QStringLiteral(" $") + Money::text(cashOut));
        }
        if (!drawerOpened) {
            OpenDrawer();
            drawerOpened = true;
        }
        session_.seams().prompts.showCashOut(cashOut);
    }
    if (!drawerOpened && drawerForCash && (tookCash || session_.dCashOut != 0))
        OpenDrawer();
    startNextDocket();
}

void SaleCompletionFlow::startNextDocket()
{
    // The next docket starts open whatever road stored this one
    // (CreateNewSalesSlip): a part payment completed on "Other tenders"
    // leaves no part-paid mode behind.
    session_.dSaleTot = 0;
    session_.bIsCust = false;
    if (session_.bLineDispOk) {
        LineDisplay& d = session_.seams().lineDisplay;
        d.clearText();
        d.displayTextAt(0, 0, session_.sBusName);
        d.displayTextAt(1, 0, QStringLiteral("Welcome"));
    }
    session_.CreateNewSalesSlip();
    session_.entry().InitFields();
    session_.entry().returnToDefaultMode();
}

} // namespace brindle::pos
