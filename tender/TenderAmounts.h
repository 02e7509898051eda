#pragma once
// The amount side of the two tender screens, without widgets: the plain
// tender screen TTSPayForm and the amount half of the EFTPOS tender screen
// TTSEFTPOSPayForm share the tender codes, the three amount fields, the
// keypad, the quick values and the cash rounding; they differ in their
// layout, entry details, balance and acceptance rules (the two policies).
//
//   TenderAmounts t(TenderPolicy::Plain);
//   t.sPayType = TenderCode::Cash; t.dTotal = 12.34;
//   t.FormActivate();              // Edit1 "12.30", "Total due: 12.30"
//   t.quickValue(5);               // 17.30 tendered: closed, bAccept
//
// The fields keep the form's names.  Edit1, Edit2 and CashOutEdit hold the
// texts of the three edits; setting one through setText() runs its change
// handler as the form's OnChange does.  The form (forms/) mirrors these
// fields after every event and forwards key presses, focus changes and
// buttons here.  Messages and beeps go through platform::dialogs().
//
// Amounts are floating dollars as the callers read them; every comparison
// and every "0.00" text goes through pos/Money.h on whole cents.
#include <QString>

namespace brindle::payment {

// The eight codes that reach the tender screens (sPayType).
namespace Tender {
inline const QString Cash = QStringLiteral("CASH");
inline const QString Eftpos = QStringLiteral("EFTPOS");
inline const QString CreditCard = QStringLiteral("CC");
inline const QString CashEftpos = QStringLiteral("CASHEFTPOS");
inline const QString CashCoupon = QStringLiteral("CASHCOUPON");
inline const QString EftCoupon = QStringLiteral("EFTCOUPON");
inline const QString Coupon = QStringLiteral("COUPON");
inline const QString Offline = QStringLiteral("MANEFTCC");
// A cheque: taken without a terminal, like the offline card payment.
inline const QString Cheque = QStringLiteral("CHQ");
// "EFTPOS", "CC", "CASHEFTPOS" and "EFTCOUPON": paid through a card.
bool isCard(const QString& code);
// "CASH", "CASHCOUPON", "COUPON", "MANEFTCC" and "CHQ": accepted without a
// terminal.
bool needsNoTerminal(const QString& code);
// "CASHEFTPOS", "CASHCOUPON" and "EFTCOUPON": two amounts.
bool hasTwoAmounts(const QString& code);
// The title of the tender screen for a code: "Cash tender", "Cash and
// EFTPOS refund"; "Tender" (or "Refund") for a code of none of the nine.
QString caption(const QString& code, bool refund);
} // namespace Tender

// Messages of the tender screens, exactly as shown.
namespace TenderText {
inline const QString NoAmountPlain = QStringLiteral(
    "There is no amount entered. Or the amount is wrong. Please cancel, or enter the required amount.");
inline const QString NoAmountEftpos = QStringLiteral(
    "There is no amount entered. Or the total is wrong. Please cancel, or enter the required amount.");
inline const QString NotANumberPart = QStringLiteral("Not a valid part of a number.");
inline const QString MinusAtStart = QStringLiteral("'-' is only allowed at beginning of number.");
inline const QString CashTooLarge = QStringLiteral("Cash amount must be less than total!");
} // namespace TenderText

// The cash rounding of a cash total or a cash refund: the amount is first
// rounded to cents (half away from zero), then to 10 cents on its cents
// digit, on its magnitude: 12.34 → 12.30, 12.36 → 12.40, 12.96 → 13.00,
// 12.356 → 12.40, -12.36 → -12.40.
double cashRounding(double amount);

enum class TenderPolicy {
    Plain,   // TTSPayForm
    Eftpos,  // TTSEFTPOSPayForm's amount half
};

class TenderAmounts {
public:
    explicit TenderAmounts(TenderPolicy policy);

    TenderPolicy policy() const { return policy_; }

    // Inputs (set before FormActivate).
    QString sPayType;
    double dTotal = 0;
    bool bIsRefund = false;
    double dRefundAmt = 0;
    // Eftpos policy: the provider is connected (bEFTPOSOn of the card half);
    // decides whether "To pinpad" is offered.
    bool linkOn = false;

    // Working fields and results, as the form names them.
    int iActiveEdit = 1;
    int iUseEd = 1;
    double dOldCashOut = 0;
    double dAmtPaid = 0;
    double dEdit1 = 0;
    double dEdit2 = 0;
    double dCashOut = 0;
    double dTotTender = 0;
    double dCashPaid = 0;
    double dTotCashOut = 0;  // Eftpos policy
    bool bAccept = false;
    bool bTranOk = false;
    bool bUseEFTPOSBal = false;
    bool bIsCashOut = false;

    // The controls' state.
    QString Edit1 = QStringLiteral("0.00");
    QString Edit2 = QStringLiteral("0.00");
    QString CashOutEdit;
    QString Label1 = QStringLiteral("Cash payment :");
    QString Label2 = QStringLiteral("Credit card payment :");
    QString Label3;
    QString Label4;
    bool edit1Enabled = true;
    bool edit2Visible = true;
    bool cashOutVisible = true;
    bool cashOutEnabled = true;
    bool enterHereVisible = true;
    bool acceptVisible = true;
    bool acceptEnabled = true;
    bool toPinpadVisible = false;
    bool toPinpadEnabled = false;
    bool addCashOutVisible = false;
    bool addCashOutEnabled = false;
    bool lastReceiptVisible = false;
    int focused = 0;          // the edit holding the focus (1, 2, 3), 0 none
    // A card request is with the terminal: the amounts it was sent with
    // take no entry (keypad, quick values, "Clear", "Enter here", "Add
    // cash out", typing) until it is answered.
    bool fieldsLocked = false;
    bool closed = false;      // the screen asks to close

    // Handlers.
    void FormActivate();
    void SetDisplay();
    // Sets an edit's text (1 Edit1, 2 Edit2, 3 CashOutEdit) and runs its
    // change handler.
    void setText(int field, const QString& text);
    const QString& text(int field) const;
    // Focus moves to the field (its enter handler; the exit handler of the
    // field that had it).
    void focus(int field);
    // The key filter of the plain screen: false when the key is refused
    // (after its message).  caret is the insert position in the text.
    bool EditKeyPress(int field, QChar key, int caret);
    void NumberBtnClick(int index);
    // A quick-value button carrying amount.
    void quickValue(double amount);
    // "Enter here" / "Enter here first".
    void SpeedButton1Click();
    // "Accept": ProcessPay on the plain screen; on the EFTPOS screen the
    // amount check for the codes that need no terminal.
    void Button11Click();
    // "Clear" of the EFTPOS screen.
    void Button12Click();
    // "Cancel" of the plain screen.
    void Button13Click();
    // "Add cash out".
    void AdvSmoothButton12Click();

    // Rules the card half calls.
    void CalcBalance();
    void Calc2Balance();
    bool ProcessPayment();
    // ProcessPayment with a field that is not a number reported (the
    // number-conversion message) as a failed check.
    bool checkPayment();
    // A card tender's amounts (the card and cash parts, the cash-out) are
    // not below 0: a negative one is refused with its message and false.
    // A refund is not checked (it goes through the refund amount).
    bool cardAmountsNotNegative();
    void ProcessPay();

    // Field values: 0 for an empty text; throws NotANumber otherwise.
    double value(int field) const;

    // The cash part of a two-amount tender is money handed over, so it is
    // rounded to 10 cents as a cash total is (cashRounding): when the
    // other part is entered, the cash part shown is the rest of the total
    // rounded so, and the parts pay the total when card or coupon part +
    // cash part - rounding = total.
    // The field holding the cash part: 1 for "CASHEFTPOS", 2 for
    // "CASHCOUPON", 0 for a code without one.
    int cashField() const;
    // The rounding in `paid` (all the parts together, `cash` the cash part
    // among them): the cash part less the rest of the total it is the
    // 10-cent rounding of (5.30 for 5.34: -0.04); 0 when it is not such a
    // rounding, or the code has no cash part.
    double cashPartRounding(double paid, double cash) const;

private:
    void ChangeFieldValue(const QString& key, int field);
    void ChangeCashoutValue(const QString& key);
    void CalcFieldValue(int field, double oldAmount, double amount);
    void CalcCashoutValue(double oldAmount, double amount);
    void CashOutEditChange();
    void onChange(int field);
    // Shows the balance still to pay in a field: rounded when the field
    // holds the cash part.
    void setBalance(int field, double balance);
    void exitField(int field);
    void acceptAndClose();
    template <typename F>
    void guarded(F f);

    TenderPolicy policy_;
    bool activated_ = false;
};

} // namespace brindle::payment
