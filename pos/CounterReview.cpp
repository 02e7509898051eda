#include "pos/CounterReview.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/DocketLifeCycle.h"
#include "pos/DocketReview.h"
#include "pos/Money.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "pos/seams/CounterPrompts.h"
#include "pos/seams/DocketScreens.h"
#include "pos/seams/SaleDocuments.h"

namespace brindle::pos {

QString ReviewCounterText::notFullyPaid(double outstanding)
{
    return QStringLiteral("This docket has not been fully paid. There is $") + Money::text(outstanding)
           + QStringLiteral(" ") + QStringLiteral("still to pay.");
}

CounterReview::CounterReview(CounterSession& session, DocketScreens& screens) : session_(session), screens_(screens)
{
}

void CounterReview::ReviewSale(bool editing)
{
    CounterSession& s = session_;
    if (!s.takes(CounterCommand::ReviewSale))
        return;
    if (!s.bLoggedOn || !s.docketOpen())
        return;
    if (!s.lines().empty()) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(ReviewCounterText::VoidOrTenderFirst);
        return;
    }
    const std::optional<ReviewChoice> choice = screens_.reviewDocket(s.iCoyCode, !editing);
    if (!choice)
        return;
    s.bToProcess = false;
    s.bReviewing = false;
    outstanding_ = 0;
    const double emptyDocket = s.dCurrSlipNo;
    try {
        const std::optional<DocketHeader> chosen = s.records().headerByKey(choice->sSalesSlip);
        if (!chosen)
            return;
        // The docket becomes this lane's, or another lane has it.  While
        // the marks cannot be read, or it was paid on another lane and
        // its sale cannot be stored now, no docket is taken.
        const CounterSession::DocketClaim claim = s.claimDocket(chosen->slipNo);
        if (claim == CounterSession::DocketClaim::Unknown || claim == CounterSession::DocketClaim::PaidElsewhere) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(s.claimRefusal(chosen->slipNo, claim));
            return;
        }
        // Read again under the mark: a paid docket a stopped lane left was
        // stored by the claim, and is no longer one to pay.  Another lane
        // may have changed it since the list was read: one voided whole
        // there is gone (the lane keeps its own docket), one held there is
        // held now and leaves hold only here.
        const std::optional<DocketHeader> now = claim == CounterSession::DocketClaim::Claimed
                                                    ? s.records().headerByKey(choice->sSalesSlip)
                                                    : std::nullopt;
        if (claim != CounterSession::DocketClaim::Claimed || !now
            || (now->linkCode == DocketState::Held
                && DocketLifeCycle::claimHeld(s.records().dataFolder(), now->slipCoy) != ClaimResult::Claimed)) {
            s.claimDocket(emptyDocket);
            platform::dialogs().beep();
            platform::dialogs().showMessage(claim == CounterSession::DocketClaim::Claimed && !now
                                                ? ReviewCounterText::NoLongerStored
                                                : ReviewCounterText::OpenOnAnotherLane);
            return;
        }
        // What it owes is worked out from the docket itself: a cash-out
        // typed with a card paid for no goods (the list's flag reads the
        // header alone).
        s.bToProcess = now
                       && (now->saleType.isEmpty()
                           || (owedCents(*now, s.records().lineCashOutOf(*now)) > 0 && !paidWithCashRounding(*now)));
        s.records().deleteHeaderIfEmpty(emptyDocket);
    } catch (const data::DataError& e) {
        // Not taken after all: the lane keeps its own docket, marked as
        // its own.
        s.markDocketInHand();
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    if (s.bToProcess) {
        otherTenders_ = ReviewCaption::OtherTender;
    } else {
        s.bReviewing = true;
        changeItem_ = ReviewCaption::ReviewDetails;
        otherTenders_ = ReviewCaption::ClearReview;
    }
    // Switching the entry mode (a reviewed docket shows in manual entry)
    // joins with the function keys and entry modes.
    DisplaySalesSlip(choice->sSalesSlip, false);
}

bool CounterReview::DisplaySalesSlip(const QString& slipCoy, bool fromHold)
{
    CounterSession& s = session_;
    std::optional<DocketHeader> h;
    try {
        h = s.records().headerByKey(slipCoy);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
    if (!h || !s.showStoredDocket(*h))
        return false;
    outstanding_ = 0;
    // The cash of a payment rounded to 10 cents leaves nothing owed.
    qint64 owed = 0;
    try {
        // As the docket stands once taken: its lines priced again.
        if (const std::optional<DocketHeader> now = s.records().headerByKey(slipCoy))
            h = now;
        owed = owedCents(*h, s.records().lineCashOutOf(*h));
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    if (!fromHold && owed > 0 && !paidWithCashRounding(*h))
        outstanding_ = Money::dollars(owed);
    if (!h->cliCode.isEmpty())
        s.sCliCode = h->cliCode;
    if (outstanding_ != 0) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        s.bReviewing = false;
        platform::dialogs().showMessage(ReviewCounterText::notFullyPaid(outstanding_));
        s.setDueText(Money::text(outstanding_));
    }
    return true;
}

void CounterReview::ClearReview()
{
    CounterSession& s = session_;
    if (s.seams().prompts.confirm(ReviewCounterText::ReprintQuestion)) {
        ReceiptRequest r;
        r.iCoyCode = s.iCoyCode;
        r.dSlipNo = s.dCurrSlipNo;
        r.bReview = true;
        r.dNoPoints = 0;
        r.sMessage = s.sMessage;
        r.width60 = s.settings.bPrint60;
        r.userDefined = s.bUDSlip;
        s.seams().documents.printReceipt(r);
    }
    s.bReviewing = false;
    s.bToProcess = false;
    outstanding_ = 0;
    s.dTotRefund = 0;
    s.dSaleTot = 0;
    s.bRefund = false;
    s.bTaxExempt = false;
    s.dCashOut = 0;
    refund_ = ReviewCaption::Refund;
    otherTenders_ = ReviewCaption::OtherTender;
    changeItem_ = ReviewCaption::ChangeItem;
    // The line discount, the pay-out and cash-out of the entry (the docket
    // discount is a line of the reviewed docket and keeps no flag).
    SaleEntry& e = s.entry();
    e.dItemDisc = 0;
    e.bPerDisc = e.bDollDisc = false;
    e.bPayment = e.bCashOut = false;
    e.dCashOut = e.dPayment = 0;
    // A next docket that could not start leaves no docket open: the
    // stored docket is no longer this lane's, and nothing is posted onto it.
    const bool started = s.CreateNewSalesSlip();
    e.InitFields();
    e.returnToDefaultMode();
    if (started)
        s.RefreshCustDisplay(s.dCurrSlipNo);
}

TenderResult CounterReview::tenderOutstanding(const QString& payType)
{
    CounterSession& s = session_;
    const PayingTender paying(s);
    if (paying.refused())
        return {};
    TenderRequest r;
    r.dTotal = outstanding_;
    r.dCurrSlipNo = s.dCurrSlipNo;
    r.sPayType = payType;
    r.bToProcess = s.bToProcess;
    r.bFrmCounter = true;
    r.integratedEftpos = s.bEFTPOSon;
    // As the tender keys: a card approved here is journalled with the
    // docket's sale before the screen stamps it, and the sale is stored
    // before the paying mark goes -- a lane killed between the two would
    // leave a paid docket to be paid again on another lane.
    return SaleCompletionFlow(s).tenderAndStore(r);
}

} // namespace brindle::pos
