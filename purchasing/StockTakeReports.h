#pragma once
// The two A4 reports of the stock take, as band reports (report/): the
// audit report TStockTakeReportForm over the work rows, and the stock value
// report TStockValueForm over the company's items in stock, with the value
// of each at its buy price and the GST that value holds, in whole cents.
//
//   report::Report r = stockTakeAuditReport(dataFolder, coy, AuditRows::Differences);
//   report::PageList pages = report::layoutReport(r);
//   StockValueRow v = stockValueOf(item, 15.0);   // 10 x 11.50: 115.00, GST 15.00, 100.00
//
// Each report's title is the caption its preview window carries ("Stock
// take audit", "Stock take review"), which the screens use to refuse a
// second preview while one is open.  The rows are read when the report is
// made; DataError when a table cannot be read.  A report of a whole shop
// runs to thousands of pages: progress, when given, hears of the rows read
// ("Reading items") and of the rows laid out ("Preparing the report").
#include "purchasing/StockTake.h"
#include "report/ReportModel.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace brindle::purchasing {

enum class AuditRows {
    Differences,   // "Where stock does not equal inventory"
    All,           // "All stock entries"
};

struct AuditRow {
    QString matCode;
    QString matDesc;
    double noItems = 0;     // "Inventory Total"
    double stkAmount = 0;   // "Stock Take Total"
};
// The company's work rows in code order; with Differences only those whose
// count differs from the stock at the load.
std::vector<AuditRow> auditRows(const QString& dataFolder, int coyCode, AuditRows which,
                                const ProgressFunction& progress = {});

struct StockValueRow {
    QString matCode;
    QString matDesc;
    double noItems = 0;
    qint64 valueIncl = 0;   // NOITEMS x MATBUY, cents
    qint64 gst = 0;         // the GST content of that value, cents
    qint64 valueExcl() const { return valueIncl - gst; }
};
// A row's value: NOITEMS x MATBUY to the cent; its GST content at the
// company's GSTPERCENT (value / (100 / percent + 1)) to the cent, 0 when the
// percent is 0; the value without GST is the difference, so the columns add
// up on every row and in the totals.
StockValueRow stockValueOf(const QString& matCode, const QString& matDesc, double noItems, double matBuy,
                           double gstPercent);
// The company's items with stock on hand above 0, in code order.
std::vector<StockValueRow> stockValueRows(const QString& dataFolder, int coyCode, double gstPercent,
                                          const ProgressFunction& progress = {});

// The reports, their rows read now.  printTime is the date they print
// (the current time when invalid).
report::Report stockTakeAuditReport(const QString& dataFolder, int coyCode, AuditRows which,
                                    const QDateTime& printTime = {}, const ProgressFunction& progress = {});
report::Report stockValueReport(const QString& dataFolder, int coyCode, const QDateTime& printTime = {},
                                const ProgressFunction& progress = {});

} // namespace brindle::purchasing
