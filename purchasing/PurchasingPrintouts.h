#pragma once
// The printed supplier order (TOrderForm) and the two requisition
// printouts (TRequisition, TRequisitionReport) as band reports (report/),
// previewed, printed or exported to PDF by their callers.
//
//   report::Report order = stockOrderReport(dataFolder, 1, "41");
//   report::exportReport(report::layoutReport(order), pdfPath, report::ExportFormat::Pdf);
//   report::Report req = requisitionReport(dataFolder, 1, "REQ-12");
//   if (requisitionsBetween(dataFolder, 1, from, to)) ... requisitionsReport(dataFolder, 1, from, to);
//
// The printed order shows for each line the supplier's own code of its
// item (BUSCODE of the item whose MATCODE, or better BARCODE, is the line's
// STOCKNO; the line's STOCKNO when neither gives one) and our customer
// number at the supplier, the company's own (StkCust.dbf).  The rows are
// read when the report is made; DataError when a table cannot be read.
#include "report/ReportModel.h"

#include <QDate>
#include <QString>

namespace brindle::purchasing {

namespace PrintoutText {
inline const QString OrderCaption = QStringLiteral("Stock Order");
inline const QString RequisitionCaption = QStringLiteral("Requisition");
inline const QString RequisitionsCaption = QStringLiteral("Requisitions");
inline const QString PreviewActive = QStringLiteral("The preview is already active.  Reselect it.");
inline const QString PreviewStillActive = QStringLiteral("The requisition preview is still active.  Close it.");
inline const QString NoRequisitions = QStringLiteral("No requisitions between those dates.");
} // namespace PrintoutText

// The code printed for an order line.
QString supplierCodeOfLine(const QString& dataFolder, int coyCode, const QString& stockNo);

report::Report stockOrderReport(const QString& dataFolder, int coyCode, const QString& orderNo);
report::Report requisitionReport(const QString& dataFolder, int coyCode, const QString& reqNo);
// Whether some requisition dated from..to (both included) has a line.
bool requisitionsBetween(const QString& dataFolder, int coyCode, const QDate& from, const QDate& to);
report::Report requisitionsReport(const QString& dataFolder, int coyCode, const QDate& from, const QDate& to);

} // namespace brindle::purchasing
