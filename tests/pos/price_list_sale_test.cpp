// Prices a price-list update writes are what the counter charges: the list
// run writes the items' rows, the counter's entry reads them, whether the
// run went through at once or was cut short and completed at the next start
// from its journal.
#include "fixture_shop.h"
#include "pos/SaleEntry.h"
#include "pricelists/InventoryFile.h"
#include "pricelists/PriceRun.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// An inventory update of PLAIN to 3.35 and NOGST to 4.45 (from 2.50 and 3.00).
pricelists::RunRequest repricing(const FixtureShop& shop)
{
    const QString path = shop.dataDir + "/u.csv";
    QFile f(path);
    const QByteArray bytes = pricelists::inventoryHeaderBytes(pricelists::InventoryLayout::Standard)
                             + "PLAIN,,\"plain\",S,EA,3.35,1,1,1,1\r\nNOGST,,\"no gst\",S,EA,4.45,1,1,1,1\r\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the list");
    pricelists::RunRequest r;
    r.kind = pricelists::RunKind::Update;
    r.source = pricelists::ListSource::BrindleInventory;
    r.path = path;
    r.options.iCoyCode = 1;
    r.options.today = QDate(2024, 3, 10);
    return r;
}

void expectTheCounterCharges(FixtureShop& shop, double plain, double noGst)
{
    std::unique_ptr<CounterSession> counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("PLAIN");
    e.MatCodeEditChange("NOGST");
    ASSERT_EQ(counter->lines().size(), 2u);
    EXPECT_DOUBLE_EQ(counter->lines()[0].netPrice, plain);
    EXPECT_DOUBLE_EQ(counter->lines()[1].netPrice, noGst);
    EXPECT_DOUBLE_EQ(counter->records().header(counter->dCurrSlipNo)->netAmt, plain + noGst);
}

} // namespace

TEST(PriceListSale, AnUpdatedPriceIsWhatTheCounterCharges)
{
    FixtureShop shop{ShopOptions::automaticEntry()};
    const pricelists::RunReport r = pricelists::runPriceList(shop.dataDir, repricing(shop));
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.updated, 2);
    expectTheCounterCharges(shop, 3.35, 4.45);
}

TEST(PriceListSale, AnUpdateCutShortAndCompletedFromItsJournalIsWhatTheCounterCharges)
{
    FixtureShop shop{ShopOptions::automaticEntry()};
    // The run's lane dies once the first item stands written.
    const pid_t lane = fork();
    if (lane == 0) {
        pricelists::setRunBatchRows(1);
        pricelists::setRowWrittenHook([](int written) {
            if (written == 1)
                _exit(0);
        });
        pricelists::runPriceList(shop.dataDir, repricing(shop));
        _exit(1);   // the run went through: it was not cut short
    }
    int status = 0;
    ASSERT_EQ(waitpid(lane, &status, 0), lane);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(pricelists::pendingPriceRuns(shop.dataDir).size(), 1);
    EXPECT_DOUBLE_EQ(shop.itemNumber("NOGST", "MATPRICE"), 3.00);   // not reached

    const std::vector<pricelists::RunReport> done = pricelists::completePriceRuns(shop.dataDir);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].problem.toStdString();
    expectTheCounterCharges(shop, 3.35, 4.45);
}
