#pragma once
// The arithmetic of the end-of-day banking screen, without widgets: the
// figures of one day from its totals (DayTotals.h), the cash and EFTPOS
// checks against what the manager counted, and the values the cash-up
// summary is handed.  All amounts are whole cents (pos/Money.h).
//
//   BankingFigures f = BankingFigures::of(readDayTotals(db, 1, day), floatAmt);
//   CashCheck cash = checkCash(f, amounts::read(drawerText), amounts::read(chequesText));
//   if (cash.state == CashCheck::Counted) ... cash.discrepancy ...
//
// What the drawer should hold.  Cash tendered is the cash taken net of the
// cash handed back on refunds; the drawer then gave out change, cash-out
// and pay-outs.  "To deposit" is that cash plus the cheques; the expected
// drawer cash (the "Total cash :" the screen offers) is the same without
// the cheques.  Neither counts the float, which stays in the till.
//
// The cash check.  "Total cash :" empty means not counted: no balance and
// no discrepancy are shown.  A count of 0 or more is checked: balance =
// counted cash + counted cheques, discrepancy = "To deposit" - balance,
// "(Under)" when less was counted, "(Over)" when more, always shown as a
// positive amount.  A negative count, or text that is no amount, is refused
// (shown as not counted; the screen says why).
#include "endofday/Amounts.h"
#include "endofday/SaleTypes.h"

#include <QString>
#include <QtGlobal>

namespace brindle::endofday {

struct DayTotals;

namespace BankingText {
inline const QString Discrepancy = QStringLiteral("Discrepancy :");
inline const QString Under = QStringLiteral("Discrepancy (Under) :");
inline const QString Over = QStringLiteral("Discrepancy (Over) :");
// Beside "To deposit :" when cash outs or pay outs left the drawer: their
// share of the amount (a deposit below 0 is cash outs larger than the cash
// the sales brought in).
inline const QString DepositNote = QStringLiteral("(less %1 of cash outs and pay outs)");
} // namespace BankingText

struct BankingFigures {
    qint64 floatAmt = 0;        // "Float :" (FLOATAMT)
    qint64 cashTendered = 0;    // "+ Cash tendered :", net of cash refunds
    qint64 cheques = 0;         // "+ Cheques :"
    qint64 cashOut = 0;         // "- Cash outs/pay outs"
    qint64 change = 0;          // "- Change :"
    qint64 payOuts = 0;         // "Cash pay outs "
    qint64 refunded = 0;        // "Refunded :", positive
    qint64 coupons = 0;         // "Coupons "
    qint64 offline = 0;         // "Offline EFTPOS"
    qint64 eftpos = 0;          // "+ EFTPOS ": EFTPOS without credit cards
    qint64 creditCards = 0;     // "Credit cards"
    qint64 electronic = 0;      // "Total electronic transfers :"
    qint64 toDeposit = 0;       // "To deposit :"
    qint64 totalBanking = 0;    // "Total banking from sales :"
    qint64 expectedDrawer = 0;  // "Total cash :" as offered

    static BankingFigures of(const DayTotals& totals, double floatAmt);
    // The amount of one figure of the sale-type table.
    qint64 value(Figure figure) const;
    // Nothing is left to bank for the day.
    bool nothingToBank() const { return totalBanking == 0; }
};

// The cash check of the counted cash and cheques against "To deposit".
struct CashCheck {
    enum State { NotCounted, Counted, Refused };
    State state = NotCounted;
    qint64 balance = 0;       // "Drawer balance :"
    qint64 discrepancy = 0;   // "To deposit" - balance
    QString caption() const;  // BankingText
    qint64 shownAmount() const { return discrepancy < 0 ? -discrepancy : discrepancy; }
};
CashCheck checkCash(qint64 toDeposit, const amounts::Entry& cash, const amounts::Entry& cheques);

// The EFTPOS check of the terminal's EFTPOS and credit card totals against
// "Total electronic transfers :"; checked once an EFTPOS total other than 0
// is entered, the credit cards then counting as entered (empty as 0).
struct EftposCheck {
    bool checked = false;
    qint64 total = 0;         // "Total EFTPOS."
    qint64 discrepancy = 0;
    QString caption() const;
    qint64 shownAmount() const { return discrepancy < 0 ? -discrepancy : discrepancy; }
};
EftposCheck checkEftpos(qint64 electronic, const amounts::Entry& eftpos, const amounts::Entry& creditCards);

// What the manager entered on the screen.
struct BankingEntries {
    amounts::Entry tomorrowsFloat;   // FloatEdit
    amounts::Entry cash;             // DrawerAmtEdit
    amounts::Entry cheques;          // ChequesEdit
    amounts::Entry offline;          // ManEFTEdit
    amounts::Entry eftpos;           // EftposEdit
    amounts::Entry creditCards;      // edCrCard
};

// The values the banking screen hands the cash-up summary, the same for the
// 80 mm and the 57 mm form: the day's figures as the screen shows them, line
// by line (cash tendered, cheques, cash out, change, pay-outs, coupons, the
// offline cards, EFTPOS, credit cards), taken from the screen's last
// calculation, so that the printed summary and the screen never disagree.
// dFloat is tomorrow's float as entered; it enters no total (the float
// stays in the till).
struct SummaryValues {
    double dFloat = 0;
    double dCashin = 0;
    double dCheques = 0;
    double dCashOut = 0;
    double dChange = 0;
    double dPayOuts = 0;       // "Cash Payments (to journal):"
    double dCouponAmt = 0;     // "Coupon value redeemed : "
    double dTotEFTPOS = 0;
    double dCrCTot = 0;
    double dManEFT = 0;
};
SummaryValues summaryValues(const BankingFigures& figures, const BankingEntries& entries);

// The summary's own totals from those values: total cash banking (the
// screen's "To deposit": cash tendered and cheques less cash out, change and
// pay-outs), electronic transfers (mobile EFTPOS is always 0) and total
// banking (the screen's "Total banking from sales": the cash, the
// electronic transfers and the offline cards).  The cash keeps its sign: a
// day that refunded more cash than it took banks less.
struct SummaryTotals {
    double dTotCash = 0;
    double dTotEFT = 0;
    double dTotBanking = 0;
    double dMobEFTPOS = 0;
};
SummaryTotals summaryTotals(const SummaryValues& v);

} // namespace brindle::endofday
