// Receiving an order in one lane while another lane sells the same items
// through the sale screen's posting: no count is lost either way.
#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "pos/ItemLookup.h"
#include "pos/LinePosting.h"
#include "pos/SaleRecords.h"
#include "purchasing/OrderContext.h"
#include "purchasing/OrderPosting.h"
#include "purchasing/SupplierOrders.h"
#include "support/DataFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace order_lanes_test {

using namespace brindle;
using namespace brindle::purchasing;

// Company 1 with supplier ACME, its items (100 on hand, none on order) and
// ACME's open order 7.
SupplierOrder laneShop(brindle::testing::DataFixture& f, const QStringList& codes)
{
    f.create();
    f.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}, {"GSTENABLED", 1}, {"GSTPERCENT", 15.0}});
    f.insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", "ACME"}, {"SUPPCOY", "1-ACME"}, {"BUSNAME", "Acme"}});
    for (const QString& code : codes)
        f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", code}, {"MATCODECOY", code + "-1"},
                                   {"MATDESC", code}, {"SUPPCODE", "ACME"}, {"NOITEMS", 100.0},
                                   {"ITEMSTOCK", 0.0}, {"MATBUY", 2.0}, {"MATPRICE", 4.0}, {"MATACTIVE", 1}});
    SupplierOrder order;
    order.coyCode = "1";
    order.orderNo = "7";
    order.ordCoyNo = "7-1";
    order.suppCode = "ACME";
    return SupplierOrders(f.path(), 1).appendOrder(order);
}

TEST(OrderLanes, ReceivingWhileAnotherLaneSellsLosesNoCount)
{
    brindle::testing::DataFixture f;
    const SupplierOrder order = laneShop(f, {"WIDGET", "GADGET"});
    pos::SaleRecords(f.path(), 1).appendHeader(pos::DocketHeader::opened(1, 5, "101", QDate(2024, 3, 10)));

    constexpr int kSales = 40;
    constexpr int kLines = 20;
    brindle::testing::Signal go;
    const pid_t seller = brindle::testing::startLane([&] {
        pos::SaleRecords records(f.path(), 1);
        pos::ItemLookup lookup(f.path(), 1);
        pos::LinePosting posting(records, lookup);
        go.wait();
        int failed = 0;
        for (int i = 0; i < kSales; ++i) {
            pos::PostingRequest r;
            r.slipNo = 5;
            r.item = *lookup.byCode(i % 2 ? "GADGET" : "WIDGET");
            r.quantity = 1;
            r.charge = 4.0;
            r.today = QDate(2024, 3, 10);
            if (!posting.PostEntries(r).ok)
                ++failed;
        }
        return failed;
    });

    OrderContext ctx = loadOrderContext(f.path(), 1, QString());
    ctx.showOrder(order);
    OrderPosting posting(ctx);
    go.send();
    // Each line orders 3 and receives 1 now; the order is then fulfilled,
    // receiving the other 2 of each line.
    for (int i = 0; i < kLines; ++i) {
        LineSave s;
        s.itemKey = i % 2 ? "GADGET-1" : "WIDGET-1";
        s.stockNo = i % 2 ? "GADGET" : "WIDGET";
        s.ordered = 3;
        s.provided = 1;
        s.unitChar = 2;
        s.lineAmtCents = 600;
        const PostingOutcome r = posting.saveLine(s);
        ASSERT_TRUE(r.ok) << r.failure.toStdString();
    }
    const FulfilmentOutcome done = posting.fulfilOrder();
    EXPECT_TRUE(done.ok) << done.failure.toStdString();
    EXPECT_EQ(brindle::testing::laneResult(seller), "done");

    data::Table t;
    t.open(f.path(), "Materials.DBF");
    for (const char* code : {"WIDGET", "GADGET"}) {
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {QString(code) + "-1"}));
        EXPECT_EQ(t.field("NOITEMS").asFloat(), 100.0 + 3 * kLines / 2 - kSales / 2) << code;
        EXPECT_EQ(t.field("ITEMSOLD").asFloat(), kSales / 2) << code;
        EXPECT_EQ(t.field("ITEMSTOCK").asFloat(), 0.0) << code;
    }
    EXPECT_EQ(SupplierOrders(f.path(), 1).order("7-1")->ordAmount, 6.0 * kLines);
}

// What one lane did, one line per step that went through: "R recNo
// provided" for a receipt, "D recNo" for a delete.
std::map<uint32_t, double> receivedOf(const QString& log, std::set<uint32_t>* deleted)
{
    std::map<uint32_t, double> received;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return received;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() == 3 && w[0] == "R")
            received[w[1].toUInt()] = std::max(received[w[1].toUInt()], w[2].toDouble());
        else if (w.size() == 2 && w[0] == "D")
            deleted->insert(w[1].toUInt());
    }
    return received;
}

TEST(OrderLanes, ReceivingAndDeletingLinesOfOneOrderAtOnceKeepsStockEqualToTheLines)
{
    // Regression: a delete took the whole number ordered off on order, so a
    // line received in part before another lane deleted it lost the
    // received part from on order a second time.
    brindle::testing::DataFixture f;
    const QStringList codes{"WIDGET", "GADGET", "SPROCKET"};
    const SupplierOrder order = laneShop(f, codes);
    OrderContext ctx = loadOrderContext(f.path(), 1, QString());
    ctx.showOrder(order);

    constexpr int kLines = 24;
    struct Placed {
        uint32_t recNo;
        QString code;
        double units;
    };
    std::vector<Placed> placed;
    {
        OrderPosting posting(ctx);
        for (int i = 0; i < kLines; ++i) {
            LineSave s;
            s.stockNo = codes[i % codes.size()];
            s.itemKey = s.stockNo + "-1";
            s.ordered = 4 + i % 5;
            s.unitChar = 2;
            s.lineAmtCents = qint64(s.ordered * 200);
            const PostingOutcome r = posting.saveLine(s);
            ASSERT_TRUE(r.ok) << r.failure.toStdString();
            placed.push_back({r.line.recNo, s.stockNo, s.ordered});
        }
    }

    QTemporaryDir logs;
    const QString receiveLog = logs.filePath("receive.txt");
    const QString deleteLog = logs.filePath("delete.txt");
    const auto logLine = [](const QString& path, const QByteArray& text) {
        QFile out(path);
        if (out.open(QIODevice::Append))
            out.write(text + '\n');
    };
    brindle::testing::Signal go;
    // One lane receives 2 of every line from the first, then the rest of
    // two lines in four; the other deletes every other line from the last,
    // so lines of each item are deleted unreceived, received in part and
    // received in full, and lines are left with something outstanding.
    const pid_t receiver = brindle::testing::startLane([&] {
        go.wait();
        OrderPosting posting(ctx);
        for (const Placed& p : placed)
            if (posting.setProvided(p.recNo, 2).ok)
                logLine(receiveLog, "R " + QByteArray::number(p.recNo) + " 2");
        for (size_t i = 0; i < placed.size(); ++i)
            if (const Placed& p = placed[i]; i % 4 < 2 && posting.receiveAll(p.recNo).ok)
                logLine(receiveLog, "R " + QByteArray::number(p.recNo) + " " + QByteArray::number(p.units));
        return 0;
    });
    const pid_t deleter = brindle::testing::startLane([&] {
        go.wait();
        OrderPosting posting(ctx);
        for (size_t i = placed.size(); i-- > 0;)
            if (i % 2 == 1 && posting.deleteLine(placed[i].recNo).ok)
                logLine(deleteLog, "D " + QByteArray::number(placed[i].recNo));
        return 0;
    });
    go.send();
    go.send();
    EXPECT_EQ(brindle::testing::laneResult(receiver), "done");
    EXPECT_EQ(brindle::testing::laneResult(deleter), "done");

    // The independent sum: every receipt stays on hand; what is still
    // outstanding on the lines left is on order.
    std::set<uint32_t> deleted;
    std::map<uint32_t, double> received = receivedOf(receiveLog, &deleted);
    receivedOf(deleteLog, &deleted);
    EXPECT_EQ(deleted.size(), size_t(kLines / 2)) << "each delete went through, before or after receipts";
    std::map<QString, double> onHand, onOrder;
    double value = 0;
    for (const Placed& p : placed) {
        onHand[p.code] += received[p.recNo];
        if (!deleted.count(p.recNo)) {
            onOrder[p.code] += p.units - received[p.recNo];
            value += p.units * 2;
        }
    }
    const std::vector<OrderLine> left = SupplierOrders(f.path(), 1).lines("7-1");
    EXPECT_EQ(left.size(), size_t(kLines / 2));
    for (const OrderLine& l : left) {
        EXPECT_FALSE(deleted.count(l.recNo)) << l.recNo;
        EXPECT_EQ(l.ordProv, received[l.recNo]) << l.recNo;
    }
    data::Table t;
    t.open(f.path(), "Materials.DBF");
    for (const QString& code : codes) {
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {code + "-1"}));
        EXPECT_EQ(t.field("NOITEMS").asFloat(), 100.0 + onHand[code]) << code.toStdString();
        EXPECT_EQ(t.field("ITEMSTOCK").asFloat(), onOrder[code]) << code.toStdString();
    }
    EXPECT_DOUBLE_EQ(SupplierOrders(f.path(), 1).order("7-1")->ordAmount, value);
}

// Regression: a line another lane saved while the order was being deleted
// (its lines taken off one by one) was left under the deleted order, with
// its quantity still on order.  Run many times: the other lane's save falls
// anywhere in the delete.
TEST(OrderLanes, NoLaneAddsALineToAnOrderBeingDeleted)
{
    brindle::testing::DataFixture f;
    laneShop(f, {"WIDGET", "GADGET"});
    const auto lineOf = [](const QString& code, double units) {
        LineSave s;
        s.stockNo = code;
        s.itemKey = code + "-1";
        s.ordered = units;
        s.unitChar = 2;
        s.lineAmtCents = qint64(units * 200);
        return s;
    };
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        SupplierOrder order;
        order.coyCode = "1";
        order.orderNo = QString::number(100 + run);
        order.ordCoyNo = order.orderNo + "-1";
        order.suppCode = "ACME";
        order = SupplierOrders(f.path(), 1).appendOrder(order);
        OrderContext ctx = loadOrderContext(f.path(), 1, QString());
        ctx.showOrder(order);
        OrderPosting mine(ctx);
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(mine.saveLine(lineOf(i % 2 ? "WIDGET" : "GADGET", 1)).ok);
        brindle::testing::Signal ready, go;
        const pid_t lane = brindle::testing::startLane([&] {
            OrderPosting theirs(ctx);
            ready.send();
            go.wait();
            theirs.saveLine(lineOf("WIDGET", 3));   // saved before the delete, or refused
            return 0;
        });
        ready.wait();
        go.send();
        const PostingOutcome out = mine.deleteOrder();
        EXPECT_EQ(brindle::testing::laneResult(lane), "done");
        ASSERT_TRUE(out.ok) << out.failure.toStdString();
        EXPECT_TRUE(SupplierOrders(f.path(), 1).lines(order.ordCoyNo).empty()) << "no line outlives its order";
        EXPECT_FALSE(SupplierOrders(f.path(), 1).order(order.ordCoyNo));
        data::Table items;
        items.open(f.path(), "Materials.DBF");
        for (items.first(); !items.eof(); items.next())
            EXPECT_EQ(items.field("ITEMSTOCK").asFloat(), 0.0) << "nothing left on order";
    }
}

} // namespace order_lanes_test
