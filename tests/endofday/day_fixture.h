#pragma once
// A test day for the end-of-day screens: a data folder with the sale tables,
// company 1 "Corner Shop" (FLOATAMT 150, receipt printer "Receipt", report
// printer "Office A4") and company 2 "Back Room", a fake clock on 15 March
// 2024, scripted dialogs, fake printers, and the sale rows written by the
// code that writes them at the counter: the sale screen's completion
// (composeTenderedSale, composeZeroSale, storeSale) and the payment-method
// screen (PayMethodRules), each driven as its screen drives it.
//
//   TestDay day;
//   uint32_t till = day.openFloat(1, "101", 150);
//   day.counterSale(1, till, TenderCode::Cash, 12.34, {.cash = 20});   // change 7.70
//   day.payMethod(1, till, 7.50, "COUPON", 10);                      // coupon with change
//   day.payOut(1, 20, "Milk");
#include "counter_fixture.h"

#include "data/Table.h"
#include "pos/ItemLookup.h"
#include "pos/LinePosting.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleJournal.h"
#include "pos/SaleRecords.h"
#include "support/FakePrinters.h"
#include "tender/PayMethod.h"

#include <map>
#include <memory>

namespace brindle::testing {

struct TenderAmountsGiven {
    double cash = 0;
    double eftpos = 0;    // card money, cash-out included
    double cashOut = 0;
};

class TestDay : public PosDataFolder {
public:
    TestDay()
    {
        paths = std::make_unique<platform::Paths>(programDir, dataDir);
        platform::setPaths(paths.get());
        insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}, {"GSTENABLED", 1}, {"GSTPERCENT", 15.0}});
        insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Back Room"}, {"GSTENABLED", 1}, {"GSTPERCENT", 15.0}});
        insert("WZGlobal.dbf",
               {{"COYCODE", 1}, {"FLOATAMT", 150.0}, {"RECEIPTPRN", "Receipt"}, {"REPORTPRN", "Office A4"}});
        insert("WZGlobal.dbf", {{"COYCODE", 2}, {"FLOATAMT", 80.0}});
    }
    ~TestDay() { platform::setPaths(nullptr); }

    QDate today() const { return clock.today(); }

    pos::SaleRecords& records(int coy)
    {
        auto& r = records_[coy];
        if (!r)
            r = std::make_unique<pos::SaleRecords>(dataDir, coy);
        return *r;
    }

    // A cashier's logon on a lane (the lane's mark in the float row).
    uint32_t openFloat(int coy, const QString& cashier, double amount, const QString& lane = QStringLiteral("lane-1"))
    {
        return records(coy).openFloat(cashier, amount, today(), lane).recNo;
    }

    // The float row a sale paid now goes into, as the counter finds it
    // before it stores a sale (a logon left on past midnight goes on in a
    // row of the new day).
    uint32_t payingFloat(int coy, uint32_t till)
    {
        const std::optional<pos::TillFloat> logon = pos::tillFloatAt(records(coy), till);
        return records(coy).payingFloat(till, today(), logon ? logon->lane : QString()).recNo;
    }

    // A docket with one line per amount (item lines, or the code given).
    double docket(int coy, const std::vector<double>& amounts, const QString& code = QStringLiteral("ITEM"))
    {
        pos::SaleRecords& r = records(coy);
        const double slip = r.takeDocketNumber();
        r.appendHeader(pos::DocketHeader::opened(coy, slip, "101", today()));
        double total = 0;
        for (double amount : amounts) {
            pos::DocketLine line;
            line.coyCode = coy;
            line.slipNo = int(slip);
            line.slipCoy = pos::docketKey(slip, coy);
            line.matCode = code;
            line.saleDesc = QStringLiteral("Item");
            line.netPrice = amount;
            line.unitPrice = amount;
            line.noItems = amount < 0 ? -1 : 1;
            line.saleDate = today();
            r.appendLine(line);
            total += amount;
        }
        r.setHeaderTotal(slip, total, 0);
        return slip;
    }

    // A "CASH OUT" line on an open docket, posted by the counter's posting
    // (it keeps the amount in the header's CASHOUT and the docket total).
    void cashOutLine(int coy, double slip, double amount)
    {
        pos::ItemLookup lookup(dataDir, coy);
        pos::LinePosting posting(records(coy), lookup);
        pos::PostingRequest r;
        r.special = pos::SpecialLine::CashOut;
        r.slipNo = slip;
        r.charge = amount;
        r.today = today();
        const pos::PostingResult result = posting.PostEntries(r);
        EXPECT_TRUE(result.ok) << "the cash-out line was not posted: " << result.failure.toStdString();
    }

    // A sale stored by the sale screen's tender keys (code: pos::TenderCode).
    double counterSale(int coy, uint32_t till, const QString& code, double due, TenderAmountsGiven t,
                       const QString& cashier = QStringLiteral("101"))
    {
        return tender(coy, till, docket(coy, {due}), code, due, t, cashier);
    }

    // An open docket (docket(), cashOutLine()) tendered by a tender key for
    // the total due.
    double tender(int coy, uint32_t till, double slip, const QString& code, double due, TenderAmountsGiven t,
                  const QString& cashier = QStringLiteral("101"))
    {
        pos::SaleContext c;
        c.coyCode = coy;
        c.slipNo = slip;
        c.due = due;
        c.refund = due < 0;
        c.cashier = cashier;
        c.gst = {true, 15};
        pos::SaleRecords& r = records(coy);
        const pos::StoredSale sale =
            pos::composeTenderedSale(c, {code, t.eftpos, t.cash, t.cashOut}, *pos::tillFloatAt(r, payingFloat(coy, till)),
                                     *r.header(slip), today(), clock.now().time());
        if (!journalOnly.isEmpty()) {
            pos::SaleJournal(journalOnly, dataDir).write(sale);
            return slip;
        }
        pos::storeSale(r, sale);
        return slip;
    }
    // The lane whose program folder tender() journals a sale in, without
    // storing it (a lane that stopped after the payment); empty: stored.
    QString journalOnly;

    // A pay-out as the sale screen writes it: the EXPENSE line (the amount in
    // NETPRICE), then "Other tenders" stores the zero docket as "Payout".
    double payOut(int coy, double amount, const QString& reason, const QString& cashier = QStringLiteral("101"))
    {
        pos::SaleRecords& r = records(coy);
        const double slip = r.takeDocketNumber();
        r.appendHeader(pos::DocketHeader::opened(coy, slip, "101", today()));
        pos::DocketLine line;
        line.coyCode = coy;
        line.slipNo = int(slip);
        line.slipCoy = pos::docketKey(slip, coy);
        line.matCode = pos::LineCode::Expense;
        line.saleDesc = reason;
        line.netPrice = amount;
        line.saleDate = today();
        r.appendLine(line);
        pos::SaleContext c;
        c.coyCode = coy;
        c.slipNo = slip;
        c.payout = true;
        c.cashier = cashier;
        pos::storeSale(r, pos::composeZeroSale(c, *r.header(slip), today(), QTime(10, 0)));
        return slip;
    }

    // A zero docket stored by "Other tenders" as a free sale.
    double freeSale(int coy)
    {
        const double slip = docket(coy, {0});
        pos::SaleRecords& r = records(coy);
        pos::SaleContext c;
        c.coyCode = coy;
        c.slipNo = slip;
        c.cashier = QStringLiteral("101");
        pos::storeSale(r, pos::composeZeroSale(c, *r.header(slip), today(), QTime(10, 0)));
        return slip;
    }

    // A sale stored by the payment-method screen: button is the tender code
    // of its button ("CASHCOUPON", "MANEFTCC", "EFTCOUPON", "COUPON"), or
    // empty for a refund of the kind given ("CASH", "EFTPOS", "CREDIT").
    double payMethod(int coy, uint32_t till, double total, const QString& button, double edit1 = 0, double edit2 = 0,
                     const QString& refundKind = {}, const QString& cashier = QStringLiteral("101"))
    {
        const double slip = docket(coy, {total});
        pos::CompletionSteps steps;
        payment::PayMethodContext ctx(records(coy), steps, fakes.prompts, fakes.display, fakes.documents);
        ctx.iCoyCode = coy;
        ctx.dCurrSlipNo = slip;
        ctx.sCashier = cashier;
        ctx.sCountry = QStringLiteral("NZ");
        ctx.floatRecNo = payingFloat(coy, till);
        ctx.programDir = programDir;
        const payment::TenderOutcome answer{true, true, edit1 + edit2, edit1, edit2, 0, 0};
        payment::PayMethodRules screen(
            ctx, [answer](const pos::TenderRequest&) { return answer; }, [refundKind] { return refundKind; });
        screen.dChkTotal = total;
        screen.FormActivate();
        fakes.prompts.answerConfirm(false);   // "Print sales receipt?"
        if (!refundKind.isEmpty())
            screen.Button1Click();
        else if (button == QLatin1String("CASHCOUPON"))
            screen.BitBtn8Click();
        else if (button == QLatin1String("MANEFTCC"))
            screen.BitBtn16Click();
        else if (button == QLatin1String("EFTCOUPON"))
            screen.BitBtn10Click();
        else
            screen.BitBtn13Click();
        EXPECT_TRUE(screen.bSaveOk) << "the payment-method screen did not store docket " << slip;
        return slip;
    }

    // A cheque docket: no screen of this program takes cheques, so the row
    // is shaped as the counter shapes a tendered docket.
    double chequeSale(int coy, double amount)
    {
        const double slip = docket(coy, {amount});
        pos::SaleRecords& r = records(coy);
        pos::editDocketHeader(r, slip, [&](pos::DocketHeader& h) {
            h.saleType = QStringLiteral("Cheque");
            h.tendered = amount;
        });
        pos::PaymentRow p = pos::PaymentRow::forDocket(coy, slip, today());
        p.cheque = amount;
        r.appendPayment(p);
        return slip;
    }

    // Marks a docket and its payment row banked (nothing in this program
    // does; older data and the accounting product may).
    void markBanked(int coy, double slip)
    {
        pos::editDocketHeader(records(coy), slip, [](pos::DocketHeader& h) { h.banked = 1; });
        data::Table t;
        t.open(dataDir, pos::kPaymentTable);
        for (t.first(); !t.eof(); t.next()) {
            if (t.field("RECEIPTNO").asString().trimmed() == pos::docketNumberText(slip)
                && t.field("COYCODE").asString().trimmed() == QString::number(coy)) {
                t.edit();
                t.field("BANKED").setInteger(1);
                t.post();
            }
        }
    }

    // A header column set as another product would (BANKED, SALETYPE ...).
    void setHeader(int coy, double slip, const std::function<void(pos::DocketHeader&)>& change)
    {
        pos::editDocketHeader(records(coy), slip, change);
    }

    std::unique_ptr<platform::Paths> paths;
    FakeClock clock;
    ScriptedDialogs dialogs;
    ScopedFakePrinters printers{{"Receipt", "Kitchen", "Office A4"}, "Office A4"};
    CounterFakes fakes;

private:
    std::map<int, std::unique_ptr<pos::SaleRecords>> records_;
};

} // namespace brindle::testing
