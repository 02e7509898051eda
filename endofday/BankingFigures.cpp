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
    f.eftpos = f.electronic - f.creditCards;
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
    if (cash.kind == amounts::Entry::Empty)
        return c;
    if (!cash.isNumber() || cash.cents < 0 || cheques.kind == amounts::Entry::NotANumber) {
        c.state = CashCheck::Refused;
        return c;
    }
    c.state = CashCheck::Counted;
    c.balance = cash.cents + cheques.orZero();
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
    if (!eftpos.isNumber() || eftpos.cents == 0 || creditCards.kind == amounts::Entry::NotANumber)
        return c;
    c.checked = true;
    c.total = eftpos.cents + creditCards.orZero();
    c.discrepancy = electronic - c.total;
    return c;
}

SummaryValues summaryValues(const BankingFigures& f, const BankingEntries& e)
{
    SummaryValues v;
    v.dFloat = e.tomorrowsFloat.dollars();
    const CashCheck cash = checkCash(f.toDeposit, e.cash, e.cheques);
    const qint64 t = f.cashTendered;
    const qint64 c = cash.state == CashCheck::Counted ? e.cash.cents : t;
    const qint64 d = cash.state == CashCheck::Counted ? cash.discrepancy : 0;
    if (c != t) {
        v.dCashin = Money::dollars(c);
    } else if (t != 0 && d != 0) {
        v.bDiscr = true;
        v.dCashin = Money::dollars(t);
    } else {
        v.dCashin = Money::dollars(t);
        v.dCashOut = Money::dollars(f.cashOut);
        v.dChange = Money::dollars(f.change);
    }
    const auto enteredOr = [](const amounts::Entry& entry, qint64 day) {
        return Money::dollars(entry.orZero() != 0 ? entry.orZero() : day);
    };
    v.dCheques = enteredOr(e.cheques, f.cheques);
    v.dTotEFTPOS = enteredOr(e.eftpos, f.eftpos);
    v.dCrCTot = enteredOr(e.creditCards, f.creditCards);
    v.dManEFT = enteredOr(e.offline, f.offline);
    return v;
}

SummaryTotals summaryTotals(const SummaryValues& v)
{
    const auto cents = [](double d) { return Money::cents(d); };
    SummaryTotals s;
    qint64 cash = cents(v.dCashin) + cents(v.dCheques);
    if (!v.bDiscr)
        cash -= cents(v.dCashOut) + cents(v.dChange);
    const qint64 eft = cents(v.dTotEFTPOS) + cents(v.dCrCTot);
    qint64 banking = eft + cash;
    if (!v.bDiscr && cents(v.dCashOut) != 0)
        banking -= cents(v.dFloat);
    s.dTotCash = Money::dollars(cash);
    s.dTotEFT = Money::dollars(eft);
    s.dTotBanking = Money::dollars(banking);
    return s;
}

} // namespace brindle::endofday
