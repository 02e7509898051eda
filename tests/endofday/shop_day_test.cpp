// Random shop days through the counter's own code -- two lanes, one of them
// left logged on past midnight, a docket held overnight and paid next
// morning, cash, EFTPOS with and without cash-out, cash-out lines, credit
// and offline cards, coupons with change, refunds at the counter and on
// the payment-method screen, cheques and pay-outs -- and every end-of-day
// figure of both days held to what the day's events say, worked out here
// from the events alone: cash, cards, cheques, refunds, cash-outs, pay-outs,
// the drawer with and without the floats, the total to bank, the value of
// the dockets and of the items sold; every total the sum of what it stands under, and the float rows
// holding the dockets' cash.  A failure prints the seed and the day that
// broke it, event by event.
//
// The reports compared are those of reportFigures() (day_reports.h); a
// report added there is held to every day here.
#include "day_reports.h"

#include "endofday/BankingPosting.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::DayReports;
using brindle::testing::MoneyFigures;
using brindle::testing::TestDay;
namespace Tender = brindle::pos::TenderCode;

namespace shop_day_test {

// What the events say of one day, in cents.
struct Said {
    qint64 cash = 0, change = 0, cards = 0, cheques = 0, refunds = 0, cashOuts = 0, payOuts = 0, floats = 0, sales = 0;
    qint64 goods = 0;   // the items' lines: sales less cash-out lines
    qint64 drawer() const { return cash - change - cashOuts - payOuts; }
    qint64 banking() const { return drawer() + cheques + cards; }
};

struct Lane {
    QString mark;
    QString cashier;
    uint32_t till = 0;
    double floatAmt = 0;
    QDate floatDay;   // the day of the float row the lane is in
};

qint64 c(double d) { return pos::Money::cents(d); }
double dollars(qint64 cents) { return pos::Money::dollars(cents); }

class ShopDay {
public:
    ShopDay(TestDay& day, unsigned seed) : day_(day), rng_(seed) {}

    QDate first() const { return first_; }
    QDate second() const { return first_.addDays(1); }
    const Said& said(const QDate& d) { return said_[d]; }
    const QStringList& log() const { return log_; }

    void run()
    {
        first_ = day_.today().addDays(-1);
        at(first_, QTime(17, 0));
        Lane a{QStringLiteral("lane-A"), QStringLiteral("101"), 0, 0, QDate()};
        Lane b{QStringLiteral("lane-B"), QStringLiteral("102"), 0, 0, QDate()};
        logOn(a, 150);
        logOn(b, 100);
        for (int i = pick(2, 5); i > 0; --i)
            event(pick(0, 1) ? a : b);
        // A docket started on lane A and held overnight.
        const std::vector<double> held = {amount(1, 40), amount(1, 40)};
        const double heldSlip = day_.docket(1, held);
        note(QStringLiteral("lane-A holds docket %1 (%2 + %3)").arg(pos::docketNumberText(heldSlip)).arg(held[0]).arg(held[1]));
        // Lane B sells on past midnight without logging on again.
        at(second(), QTime(0, 20));
        for (int i = pick(1, 3); i > 0; --i)
            event(b);
        // Next morning lane A logs on again and takes the held docket.
        at(second(), QTime(8, 30));
        logOn(a, 150);
        const double due = held[0] + held[1];
        const double cash = std::ceil(due / 10) * 10;
        touchFloat(a);
        day_.tender(1, a.till, heldSlip, Tender::Cash, due, {.cash = cash}, a.cashier);
        note(QStringLiteral("lane-A: held docket paid in cash, %1 for %2").arg(cash).arg(due));
        Said& s = said_[today()];
        s.cash += c(cash);
        s.change += c(cash) - c(due);
        s.sales += c(due);
        s.goods += c(due);
        for (int i = pick(10, 25); i > 0; --i) {
            day_.clock.setNow(day_.clock.now().addSecs(pick(60, 1800)));
            event(pick(0, 1) ? a : b);
        }
    }

private:
    QDate today() const { return day_.today(); }

    void at(const QDate& d, const QTime& t)
    {
        day_.clock.setNow(QDateTime(d, t));
        note(QStringLiteral("-- %1 %2").arg(d.toString(Qt::ISODate), t.toString(QStringLiteral("HH:mm"))));
    }

    void note(const QString& text) { log_ << text; }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    // An amount in 10-cent steps (no cash rounding), between low and high dollars.
    double amount(int low, int high) { return dollars(10 * qint64(pick(low * 10, high * 10))); }
    // An amount in cents, for card-only tenders.
    double cardAmount(int low, int high) { return dollars(qint64(pick(low * 100, high * 100))); }

    void logOn(Lane& lane, double floatAmt)
    {
        lane.till = day_.openFloat(1, lane.cashier, floatAmt, lane.mark);
        lane.floatAmt = floatAmt;
        lane.floatDay = today();
        said_[today()].floats += c(floatAmt);
        note(QStringLiteral("%1: cashier %2 logs on with a float of %3").arg(lane.mark, lane.cashier).arg(floatAmt));
    }

    // A sale into the lane's float: a logon of an earlier day goes on in a
    // float row of today, with the logon's float.
    void touchFloat(Lane& lane)
    {
        if (lane.floatDay == today())
            return;
        lane.floatDay = today();
        said_[today()].floats += c(lane.floatAmt);
        note(QStringLiteral("%1: first sale of the day, in a float row of today").arg(lane.mark));
    }

    void event(Lane& lane)
    {
        Said& s = said_[today()];
        const QString& who = lane.cashier;
        const QString& at = lane.mark;
        const int kind = pick(0, 15);
        if (kind != 14 && kind != 15)
            touchFloat(lane);
        switch (kind) {
        case 0: {
            const double due = amount(1, 120);
            const double cash = std::ceil(due / 20) * 20;
            day_.counterSale(1, lane.till, Tender::Cash, due, {.cash = cash}, who);
            note(QStringLiteral("%1: cash sale %2 paid with %3").arg(at).arg(due).arg(cash));
            s.cash += c(cash);
            s.change += c(cash) - c(due);
            s.sales += c(due);
            s.goods += c(due);
            break;
        }
        case 1: {
            const double due = cardAmount(1, 200);
            day_.counterSale(1, lane.till, Tender::Eftpos, due, {.eftpos = due}, who);
            note(QStringLiteral("%1: EFTPOS sale %2").arg(at).arg(due));
            s.cards += c(due);
            s.sales += c(due);
            s.goods += c(due);
            break;
        }
        case 2: {
            const double due = cardAmount(1, 150);
            const double out = 10.0 * pick(1, 8);
            day_.counterSale(1, lane.till, Tender::Eftpos, due, {.eftpos = due + out, .cashOut = out}, who);
            note(QStringLiteral("%1: EFTPOS sale %2 with %3 cash out").arg(at).arg(due).arg(out));
            s.cards += c(due + out);
            s.cashOuts += c(out);
            s.sales += c(due);
            s.goods += c(due);
            break;
        }
        case 3: {
            const double items = cardAmount(1, 60);
            const double line = 10.0 * pick(1, 6);
            const double slip = day_.docket(1, {items});
            day_.cashOutLine(1, slip, line);
            day_.tender(1, lane.till, slip, Tender::Eftpos, items + line, {.eftpos = items + line}, who);
            note(QStringLiteral("%1: docket of %2 with a cash-out line of %3, on EFTPOS").arg(at).arg(items).arg(line));
            s.cards += c(items + line);
            s.cashOuts += c(line);
            s.sales += c(items + line);
            s.goods += c(items);
            break;
        }
        case 4: {
            const double due = amount(5, 150);
            const double cash = dollars(10 * qint64(pick(1, int(c(due) / 10) - 1)));
            day_.counterSale(1, lane.till, Tender::CashEftpos, due, {.cash = cash, .eftpos = due - cash}, who);
            note(QStringLiteral("%1: cash and EFTPOS sale %2, %3 in cash").arg(at).arg(due).arg(cash));
            s.cash += c(cash);
            s.cards += c(due) - c(cash);
            s.sales += c(due);
            s.goods += c(due);
            break;
        }
        case 5: {
            const double due = cardAmount(1, 150);
            const double out = pick(0, 1) ? 10.0 * pick(1, 5) : 0;
            day_.counterSale(1, lane.till, Tender::CreditCard, due, {.eftpos = due + out, .cashOut = out}, who);
            note(QStringLiteral("%1: credit card sale %2 with %3 cash out").arg(at).arg(due).arg(out));
            s.cards += c(due + out);
            s.cashOuts += c(out);
            s.sales += c(due);
            s.goods += c(due);
            break;
        }
        case 6: {
            const double total = amount(1, 40);
            const double coupon = std::ceil(total / 5) * 5 + 5;
            day_.payMethod(1, lane.till, total, QStringLiteral("COUPON"), coupon, 0, {}, who);
            note(QStringLiteral("%1: %2 paid with a coupon of %3").arg(at).arg(total).arg(coupon));
            s.change += c(coupon) - c(total);
            s.sales += c(total);
            s.goods += c(total);
            break;
        }
        case 7: {
            const double total = amount(10, 80);
            const double coupon = 5.0 * pick(1, int((total - 0.01) / 5));
            const double cash = std::ceil((total - coupon) / 10) * 10 + 10;
            day_.payMethod(1, lane.till, total, QStringLiteral("CASHCOUPON"), coupon, cash, {}, who);
            note(QStringLiteral("%1: %2 paid with a coupon of %3 and %4 in cash").arg(at).arg(total).arg(coupon).arg(cash));
            s.cash += c(cash);
            s.change += c(coupon) + c(cash) - c(total);
            s.sales += c(total);
            s.goods += c(total);
            break;
        }
        case 8: {
            const double total = amount(10, 80);
            const double coupon = 5.0 * pick(1, int(total / 10));
            day_.payMethod(1, lane.till, total, QStringLiteral("EFTCOUPON"), coupon, total - coupon, {}, who);
            note(QStringLiteral("%1: %2 paid with a coupon of %3 and EFTPOS").arg(at).arg(total).arg(coupon));
            s.cards += c(total) - c(coupon);
            s.sales += c(total);
            s.goods += c(total);
            break;
        }
        case 9: {
            const double total = cardAmount(1, 100);
            day_.payMethod(1, lane.till, total, QStringLiteral("MANEFTCC"), total, 0, {}, who);
            note(QStringLiteral("%1: offline card payment %2").arg(at).arg(total));
            s.cards += c(total);
            s.sales += c(total);
            s.goods += c(total);
            break;
        }
        case 10: {
            const double back = amount(1, 30);
            day_.counterSale(1, lane.till, Tender::Cash, -back, {.cash = back}, who);
            note(QStringLiteral("%1: cash refund of %2 at the counter").arg(at).arg(back));
            s.cash -= c(back);
            s.refunds += c(back);
            s.sales -= c(back);
            s.goods -= c(back);
            break;
        }
        case 11: {
            const double back = cardAmount(1, 30);
            day_.counterSale(1, lane.till, Tender::Eftpos, -back, {.eftpos = -back}, who);
            note(QStringLiteral("%1: EFTPOS refund of %2 at the counter").arg(at).arg(back));
            s.cards -= c(back);
            s.refunds += c(back);
            s.sales -= c(back);
            s.goods -= c(back);
            break;
        }
        case 12: {
            const double back = amount(1, 30);
            day_.payMethod(1, lane.till, -back, {}, 0, 0, QStringLiteral("CASH"), who);
            note(QStringLiteral("%1: cash refund of %2 on the payment-method screen").arg(at).arg(back));
            s.cash -= c(back);
            s.refunds += c(back);
            s.sales -= c(back);
            s.goods -= c(back);
            break;
        }
        case 13: {
            const double back = cardAmount(1, 30);
            day_.payMethod(1, lane.till, -back, {}, 0, 0, QStringLiteral("EFTPOS"), who);
            note(QStringLiteral("%1: EFTPOS refund of %2 on the payment-method screen").arg(at).arg(back));
            s.cards -= c(back);
            s.refunds += c(back);
            s.sales -= c(back);
            s.goods -= c(back);
            break;
        }
        case 14: {
            const double out = amount(1, 25);
            day_.payOut(1, out, QStringLiteral("Milk"), who);
            note(QStringLiteral("%1: pay-out of %2").arg(at).arg(out));
            s.payOuts += c(out);
            break;
        }
        case 15: {
            const double cheque = amount(5, 200);
            day_.chequeSale(1, cheque);
            note(QStringLiteral("%1: cheque of %2").arg(at).arg(cheque));
            s.cheques += c(cheque);
            s.sales += c(cheque);
            s.goods += c(cheque);
            break;
        }
        }
    }

    TestDay& day_;
    std::mt19937 rng_;
    QDate first_;
    std::map<QDate, Said> said_;
    QStringList log_;
};

// Every way a report of the day can disagree with what the events say.
QStringList faultsOf(const DayReports& r, const Said& s)
{
    QStringList faults = r.footerFaults + r.exportFaults;
    for (const brindle::testing::ReportFigures& f : r.figures) {
        const auto check = [&](const std::optional<qint64>& shown, qint64 said, const char* what) {
            if (shown && *shown != said)
                faults << QStringLiteral("%1: %2 is %3, the day's events say %4")
                              .arg(f.report, QLatin1String(what), pos::Money::textOfCents(*shown),
                                   pos::Money::textOfCents(said));
        };
        const MoneyFigures& m = f.money;
        check(m.cash, s.cash, "cash");
        check(m.change, s.change, "change");
        check(m.cards, s.cards, "cards");
        check(m.cheques, s.cheques, "cheques");
        check(m.refunds, s.refunds, "refunds");
        check(m.cashOuts, s.cashOuts, "cash-outs");
        check(m.payOuts, s.payOuts, "pay-outs");
        check(m.drawer, s.drawer(), "the drawer");
        check(m.drawerWithFloats, s.floats + s.drawer(), "the drawer with the floats");
        check(m.totalBanking, s.banking(), "the total to bank");
        check(m.sales, s.sales, "the value sold");
        check(m.goods, s.goods, "the value of the items sold");
    }
    // The float rows hold the cash of the day's dockets (pay-outs apart).
    qint64 inTill = 0;
    for (const AuditFloatFooter& f : r.audit.floatFooters)
        inTill += c(f.inTill);
    const AuditSectionData* cash = r.audit.section(AuditSection::Cash);
    const qint64 dockets = cash ? c(cash->payAmount) : 0;
    if (inTill != dockets)
        faults << QStringLiteral("audit: the float rows took %1 in cash, the dockets %2")
                      .arg(pos::Money::textOfCents(inTill), pos::Money::textOfCents(dockets));
    return faults;
}

class ShopDays : public ::testing::TestWithParam<unsigned> {};

TEST_P(ShopDays, EveryFigureAgreesWithTheDaysEvents)
{
    TestDay day;
    ShopDay shop(day, GetParam());
    shop.run();
    for (const QDate& d : {shop.first(), shop.second()}) {
        const QStringList faults = faultsOf(brindle::testing::readDayReports(day, 1, d), shop.said(d));
        if (!faults.isEmpty())
            ADD_FAILURE() << "seed " << GetParam() << ", sales of " << d.toString(Qt::ISODate).toStdString() << ":\n  "
                          << faults.join(QStringLiteral("\n  ")).toStdString() << "\nthe day:\n  "
                          << shop.log().join(QStringLiteral("\n  ")).toStdString();
    }
}

// Banking the second day takes exactly its rows: nothing of it is left to
// bank, the first day is untouched, and the reports of what was sold still
// count it.
TEST_P(ShopDays, BankingADayTakesItsRowsOnly)
{
    TestDay day;
    ShopDay shop(day, GetParam());
    shop.run();
    data::sql::Connection db(day.dataDir);
    DepositRequest r;
    r.coyCode = 1;
    r.day = shop.second();
    r.bankedOn = shop.second();
    r.counted = readDayRows(db, 1, DayRange::unbanked(shop.second()));
    const DepositOutcome posted = postDeposit(day.dataDir, r);
    ASSERT_EQ(posted.kind, DepositOutcome::Posted) << posted.message.toStdString();
    EXPECT_EQ(BankingFigures::of(readDayTotals(db, 1, shop.second()), 0).totalBanking, 0);
    EXPECT_EQ(BankingFigures::of(readDayTotals(db, 1, shop.first()), 0).totalBanking, shop.said(shop.first()).banking());
    const PaymentSummaryData sold = readPaymentSummary(db, day.dataDir, 1, PaymentPeriod::oneDay(shop.second()));
    EXPECT_EQ(c(sold.dTotBanking()), shop.said(shop.second()).banking());
    EXPECT_EQ(postDeposit(day.dataDir, r).kind, DepositOutcome::Refused);
}

INSTANTIATE_TEST_SUITE_P(EndOfDay, ShopDays, ::testing::Values(1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u));

} // namespace shop_day_test
