#pragma once
// What the supplier order screen and every screen it opens work in: the
// company, the supplier filter, the order shown (by its key), the GST state
// and multi-item mode.  The order screen fills it; the line screen, the
// detail-item prompt, fulfilment and the batch dialog are handed it and
// write by key on a fresh read of the rows, never through another screen's
// open tables.
//
//   OrderContext ctx = loadOrderContext(dataFolder, 1, QString());   // company 1, all suppliers
//   ctx.showOrder(order);               // key, number and supplier of the order shown
//   setOrderSupplier(ctx, "ACME");      // GSTREG of the order's supplier
//   double gst = ctx.gstOn(10.0);       // 1.50 at 15 % from a registered supplier, else 0
//
// loadOrderContext throws data::DataError when a table cannot be read; a
// company without a control row gets no GST and prices that include it.
#include <QString>

#include <optional>

namespace brindle::purchasing {

struct SupplierOrder;

struct OrderContext {
    QString dataFolder;
    int coyCode = 0;            // iCoyCode
    QString suppFilter;         // sSuppCode of the opener: empty lists every supplier's orders
    // The order shown; empty while there is none.
    QString ordCoyNo;           // ORDCOYNO, the key every write finds the order by
    QString orderNo;            // ORDERNO
    QString suppCode;           // the order's supplier (the supplier box)
    // GST.
    double gstPercent = 0;      // dGSTPercent: the company's rate
    bool coyGst = false;        // bCoyGST: the company is registered
    bool addGst = true;         // bAddGST: stock prices include GST (USETABLE1 is not 1)
    bool supplierGst = false;   // bGSTEnabled: the order's supplier is registered (GSTREG = 1)
    bool multiItem = false;     // bClSh: WZGlobal.dbf CLOTHING = 1

    // GST on an amount bought from the order's supplier: amount × rate / 100
    // when the supplier is registered, else 0.
    double gstOn(double amount) const { return supplierGst ? amount * gstPercent / 100.0 : 0.0; }
    void showOrder(const SupplierOrder& order);
    void clearOrder();
};

// The company's GST state from JXCntrl.DBF and multi-item mode from the
// settings table, when its file is there.
OrderContext loadOrderContext(const QString& dataFolder, int coyCode, const QString& suppFilter);
// Puts the supplier into the context and reads its GST registration.
// Returns the supplier's name, or nullopt when the company has no supplier
// with that code (bGSTEnabled is then false).
std::optional<QString> setOrderSupplier(OrderContext& ctx, const QString& suppCode);

} // namespace brindle::purchasing
