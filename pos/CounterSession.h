#pragma once
// The counter: one sale screen's state and rules, without widgets.  The
// sale screen TJXPOSaleQSForm (pos/forms/SaleScreen.h) forwards its button
// presses, keys and text to a CounterSession and redraws from it after
// onChanged; tests drive the session directly with recording fakes behind
// its seams.
//
//   CounterSeams seams{prompts, display, tenders, documents, stock};
//   CounterSession counter(paths, coyCode, eftposOn, seams);
//   counter.FormActivate();        // settings, company, cashier logon, counts
//   counter.SuspendFC();           // "Lock POS" / "Log on to POS"
//   if (counter.needsManager() && !counter.authoriseManager(counter.sCashier)) return;
//   counter.FormClose();           // "Logged off", tidies the docket and float
//
// Field names are those other screens know the sale screen's fields by
// (sCashier, iAccesslevel, dCurrSlipNo, …), so the payment and document
// screens read the same names here.
//
// What the session holds, and where the later pieces of the counter go:
//
//   start-up, settings, company, counts, closing    here (FormActivate,
//                                                    FormClose)
//   cashier logon, lock, manager approval           here, with the dialog
//                                                    rules in CounterAccess.h
//   docket records, keys, codes, counter            SaleRecords.h
//   money, GST, cash rounding                       Money.h
//   starting a docket (CreateNewSalesSlip)           here; holding,
//                                                    releasing, voiding and
//                                                    review join it in a
//                                                    DocketLifeCycle beside
//                                                    this file, called from
//                                                    the session's events
//   function keys, numeric pad, auto and manual     an entry object owned by
//   entry modes (SwitchMode, ChangeControls)        the session; key events
//                                                    arrive through it
//   item lookup and the price rules, packages,      ItemLookup.h,
//   combos, options, detail items                   PriceRules.h,
//                                                    SetPricing.h,
//                                                    PackageSale.h,
//                                                    OptionButtons.h and
//                                                    DetailItems.h, called by
//                                                    the entry (SaleEntry.h,
//                                                    entry()); the stock
//                                                    screens through
//                                                    seams.stock
//   posting a line, counters, totals                LinePosting.h over
//                                                    SaleRecords, with the
//                                                    line rules of both
//                                                    posting roads in
//                                                    LineRules.h
//   tender, completing a sale, refunds, pay-outs,   a completion class using
//   discounts, surcharges                           seams.tenders, Money and
//                                                    seams.prompts (confirm,
//                                                    change)
//   receipts and order dockets                      seams.documents; the
//                                                    cash drawer through
//                                                    platform::Printers
//   touch buttons, button sale                      TouchButtonTables.h and
//                                                    ColourCodec.h (tables);
//                                                    TouchButtons.h (the
//                                                    buttons, the weigh
//                                                    panel), ButtonSale.h
//   checkout scales                                 CheckoutScale.h over
//                                                    seams/ScalePort.h, the
//                                                    models and files in
//                                                    Scales.h
//   pole display, second monitor                    seams.lineDisplay
//                                                    (PoleDisplay.h on a
//                                                    serial port); the
//                                                    second monitor
//                                                    forms/CustomerDisplay.h
//                                                    through
//                                                    seams/SecondMonitor.h
//
// Messages and beeps go through platform::dialogs(), the date and time
// through platform::appClock().  Table failures are caught at each event
// and shown; the session is left in a state the screen can show.
#include "pos/CounterCommands.h"
#include "pos/Money.h"
#include "pos/SaleJournal.h"
#include "pos/SaleRecords.h"
#include "pos/TouchButtonTables.h"
#include "shell/CashierTables.h"
#include "shell/Settings.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brindle::platform {
class Paths;
}

namespace brindle::pos {

class CheckoutScale;
class CounterPrompts;
class OpenDockets;
class CounterUsers;
class SaleEntry;
class LineDisplay;
class SecondMonitor;
class SaleDocuments;
class StockScreens;
class TenderScreens;

// The seams every part of the counter reaches the outside through.
struct CounterSeams {
    CounterPrompts& prompts;
    LineDisplay& lineDisplay;
    TenderScreens& tenders;
    SaleDocuments& documents;
    StockScreens& stock;
};

// Messages of the frame, exactly as shown.
namespace CounterText {
inline const QString TitlePrefix = QStringLiteral("Brindle Cash Register for : ");
inline const QString CouldNotOpenTables = QStringLiteral("Could not open all tables.");
inline const QString ClickLogOn = QStringLiteral("Click 'Log on to POS' to activate Cash Register POS.");
inline const QString CannotLock = QStringLiteral("Cannot lock Cash Register. Complete, or void, the sale first.");
inline const QString LockPos = QStringLiteral("Lock POS");
inline const QString LogOnToPos = QStringLiteral("Log on to POS");
inline const QString LogonCaption = QStringLiteral("Cash Register logon: Enter cashier id.");
inline const QString SuspendedCaption = QStringLiteral("Cash Register suspended.");
inline const QString IdAndPasswordCaption = QStringLiteral("Cashier id and password required.");
inline const QString ManagerCaption = QStringLiteral("Manager authorisation required.");
// The titles of the yes/no question and of the change and cash-out notices.
inline const QString ConfirmTitle = QStringLiteral("Please confirm");
inline const QString ChangeTitle = QStringLiteral("Change");
inline const QString CashOutTitle = QStringLiteral("Cash out");
inline const QString TenderFirst =
    QStringLiteral("Click a 'Tender....' button to complete the sale, or Void the entries.");
// A command refused because the docket is stored and being finished (its
// receipt, change and drawer).
inline const QString DocketStored =
    QStringLiteral("This docket is paid and stored.  Finish with it first; the next docket then starts.");
inline const QString DocketNotStarted =
    QStringLiteral("A new docket could not be started, so the counter stays closed.  "
                   "Press 'Log on to POS' to try again.\n");
// "<n> sale(s) were interrupted.  Please review and complete."
QString interrupted(int count);
// "The sale of docket <n> was interrupted; it has now been stored."
QString saleCompleted(double slipNo);
// "<n> sale(s) are partially complete.  Please review and complete."
QString partPaid(int count);
// A docket refused because which dockets other lanes have open cannot be told.
QString marksUnknown(double slipNo);
// A command refused while the docket's paid sale waits to be stored.
QString saleNotStored(double slipNo);
// Said before the paid sale of a docket is stored again.
QString storingPaidSale(double slipNo);
} // namespace CounterText

// The settings the sale screen reads at start-up (lane columns from the
// lane-local copy when present), and what they switch.
struct CounterSettings {
    bool bClSh = false;           // CLOTHING 1: detail items
    bool bOverRide = false;       // AUTODEF not 0: manual mode before SwitchMode
    bool bManDef = false;         // AUTODEF 0: manual entry is the default
    bool bUseSLBtns = false;      // MARKUP 1.0: stock-line buttons
    bool bPrint60 = false;        // RECEIPT80 1: 60 mm receipts
    bool bUseOptns = false;       // HASOPTIONS 1
    QString sReceiptName;         // RECEIPTPRN
    QString sKitchenPrinter;      // KITCHPRN
    bool bDocketDiscount = false; // VOUCHDISC 1: "Docket discount" shown
    bool bDisplImages = false;    // IMAGEOPTN not 0
    bool bDiscBtns = false;       // DISCBTNS not 0
    bool bAuthReqd = false;       // AUTHREQD 1
    bool bKeepBtnsVis = false;    // keepitbtn 1
    bool bIncPayDet = false;      // incpaydet 1
    int iPromptRecp = 0;          // PROMPTRECP 1 or 2, else 0
    bool bUseDispOrds = false;    // usedispord 1
    bool bPrnOrdAmts = false;     // amtonord 1
    bool bSurCharge = false;      // SURCHARGE 1
    double dSurAmt = 0;           // SURAMOUNT when bSurCharge
    bool bPrintAll = false;       // PRINTALL 1
    int iNoOrdPrnts = 1;          // printno when bPrintAll
    bool bStoreSaleOn = false;    // STORESALE 1 and today within SALESTART..SALESTOP
    double dStoreDisc = 0;        // SALEPERC when bStoreSaleOn
    double floatAmt = 0;          // FLOATAMT: the float of a logon
    bool passwordAccess = false;  // SECON 1: the counter logon asks for the password

    // From the settings as the sale screen reads them, on the day today.
    static CounterSettings from(const shell::PosSettings& s, bool fromLaneCopyOrRow, const QDate& today);
};

// Stores the sale this lane tendered but had not finished storing when it
// stopped (the journal in its program folder, pos/SaleJournal.h), and says
// "The sale of docket <n> was interrupted; it has now been stored.".  The
// program runs it at start, before the main menu, so that end of day and
// every other lane see the sale at once; the counter runs it again when it
// opens.  False when the sale could not be stored: the error is shown and
// the journal kept for the next try.  True when there was nothing to store.
// The paid dockets other lanes left unstored in the data folder are
// completed too, each under its docket's mark; one another lane has open
// is left to that lane, and none is taken while the marks cannot be read --
// nor is this lane's own then (its journal kept; the counter takes no
// payment meanwhile, SaleCompletionFlow::refusedWhileAPaidSaleWaits).
bool completeSaleLeftInJournal(const platform::Paths& paths);

class CounterSession {
public:
    CounterSession(const platform::Paths& paths, int coyCode, bool eftposOn, CounterSeams seams);
    ~CounterSession();
    CounterSession(const CounterSession&) = delete;
    CounterSession& operator=(const CounterSession&) = delete;

    // Public fields of the sale screen.
    const int iCoyCode;
    const bool bEFTPOSon;
    QString sCashier;           // user number of the cashier, as typed
    QString sCashierName;       // FNAME of the cashier
    int iAccesslevel = 0;       // 0 until a logon; below 3 is a manager
    double dDiscLimit = 0;      // the cashier's discount limit, dollars
    QString sMessage;           // receipt message typed at logon
    double dCurrSlipNo = 0;     // the current (or provisional) docket number
    bool bGSTEnabled = false;
    double dGSTPercent = 0;
    bool bUDSlip = false;       // Receipt80.txt in the data folder
    bool bLoggedOn = false;
    bool bTablesOpen = false;
    bool bAllowZero = false;    // LINKDEPTS 1: sales at no charge
    bool bUse2ndScrn = false;   // PAYMENT 1
    bool bScalesOn = false;     // USEMAT2 1
    bool bEpsonDriver = false;  // the pole display driver is installed
    bool bLineDispOk = false;   // the pole display is claimed and healthy
    bool bRizAvasInst = false;  // rizavaspl.dbf has rows
    QString sBusName;
    QString sCountry;           // IntSettings.ini [Country] Country
    CounterSettings settings;
    int iReceiptIdx = -1;       // the receipt printer among the installed ones (-1: none)
    int iKitchenIdx = -1;       // the order-docket printer (the receipt printer's without KITCHPRN)
    // The company's stock-line buttons of menu 0, read at start-up when
    // HospBtn.dbf exists and MARKUP switches them on; the touch buttons
    // (DisplayCaptions) draw them and the grid takes half the height.
    std::vector<StockLineButton> stockLineButtons;

    // Fields of the open docket and the item being entered that the tender,
    // document and option screens read; the pieces of the counter that set
    // them fill them in.  These are their start-up values.
    double dCashOut = 0;        // cash-out amount of the docket
    double dTotRefund = 0;      // refund total of the docket
    double dLoyalPoints = 0;    // always 0
    double dSaleTot = 0;        // always 0
    bool bRefund = false;       // refund mode: the next entry is a return (CounterState::RefundMode)
    bool bSaleOn = false;       // the item is on special or group sale
    bool bGSTOff = false;       // the item carries no GST
    bool bNoPrint = true;       // the item is left off order dockets
    bool bIsOrder = false;      // the item is printed on the order docket
    bool bTaxExempt = false;    // the docket is tax exempt
    bool bIsCust = false;       // the docket has a customer
    QString sCliCode;           // the customer's code
    bool bCustLoyalty = false;  // always false
    // A stored docket is loaded for review (pos/CounterReview.h): lines are
    // neither accepted, changed nor voided.
    bool bReviewing = false;
    // The loaded docket is to be completed after a part payment
    // (CounterState::PartPaid).  bReviewing, bToProcess, bRefund and the
    // entry's line open for change make the docket's one state
    // (docketState); every docket starts with none of them.
    bool bToProcess = false;

    // Where the current docket stands between its tender and the next
    // docket.  Only an open docket takes entries, voids, holds, releases,
    // refund switches and tenders (docketTakesCommands).
    enum class DocketStage {
        Open,
        // Its tender was accepted (cash taken, card approved) but the sale
        // could not be stored: the sale is kept and every road off the
        // docket stores it again first (SaleCompletionFlow::storeKeptSale).
        PaidNotStored,
        // Stored; its receipt, change and drawer are under way.
        Stored,
        // No docket is open: the next could not be started (the counter is
        // closed until a logon starts one), or none was yet.
        NotOpen,
    };
    DocketStage docketStage() const;
    // True when the docket is open; otherwise beeps, says why and false.
    bool docketTakesCommands();
    // The docket's state as one value (pos/CounterCommands.h), from the
    // stage, the review, the part payment, the line open for change and
    // refund mode.
    CounterState docketState() const;
    // The one check every command makes before it changes anything: true
    // when the table takes the command in the docket's state; otherwise
    // beeps, says why, and false (nothing changed).
    bool takes(CounterCommand command);
    // The current docket was marked held (until it is released or the next
    // docket starts).
    void markHeld(bool held) { heldSlip_ = held ? dCurrSlipNo : 0; }
    // What the current docket still owes, in cents (owedCents): of a docket
    // being completed after a part payment, its goods less what its
    // payments paid for goods; otherwise its total.  DataError when the
    // docket cannot be read.
    qint64 owedNow(qint64 netCents) const;
    // The sale of the current docket whose tender was accepted but whose
    // storing failed; set and cleared by the sale completion.
    std::optional<StoredSale> keptSale;
    // The current docket was stored (until the next docket starts).
    void markStored() { storedSlip_ = dCurrSlipNo; }

    // The screen as it should be drawn.
    QString title() const { return title_; }
    QString lockCaption() const { return bLoggedOn ? CounterText::LockPos : CounterText::LogOnToPos; }
    // The command block, entry fields, pad and grid take input (and the
    // grid is shown) only while a cashier is logged on with an open docket.
    bool panelsEnabled() const { return bLoggedOn && docketOpen_; }
    bool docketOpen() const { return docketOpen_; }
    // The due amount as shown ("0.00" when the docket is empty).
    QString dueText() const { return dueText_; }
    void setDueText(const QString& text);
    // Shows the docket's total as due: of a docket being completed after a
    // part payment, less what its payments tendered.
    void showDocketTotal(double net);
    std::vector<DocketLine> lines() const;
    GstRule gst() const { return {bGSTEnabled, dGSTPercent}; }
    CashCountry country() const { return cashCountryFromText(sCountry); }

    // Called after every change the screen should redraw.
    std::function<void()> onChanged;

    // Start-up on the first activation: the settings, IntSettings.ini, the
    // company, the cashier logon and, after a logon, the pole display and
    // the counts of interrupted dockets.  Later calls do nothing.
    void FormActivate();
    // The cashier logon dialog; on a logon the float row and a new docket.
    bool LogonCashier();
    // "Lock POS" / "Log on to POS".  A paid sale not yet stored is stored
    // again first; while it cannot be, the counter is not locked.
    void SuspendFC();
    // A command that needs a manager asks only when this is true: the
    // cashier's level is 3 or 4 and AUTHREQD is 1.
    bool needsManager() const;
    // The manager form of the lock dialog; the approving level when a
    // manager (level 1 or 2) approved, nullopt otherwise.  sId is the
    // cashier's number when the command passes it, else empty.
    std::optional<int> authoriseManager(const QString& sId = {});
    // Takes the next docket number and writes its header.  A failure shows
    // why and leaves the counter closed (no docket to post lines to).
    bool CreateNewSalesSlip();
    // Makes a stored docket the current one: its number, its lines and its
    // total as the due amount (a negative total also in dTotRefund); one
    // not tendered has its lines priced again first (the lane that rang it
    // up may have stopped before it priced them after a posting).  False,
    // having said which lane has it, when the docket cannot be marked as
    // this lane's (claimDocket), or silently when it is no longer stored
    // once marked (voided whole on another lane); nothing changes then.
    bool showStoredDocket(const DocketHeader& header);
    // Marks the docket as the one this lane has open (pos/OpenDockets.h),
    // the current docket's mark dropped.  The docket started, released or
    // loaded for review is marked; closing drops the mark.  A paid docket
    // another lane left unstored (its paid-docket journal,
    // pos/SaleJournal.h) is stored now, and said so.  OpenElsewhere (the
    // current docket's mark kept) when another lane has the docket open;
    // Unknown when the marks cannot be read (then this lane takes no
    // docket of another lane); PaidElsewhere (the current docket's mark
    // taken back) when such a paid docket could not be stored now, or
    // another lane's paying mark lies on it (claimRefusal says which).
    enum class DocketClaim { Claimed, OpenElsewhere, Unknown, PaidElsewhere };
    DocketClaim claimDocket(double slipNo);
    // Marks the docket in hand as this lane's again (no mark when none is
    // open): a road that claimed another docket and did not take it after
    // all leaves the marks as they were.
    void markDocketInHand();
    // Why the docket could not be claimed: the lane that has it open, or
    // why the marks cannot be read.
    QString claimRefusal(double slipNo, DocketClaim claim) const;
    // Adds up the lines, shows the due amount and writes a changed total
    // into the header.
    void RefreshDueAmount();
    // The GST content of an inclusive amount at the company's rate.
    double CalcGST(double amount) const { return gst().content(amount); }
    // The change for a cash tender against the due amount shown: to 10
    // cents, or to 5 cents (RoundFijiChange); 0 when nothing is over.
    double RoundChange(double tendered) const;
    double RoundFijiChange(double tendered) const;
    // The change by the lane's country.
    double changeFor(double tendered) const;
    // A cash refund total rounded to 10 cents.
    static double SetRefundRounding(double refundTotal);
    // A security-log row for the logged-on cashier: the cashier's number
    // and the cashier's own names.
    void UpdateSecLog(const QString& purpose);
    // "Exit POS": true when the screen may close (nothing is due); with an
    // amount due it says to tender or void first.  A paid sale not yet
    // stored is stored again first, and the screen stays while it cannot be.
    bool Button5Click();
    // Closing: a paid sale not yet stored is stored again (when it still
    // cannot be, its journal stays for the next start), then "Logged off",
    // the empty docket and the unused float removed.
    void FormClose();

    // The lane's checkout scale, opened at start-up when the company uses
    // one (pos/CheckoutScale.h).
    CheckoutScale& scale() { return *scale_; }
    // The pole display's hand-over around a form that writes to it itself
    // (the payment-method screen, option and package dialogs): the due
    // amount is shown and the device released; afterwards it is claimed
    // again and, when healthy, shows the due amount again.  Both do nothing
    // unless the display is in use (bLineDispOk).
    void releasePoleDisplay();
    void reclaimPoleDisplay();
    // The second monitor (TWZCustomerDisplay) while it is open; the sale
    // screen sets it.
    SecondMonitor* secondMonitor = nullptr;
    // RefreshCustDisplay: the second monitor shows the due amount and the
    // docket's lines (nothing when it is not in use).
    void RefreshCustDisplay(double slipNo);

    SaleRecords& records() { return records_; }
    // The entry panel: lookup, prices, posting (pos/SaleEntry.h).
    SaleEntry& entry() { return *entry_; }
    const CounterUsers& users() const { return *users_; }
    CounterSeams& seams() { return seams_; }
    // The float row of this logon (0 when none), marked with floatLane().
    uint32_t floatRecNo() const { return floatRecNo_; }
    const QString& floatLane() const { return floatLane_.mark; }
    // Before a sale is paid: the float row it goes into today
    // (SaleRecords::payingFloat), which becomes the logon's row.  DataError
    // when the logon's row is gone or a new one cannot be opened.
    uint32_t payingFloat(const QDate& today);

private:
    bool OpenTables();
    void GetCountry();
    void GetCompany();
    void startPoleDisplay();
    void countInterruptedDockets();
    void completeJournalledSale();
    void InitReceipt();
    void becomeCashier(const QString& typedNumber, const shell::CashierRow& user, int level, double discLimit);
    void setTitleForOperator(const QString& prefix, const std::optional<shell::CashierRow>& user);
    void changed();

    const platform::Paths& paths_;
    QString dataFolder_;
    CounterSeams seams_;
    SaleRecords records_;
    FloatLane floatLane_;   // the mark of this lane's float rows
    std::unique_ptr<CounterUsers> users_;
    std::unique_ptr<SaleEntry> entry_;
    std::unique_ptr<CheckoutScale> scale_;
    std::unique_ptr<OpenDockets> openDockets_;
    std::optional<shell::CashierRow> cashierRow_;
    bool activated_ = false;
    bool docketOpen_ = false;
    uint32_t floatRecNo_ = 0;
    double storedSlip_ = 0;   // the docket stored and being finished
    double heldSlip_ = 0;     // the docket marked held and not yet left
    QString paidRefusal_;     // why the last claim found the docket paid, or maybe paid, elsewhere
    QString title_;
    QString dueText_ = QStringLiteral("0.00");
};

} // namespace brindle::pos
