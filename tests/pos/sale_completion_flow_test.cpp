// Completing a sale: one tender through the fake tender screen, stored in
// the float row, the payment row and the header through the lane's
// journal, then receipt, change and drawer in order.
#include "counter_fixture.h"
#include "fixture_shop.h"
#include "pos/CounterPrinting.h"
#include "pos/DocketDiscount.h"
#include "pos/ItemLookup.h"
#include "pos/LinePosting.h"
#include "pos/SaleCompletion.h"
#include "pos/Refunds.h"
#include "pos/SaleEntry.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleJournal.h"
#include "support/FakePrinters.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// Takes the settings by value, so the caller's list stays as it was, and adds PROMPTRECP at the
// end. Sale's constructor calls this in its initialiser list because the lane needs its complete
// settings when it is built.
Values withReceiptSetting(int promptRecp, Values settings)
{
    settings.push_back({"PROMPTRECP", promptRecp});
    return settings;
}

// A logged-on counter with a docket open, ready for lines and a tender. Tests script the fakes
// first, then drive the counter, then read the tables back. Nothing here fixes the docket number,
// so tests take it from counter->dCurrSlipNo.
struct Sale {
    // With the default of 1 no receipt is printed, so a job seen by the fake printer driver is the
    // drawer's. Tests that want a receipt pass 2.
    explicit Sale(int promptRecp = 1, Values settings = {})
        : lane(withReceiptSetting(promptRecp, std::move(settings)))
    {
        lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 9.0}});
        // The logon answer has to be in place before FormActivate, which asks for the cashier.
        // Without it the counter would have no logged-on cashier, and till() relies on the float
        // row that comes with the logon.
        lane.fakes.prompts.onLogon(typeCashier("101"));
        counter = lane.session();
        counter->FormActivate();
    }

    // A line of a GST-carrying item (its GST at the shop's 15 %).
    void addLine(double amount, const QString& code = "ITEM")
    {
        // The line goes straight into the sale tables, past SaleEntry and its checks, so a test
        // can give it any amount or code, including negative amounts and LineCode::Expense.
        DocketLine line;
        line.coyCode = 1;
        line.slipNo = int(counter->dCurrSlipNo);
        line.slipCoy = docketKey(counter->dCurrSlipNo, 1);
        line.matCode = code;
        line.netPrice = amount;
        line.gstAmt = counter->CalcGST(amount);
        line.noItems = 1;
        counter->records().appendLine(line);
        // Brings the due amount and the header's total into step with the lines. After lines of
        // 12.50 and -12.50, for example, the header holds 0 again. Without this call a tender
        // would work from the old total.
        counter->RefreshDueAmount();
    }

    // Reads the row again at each call and returns a copy, so a value kept from before a sale can
    // be compared with one read after it. The result is dereferenced unchecked: the counter must
    // exist and have a float row.
    TillFloat till() const { return *tillFloatAt(counter->records(), counter->floatRecNo()); }

    // The cash sale of the current docket as the counter would journal it.
    StoredSale cashSale(double due, double cash) const
    {
        // Only composes the sale; the caller decides whether to journal it, store it or both. The
        // float figures are worked out from till() as it stands now, so compose before changing
        // the float row. The current docket must already have its header.
        SaleContext c;
        c.coyCode = 1;
        c.slipNo = counter->dCurrSlipNo;
        c.due = due;
        c.cashier = "101";
        return composeTenderedSale(c, {TenderCode::Cash, 0, cash, 0}, till(),
                                   *counter->records().header(c.slipNo), QDate(2026, 1, 2), QTime(9, 0));
    }

    // Members are built in this order and destroyed in reverse. The fake printers are therefore in
    // place before the lane and the counter exist, and the counter goes first, while the lane it
    // works on is still there.
    ScopedFakePrinters printers;
    CounterLane lane;
    std::unique_ptr<CounterSession> counter;
};

// One tender and what it must leave in each place: the header, the payment row, the float row, the
// printer and the change notice. The float figures are the totals after the sale, not differences,
// so an untouched till is 150.
struct TenderCase {
    const char* name;
    QString code;
    double due;
    TenderResult screen;
    QString saleType;
    double headerTendered, headerChange, headerCashIn, headerCashOut;
    double paidCash, paidEftpos, paidCc1, paidCredNote;
    double floatTotSales, floatTotInTill, floatTendered, floatChange;
    bool drawerJob;   // with no receipt printed
    double changeShown;
};

// Builds the answer of an accepted tender. A tender that is not accepted is scripted the other way
// round, by pushing no result at all, after which ActivatePayForm returns 0.
TenderResult screen(double paid, double edit1, double cashPaid = 0, double cashOut = 0)
{
    return {true, true, paid, edit1, cashPaid, cashOut};
}

// The float starts at 150 in the till.
const TenderCase kCases[] = {
    {"Cash", TenderCode::Cash, 12.34, screen(20, 20), SaleType::Cash, 20, 7.70, 20, 0, 20, 0, 0, 0,
     20, 162.30, 20, 7.70, true, 7.70},
    {"CashExact", TenderCode::Cash, 10, screen(10, 10), SaleType::Cash, 10, 0, 10, 0, 10, 0, 0, 0,
     10, 160, 10, 0, true, 0},
    {"Eftpos", TenderCode::Eftpos, 25, screen(25, 0), SaleType::Eftpos, 25, 0, 0, 0, 0, 25, 0, 0,
     25, 150, 0, 0, false, 0},
    {"EftposCashOut", TenderCode::Eftpos, 25, screen(25, 0, 0, 40), SaleType::Eftpos, 65, 0, 0, 40, 0, 65, 0, 0,
     65, 110, 0, 0, true, 40},
    {"CreditCard", TenderCode::CreditCard, 30, screen(30, 0), SaleType::CreditCard, 30, 0, 0, 0, 0, 30, 30, 0,
     30, 150, 0, 0, false, 0},
    {"CashEftpos", TenderCode::CashEftpos, 50, screen(50, 20, 20), SaleType::CashEftpos, 50, 0, 20, 0, 20, 30, 0, 0,
     50, 170, 20, 0, true, 0},
    {"CashRefund", TenderCode::Cash, -12.36, screen(12.40, 12.40), SaleType::Refund, -12.40, 0, -12.40, 0, -12.40, 0, 0,
     12.40, -12.40, 137.60, -12.40, 0, true, 0},
    {"EftposRefund", TenderCode::Eftpos, -20, screen(-20, 0), SaleType::Eftpos, -20, 0, 0, 0, 0, -20, 0, 20,
     0, 150, 0, 0, false, 0},
};

// Cash for 12.34 with 20 given: the change of 7.66 is rounded to 7.70 and the till holds 150 + 20
// - 7.70 = 162.30. EFTPOS for 25 with 40 cash out: 65 is tendered and the till drops to 110. A
// cash refund of 12.36 is rounded to 12.40; the screen reports it as positive, but the header and
// float take it as -12.40 and the payment row's credNote as 12.40.
class TenderCodes : public ::testing::TestWithParam<TenderCase> {};

} // namespace

// Runs each row of kCases through a whole sale, then sells a second docket on the same counter and
// flow to show that nothing of the first tender carries over.
TEST_P(TenderCodes, StoreFloatPaymentAndHeaderThenDrawerAndChange)
{
    const TenderCase& c = GetParam();
    Sale sale;
    sale.addLine(c.due);
    // Kept now because completing the sale moves dCurrSlipNo on to the next docket; the stored
    // header can afterwards be found only by this number.
    const double slip = sale.counter->dCurrSlipNo;
    // The tender screen answers from this queue, so the result must be pushed before
    // ActivatePayForm asks for it.
    sale.lane.fakes.tenders.tenderResults.push_back(c.screen);

    SaleCompletionFlow flow(*sale.counter);
    flow.ActivatePayForm(c.code);

    // An ASSERT, because the next line indexes the list: going on with no recorded tender would
    // read past its end.
    ASSERT_EQ(sale.lane.fakes.tenders.tenders.size(), 1u);
    EXPECT_EQ(sale.lane.fakes.tenders.tenders[0].bIsRefund, c.due < 0);
    const DocketHeader h = *sale.counter->records().header(slip);
    EXPECT_EQ(h.saleType, c.saleType);
    EXPECT_DOUBLE_EQ(h.tendered, c.headerTendered);
    EXPECT_DOUBLE_EQ(h.change, c.headerChange);
    EXPECT_DOUBLE_EQ(h.cashIn, c.headerCashIn);
    EXPECT_DOUBLE_EQ(h.cashOut, c.headerCashOut);
    EXPECT_EQ(h.cashier, "101");
    const auto rows = paymentRows(sale.lane.dataDir);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].receiptNo.trimmed(), docketNumberText(slip));
    EXPECT_DOUBLE_EQ(rows[0].cash, c.paidCash);
    EXPECT_DOUBLE_EQ(rows[0].eftpos, c.paidEftpos);
    EXPECT_DOUBLE_EQ(rows[0].cc1, c.paidCc1);
    EXPECT_DOUBLE_EQ(rows[0].credNote, c.paidCredNote);
    const TillFloat f = sale.till();
    // The float totals are sums on top of the opening 150, so they are compared within a tolerance
    // rather than for exact equality.
    EXPECT_NEAR(f.totSales, c.floatTotSales, 0.001);
    EXPECT_NEAR(f.totInTill, c.floatTotInTill, 0.001);
    EXPECT_NEAR(f.tendered, c.floatTendered, 0.001);
    EXPECT_NEAR(f.change, c.floatChange, 0.001);
    // The drawer job before the change dialog; none when nothing was cash.
    const auto& jobs = sale.printers.driver().jobs;
    EXPECT_EQ(jobs.size(), c.drawerJob ? 1u : 0u);
    if (c.drawerJob) {
        EXPECT_TRUE(jobs[0].empty);
    }
    // The change, or the cash-out given with a card, in a notice of its own.
    const QStringList& shown = sale.lane.fakes.prompts.shown;
    // Both kinds of notice are gathered so that the count also catches a wrong extra one. A card
    // sale with 40 cash out must give exactly "cash out: 40.00" and no change notice.
    const QStringList notices = shown.filter("change:") + shown.filter("cash out:");
    EXPECT_EQ(notices.size(), c.changeShown != 0 ? 1 : 0);
    if (c.changeShown != 0) {
        const QString kind = c.headerCashOut != 0 ? "cash out: " : "change: ";
        EXPECT_EQ(notices.value(0), kind + Money::text(c.changeShown));
    }
    // The next docket is open and no journal is left behind.
    EXPECT_EQ(sale.counter->dCurrSlipNo, slip + 1);
    EXPECT_FALSE(QFile::exists(SaleJournal(sale.lane.programDir).path()));

    // The next docket is a sale whatever the one before was: refund mode,
    // set by a negative total at its tender, ends with its docket (a card
    // purchase after a refund went to the terminal as a refund).
    EXPECT_FALSE(sale.counter->bRefund);
    // The second sale is a plain 10.00 by EFTPOS. After the two refund rows this is the part that
    // matters: the tender must arrive with bIsRefund false and a total of +10.
    sale.addLine(10);
    sale.lane.fakes.tenders.tenderResults.push_back(screen(10, 0));
    flow.ActivatePayForm(TenderCode::Eftpos);
    ASSERT_EQ(sale.lane.fakes.tenders.tenders.size(), 2u);
    EXPECT_FALSE(sale.lane.fakes.tenders.tenders[1].bIsRefund);
    EXPECT_DOUBLE_EQ(sale.lane.fakes.tenders.tenders[1].dTotal, 10);
    EXPECT_EQ(sale.counter->records().header(slip + 1)->saleType, SaleType::Eftpos);
    EXPECT_DOUBLE_EQ(sale.counter->records().header(slip + 1)->tendered, 10);
}

// The case's name becomes the last part of the test name, so names in kCases must be unique and
// hold only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Counter, TenderCodes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fake documents record the receipt themselves and send nothing to the printer driver. An
// empty job list therefore means that no separate drawer job was made.
TEST(SaleCompletion, ReceiptPrintedCountsAsTheDrawerAndComesBeforeTheChange)
{
    Sale sale(2);
    sale.addLine(12.34);
    sale.lane.fakes.tenders.tenderResults.push_back(screen(20, 20));
    SaleCompletionFlow flow(*sale.counter);
    flow.ActivatePayForm(TenderCode::Cash);
    EXPECT_EQ(sale.lane.fakes.documents.receipts.size(), 1u);
    EXPECT_TRUE(sale.printers.driver().jobs.empty());   // no second job for the drawer
    EXPECT_EQ(sale.lane.fakes.prompts.shown.filter("change:").size(), 1);
}

// No tender result is scripted, which the flow sees as a tender not accepted. The docket must keep
// its number, have no sale type and leave no payment row, so the cashier can tender it again.
TEST(SaleCompletion, ATenderNotAcceptedLeavesTheDocketOpen)
{
    Sale sale;
    sale.addLine(10);
    const double slip = sale.counter->dCurrSlipNo;
    SaleCompletionFlow flow(*sale.counter);
    EXPECT_EQ(flow.ActivatePayForm(TenderCode::Cash), 0);
    EXPECT_EQ(sale.counter->dCurrSlipNo, slip);
    EXPECT_TRUE(sale.counter->records().header(slip)->saleType.isEmpty());
    EXPECT_TRUE(paymentRows(sale.lane.dataDir).empty());
}

TEST(SaleCompletion, AFailedWriteIsRetriedWithoutASecondTenderOrDoubleCount)
{
    Sale sale;
    sale.addLine(12.34);
    const double slip = sale.counter->dCurrSlipNo;
    sale.lane.fakes.tenders.tenderResults.push_back(screen(20, 20));
    // The payment table cannot be opened while the sale is stored: the
    // sale's tables are looked at before the float is counted, so nothing
    // is written and the journal waits for the retry.  (A store cut short
    // after the float row is the kill tests' case.)
    const QString payments = sale.lane.dataDir + "/" + kPaymentTable;
    // Moving the table away makes the store fail without damaging any data, and renaming it back
    // later removes the cause. Both renames are asserted, since the test would prove nothing if
    // the table had stayed in place.
    ASSERT_TRUE(QFile::rename(payments, payments + ".away"));
    SaleCompletionFlow flow(*sale.counter);
    flow.ActivatePayForm(TenderCode::Cash);
    EXPECT_TRUE(sale.lane.dialogs.texts().contains(CompletionText::NotProcessed));
    // The sale that could not be stored is kept in the flow as well as in the journal. The retry
    // has to use this same flow object, which is why it is not a temporary here.
    ASSERT_TRUE(flow.pending().has_value());
    EXPECT_EQ(sale.counter->dCurrSlipNo, slip);
    EXPECT_TRUE(QFile::exists(SaleJournal(sale.lane.programDir).path()));
    EXPECT_NEAR(sale.till().totInTill, 150, 0.001);
    ASSERT_TRUE(QFile::rename(payments + ".away", payments));

    // "Try again": the tender key stores the same sale, no tender screen.
    flow.ActivatePayForm(TenderCode::Cash);
    // Still one tender screen after the second key press, and only one result was ever scripted:
    // the retry stored the pending sale and did not ask the customer to pay again.
    EXPECT_EQ(sale.lane.fakes.tenders.tenders.size(), 1u);
    EXPECT_FALSE(flow.pending().has_value());
    EXPECT_EQ(sale.counter->records().header(slip)->saleType, SaleType::Cash);
    EXPECT_EQ(paymentRows(sale.lane.dataDir).size(), 1u);
    // One sale's worth: 150 + 20 - 7.70. Had the failed attempt also been counted, the till would
    // stand at 174.60.
    EXPECT_NEAR(sale.till().totInTill, 162.30, 0.001);
    EXPECT_NEAR(sale.till().totSales, 20, 0.001);
    EXPECT_EQ(sale.counter->dCurrSlipNo, slip + 1);
    EXPECT_FALSE(QFile::exists(SaleJournal(sale.lane.programDir).path()));
}

TEST(SaleJournal, AJournalLeftBehindIsCompletedOnceAtTheNextStart)
{
    Sale sale;
    sale.addLine(12.34);
    const double slip = sale.counter->dCurrSlipNo;
    // Composed before the float row is edited below, because the sale carries the row's figures
    // for both before and after. Composing later would count the 12.30 net cash on top of itself.
    const StoredSale stored = sale.cashSale(12.34, 20);
    SaleJournal journal(sale.lane.programDir);
    // The journal is written before any table is touched, the same order a real sale needs: only
    // then can a stop between the table writes be made good from it.
    journal.write(stored);
    // Killed after the float and the payment row were written.
    editTillFloat(sale.counter->records(), stored.floatRecNo, [&](TillFloat& f) { stored.floatAfter.applyTo(f); });
    appendPaymentOnce(sale.counter->records(), stored.payment);

    // Two of the three writes are already done, so completing must recognise them and add only the
    // header. It returns the docket's number and clears the journal, so the second call finds
    // nothing and returns an empty optional.
    EXPECT_EQ(completeInterruptedSale(sale.counter->records(), journal), slip);
    EXPECT_FALSE(completeInterruptedSale(sale.counter->records(), journal).has_value());
    EXPECT_EQ(sale.counter->records().header(slip)->saleType, SaleType::Cash);
    EXPECT_EQ(paymentRows(sale.lane.dataDir).size(), 1u);
    EXPECT_NEAR(sale.till().totInTill, 162.30, 0.001);
}

// The card fields are set by hand after composing, since a cash sale would leave them empty. The
// same payment is then checked twice: as read from the journal, and as it ends up in the payment
// table.
TEST(SaleJournal, ThePaymentRowIsReadBackWholeWithItsCardNames)
{
    Sale sale;
    sale.addLine(30);
    StoredSale stored = sale.cashSale(30, 30);
    stored.payment.cc3 = 30;
    stored.payment.cc3Name = "Offline card";
    stored.payment.cc1Name = "Visa";
    SaleJournal journal(sale.lane.programDir);
    journal.write(stored);

    const std::optional<StoredSale> read = journal.read();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->payment.cc3Name, "Offline card");
    EXPECT_EQ(read->payment.cc1Name, "Visa");
    EXPECT_NEAR(read->payment.cc3, 30, 0.001);
    EXPECT_EQ(read->payment.receiptNo, stored.payment.receiptNo);
    EXPECT_EQ(read->payment.recDate, stored.payment.recDate);
    EXPECT_EQ(completeInterruptedSale(sale.counter->records(), journal), stored.slipNo);
    const std::vector<PaymentRow> rows = paymentRows(sale.lane.dataDir);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cc3Name, "Offline card");
}

// The sale was composed from a row with totSales 0, and the row then became 1. It now matches
// neither the figures before the sale nor those after it, so storeSale throws instead of writing.
// The total stays 1: the other change survives and the 10 is not added.
TEST(SaleJournal, AFloatRowChangedElsewhereIsNotOverwritten)
{
    Sale sale;
    sale.addLine(10);
    const StoredSale stored = sale.cashSale(10, 10);
    editTillFloat(sale.counter->records(), stored.floatRecNo, [](TillFloat& f) { f.totSales += 1; });
    EXPECT_THROW(storeSale(sale.counter->records(), stored), data::DataError);
    EXPECT_NEAR(sale.till().totSales, 1, 0.001);
}

namespace {

// A cash sale of 12.34 journalled and the lane stopped before storing it;
// the docket's number.
double leaveSaleInJournal(Sale& sale)
{
    // After this call sale.counter is null, so addLine, till and cashSale must not be used on the
    // Sale. That is why the docket number is returned.
    sale.addLine(12.34);
    const double slip = sale.counter->dCurrSlipNo;
    SaleJournal(sale.lane.programDir).write(sale.cashSale(12.34, 20));
    // Destroying the session stands for the stop: the journal is on disk, while the float, payment
    // and header are still as they were before the tender.
    sale.counter.reset();
    return slip;
}

} // namespace

TEST(SaleJournal, TheCounterCompletesAnInterruptedSaleWhenItStarts)
{
    Sale sale;
    const double slip = leaveSaleInJournal(sale);

    // The restarted counter logs on afresh, so the logon answer is set again before its
    // FormActivate. The new session is opened on the same lane and so finds the journal the first
    // one left.
    sale.lane.fakes.prompts.onLogon(typeCashier("101"));
    auto restarted = sale.lane.session();
    restarted->FormActivate();
    EXPECT_TRUE(sale.lane.dialogs.texts().contains(CounterText::saleCompleted(slip)));
    EXPECT_EQ(restarted->records().header(slip)->saleType, SaleType::Cash);
    EXPECT_EQ(paymentRows(sale.lane.dataDir).size(), 1u);
    EXPECT_FALSE(QFile::exists(SaleJournal(sale.lane.programDir).path()));
}

// Regression: a paid sale interrupted by a crash was stored only when
// someone next opened the counter; until then the day's tables lacked it.
// The program's start stores it, with no counter open.
TEST(SaleJournal, TheProgramsStartStoresAnInterruptedSaleBeforeAnyCounterOpens)
{
    Sale sale;
    const double slip = leaveSaleInJournal(sale);
    // Forgets what the dialogs showed so far, so that the exact comparison and the counts below
    // cover only what completeSaleLeftInJournal says.
    sale.lane.dialogs.clearRecord();

    EXPECT_TRUE(completeSaleLeftInJournal(*sale.lane.paths));
    EXPECT_EQ(sale.lane.dialogs.texts(), QStringList{CounterText::saleCompleted(slip)});
    // The records are opened directly on the data folder because no counter session exists any
    // more.
    EXPECT_EQ(SaleRecords(sale.lane.dataDir, 1).header(slip)->saleType, SaleType::Cash);
    EXPECT_EQ(paymentRows(sale.lane.dataDir).size(), 1u);
    EXPECT_FALSE(QFile::exists(SaleJournal(sale.lane.programDir).path()));
    // Nothing left: nothing is said.
    EXPECT_TRUE(completeSaleLeftInJournal(*sale.lane.paths));
    // The call returns true both when it stored a sale and when there was nothing to store. Only
    // the dialog count tells the two apart: it stays at 1.
    EXPECT_EQ(sale.lane.dialogs.texts().size(), 1);

    // A journal that cannot be stored is reported and kept for the counter.
    QFile damaged(SaleJournal(sale.lane.programDir).path());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // An opening brace alone is an unfinished journal that cannot be read back. The call must
    // return false, add one message and leave the file where it is, since it may be the only
    // record of a paid sale.
    damaged.write("{");
    damaged.close();
    EXPECT_FALSE(completeSaleLeftInJournal(*sale.lane.paths));
    EXPECT_EQ(sale.lane.dialogs.texts().size(), 2);
    EXPECT_TRUE(QFile::exists(SaleJournal(sale.lane.programDir).path()));
}

// A receipt that fails comes after the sale is stored, so it may not undo it: one message, then
// the change notice, the stored header and the next docket as usual. The drawer now needs a job of
// its own, because no receipt counted as one.
TEST(CounterPrinting, AReceiptThatFailsIsReportedAndTheSaleStillCompletes)
{
    Sale sale(2);
    sale.lane.fakes.documents.failReceipts = true;
    sale.addLine(12.34);
    const double slip = sale.counter->dCurrSlipNo;
    sale.lane.fakes.tenders.tenderResults.push_back(screen(20, 20));
    SaleCompletionFlow flow(*sale.counter);
    flow.ActivatePayForm(TenderCode::Cash);
    EXPECT_EQ(sale.lane.dialogs.texts().filter(PrintingText::ReceiptNotPrinted).size(), 1);
    ASSERT_EQ(sale.printers.driver().jobs.size(), 1u);   // the drawer, as no receipt printed
    EXPECT_TRUE(sale.printers.driver().jobs[0].empty);
    EXPECT_EQ(sale.lane.fakes.prompts.shown.filter("change:").size(), 1);
    EXPECT_EQ(sale.counter->records().header(slip)->saleType, SaleType::Cash);
    EXPECT_EQ(sale.counter->dCurrSlipNo, slip + 1);
}

// With these settings one sale gives two order dockets, both on printer index 1, the kitchen's.
// Each pass builds a new Sale, so counts start from nothing, and index 0 must be current again
// even when the dockets fail.
TEST(CounterPrinting, OrderDocketsGoToTheKitchenAndTheReceiptPrinterIsCurrentAgain)
{
    for (const bool fail : {false, true}) {
        Sale sale(1, {{"RECEIPTPRN", "Receipt"}, {"KITCHPRN", "Kitchen"}, {"PRINTALL", 1}, {"printno", 2}});
        sale.lane.fakes.documents.failOrderDockets = fail;
        sale.addLine(10);
        sale.lane.fakes.tenders.tenderResults.push_back(screen(10, 10));
        SaleCompletionFlow flow(*sale.counter);
        flow.ActivatePayForm(TenderCode::Cash);
        ASSERT_EQ(sale.lane.fakes.documents.orderDockets.size(), 2u) << fail;
        EXPECT_EQ(sale.lane.fakes.documents.orderDocketPrinters, (std::vector<int>{1, 1})) << fail;
        EXPECT_EQ(platform::Printers::instance().currentIndex(), 0) << fail;
        // The drawer's empty job goes to the receipt printer.
        ASSERT_EQ(sale.printers.driver().jobs.size(), 1u) << fail;
        EXPECT_EQ(sale.printers.driver().jobs[0].printer, "Receipt") << fail;
        // Each docket that fails is reported separately, hence two messages for two dockets. The
        // first failure does not stop the second docket or the sale.
        EXPECT_EQ(sale.lane.dialogs.texts().filter(PrintingText::OrderNotPrinted).size(), fail ? 2 : 0);
    }
}

TEST(CounterPrinting, PrintOrderRefusesAnUnacceptedItemAndAnEmptyDocket)
{
    Sale sale;
    CounterPrinting printing(*sale.counter);
    EXPECT_FALSE(printing.PrintOrder());
    sale.addLine(5);
    // Text in the code field means an item was typed but not accepted. Printing now would leave it
    // off the order, so PrintOrder refuses until the field is cleared, although the docket already
    // has one good line.
    sale.counter->entry().matCodeText = "ABC";
    EXPECT_FALSE(printing.PrintOrder());
    EXPECT_EQ(sale.lane.dialogs.texts(), (QStringList{PrintingText::NoItems, PrintingText::AcceptFirst}));
    EXPECT_TRUE(sale.lane.fakes.documents.orderDockets.empty());
    sale.counter->entry().matCodeText.clear();
    EXPECT_TRUE(printing.PrintOrder());
    ASSERT_EQ(sale.lane.fakes.documents.orderDockets.size(), 1u);
    EXPECT_EQ(sale.lane.fakes.documents.orderDockets[0].layout, OrderDocketRequest::Layout::Fixed);
}

// Company 2's stock line sits between the two of company 1 to show that rows are picked by
// company. The dockets follow the order of the rows: BAR, KITCHEN, then the one with an empty
// stock line.
TEST(CounterPrinting, OneDocketPerStockLineWhenTheLayoutAsksForIt)
{
    Sale sale(1, {{"usedispord", 1}});
    sale.lane.insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "BAR"}});
    sale.lane.insert("StkLine.dbf", {{"COYCODE", 2}, {"CNTRLCODE", "OTHER"}});
    sale.lane.insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "KITCHEN"}});
    QFile ini(sale.lane.dataDir + "/OrderLO.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[GROUP]\nOn=Yes\n");
    // Closing writes the text out to the file; PrintOrder reads it from disk and could otherwise
    // see an empty layout.
    ini.close();
    sale.addLine(5);
    EXPECT_TRUE(CounterPrinting(*sale.counter).PrintOrder());
    const auto& dockets = sale.lane.fakes.documents.orderDockets;
    // One per stock line of the company, then the main docket of the lines
    // that name no stock line, so an ordinary item still reaches the kitchen.
    ASSERT_EQ(dockets.size(), 3u);
    EXPECT_EQ(dockets[0].sStkLine, "BAR");
    EXPECT_EQ(dockets[1].sStkLine, "KITCHEN");
    EXPECT_EQ(dockets[1].layout, OrderDocketRequest::Layout::StockLine);
    EXPECT_EQ(dockets[2].sStkLine, "");
    EXPECT_EQ(dockets[2].layout, OrderDocketRequest::Layout::StockLine);
}

// An expense line of 20 is on the docket but nothing is due, so SaveSale asks for no payment
// method. It stores the docket with sale type Payout and a total of 0, adds no payment row and
// leaves the float totals as they were.
TEST(PayOut, OtherTendersStoresAPayoutDocketWithoutChargingItsAmount)
{
    Sale sale;
    sale.addLine(20, LineCode::Expense);
    const double slip = sale.counter->dCurrSlipNo;
    EXPECT_EQ(sale.counter->dueText(), "0.00");
    const TillFloat before = sale.till();
    SaleCompletionFlow flow(*sale.counter);
    EXPECT_TRUE(flow.SaveSale());
    EXPECT_TRUE(sale.lane.fakes.tenders.payMethods.empty());
    const DocketHeader h = *sale.counter->records().header(slip);
    EXPECT_EQ(h.saleType, SaleType::Payout);
    EXPECT_EQ(h.netAmt, 0);
    EXPECT_TRUE(FloatTotals::of(sale.till()).sameAs(FloatTotals::of(before)));
    EXPECT_TRUE(paymentRows(sale.lane.dataDir).empty());
    // No receipt (PROMPTRECP 1): the drawer opens for the money paid out.
    ASSERT_EQ(sale.printers.driver().jobs.size(), 1u);
    EXPECT_TRUE(sale.printers.driver().jobs[0].empty);
    EXPECT_EQ(sale.counter->dCurrSlipNo, slip + 1);
}

// A total of zero has to be written like any other. If zero were taken as "no total yet", the
// header would keep the 12.50 from the first line. The sum in cents of an empty docket is 0 too.
TEST(DocketTotal, LinesAddingUpToZeroStoreATotalOfZero)
{
    Sale sale;
    sale.addLine(12.50);
    const double slip = sale.counter->dCurrSlipNo;
    EXPECT_EQ(sale.counter->records().header(slip)->netAmt, 12.50);
    sale.addLine(-12.50);
    EXPECT_EQ(sale.counter->dueText(), "0.00");
    EXPECT_EQ(sale.counter->records().header(slip)->netAmt, 0);
    EXPECT_EQ(docketTotalCents({}), 0);
}

// Lines of 20 (expense) and 7.50 (goods): the payment screen must be asked for 7.50, not 27.50,
// since the expense is money going out and not something the customer owes.
TEST(DocketTotal, OtherTendersOnASaleWithAPayoutLineChargesOnlyTheSale)
{
    Sale sale;
    sale.addLine(20, LineCode::Expense);
    sale.addLine(7.50);
    sale.lane.fakes.tenders.payMethodResults.push_back({true});
    SaleCompletionFlow flow(*sale.counter);
    EXPECT_TRUE(flow.SaveSale());
    ASSERT_EQ(sale.lane.fakes.tenders.payMethods.size(), 1u);
    EXPECT_EQ(sale.lane.fakes.tenders.payMethods[0].dChkTotal, 7.50);
}

// An empty docket and a docket worth nothing look alike by their total, but only the second can be
// stored. Each block has its own Sale, destroyed before the next is built.
TEST(SaleCompletion, FreeSalesAndEmptyDockets)
{
    {
        Sale sale;
        SaleCompletionFlow flow(*sale.counter);
        EXPECT_FALSE(flow.SaveSale());
        EXPECT_EQ(sale.lane.dialogs.texts(), QStringList{CompletionText::NothingToTender});
    }
    {
        Sale sale;
        // Set before the zero-priced line so that SaveSale may store the docket as a free sale.
        // Such a sale still gets a payment row, with 0 cash, so that it can be found among the
        // day's payments.
        sale.counter->bAllowZero = true;
        sale.addLine(0);
        const double slip = sale.counter->dCurrSlipNo;
        SaleCompletionFlow flow(*sale.counter);
        EXPECT_TRUE(flow.SaveSale());
        EXPECT_EQ(sale.counter->records().header(slip)->saleType, SaleType::Free);
        ASSERT_EQ(paymentRows(sale.lane.dataDir).size(), 1u);
        EXPECT_EQ(paymentRows(sale.lane.dataDir)[0].cash, 0);
        EXPECT_TRUE(sale.printers.driver().jobs.empty());   // a free sale opens no drawer
        EXPECT_EQ(sale.counter->dCurrSlipNo, slip + 1);
    }
}

// Entering refund mode asks for another user when the cashier's level needs approval. A refusal
// changes nothing and is not logged, which is why only one approval is recorded at the end. On
// approval the charge already typed changes sign, from 5 to -5.
TEST(Refund, ModeNeedsApprovalAndFlipsTheEntryInProgress)
{
    Sale sale(1, {{"AUTHREQD", 1}});   // cashier 101 is level 3
    sale.lane.fakes.prompts.onSuspend([](pos::SuspendCheck&) { return false; });
    CounterRefunds refunds(*sale.counter);
    EXPECT_FALSE(refunds.RefundCredit());
    EXPECT_FALSE(sale.counter->bRefund);
    EXPECT_TRUE(sale.lane.dialogs.texts().contains(RefundText::NotAuthorised));

    sale.lane.fakes.prompts.onSuspend(typeUser("102", "mgr"));
    sale.counter->entry().dCharge = 5;
    EXPECT_TRUE(refunds.RefundCredit());
    EXPECT_TRUE(sale.counter->bRefund);
    EXPECT_EQ(sale.counter->entry().dCharge, -5);
    EXPECT_EQ(refunds.refundLabel(), "REFUND");
    EXPECT_EQ(refunds.refundKeyCaption(), "Cancel refund F9");
    EXPECT_EQ(sale.lane.purposes().filter(RefundText::Approving).size(), 1);
}

// The same key starts and cancels a pay-out while the docket is empty. Once a line has been posted
// it is refused, and the entry must stay out of payment mode.
TEST(PayOut, RefusedOnADocketWithLinesAndCancelledWhenPressedAgain)
{
    Sale sale;
    CounterRefunds refunds(*sale.counter);
    refunds.PayOut();
    EXPECT_TRUE(sale.counter->entry().bPayment);
    EXPECT_EQ(sale.counter->entry().matCodeText, LineCode::Expense);
    refunds.PayOut();
    EXPECT_FALSE(sale.counter->entry().bPayment);
    sale.addLine(5);
    refunds.PayOut();
    EXPECT_FALSE(sale.counter->entry().bPayment);
    EXPECT_TRUE(sale.lane.dialogs.texts().contains(RefundText::PayoutOnly));
}

// One discount and its outcome. For a refused case newTotal repeats total, so the same checks on
// the header and the due text serve both outcomes.
struct DiscountCase {
    const char* name;
    DiscountKind kind;
    double value;
    double total;
    QString refusal;      // empty: accepted
    QString lineText;
    double linePrice;
    double newTotal;
};

class DocketDiscounts : public ::testing::TestWithParam<DiscountCase> {};

const DiscountCase kDiscounts[] = {
    {"TenPercent", DiscountKind::Percent, 10, 50, {}, "Less 10.00% discount", -5, 45},
    {"FiveDollars", DiscountKind::Dollar, 5, 50, {}, "Less $5.00 discount", -5, 45},
    {"WholeDocket", DiscountKind::Dollar, 50, 50, {}, "Less $50.00 discount", -50, 0},
    {"Surcharge", DiscountKind::Surcharge, 2.5, 80, {}, "Surcharge of 2.50%", 2, 82},
    {"DollarsOverTotal", DiscountKind::Dollar, 60, 50, DiscountText::OverTotal, {}, 0, 50},
    {"PercentOverHundred", DiscountKind::Percent, 120, 50, DiscountText::OverHundred, {}, 0, 50},
    {"Negative", DiscountKind::Percent, -10, 50, DiscountText::Negative, {}, 0, 50},
};

// The percentage is taken of the docket's total: 10 % of 50 gives a line of -5 and a total of 45,
// and a surcharge of 2.5 % on 80 gives +2 and 82. A discount of exactly the whole docket is still
// accepted; one above it is not.
TEST_P(DocketDiscounts, AddTheLineAndRewriteTheHeaderOrRefuse)
{
    const DiscountCase& c = GetParam();
    Sale sale;
    sale.addLine(c.total);
    const double slip = sale.counter->dCurrSlipNo;
    const bool ok = DocketDiscount(*sale.counter).IncludeVoucherDiscount(c.kind, c.value);
    EXPECT_EQ(ok, c.refusal.isEmpty());
    const auto lines = sale.counter->records().lines(slip);
    EXPECT_NEAR(sale.counter->records().header(slip)->netAmt, c.newTotal, 0.001);
    EXPECT_EQ(sale.counter->dueText(), Money::text(c.newTotal));
    if (!ok) {
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_TRUE(sale.lane.dialogs.texts().contains(c.refusal));
        return;
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].matCode, LineCode::Voucher);
    EXPECT_EQ(lines[1].saleDesc, c.lineText);
    EXPECT_NEAR(lines[1].netPrice, c.linePrice, 0.001);
    EXPECT_EQ(lines[1].gstAmt > 0, c.linePrice > 0);
    EXPECT_EQ(lines[1].linkCode, OrderCode::Never);
    // A surcharge goes on without an approval being logged; a percentage or dollar discount must
    // log one.
    EXPECT_EQ(sale.lane.purposes().contains(DiscountText::Approved), c.kind != DiscountKind::Surcharge);
}

INSTANTIATE_TEST_SUITE_P(Counter, DocketDiscounts, ::testing::ValuesIn(kDiscounts),
                         [](const auto& info) { return std::string(info.param.name); });

// Regression: the docket discount set the header's GST to the GST content of
// the new total and the voucher line's to that of the discount, so a docket
// of GST-free items or a tax-exempt one gained GST (10 % off 8.00 exempt
// gave 0.94), and storing the sale worked GST out again from the total.
TEST(DocketDiscount, TakesItsShareOfTheLinesGstAndAGstFreeDocketKeepsNone)
{
    // The GST contained in an amount that already includes 15 %, which is 15/115 of it: 9.00 holds
    // about 1.17.
    const auto gst = [](double amount) { return amount * 15 / 115; };
    const struct {
        const char* name;
        // Four PLAIN come to 10.00 and two NOGST to 6.00. In the mixed case 1.60 off 16.00 is a
        // tenth, so the voucher line takes back a tenth of the GST in the 10.00 (about 0.13) and
        // the header keeps the other nine tenths.
        std::vector<std::pair<const char*, const char*>> sold;   // code, quantity
        bool taxExempt;
        DiscountKind kind;
        double value;
        double total, lineGst, headerGst;
    } cases[] = {
        {"GstItems", {{"PLAIN", "4"}}, false, DiscountKind::Percent, 10, 9.00, -gst(1.00), gst(9.00)},
        {"GstFreeItems", {{"NOGST", "2"}}, false, DiscountKind::Percent, 10, 5.40, 0, 0},
        {"Mixed", {{"PLAIN", "4"}, {"NOGST", "2"}}, false, DiscountKind::Dollar, 1.60, 14.40, -gst(10) * 0.1,
         gst(10) * 0.9},
        {"TaxExempt", {{"PLAIN", "4"}}, true, DiscountKind::Percent, 10, 7.83, 0, 0},
        {"SurchargeOnGstFree", {{"NOGST", "2"}}, false, DiscountKind::Surcharge, 2.5, 6.15, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop;
        shop.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 9.0}});
        auto counter = shop.openCounter();
        // Set before anything is sold, because the exemption works on the lines as they are
        // posted: the 10.00 of goods becomes 8.70, and 10 % off that gives the expected 7.83.
        counter->bTaxExempt = c.taxExempt;
        for (const auto& [code, qty] : c.sold) {
            SaleEntry& e = counter->entry();
            e.MatCodeEditChange(code);
            e.setNoUnitsText(qty);
            ASSERT_TRUE(e.UpDateEntry());
        }
        const double slip = counter->dCurrSlipNo;
        ASSERT_TRUE(DocketDiscount(*counter).IncludeVoucherDiscount(c.kind, c.value));
        const auto lines = counter->records().lines(slip);
        ASSERT_EQ(lines.back().matCode, LineCode::Voucher);
        EXPECT_NEAR(lines.back().gstAmt, c.lineGst, 1e-6);
        DocketHeader h = *counter->records().header(slip);
        EXPECT_NEAR(h.netAmt, c.total, 0.005);
        EXPECT_NEAR(h.gstAmt, c.headerGst, 1e-6);
        double sum = 0;
        for (const DocketLine& l : lines)
            sum += l.gstAmt;
        // Checked against the lines as stored, and much more tightly than a cent, so that a header
        // worked out separately from its lines shows up even when both would print the same.
        EXPECT_NEAR(h.gstAmt, sum, 1e-9) << "the docket's GST is that of its lines";

        // Refreshing the due amount and storing the sale keep it.
        counter->RefreshDueAmount();
        // Twenty in cash covers the largest total among the cases, 14.40, so one scripted tender
        // serves them all.
        shop.fakes.tenders.tenderResults.push_back(screen(20, 20));
        shop.fakes.prompts.answerConfirm(false);
        SaleCompletionFlow(*counter).ActivatePayForm(TenderCode::Cash);
        h = *counter->records().header(slip);
        EXPECT_EQ(h.saleType, SaleType::Cash);
        EXPECT_NEAR(h.gstAmt, c.headerGst, 1e-6);
    }
}

// Regression: when the voucher line could not be appended the header kept
// the new total, which no longer matched its lines, and nothing was said.
TEST(DocketDiscount, ALineThatCannotBeWrittenTakesTheHeaderBack)
{
    Sale sale;
    // Twenty lines of 2.50 make the 50.00 docket and also give the lines' table some size. That
    // size becomes the limit below, which holds for each file separately, so smaller tables can
    // still be written while this one cannot take another row.
    for (int i = 0; i < 20; ++i)
        sale.addLine(2.50);
    const double slip = sale.counter->dCurrSlipNo;
    const DocketHeader before = *sale.counter->records().header(slip);
    ASSERT_NEAR(before.netAmt, 50, 0.001);
    const QString lines = sale.lane.dataDir + "/SalesDet.dbf";
    ASSERT_TRUE(QFile::exists(lines));

    // The disk is full for the lines' table: the lane may rewrite rows in
    // place but no table can grow past the lines' table's size.  In a
    // process of its own, so the limit ends with it.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default a write past the limit ends the process with this signal. Ignored, the write
        // fails with an error instead, and that error is what the discount has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(QFileInfo(lines).size()), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child is a copy of the test, so an EXPECT failing in it would not reach the parent.
        // Failed checks are counted here and passed back as the exit status.
        int failures = 0;
        sale.lane.dialogs.clearRecord();
        if (DocketDiscount(*sale.counter).IncludeVoucherDiscount(DiscountKind::Percent, 10))
            ++failures;
        const QStringList said = sale.lane.dialogs.texts();
        if (said.size() != 1 || !said[0].startsWith(DiscountText::NotAdded)) {
            std::fprintf(stderr, "said: %s\n", qPrintable(said.join(" | ")));
            ++failures;
        }
        if (sale.counter->dueText() != "50.00")
            ++failures;
        // Ends the child at once, without running Sale's destructor or exit handlers. The data
        // folder belongs to the parent, which still has to read it.
        _exit(failures);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit status means something only if the child ended by itself; one killed by a signal
    // must fail here rather than be read as a number.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks that failed in the lane";
    // Read by the parent from the shared files after the child has gone, so this is what is really
    // on disk: the old total and GST, twenty lines, and no approval logged for a discount that was
    // not given.
    const DocketHeader after = *sale.counter->records().header(slip);
    EXPECT_DOUBLE_EQ(after.netAmt, before.netAmt);
    EXPECT_DOUBLE_EQ(after.gstAmt, before.gstAmt);
    EXPECT_EQ(after.saleType, before.saleType);
    EXPECT_EQ(sale.counter->records().lines(slip).size(), 20u);
    EXPECT_FALSE(sale.lane.purposes().contains(DiscountText::Approved));
}

// Regression: the discount worked on the total due, cash out included (5.00
// off 10.00 of goods beside 40.00 of cash out), and a dollar discount above
// the goods was taken.
TEST(DocketDiscount, WorksOnTheGoodsAlone)
{
    // With 10.00 of goods and 40.00 of cash out, 10 % must take 1.00 and leave 49.00; worked on
    // the whole 50.00 it would take 5.00. Thirty dollars is refused although it is below the 50.00
    // due, because it is above the goods.
    const struct {
        const char* name;
        bool payOut;   // a pay-out docket, else 10.00 of goods and 40.00 of cash out
        DiscountKind kind;
        double value;
        QString refusal;
        double line;
        double total;
    } cases[] = {
        {"TenPercent", false, DiscountKind::Percent, 10, {}, -1, 49},
        {"AllTheGoods", false, DiscountKind::Dollar, 10, {}, -10, 40},
        {"DollarsAboveTheGoods", false, DiscountKind::Dollar, 30, DiscountText::OverGoods, 0, 50},
        {"PayOut", true, DiscountKind::Percent, 10, DiscountText::NoGoods, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sale sale;
        SaleEntry& e = sale.counter->entry();
        if (c.payOut) {
            // PayOut sets up the entry that e refers to, and the reason is queued now because
            // accepting the entry asks for it. The result is a docket with a line on it but no
            // goods to discount.
            CounterRefunds(*sale.counter).PayOut();
            sale.lane.fakes.prompts.payOutReasons.push_back("Milk");
            e.dCharge = 20;
        } else {
            sale.addLine(10);
            e.bCashOut = true;
            e.dCharge = 40;
        }
        ASSERT_TRUE(e.UpDateEntry());
        const double slip = sale.counter->dCurrSlipNo;
        // A pay-out docket has one line at this point and the others two, so the checks compare
        // with this count instead of a fixed number.
        const size_t before = sale.counter->records().lines(slip).size();
        sale.lane.dialogs.clearRecord();
        EXPECT_EQ(DocketDiscount(*sale.counter).IncludeVoucherDiscount(c.kind, c.value), c.refusal.isEmpty());
        const auto lines = sale.counter->records().lines(slip);
        if (c.refusal.isEmpty()) {
            ASSERT_EQ(lines.size(), before + 1);
            EXPECT_DOUBLE_EQ(lines.back().netPrice, c.line);
        } else {
            EXPECT_EQ(lines.size(), before);
            EXPECT_EQ(sale.lane.dialogs.texts(), QStringList{c.refusal});
        }
        EXPECT_NEAR(sale.counter->records().header(slip)->netAmt, c.total, 1e-9);
        EXPECT_EQ(sale.counter->dueText(), Money::text(c.total));
    }
}

// While a stored docket is shown for review, neither a discount nor the tax-exempt switch may
// alter it. Clearing the flag and trying again shows that the flag alone caused the refusal.
TEST(DocketDiscount, AStoredDocketUnderReviewIsLeftAlone)
{
    Sale sale;
    sale.addLine(40);
    sale.counter->bReviewing = true;
    DocketDiscount discount(*sale.counter);
    EXPECT_FALSE(discount.IncludeVoucherDiscount(DiscountKind::Percent, 10));
    EXPECT_FALSE(discount.toggleTaxExempt());
    EXPECT_FALSE(sale.counter->bTaxExempt);
    EXPECT_EQ(sale.counter->records().lines(sale.counter->dCurrSlipNo).size(), 1u);
    sale.counter->bReviewing = false;
    EXPECT_TRUE(discount.toggleTaxExempt());
    EXPECT_TRUE(sale.counter->bTaxExempt);
}

// The surcharge goes on as a line before the tender screen opens, so the screen shows 80 + 2.5 % =
// 82. With no result scripted the tender is not accepted, and the line, the header's total and the
// due amount must all go back, or a later cash tender would pay the surcharge.
TEST(DocketDiscount, ACreditCardTenderNotAcceptedTakesTheSurchargeOffAgain)
{
    Sale sale(1, {{"SURCHARGE", 1}, {"SURAMOUNT", 2.5}});
    sale.addLine(80);
    const double slip = sale.counter->dCurrSlipNo;
    SaleCompletionFlow flow(*sale.counter);
    EXPECT_EQ(flow.ActivatePayForm(TenderCode::CreditCard), 0);
    ASSERT_EQ(sale.lane.fakes.tenders.tenders.size(), 1u);
    EXPECT_EQ(sale.lane.fakes.tenders.tenders[0].dTotal, 82);
    EXPECT_EQ(sale.counter->records().lines(slip).size(), 1u);
    EXPECT_EQ(sale.counter->records().header(slip)->netAmt, 80);
    EXPECT_EQ(sale.counter->dueText(), "80.00");
}

namespace {

// The lane's float rows, by row number.
std::map<uint32_t, TillFloat> floatRows(const QString& dataDir)
{
    // Opens the table itself instead of going through a session, so the result is what any lane
    // would find on disk. Keying by row number lets a test say which lane's row it is looking at.
    std::map<uint32_t, TillFloat> rows;
    data::Table t;
    t.open(dataDir, kFloatTable);
    for (t.first(); !t.eof(); t.next())
        rows[t.recNo()] = readTillFloat(t);
    return rows;
}

// Sells one line of amount for cash, exactly tendered.
void sellForCash(CounterSession& counter, CounterFakes& fakes, double amount)
{
    // Takes a session and its fakes rather than a Sale, so that it also works for a second lane
    // that has no Sale around it. The session must be logged on with a docket open.
    DocketLine line;
    line.coyCode = 1;
    line.slipNo = int(counter.dCurrSlipNo);
    line.slipCoy = docketKey(counter.dCurrSlipNo, 1);
    line.matCode = "ITEM";
    line.netPrice = amount;
    line.gstAmt = counter.CalcGST(amount);
    line.noItems = 1;
    counter.records().appendLine(line);
    counter.RefreshDueAmount();
    fakes.tenders.tenderResults.push_back(screen(amount, amount));
    SaleCompletionFlow(counter).ActivatePayForm(TenderCode::Cash);
}

} // namespace

// Regression: "Log on to POS" took the company's last float row of the day
// whichever lane had opened it and wrote its own cashier and float over it;
// both lanes then added into one row, and the lane that exited first
// deleted it (no sales yet) or zeroed its float.  Two lane processes on one
// data folder: lane A logs on and sells, lane B logs on through "Log on to
// POS" (its start-up logon cancelled), sells or not, and exits; A sells
// again.
TEST(TillFloat, TwoLanesKeepARowEachWhenOneLogsOnLaterAndExits)
{
    // The two passes cover both ways a lane can close its float: with sales the row stays with its
    // float set to 0, without sales the row is deleted. Lane A's row must survive either.
    for (const bool bSells : {true, false}) {
        SCOPED_TRACE(bSells ? "lane B sells" : "lane B sells nothing");
        Sale a(1);
        // Lane A sells before the fork, so a float row with sales in it already exists for the day
        // when lane B logs on.
        sellForCash(*a.counter, a.lane.fakes, 10);
        const uint32_t rowA = a.counter->floatRecNo();

        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // If lane B hangs, the alarm kills it after 20 seconds. The parent's waitpid then
            // returns and the WIFEXITED check reports the failure, instead of the whole run
            // standing still.
            alarm(20);
            const QString programB = a.lane.root.path() + "/programB";
            QDir().mkpath(programB);
            platform::Paths pathsB(programB, a.lane.dataDir);
            // Lane B gets a program folder of its own but shares the data folder, as two tills of
            // one shop do. The global paths are replaced in the child process only; lane A keeps
            // its own.
            platform::setPaths(&pathsB);
            CounterFakes fakesB;
            // Refusing the start-up logon leaves lane B logged off, so that it gets its float
            // through SuspendFC, the path under test, with user 102.
            fakesB.prompts.onLogon([](pos::CashierLogon&, QString&) { return false; });
            fakesB.prompts.onSuspend(typeUser("102", "mgr"));
            CounterSession b(pathsB, 1, false, fakesB.seams());
            b.FormActivate();
            EXPECT_FALSE(b.bLoggedOn);
            b.SuspendFC();   // "Log on to POS"
            EXPECT_TRUE(b.bLoggedOn);
            EXPECT_NE(b.floatRecNo(), rowA) << "lane B has a row of its own";
            if (bSells)
                sellForCash(b, fakesB, 20);
            EXPECT_TRUE(b.Button5Click());
            b.FormClose();
            // Expectations that fail in the child are known only there; HasFailure turns them into
            // the exit status that the parent checks.
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "lane B did not finish";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "checks that failed in lane B";

        // Selling again after lane B has exited shows that lane A's row is still usable: 10 + 5 =
        // 15 in sales and 150 + 15 = 165 in the till, with none of lane B's 20.
        sellForCash(*a.counter, a.lane.fakes, 5);
        EXPECT_EQ(a.counter->floatRecNo(), rowA);
        const std::map<uint32_t, TillFloat> rows = floatRows(a.lane.dataDir);
        ASSERT_EQ(rows.count(rowA), 1u) << "lane A's row is still there";
        const TillFloat& mine = rows.at(rowA);
        EXPECT_EQ(mine.cashier, "101");
        EXPECT_DOUBLE_EQ(mine.cashFloat, 150);
        EXPECT_NEAR(mine.totSales, 15, 1e-9) << "lane A's sales only";
        EXPECT_NEAR(mine.totInTill, 165, 1e-9);
        EXPECT_EQ(mine.lane, a.counter->floatLane());
        ASSERT_EQ(rows.size(), bSells ? 2u : 1u) << "lane B's row is deleted when it sold nothing";
        if (bSells) {
            // Of the two rows, takes the one that is not lane A's: the first unless that is rowA,
            // else the second. The size asserted just above makes sure there is a second.
            const TillFloat& theirs = std::next(rows.begin(), rows.begin()->first == rowA ? 1 : 0)->second;
            EXPECT_EQ(theirs.cashier, "102");
            EXPECT_NEAR(theirs.totSales, 20, 1e-9) << "lane B's sales only";
            EXPECT_DOUBLE_EQ(theirs.cashFloat, 0) << "closed with sales";
            EXPECT_NE(theirs.lane, mine.lane);
        }
    }
}

// TenderKey checks the docket before it opens the tender screen: a total of zero and a docket
// under review are each turned away with a message of their own, and no tender may have been asked
// for by then.
TEST(TenderKeys, AZeroTotalOrAReviewedDocketIsNotTendered)
{
    Sale sale;
    SaleCompletionFlow flow(*sale.counter);
    flow.TenderKey(TenderCode::Cash);
    EXPECT_EQ(sale.lane.dialogs.texts(), QStringList{CompletionText::CannotTender});

    sale.addLine(30);
    const double slip = sale.counter->dCurrSlipNo;
    sale.counter->bReviewing = true;
    sale.lane.dialogs.clearRecord();
    flow.TenderKey(TenderCode::Cash);
    EXPECT_EQ(sale.lane.dialogs.texts(), QStringList{CompletionText::ClearReview});
    EXPECT_EQ(sale.lane.dialogs.beeps(), 2);
    EXPECT_TRUE(sale.lane.fakes.tenders.tenders.empty());

    // A reviewed docket left part-paid is tendered for what is shown.
    editDocketHeader(sale.counter->records(), slip, [](DocketHeader& h) { h.tendered = 10; });
    sale.lane.fakes.tenders.tenderResults.push_back(screen(30, 0));
    flow.TenderKey(TenderCode::Eftpos);
    ASSERT_EQ(sale.lane.fakes.tenders.tenders.size(), 1u);
    EXPECT_EQ(sale.lane.fakes.tenders.tenders[0].sPayType, TenderCode::Eftpos);
}

// The drawer key uses the default printer, "Office A4", even though a receipt printer is set. A
// refused approval must produce no job at all, and an approved one is logged with its purpose.
TEST(OpenDrawerKey, NeedsAManagerForALevelThreeCashierThenLogsAndOpensOnTheDefaultPrinter)
{
    Sale sale(1, {{"AUTHREQD", 1}, {"RECEIPTPRN", "Receipt"}});
    SaleCompletionFlow flow(*sale.counter);
    sale.lane.fakes.prompts.onSuspend([](pos::SuspendCheck&) { return false; });
    EXPECT_FALSE(flow.OpenDrawerKey());
    EXPECT_TRUE(sale.printers.driver().jobs.empty());
    sale.lane.fakes.prompts.onSuspend(typeUser("102", "mgr"));
    EXPECT_TRUE(flow.OpenDrawerKey());
    ASSERT_EQ(sale.printers.driver().jobs.size(), 1u);
    EXPECT_TRUE(sale.printers.driver().jobs[0].empty);
    EXPECT_EQ(sale.printers.driver().jobs[0].printer, "Office A4");
    EXPECT_TRUE(sale.lane.purposes().contains(CompletionText::OpeningDrawer));
}

TEST(OpenDrawerKey, TheNextSalesDrawerJobGoesToTheReceiptPrinterAgain)
{
    Sale sale(1, {{"RECEIPTPRN", "Receipt"}});
    SaleCompletionFlow flow(*sale.counter);
    // At level 1 the drawer key asks for no approval, so no manager needs to be scripted here.
    sale.counter->iAccesslevel = 1;
    EXPECT_TRUE(flow.OpenDrawerKey());
    sale.addLine(5);
    sale.lane.fakes.tenders.tenderResults.push_back(screen(5, 5));
    flow.ActivatePayForm(TenderCode::Cash);
    const auto& jobs = sale.printers.driver().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    // The order of the jobs matters: the drawer key's goes to the default printer, and the sale
    // after it must select the receipt printer again rather than stay on the one used last.
    EXPECT_EQ(jobs[0].printer, "Office A4");
    EXPECT_EQ(jobs[1].printer, "Receipt");
}

TEST(SaleCompletion, ThePoleDisplayShowsTheChangeThenWelcome)
{
    Sale sale;
    sale.counter->bLineDispOk = true;
    sale.addLine(12.34);
    // Drops what logging on and adding the line put on the display, so the positions found below
    // belong to this tender.
    sale.lane.fakes.display.calls.clear();
    sale.lane.fakes.tenders.tenderResults.push_back(screen(20, 20));
    SaleCompletionFlow flow(*sale.counter);
    flow.ActivatePayForm(TenderCode::Cash);
    const QStringList& calls = sale.lane.fakes.display.calls;
    const qsizetype change = calls.indexOf("text 1,0 Change: $7.70");
    const qsizetype welcome = calls.indexOf("text 1,0 Welcome");
    // indexOf gives -1 when the text is missing. Asking for at least 1 also makes sure there is a
    // call before it, which must be the amount given in cash.
    EXPECT_GE(change, 1);
    EXPECT_EQ(calls.value(change - 1), "text 0,0 Cash: $20.00");
    EXPECT_GT(welcome, change);
    EXPECT_EQ(calls.value(welcome - 1), "text 0,0 Corner Shop");
}

TEST(SaleCompletion, FijiChangeIsRoundedToFiveCents)
{
    SaleContext c;
    c.coyCode = 1;
    c.slipNo = 7;
    c.due = 12.34;
    c.country = CashCountry::Fiji;
    TillFloat till;
    till.recNo = 1;
    till.totInTill = 100;
    DocketHeader header;
    header.netAmt = 12.34;
    const StoredSale s = composeTenderedSale(c, {TenderCode::Cash, 0, 20, 0}, till, header, QDate(2026, 1, 2), QTime(9, 0));
    EXPECT_DOUBLE_EQ(s.change, 7.65);
    EXPECT_NEAR(s.floatAfter.totInTill, 112.35, 0.001);
    EXPECT_NEAR(s.floatAfter.change, 7.65, 0.001);
}

// Goes through the entry as a cashier would, unlike the test that writes the expense line
// directly. The reason given at the prompt becomes the line's description, and the docket is again
// stored without a payment screen.
TEST(PayOut, PostingAPayoutAsksItsReasonThenOtherTendersStoresIt)
{
    Sale sale;
    const double slip = sale.counter->dCurrSlipNo;
    CounterRefunds(*sale.counter).PayOut();
    SaleEntry& e = sale.counter->entry();
    e.dCharge = 20;
    sale.lane.fakes.prompts.payOutReasons.push_back("Milk");
    ASSERT_TRUE(e.UpDateEntry());   // "Accept item F4"
    EXPECT_TRUE(sale.lane.fakes.prompts.shown.contains("payout reason"));
    const auto lines = sale.counter->records().lines(slip);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].saleDesc, "Milk");
    EXPECT_EQ(sale.counter->dueText(), "0.00");
    EXPECT_TRUE(SaleCompletionFlow(*sale.counter).SaveSale());
    EXPECT_EQ(sale.counter->records().header(slip)->saleType, SaleType::Payout);
    EXPECT_TRUE(sale.lane.fakes.tenders.payMethods.empty());
}

// An earlier payment row for the same docket stops a second one when it is dated today or
// yesterday, which covers a sale interrupted around midnight. A row five days old is not found, so
// a new one is added.
TEST(SaleCompletion, APaymentRowIsLookedForAmongTheRowsOfItsDayAndTheDayBefore)
{
    Sale sale;
    SaleRecords& records = sale.counter->records();
    const QDate today = sale.lane.clock.today();
    struct Case {
        int daysBack;   // when the docket's earlier row was paid
        bool appended;
    };
    double slip = 900;
    for (const Case c : {Case{0, false}, Case{1, false}, Case{5, true}}) {
        SCOPED_TRACE(c.daysBack);
        // Each case uses a docket number of its own, so a row left by the case before cannot be
        // mistaken for this one's. The 1000 added for the other docket keeps its numbers clear of
        // these.
        slip += 1;
        records.appendPayment(PaymentRow::forDocket(1, slip, today.addDays(-c.daysBack)));
        // A later row of another docket paid today stands between.
        records.appendPayment(PaymentRow::forDocket(1, slip + 1000, today));
        EXPECT_EQ(appendPaymentOnce(records, PaymentRow::forDocket(1, slip, today)), c.appended);
    }
}

// Regression: a "CASH OUT" line tendered on EFTPOS without the cash-out
// typed again lost its cash-out: the header's CASHOUT was overwritten with
// the tender screen's 0 and the float row never paid it out.
TEST(SaleCompletion, ACashOutLinePaidByCardIsPaidOutOfTheTill)
{
    Sale sale;
    sale.addLine(2.50);
    const double slip = sale.counter->dCurrSlipNo;
    ItemLookup lookup(sale.lane.dataDir, 1);
    // Posted through LinePosting, because addLine would only make an ordinary item line; the
    // cash-out has to reach the header the way a real entry does.
    LinePosting posting(sale.counter->records(), lookup);
    PostingRequest line;
    line.special = SpecialLine::CashOut;
    line.slipNo = slip;
    line.charge = 20;
    line.today = sale.lane.clock.today();
    ASSERT_TRUE(posting.PostEntries(line).ok);
    sale.counter->RefreshDueAmount();
    // The screen reports 22.50 paid and no cash out, since the 20 is already a line of the docket.
    // The sale must keep those 20 all the same: the header, payment row and float all show them,
    // and the till falls from 150 to 130.
    sale.lane.fakes.tenders.tenderResults.push_back(screen(22.50, 0));
    SaleCompletionFlow(*sale.counter).ActivatePayForm(TenderCode::Eftpos);
    const DocketHeader h = *sale.counter->records().header(slip);
    EXPECT_DOUBLE_EQ(h.tendered, 22.50);
    EXPECT_DOUBLE_EQ(h.cashOut, 20);
    const auto rows = paymentRows(sale.lane.dataDir);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].eftpos, 22.50);
    EXPECT_DOUBLE_EQ(rows[0].cashOut, 20);
    const TillFloat f = sale.till();
    EXPECT_NEAR(f.cashOut, 20, 0.001);
    EXPECT_NEAR(f.totInTill, 130, 0.001);
}

// A sale paid after midnight by a cashier logged on the day before belongs
// to the day it is paid: its float row, payment row, header and lines.
TEST(SaleCompletion, ALogonPastMidnightPaysIntoAFloatRowOfTheNewDay)
{
    Sale sale;
    const uint32_t yesterdaysRow = sale.counter->floatRecNo();
    const QDate yesterday = sale.lane.clock.today();
    sale.addLine(10);
    const double slip = sale.counter->dCurrSlipNo;
    // The clock moves on only after logon and line, so the float row and the docket belong to the
    // old day while the payment is made at half past midnight.
    sale.lane.clock.setNow(QDateTime(yesterday.addDays(1), QTime(0, 30)));
    sale.lane.fakes.tenders.tenderResults.push_back(screen(10, 10));
    SaleCompletionFlow(*sale.counter).ActivatePayForm(TenderCode::Cash);
    const QDate today = yesterday.addDays(1);
    // The counter must now point to another row. The old one keeps its date and shows nothing
    // tendered, while the new one takes over the cashier and the cash float and receives the 10.
    ASSERT_NE(sale.counter->floatRecNo(), yesterdaysRow);
    const TillFloat before = *tillFloatAt(sale.counter->records(), yesterdaysRow);
    EXPECT_EQ(before.floatDate, yesterday);
    EXPECT_DOUBLE_EQ(before.tendered, 0);
    const TillFloat now = sale.till();
    EXPECT_EQ(now.floatDate, today);
    EXPECT_EQ(now.cashier, "101");
    EXPECT_DOUBLE_EQ(now.cashFloat, before.cashFloat);
    EXPECT_DOUBLE_EQ(now.tendered, 10);
    EXPECT_EQ(sale.counter->records().header(slip)->slipDate, today);
    for (const DocketLine& l : sale.counter->records().lines(slip))
        EXPECT_EQ(l.saleDate, today);
    EXPECT_EQ(paymentRows(sale.lane.dataDir).at(0).recDate, today);
    // The next sale of the logon goes into the same row of the new day.
    const uint32_t todaysRow = sale.counter->floatRecNo();
    sale.addLine(5);
    sale.lane.fakes.tenders.tenderResults.push_back(screen(5, 5));
    SaleCompletionFlow(*sale.counter).ActivatePayForm(TenderCode::Cash);
    EXPECT_EQ(sale.counter->floatRecNo(), todaysRow);
    // 10 + 5 in one row: the change of day makes a new float row once, not at each sale that
    // follows.
    EXPECT_DOUBLE_EQ(sale.till().tendered, 15);
}
