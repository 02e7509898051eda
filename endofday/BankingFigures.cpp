/*
 * Turns a day's totals into banking figures in whole cents, compares them with what was counted,
 * and converts them to dollars for the summary. BankingFigures::of comes first: its toDeposit and
 * electronic are the amounts checkCash and checkEftpos measure a count against, and its figures
 * fill summaryValues, whose result summaryTotals adds up. No state is kept between calls.
 */
#include "endofday/BankingFigures.h"

#include "endofday/DayTotals.h"
#include "pos/Money.h"

namespace brindle::endofday {

namespace Money = pos::Money;

BankingFigures BankingFigures::of(const DayTotals& t, double floatAmt)
{
    BankingFigures f;
    f.floatAmt = Money::cents(floatAmt);
    // Refund cash is stored negative (the cash handed back).
    f.cashTendered = Money::cents(t.cashIn) + Money::cents(t.refundCash);
    f.cheques = Money::cents(t.cheques);
    f.cashOut = Money::cents(t.cashOut);
    f.change = Money::cents(t.change);
    f.payOuts = Money::cents(t.payOuts);
    f.refunded = -Money::cents(t.refundLines);
    f.coupons = Money::cents(t.coupons);
    f.offline = Money::cents(t.offline);
    f.creditCards = Money::cents(t.creditCards);
    f.electronic = Money::cents(t.eftpos);
    // The day's EFTPOS total already holds the credit cards, so totalBanking adds electronic alone
    // and not the two parts.
    f.eftpos = f.electronic - f.creditCards;
    // With 480.00 tendered net of refunds, 30.00 change, 50.00 cash-out and 10.00 paid out, the
    // drawer should hold 390.00; cheques of 100.00 make the deposit 490.00.
    f.expectedDrawer = f.cashTendered - f.change - f.cashOut - f.payOuts;
    f.toDeposit = f.expectedDrawer + f.cheques;
    f.totalBanking = f.toDeposit + f.electronic + f.offline;
    return f;
}

qint64 BankingFigures::value(Figure figure) const
{
    switch (figure) {
    case Figure::CashTendered: return cashTendered;
    case Figure::Cheques: return cheques;
    case Figure::CashOut: return cashOut;
    case Figure::Change: return change;
    case Figure::PayOuts: return payOuts;
    case Figure::Refunded: return refunded;
    case Figure::Coupons: return coupons;
    case Figure::Offline: return offline;
    case Figure::Eftpos: return eftpos;
    case Figure::CreditCards: return creditCards;
    }
    return 0;
}

namespace {

QString captionOf(qint64 discrepancy)
{
    if (discrepancy > 0)
        return BankingText::Under;
    if (discrepancy < 0)
        return BankingText::Over;
    return BankingText::Discrepancy;
}

} // namespace

QString CashCheck::caption() const
{
    return captionOf(state == Counted ? discrepancy : 0);
}

CashCheck checkCash(qint64 toDeposit, const amounts::Entry& cash, const amounts::Entry& cheques)
{
    CashCheck c;
    // Tested before the cheques are looked at, so an empty cash count stays NotCounted even beside
    // an unreadable cheque amount.
    if (cash.kind == amounts::Entry::Empty)
        return c;
    if (!cash.isNumber() || cash.cents < 0 || cheques.kind == amounts::Entry::NotANumber) {
        c.state = CashCheck::Refused;
        return c;
    }
    c.state = CashCheck::Counted;
    c.balance = cash.cents + cheques.orZero();
    // A deposit of 500.00 against 450.00 cash and 40.00 cheques leaves 10.00, and a positive
    // difference is captioned as under.
    c.discrepancy = toDeposit - c.balance;
    return c;
}

QString EftposCheck::caption() const
{
    return captionOf(checked ? discrepancy : 0);
}

EftposCheck checkEftpos(qint64 electronic, const amounts::Entry& eftpos, const amounts::Entry& creditCards)
{
    EftposCheck c;
    // There is no refused state here: unusable entries leave checked false and both amounts 0.
    if (!eftpos.isNumber() || eftpos.cents == 0 || creditCards.kind == amounts::Entry::NotANumber)
        return c;
    c.checked = true;
    c.total = eftpos.cents + creditCards.orZero();
    c.discrepancy = electronic - c.total;
    return c;
}

SummaryValues summaryValues(const BankingFigures& f, const BankingEntries& e)
{
    const auto d = [](qint64 cents) { return Money::dollars(cents); };
    SummaryValues v;
    v.dFloat = e.tomorrowsFloat.dollars();
    v.dCashin = d(f.cashTendered);
    v.dCheques = d(f.cheques);
    v.dCashOut = d(f.cashOut);
    v.dChange = d(f.change);
    v.dPayOuts = d(f.payOuts);
    v.dCouponAmt = d(f.coupons);
    v.dTotEFTPOS = d(f.eftpos);
    v.dCrCTot = d(f.creditCards);
    v.dManEFT = d(f.offline);
    return v;
}

SummaryTotals summaryTotals(const SummaryValues& v)
{
    // Each dollar value goes back to cents before adding, so binary fractions cannot build up in
    // the totals.
    const auto cents = [](double d) { return Money::cents(d); };
    SummaryTotals s;
    const qint64 cash =
        cents(v.dCashin) + cents(v.dCheques) - (cents(v.dCashOut) + cents(v.dChange) + cents(v.dPayOuts));
    const qint64 eft = cents(v.dTotEFTPOS) + cents(v.dCrCTot);
    s.dTotCash = Money::dollars(cash);
    s.dTotEFT = Money::dollars(eft);
    s.dTotBanking = Money::dollars(cash + eft + cents(v.dManEFT));
    return s;
}

} // namespace brindle::endofday
