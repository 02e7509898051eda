/*
 * Works out the amounts of a tender. FormActivate() resets the state and SetDisplay() presets the
 * fields for the tender code; after that keypad, quick values and buttons all change a field
 * through setText(), which runs onChange() before it returns. The handlers therefore nest, and
 * iUseEd, the field being entered, tells which of the two amounts is the source and which is the
 * calculated balance. A text that is no number is thrown as NotANumber and reported by guarded().
 * ProcessPay() decides acceptance under the Plain policy and ProcessPayment() under the Eftpos
 * policy; acceptAndClose() then raises the result flags.
 */
#include "tender/TenderAmounts.h"

#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"
#include "tender/TenderMoney.h"
#include "pos/Money.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace brindle::payment {

namespace Money = pos::Money;
using namespace amount;

bool Tender::isCard(const QString& code)
{
    return code == Eftpos || code == CreditCard || code == CashEftpos || code == EftCoupon;
}

// Together with isCard() this splits the nine codes so that each is in exactly one group.
// ProcessPayment() returns false for a code in neither, so a new code has to join one of them.
bool Tender::needsNoTerminal(const QString& code)
{
    return code == Cash || code == CashCoupon || code == Coupon || code == Offline || code == Cheque;
}

bool Tender::hasTwoAmounts(const QString& code)
{
    return code == CashEftpos || code == CashCoupon || code == EftCoupon;
}

QString Tender::caption(const QString& code, bool refund)
{
    // The table points at the code constants, which live as long as the program. The size must
    // match the rows: a missing row would be filled with a null pointer, which the loop below
    // dereferences.
    static const std::array<std::pair<const QString*, const char*>, 9> names = {{
        {&Cash, "Cash"},
        {&Eftpos, "EFTPOS"},
        {&CreditCard, "Credit card"},
        {&CashEftpos, "Cash and EFTPOS"},
        {&CashCoupon, "Cash and coupon"},
        {&EftCoupon, "EFTPOS and coupon"},
        {&Coupon, "Coupon"},
        {&Offline, "Offline card"},
        {&Cheque, "Cheque"},
    }};
    const QString kind = refund ? QStringLiteral("refund") : QStringLiteral("tender");
    for (const auto& [name, text] : names)
        if (code == *name)
            return QString::fromLatin1(text) + u' ' + kind;
    return kind.left(1).toUpper() + kind.mid(1);
}

double cashRounding(double amount)
{
    return Money::dollars(Money::roundTo10(Money::cents(amount)));
}

namespace {

// A field read as a number that does not hold one, with the reader's message.
struct NotANumber : std::runtime_error {
    // what() carries only a fixed text; the reader's own wording travels in message, which
    // guarded() shows.
    explicit NotANumber(const QString& message) : std::runtime_error("not a number"), message(message) {}
    QString message;
};

// A field's amount as typed, by the one reader of typed numbers.
double number(const QString& text)
{
    const platform::TypedNumber n = platform::readTypedNumber(text);
    // The value may be read only after this test. Callers that accept an empty field check for it
    // before they call, as value() and nonZero() do.
    if (!n.ok())
        throw NotANumber(n.message);
    return *n.value;
}


// Drops trailing zeros, so the "+1" key turns 12.30 into 13.3; fifteen digits keep binary noise
// out of the text.
QString shortest(double v) { return QString::number(v, 'g', 15); }
// Blanks alone count as no amount, but any other text that is not a number throws instead of
// giving false.
bool nonZero(const QString& text) { return !text.trimmed().isEmpty() && number(text) != 0; }


} // namespace

TenderAmounts::TenderAmounts(TenderPolicy policy) : policy_(policy)
{
    // The texts are assigned directly, not through setText(), so no change handler runs on a
    // half-built object.
    if (policy_ == TenderPolicy::Plain) {
        CashOutEdit = QStringLiteral("0");
    } else {
        CashOutEdit = QStringLiteral("0.00");
        Label1 = QStringLiteral("Cash payment :");
    }
}

// Only NotANumber is caught; other exceptions pass through. Nothing is rolled back: fields and
// totals changed before the throw keep their new values. A setText() inside fn has its own guard,
// so an error in its change handler is reported there and fn carries on.
template <typename F>
void TenderAmounts::guarded(F fn)
{
    try {
        fn();
    } catch (const NotANumber& e) {
        platform::dialogs().error(e.message);
    }
}

double TenderAmounts::value(int field) const
{
    const QString& t = text(field);
    return t.trimmed().isEmpty() ? 0 : number(t);
}

const QString& TenderAmounts::text(int field) const
{
    // Any number other than 1 or 2 means the cash-out. The result refers to the live member, so a
    // caller that keeps it sees the new text after setText().
    return field == 1 ? Edit1 : field == 2 ? Edit2 : CashOutEdit;
}

void TenderAmounts::setText(int field, const QString& t)
{
    QString& target = field == 1 ? Edit1 : field == 2 ? Edit2 : CashOutEdit;
    // An unchanged text runs no handler, so writing the same amount again recalculates nothing.
    if (target == t)
        return;
    // Stored first because onChange() reads the members, not the argument. The text stays even
    // when the handler reports that it is no number.
    target = t;
    guarded([&] { onChange(field); });
}

void TenderAmounts::focus(int field)
{
    if (focused == field)
        return;
    const int old = focused;
    // Set before the exit handler runs: that handler may write Edit1 and so come back here through
    // onChange(), which must already find the new field focused.
    focused = field;
    if (old)
        exitField(old);
    iActiveEdit = field;
}

void TenderAmounts::exitField(int field)
{
    // Only the plain screen fills an emptied first field again when it is left; under the Eftpos
    // policy it stays empty.
    if (policy_ == TenderPolicy::Plain && field == 1 && Edit1.isEmpty())
        setText(1, QStringLiteral("0.00"));
}

// ---- activation and layout ----

void TenderAmounts::FormActivate()
{
    // The plain screen starts afresh on every activation, whereas the Eftpos policy below does so
    // only once.
    if (policy_ == TenderPolicy::Plain) {
        bUseEFTPOSBal = true;
        iUseEd = 1;
        dAmtPaid = 0;
        bTranOk = false;
        dOldCashOut = 0;
        SetDisplay();
        dCashPaid = 0;
        // Must follow SetDisplay(), which clears Label4 and rounds a cash total: 12.34 is shown as
        // 12.30.
        Label4 = QStringLiteral("Total due: ") + f(dTotal);
        return;
    }
    // A later activation keeps the amounts and flags entered so far.
    if (activated_)
        return;
    activated_ = true;
    bUseEFTPOSBal = true;
    bTranOk = false;
    // Needed before SetDisplay(), because its setText() calls reach onChange(), which chooses by
    // iUseEd.
    iUseEd = 1;
    dAmtPaid = dCashPaid = dTotTender = dOldCashOut = 0;
    Label4.clear();
    addCashOutVisible = false;
    SetDisplay();
    // SetDisplay() has just hidden the cash-out and focused the first field. An EFTPOS sale shows
    // the cash-out again and starts there; a refund leaves it hidden.
    const bool eftposSale = sPayType == Tender::Eftpos && !bIsRefund;
    cashOutVisible = cashOutEnabled = eftposSale;
    if (eftposSale)
        focus(3);
    Label3 = (bIsRefund ? QStringLiteral("To refund: $") : QStringLiteral("Total due: $")) + f(dTotal);
    lastReceiptVisible = linkOn;
    acceptEnabled = !linkOn;
    if (sPayType == Tender::Cash) {
        toPinpadVisible = toPinpadEnabled = false;
        lastReceiptVisible = false;
        // SetDisplay() may already have run this through onChange(), but acceptEnabled was since
        // overwritten from linkOn. The cash amount has to decide it again.
        CalcBalance();
        focus(1);
        return;
    }
    // Card codes go through "To pinpad" instead, which is offered below only while linkOn is set.
    if (Tender::isCard(sPayType))
        acceptVisible = false;
    if (sPayType == Tender::CashCoupon || sPayType == Tender::Offline || sPayType == Tender::Coupon
        || sPayType == Tender::Cheque) {
        toPinpadVisible = false;
        lastReceiptVisible = false;
        CalcBalance();
    } else {
        toPinpadVisible = toPinpadEnabled = linkOn;
    }
}

void TenderAmounts::SetDisplay()
{
    const bool plain = policy_ == TenderPolicy::Plain;
    if (plain) {
        Label4.clear();
        dTotTender = 0;
    }
    const QString tendering = plain || !bIsRefund ? QStringLiteral("Tendering :") : QStringLiteral("Refunding :");
    const QString& code = sPayType;
    edit2Visible = false;
    enterHereVisible = false;
    if (plain)
        cashOutVisible = false;
    toPinpadVisible = false;
    if (code == Tender::Cash) {
        if (plain && dTotal < 0) {
            Label1 = QStringLiteral("Refund amount:");
            setText(1, f(cashRounding(dTotal)));
        } else {
            // The total itself is rounded, not just the text, so later comparisons use the cash
            // amount: 12.36 becomes 12.40 for the rest of this tender.
            dTotal = cashRounding(dTotal);
            Label1 = tendering;
            setText(1, f(dTotal));
        }
        if (plain) {
            // For cash on the plain screen the sign of the total decides, replacing whatever the
            // caller put in bIsRefund.
            bIsRefund = dTotal < 0;
            acceptEnabled = !Edit1.isEmpty();
        }
        focus(1);
    } else if (code == Tender::Eftpos || code == Tender::CreditCard) {
        Label1 = plain ? QStringLiteral("Tendering:") : tendering;
        setText(1, f(dTotal));
        if (plain && code == Tender::Eftpos) {
            cashOutVisible = cashOutEnabled = true;
            focus(3);
        } else {
            cashOutVisible = false;
            if (code == Tender::CreditCard)
                cashOutEnabled = false;
            focus(1);
        }
        toPinpadVisible = !plain;
    } else if (Tender::hasTwoAmounts(code)) {
        // Both parts start at 0.00, which onChange() takes as nothing entered, so no balance is
        // calculated until an amount is typed.
        setText(1, QStringLiteral("0.00"));
        setText(2, QStringLiteral("0.00"));
        edit2Visible = true;
        enterHereVisible = true;
        if (code == Tender::CashEftpos) {
            Label1 = plain ? QStringLiteral("Cash payment:") : QStringLiteral("Cash tender:");
            Label2 = plain ? QStringLiteral("EFTPOS payment:") : QStringLiteral("EFTPOS tender:");
        } else {
            Label1 = QStringLiteral("Coupon value :");
            Label2 = code == Tender::CashCoupon ? QStringLiteral("Cash amount :") : QStringLiteral("EFTPOS payment :");
        }
        focus(1);
        toPinpadVisible = !plain && code != Tender::CashCoupon;
    } else if (code == Tender::Coupon || code == Tender::Offline) {
        Label1 = code == Tender::Coupon ? QStringLiteral("Coupon value :") : QStringLiteral("Offline payment :");
        Label2.clear();
        focus(1);
        setText(2, QStringLiteral("0.00"));
        // Unlike cash, this total is not rounded to 10 cents: 12.34 stays 12.34.
        setText(1, f(dTotal));
    }
}

// ---- keypad, quick values, key filter ----

bool TenderAmounts::EditKeyPress(int field, QChar key, int caret)
{
    const QString& t = text(field);
    // Character 8 is the backspace. Only the single key is judged, with a second point or minus
    // refused; the text as a whole is left to the code that later reads it.
    const bool allowed = key == QChar(8) || key == QLatin1Char('-') || key.isDigit() || key == QLatin1Char('.');
    if (!allowed || ((key == QLatin1Char('.') || key == QLatin1Char('-')) && t.contains(key))) {
        platform::dialogs().showMessage(TenderText::NotANumberPart);
        return false;
    }
    if (key == QLatin1Char('-') && caret != 0) {
        platform::dialogs().showMessage(TenderText::MinusAtStart);
        return false;
    }
    return true;
}

void TenderAmounts::NumberBtnClick(int index)
{
    // The index is the button's place on the keypad, read row by row, so the order here must
    // follow the buttons. Index 3 is "C", which is tested again below.
    static const char* const keys[] = {"7", "8", "9", "C", "4", "5", "6", "+1", "1", "2", "3", "-1", "0", "."};
    if (index < 0 || index > 13 || fieldsLocked)
        return;
    const QString key = QString::fromLatin1(keys[index]);
    guarded([&] {
        if ((sPayType == Tender::Eftpos || sPayType == Tender::CashEftpos) && iActiveEdit == 3)
            ChangeCashoutValue(key);
        else
            ChangeFieldValue(key, iActiveEdit);
    });
    // ChangeFieldValue() and ChangeCashoutValue() clear one field each. Under the Eftpos policy
    // "C" clears the whole entry, and a single card amount goes back to the total.
    if (index == 3 && policy_ == TenderPolicy::Eftpos)
        Button12Click();
}

void TenderAmounts::ChangeFieldValue(const QString& key, int field)
{
    // Empties Edit1 whichever field is active.
    if (key == QLatin1String("C")) {
        setText(1, QString());
        return;
    }
    // Removes the preset zero so that the key 5 gives "5" and not "0.005".
    if (policy_ == TenderPolicy::Plain) {
        if (Edit1 == QLatin1String("0.00"))
            setText(1, QString());
        if (Edit2 == QLatin1String("0.00"))
            setText(2, QString());
    }
    // A key counts only when the active field is also the one in use; otherwise it is dropped.
    int target = 0;
    if (field == 1 && iUseEd == 1)
        target = 1;
    else if (field == 2 && iUseEd == 2)
        target = 2;
    else
        return;
    // t is the live text of the field. Each new text below is built in full before setText()
    // replaces it. "+1" and "-1" calculate, while the other keys append: "12" and "5" give "125".
    const QString& t = text(target);
    if (key == QLatin1String("+1"))
        setText(target, t.isEmpty() ? QStringLiteral("1") : shortest(number(t) + 1));
    else if (key == QLatin1String("-1"))
        setText(target, t.isEmpty() ? QStringLiteral("-1") : shortest(number(t) - 1));
    else
        setText(target, t + key);
}

void TenderAmounts::ChangeCashoutValue(const QString& key)
{
    const QString& t = CashOutEdit;
    // A zero counts as blank, so the first digit replaces "0.00": the keys 2 and 0 give "2", then
    // "20".
    const bool blank = t.isEmpty() || number(t) == 0;
    if (key == QLatin1String("C"))
        setText(3, QString());
    else if (key == QLatin1String("+1"))
        setText(3, blank ? QStringLiteral("1") : shortest(number(t) + 1));
    else if (key == QLatin1String("-1"))
        setText(3, blank ? QStringLiteral("-1") : shortest(number(t) - 1));
    else
        setText(3, blank ? key : t + key);
}

void TenderAmounts::quickValue(double amount)
{
    if (fieldsLocked)
        return;
    guarded([&] {
        const QString& t = text(iActiveEdit == 3 ? 3 : iActiveEdit == 1 ? 1 : 2);
        const double old = !t.isEmpty() && number(t) != 0 ? number(t) : 0;
        // The policies differ here: a credit card tender can take quick cash-out only on the plain
        // screen, a combined cash and EFTPOS tender only under the Eftpos policy.
        const bool toCashOut = policy_ == TenderPolicy::Plain
                                   ? (sPayType == Tender::Eftpos || sPayType == Tender::CreditCard)
                                   : (sPayType == Tender::Eftpos || sPayType == Tender::CashEftpos);
        if (toCashOut && iActiveEdit == 3)
            CalcCashoutValue(old, amount);
        else
            CalcFieldValue(iActiveEdit, old, amount);
    });
}

void TenderAmounts::CalcCashoutValue(double oldAmount, double amount)
{
    // An amount that replaces a zero is padded to five characters: 5 gives "05.00" and 20 gives
    // "20.00". Over any other amount the quick value is added to what is there.
    if (CashOutEdit.isEmpty())
        setText(3, f(amount));
    else if (number(CashOutEdit) == 0)
        setText(3, QStringLiteral("%1").arg(amount, 5, 'f', 2, QLatin1Char('0')));
    else
        setText(3, f(oldAmount + amount));
}

void TenderAmounts::CalcFieldValue(int field, double oldAmount, double amount)
{
    // On the plain screen a quick value is entry and acceptance in one: ProcessPay() follows at
    // once and may close the screen.
    if (policy_ == TenderPolicy::Plain) {
        const int target = field == 1 ? 1 : 2;
        setText(target, f(text(target).isEmpty() ? amount : oldAmount + amount));
        ProcessPay();
        return;
    }
    int target = 0;
    if (field == 1 && iUseEd == 1)
        target = 1;
    else if (field == 2 && iUseEd == 2)
        target = 2;
    if (target)
        setText(target, f(text(target).isEmpty() ? amount : oldAmount + amount));
    // The check runs for every code, with its message and its effect on the totals, even when no
    // field took the amount. Only a code that needs no terminal closes here; a card tender stays
    // open.
    if (ProcessPayment() && Tender::needsNoTerminal(sPayType)) {
        bTranOk = true;
        acceptAndClose();
    }
}

void TenderAmounts::SpeedButton1Click()
{
    if (fieldsLocked)
        return;
    // The plain screen only moves on from the first field to the second, while the Eftpos policy
    // switches back and forth.
    if (iUseEd == 1) {
        iUseEd = 2;
        focus(2);
    } else if (policy_ == TenderPolicy::Eftpos) {
        iUseEd = 1;
        focus(1);
    }
}

void TenderAmounts::Button12Click()
{
    if (fieldsLocked)
        return;
    const bool card = sPayType == Tender::Eftpos || sPayType == Tender::CreditCard;
    if (!card) {
        // While iUseEd is still 2, this change makes onChange() focus the second field, so
        // focus(1) has to come after it.
        setText(1, QString());
        focus(1);
    }
    setText(2, QString());
    setText(3, QString());
    // A single card amount is preset to the total, so clearing restores the total instead of
    // leaving the field empty.
    if (card) {
        setText(1, f(dTotal));
        focus(1);
    }
    iUseEd = 1;
}

void TenderAmounts::AdvSmoothButton12Click()
{
    if (fieldsLocked)
        return;
    cashOutVisible = cashOutEnabled = true;
    setText(3, QStringLiteral("0.00"));
    // With field 3 active, keypad and quick values go to the cash-out for the combined cash and
    // EFTPOS tender, the one for which CalcBalance() offers this button.
    focus(3);
}

void TenderAmounts::Button13Click()
{
    // CalcBalance() may already have set bAccept while the amount was being entered, so cancelling
    // has to take it back.
    bAccept = false;
    closed = true;
}

void TenderAmounts::acceptAndClose()
{
    // Callers make sure bTranOk is true before they come here. Closing is only requested through
    // the flag.
    bAccept = true;
    closed = true;
}

// ---- balance ----

void TenderAmounts::onChange(int field)
{
    if (field == 3) {
        CashOutEditChange();
        return;
    }
    const bool plain = policy_ == TenderPolicy::Plain;
    // Only the field in use recalculates the other one. The balance written there comes back to
    // this method, finds iUseEd naming the first field, and merely moves the focus, so the two
    // fields cannot drive each other in a loop.
    if (field == 1) {
        if (iUseEd == 1 && amount::fieldValue(Edit1) > 0)
            CalcBalance();
        else if (iUseEd == 2)
            focus(2);
    } else {
        if (iUseEd == 2 && amount::fieldValue(Edit2) != 0)
            Calc2Balance();
        else if (iUseEd == 1 && (plain || edit1Enabled))
            focus(1);
    }
}

int TenderAmounts::cashField() const
{
    return sPayType == Tender::CashEftpos ? 1 : sPayType == Tender::CashCoupon ? 2 : 0;
}

double TenderAmounts::cashPartRounding(double paid, double cash) const
{
    if (cashField() == 0)
        return 0;
    // The cash part the rest of the total asks for, before its rounding
    // (of a refund, below 0); the other parts paying more than the total
    // leave no cash part to round.
    const qint64 rest = c(dTotal) - (c(paid) - c(cash));
    // With a total of 20.34, 15.00 by card and 5.30 cash, the rest is 5.34, which rounds to 5.30,
    // so the result is -0.04. Cash of 5.00 is not that rounding and gives 0: it is simply a
    // smaller payment.
    if ((rest < 0) != (c(dTotal) < 0) || c(cash) != Money::roundTo10(rest))
        return 0;
    return Money::dollars(c(cash) - rest);
}

void TenderAmounts::setBalance(int field, double balance)
{
    setText(field, f(field == cashField() ? cashRounding(balance) : balance));
}

void TenderAmounts::Calc2Balance()
{
    // Once part of the total has been paid, the first field is no longer recalculated.
    if (policy_ == TenderPolicy::Eftpos && dAmtPaid != 0)
        return;
    if (Tender::hasTwoAmounts(sPayType) && nonZero(Edit2))
        setBalance(1, dTotal - number(Edit2));
}

void TenderAmounts::CalcBalance()
{
    const QString& code = sPayType;
    if (policy_ == TenderPolicy::Plain) {
        if (Tender::hasTwoAmounts(code)) {
            if (nonZero(Edit1))
                setBalance(2, dTotal - number(Edit1));
        } else if (code == Tender::Cash || code == Tender::Coupon) {
            // The balance goes below 0 when more than the total is tendered: 20.00 against 12.30
            // leaves -7.70.
            setText(2, f(dTotal - value(1)));
            acceptEnabled = true;
        }
        return;
    }
    dTotal = toCents(dTotal);
    // Withdraws the button and the flag together, so that neither keeps the state of an earlier
    // amount.
    const auto refuse = [&] {
        acceptEnabled = false;
        bAccept = false;
    };
    if (code == Tender::CashCoupon) {
        if (!nonZero(Edit1))
            return refuse();
        if (iUseEd == 1)
            setBalance(2, dTotal - number(Edit1));
        else
            setBalance(1, dTotal - value(2));
        // Both parts must be there: a coupon for the whole total leaves 0.00 cash and is refused.
        if (!nonZero(Edit2))
            return refuse();
        const double paid = number(Edit1) + number(Edit2);
        // Takes the cash rounding out before comparing. For a total of 20.34, a coupon of 15.00
        // and 5.30 cash make 20.30; less -0.04 this is 20.34, and the tender is accepted.
        const qint64 s = c(paid) - c(cashPartRounding(paid, number(Edit2)));
        if (s == c(dTotal)) {
            acceptEnabled = true;
            bAccept = true;
            return;
        }
        if (s > c(dTotal))
            setText(2, QStringLiteral("0.00"));
        return refuse();
    }
    if (code == Tender::CashEftpos || code == Tender::EftCoupon) {
        const int typed = iUseEd == 1 ? 1 : 2;
        // Turns 1 into 2 and 2 into 1.
        const int other = 3 - typed;
        if (!nonZero(text(typed)))
            return;
        const double b = dTotal - number(text(typed));
        // The other part is filled only while something is left to pay; otherwise it keeps its
        // text and the sum below judges it.
        if (c(b) > 0)
            setBalance(other, b);
        const double paid = value(1) + value(2);
        const qint64 s = c(paid) - c(cashPartRounding(paid, cashField() ? value(cashField()) : 0));
        if (s == c(dTotal)) {
            // Extra cash-out is offered only when the cash part was entered and the card part is
            // the balance.
            if (code == Tender::CashEftpos && typed == 1)
                addCashOutVisible = addCashOutEnabled = true;
            bAccept = true;
            toPinpadEnabled = true;
            return;
        }
        // When the parts exceed the total, the entered part stays and the other is reset. If 20.00
        // is typed against a total of 20.00 while the other field holds 5.00, that 5.00 becomes
        // 0.00.
        if (s > c(dTotal)) {
            setText(other, QStringLiteral("0.00"));
            toPinpadEnabled = false;
        } else if (s < 0) {
            beeps(1);
            platform::dialogs().showMessage(TenderText::CashTooLarge);
            setText(1, QStringLiteral("0.00"));
            setText(2, QStringLiteral("0.00"));
            toPinpadEnabled = false;
        }
        bAccept = false;
        return;
    }
    if (code == Tender::Cash || code == Tender::Coupon || code == Tender::Offline) {
        if (Edit1.isEmpty())
            return;
        if (number(Edit1) == 0)
            return refuse();
        const qint64 v = c(number(Edit1));
        // Cash and coupons may exceed the total, but an offline card payment must match it:
        // against 12.30, 20.00 is enough in cash and refused as an offline payment.
        const bool enough = code == Tender::Offline ? v == c(dTotal) : v >= c(dTotal);
        acceptEnabled = enough;
        // An offline card payment is never taken on its own: the cashier
        // confirms the amount with "Accept".
        bAccept = enough;
    }
}

void TenderAmounts::CashOutEditChange()
{
    const bool eftpos = policy_ == TenderPolicy::Eftpos;
    const QString line = QStringLiteral("Transaction total: $");
    if (CashOutEdit.trimmed().isEmpty()) {
        if (eftpos)
            dTotCashOut = 0;
        if (nonZero(Edit1)) {
            dTotTender = number(Edit1);
            Label3 = line + f(dTotTender);
        }
        return;
    }
    const double cashOut = amount::fieldValue(CashOutEdit);
    if (cashOut == 0) {
        // Takes off the cash-out counted last time: 50.00 with 20.00 cash-out stood at 70.00 and
        // returns to 50.00. dOldCashOut is then zeroed so that it is not taken off twice.
        dTotTender -= dOldCashOut;
        if (eftpos)
            dTotCashOut = 0;
        Label3 = line + f(dTotal);
        dOldCashOut = 0;
        return;
    }
    if (eftpos)
        dTotCashOut = cashOut;
    const bool has1 = !Edit1.trimmed().isEmpty();
    const bool has2 = !Edit2.trimmed().isEmpty();
    // The sum is rebuilt from the fields at each change, not added to the last one. With 50.00 to
    // pay, typing "2" and then "20" gives 52.00 and then 70.00.
    if (has1 && has2)
        dTotTender = number(Edit1) + number(Edit2) + cashOut;
    else if (has1 && number(Edit1) != 0)
        dTotTender = number(Edit1) + cashOut;
    else if (has2 && number(Edit2) != 0)
        dTotTender = number(Edit2) + cashOut;
    Label3 = line + f(dTotTender);
    dOldCashOut = cashOut;
}

// ---- accepting ----

void TenderAmounts::Button11Click()
{
    guarded([&] {
        if (policy_ == TenderPolicy::Plain) {
            ProcessPay();
            return;
        }
        // For a card code bTranOk is left as it stands, so "Accept" closes the screen only if it
        // is already true.
        if (Tender::needsNoTerminal(sPayType))
            bTranOk = ProcessPayment();
        if (bTranOk)
            acceptAndClose();
    });
}

void TenderAmounts::ProcessPay()
{
    // Checked before any total is touched, so a refused amount leaves the payment so far
    // unchanged.
    if (!cardAmountsNotNegative())
        return;
    dEdit1 = dEdit2 = 0;
    double a = 0;
    const bool card = sPayType == Tender::Eftpos || sPayType == Tender::CreditCard;
    // The first field must hold an amount. If it is 0, the second is not counted either and the
    // message below appears.
    if (nonZero(Edit1)) {
        dEdit1 = number(Edit1);
        dEdit2 = nonZero(Edit2) ? number(Edit2) : 0;
        // The hidden second field of "CASH" and "COUPON" holds the balance
        // still to pay, not a tender: only the two-amount tenders add it.
        a = dEdit1 + (Tender::hasTwoAmounts(sPayType) ? dEdit2 : 0);
        if (card) {
            const double co = number(CashOutEdit);
            if (co != 0) {
                a += co;
                dCashOut = co;
            } else {
                dCashOut = 0;
            }
        }
    }
    if (a == 0) {
        beeps(2);
        platform::dialogs().showMessage(TenderText::NoAmountPlain);
        return;
    }
    if (card) {
        // Part payments add up over several calls: 30.00 of 50.00 leaves 20.00 in the field, and
        // the next call reaches 50.00. The cash-out is not part of dAmtPaid.
        dAmtPaid = dAmtPaid != 0 ? dAmtPaid + dEdit1 : dEdit1;
        dEdit2 = 0;
        dTotTender = dEdit1 + number(CashOutEdit);
    } else if (sPayType == Tender::CashEftpos || sPayType == Tender::EftCoupon) {
        // After the first call only the second field is added, because the first part is already
        // in dAmtPaid. With 10.00 and 25.00 of 50.00 paid, the next 15.00 gives 50.00, not 60.00.
        dAmtPaid = dAmtPaid != 0 ? dAmtPaid + dEdit2 : dEdit1 + dEdit2;
    } else if (sPayType == Tender::CashCoupon) {
        dAmtPaid = dEdit1 + dEdit2;
    } else {
        dAmtPaid = dEdit1;
    }
    dTotal = toCents(dTotal);
    dAmtPaid = toCents(dAmtPaid);
    // The total the parts pay: with the rounding of a cash part.
    const double cash = cashField() == 1 ? dEdit1 : cashField() == 2 ? dEdit2 : 0;
    const double total = toCents(dTotal + cashPartRounding(dAmtPaid, cash));
    if (c(dAmtPaid) <= c(total))
        Label4 = QStringLiteral("Balance to pay: ") + f(total - dAmtPaid) + QStringLiteral(". ")
                 + QStringLiteral("Paid so far:") + QStringLiteral(" ") + f(dAmtPaid);
    // Without a card, paying more than the total is accepted; paying less leaves the screen open
    // with the balance shown.
    if (!Tender::isCard(sPayType)) {
        if (c(dAmtPaid) >= c(total)) {
            bTranOk = true;
            acceptAndClose();
        }
        return;
    }
    const int cardField = card ? 1 : 2;
    // A card tender must meet the total exactly. Too little puts the remainder in the card field
    // for the next payment; too much puts the whole total back and drops the sum paid so far.
    if (c(dAmtPaid) == c(total)) {
        bTranOk = true;
        acceptAndClose();
    } else if (c(dAmtPaid) < c(total)) {
        setText(cardField, f(dTotal - dAmtPaid));
    } else {
        setText(cardField, f(dTotal));
        dAmtPaid = 0;
    }
}

bool TenderAmounts::checkPayment()
{
    bool ok = false;
    guarded([&] { ok = ProcessPayment(); });
    return ok;
}

bool TenderAmounts::ProcessPayment()
{
    bool result = false;
    dEdit1 = dEdit2 = 0;
    double a = 0, co = 0;
    const QString& code = sPayType;
    if (code == Tender::CashEftpos) {
        if (number(Edit1) != 0) {
            dEdit1 = number(Edit1);
            if (!CashOutEdit.trimmed().isEmpty())
                co = number(CashOutEdit);
            dCashPaid = dEdit1;
            a = dAmtPaid != 0 ? dAmtPaid - dEdit1 : dEdit1 + co;
            dTotTender = a;
        } else if (dAmtPaid != 0) {
            a = value(2);
            dTotTender = dAmtPaid + a;
        }
    } else if (code == Tender::Eftpos || code == Tender::CreditCard) {
        if (number(Edit1) != 0) {
            dEdit1 = number(Edit1);
            co = number(CashOutEdit);
            dEdit2 = 0;
            dCashOut = co;
            // The cash-out is charged to the card together with the purchase, on top of what is
            // already paid.
            a = toCents(dAmtPaid + dEdit1 + co);
            dTotTender = a;
        }
    } else if (number(Edit1) != 0) {
        dEdit1 = number(Edit1);
        dEdit2 = nonZero(Edit2) ? number(Edit2) : 0;
        a = dAmtPaid != 0 ? dAmtPaid + dEdit2 - dEdit1 : dEdit1 + dEdit2;
        if (code == Tender::Cash)
            dCashPaid = dEdit1;
    }
    if (a == 0) {
        beeps(1);
        platform::dialogs().showMessage(TenderText::NoAmountEftpos);
        return false;
    }
    // Replaces the value set in the branches above. This is the limit for a card: a total of 50.00
    // with 20.00 cash-out allows 70.00, so 60.00 with the same cash-out makes 80.00 and fails.
    dTotTender = toCents(dTotal + co);
    dCashOut = co;
    a = toCents(a);
    // Tenders without a terminal must cover the total. Card tenders must not exceed their limit
    // but may stay below it, as a part payment.
    if (Tender::needsNoTerminal(code))
        result = c(a) - c(code == Tender::CashCoupon ? cashPartRounding(a, dEdit2) : 0) >= c(dTotal);
    else if (Tender::isCard(code))
        result = c(a) <= c(dTotTender);
    return result;
}

bool TenderAmounts::cardAmountsNotNegative()
{
    if (bIsRefund || !Tender::isCard(sPayType))
        return true;
    // The fields that are tenders: the card amount, or the cash and card
    // parts, and the cash-out.
    const bool twoAmounts = Tender::hasTwoAmounts(sPayType);
    // The null entry skips Edit2 for a single card amount, where that field is not a tender.
    for (const QString* field : {&Edit1, twoAmounts ? &Edit2 : nullptr, &CashOutEdit}) {
        if (!field)
            continue;
        // An empty field counts as 0 and passes, so a cash-out left blank does not block the
        // payment. The first field refused ends the check with one message.
        const platform::TypedNumber n =
            platform::readTypedNumber(*field, platform::NumberRange::notNegative().emptyIsZero());
        if (!n.ok()) {
            beeps(1);
            platform::dialogs().showMessage(n.message);
            return false;
        }
    }
    return true;
}

} // namespace brindle::payment
