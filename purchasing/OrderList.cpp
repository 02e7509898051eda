/*
 * Reads one company's orders from STKORDER, either sorted with an optional key or searched by part
 * of a code. Both ways build the SQL text, bind the values as parameters and let orderListRows run
 * the query and copy the rows out. Each call opens its own connection, so nothing is kept between
 * calls but the folder and company.
 */
#include "purchasing/OrderList.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"

#include <utility>

namespace brindle::purchasing {

namespace {

// Expects the SQL and every parameter to be set already, since it opens the query itself. The rows
// are copies and outlive the query.
std::vector<OrderListRow> orderListRows(data::sql::Query& q)
{
    std::vector<OrderListRow> out;
    q.open();
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.field(QStringLiteral("ORDERNO")).asString(), q.field(QStringLiteral("DESC")).asString(),
                       q.field(QStringLiteral("ORDDATE")).asDate(), q.field(QStringLiteral("ORDAMOUNT")).asFloat(),
                       q.field(QStringLiteral("SUPPCODE")).asString(), q.field(QStringLiteral("CLICODE")).asString()});
    return out;
}

} // namespace

OrderList::OrderList(QString dataFolder, int coyCode) : dataFolder_(std::move(dataFolder)), coyCode_(coyCode) {}

std::vector<OrderListRow> OrderList::sorted(OrderListSort sort, const QString& keyCode) const
{
    data::sql::Connection db(dataFolder_);
    data::sql::Query q(db);
    QStringList sql{QStringLiteral("SELECT * FROM STKORDER"), QStringLiteral("WHERE COYCODE =:sCoyCode")};
    const QString key = keyCode.trimmed();
    switch (sort) {
    case OrderListSort::BySupplier:
        if (!key.isEmpty())
            sql << QStringLiteral("AND SUPPCODE =:sKeyCode");
        sql << QStringLiteral("ORDER BY SUPPCODE,ORDDATE");
        break;
    case OrderListSort::ByDate:
        sql << QStringLiteral("ORDER BY ORDDATE");
        break;
    case OrderListSort::ByCustomer:
        if (!key.isEmpty())
            sql << QStringLiteral("AND CLICODE =:sKeyCode");
        sql << QStringLiteral("ORDER BY CLICODE,ORDDATE");
        break;
    }
    q.setSql(sql);
    q.setParam(QStringLiteral("sCoyCode"), QString::number(coyCode_));
    // Must match the switch above: the parameter is bound in just the cases where its clause was
    // added. ByDate ignores the key.
    if (sort != OrderListSort::ByDate && !key.isEmpty())
        q.setParam(QStringLiteral("sKeyCode"), key);
    return orderListRows(q);
}

std::vector<OrderListRow> OrderList::search(const char* column, const QString& text) const
{
    const QString typed = text.trimmed();
    // A blank search lists every order of the company by supplier and date.
    if (typed.isEmpty())
        return sorted(OrderListSort::BySupplier, {});
    data::sql::Connection db(dataFolder_);
    data::sql::Query q(db);
    // A column name cannot be a bound parameter, so it is put into the text; the callers below
    // pass fixed names. Without ORDER BY, matches come in no promised order.
    q.setSql({QStringLiteral("SELECT * FROM STKORDER"), QStringLiteral("WHERE COYCODE=:sCoyCode"),
              QStringLiteral("AND UPPER(%1) LIKE UPPER(:sText)").arg(QLatin1String(column))});
    q.setParam(QStringLiteral("sCoyCode"), QString::number(coyCode_));
    // Matches anywhere in the code and in either letter case: "ac" finds "BAC01".
    q.setParam(QStringLiteral("sText"), QLatin1Char('%') + typed + QLatin1Char('%'));
    return orderListRows(q);
}

std::vector<OrderListRow> OrderList::searchClient(const QString& text) const
{
    return search("CLICODE", text);
}

std::vector<OrderListRow> OrderList::searchSupplier(const QString& text) const
{
    return search("SUPPCODE", text);
}

} // namespace brindle::purchasing
