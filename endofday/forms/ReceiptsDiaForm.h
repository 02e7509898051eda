#pragma once
// "Dockets by period" (TReceiptsDiaForm): the two dates of the dockets
// report ("Receipts between :" and "and :", the last seven days on every
// activation) in the report dialog frame; the report is
// endofday/DocketsReport.h.
#include "endofday/forms/ReportDialog.h"

namespace brindle::endofday {

class TReceiptsDiaForm : public ReportDialog {
    Q_OBJECT
public:
    TReceiptsDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner = nullptr);
};

} // namespace brindle::endofday
