// Price-list updates cut short (a real process killed at a row drawn at
// random) while other lanes, processes of their own, write the same items;
// then completed from their journals.  Every item ends at the newest
// list's price or at the other lane's later write, never at an older one.
#include "data/LaneProcesses.h"
#include "pricelists/InventoryFile.h"
#include "pricelists/PriceRun.h"
#include "stock/ItemEditorAids.h"

#include "pricelists_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace cut_short_lanes_test {

using namespace brindle::pricelists;
using brindle::testing::inAnotherLane;
using brindle::testing::PriceShop;
using brindle::testing::runKilledAt;

constexpr int kStocked = 5;   // S0..S4, stocked at 1.00
constexpr int kNew = 5;       // N0..N4, added by the update ("Create new items")
constexpr int kItems = kStocked + kNew;

QString codeOf(int i)
{
    return i < kStocked ? "S" + QString::number(i) : "N" + QString::number(i - kStocked);
}

// The list's price of item i: base.0i.
double listPrice(int base, int i)
{
    return base + i / 100.0;
}

// A shop with the stocked items, and the lanes that write them.
struct Lanes {
    Lanes()
    {
        for (int i = 0; i < kStocked; ++i)
            shop.addItem(1, codeOf(i), {{"MATPRICE", 1.0}});
    }

    // An update of every item to its list price, new items created.
    RunRequest update(int base)
    {
        QByteArray bytes = inventoryHeaderBytes(InventoryLayout::Standard);
        for (int i = 0; i < kItems; ++i)
            bytes += codeOf(i).toLatin1() + ",,\"item\",S,EA," + QByteArray::number(listPrice(base, i), 'f', 2)
                     + ",1,1,1,1\r\n";
        RunRequest r;
        r.kind = RunKind::Update;
        r.source = ListSource::BrindleInventory;
        r.path = shop.writeFile("u" + QString::number(base) + ".csv", bytes);
        r.options.iCoyCode = 1;
        r.options.today = QDate(2024, 3, 10);
        r.options.createNewItems = true;
        return r;
    }

    // Another lane re-prices the items named (as the item editor saves a
    // price: the row locked and read again) and adds those it does not
    // find (as the item editor adds one).
    void otherLaneWrites(const std::map<QString, double>& prices)
    {
        const QString folder = shop.folder();
        ASSERT_EQ(inAnotherLane([&] {
                      brindle::data::Table t;
                      t.open(folder, "Materials.DBF");
                      for (const auto& written : prices) {
                          const QString& code = written.first;
                          const double price = written.second;
                          bool found = false;
                          for (t.first(); !t.eof() && !found; t.next())
                              if (t.field("COYCODE").asInteger() == 1 && t.field("MATCODE").asString().trimmed() == code) {
                                  t.edit();
                                  t.field("MATPRICE").setFloat(price);
                                  t.post();
                                  found = true;
                              }
                          if (!found)
                              brindle::stock::appendItemIfNew(folder, 1, code, [&](brindle::data::Table& row) {
                                  row.field("COYCODE").setInteger(1);
                                  row.field("MATCODE").setString(code);
                                  row.field("MATDESC").setString("added by hand");
                                  row.field("MATPRICE").setFloat(price);
                              });
                      }
                      t.flush();
                  }),
                  "done");
    }

    // Every item once, at the other lane's price where it wrote one, else
    // at the list's.
    void expectNewestWrites(int base, const std::map<QString, double>& lane)
    {
        EXPECT_EQ(shop.itemCount(1), kItems);
        for (int i = 0; i < kItems; ++i) {
            const auto written = lane.find(codeOf(i));
            EXPECT_DOUBLE_EQ(shop.item(1, codeOf(i), {"MATPRICE"}).value("MATPRICE").toDouble(),
                             written != lane.end() ? written->second : listPrice(base, i))
                << codeOf(i).toStdString();
        }
        EXPECT_TRUE(pendingPriceRuns(shop.folder()).isEmpty());
        EXPECT_TRUE(completePriceRuns(shop.folder()).empty());
    }

    // The other lane's writes drawn at random: about a third of the items,
    // each at 9.0i.
    static std::map<QString, double> drawWrites(std::mt19937& random)
    {
        std::map<QString, double> out;
        for (int i = 0; i < kItems; ++i)
            if (random() % 3 == 0)
                out[codeOf(i)] = listPrice(9, i);
        return out;
    }

    PriceShop shop;
};

class CutShortLanesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        setRowWrittenHook({});
        setRunBatchRows(0);
    }
};

// Fault caught: completing the run wrote the list's prices over an item it
// had added and another lane re-priced since, and over an item another
// lane added itself.
TEST_F(CutShortLanesTest, ACompletionLeavesItemsAnotherLaneWroteOrAddedSince)
{
    Lanes l;
    PriceShop& shop = l.shop;
    // Killed once the stocked items and the first new item are in the table.
    ASSERT_TRUE(runKilledAt(kStocked + 1, 1, &setRowWrittenHook, [&] { runPriceList(shop.folder(), l.update(5)); }));
    ASSERT_EQ(shop.itemCount(1), kStocked + 1);
    const std::map<QString, double> lane = {{"N0", 9.99}, {"N1", 3.00}};
    l.otherLaneWrites(lane);

    const std::vector<RunReport> done = completePriceRuns(shop.folder());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].problem.toStdString();
    const QString summary = done[0].summary();
    EXPECT_TRUE(summary.contains("item N0 was written by another run since; it was left as it stands."))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains("item N1 was added by another lane meanwhile.")) << summary.toStdString();
    EXPECT_EQ(done[0].alreadyDone, kStocked);
    EXPECT_EQ(done[0].written, kNew - 2);
    EXPECT_EQ(shop.item(1, "N1", {"MATDESC"}).value("MATDESC").toString().trimmed(), "added by hand");
    l.expectNewestWrites(5, lane);
}

// Runs killed at rows drawn at random, another lane writing after the kill.
TEST_F(CutShortLanesTest, RunsKilledAtRandomRowsEndAtTheListOrTheLaterWrite)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        Lanes l;
        PriceShop& shop = l.shop;
        std::mt19937 random(seed);
        const int killAt = 1 + int(random() % (kItems - 1));
        const int batch = 1 + int(random() % 3);
        ASSERT_TRUE(runKilledAt(killAt, batch, &setRowWrittenHook, [&] { runPriceList(shop.folder(), l.update(5)); }));
        const std::map<QString, double> lane = Lanes::drawWrites(random);
        l.otherLaneWrites(lane);
        ASSERT_EQ(completePriceRuns(shop.folder()).size(), 1u);
        l.expectNewestWrites(5, lane);
    }
}

// Counts the rows of the second item writer of the process only: a run
// first completes the runs cut short before it, whose rows the hook is
// given too, each writer counting from 1.
void watchTheRunsOwnRows(std::function<void(int)> hook)
{
    static std::function<void(int)> own;
    static int writers = 0;
    own = std::move(hook);
    writers = 0;
    setRowWrittenHook([](int n) {
        if (n == 1)
            ++writers;
        if (writers == 2)
            own(n);
    });
}

// Fault caught: a newer update that completed an older one before it was
// itself cut short kept, in its journal, the values from before that
// completion, so its own completion took the rows the older run had
// written for another run's and left them at the older prices.
TEST_F(CutShortLanesTest, ANewerRunCutShortAfterCompletingAnOlderOneEndsAtTheNewerPrices)
{
    for (const unsigned seed : {11u, 12u, 13u, 14u}) {
        SCOPED_TRACE(seed);
        Lanes l;
        PriceShop& shop = l.shop;
        std::mt19937 random(seed);
        const int olderKill = seed == 11u ? 3 : 1 + int(random() % (kItems - 1));
        const int newerKill = seed == 11u ? 3 : 1 + int(random() % (kItems - 1));
        ASSERT_TRUE(runKilledAt(olderKill, 1, &setRowWrittenHook, [&] { runPriceList(shop.folder(), l.update(5)); }));
        // On another lane the newer update completes the older one, then is
        // killed among its own rows.
        ASSERT_TRUE(runKilledAt(newerKill, 1, &watchTheRunsOwnRows, [&] { runPriceList(shop.folder(), l.update(7)); }));
        ASSERT_EQ(pendingPriceRuns(shop.folder()).size(), 1);
        const std::map<QString, double> lane = seed == 11u ? std::map<QString, double>{} : Lanes::drawWrites(random);
        l.otherLaneWrites(lane);
        const std::vector<RunReport> done = completePriceRuns(shop.folder());
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].fileName, "u7.csv");
        l.expectNewestWrites(7, lane);
    }
}

} // namespace cut_short_lanes_test
