#include "endofday/DayTotals.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/SaleTypes.h"
#include "pos/SaleRecords.h"

namespace brindle::endofday {

namespace {

using Params = std::vector<std::pair<QString, QVariant>>;

const QStringList kByCompanyDocket = {QStringLiteral("AND BANKED =:iBanked"), QStringLiteral("AND SLIPDATE =:BegDate")};
const QStringList kByCompanyPayment = {QStringLiteral("AND BANKED =:iBanked"), QStringLiteral("AND RECDATE =:BegDate")};

QStringList lines(std::initializer_list<QString> head, const QStringList& tail)
{
    QStringList l(head);
    l << tail;
    return l;
}

} // namespace

std::vector<DayStatement> bankingStatements(int coyCode, const QDate& day)
{
    const QVariant iCoy(coyCode), sCoy(QString::number(coyCode)), date(day), zero(0);
    // Each statement: the sale tables of one company and one day; the
    // docket and payment rows not yet banked (docket lines carry no mark).
    return {
        {QStringLiteral("coupons"),
         lines({QStringLiteral("SELECT SUM(COUPON) FROM RECEIPT"), QStringLiteral("WHERE COYCODE =:sCoyCode")},
               kByCompanyPayment),
         {{"sCoyCode", sCoy}, {"iBanked", zero}, {"BegDate", date}}},
        {QStringLiteral("cashIn"),
         lines({QStringLiteral("SELECT SUM(CASHIN) FROM CSHSALES"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
                QStringLiteral("AND CASHIN <>:dCash"), QStringLiteral("AND SALETYPE <>:sRefund")},
               kByCompanyDocket),
         {{"iCoyCode", iCoy}, {"dCash", 0.0}, {"sRefund", refundSaleType()}, {"iBanked", zero}, {"BegDate", date}}},
        {QStringLiteral("refundCash"),
         lines({QStringLiteral("SELECT SUM(TENDERED) FROM CSHSALES"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
                QStringLiteral("AND SALETYPE =:sRefund")},
               kByCompanyDocket),
         {{"iCoyCode", iCoy}, {"sRefund", refundSaleType()}, {"iBanked", zero}, {"BegDate", date}}},
        {QStringLiteral("refundLines"),
         {QStringLiteral("SELECT SUM(NETPRICE) FROM SALESDET"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
          QStringLiteral("AND NETPRICE <:dAmt"), QStringLiteral("AND MATCODE <>:sDiscount"),
          QStringLiteral("AND SALEDATE =:BegDate")},
         {{"iCoyCode", iCoy}, {"dAmt", 0.0}, {"sDiscount", pos::LineCode::Voucher}, {"BegDate", date}}},
        {QStringLiteral("cheques"),
         lines({QStringLiteral("SELECT SUM(TENDERED) FROM CSHSALES"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
                QStringLiteral("AND SALETYPE =:sCheque")},
               kByCompanyDocket),
         {{"iCoyCode", iCoy}, {"sCheque", chequeSaleType()}, {"iBanked", zero}, {"BegDate", date}}},
        {QStringLiteral("eftpos"),
         lines({QStringLiteral("SELECT SUM(EFTPOS), SUM(CC1) FROM RECEIPT"), QStringLiteral("WHERE COYCODE =:sCoyCode")},
               kByCompanyPayment),
         {{"sCoyCode", sCoy}, {"iBanked", zero}, {"BegDate", date}}},
        {QStringLiteral("offline"),
         lines({QStringLiteral("SELECT SUM(CC3) FROM RECEIPT"), QStringLiteral("WHERE COYCODE =:sCoyCode"),
                QStringLiteral("AND CC3NAME =:sManEFT")},
               kByCompanyPayment),
         {{"sCoyCode", sCoy}, {"sManEFT", offlineCardName()}, {"iBanked", zero}, {"BegDate", date}}},
        {QStringLiteral("cashOut"),
         lines({QStringLiteral("SELECT SUM(CASHOUT) FROM CSHSALES"), QStringLiteral("WHERE COYCODE =:iCoyCode")},
               kByCompanyDocket),
         {{"iCoyCode", iCoy}, {"iBanked", zero}, {"BegDate", date}}},
        {QStringLiteral("payOuts"),
         {QStringLiteral("SELECT SUM(NETPRICE) FROM SALESDET"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
          QStringLiteral("AND MATCODE =:sMatCode"), QStringLiteral("AND SALEDATE =:BegDate")},
         {{"iCoyCode", iCoy}, {"sMatCode", payOutLineCode()}, {"BegDate", date}}},
        {QStringLiteral("change"),
         lines({QStringLiteral("SELECT SUM(CHANGE) FROM CSHSALES"), QStringLiteral("WHERE COYCODE =:iCoyCode")},
               kByCompanyDocket),
         {{"iCoyCode", iCoy}, {"iBanked", zero}, {"BegDate", date}}},
    };
}

void openStatement(data::sql::Query& q, const DayStatement& s)
{
    // A query run again with the same statement (once per item or group)
    // keeps it prepared; only the values change.
    const QString text = s.lines.join(QLatin1Char('\n'));
    if (q.sql() != text)
        q.setSql(text);
    for (const auto& [name, value] : s.params)
        q.setParam(name, value);
    q.open();
}

DayTotals readDayTotals(data::sql::Connection& db, int coyCode, const QDate& day)
{
    DayTotals t;
    data::sql::Query q(db);
    for (const DayStatement& s : bankingStatements(coyCode, day)) {
        openStatement(q, s);
        // A sum over no rows is NULL, read as 0.
        const double first = q.eof() ? 0 : q.fieldValue(0).toDouble();
        if (s.name == QLatin1String("coupons"))
            t.coupons = first;
        else if (s.name == QLatin1String("cashIn"))
            t.cashIn = first;
        else if (s.name == QLatin1String("refundCash"))
            t.refundCash = first;
        else if (s.name == QLatin1String("refundLines"))
            t.refundLines = first;
        else if (s.name == QLatin1String("cheques"))
            t.cheques = first;
        else if (s.name == QLatin1String("eftpos")) {
            t.eftpos = first;
            t.creditCards = q.eof() ? 0 : q.fieldValue(1).toDouble();
        } else if (s.name == QLatin1String("offline"))
            t.offline = first;
        else if (s.name == QLatin1String("cashOut"))
            t.cashOut = first;
        else if (s.name == QLatin1String("payOuts"))
            t.payOuts = first;
        else if (s.name == QLatin1String("change"))
            t.change = first;
        q.close();
    }
    return t;
}

} // namespace brindle::endofday
