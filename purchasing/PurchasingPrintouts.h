#pragma once
// The printed supplier order (TOrderForm), the replenishment report
// (TStkReplenishReport) and the two requisition printouts (TRequisition,
// TRequisitionReport) as band reports (report/), previewed, printed or
// exported to PDF by their callers.
//
//   report::Report order = stockOrderReport(dataFolder, 1, "41");
//   report::exportReport(report::layoutReport(order), pdfPath, report::ExportFormat::Pdf);
//   report::Report req = requisitionReport(dataFolder, 1, "REQ-12");
//   report::Report due = replenishmentReport(dataFolder, 1);   // what every supplier's run would order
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

#include <vector>

namespace brindle::purchasing {

namespace PrintoutText {
inline const QString OrderCaption = QStringLiteral("Stock Order");
inline const QString RequisitionCaption = QStringLiteral("Requisition");
inline const QString RequisitionsCaption = QStringLiteral("Requisitions");
inline const QString PreviewActive = QStringLiteral("The preview is already active.  Reselect it.");
inline const QString PreviewStillActive = QStringLiteral("The requisition preview is still active.  Close it.");
inline const QString NoRequisitions = QStringLiteral("No requisitions between those dates.");
inline const QString ReplenishCaption = QStringLiteral("Replenishment report");
inline const QString ReplenishTitle = QStringLiteral(
    "Stock replenishment report : Where stock level is less than, or equal to, defined minimum stocking level.");
inline const QString ReplenishSupplierTotal = QStringLiteral("Default total order value for this supplier:");
inline const QString ReplenishGrandTotal = QStringLiteral("Total default order value to replenish all items : ");
} // namespace PrintoutText

// One item of the replenishment report: its default order is TOTAL_ORD at
// the buy price.
struct ReplenishReportLine {
    QString matCode;
    QString matDesc;
    double matBuy = 0;
    double totalOrd = 0;
    double cost = 0;          // MATBUY x TOTAL_ORD, in whole cents
};
struct ReplenishReportSupplier {
    QString suppCode;
    QString suppName;         // empty when the supplier record is gone
    std::vector<ReplenishReportLine> lines;
    double total = 0;         // the sum of the lines' costs
};
// The company's items listed by the replenishment report, grouped by
// supplier code in code order, items in file order within a supplier:
// AUTOLOAD 1, MATACTIVE 1, a supplier code, ITEMWARN not 0 and at or above
// NOITEMS (TOTAL_ORD may be 0: such an item is listed though no run orders
// it).  DataError when a table cannot be read.
std::vector<ReplenishReportSupplier> replenishmentDue(const QString& dataFolder, int coyCode);
report::Report replenishmentReport(const QString& dataFolder, int coyCode);

class OrderItemFinder;

// The code printed for an order line; the second form reuses a finder over
// the company's items for the lines of one order.
QString supplierCodeOfLine(const QString& dataFolder, int coyCode, const QString& stockNo);
QString supplierCodeOfLine(const OrderItemFinder& finder, const QString& stockNo);

report::Report stockOrderReport(const QString& dataFolder, int coyCode, const QString& orderNo);
report::Report requisitionReport(const QString& dataFolder, int coyCode, const QString& reqNo);
// Whether some requisition dated from..to (both included) has a line.
bool requisitionsBetween(const QString& dataFolder, int coyCode, const QDate& from, const QDate& to);
report::Report requisitionsReport(const QString& dataFolder, int coyCode, const QDate& from, const QDate& to);

} // namespace brindle::purchasing
