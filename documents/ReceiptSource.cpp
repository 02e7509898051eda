/*
 * Collects all that one receipt needs from a data folder into a ReceiptDocket. readReceiptDocket
 * drives the work: it reads the header and payment record, uses the header's cashier number to
 * find a first name, gathers the sale lines, then looks up a stock item for the lines that carry a
 * code. Company details come last, because the docket's department may replace some of them. The
 * queries share one Connection, while CompanyControl is given the folder itself. A row that is not
 * found leaves its part of the docket empty and does not stop the rest.
 */
#include "documents/ReceiptSource.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "shell/CompanyControl.h"

namespace brindle::documents {

namespace {

using data::sql::Query;

// Reads from the row the query stands on, so callers first move to a row and test eof().
QString text(Query& q, const char* name)
{
    return q.field(QString::fromLatin1(name)).asString();
}

double number(Query& q, const char* name)
{
    return q.field(QString::fromLatin1(name)).asFloat();
}

// keyField goes into the statement as text because a column name cannot be a bound parameter; pass
// only fixed column names here. The key itself is bound. The caller reuses one Query for many
// lookups, so the statement and both parameters are set anew on each call.
std::optional<StockItem> findItem(Query& q, const char* keyField, int coyCode, const QString& key)
{
    q.setSql({QStringLiteral("SELECT MATCODE, BARCODE, MATPRICE, UNITS FROM MATERIALS"),
              QStringLiteral("WHERE %1 =:sKey").arg(QLatin1String(keyField)), QStringLiteral("AND COYCODE =:iCoyCode")});
    q.setParam(QStringLiteral("sKey"), key);
    q.setParam(QStringLiteral("iCoyCode"), coyCode);
    q.open();
    q.first();
    // With several matching rows the first one the query returns is used; the statement sets no
    // order.
    if (q.eof())
        return std::nullopt;
    return StockItem{text(q, "MATCODE"), text(q, "BARCODE"), number(q, "MATPRICE"), text(q, "UNITS")};
}

}  // namespace

std::optional<DocketHeader> readDocketHeader(data::sql::Connection& db, int coyCode, double slipNo)
{
    Query sales(db);
    sales.setSql({QStringLiteral("SELECT * FROM CSHSALES C"), QStringLiteral("WHERE C.COYCODE =:iCoyCode"),
                  QStringLiteral("AND C.SLIPNO =:dSlipNo")});
    sales.setParam(QStringLiteral("iCoyCode"), coyCode);
    sales.setParam(QStringLiteral("dSlipNo"), slipNo);
    sales.open();
    sales.first();
    if (sales.eof())
        return std::nullopt;
    DocketHeader h;
    h.slipNo = number(sales, "SLIPNO");
    h.slipDate = sales.field(QStringLiteral("SLIPDATE")).asDate();
    h.netAmt = number(sales, "NETAMT");
    h.gstAmt = number(sales, "GSTAMT");
    h.saleType = text(sales, "SALETYPE");
    h.tendered = number(sales, "TENDERED");
    h.change = number(sales, "CHANGE");
    h.cashier = text(sales, "CASHIER");
    h.cashIn = number(sales, "CASHIN");
    h.cliCode = text(sales, "CLICODE");
    // These three columns are read only when the table has them. SELECT * keeps the statement
    // valid without them, and the header field then keeps its default.
    if (sales.fieldIndex(QStringLiteral("CUSTOMER")) >= 0)
        h.customer = text(sales, "CUSTOMER");
    if (sales.fieldIndex(QStringLiteral("DEPT")) >= 0)
        h.dept = text(sales, "DEPT");
    if (sales.fieldIndex(QStringLiteral("saletext")) >= 0)
        h.saleText = text(sales, "saletext");
    return h;
}

std::optional<PaymentRecord> readPaymentRecord(data::sql::Connection& db, int coyCode, double slipNo)
{
    Query receipt(db);
    receipt.setSql({QStringLiteral("SELECT * FROM RECEIPT"), QStringLiteral("WHERE COYCODE =:sCoyCode"),
                    QStringLiteral("AND RECEIPTNO =:sReceiptNo")});
    // Unlike the header query, which binds numbers, both keys are bound as text here. The docket
    // number must have the same text form as the stored RECEIPTNO to match.
    receipt.setParam(QStringLiteral("sCoyCode"), QString::number(coyCode));
    receipt.setParam(QStringLiteral("sReceiptNo"), generalNumberText(slipNo));
    receipt.open();
    receipt.first();
    if (receipt.eof())
        return std::nullopt;
    PaymentRecord p;
    p.cash = number(receipt, "CASH");
    p.eftpos = number(receipt, "EFTPOS");
    p.cashOut = number(receipt, "CASHOUT");
    p.coupon = number(receipt, "COUPON");
    p.credNote = number(receipt, "CREDNOTE");
    p.cc1 = number(receipt, "CC1");
    p.cc2 = number(receipt, "CC2");
    p.cc3 = number(receipt, "CC3");
    p.cc1Name = text(receipt, "CC1NAME");
    p.cc2Name = text(receipt, "CC2NAME");
    p.cc3Name = text(receipt, "CC3NAME");
    p.recDate = receipt.field(QStringLiteral("RECDATE")).asDate();
    return p;
}

// The lines, payment and company are read even when the header is missing, so the caller has to
// test docket.header before it uses the result.
ReceiptDocket readReceiptDocket(const QString& dataDir, int coyCode, double slipNo)
{
    ReceiptDocket docket;
    data::sql::Connection db(dataDir);
    docket.header = readDocketHeader(db, coyCode, slipNo);
    docket.payment = readPaymentRecord(db, coyCode, slipNo);

    // The cashier number is known only from the header. An unknown user leaves cashierName as it
    // was.
    if (docket.header) {
        Query user(db);
        user.setSql({QStringLiteral("SELECT FNAME FROM VUXPWORD"), QStringLiteral("WHERE USERNO =:sUserno")});
        user.setParam(QStringLiteral("sUserno"), docket.header->cashier);
        user.open();
        user.first();
        if (!user.eof())
            docket.cashierName = text(user, "FNAME");
    }

    Query details(db);
    details.setSql({QStringLiteral("SELECT * FROM SALESDET"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
                    QStringLiteral("AND SLIPNO =:fSaleSlip")});
    details.setParam(QStringLiteral("iCoyCode"), coyCode);
    details.setParam(QStringLiteral("fSaleSlip"), slipNo);
    details.open();
    for (details.first(); !details.eof(); details.next()) {
        DocketLine line;
        line.matCode = text(details, "MATCODE");
        line.saleDesc = text(details, "SALEDESC");
        line.netPrice = number(details, "NETPRICE");
        line.noItems = number(details, "NOITEMS");
        line.unitPrice = number(details, "UNITPRICE");
        line.cliCode = text(details, "CLICODE");
        line.cashOut = number(details, "CASHOUT");
        docket.lines.push_back(line);
    }
    details.close();

    Query items(db);
    // Taken by reference so that the items found are stored in the docket's own lines. The detail
    // rows have all been read and that query closed before these lookups start.
    for (DocketLine& line : docket.lines) {
        if (line.matCode.isEmpty())
            continue;
        line.byCode = findItem(items, "MATCODE", coyCode, line.matCode);
        // The barcode is tried only when the code lookup fails and the line has no CLICODE. A line
        // with code 9400 and no such MATCODE is looked up as BARCODE 9400, but with a CLICODE it
        // keeps neither item.
        if (!line.byCode && line.cliCode.isEmpty())
            line.byBarcode = findItem(items, "BARCODE", coyCode, line.matCode);
    }

    const shell::CompanyControl control(dataDir);
    docket.company.coyCode = coyCode;
    if (const auto company = control.company(coyCode)) {
        docket.company.busName = company->busName;
        docket.company.phoneNo = company->phoneNo;
        docket.company.gstNumber = company->gstNumber;
        // The flag that hides the cashier is held in the company record as useDiTbl2.
        docket.company.hideCashier = company->useDiTbl2;
    }
    // Must follow the company block, since it overwrites the name and phone set there. The tax
    // number and the cashier flag stay the company's own.
    if (docket.header && !docket.header->dept.isEmpty()) {
        if (const auto dept = control.department(coyCode, docket.header->dept)) {
            docket.company.busName = dept->busName;
            docket.company.phoneNo = dept->phoneNo;
        }
    }
    return docket;
}

}  // namespace brindle::documents
