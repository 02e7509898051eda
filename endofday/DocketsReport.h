#pragma once
// The dockets by period report (TSalesReceiptsForm): every docket of one
// company between two dates, both included, in date order, with its
// cashier, sale type, cash out, change and amount tendered, and the totals
// of the last three; A4 landscape.
//
//   DocketsData d = readDockets(db, dataFolder, 1, from, to);   // the statement
//   report::PageList pages = layOutDockets(d);                 // the layout
//
// Held and unpaid dockets of the period are listed too, with whatever sale
// type and amounts they carry.  A first date after the second gives no
// docket, and a report without dockets has no page.  readDockets only
// reads; a table that cannot be read throws data::DataError.
#include "endofday/DayTotals.h"
#include "report/PageList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace brindle::data::sql {
class Connection;
}

namespace brindle::endofday {

struct DocketRow {
    QString slipNo;       // the docket number as the counter shows it
    QDate slipDate;
    QString cashier;
    QString saleType;
    double cashOut = 0;
    double change = 0;
    double tendered = 0;
};

struct DocketsData {
    QString busName;
    QDate from, to;
    QDateTime printed;
    std::vector<DocketRow> rows;
    double tendered = 0, cashOut = 0, change = 0;   // the sums
};

DayStatement docketsStatement(int coyCode, const QDate& from, const QDate& to);

DocketsData readDockets(data::sql::Connection& db, const QString& dataFolder, int coyCode, const QDate& from,
                        const QDate& to);

report::PageList layOutDockets(const DocketsData& data);

namespace DocketsText {
inline const QString Title = QStringLiteral("Brindle Kestrin receipts report for : ");
inline const QString Between = QStringLiteral("Kestrin receipts between: ");
} // namespace DocketsText

} // namespace brindle::endofday
