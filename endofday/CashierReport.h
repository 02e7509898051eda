#pragma once
// The cashier sales report (TCashierReportForm): the value of the dockets
// each cashier rang up to a date or within a period, in cashier order, each
// cashier's total optionally followed by the cashier's dockets and, below
// each docket, its lines; A4 portrait.
//
//   CashierChoice c{from, to, QString(), /*dockets*/ true, /*details*/ false};
//   if (!cashierEntriesExist(db, 1, c)) ...                 // "No cashier entries ..."
//   CashierReportData d = readCashierReport(db, dataFolder, 1, c);
//   report::PageList pages = layOutCashierReport(d);
//
// The docket band prints only with "Include dockets", the line band only
// with both boxes on.  Totals are summed from the rows read.  A cashier
// number without a user row prints an empty name.  Reading only; a table
// that cannot be read throws data::DataError.
#include "endofday/DayTotals.h"
#include "report/PageList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace brindle::data::sql {
class Connection;
}

namespace brindle::endofday {

struct CashierChoice {
    std::optional<QDate> from;   // empty: from 1 January 1900
    QDate to;
    QString cashier;             // the selected cashier's USERNO; empty: every cashier
    bool dockets = false;        // "Include dockets"
    bool details = false;        // "Include docket details" (only with dockets)

    QDate beginDate() const;
    bool linesShown() const { return dockets && details; }
};

struct CashierLine {
    QString matCode, saleDesc;
    double netPrice = 0;
};

struct CashierDocket {
    QString slipNo;
    QDate slipDate;
    double netAmt = 0;
    std::vector<CashierLine> lines;   // read only when the line band is on
};

struct CashierGroup {
    QString userNo;
    QString name;                 // FNAME, a blank, LNAME
    std::vector<CashierDocket> dockets;
    double total = 0;             // "Total sales value :"
};

struct CashierReportData {
    QString busName;
    CashierChoice choice;
    QDateTime printed;
    std::vector<CashierGroup> cashiers;
};

std::vector<DayStatement> cashierStatements(int coyCode, const CashierChoice& choice);

// The pre-check of Preview and Print: does any docket match?
bool cashierEntriesExist(data::sql::Connection& db, int coyCode, const CashierChoice& choice);

CashierReportData readCashierReport(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                    const CashierChoice& choice);

report::PageList layOutCashierReport(const CashierReportData& data);

namespace CashierText {
inline const QString NoMatch = QStringLiteral("No cashier entries match what you have selected.");
inline const QString ForPeriod = QStringLiteral("Cashier's - sales value for the period : ");
inline const QString UpTo = QStringLiteral("Cashier's - sales value to : ");
inline const QString Cashier = QStringLiteral("Cashier :");
inline const QString Total = QStringLiteral("Total sales value :");
} // namespace CashierText

} // namespace brindle::endofday
