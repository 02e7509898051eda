/*
 * Turns counter sales of a supplier's items into lines on an order. One function queries the
 * docket lines joined to the item table; the other adds them up per item and saves one order line
 * for each item not yet on the order. Items are saved one at a time, so one that fails is reported
 * and the rest still go through.
 */
#include "purchasing/SalesPick.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "data/Table.h"
#include "pos/Money.h"
#include "purchasing/OrderContext.h"
#include "purchasing/OrderPosting.h"
#include "purchasing/SupplierOrders.h"
#include "stock/StockValues.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <set>

namespace brindle::purchasing {

bool salesLinesAvailable(const QString& dataFolder)
{
    // QDir name filters ignore letter case unless told otherwise, so SALESDET.DBF is found as
    // well, even where file names are case-sensitive.
    const QStringList found = QDir(dataFolder).entryList({QStringLiteral("SalesDet.dbf")}, QDir::Files);
    return !found.isEmpty();
}

std::vector<SoldItemRow> soldItemsOfSupplier(const QString& dataFolder, int coyCode, const QString& suppCode,
                                             const QDate& from, const QDate& to)
{
    data::sql::Connection db(dataFolder);
    data::sql::Query q(db);
    QStringList sql{QStringLiteral("SELECT S.MATCODE, M.MATDESC, M.MATPRICE, S.SALEDATE, S.NOITEMS"),
                    QStringLiteral("FROM SALESDET S, MATERIALS M"),
                    QStringLiteral("WHERE S.COYCODE =:iCoyCode"),
                    QStringLiteral("AND M.COYCODE =:iCoyCode"),
                    QStringLiteral("AND M.SUPPCODE =:sSuppCode"),
                    QStringLiteral("AND M.MATCODE = S.MATCODE")};
    // One valid date alone is ignored and sales of all dates are returned. The date parameters are
    // set under the same test, since without the clause the SQL does not name them.
    const bool dated = from.isValid() && to.isValid();
    if (dated)
        sql << QStringLiteral("AND (S.SALEDATE BETWEEN :StartDate AND :EndDate)");
    sql << QStringLiteral("ORDER BY S.MATCODE");
    q.setSql(sql);
    q.setParam(QStringLiteral("iCoyCode"), coyCode);
    q.setParam(QStringLiteral("sSuppCode"), suppCode.trimmed());
    if (dated) {
        q.setParam(QStringLiteral("StartDate"), from);
        q.setParam(QStringLiteral("EndDate"), to);
    }
    q.open();
    std::vector<SoldItemRow> out;
    // Fields are taken by position, so the SELECT list, these indexes and the member order of
    // SoldItemRow must change together.
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.field(0).asString(), q.field(1).asString(), q.field(2).asFloat(), q.field(3).asDate(),
                       q.field(4).asFloat()});
    return out;
}

SalesPickOutcome addLinesFromSales(const OrderContext& ctx, const std::vector<SoldItemRow>& rows)
{
    SalesPickOutcome out;
    // The quantity sold of each item, in the order the rows name them.
    std::vector<QString> codes;
    // The map adds up and codes keeps the order of first appearance, which a map alone would lose.
    // Rows B 2, A 1, B 3 give B 5, then A 1.
    std::map<QString, double> sold;
    for (const SoldItemRow& r : rows) {
        if (!sold.count(r.matCode))
            codes.push_back(r.matCode);
        sold[r.matCode] += r.noItems;
    }
    SupplierOrders orders(ctx.dataFolder, ctx.coyCode);
    std::set<QString> onOrder;
    for (const OrderLine& l : orders.lines(ctx.ordCoyNo))
        onOrder.insert(l.stockNo);
    const OrderItemFinder finder(ctx.dataFolder, ctx.coyCode);
    OrderPosting posting(ctx);
    for (const QString& code : codes) {
        if (onOrder.count(code)) {
            ++out.alreadyOnOrder;
            continue;
        }
        const std::optional<stock::StockItem> item = finder.findBy(ItemMatch::MatCode, code);
        // The item may have gone since the rows were read; it is reported and the loop carries on.
        if (!item) {
            out.failures << code + QStringLiteral(": the item is no longer in the item table.");
            continue;
        }
        LineSave s;
        s.newLine = true;
        // Key, description and prices come from the item as it is now, not from the row. Only the
        // code and the quantity come from the sales.
        s.itemKey = item->matCodeCoy;
        s.stockNo = item->matCode;
        s.lineDesc = item->matDesc;
        s.ordered = sold[code];
        s.unitChar = item->matBuy;
        s.lineAmtCents = pos::Money::cents(item->matBuy * s.ordered);
        s.netAmt = item->matPrice;
        const PostingOutcome r = posting.saveLine(s);
        if (r.ok) {
            ++out.linesAdded;
            out.orderAmount = r.orderAmount;
            onOrder.insert(code);
        } else {
            out.failures << code + QStringLiteral(": ") + r.failure;
        }
    }
    // The amount is read back from the order, so it is filled in even when no line was added. If
    // the order is not found, the amount from the last saved line stands, or 0 without one.
    if (const std::optional<SupplierOrder> o = orders.order(ctx.ordCoyNo))
        out.orderAmount = o->ordAmount;
    return out;
}

} // namespace brindle::purchasing
