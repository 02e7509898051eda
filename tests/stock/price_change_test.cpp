// The percentage price change: the coverage table, unrounded results, a
// failure half way that puts every row back, and a lane selling while the
// change runs.
#include "stock/PriceChange.h"

#include "data/DataError.h"
#include "data/LaneProcesses.h"
#include "data/PlanJournal.h"
#include "data/RowBatch.h"
#include "data/Table.h"
#include "stock/forms/UpdatePricesForm.h"
#include "stock/StockCodes.h"
#include "stock/StockRecords.h"
#include "stock_fixture.h"

#include <QDataStream>
#include <QDir>
#include <QFile>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <random>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace price_change_test {

struct Prices {
    double buy, cost, price, returned;
};

Prices pricesOf(const StockShop& shop, const QString& key)
{
    return {shop.itemValue(key, "MATBUY").toDouble(), shop.itemValue(key, "MATCOST").toDouble(),
            shop.itemValue(key, "MATPRICE").toDouble(), shop.itemValue(key, "RETURNED").toDouble()};
}

struct ChangeCase {
    const char* name;
    double percentage;
    PriceCoverage coverage;
    Prices before;
    Prices after;
};

TEST(PriceChange, CoverageAndUnroundedResults)
{
    const std::vector<ChangeCase> cases = {
        {"10 on 20.00", 10, PriceCoverage::AllPrices, {10, 15, 20.00, 18}, {11, 16.5, 22.00, 19.8}},
        {"-10 on 20.00", -10, PriceCoverage::AllPrices, {10, 15, 20.00, 18}, {9, 13.5, 18.00, 16.2}},
        {"12.5 on 0.99 unrounded", 12.5, PriceCoverage::RetailOnly, {0.5, 0.7, 0.99, 0.9}, {0.5, 0.7, 1.11375, 0.9}},
        {"a zero buy price stays zero", 50, PriceCoverage::AllPrices, {0, 2, 4, 0}, {0, 3, 6, 0}},
        {"not buy price", 10, PriceCoverage::NotBuyPrice, {10, 10, 10, 10}, {10, 11, 11, 11}},
        {"retail only", 10, PriceCoverage::RetailOnly, {10, 10, 10, 10}, {10, 10, 11, 10}},
        {"retail and distributor", 10, PriceCoverage::RetailAndDistributor, {10, 10, 10, 10}, {10, 10, 11, 11}},
        {"0 changes nothing", 0, PriceCoverage::AllPrices, {10, 10, 10, 10}, {10, 10, 10, 10}},
    };
    StockShop shop;   // one company per case
    int coy = 10;
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++coy;
        shop.item(coy, "X", "Priced", "", c.before.price, c.before.buy, 1, 0,
                  {{"MATCOST", c.before.cost}, {"RETURNED", c.before.returned}});
        shop.item(coy, "Y", "Discontinued", "", c.before.price, c.before.buy, 1, 0,
                  {{"MATCOST", c.before.cost}, {"RETURNED", c.before.returned}, {"MATACTIVE", 0}});
        const PriceChangeResult r = changePrices(shop.dataDir(), coy, c.percentage, c.coverage);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.rowsChanged, c.percentage == 0 ? 0 : 2);
        for (const QString& key : {QStringLiteral("X-%1").arg(coy), QStringLiteral("Y-%1").arg(coy)}) {
            const Prices p = pricesOf(shop, key);
            SCOPED_TRACE(key.toStdString());
            EXPECT_DOUBLE_EQ(p.buy, c.after.buy);
            EXPECT_DOUBLE_EQ(p.cost, c.after.cost);
            EXPECT_DOUBLE_EQ(p.price, c.after.price);
            EXPECT_DOUBLE_EQ(p.returned, c.after.returned);
        }
        // Other companies' items are not touched.
        EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATPRICE").toDouble(), 5.00);
        EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-2", "MATPRICE").toDouble(), 6.00);
    }
}

TEST(PriceChange, ACompanyWithoutItemsSucceedsChangingNothing)
{
    StockShop shop;
    const PriceChangeResult r = changePrices(shop.dataDir(), 9, 10, PriceCoverage::AllPrices);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.rowsChanged, 0);
}

TEST(PriceChange, TheCoverageTableMatchesTheColumns)
{
    EXPECT_EQ(coverageColumns(PriceCoverage::AllPrices), (QStringList{"MATBUY", "MATCOST", "MATPRICE", "RETURNED"}));
    EXPECT_EQ(coverageColumns(PriceCoverage::NotBuyPrice), (QStringList{"MATCOST", "MATPRICE", "RETURNED"}));
    EXPECT_EQ(coverageColumns(PriceCoverage::RetailOnly), QStringList{"MATPRICE"});
    EXPECT_EQ(coverageColumns(PriceCoverage::RetailAndDistributor), (QStringList{"MATPRICE", "RETURNED"}));
}

// Regression: a failure half way left the rows before it with new prices,
// so running the change again applied it twice to them.
// Items of company 1 enough to fill the change's first batch of rows, after
// the shop's own: the rows of the first batch reach the file before any row
// of the second is read.  Returns the record of the first in the second batch.
uint32_t fillFirstBatch(StockShop& shop)
{
    const uint32_t start = StockRecords(shop.dataDir()).item("APPLE-1")->recNo;
    uint32_t last = 0;
    for (uint32_t i = 0; last < start + data::RowBatch::kMostRecords; ++i)
        last = shop.item(1, QStringLiteral("F%1").arg(i), "Filler", "", 10.00, 5.00, 0, 0);
    return last;
}

TEST(PriceChange, AFailureHalfWayPutsEveryRowBack)
{
    StockShop shop;   // company 1: seven items, then a batch's worth more
    const uint32_t secondBatch = fillFirstBatch(shop);
    shop.item(1, "LATE", "Late", "", 4.00, 2.00, 0, 0);
    int firstBatchRows = 0;   // company 1's rows written before the failure
    {
        data::Table t;
        t.open(shop.dataDir(), "Materials.DBF");
        for (t.first(); !t.eof(); t.next())
            firstBatchRows += t.recNo() < secondBatch && t.field("COYCODE").asInteger() == 1;
    }
    std::vector<Prices> before;
    const QStringList keys = {"APPLE-1", "BANANA-1", "CHEESE-1", "OLD-1", "HAMPER-1", "SERVICE-1", "MINUS-1",
                              "F0-1", "LATE-1"};
    for (const QString& k : keys)
        before.push_back(pricesOf(shop, k));
    const PriceChangeResult r = changePrices(shop.dataDir(), 1, 10, PriceCoverage::AllPrices, [&](uint32_t recNo) {
        if (recNo > secondBatch)
            throw data::DataError("Materials: the disk refused the row");
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.rowsChanged, 0);
    EXPECT_GT(firstBatchRows, 500);
    EXPECT_EQ(r.rowsPutBack, firstBatchRows);
    EXPECT_EQ(r.rowsNotPutBack, 0);
    EXPECT_TRUE(r.message().startsWith(PriceChangeText::Failed));
    EXPECT_TRUE(r.message().contains(PriceChangeText::PutBack));
    for (int i = 0; i < keys.size(); ++i) {
        const Prices p = pricesOf(shop, keys[i]);
        EXPECT_DOUBLE_EQ(p.price, before[size_t(i)].price) << keys[i].toStdString();
        EXPECT_DOUBLE_EQ(p.buy, before[size_t(i)].buy) << keys[i].toStdString();
    }
}

TEST(PriceChange, PuttingBackLeavesAPriceAnotherScreenChangedMeanwhile)
{
    StockShop shop;
    const uint32_t secondBatch = fillFirstBatch(shop);
    shop.item(1, "LATE", "Late", "", 4.00, 2.00, 0, 0);
    int seen = 0;
    const PriceChangeResult r = changePrices(shop.dataDir(), 1, 10, PriceCoverage::RetailOnly, [&](uint32_t recNo) {
        if (recNo < secondBatch)
            return;
        if (++seen == 1) {
            // The item editor of another lane sets APPLE's price after the run changed it.
            data::Table t;
            t.open(shop.dataDir(), "Materials.DBF");
            EXPECT_TRUE(t.locate({"MATCODECOY"}, {"APPLE-1"}));
            EXPECT_DOUBLE_EQ(t.field("MATPRICE").asFloat(), 5.50);
            t.edit();
            t.field("MATPRICE").setFloat(7.25);
            t.post();
        }
        if (seen == 2)
            throw data::DataError("Materials: the disk refused the row");
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(seen, 2);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATPRICE").toDouble(), 7.25);
    EXPECT_DOUBLE_EQ(shop.itemValue("BANANA-1", "MATPRICE").toDouble(), 3.00);
    EXPECT_DOUBLE_EQ(shop.itemValue("F0-1", "MATPRICE").toDouble(), 10.00);
}

// A lane sells (stock on hand down by one per sale) on the company's items
// while the change runs: every sale and every price change is kept.
TEST(PriceChangeLanes, ALaneSellingWhileTheChangeRunsLosesNothing)
{
    StockShop shop;
    for (int i = 0; i < 300; ++i)
        shop.item(4, QStringLiteral("P%1").arg(i), "Bulk", "", 10.00, 5.00, 100, 0);
    Signal ready, go;
    const QString dir = shop.dataDir();
    const pid_t lane = startLane([=, &ready, &go] {
        ready.send();
        go.wait();
        data::Table t;
        t.open(dir, "Materials.DBF");
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < 300; i += 7) {
                if (!t.locate({"MATCODECOY"}, {QStringLiteral("P%1-4").arg(i)}))
                    return 1;
                t.edit();
                t.field("NOITEMS").setFloat(t.field("NOITEMS").asFloat() - 1);
                t.post();
            }
        return 0;
    });
    ready.wait();
    go.send();
    const PriceChangeResult r = changePrices(dir, 4, 10, PriceCoverage::AllPrices);
    EXPECT_EQ(laneResult(lane), "done");
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    for (int i = 0; i < 300; ++i) {
        const QString key = QStringLiteral("P%1-4").arg(i);
        EXPECT_DOUBLE_EQ(shop.itemValue(key, "MATPRICE").toDouble(), 11.00) << i;
        EXPECT_DOUBLE_EQ(shop.itemValue(key, "NOITEMS").toDouble(), i % 7 == 0 ? 97 : 100) << i;
    }
}

// A change cut short (the lane killed in its second batch of rows) is
// completed at the next start: every price raised once, the first batch's
// not twice, and a price another screen wrote since the crash left as
// written.
TEST(PriceChangeLanes, AChangeCutShortIsCompletedAtTheNextStart)
{
    StockShop shop;
    const QString dir = shop.dataDir();
    const uint32_t secondBatch = fillFirstBatch(shop);
    const QString late1 = QStringLiteral("LATE1-1"), late2 = QStringLiteral("LATE2-1");
    shop.item(1, "LATE1", "Late one", "", 4.00, 2.00, 0, 0);
    shop.item(1, "LATE2", "Late two", "", 6.00, 3.00, 0, 0);
    const QStringList keys = {"APPLE-1", "BANANA-1", "CHEESE-1", "OLD-1", "HAMPER-1", "SERVICE-1", "MINUS-1"};
    const double before[] = {5.00, 3.00, 8.00, 1.00, 20.00, 2.00, 4.00};
    Signal reached;
    const pid_t lane = startLane([&] {
        changePrices(dir, 1, 10, PriceCoverage::RetailOnly, [&](uint32_t recNo) {
            if (recNo > secondBatch) {
                reached.send();
                for (;;)
                    pause();   // killed here
            }
        });
        return 1;
    });
    ASSERT_TRUE(reached.wait());
    ::kill(lane, SIGKILL);
    EXPECT_EQ(laneResult(lane), "killed by signal 9");
    for (int i = 0; i < keys.size(); ++i)
        ASSERT_NEAR(shop.itemValue(keys[i], "MATPRICE").toDouble(), before[i] * 1.1, 1e-9) << keys[i].toStdString();
    ASSERT_DOUBLE_EQ(shop.itemValue(late1, "MATPRICE").toDouble(), 4.00) << "the second batch never reached the file";
    ASSERT_DOUBLE_EQ(shop.itemValue(late2, "MATPRICE").toDouble(), 6.00);
    // Another screen prices LATE2 meanwhile; another company's items are not the change's.
    updateRow(dir, kItemTable, StockRecords(dir).item(late2)->recNo, [](data::Table& t) { t.field("MATPRICE").setFloat(1.75); });

    const std::vector<PriceChangeResult> done = completePriceChanges(dir);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].error.toStdString();
    EXPECT_EQ(done[0].rowsChanged, 2) << "the filler of the second batch and LATE1; LATE2 was priced since";
    EXPECT_EQ(completedPriceChangesMessage(done), PriceChangeText::CompletedAtStart.arg(2));
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_NEAR(shop.itemValue(keys[i], "MATPRICE").toDouble(), before[i] * 1.1, 1e-9) << keys[i].toStdString();
    EXPECT_NEAR(shop.itemValue(late1, "MATPRICE").toDouble(), 4.40, 1e-9);
    EXPECT_DOUBLE_EQ(shop.itemValue(late2, "MATPRICE").toDouble(), 1.75);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-2", "MATPRICE").toDouble(), 6.00);
    EXPECT_TRUE(completePriceChanges(dir).empty()) << "the journal is gone";
    EXPECT_TRUE(QDir(dir).entryList({"PriceChange-*"}).isEmpty());
}

// A change of +10 % on company 6 in a process of its own, killed (SIGKILL)
// once it is about to write row killAt; false when it never got there.
bool changeKilledAt(const QString& dir, uint32_t killAt)
{
    int reached[2];
    if (pipe(reached) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(reached[0]);
        changePrices(dir, 6, 10, PriceCoverage::RetailOnly, [&](uint32_t recNo) {
            if (recNo == killAt) {
                (void)!::write(reached[1], "x", 1);
                for (;;)
                    pause();   // killed here
            }
        });
        _exit(1);
    }
    ::close(reached[1]);
    char c = 0;
    const bool got = ::read(reached[0], &c, 1) == 1;   // 0: the process ended without reaching it
    ::close(reached[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return got && WIFSIGNALED(status);
}

// A change cut short at a row drawn at random in its second batch (the
// process killed), then the same change on this lane, which was running
// already and so never completed it at its start: it completes the one
// cut short first, so every price is raised twice, and nothing is left for
// the next start.
TEST(PriceChangeLanes, AChangeOnALaneAlreadyRunningCompletesTheOneCutShortFirst)
{
    constexpr int kItems = int(data::RowBatch::kMostRecords) + 20;   // a second batch of rows
    StockShop shop;
    const QString dir = shop.dataDir();
    for (int i = 0; i < kItems; ++i)
        shop.item(6, QStringLiteral("P%1").arg(i), "Bulk", "", 10.00, 5.00, 0, 0);
    const uint32_t first = StockRecords(dir).item("P0-6")->recNo;
    const uint32_t killAt = first + data::RowBatch::kMostRecords + uint32_t(std::random_device()() % 20);
    SCOPED_TRACE(killAt);
    ASSERT_TRUE(changeKilledAt(dir, killAt));
    ASSERT_NEAR(shop.itemValue("P0-6", "MATPRICE").toDouble(), 11.00, 1e-9) << "the first batch is in the table";
    ASSERT_DOUBLE_EQ(shop.itemValue(QStringLiteral("P%1-6").arg(kItems - 1), "MATPRICE").toDouble(), 10.00);

    const PriceChangeResult r = changePrices(dir, 6, 10, PriceCoverage::RetailOnly);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    for (int i = 0; i < kItems; ++i)
        ASSERT_NEAR(shop.itemValue(QStringLiteral("P%1-6").arg(i), "MATPRICE").toDouble(), 12.10, 1e-9) << i;
    EXPECT_TRUE(completePriceChanges(dir).empty());
}

// While another lane's change is going on (its journal held), a change is
// refused with a message and changes nothing; once that lane is gone, the
// next change completes the one it left and then makes its own.
TEST(PriceChangeLanes, AChangeWhileAnotherLanesIsGoingOnIsRefused)
{
    StockShop shop;
    const QString dir = shop.dataDir();
    for (int i = 0; i < 20; ++i)
        shop.item(6, QStringLiteral("P%1").arg(i), "Bulk", "", 10.00, 5.00, 0, 0);
    Signal reached;
    const pid_t other = startLane([&] {
        changePrices(dir, 6, 10, PriceCoverage::RetailOnly, [&](uint32_t) {
            reached.send();
            for (;;)
                pause();   // holds its journal until killed
        });
        return 1;
    });
    ASSERT_TRUE(reached.wait());
    const PriceChangeResult refused = changePrices(dir, 6, 10, PriceCoverage::RetailOnly);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, PriceChangeText::ChangeGoingOn);
    EXPECT_EQ(refused.rowsChanged, 0);
    ::kill(other, SIGKILL);
    ASSERT_EQ(laneResult(other), "killed by signal 9");
    for (int i = 0; i < 20; ++i)
        ASSERT_DOUBLE_EQ(shop.itemValue(QStringLiteral("P%1-6").arg(i), "MATPRICE").toDouble(), 10.00) << i;

    const PriceChangeResult r = changePrices(dir, 6, 10, PriceCoverage::RetailOnly);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(shop.itemValue(QStringLiteral("P%1-6").arg(i), "MATPRICE").toDouble(), 12.10, 1e-9) << i;
    EXPECT_TRUE(QDir(dir).entryList({"PriceChange-*"}).isEmpty());
}

// A change cut short by a build that journalled its plan with each key as
// text and every price as read and as planned is completed as planned.
TEST(PriceChangeLanes, AJournalOfTheTextLayoutIsCompleted)
{
    StockShop shop;
    const QString dir = shop.dataDir();
    const uint32_t apple = StockRecords(dir).item("APPLE-1")->recNo;
    const uint32_t banana = StockRecords(dir).item("BANANA-1")->recNo;
    QByteArray plan;
    {
        QDataStream s(&plan, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << QByteArray("PRICECHG1") << qint32(1);
        for (bool c : {false, false, true, false})
            s << c;
        s << quint32(3);
        // APPLE as read, BANANA written already (its price is the planned
        // one), and a row whose key no longer matches.
        const struct {
            uint32_t recNo;
            QString key;
            double before, after;
        } rows[] = {{apple, "APPLE-1", 5.00, 5.25}, {banana, "BANANA-1", 2.86, 3.00}, {banana, "PEAR-1", 3.00, 9.00}};
        for (const auto& r : rows) {
            s << quint32(r.recNo) << r.key;
            for (int c = 0; c < 4; ++c)
                s << (c == 2 ? r.before : 0.0) << (c == 2 ? r.after : 0.0);
        }
    }
    data::PlanJournal::create(dir, "PriceChange-", plan);

    const std::vector<PriceChangeResult> done = completePriceChanges(dir);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].error.toStdString();
    EXPECT_EQ(done[0].rowsChanged, 1);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATPRICE").toDouble(), 5.25);
    EXPECT_DOUBLE_EQ(shop.itemValue("BANANA-1", "MATPRICE").toDouble(), 3.00);
    EXPECT_TRUE(QDir(dir).entryList({"PriceChange-*"}).isEmpty());
}

// A journal cut off part way (the bytes of its last row missing) is set
// aside and reported, and no row is changed from it.
TEST(PriceChangeLanes, ACutJournalIsSetAsideAndChangesNothing)
{
    StockShop shop;
    const QString dir = shop.dataDir();
    // A change's journal as the run writes it: made by a run killed before
    // its first row.
    Signal reached;
    const pid_t lane = startLane([&] {
        changePrices(dir, 1, 10, PriceCoverage::RetailOnly, [&](uint32_t) {
            reached.send();
            for (;;)
                pause();
        });
        return 1;
    });
    ASSERT_TRUE(reached.wait());
    ::kill(lane, SIGKILL);
    EXPECT_EQ(laneResult(lane), "killed by signal 9");
    const QStringList names = QDir(dir).entryList({"PriceChange-*.jnl"});
    ASSERT_EQ(names.size(), 1);
    std::unique_ptr<data::PlanJournal> whole = data::PlanJournal::claim(dir, names[0]);
    ASSERT_TRUE(whole);
    const QByteArray plan = whole->read();
    whole.reset();
    QFile::remove(QDir(dir).filePath(names[0]));
    data::PlanJournal::create(dir, "PriceChange-", plan.left(plan.size() - 3));

    const std::vector<PriceChangeResult> done = completePriceChanges(dir);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].ok);
    EXPECT_EQ(done[0].rowsChanged, 0);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATPRICE").toDouble(), 5.00);
    EXPECT_EQ(QDir(dir).entryList({"PriceChange-*.bad"}).size(), 1);
}

// A change that runs to its end, or fails and puts every row back, leaves
// no journal behind.
TEST(PriceChange, AFinishedOrPutBackChangeLeavesNoJournal)
{
    StockShop shop;
    ASSERT_TRUE(changePrices(shop.dataDir(), 1, 10, PriceCoverage::AllPrices).ok);
    EXPECT_TRUE(QDir(shop.dataDir()).entryList({"PriceChange-*"}).isEmpty());
    int rows = 0;
    const PriceChangeResult r = changePrices(shop.dataDir(), 1, 10, PriceCoverage::AllPrices, [&](uint32_t) {
        if (++rows == 2)
            throw data::DataError("disk full");
    });
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.rowsNotPutBack, 0);
    EXPECT_TRUE(QDir(shop.dataDir()).entryList({"PriceChange-*"}).isEmpty());
    EXPECT_TRUE(completePriceChanges(shop.dataDir()).empty());
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATPRICE").toDouble(), 5.50);
}

// Regression: a percentage of "nan" or "inf" (both read as numbers), or
// one that takes a price beyond any number, wrote that into every price.
TEST(PriceChange, APercentageBeyondAnyNumberChangesNothing)
{
    const struct {
        const char* name;
        double percentage;
        QString error;
    } cases[] = {
        {"not a number", std::nan(""), PriceChangeText::NotANumber},
        {"infinite", HUGE_VAL, PriceChangeText::NotANumber},
        {"minus infinite", -HUGE_VAL, PriceChangeText::NotANumber},
        {"a price beyond any number", 1e308, PriceChangeText::BeyondReach.arg("MATBUY")},
        {"every price to 0", -100, PriceChangeText::ToZero.arg(-100)},
        {"every price below 0", -150, PriceChangeText::ToZero.arg(-150)},
    };
    StockShop shop;   // company 1: APPLE-1 first, MATBUY 2.00
    const QStringList keys = {"APPLE-1", "BANANA-1", "CHEESE-1"};
    std::vector<Prices> before;
    for (const QString& k : keys)
        before.push_back(pricesOf(shop, k));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PriceChangeResult r = changePrices(shop.dataDir(), 1, c.percentage, PriceCoverage::AllPrices);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.rowsChanged, 0);
        EXPECT_EQ(r.rowsNotPutBack, 0);
        EXPECT_TRUE(r.message().contains(c.error)) << r.message().toStdString();
        for (int i = 0; i < keys.size(); ++i) {
            const Prices p = pricesOf(shop, keys[i]);
            SCOPED_TRACE(keys[i].toStdString());
            EXPECT_DOUBLE_EQ(p.buy, before[size_t(i)].buy);
            EXPECT_DOUBLE_EQ(p.cost, before[size_t(i)].cost);
            EXPECT_DOUBLE_EQ(p.price, before[size_t(i)].price);
            EXPECT_DOUBLE_EQ(p.returned, before[size_t(i)].returned);
        }
    }
}

TEST(UpdatePricesForm, APastedNanIsNotANumber)
{
    StockShop shop;
    forms::TUpdatePricesForm form(shop.dataDir(), 1);
    form.show();
    form.PercentEdit->setText("nan");   // as a paste puts it, past the key filter
    form.ProceedButton->click();
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"'nan' is not a valid number."});
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATPRICE").toDouble(), 5.00);
    form.reject();
}

// A decrease of 100 % or more is refused before the question, with the
// typed numbers' own message; a decrease just under it is asked.
TEST(UpdatePricesForm, ADecreaseOf100OrMoreIsRefused)
{
    StockShop shop;
    forms::TUpdatePricesForm form(shop.dataDir(), 1);
    form.show();
    for (const char* typed : {"-100", "-150", "-100.00"}) {
        SCOPED_TRACE(typed);
        shop.dialogs.clearRecord();
        form.PercentEdit->setText(typed);
        form.ProceedButton->click();
        EXPECT_EQ(shop.dialogs.texts(), QStringList{QStringLiteral("'%1' is not more than -100.").arg(typed)});
        EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATPRICE").toDouble(), 5.00);
    }
    shop.dialogs.clearRecord();
    shop.dialogs.answer(platform::Answer::Yes, "This will update stock prices by -50%. Proceed?");
    form.PercentEdit->setText("-50");
    form.ProceedButton->click();
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATPRICE").toDouble(), 2.50);
    form.reject();
}

TEST(UpdatePricesForm, ProceedAsksRunsAndReports)
{
    StockShop shop;
    forms::TUpdatePricesForm form(shop.dataDir(), 1);
    form.show();
    EXPECT_EQ(form.windowTitle(), PriceChangeText::Caption);
    EXPECT_EQ(form.PercentEdit->text(), "0.00");
    EXPECT_TRUE(form.Coverage[0]->isChecked());
    form.ProceedButton->click();   // 0: nothing happens
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());

    form.PercentEdit->clear();
    QTest::keyClicks(form.PercentEdit, "1x0");   // the x is refused
    EXPECT_EQ(form.PercentEdit->text(), "10");
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"Not a valid part of a number."});
    shop.dialogs.clearRecord();

    form.Coverage[2]->setChecked(true);   // "Retail only"
    shop.dialogs.answer(platform::Answer::No, "This will update stock prices by 10%. Proceed?");
    form.ProceedButton->click();
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATPRICE").toDouble(), 5.00);

    shop.dialogs.answer(platform::Answer::Yes);
    form.ProceedButton->click();
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATPRICE").toDouble(), 5.50);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATBUY").toDouble(), 2.00);
    EXPECT_EQ(shop.dialogs.texts().back(), PriceChangeText::Completed);
    EXPECT_EQ(shop.dialogs.beeps(), 3);   // before each question, after the run
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.ProceedButton->isEnabled());
    form.reject();
}

} // namespace price_change_test
