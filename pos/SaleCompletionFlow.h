#pragma once
// Completing a sale at the counter: one tender handed to the tender
// screens, the sale stored as one unit through the lane's journal
// (pos/SaleJournal.h), then the receipt, the order dockets, the change and
// the drawer, and the next docket.
//
//   SaleCompletionFlow flow(counter);
//   flow.ActivatePayForm(TenderCode::Cash);   // the "Cash" key
//
// A write that fails shows "The sale was not processed correctly.  Try
// again. ..." and keeps the journalled sale (CounterSession::keptSale): the
// docket then takes no entry, void or tender, and every road off it -- the
// tender keys, "Other tenders", "Lock POS", "Exit POS", closing the screen
// -- stores that sale again first, saying so, without opening a tender
// screen: the customer is never charged twice, the float never counted
// twice, and the sale stored is the one paid.
// A card approved on the tender screen is journalled with its sale at once,
// before the screen stamps the docket, so a lane stopped before the sale is
// stored completes it at its next start; an approval the terminal reversed
// removes that journal again.
// A printer that fails after the sale is stored is reported, and the sale
// still completes: change shown, drawer opened, next docket started.
#include "pos/CounterCommands.h"
#include "pos/CounterSession.h"
#include "pos/Money.h"
#include "pos/SaleBasis.h"
#include "pos/SaleJournal.h"
#include "pos/seams/TenderScreens.h"

#include <QString>

#include <optional>

namespace brindle::pos {

class CounterSession;

namespace CompletionText {
inline const QString NotProcessed =
    QStringLiteral("The sale was not processed correctly.  Try again. Call Varnok if problem persists.");
inline const QString NothingToTender = QStringLiteral("No items on docket. Nothing to tender!");
inline const QString& AcceptOrCancel = CommandText::AcceptOrCancel;
inline const QString PayMethodCaption = QStringLiteral("Complete sale - select payment method(s).");
inline const QString CannotTender = QStringLiteral("Cannot tender.  No items on docket.");
inline const QString& ClearReview = CommandText::ClearReview;
inline const QString OpeningDrawer = QStringLiteral("Opening drawer");
inline const QString PrintReceipt = QStringLiteral("Print sales receipt?");
inline const QString DrawerNotOpened = QStringLiteral("The cash drawer could not be opened: ");
} // namespace CompletionText

// The three amounts of a completed tender and its code.
struct TenderOutcome {
    QString code;          // TenderCode
    double eftpos = 0;     // card money, including any cash-out
    double cash = 0;       // cash handed over, before change
    double cashOut = 0;    // cash given from a card payment
};

// What the counter knows when it stores a sale.
struct SaleContext {
    int coyCode = 0;
    double slipNo = 0;
    double due = 0;             // the total due shown
    bool refund = false;        // refund mode
    double totRefund = 0;       // dTotRefund: a docket loaded with a negative total
    bool toProcess = false;     // completing after a part payment
    bool reviewing = false;     // a stored docket tendered again under review
    bool payout = false;
    int paymentsBefore = 0;     // the docket's payment rows when stored before
    CashCountry country = CashCountry::NewZealand;
    QString cashier;
    GstRule gst;
};

// The sale a tender stores: the change, the float's totals after it, the
// payment row and the finished header (SaveSlip's rules).  before is the
// float row as it stands, header the docket's header as stored.
StoredSale composeTenderedSale(const SaleContext& c, const TenderOutcome& t, const TillFloat& before,
                               const DocketHeader& header, const QDate& today, const QTime& now);
// A zero-total docket stored as a free sale or a pay-out: the float is
// left as it is; a free sale gets a payment row of zeros and keeps its
// lines' GST.
StoredSale composeZeroSale(const SaleContext& c, const DocketHeader& header, const QDate& today, const QTime& now);

// A tender screen about to open on the counter's docket, on every road
// (the tender keys, "Other tenders", the review's outstanding amount):
// refused, having said why, while a paid sale waits
// (SaleCompletionFlow::refusedWhileAPaidSaleWaits) or when the docket's
// paying mark cannot be set (pos/SaleJournal.h); otherwise the mark stands
// while this lives and is settled when it goes.
class PayingTender {
public:
    explicit PayingTender(CounterSession& s);
    ~PayingTender();
    PayingTender(const PayingTender&) = delete;
    PayingTender& operator=(const PayingTender&) = delete;
    bool refused() const { return !mark_; }

private:
    std::optional<PayingMark> mark_;
};

class SaleCompletionFlow {
public:
    explicit SaleCompletionFlow(CounterSession& session);
    SaleCompletionFlow(const SaleCompletionFlow&) = delete;
    SaleCompletionFlow& operator=(const SaleCompletionFlow&) = delete;

    // The tender keys "Cash", "EFTPOS", "Cash EFTPOS" and "Credit card":
    // the rules while a docket is reviewed; a docket of lines adding up to
    // 0.00 completed as "Other tenders" completes it (SaveSale: a pay-out, a
    // free sale, or the next docket), an empty one refused; else one tender
    // of the code.
    void TenderKey(const QString& tenderCode);
    // One tender of the code; the amount paid (0 when not accepted, or
    // when a journalled sale of the docket was stored again instead).
    double ActivatePayForm(const QString& tenderCode);
    // The approval hook every road of the counter that opens a tender
    // screen goes through: a card approved there is journalled with its
    // sale before the screen stamps the docket, so a lane stopped before
    // the sale is stored completes it at its next start.  After the
    // screen, settleApproval takes the journal out again when the tender
    // ended unpaid (an approval reversed or cancelled on the terminal).  A
    // reversal of the approval is noted on the journal before it is sent
    // (SaleJournal::markReversing).
    struct ApprovalHook {
        std::optional<StoredSale> journalled;   // the sale journalled at the approval
    };
    void hookApproval(TenderRequest& request, ApprovalHook& hook);
    // The tender screen with the request, through the approval hook, and
    // the sale stored once paid (or kept for the next try).  Called while
    // the road's PayingTender stands, so the docket's paying mark goes only
    // once the store or a journal holds the sale.
    TenderResult tenderAndStore(TenderRequest& request);
    void settleApproval(const TenderResult& result, const ApprovalHook& hook);
    // Stores the tendered sale; true when stored.  journalled: the sale
    // journalled at the card's approval, stored instead when it is this
    // payment (samePayment).
    bool SaveSlip(const TenderOutcome& tender, const std::optional<StoredSale>& journalled = std::nullopt);
    // "Other tenders": the payment-method screen, or a pay-out or free sale
    // when the total is 0; true when the docket was dealt with.
    bool SaveSale();
    // A zero-total docket: a pay-out ("Payout") or a free sale ("FREE").
    bool CompleteZeroSale(bool payout);
    // No tender opens while a paid sale waits: one this lane left in its
    // journal when it stopped (stored now when it can be: the next
    // payment's journal would take its place), or the docket's own, paid
    // on another lane and stored from that lane's journal
    // (pos/SaleJournal.h).  True, having said why, when refused.
    static bool refusedWhileAPaidSaleWaits(CounterSession& s);
    // A sale of this docket whose writes failed, kept for the next try.
    const std::optional<StoredSale>& pending() const { return session_.keptSale; }
    // Stores the kept sale again, having said so, and on success finishes
    // the docket (receipt, change, drawer, next docket).  True when there
    // was none or it is stored now.
    bool storeKeptSale();
    // Sends the empty job that opens the drawer to the current printer; a
    // failure is reported.
    static void OpenDrawer();
    // "Open   drawer": a manager approves for a level 3 or 4 cashier when
    // approval is required; then "Opening drawer" is logged and the drawer
    // opened from the workstation's default printer.  True when opened.
    bool OpenDrawerKey();

private:
    SaleContext context() const;
    // The sale's basis of the current docket (pos/SaleBasis.h), with the
    // float row of the day it is paid into; data::DataError when the docket
    // cannot be stored.
    SaleBasis readBasis(const QDate& day);
    // The sale of the tender on the current docket; data::DataError when
    // the docket cannot be stored.
    StoredSale composeSale(const TenderOutcome& tender);
    bool store(const StoredSale& sale);
    void afterStored(const StoredSale& sale, double cashOut, bool tookCash, bool drawerForCash);
    bool printReceiptBySetting(double slipNo);
    // The per-docket state cleared and the next docket started.
    void startNextDocket();

    CounterSession& session_;
    // Read by tenderAndStore as the tender screen opens, and again once
    // paid (composeSale).
    TenderBasis basis_;
};

} // namespace brindle::pos
