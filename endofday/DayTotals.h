#pragma once
// The day's totals behind the banking screen and the cash-up summary: one
// parameterised statement per figure over the sale tables (CshSales.dbf,
// SalesDet.dbf, Receipt.dbf) for one company and one day, rows not yet
// banked where the table has the mark.
//
//   sql::Connection db(dataFolder);
//   DayTotals t = readDayTotals(db, 1, QDate(2024, 3, 10));
//   BankingFigures f = BankingFigures::of(t, floatAmt);
//
// The statements are listed once (bankingStatements()) with the parameters
// they take, so the benchmark runs the very same texts on SQLite tables.
// Reading only: nothing is locked or written, and other lanes may go on
// selling meanwhile; the totals are those of the moment each statement ran.
// A table that is missing or cannot be read throws data::DataError naming
// it.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace brindle::data::sql {
class Connection;
class Query;
}

namespace brindle::endofday {

// The sums of one day.  Refund amounts are as stored (negative).
struct DayTotals {
    double cashIn = 0;        // CASHIN of the dockets with cash, cash refunds left out
    double refundCash = 0;    // TENDERED of the cash refund dockets (0 or below)
    double refundLines = 0;   // NETPRICE of the refund lines (0 or below), discount lines left out
    double cheques = 0;       // TENDERED of the cheque dockets
    double eftpos = 0;        // Receipt EFTPOS, credit cards included
    double creditCards = 0;   // Receipt CC1
    double offline = 0;       // Receipt CC3 of offline card payments
    double coupons = 0;       // Receipt COUPON
    double cashOut = 0;       // CASHOUT of the dockets
    double payOuts = 0;       // NETPRICE of the pay-out lines
    double change = 0;        // CHANGE of the dockets
};

// One statement of the day's totals: its lines as built and its parameter
// values (the company as number and as text, the day, the marks at 0 and
// the code values).
struct DayStatement {
    QString name;
    QStringList lines;
    std::vector<std::pair<QString, QVariant>> params;
};

std::vector<DayStatement> bankingStatements(int coyCode, const QDate& day);

// Sets the statement and its parameters on the query and opens it;
// data::DataError when it cannot run.  A query that already holds the same
// statement keeps it prepared and runs it again with the new values.
void openStatement(data::sql::Query& query, const DayStatement& statement);

DayTotals readDayTotals(data::sql::Connection& db, int coyCode, const QDate& day);

} // namespace brindle::endofday
