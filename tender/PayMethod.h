#pragma once
// The payment-method screen TTSQSPayMethodForm without widgets: a docket
// that is not paid by a single tender is paid here by a mix of tenders
// (cash and coupon, offline card, EFTPOS and coupon, coupon) or refunded,
// and then stored: the till float's totals, the payment row (Receipt.dbf)
// and the finished docket header, after which the receipt is offered, the
// change shown and the drawer opened.
//
//   PayMethodRules screen(PayMethodContext::of(session), runTender, selectRefundType);
//   screen.dChkTotal = 12.35;
//   screen.FormActivate();
//   screen.BitBtn8Click();        // "Cash / Coupon": runs the tender screen
//   if (screen.closed) ... screen.bSaveOk
//
// Storing goes through pos/SaleCompletion.h, so pressing Accept again after
// a failed store carries on from the write that failed.  The till float's
// figures are the sale screen's rule (pos/TillPayment.h), this screen's
// own differences named there.  Messages and beeps
// go through platform::dialogs(), the question and the change through the
// counter's prompts, the receipt through the sale documents, the drawer
// through platform::Printers.
#include "pos/SaleBasis.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleJournal.h"
#include "pos/seams/TenderScreens.h"

#include <QString>

#include <functional>
#include <optional>

namespace brindle::pos {
class CounterPrompts;
class CounterSession;
class LineDisplay;
class SaleDocuments;
} // namespace brindle::pos

namespace brindle::payment {

// Messages of the payment-method screen, exactly as shown.
namespace PayMethodText {
inline const QString IsRefund = QStringLiteral("This transaction is a refund or credit amount.");
inline const QString CheckTendered = QStringLiteral("Make sure the amount tendered is correct.");
inline const QString NotCompleted = QStringLiteral(
    "The sale was not completed correctly.  Click Accept again. Call Varnok if problem persists.");
inline const QString PrintReceipt = QStringLiteral("Print sales receipt?");
inline const QString TillShort = QStringLiteral("Not enough money in the till for change!");
inline const QString OfflineCardName = QStringLiteral("Manual EFT/Credit card.");
// A card payment approved on the docket whose sale is not stored yet: on
// this screen (store it with "Accept F2"), and when it is left or the
// docket's card keys are pressed (come back with "Other tenders").
QString cardKept(double amount);
QString cardKeptForDocket(double amount);
} // namespace PayMethodText

// SALETYPE values this screen writes besides the sale screen's (pos::SaleType).
namespace PayMethodSaleType {
inline const QString EftposCoupon = QStringLiteral("EFTPOS/Coupon");
inline const QString Offline = QStringLiteral("MANEFTCC");
inline const QString CashCoupon = QStringLiteral("Cash/Coupon");
inline const QString Coupon = QStringLiteral("Coupon");
inline const QString CreditNote = QStringLiteral("Credit Note");
// A sale whose due its cash rounding takes to nothing, stored with nothing
// tendered.
inline const QString Cash = QStringLiteral("Cash");
} // namespace PayMethodSaleType

// What a tender screen hands back to this screen.
struct TenderOutcome {
    bool bAccept = false;
    bool bTranOk = false;
    double dAmtPaid = 0;
    double dEdit1 = 0;
    double dEdit2 = 0;
    double dCashPaid = 0;
    double dCashOut = 0;
};

// The tenders of a docket whose card payment was approved but whose sale
// could not be stored when the screen was left: kept by the counter's
// payment screens until the sale is stored, so the card is never charged
// for the docket again (the next payment-method screen of the docket
// opens with them, to be stored with "Accept F2").
struct KeptCardPayment {
    double slipNo = 0;
    double dCashAmt = 0, dEFTPOS = 0, dCoupon = 0, dManEFTCC = 0;
    bool bCashCoup = false, bOffLine = false, bEFTPOSCoup = false, bCoupon = false;
    QString Label13, edChange;
    double dActChange = 0;
    // What was charged to a card (EFTPOS and the offline card payment).
    double card() const { return dEFTPOS + dManEFTCC; }
};

// What the screen reads of the sale screen and reaches the outside through.
struct PayMethodContext {
    PayMethodContext(pos::SaleRecords& records, pos::CompletionSteps& steps, pos::CounterPrompts& prompts,
                     pos::LineDisplay& display, pos::SaleDocuments& documents)
        : records(records), steps(steps), prompts(prompts), display(display), documents(documents)
    {
    }

    pos::SaleRecords& records;
    pos::CompletionSteps& steps;     // kept by the counter across retries
    pos::CounterPrompts& prompts;    // "Print sales receipt?", the change
    pos::LineDisplay& display;       // the pole display
    pos::SaleDocuments& documents;   // the receipt
    int iCoyCode = 0;
    double dCurrSlipNo = 0;
    QString sCashier;
    double dTotRefund = 0;
    double dCashOut = 0;
    bool bToProcess = false;         // completing a docket paid in part before
    double dLoyalPoints = 0;
    QString sMessage;
    QString sCountry;                // IntSettings.ini, read by the counter
    bool bPrint60 = false;
    bool bUDSlip = false;
    bool bLineDispOk = false;
    uint32_t floatRecNo = 0;
    // The lane's program folder, where the sale being stored is journalled
    // (pos/SaleJournal.h) until every table holds it.
    QString programDir;
    // Where a card payment of a sale left unstored is kept (see above);
    // none: nothing is kept beyond the screen.
    std::optional<KeptCardPayment>* kept = nullptr;

    static PayMethodContext of(pos::CounterSession& session, pos::CompletionSteps& steps);
};

class PayMethodRules {
public:
    using TenderRunner = std::function<TenderOutcome(const pos::TenderRequest&)>;
    // The refund-type dialog: "CASH", "EFTPOS", "CREDIT", or empty when cancelled.
    using RefundTypePrompt = std::function<QString()>;

    PayMethodRules(PayMethodContext context, TenderRunner runTender, RefundTypePrompt selectRefundType);
    PayMethodRules(const PayMethodRules&) = delete;
    PayMethodRules& operator=(const PayMethodRules&) = delete;

    // Inputs.
    double dChkTotal = 0;
    int iPrntIdx = -1;
    bool bFrmCR = true;
    double dSavings = 0;
    bool bEFTPOSOn = false;

    // Result.
    bool bSaveOk = false;

    // Working fields.
    double dCashAmt = 0, dEFTPOS = 0, dCoupon = 0, dManEFTCC = 0, dCrNote = 0;
    QString sRefType, sPayMethod, sCountry = QStringLiteral("NZ");
    bool bIncCash = false, bTranDone = false, bSet = false, bIsRefund = false;
    double dActChange = 0;
    bool bEFTPOS = false, bCashCoup = false, bOffLine = false, bEFTPOSCoup = false, bCoupon = false, bRefCr = false;

    // Controls.
    QString Label13 = QStringLiteral("0.00");   // total tendered
    QString Label15;                            // balance due
    QString edChange = QStringLiteral("0.00");
    bool acceptVisible = false, acceptEnabled = false;
    bool closed = false;

    void FormActivate();
    void BitBtn8Click();   // "Cash / Coupon"
    void BitBtn16Click();  // "Offline EFTPOS"
    void BitBtn10Click();  // "EFTPOS / Coupon"
    void BitBtn13Click();  // "Coupon"
    void Button1Click();   // "Accept F2"
    void BitBtn1Click();   // "Cancel"
    // F2, F5 and F6 (Qt key codes).
    void FormKeyDown(int key);

    double ActivatePayForm(const QString& code);
    void ProcessSale();
    bool CompleteSale();
    bool SelectRefundType();
    void SetPayMethod();
    bool SaveSlip();
    // The payment row of the sale.
    pos::PaymentRow SaveReceipt() const;
    void RoundChange();
    void RoundFijiChange();
    void edChangeChange();
    void ClearSalesFields();

private:
    bool tenderAllowed();
    // A card payment approved here or kept from before is not tendered
    // again or cleared: said so, false.
    bool cardNotApproved();
    // Leaving the screen unstored: a card payment approved is kept with
    // the docket, and the cashier told how much.
    void keepCardPayment();
    void setFlag(bool& flag);
    void afterTender(double amount, bool roundChange, bool processAlways);
    // A tender screen's outcome in the fields; the amount it tendered.
    double takeOutcome(const QString& code, const TenderOutcome& out);
    // The approval hook: the sale this screen stores, with the card just
    // approved, journalled before the docket is stamped: the sale
    // journalled, none when it could not be (the screen's own store says so
    // later).
    std::optional<pos::StoredSale> journalApproval(const QString& code, const pos::TenderResult& approved);
    // The sale as it is stored, from the fields as they stand; DataError
    // when the docket or float cannot be read.
    pos::StoredSale composeSale() const;
    // The sale's basis (pos/SaleBasis.h): read as the tender screen opens
    // and again at each composeSale.
    pos::TenderBasis basis_;
    void changeRounding();
    void setChange(double change);
    void DisplayTotals();
    void LineDisplaySale(const QString& text);
    void OpenDrawer();
    void close();
    // What is due is above 0 and the cash rounding takes it to nothing.
    bool nothingInCash() const;

    PayMethodContext ctx_;
    TenderRunner runTender_;
    RefundTypePrompt selectRefundType_;
    bool activated_ = false;
};

} // namespace brindle::payment
