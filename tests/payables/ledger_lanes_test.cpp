// Two lanes adding lines to one invoice at once: every line is numbered
// apart and the header's totals hold both lanes' lines.  An invoice deleted
// while another lane holds one of its rows, or cut short, loses all or
// nothing.
#include "data/DataError.h"
#include "data/LaneProcesses.h"
#include "data/DeletePlan.h"
#include "data/Table.h"
#include "payables/InvoiceLedger.h"
#include "payables_fixture.h"

#include <QDir>

#include <gtest/gtest.h>

#include <set>

namespace ledger_lanes_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::PayablesShop;

TEST(LedgerLanes, TwoLanesAddingLinesLoseNeitherLinesTotals)
{
    PayablesShop shop;
    const QString key = InvoiceLedger(shop.dataDir(), 1).addInvoice({.suppCode = "ACME", .invoiceNo = "L1"})
                            .invoice->invSupCoy;
    constexpr int kLines = 15;
    const auto addLines = [&](qint64 amount) {
        InvoiceLedger ledger(shop.dataDir(), 1);
        int failed = 0;
        for (int i = 0; i < kLines; ++i) {
            LineDraft d{.acctCode = "POWER", .linkCode = "1", .narrative = "lane", .amounts = {amount, amount, 13}};
            if (!ledger.addLine(key, d).ok())
                ++failed;
        }
        return failed;
    };
    brindle::testing::Signal goA, goB;
    const pid_t a = brindle::testing::startLane([&] {
        goA.wait();
        return addLines(100);
    });
    const pid_t b = brindle::testing::startLane([&] {
        goB.wait();
        return addLines(1000);
    });
    goA.send();
    goB.send();
    EXPECT_EQ(brindle::testing::laneResult(a), "done");
    EXPECT_EQ(brindle::testing::laneResult(b), "done");

    purchasing::SupplierInvoices invoices(shop.dataDir());
    const auto inv = invoices.invoice(key);
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->amount, kLines * 1100);
    EXPECT_EQ(inv->busAmt, kLines * 1100);
    EXPECT_EQ(inv->gstAmount, 2 * kLines * 13);
    const auto lines = invoices.lines(key);
    ASSERT_EQ(lines.size(), size_t(2 * kLines));
    std::set<int> numbers;
    for (const auto& l : lines)
        numbers.insert(int(l.lineNo));
    EXPECT_EQ(numbers.size(), size_t(2 * kLines)) << "no two lines share a number";
    EXPECT_EQ(*numbers.rbegin(), 2 * kLines);
}

// Regression: a line another program held stopped the delete half way, the
// lines before it gone and the header keeping their totals.
TEST(LedgerLanes, InvoiceDeleteIsAllOrNothingWhileAnotherLaneHoldsALine)
{
    PayablesShop shop;
    InvoiceLedger ledger(shop.dataDir(), 1);
    const QString key = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "D1"}).invoice->invSupCoy;
    std::vector<uint32_t> rows;
    for (const qint64 amount : {1000, 2000, 3000})
        rows.push_back(ledger.addLine(key, {.acctCode = "POWER", .linkCode = "1", .amounts = {amount, amount, 0}}).recNo);
    ASSERT_TRUE(ledger.addNote(key, {.credit = true, .amount = 500}).ok());

    // The other lane holds the last line, as the accounting product does
    // while it edits it.
    brindle::testing::Signal holding, release;
    const pid_t other = brindle::testing::startLane([&] {
        data::Table t;
        t.open(shop.dataDir(), "JXCrDet.DBF");
        t.goTo(rows.back());
        t.edit();
        holding.send();
        release.wait();
        t.cancel();
        return 0;
    });
    ASSERT_TRUE(holding.wait());
    EXPECT_THROW(ledger.deleteInvoice(key), data::DataError);
    purchasing::SupplierInvoices invoices(shop.dataDir());
    EXPECT_EQ(invoices.lines(key).size(), 3u) << "no line goes while one is held";
    EXPECT_EQ(invoices.notes(key).size(), 1u);
    ASSERT_TRUE(invoices.invoice(key).has_value());
    EXPECT_EQ(invoices.invoice(key)->amount, 6000);
    EXPECT_TRUE(QDir(shop.dataDir()).entryList({"InvoiceDelete-*"}).isEmpty()) << "nothing left to finish";

    release.send();
    EXPECT_EQ(brindle::testing::laneResult(other), "done");
    const LedgerResult r = ledger.deleteInvoice(key);
    EXPECT_TRUE(r.ok()) << r.refusal.toStdString();
    EXPECT_FALSE(invoices.invoice(key).has_value());
    EXPECT_TRUE(invoices.lines(key).empty());
    EXPECT_TRUE(invoices.notes(key).empty());
    EXPECT_TRUE(QDir(shop.dataDir()).entryList({"InvoiceDelete-*"}).isEmpty());
}

// A lane that stopped half way through a delete left its plan: the next
// delete of the invoice, on any lane, finishes it.
TEST(LedgerLanes, InvoiceDeleteCutShortIsFinishedByTheNextAttempt)
{
    PayablesShop shop;
    InvoiceLedger ledger(shop.dataDir(), 1);
    const QString key = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "D2"}).invoice->invSupCoy;
    for (const qint64 amount : {1000, 2000})
        ASSERT_TRUE(ledger.addLine(key, {.acctCode = "POWER", .linkCode = "1", .amounts = {amount, amount, 0}}).ok());
    ASSERT_TRUE(ledger.addNote(key, {.credit = true, .amount = 500}).ok());
    // The plan reached the journal and the lines went; then the lane died
    // before its notes and header.
    EXPECT_EQ(brindle::testing::inAnotherLane([&] {
                  data::DeletePlanJournal journal(shop.dataDir(), "InvoiceDelete", key);
                  journal.acquire();
                  data::JournalPlan plan;
                  for (const char* step : {"Lines", "Notes", "Header"})
                      plan.steps.push_back({step, false});
                  journal.writePlan(plan);
                  data::Table t;
                  t.open(shop.dataDir(), "JXCrDet.DBF");
                  data::deleteRecords(t, data::rowsWithValue(t, "INVSUPCOY", key));
                  _exit(0);
              }),
              "done");
    purchasing::SupplierInvoices invoices(shop.dataDir());
    ASSERT_TRUE(invoices.lines(key).empty());
    ASSERT_TRUE(invoices.invoice(key).has_value());

    // The next delete finishes it, as it was confirmed.
    const LedgerResult r = ledger.deleteInvoice(key);
    EXPECT_TRUE(r.ok()) << r.refusal.toStdString();
    EXPECT_FALSE(invoices.invoice(key).has_value());
    EXPECT_TRUE(invoices.notes(key).empty());
    EXPECT_TRUE(QDir(shop.dataDir()).entryList({"InvoiceDelete-*"}).isEmpty());
}

} // namespace ledger_lanes_test
