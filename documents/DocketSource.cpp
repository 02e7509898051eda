/*
 * Fills the order docket and stock-line structures from the sale tables with parameterised
 * selects. readOrderDocket makes its reads over one connection: header and payment first, then the
 * sale lines, then the customer's name, which needs the client code from the header and so comes
 * last. Nothing is cached, so a second call sees the tables as they are by then. Neither function
 * catches errors; a failed read passes to the caller.
 */
#include "documents/DocketSource.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "documents/ReceiptSource.h"

namespace brindle::documents {

namespace {

using data::sql::Query;

// A text column; empty when the table has no such column.
QString optionalText(Query& q, const QString& name)
{
    // field() is asked only for a column the result has, so an older table gives an empty text
    // here.
    return q.fieldIndex(name) >= 0 ? q.field(name).asString() : QString();
}

}  // namespace

OrderDocket readOrderDocket(const QString& dataDir, int coyCode, double slipNo)
{
    OrderDocket docket;
    data::sql::Connection db(dataDir);
    docket.header = readDocketHeader(db, coyCode, slipNo);
    docket.payment = readPaymentRecord(db, coyCode, slipNo);

    Query details(db);
    // Lines marked "NO" are dropped in the query itself. A docket whose lines all carry that mark
    // ends with empty lines, which is no error here.
    details.setSql({QStringLiteral("SELECT * FROM SALESDET"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
                    QStringLiteral("AND SLIPNO =:fSaleSlip"), QStringLiteral("AND LINKCODE <>:sNoPrint")});
    details.setParam(QStringLiteral("iCoyCode"), coyCode);
    details.setParam(QStringLiteral("fSaleSlip"), slipNo);
    details.setParam(QStringLiteral("sNoPrint"), QStringLiteral("NO"));
    details.open();
    for (details.first(); !details.eof(); details.next()) {
        OrderLine line;
        line.saleDesc = details.field(QStringLiteral("SALEDESC")).asString();
        line.noItems = details.field(QStringLiteral("NOITEMS")).asFloat();
        line.netPrice = details.field(QStringLiteral("NETPRICE")).asFloat();
        line.linkCode = details.field(QStringLiteral("LINKCODE")).asString();
        line.fdesc = optionalText(details, QStringLiteral("fdesc"));
        line.prnGrp = optionalText(details, QStringLiteral("prngrp"));
        line.lineRecpt = optionalText(details, QStringLiteral("linerecpt"));
        docket.lines.push_back(line);
    }
    details.close();

    // Without a header or a client code there is nobody to look up, and customerFullName stays
    // empty.
    if (docket.header && !docket.header->cliCode.isEmpty()) {
        Query client(db);
        client.setSql({QStringLiteral("select coycode, clicode,fullname from clients"),
                       QStringLiteral("where coycode =:sCoyCode and clicode =:sCliCode")});
        // The company code is bound as text for this table, not as the integer used above: company
        // 3 is sent as "3".
        client.setParam(QStringLiteral("sCoyCode"), QString::number(coyCode));
        client.setParam(QStringLiteral("sCliCode"), docket.header->cliCode);
        client.open();
        client.first();
        if (!client.eof())
            docket.customerFullName = client.field(QStringLiteral("fullname")).asString();
    }
    return docket;
}

// The order of this vector is the order in which a split order's dockets are laid out.
std::vector<StockLineRow> readStockLines(const QString& dataDir, int coyCode)
{
    data::sql::Connection db(dataDir);
    Query q(db);
    q.setSql({QStringLiteral("select * from stkline where coycode =:iCoyCode")});
    q.setParam(QStringLiteral("iCoyCode"), coyCode);
    q.open();
    std::vector<StockLineRow> rows;
    for (q.first(); !q.eof(); q.next())
        rows.push_back(
            {q.field(QStringLiteral("CNTRLCODE")).asString(), q.field(QStringLiteral("STKDESC")).asString()});
    return rows;
}

}  // namespace brindle::documents
