#pragma once
// The purchasing screens' report previews: a report laid out and shown in
// its own preview window on the program's current printer, with the
// previews' minimise buttons taken off as every report window does.
//
//   if (!previewPurchasingReport(stockTakeAuditReport(...), this))
//       ...   // a preview of that title is open already: nothing was opened
#include "report/ReportModel.h"

class QWidget;

namespace brindle::purchasing {

// False, opening nothing, when a preview of the report's title is open.
bool previewPurchasingReport(report::Report r, QWidget* parent);

} // namespace brindle::purchasing
