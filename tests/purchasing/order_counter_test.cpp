// The order counter LASTSTKORD and the docket counter LASTSLIPNO: one
// locked raise for both, the order number text, and lanes raising at once.
#include "data/DataError.h"
#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "pos/SaleRecords.h"
#include "purchasing/StockControl.h"
#include "purchasing/SupplierOrders.h"
#include "purchasing_fixture.h"
#include "stock/StockControlCounter.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace order_counter_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::PurchasingShop;

// Reading an empty table gives nothing and makes no row; it is the first number taken that creates
// it.
TEST(OrderCounter, MissingRowIsMadeAndTheFirstOrderIsOne)
{
    PurchasingShop shop(false);
    StockControlRecords records(shop.dataDir(), 1);
    EXPECT_FALSE(records.read());
    EXPECT_EQ(records.takeOrderNumber(), 1.0);
    EXPECT_EQ(records.takeOrderNumber(), 2.0);
    const std::optional<StockControl> row = records.read();
    ASSERT_TRUE(row);
    // The counter holds the last number given out, not the next one, so after 1 and 2 it stands at
    // 2.
    EXPECT_EQ(row->lastStkOrd, 2.0);
    EXPECT_EQ(row->lastSlipNo, 0.0) << "the docket counter is left alone";
    EXPECT_EQ(shop.column("StkCntrl.DBF", "COYCODE").size(), 1) << "one row for the company";
    EXPECT_EQ(orderKey(orderNumberText(1), 1), "1-1");
}

// Each take adds one to its own counter and returns the raised value: 1041 gives docket 1042 and
// 99 gives order 100. The calls are interleaved to show that writing one counter does not put back
// an old value of the other.
TEST(OrderCounter, DocketsAndOrdersShareTheRowNotTheNumbers)
{
    PurchasingShop shop(false);
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 1041.0}, {"LASTSTKORD", 99.0}});
    pos::SaleRecords sales(shop.dataDir(), 1);
    StockControlRecords orders(shop.dataDir(), 1);
    EXPECT_EQ(sales.takeDocketNumber(), 1042.0);
    EXPECT_EQ(orders.takeOrderNumber(), 100.0);
    EXPECT_EQ(orders.takeOrderNumber(), 101.0) << "a requisition between two orders takes 101";
    EXPECT_EQ(sales.takeDocketNumber(), 1043.0);
    EXPECT_EQ(orders.takeOrderNumber(), 102.0);
}

TEST(OrderCounter, EachCompanyCountsItsOwnOrders)
{
    PurchasingShop shop(false);
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 2}, {"LASTSTKORD", 124.0}});
    EXPECT_EQ(StockControlRecords(shop.dataDir(), 1).takeOrderNumber(), 1.0);
    // Company 12 starts at 1 although company 1 has just taken a number, so the two are not
    // confused by their shared first digit. Company 2 goes on from its stored 124 to 125.
    const double n = StockControlRecords(shop.dataDir(), 12).takeOrderNumber();
    EXPECT_EQ(orderKey(orderNumberText(n), 12), "1-12");
    EXPECT_EQ(orderKey(orderNumberText(StockControlRecords(shop.dataDir(), 2).takeOrderNumber()), 2), "125-2");
}

TEST(OrderCounter, ACounterThatHoldsNoNumberIsRefusedNotCarriedOn)
{
    PurchasingShop shop(false);
    // The table takes no NaN from this system; a file another program wrote
    // can still hold one, so the stored eight bytes are set in the file.
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSTKORD", 0}});
    {
        // The inner block closes the file before the counter is used, so the patched bytes are on
        // disk when the table is opened.
        QFile dbf(shop.dataDir() + "/StkCntrl.DBF");
        ASSERT_TRUE(dbf.open(QIODevice::ReadWrite));
        const QByteArray head = dbf.read(32);
        const auto le16 = [&](const QByteArray& b, int at) { return int(uchar(b[at])) | int(uchar(b[at + 1])) << 8; };
        // In a DBF file, bytes 8 and 9 of the header hold its length, low byte first. Field
        // descriptors of 32 bytes follow from byte 32 until a 0x0D mark.
        const int headerLength = le16(head, 8);
        int offset = -1;
        for (int at = 32; at + 32 <= headerLength && offset < 0; at += 32) {
            dbf.seek(at);
            const QByteArray desc = dbf.read(32);
            if (desc[0] == '\x0D')
                break;
            // Building the array from the bare pointer stops at the first zero byte, which drops
            // the padding after the field name.
            if (QByteArray(desc.constData()).left(11) == "LASTSTKORD") {
                // Type B is an eight-byte binary double, so a raw NaN can be laid over it. A text
                // number field could not take these bytes.
                ASSERT_EQ(desc[11], 'B');
                offset = int(uchar(desc[12])) | int(uchar(desc[13])) << 8;
            }
        }
        // The offset counts from the start of the record, whose first byte is the deletion mark,
        // so a real field is never at 0.
        ASSERT_GT(offset, 0);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The first record starts right after the header, and the table holds only that one row.
        dbf.seek(headerLength + offset);
        ASSERT_EQ(dbf.write(reinterpret_cast<const char*>(&nan), 8), 8);
    }
    StockControlRecords records(shop.dataDir(), 1);
    // A try block is used because the message matters too: it must name the field that holds the
    // bad value.
    try {
        records.takeOrderNumber();
        FAIL() << "a counter that is not a number gave an order number";
    } catch (const data::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("LASTSTKORD"), std::string::npos) << e.what();
    }
}

TEST(OrderNumbers, ShortestDecimalTextAndKeys)
{
    struct Case {
        double number;
        const char* text;
    };
    // The larger numbers guard against exponent form: a default six-digit format would write
    // 1234567890 as 1.23457e+09. A fraction is kept, not rounded away.
    for (const Case& c : {Case{1, "1"}, Case{125, "125"}, Case{100000, "100000"}, Case{1234567890, "1234567890"},
                          Case{100.5, "100.5"}})
        EXPECT_EQ(orderNumberText(c.number), QString::fromLatin1(c.text)) << c.number;
    EXPECT_EQ(orderKey("125", 1), "125-1");
    EXPECT_EQ(orderKey("125", 12), "125-12");
    EXPECT_EQ(orderSupplierKey("125", "ABC"), "125-ABC");
    EXPECT_TRUE(orderNumberFits("1234567890", 1));
    EXPECT_FALSE(orderNumberFits("12345678901", 1)) << "ORDERNO holds 10 characters";
    EXPECT_FALSE(orderNumberFits("", 1));
}

TEST(OrderNumbers, AnOrderWhoseNumberWouldBeCutIsNotWritten)
{
    PurchasingShop shop(false);
    SupplierOrders orders(shop.dataDir(), 1);
    SupplierOrder o;
    o.coyCode = "1";
    // This number has 11 digits, one more than ORDERNO holds. Cut to ten it would be a different
    // order's number, so the whole append is refused.
    o.orderNo = orderNumberText(12345678901.0);
    o.ordCoyNo = orderKey(o.orderNo, 1);
    EXPECT_THROW(orders.appendOrder(o), data::DataError);
    EXPECT_TRUE(shop.column("StkOrder.DBF", "ORDERNO").isEmpty());
}

// Four lanes, each a process of its own, raise the order counter 2,000
// times each at the same moment: every number is drawn once.
TEST(OrderCounterLanes, FourLanesDrawEightThousandDistinctNumbers)
{
    PurchasingShop shop(false);
    // The row is there before the lanes start, so they compete for raising the counter and not for
    // creating the row.
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSTKORD", 0.0}, {"LASTSLIPNO", 500.0}});
    constexpr int kLanes = 4;
    constexpr int kRaises = 2000;
    const QString dir = shop.dataDir();
    brindle::testing::Signal go[kLanes];
    brindle::testing::Signal ready[kLanes];
    pid_t lanes[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
        const QString out = shop.data.root() + QStringLiteral("/lane%1.txt").arg(lane);
        lanes[lane] = brindle::testing::startLane([&, lane, out] {
            data::Table control;
            // Each lane opens the table inside its own process, so the lanes meet only through the
            // file's locks.
            control.open(dir, stock::kStockControlTable);
            // A lane may have to queue behind three others for each raise, so the wait is set long
            // enough that crowding alone does not fail one.
            control.setLockWait(15000);
            QFile file(out);
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            // Declared after the file, the stream is destroyed first and flushes its last numbers
            // while the file is still open.
            QTextStream text(&file);
            ready[lane].send();
            go[lane].wait();
            for (int i = 0; i < kRaises; ++i)
                text << qint64(stock::raiseStockControlCounter(control, 1, stock::StockCounter::LastStockOrder))
                     << '\n';
            return 0;
        });
    }
    // No lane is released until all four have opened their table and output file; otherwise the
    // first could finish much of its work alone.
    for (auto& r : ready)
        r.wait();
    for (auto& g : go)
        g.send();
    for (pid_t lane : lanes)
        EXPECT_EQ(brindle::testing::laneResult(lane), "done");

    QSet<qint64> drawn;
    int count = 0;
    for (int lane = 0; lane < kLanes; ++lane) {
        QFile file(shop.data.root() + QStringLiteral("/lane%1.txt").arg(lane));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Every number ends with a newline, so the split leaves an empty last piece that must not
        // be counted.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) {
                drawn.insert(line.toLongLong());
                ++count;
            }
    }
    // The count shows that every raise was recorded, and the set shows that none repeated: two
    // lanes drawing the same number would leave the count at 8000 but the set smaller.
    EXPECT_EQ(count, kLanes * kRaises);
    EXPECT_EQ(drawn.size(), kLanes * kRaises) << "no number was drawn twice";
    EXPECT_TRUE(drawn.contains(1) && drawn.contains(kLanes * kRaises));
    const std::optional<StockControl> row = StockControlRecords(dir, 1).read();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->lastStkOrd, double(kLanes * kRaises));
    EXPECT_EQ(row->lastSlipNo, 500.0);
}

} // namespace order_counter_test
