/*
 * Fills an OrderContext in two stages: loadOrderContext sets the company's GST state and
 * multi-item mode, then showOrder or setOrderSupplier adds the order's supplier. Both go through
 * one supplier lookup, which keeps gstOn in step with suppCode.
 */
#include "purchasing/OrderContext.h"

#include "purchasing/SupplierOrders.h"
#include "shell/CompanyControl.h"
#include "shell/Settings.h"
#include "stock/StockRecords.h"

namespace brindle::purchasing {

void OrderContext::showOrder(const SupplierOrder& order)
{
    ordCoyNo = order.ordCoyNo;
    orderNo = order.orderNo;
    setOrderSupplier(*this, order.suppCode);
}

void OrderContext::clearOrder()
{
    // The company's rate and the filter stay; gstOn gives 0 until a supplier is set again.
    ordCoyNo.clear();
    orderNo.clear();
    suppCode.clear();
    supplierGst = false;
}

OrderContext loadOrderContext(const QString& dataFolder, int coyCode, const QString& suppFilter)
{
    OrderContext ctx;
    ctx.dataFolder = dataFolder;
    ctx.coyCode = coyCode;
    ctx.suppFilter = suppFilter;
    if (const std::optional<shell::CompanyRecord> coy = shell::CompanyControl(dataFolder).company(coyCode)) {
        ctx.coyGst = coy->gstEnabled;
        ctx.gstPercent = coy->gstPercent;
        ctx.addGst = !coy->useTable1;
    }
    if (const std::optional<shell::PosSettings> settings = shell::readFirstSettingsRow(dataFolder))
        ctx.multiItem = settings->clothing == 1;
    return ctx;
}

std::optional<QString> setOrderSupplier(OrderContext& ctx, const QString& suppCode)
{
    ctx.suppCode = suppCode.trimmed();
    // Reset before the lookup, so a blank or unknown code cannot keep the previous supplier's
    // registration.
    ctx.supplierGst = false;
    if (ctx.suppCode.isEmpty())
        return std::nullopt;
    // The key joins company and trimmed code: 1 and " ACME " give "1-ACME".
    const std::optional<stock::Supplier> s =
        stock::StockRecords(ctx.dataFolder).supplier(QString::number(ctx.coyCode) + QLatin1Char('-') + ctx.suppCode);
    if (!s)
        return std::nullopt;
    ctx.supplierGst = s->gstReg == 1;
    return s->busName;
}

} // namespace brindle::purchasing
