#pragma once
// The purchasing screens' report previews and prints: a report laid out
// and shown in its own preview window, or printed, on the program's current
// printer, with the previews' minimise buttons taken off as every report
// window does.
//
//   if (!previewPurchasingReport(stockTakeAuditReport(...), this))
//       ...   // a preview of that title is open already: nothing was opened
#include "report/ReportModel.h"

class QWidget;

namespace brindle::purchasing {

// False, opening nothing, when a preview of the report's title is open.
bool previewPurchasingReport(report::Report r, QWidget* parent);
// Lays the report out and prints it on the program's current printer; a
// printing failure is shown through platform::dialogs().
bool printPurchasingReport(report::Report r);

} // namespace brindle::purchasing
