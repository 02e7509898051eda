// What each back-office write road of supplier orders reads on a shop of
// 100,000 items, counted in rows (every table of the process), not timed:
// a step costs look-ups of its order, its lines and its items, never a pass
// over the shop.
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TableImpl.h"
#include "order_shop_fixture.h"
#include "purchasing/OrderLineEntry.h"

#include <functional>

#include <gtest/gtest.h>

namespace order_roads_cost_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::OrderShop;

constexpr int kItems = 100000;
// Rows one step may read: the order, its few lines, the items they name, and
// the rows a look-up passes on its tag; far below one pass over the shop.
constexpr uint64_t kBudget = 100;

// Rows read by every table of the process: those looked at through the
// tables' own reads, and any an opener reads to look at the memo pointers.
uint64_t rowsReadByEveryTable()
{
    return data::Table::Impl::ReadCount::everyTable.load() + data::Table::Impl::memoRowsLookedAt.load();
}

// The fixture's shop with 100,000 more items of ACME, written in one run and
// indexed once.
struct BigShop : OrderShop {
    BigShop()
    {
        {
            data::Table t;
            t.open(shop.dataDir(), "Materials.DBF", data::OpenMode::Exclusive);
            for (int i = 0; i < kItems; ++i) {
                const QString code = QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'));
                t.append();
                t.field("COYCODE").setInteger(1);
                t.field("MATCODE").setString(code);
                t.field("MATCODECOY").setString(code + "-1");
                t.field("MATDESC").setString(QStringLiteral("Bulk item %1").arg(i));
                t.field("SUPPCODE").setString("ACME");
                t.field("NOITEMS").setFloat(i % 20);
                t.field("MATBUY").setFloat(2.0);
                t.field("MATPRICE").setFloat(4.0);
                t.field("MATACTIVE").setInteger(1);
                t.post();
            }
        }
        data::cdx::reindexTable(shop.dataDir(), "Materials",
                                {"BARCODE", "COYCODE", "LINKCODE", "MATCODE", "MATCODECOY", "STKGROUP", "STOCKCODE",
                                 "SUPPCODE"});
    }

    // The line screen's save of a new line.
    OrderLineEntry::Result addLine(const QString& code, const QString& ordered)
    {
        OrderLineEntry e(ctx, LineStatus::Add);
        e.FormActivate();
        e.codeChanged(code);
        e.priceChanged("2.00");
        e.orderedChanged(ordered);
        return e.save();
    }
};

// Regression: each receipt step, line edit and line delete looked the line's
// code up in the supplier's code column, which has no tag: every item of the
// company was read (100,000 rows a step).
TEST(OrderRoadsCost, EachWriteRoadReadsALookUpNotTheShop)
{
    BigShop s;
    struct Road {
        const char* what;
        std::function<bool()> step;
    };
    const Road roads[] = {
        {"line save", [&] { return s.addLine("B050000", "10") == OrderLineEntry::Saved; }},
        {"line save of a second item", [&] { return s.addLine("B099999", "5") == OrderLineEntry::Saved; }},
        {"line edit",
         [&] {
             OrderLineEntry e(s.ctx, LineStatus::Edit, s.lines().at(0));
             e.FormActivate();
             e.orderedChanged("12");
             return e.save() == OrderLineEntry::Saved;
         }},
        {"Selected", [&] { return OrderPosting(s.ctx).setProvided(s.lines().at(0).recNo, 4).ok; }},
        {"All", [&] { return OrderPosting(s.ctx).receiveAll(s.lines().at(0).recNo).ok; }},
        {"line delete", [&] { return OrderPosting(s.ctx).deleteLine(s.lines().at(0).recNo).ok; }},
        {"Fullfilled", [&] { return OrderPosting(s.ctx).fulfilOrder().ok; }},
    };
    for (const Road& road : roads) {
        const uint64_t before = rowsReadByEveryTable();
        ASSERT_TRUE(road.step()) << road.what << ": " << s.shop.dialogs.texts().join("\n").toStdString();
        const uint64_t read = rowsReadByEveryTable() - before;
        EXPECT_LE(read, kBudget) << road.what;
        EXPECT_GT(read, 0u) << road.what << ": the count counts";
    }
    EXPECT_EQ(s.stock("B050000"), 0.0 + 50000 % 20 + 12) << "the edited line, received in full";
    EXPECT_EQ(s.stock("B099999"), 99999 % 20 + 5.0) << "received by Fullfilled";
    EXPECT_EQ(s.stock("B099999", "ITEMSTOCK"), 0.0);
}

} // namespace order_roads_cost_test
