#pragma once
// The purchasing shop with one open order 7 of supplier ACME (company 1) and
// the order context on it, for the order screen, line and fulfilment tests.
//
//   item     supplier  on hand  on order  buy   retail   other
//   WIDGET   ACME      3        2         2.00  4.00     BUSCODE W-77, bar code 9411
//   NEGATIV  ACME      -3       0         1.00  2.00
//   kiwi     ACME      1        0         1.00  2.00     lower-case code
//   OTHERS   BETA      5        0         1.00  2.00
//
//   supplier KIWI of company 1 is registered for GST (15 %); ACME is not.
//
//   OrderShop s;
//   OrderLineEntry entry(s.ctx, LineStatus::Add);
#include "data/LaneProcesses.h"
#include "purchasing/OrderContext.h"
#include "purchasing/OrderPosting.h"
#include "purchasing/SupplierOrders.h"
#include "purchasing_fixture.h"

namespace brindle::testing {

// Another lane holding the lock of an item's row until release().
class ItemHeldElsewhere {
public:
    ItemHeldElsewhere(const QString& dataDir, const QString& matCodeCoy)
    {
        lane_ = startLane([&] {
            data::Table t;
            t.open(dataDir, "Materials.DBF");
            if (!t.locate({"MATCODECOY"}, {matCodeCoy}))
                return 1;
            t.edit();
            locked_.send();
            release_.wait();
            t.cancel();
            return 0;
        });
        locked_.wait();
    }
    // Lets the row go; "done" when the lane held it as asked.
    std::string release()
    {
        release_.send();
        return laneResult(lane_);
    }

private:
    Signal locked_;
    Signal release_;
    pid_t lane_ = 0;
};

struct OrderShop {
    OrderShop()
    {
        shop.data.insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", "KIWI"}, {"SUPPCOY", "1-KIWI"},
                                        {"BUSNAME", "Kiwi Supplies"}, {"GSTREG", 1}});
        shop.item(1, "WIDGET", "Widget", "FRUIT", 3, 2.00,
                  {{"SUPPCODE", "ACME"}, {"ITEMSTOCK", 2.0}, {"BUSCODE", "W-77"}, {"BARCODE", "9411"}});
        shop.item(1, "NEGATIV", "Short item", "FRUIT", -3, 1.00, {{"SUPPCODE", "ACME"}});
        shop.item(1, "kiwi", "Kiwifruit", "FRUIT", 1, 1.00, {{"SUPPCODE", "ACME"}});
        shop.item(1, "OTHERS", "Other supplier's", "FRUIT", 5, 1.00, {{"SUPPCODE", "BETA"}});
        order = addOrder("7", "ACME");
        ctx = purchasing::loadOrderContext(shop.dataDir(), 1, QString());
        ctx.showOrder(order);
    }

    purchasing::SupplierOrder addOrder(const QString& no, const QString& supp, int sent = 0, int status = 0)
    {
        purchasing::SupplierOrder o;
        o.coyCode = "1";
        o.orderNo = no;
        o.ordCoyNo = purchasing::orderKey(no, 1);
        o.ordSupNo = purchasing::orderSupplierKey(no, supp);
        o.suppCode = supp;
        o.ordDate = QDate(2024, 3, 10);
        o.sent = sent;
        o.status = status;
        return purchasing::SupplierOrders(shop.dataDir(), 1).appendOrder(o);
    }

    // A line of the order as the line screen would have written it, with
    // the order value raised by its amount.
    purchasing::OrderLine addLine(const QString& stockNo, double ordered, double provided, double amount,
                                  const QString& ordCoyNo = "7-1")
    {
        purchasing::OrderLine l;
        l.coyCode = 1;
        l.ordNoCoy = ordCoyNo;
        l.ordNum = ordCoyNo.section('-', 0, 0);
        l.suppCode = "ACME";
        l.stockNo = stockNo;
        l.lineDesc = stockNo.toLower();
        l.lineUnits = ordered;
        l.ordProv = provided;
        l.unitChar = ordered != 0 ? amount / ordered : 0;
        l.lineAmt = amount;
        l.lineItem = "S";
        const purchasing::OrderLine stored = purchasing::SupplierOrders(shop.dataDir(), 1).appendLine(l);
        data::Table t;
        t.open(shop.dataDir(), purchasing::kOrderTable);
        if (t.locate({"ORDCOYNO"}, {ordCoyNo})) {
            t.edit();
            t.field("ORDAMOUNT").setFloat(t.field("ORDAMOUNT").asFloat() + amount);
            t.post();
        }
        return stored;
    }

    double stock(const QString& code, const char* column = "NOITEMS") const
    {
        return shop.itemValue(1, code, column).toDouble();
    }
    std::optional<purchasing::SupplierOrder> storedOrder(const QString& key = "7-1") const
    {
        return purchasing::SupplierOrders(shop.dataDir(), 1).order(key);
    }
    std::vector<purchasing::OrderLine> lines(const QString& key = "7-1") const
    {
        return purchasing::SupplierOrders(shop.dataDir(), 1).lines(key);
    }

    PurchasingShop shop;
    purchasing::SupplierOrder order;
    purchasing::OrderContext ctx;
};

} // namespace brindle::testing
