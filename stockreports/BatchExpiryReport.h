#pragma once
// The batch expiry report: the company's supplier-order lines (OrdDetail.dbf)
// whose batch expires within a range of days, soonest first.
//
//   report::Report r = batchExpiryReport(dataFolder, iCoyCode, from, to);
//   report::PageList pages = report::layoutReport(r);   // preview, print or export
//
// Both ends of the range are in and only days are compared, so a batch
// expiring today is in a range that starts today.  Lines without an expiry
// date never appear; an end before the start gives an empty report.  Lines
// expiring on the same day keep the table's order.  The rows are read once
// when the report is built; nothing is written.  Failures to open the
// table throw data::DataError naming it.
#include "report/ReportModel.h"

#include <QDate>
#include <QString>

#include <vector>

namespace brindle::stockreports {

struct BatchExpiryRow {
    QString ordNum;    // ORDNUM
    QString batchId;   // BATCHID
    QDate expDate;     // EXPDATE
    QString stockNo;   // STOCKNO
};

std::vector<BatchExpiryRow> batchExpiryRows(const QString& dataFolder, int coyCode, const QDate& from,
                                            const QDate& to);
// Titled "Batch report" (the preview's title).
report::Report batchExpiryReport(const QString& dataFolder, int coyCode, const QDate& from, const QDate& to);

}  // namespace brindle::stockreports
