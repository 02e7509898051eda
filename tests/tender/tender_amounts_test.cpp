/*
 * Drives the amount rules of the tender screens with no window: a test sets the code and total,
 * activates the object, feeds it keypad presses, field texts or quick values, and reads the public
 * fields back. The tests split by policy, plain or EFTPOS, because the two differ in when a tender
 * counts as accepted and which buttons show. Tests that open a tender create a ScriptedDialogs
 * first, which records the messages and beeps the rules raise. Field 1 is Edit1, 2 is Edit2 and 3
 * is the cash-out.
 */
#include "tender/TenderAmounts.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace brindle::payment;
using brindle::testing::ScriptedDialogs;

namespace {

// Presses the keypad buttons of a key string: digits, ".", "C", "+" (+1)
// and "-" (-1).
void keys(TenderAmounts& t, const QString& pressed)
{
    for (const QChar k : pressed) {
        // A character outside the switch leaves -1, and that still goes to NumberBtnClick, so key
        // strings should hold only the characters listed here.
        int index = -1;
        switch (k.toLatin1()) {
        // The indexes run row by row over a pad four keys wide (7 8 9 C, then 4 5 6 +, then 1 2 3
        // -, then 0 and the point), so "5" is 4 + 1 = 5.
        case '7': index = 0; break;
        case '8': index = 1; break;
        case '9': index = 2; break;
        case 'C': index = 3; break;
        case '4': index = 4; break;
        case '5': index = 5; break;
        case '6': index = 6; break;
        case '+': index = 7; break;
        case '1': index = 8; break;
        case '2': index = 9; break;
        case '3': index = 10; break;
        case '-': index = 11; break;
        case '0': index = 12; break;
        case '.': index = 13; break;
        }
        t.NumberBtnClick(index);
    }
}

// Typed at the keyboard over the selected text: one change per character.
void type(TenderAmounts& t, int field, const QString& typed)
{
    t.focus(field);
    // Emptying the field counts as a change too: typing "10" makes three setText calls, with "",
    // "1" and "10". The other field is then checked after several recalculations, not just one.
    t.setText(field, QString());
    for (const QChar k : typed)
        t.setText(field, t.text(field) + k);
}

TenderAmounts opened(TenderPolicy policy, const QString& code, double total, bool linkOn = false)
{
    TenderAmounts t(policy);
    // The code, total and flags must be in place before FormActivate, which works out the
    // prefilled amount, the labels and the visible parts from them.
    t.sPayType = code;
    t.dTotal = total;
    // The sign of the total decides the refund, so a test asks for one by passing a negative
    // total; zero counts as a sale.
    t.bIsRefund = total < 0;
    t.linkOn = linkOn;
    t.FormActivate();
    return t;
}

} // namespace

TEST(CashRounding, RoundsToCentsFirstThenTo10CentsOnTheMagnitude)
{
    // An odd five cents goes down: 12.35 gives 12.30 and 0.05 gives 0. 12.356 becomes 12.36 first
    // and then 12.40. Negative amounts mirror the positive ones, so -12.36 moves away from zero to
    // -12.40.
    const struct {
        double in, out;
    } cases[] = {
        {12.34, 12.30},  {12.36, 12.40},   {12.96, 13.00},   {12.30, 12.30},  {12, 12},
        {12.305, 12.30}, {12.356, 12.40},  {12.956, 13.00},  {12.9012, 12.90}, {12.35, 12.30},
        {-12.36, -12.40}, {-12.96, -13.00}, {-0.96, -1.00},  {0.05, 0},        {2.675, 2.70},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(cashRounding(c.in), c.out) << c.in;
}

// The tender screens' titles name the tender, or the refund.
TEST(TenderCaption, NamesEachTenderAndRefund)
{
    const struct {
        QString code;
        QString tender;
    } cases[] = {
        {Tender::Cash, "Cash"},
        {Tender::Eftpos, "EFTPOS"},
        {Tender::CreditCard, "Credit card"},
        {Tender::CashEftpos, "Cash and EFTPOS"},
        {Tender::CashCoupon, "Cash and coupon"},
        {Tender::EftCoupon, "EFTPOS and coupon"},
        {Tender::Coupon, "Coupon"},
        {Tender::Offline, "Offline card"},
        {Tender::Cheque, "Cheque"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tender::caption(c.code, false), c.tender + " tender") << c.code.toStdString();
        EXPECT_EQ(Tender::caption(c.code, true), c.tender + " refund") << c.code.toStdString();
    }
    // A code that matches no tender gets the bare word. Lower-case "cash" is such a code, so the
    // match depends on case.
    EXPECT_EQ(Tender::caption({}, false), "Tender");
    EXPECT_EQ(Tender::caption("cash", true), "Refund");
}

// ---- the plain tender screen ----

TEST(PlainTender, CashTotalIsRoundedAndPrefilled)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::Cash, 12.34);
    EXPECT_EQ(t.Edit1, "12.30");
    EXPECT_EQ(t.Label4, "Total due: 12.30");
    EXPECT_EQ(t.Label1, "Tendering :");
    EXPECT_FALSE(t.edit2Visible);
    EXPECT_FALSE(t.cashOutVisible);
    EXPECT_TRUE(t.acceptEnabled);
    EXPECT_FALSE(t.bIsRefund);
}

TEST(PlainTender, CashRefundAcceptsUpToTheRefund)
{
    ScriptedDialogs dialogs;
    const struct {
        const char* typed;
        bool accepted;
        // Compared only when the amount is accepted; the 0 of the refused row is a filler.
        double paid;
    } cases[] = {{"-12.40", true, -12.40}, {"-12.00", true, -12.00}, {"-13.00", false, 0}};
    for (const auto& c : cases) {
        auto t = opened(TenderPolicy::Plain, Tender::Cash, -12.40);
        EXPECT_EQ(t.Label1, "Refund amount:");
        EXPECT_EQ(t.Edit1, "-12.40");
        EXPECT_TRUE(t.bIsRefund);
        // Refund amounts are typed negative. Less than the refund is taken (-12.00 of -12.40), but
        // -13.00 goes beyond it and leaves the screen open.
        t.setText(1, QString::fromLatin1(c.typed));
        t.Button11Click();
        EXPECT_EQ(t.closed, c.accepted) << c.typed;
        EXPECT_EQ(t.bAccept, c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(t.dAmtPaid, c.paid);
        }
    }
}

TEST(PlainTender, QuickValuesAddUpAfterClearAndCloseOncePaid)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::Cash, 12.30);
    keys(t, "C");
    EXPECT_EQ(t.Edit1, "");
    // Each quick value also tries to accept. 10.00 is short of 12.30, so the screen stays open and
    // the label shows the 2.30 still missing.
    t.quickValue(10);
    EXPECT_EQ(t.Edit1, "10.00");
    EXPECT_FALSE(t.closed);
    EXPECT_EQ(t.Label4, "Balance to pay: 2.30. Paid so far: 10.00");
    // The 5 is added to the 10.00 in the field, and that sum replaces the earlier payment:
    // dAmtPaid ends at 15, not at 10 + 15 = 25.
    t.quickValue(5);
    EXPECT_TRUE(t.closed);
    EXPECT_TRUE(t.bAccept);
    EXPECT_TRUE(t.bTranOk);
    EXPECT_DOUBLE_EQ(t.dAmtPaid, 15);
    EXPECT_DOUBLE_EQ(t.dEdit1, 15);

    // Without the clear, the prefilled total is the starting point: 12.30 + 5 = 17.30, which pays
    // the total at once.
    auto u = opened(TenderPolicy::Plain, Tender::Cash, 12.30);
    u.quickValue(5);
    EXPECT_EQ(u.Edit1, "17.30");
    EXPECT_TRUE(u.bAccept);
}

TEST(PlainTender, EftposPaidInPartsCarriesThePaidSoFar)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::Eftpos, 30);
    // An EFTPOS tender opens with the cash-out field active. Keypad presses go to the active
    // field, so the amount needs focus(1) before it can be keyed.
    EXPECT_EQ(t.iActiveEdit, 3);
    t.focus(1);
    keys(t, "C10");
    EXPECT_EQ(t.Edit1, "10");
    t.Button11Click();
    EXPECT_FALSE(t.closed);
    EXPECT_EQ(t.Edit1, "20.00");
    EXPECT_EQ(t.Label4, "Balance to pay: 20.00. Paid so far: 10.00");
    // The second accept takes the 20.00 put in the field as the rest. dAmtPaid adds the parts, 10
    // + 20 = 30, while dEdit1 holds only the last part.
    t.Button11Click();
    EXPECT_TRUE(t.bAccept);
    EXPECT_DOUBLE_EQ(t.dAmtPaid, 30);
    EXPECT_DOUBLE_EQ(t.dEdit1, 20);
}

TEST(PlainTender, EftposOverpaymentStartsAgain)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::Eftpos, 30);
    const QString top = t.Label4;
    // A card cannot pay more than the total, as cash can: 40 against 30 puts back the amount, the
    // paid sum and the opening label, and the screen stays open.
    t.setText(1, "40");
    t.Button11Click();
    EXPECT_FALSE(t.closed);
    EXPECT_EQ(t.Edit1, "30.00");
    EXPECT_DOUBLE_EQ(t.dAmtPaid, 0);
    EXPECT_EQ(t.Label4, top);
}

TEST(PlainTender, EftposWithCashOutShowsTheTransactionTotal)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::Eftpos, 30);
    keys(t, "20");
    EXPECT_EQ(t.CashOutEdit, "20");
    EXPECT_EQ(t.Label3, "Transaction total: $50.00");
    t.Button11Click();
    EXPECT_TRUE(t.bAccept);
    // The cash-out is kept apart from the payment: dAmtPaid stays at the sale's 30, and only
    // dTotTender holds 30 + 20 = 50.
    EXPECT_DOUBLE_EQ(t.dAmtPaid, 30);
    EXPECT_DOUBLE_EQ(t.dCashOut, 20);
    EXPECT_DOUBLE_EQ(t.dTotTender, 50);
}

// Regression: a cash-out of -5 on the stand-alone terminal's screen was
// recorded as paid, with a cash-out of -5.00.
TEST(PlainTender, NegativeCardOrCashOutAmountIsRefused)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::Eftpos, 30);
    t.setText(3, "-5");
    t.Button11Click();
    EXPECT_FALSE(t.closed);
    EXPECT_DOUBLE_EQ(t.dAmtPaid, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{"'-5' is not 0 or more."});
    // A refund goes through as ever.
    auto r = opened(TenderPolicy::Plain, Tender::Cash, -12.30);
    r.Button11Click();
    EXPECT_TRUE(r.closed);
    EXPECT_TRUE(r.bAccept);
}

TEST(PlainTender, CashOutFieldHoldingZero)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::Eftpos, 30);
    // The first quick value is put behind the zero in the field, giving "05.00". The next one
    // reads that as 5 and adds to it, 5 + 1 = 6.00. A keypad digit replaces the zero instead.
    t.quickValue(5);
    EXPECT_EQ(t.CashOutEdit, "05.00");
    t.quickValue(1);
    EXPECT_EQ(t.CashOutEdit, "6.00");
    auto u = opened(TenderPolicy::Plain, Tender::Eftpos, 30);
    keys(u, "2");
    EXPECT_EQ(u.CashOutEdit, "2");
    keys(u, "2");
    EXPECT_EQ(u.CashOutEdit, "22");
}

TEST(PlainTender, TwoAmountTendersComputeTheOtherField)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::CashCoupon, 30);
    // In a cash and coupon tender the coupon is field 1 and the cash field 2, here 30 - 10 =
    // 20.00.
    type(t, 1, "10");
    EXPECT_EQ(t.Edit2, "20.00");
    t.Button11Click();
    EXPECT_TRUE(t.bAccept);
    EXPECT_DOUBLE_EQ(t.dAmtPaid, 30);
    EXPECT_DOUBLE_EQ(t.dEdit1, 10);
    EXPECT_DOUBLE_EQ(t.dEdit2, 20);

    auto u = opened(TenderPolicy::Plain, Tender::CashEftpos, 30);
    // Makes field 2 the one that is typed, so field 1 becomes the computed one: 30 - 5 = 25.00.
    // The typed field keeps its text "5" as entered.
    u.SpeedButton1Click();
    EXPECT_EQ(u.iUseEd, 2);
    EXPECT_EQ(u.iActiveEdit, 2);
    keys(u, "5");
    EXPECT_EQ(u.Edit2, "5");
    EXPECT_EQ(u.Edit1, "25.00");
}

// The cash part of a mixed tender is the rest of the total rounded to 10
// cents, worked out again whenever the other part changes, and the parts
// with that rounding pay the total.  Regression: the cash part kept odd
// cents, and "Cash / Coupon" rounded the whole total first (12.34 less a
// coupon of 5.05 left 7.25 of cash).
TEST(PlainTender, TheCashPartIsTheRestRoundedToTenCents)
{
    ScriptedDialogs dialogs;
    // For example, 12.34 - 7.06 = 5.28 gives 5.30 of cash and 12.36 paid, and 12.34 - 2.28 = 10.06
    // gives 10.10 and 12.38. The paid sum may therefore lie a few cents either side of the total.
    const struct {
        const char* code;
        int typedField;
        const char* typed;
        const char* cash;
        double paid;
    } cases[] = {
        {"CASHEFTPOS", 2, "7.00", "5.30", 12.30}, {"CASHEFTPOS", 2, "7.06", "5.30", 12.36},
        {"CASHEFTPOS", 2, "7.10", "5.20", 12.30}, {"CASHEFTPOS", 2, "7.04", "5.30", 12.34},
        {"CASHCOUPON", 1, "5.05", "7.30", 12.35}, {"CASHCOUPON", 1, "5.00", "7.30", 12.30},
        {"CASHCOUPON", 1, "2.28", "10.10", 12.38},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.code) + " " + k.typed);
        auto t = opened(TenderPolicy::Plain, k.code, 12.34);
        EXPECT_EQ(t.Label4, "Total due: 12.34");
        if (k.typedField == 2)
            t.SpeedButton1Click();
        t.setText(k.typedField, "1.00");   // another amount first: worked out again below
        t.setText(k.typedField, k.typed);
        // The cash is field 1 beside EFTPOS but field 2 beside a coupon, so it is the field that
        // was not typed: 3 - 2 = 1 and 3 - 1 = 2.
        EXPECT_EQ(t.text(3 - k.typedField), k.cash);
        t.Button11Click();
        EXPECT_TRUE(t.bAccept);
        EXPECT_TRUE(t.closed);
        EXPECT_DOUBLE_EQ(t.dAmtPaid, k.paid);
    }
    // A part that pays the total short of the rounding is not taken.
    auto u = opened(TenderPolicy::Plain, Tender::CashEftpos, 12.34);
    u.SpeedButton1Click();
    u.setText(2, "7.00");
    // 7.00 + 5.20 = 12.20, while the rounded cash part of 5.30 would make 12.30.
    u.setText(1, "5.20");
    u.Button11Click();
    EXPECT_FALSE(u.bAccept);
}

TEST(PlainTender, KeypadPlusMinusAndClear)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::Coupon, 30);
    // An empty field counts as 0 for the plus key, and the result is written without decimals:
    // "1", not "1.00".
    keys(t, "C+");
    EXPECT_EQ(t.Edit1, "1");
    t.setText(1, "5");
    keys(t, "-");
    EXPECT_EQ(t.Edit1, "4");
    auto u = opened(TenderPolicy::Plain, Tender::CashEftpos, 30);
    u.setText(1, "7");
    u.focus(2);
    // Field 2 has the focus, yet C empties field 1 as well.
    keys(u, "C");
    EXPECT_EQ(u.Edit1, "");
}

TEST(PlainTender, NothingToAcceptIsRefusedWithTwoBeeps)
{
    const struct {
        const char* code;
        double total;
        const char* edit1;
    } cases[] = {{"CASH", 12.30, ""}, {"CASH", 12.30, "0.00"}, {"CASH", 0.05, "0.00"}, {"COUPON", 0, "0.00"}};
    for (const auto& c : cases) {
        // Created afresh for each case, so the two beeps and the single message belong to that
        // case alone.
        ScriptedDialogs dialogs;
        auto t = opened(TenderPolicy::Plain, QString::fromLatin1(c.code), c.total);
        t.setText(1, QString::fromLatin1(c.edit1));
        t.Button11Click();
        EXPECT_FALSE(t.closed) << c.code << " " << c.edit1;
        EXPECT_EQ(dialogs.texts(), QStringList{TenderText::NoAmountPlain});
        EXPECT_EQ(dialogs.beeps(), 2);
    }
    ScriptedDialogs dialogs;
    // The total rounds to 0, so there is nothing to prefill, but an amount above zero typed by
    // hand is still accepted.
    auto t = opened(TenderPolicy::Plain, Tender::Cash, 0.05);
    t.setText(1, "1");
    t.Button11Click();
    EXPECT_TRUE(t.bAccept);
}

TEST(PlainTender, EftposTotalOfZeroCanOnlyBeCancelled)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::Eftpos, 0);
    // Any amount above a card total of 0 is an overpayment, so accept puts 0.00 back and only
    // Button13, which leaves bAccept false, closes the screen.
    t.setText(1, "5");
    t.Button11Click();
    EXPECT_FALSE(t.closed);
    EXPECT_EQ(t.Edit1, "0.00");
    EXPECT_DOUBLE_EQ(t.dAmtPaid, 0);
    t.Button13Click();
    EXPECT_TRUE(t.closed);
    EXPECT_FALSE(t.bAccept);
}

TEST(PlainTender, KeyFilter)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::Cash, 12.30);
    // The last argument is the cursor position, and the field holds "12.30", so 5 is its end. A
    // second point is refused, a minus passes only at position 0, and backspace (8) passes as an
    // editing key.
    EXPECT_FALSE(t.EditKeyPress(1, '.', 5));
    EXPECT_FALSE(t.EditKeyPress(1, 'a', 0));
    EXPECT_FALSE(t.EditKeyPress(1, '-', 2));
    EXPECT_TRUE(t.EditKeyPress(1, '-', 0));
    EXPECT_TRUE(t.EditKeyPress(1, '7', 5));
    EXPECT_TRUE(t.EditKeyPress(1, QChar(8), 5));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{TenderText::NotANumberPart, TenderText::NotANumberPart, TenderText::MinusAtStart}));
}

TEST(PlainTender, EmptyCashOutOnAcceptIsANumberError)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Plain, Tender::Eftpos, 30);
    // Empties the active cash-out field. An empty text is not read as 0 on accept, and the refusal
    // leaves the 30.00 in the amount field.
    keys(t, "C");
    t.Button11Click();
    EXPECT_FALSE(t.closed);
    EXPECT_EQ(dialogs.texts(), QStringList{"Please enter a number."});
    EXPECT_EQ(t.Edit1, "30.00");
}

// An amount pasted into the tender box is read as a person types a number:
// "inf", "nan" and "1e308" are refused with the number message and the sale
// stays open.
TEST(PlainTender, AnAmountThatIsNoTypedNumberIsRefused)
{
    for (const char* typed : {"inf", "nan", "1e308"}) {
        SCOPED_TRACE(typed);
        ScriptedDialogs dialogs;
        auto t = opened(TenderPolicy::Plain, Tender::Cash, 30);
        // Assigned directly rather than through setText, so no change handling sees the text
        // before accept has to read it.
        t.Edit1 = QString::fromLatin1(typed);
        t.Button11Click();
        EXPECT_FALSE(t.closed);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("'%1' is not a valid number.").arg(typed)});
    }
}

// ---- the EFTPOS tender screen's amount half ----

TEST(EftposAmounts, CashAcceptIsEnabledByTheBalance)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Eftpos, Tender::Cash, 12.36, true);
    EXPECT_EQ(t.Edit1, "12.40");
    EXPECT_TRUE(t.acceptEnabled);
    EXPECT_FALSE(t.toPinpadVisible);
    EXPECT_EQ(t.Label3, "Total due: $12.40");
    // Accept follows the balance at each change: 12.00 is short of 12.40 and turns it off, 13.00
    // covers it and turns it on. dCashPaid then holds the 13 handed over, not the total due.
    t.setText(1, "12.00");
    EXPECT_FALSE(t.acceptEnabled);
    t.setText(1, "13.00");
    EXPECT_TRUE(t.acceptEnabled);
    t.Button11Click();
    EXPECT_TRUE(t.closed);
    EXPECT_TRUE(t.bAccept);
    EXPECT_DOUBLE_EQ(t.dCashPaid, 13);
    EXPECT_DOUBLE_EQ(t.dEdit1, 13);
}

TEST(EftposAmounts, OfflinePaymentWaitsForTheCashierToConfirm)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Eftpos, Tender::Offline, 25, true);
    EXPECT_FALSE(t.closed);
    EXPECT_TRUE(t.acceptEnabled);
    EXPECT_EQ(t.Edit1, "25.00");
    t.Button11Click();
    EXPECT_TRUE(t.closed);
    EXPECT_TRUE(t.bAccept);
    EXPECT_TRUE(t.bTranOk);
    EXPECT_DOUBLE_EQ(t.dEdit1, 25);

    auto u = opened(TenderPolicy::Eftpos, Tender::Offline, 25, true);
    // Unlike cash, the amount starts out covering the total, and lowering it to 20 of 25 takes the
    // accept button away.
    u.setText(1, "20");
    EXPECT_FALSE(u.acceptEnabled);
}

TEST(EftposAmounts, CouponWaitsForAccept)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Eftpos, Tender::Coupon, 25, true);
    EXPECT_TRUE(t.acceptEnabled);
    EXPECT_FALSE(t.closed);
    EXPECT_FALSE(t.toPinpadVisible);
}

TEST(EftposAmounts, CashCouponBalances)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Eftpos, Tender::CashCoupon, 30, true);
    // A coupon for the whole 30 leaves 0.00 of cash, and accept stays off although the sum is
    // right: this tender needs both parts, as with 10 and 20 below.
    type(t, 1, "30");
    EXPECT_EQ(t.Edit2, "0.00");
    EXPECT_FALSE(t.bAccept);
    EXPECT_FALSE(t.acceptEnabled);
    t.setText(1, "10");
    EXPECT_EQ(t.Edit2, "20.00");
    EXPECT_TRUE(t.acceptEnabled);
    t.Button11Click();
    EXPECT_TRUE(t.bAccept);
    EXPECT_DOUBLE_EQ(t.dEdit1, 10);
    EXPECT_DOUBLE_EQ(t.dEdit2, 20);
}

TEST(EftposAmounts, CashEftposBalanceOffersCashOutAndPinpad)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Eftpos, Tender::CashEftpos, 30, true);
    EXPECT_FALSE(t.acceptVisible);
    EXPECT_TRUE(t.toPinpadVisible);
    t.setText(1, "10");
    EXPECT_EQ(t.Edit2, "20.00");
    EXPECT_TRUE(t.addCashOutVisible);
    EXPECT_TRUE(t.toPinpadEnabled);
    // On this tender bAccept turns true as soon as the amounts balance, before any button is
    // pressed, and turns false again when they stop balancing.
    EXPECT_TRUE(t.bAccept);
    t.setText(2, "0.00");
    t.setText(1, "30");
    EXPECT_EQ(t.Edit2, "0.00");
    EXPECT_TRUE(t.bAccept);
    // Cash above the total does not make the card part negative: it stays at 0.00, and the pinpad
    // is turned off.
    t.setText(1, "40");
    EXPECT_EQ(t.Edit2, "0.00");
    EXPECT_FALSE(t.toPinpadEnabled);
    EXPECT_FALSE(t.bAccept);
}

TEST(EftposAmounts, NegativeSumIsRefused)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Eftpos, Tender::EftCoupon, 30, true);
    // The two parts together fall below zero, -100 + 40 = -60. Both fields are reset with one
    // message and one beep, so the reset itself must not raise the refusal again.
    t.setText(2, "-100");
    t.setText(1, "40");
    EXPECT_EQ(t.Edit1, "0.00");
    EXPECT_EQ(t.Edit2, "0.00");
    EXPECT_EQ(dialogs.texts(), QStringList{TenderText::CashTooLarge});
    EXPECT_EQ(dialogs.beeps(), 1);
}

TEST(EftposAmounts, QuickValueOnACardCodeOnlyChangesTheField)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Eftpos, Tender::Eftpos, 30, true);
    EXPECT_EQ(t.iActiveEdit, 3);
    t.focus(1);
    t.quickValue(10);
    EXPECT_EQ(t.Edit1, "40.00");
    EXPECT_FALSE(t.closed);
}

TEST(EftposAmounts, CashOutKeepsTheTransactionTotal)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Eftpos, Tender::Eftpos, 30, true);
    t.setText(3, "20");
    EXPECT_DOUBLE_EQ(t.dTotCashOut, 20);
    EXPECT_EQ(t.Label3, "Transaction total: $50.00");
    // Going back to 0 must give $30.00 again, which shows the total is worked out from the amount
    // due and not added up change by change.
    t.setText(3, "0");
    EXPECT_DOUBLE_EQ(t.dTotCashOut, 0);
    EXPECT_EQ(t.Label3, "Transaction total: $30.00");
}

TEST(EftposAmounts, ClearPutsTheCardTotalBackOrEmptiesTheFirstField)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Eftpos, Tender::Eftpos, 30, true);
    t.focus(1);
    t.setText(1, "12");
    t.Button12Click();
    EXPECT_EQ(t.Edit1, "30.00");
    EXPECT_EQ(t.CashOutEdit, "");
    auto u = opened(TenderPolicy::Eftpos, Tender::CashEftpos, 30, true);
    u.SpeedButton1Click();
    // With two amounts there is no single total to put back, so both fields are emptied, and field
    // 1 is the typed one again although SpeedButton1Click had chosen field 2.
    keys(u, "C");
    EXPECT_EQ(u.Edit1, "");
    EXPECT_EQ(u.Edit2, "");
    EXPECT_EQ(u.iUseEd, 1);
}

TEST(EftposAmounts, ValidationOfTheCardCodes)
{
    ScriptedDialogs dialogs;
    auto t = opened(TenderPolicy::Eftpos, Tender::Eftpos, 30, true);
    EXPECT_TRUE(t.ProcessPayment());
    t.setText(1, "31");
    EXPECT_FALSE(t.ProcessPayment());
    // Checked between the two refusals: 31 against 30 is turned down silently, so the message
    // found below comes from the amount of 0.
    EXPECT_TRUE(dialogs.texts().isEmpty());
    t.setText(1, "0");
    EXPECT_FALSE(t.ProcessPayment());
    EXPECT_EQ(dialogs.texts(), QStringList{TenderText::NoAmountEftpos});
}
