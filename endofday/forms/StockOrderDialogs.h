#pragma once
// Two dialogs of the sales reports menu over the stock orders, in the
// report dialog frame (ReportDialog.h); reports: endofday/StockTurnReports.h.
//   TStockTurnoverForm ("Sales turn"): the orders dated between two days;
//     Preview and Print refuse with "No stock orders fulfilled in the
//     selected period." when the company has none;
//   TStockReplaceDiaForm ("Stock expiration"): batches expiring between two
//     days, today and today + 30 on every activation.
#include "endofday/forms/ReportDialog.h"

namespace brindle::endofday {

class TStockTurnoverForm : public ReportDialog {
    Q_OBJECT
public:
    TStockTurnoverForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner = nullptr);
};

class TStockReplaceDiaForm : public ReportDialog {
    Q_OBJECT
public:
    TStockReplaceDiaForm(QString dataFolder, int iCoyCode, int iCurrPntr, QWidget* owner = nullptr);
};

// Runs the dialog of that class modally when it is one of these two; false
// otherwise.
bool openStockOrderDialog(const QString& dialogClass, const QString& dataFolder, int iCoyCode, int iCurrPrnt,
                          QWidget* owner);

} // namespace brindle::endofday
