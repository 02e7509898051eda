// Two lanes adding lines to one invoice at once: every line is numbered
// apart and the header's totals hold both lanes' lines.
#include "data/LaneProcesses.h"
#include "payables/InvoiceLedger.h"
#include "payables_fixture.h"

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

} // namespace ledger_lanes_test
