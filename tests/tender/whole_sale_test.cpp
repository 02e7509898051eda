// A whole sale at the counter with the real tender screens and the real
// receipt printed to the fake printers: the tender key, the tender screen,
// the stored float, payment row and header, the receipt, the change.
#include "counter_fixture.h"
#include "review_fixture.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "endofday/BankingFigures.h"
#include "endofday/DayTotals.h"
#include "documents/CounterDocuments.h"
#include "documents/form_helpers.h"
#include "tender/forms/TenderForms.h"
#include "pos/CounterPrinting.h"
#include "pos/CounterReview.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "support/FakeEftposProvider.h"
#include "support/FakePrinters.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace whole_sale_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

struct RealLane {
    explicit RealLane(const Values& settings)
        : lane(settings)
    {
        lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 99.0}});
        lane.fakes.prompts.onLogon(typeCashier("101"));
        counter = std::make_unique<CounterSession>(
            *lane.paths, 1, false,
            CounterSeams{lane.fakes.prompts, lane.fakes.display, screens, documents, lane.fakes.stock});
        screens.attach(counter.get());
        counter->FormActivate();
    }

    void addLine(const QString& code, const QString& text, double amount)
    {
        DocketLine line;
        line.coyCode = 1;
        line.slipNo = int(counter->dCurrSlipNo);
        line.slipCoy = docketKey(counter->dCurrSlipNo, 1);
        line.matCode = code;
        line.saleDesc = text;
        line.netPrice = amount;
        line.unitPrice = amount;
        line.noItems = 1;
        line.saleDate = lane.clock.today();
        counter->records().appendLine(line);
        counter->RefreshDueAmount();
    }

    // The payment-method screen, when it opens, has the button clicked.
    void onPayMethod(const char* button)
    {
        lane.dialogs.onModal(
            [button](QDialog& form) {
                click(form, button);
                return int(QDialog::Rejected);
            },
            "brindle::payment::TTSQSPayMethodForm");
    }

    ScopedFakePrinters printers{{"Receipt", "Kitchen"}, "Receipt"};
    CounterLane lane;
    FakeEftposProvider provider;
    payment::PaymentScreens screens{provider};
    documents::CounterDocuments documents;
    std::unique_ptr<CounterSession> counter;
};

} // namespace

TEST(WholeSale, CashKeyThroughTheTenderScreenStoresPrintsTheReceiptAndShowsTheChange)
{
    RealLane f({{"PROMPTRECP", 2}, {"RECEIPTPRN", "Receipt"}});
    f.addLine("TEA", "Pot of tea", 12.34);
    const double slip = f.counter->dCurrSlipNo;
    const TillFloat before = *tillFloatAt(f.counter->records(), f.counter->floatRecNo());
    f.lane.dialogs.onModal(
        [](QDialog& form) {
            auto* edit = child<QLineEdit>(form, "Edit1");
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, "20.00");
            click(form, "Button11");  // Accept
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSPayForm");

    SaleCompletionFlow flow(*f.counter);
    flow.ActivatePayForm(TenderCode::Cash);

    const DocketHeader h = *f.counter->records().header(slip);
    EXPECT_EQ(h.saleType, SaleType::Cash);
    EXPECT_DOUBLE_EQ(h.tendered, 20);
    EXPECT_DOUBLE_EQ(h.change, 7.70);
    EXPECT_DOUBLE_EQ(h.cashIn, 20);
    EXPECT_TRUE(hasPaymentRow(f.counter->records(), slip));
    const TillFloat after = *tillFloatAt(f.counter->records(), f.counter->floatRecNo());
    EXPECT_NEAR(after.totInTill - before.totInTill, 12.30, 0.001);
    // The receipt printed on the receipt printer opened the drawer: no
    // empty job, then the change.
    const auto& jobs = f.printers.driver().jobs;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(jobs[0].empty);
    EXPECT_EQ(jobs[0].printer, "Receipt");
    const QString receipt = pdfText(jobs[0].pdf);
    EXPECT_TRUE(receipt.contains("TEA")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("$12.34")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("$20.00")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("$7.70")) << receipt.toStdString();
    EXPECT_EQ(f.lane.fakes.prompts.shown.filter("change:").size(), 1);
    EXPECT_EQ(f.counter->dCurrSlipNo, slip + 1);
}

TEST(WholeSale, OtherTendersThroughThePaymentMethodScreenStoresTheSaleAndStartsTheNextDocket)
{
    RealLane f({{"PROMPTRECP", 1}});
    f.addLine("TEA", "Pot of tea", 8);
    const double slip = f.counter->dCurrSlipNo;
    f.lane.fakes.prompts.answerConfirm(false);   // the screen's own receipt question
    f.onPayMethod("BitBtn13");   // "Coupon": runs the tender screen below
    f.lane.dialogs.onModal(
        [](QDialog& form) {
            EXPECT_EQ(child<QLineEdit>(form, "Edit1")->text(), "8.00");
            click(form, "Button11");  // Accept
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSPayForm");

    SaleCompletionFlow flow(*f.counter);
    EXPECT_TRUE(flow.SaveSale());
    const DocketHeader h = *f.counter->records().header(slip);
    EXPECT_EQ(h.saleType, "Coupon");
    EXPECT_DOUBLE_EQ(h.tendered, 8);
    EXPECT_TRUE(hasPaymentRow(f.counter->records(), slip));
    EXPECT_EQ(f.counter->dCurrSlipNo, slip + 1);
}

// Regression: a refund completed on the payment-method screen stored its
// CREDNOTE negative, one completed by the sale screen's cash key positive,
// so their receipts printed the amount refunded with two signs.
TEST(WholeSale, ARefundStoresOneCreditNoteSignWhicheverScreenCompletesIt)
{
    QStringList receipts;
    for (const bool payMethod : {false, true}) {
        SCOPED_TRACE(payMethod ? "payment-method screen" : "cash key");
        RealLane f({{"PROMPTRECP", 2}, {"RECEIPTPRN", "Receipt"}});
        f.addLine("TEA", "Pot of tea returned", -12.40);
        const double slip = f.counter->dCurrSlipNo;
        SaleCompletionFlow flow(*f.counter);
        if (payMethod) {
            f.screens.selectRefundType = [] { return QStringLiteral("CASH"); };
            f.lane.fakes.prompts.answerConfirm(true);   // the screen's own receipt question
            f.onPayMethod("Button1");   // "Accept F2"
            EXPECT_TRUE(flow.SaveSale());
        } else {
            f.lane.dialogs.onModal(
                [](QDialog& form) {
                    click(form, "Button11");   // Accept
                    return int(QDialog::Rejected);
                },
                "brindle::payment::TTSPayForm");
            flow.ActivatePayForm(TenderCode::Cash);
        }
        EXPECT_EQ(f.counter->records().header(slip)->saleType, SaleType::Refund);
        data::Table t;
        t.open(f.lane.dataDir, kPaymentTable);
        t.first();
        ASSERT_FALSE(t.eof());
        EXPECT_DOUBLE_EQ(readPaymentRow(t).credNote, 12.40);
        const auto& jobs = f.printers.driver().jobs;
        ASSERT_FALSE(jobs.empty());
        receipts << pdfText(jobs.back().pdf);
        EXPECT_TRUE(receipts.back().contains("Cash refund")) << receipts.back().toStdString();
    }
    // The receipts print the refund alike.
    const auto refundRow = [](const QString& receipt) {
        return receipt.mid(receipt.indexOf("Cash refund")).section('\n', 0, 1);
    };
    EXPECT_EQ(refundRow(receipts[0]).toStdString(), refundRow(receipts[1]).toStdString());
    EXPECT_TRUE(refundRow(receipts[0]).contains("$12.40")) << refundRow(receipts[0]).toStdString();
}

// Regression: the receipt of a docket paid with a coupon and EFTPOS
// printed the coupon alone.
TEST(WholeSale, TheReceiptPrintsEveryTenderOfThePayment)
{
    RealLane f({{"RECEIPTPRN", "Receipt"}, {"PROMPTRECP", 0}});
    f.addLine("TEA", "Pot of tea", 30);
    f.lane.fakes.prompts.answerConfirm(true);   // "Print sales receipt?"
    f.onPayMethod("BitBtn10");   // "EFTPOS / Coupon": the tender screen below
    f.lane.dialogs.onModal(
        [](QDialog& form) {
            auto& tender = static_cast<payment::TTSPayForm&>(form);
            tender.rules.setText(1, "10.00");   // the coupon
            tender.rules.setText(2, "20.00");   // EFTPOS
            tender.refresh();
            click(form, "Button11");  // Accept
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSPayForm");
    SaleCompletionFlow flow(*f.counter);
    EXPECT_TRUE(flow.SaveSale());
    const auto& jobs = f.printers.driver().jobs;
    ASSERT_FALSE(jobs.empty());
    const QString receipt = pdfText(jobs.back().pdf);
    const auto row = [&](const QString& label) { return receipt.mid(receipt.indexOf(label)).section('\n', 0, 1); };
    ASSERT_TRUE(receipt.contains("Coupon/voucher")) << receipt.toStdString();
    EXPECT_TRUE(row("Coupon/voucher").contains("$10.00")) << receipt.toStdString();
    ASSERT_TRUE(receipt.contains("EFTPOS payment")) << receipt.toStdString();
    EXPECT_TRUE(row("EFTPOS payment").contains("$20.00")) << receipt.toStdString();
}

// Regression: the cash part of a mixed tender kept odd cents, which no
// coin pays: a docket of 12.34 with 7.00 on EFTPOS stored 5.34 of cash,
// and "Cash / Coupon" with a coupon of 5.05 stored 7.25 (the total rounded
// first, the coupon taken off after).  The cash part is the rest of the
// total rounded to 10 cents as a cash total is (5.34 to 5.30, 7.29 to
// 7.30), the difference left in TENDERED against NETAMT as a cash sale's
// is, and the till's figures count the cash the drawer holds.
TEST(WholeSale, TheCashPartOfAMixedTenderIsRoundedAsACashTotalIs)
{
    const struct {
        const char* name;
        bool payMethod;     // "Other tenders", "Cash / Coupon"; else the "Cash EFTPOS" key
        int typedField;     // the card or coupon part typed
        const char* typed;
        const char* cashShown;
        double cash, tendered, eftpos, coupon;
    } cases[] = {
        {"CASHEFTPOS", false, 2, "7.00", "5.30", 5.30, 12.30, 7.00, 0},
        {"CASHCOUPON", true, 1, "5.05", "7.30", 7.30, 12.35, 0, 5.05},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        RealLane f({{"PROMPTRECP", 1}});
        f.addLine("TEA", "Pot of tea", 12.34);
        const double slip = f.counter->dCurrSlipNo;
        const TillFloat before = *tillFloatAt(f.counter->records(), f.counter->floatRecNo());
        if (k.payMethod) {
            f.lane.fakes.prompts.answerConfirm(false);   // the screen's own receipt question
            f.onPayMethod("BitBtn8");   // "Cash / Coupon": the tender screen below
        }
        f.lane.dialogs.onModal(
            [&](QDialog& form) {
                auto& tender = static_cast<payment::TTSPayForm&>(form);
                if (k.typedField == 2)
                    tender.rules.SpeedButton1Click();   // "Enter here": the EFTPOS part
                tender.rules.setText(k.typedField, k.typed);
                tender.refresh();
                EXPECT_EQ(tender.rules.text(3 - k.typedField), k.cashShown);
                click(form, "Button11");  // Accept
                return int(QDialog::Rejected);
            },
            "brindle::payment::TTSPayForm");
        SaleCompletionFlow flow(*f.counter);
        if (k.payMethod)
            EXPECT_TRUE(flow.SaveSale());
        else
            flow.ActivatePayForm(TenderCode::CashEftpos);

        const DocketHeader h = *f.counter->records().header(slip);
        EXPECT_DOUBLE_EQ(h.netAmt, 12.34);
        EXPECT_DOUBLE_EQ(h.cashIn, k.cash);
        EXPECT_DOUBLE_EQ(h.tendered, k.tendered);
        EXPECT_DOUBLE_EQ(h.change, 0);
        data::Table t;
        t.open(f.lane.dataDir, kPaymentTable);
        t.first();
        ASSERT_FALSE(t.eof());
        const PaymentRow p = readPaymentRow(t);
        EXPECT_DOUBLE_EQ(p.cash, k.cash);
        EXPECT_DOUBLE_EQ(p.eftpos, k.eftpos);
        EXPECT_DOUBLE_EQ(p.coupon, k.coupon);
        const TillFloat after = *tillFloatAt(f.counter->records(), f.counter->floatRecNo());
        EXPECT_EQ(Money::cents(after.totInTill - before.totInTill), Money::cents(k.cash));
        // The banking screen's figures of the day.
        data::sql::Connection db(f.lane.dataDir);
        const endofday::BankingFigures b =
            endofday::BankingFigures::of(endofday::readDayTotals(db, 1, f.lane.clock.today()), 150);
        EXPECT_EQ(b.cashTendered, Money::cents(k.cash));
        EXPECT_EQ(b.expectedDrawer, Money::cents(k.cash));
        EXPECT_EQ(b.eftpos, Money::cents(k.eftpos));
        EXPECT_EQ(b.coupons, Money::cents(k.coupon));
        EXPECT_EQ(f.counter->dCurrSlipNo, slip + 1);

        // Reviewed, the docket is paid: nothing left to pay, and no tender
        // key tenders it again.
        FakeDocketScreens docketScreens;
        CounterReview review(*f.counter, docketScreens);
        f.lane.dialogs.clearRecord();
        ASSERT_TRUE(review.DisplaySalesSlip(docketKey(slip, 1), false));
        EXPECT_DOUBLE_EQ(review.outstanding(), 0);
        EXPECT_TRUE(f.lane.dialogs.texts().isEmpty()) << f.lane.dialogs.texts().join("|").toStdString();
        f.counter->bReviewing = true;
        for (const QString& key : {TenderCode::CashEftpos, TenderCode::Eftpos}) {
            f.lane.dialogs.clearRecord();
            flow.TenderKey(key);
            EXPECT_EQ(f.lane.dialogs.texts(), QStringList{CompletionText::ClearReview}) << key.toStdString();
        }
    }
}

TEST(WholeSale, SplitOrderDocketsStillPrintTheLinesOfNoStockLine)
{
    RealLane f({{"usedispord", 1}, {"RECEIPTPRN", "Receipt"}, {"KITCHPRN", "Kitchen"}});
    f.lane.insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "BAR"}});
    QFile ini(f.lane.dataDir + "/OrderLO.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[GROUP]\nOn=Yes\n");
    ini.close();
    f.addLine("TEA", "Pot of tea", 4.5);   // no stock line

    EXPECT_TRUE(CounterPrinting(*f.counter).PrintOrder());
    const auto& jobs = f.printers.driver().jobs;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Kitchen");
    const QString docket = pdfText(jobs[0].pdf);
    EXPECT_TRUE(docket.contains("Pot of tea")) << docket.toStdString();
}

} // namespace whole_sale_test
