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

#include <gtest/gtest.h>

namespace order_lanes_test {

using namespace brindle;
using namespace brindle::purchasing;

TEST(OrderLanes, ReceivingWhileAnotherLaneSellsLosesNoCount)
{
    brindle::testing::DataFixture f;
    f.create();
    f.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}, {"GSTENABLED", 1}, {"GSTPERCENT", 15.0}});
    f.insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", "ACME"}, {"SUPPCOY", "1-ACME"}, {"BUSNAME", "Acme"}});
    for (const char* code : {"WIDGET", "GADGET"})
        f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", code}, {"MATCODECOY", QString(code) + "-1"},
                                   {"MATDESC", code}, {"SUPPCODE", "ACME"}, {"NOITEMS", 100.0},
                                   {"ITEMSTOCK", 0.0}, {"MATBUY", 2.0}, {"MATPRICE", 4.0}, {"MATACTIVE", 1}});
    SupplierOrder order;
    order.coyCode = "1";
    order.orderNo = "7";
    order.ordCoyNo = "7-1";
    order.suppCode = "ACME";
    SupplierOrders(f.path(), 1).appendOrder(order);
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

} // namespace order_lanes_test
