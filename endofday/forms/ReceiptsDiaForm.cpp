/*
 * Sets up the dockets dialog: its date captions and a builder that reads and lays out the dockets
 * on each run.
 */
#include "endofday/forms/ReceiptsDiaForm.h"

#include "data/sql/Connection.h"
#include "endofday/DocketsReport.h"
#include "report/PageList.h"

namespace brindle::endofday {

TReceiptsDiaForm::TReceiptsDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner)
    : ReportDialog(reportDialog(QStringLiteral("TReceiptsDiaForm")), std::move(dataFolder), iCoyCode, iCurrPrnt, owner)
{
    setDateCaptions(QStringLiteral("Receipts between :"), QStringLiteral("and :"));
    setReportBuilder([](const ReportDialog& d) {
        data::sql::Connection db(d.dataFolder());
        // Without a from date the end date serves as both, so the report covers that one day.
        const ReportPeriod p = d.model.period();
        return layOutDockets(readDockets(db, d.dataFolder(), d.model.iCoyCode(), p.from.value_or(p.to), p.to));
    });
}

} // namespace brindle::endofday
