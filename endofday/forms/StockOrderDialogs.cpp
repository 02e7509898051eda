/*
 * Two report dialogs that ask for a period and lay out a report on stock orders or on expiring
 * stock. Their lambdas capture nothing: each takes folder, company and period from the dialog it
 * is given and opens a connection for that one run. openStockOrderDialog runs the dialog matching
 * a class name and returns false for other names.
 */
#include "endofday/forms/StockOrderDialogs.h"

#include "data/sql/Connection.h"
#include "endofday/StockTurnReports.h"
#include "platform/Dialogs.h"
#include "report/PageList.h"

namespace brindle::endofday {

TStockTurnoverForm::TStockTurnoverForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner)
    : ReportDialog(reportDialog(QStringLiteral("TStockTurnoverForm")), std::move(dataFolder), iCoyCode, iCurrPrnt,
                   owner)
{
    setDateCaptions(QStringLiteral("For stock supplied between : "), QStringLiteral("and :"));
    // Asks whether the company has orders in the period before anything is laid out; a returned
    // text refuses the report.
    setPreCheck([](const ReportDialog& d) -> std::optional<QString> {
        data::sql::Connection db(d.dataFolder());
        const ReportPeriod p = d.model.period();
        // A period without a start counts as its end day alone: ending on the 9th, it runs from
        // the 9th to the 9th. The builder below must use the same fall-back, or the check would
        // cover other days than the report.
        if (stockOrdersInPeriod(db, d.model.iCoyCode(), p.from.value_or(p.to), p.to))
            return std::nullopt;
        return StockTurnText::NoOrders;
    });
    setReportBuilder([](const ReportDialog& d) {
        data::sql::Connection db(d.dataFolder());
        const ReportPeriod p = d.model.period();
        return layOutStockTurn(readStockTurn(db, d.dataFolder(), d.model.iCoyCode(), p.from.value_or(p.to), p.to));
    });
}

// Sets no pre-check of its own, so a period without expiring stock is not refused here.
TStockReplaceDiaForm::TStockReplaceDiaForm(QString dataFolder, int iCoyCode, int iCurrPntr, QWidget* owner)
    : ReportDialog(reportDialog(QStringLiteral("TStockReplaceDiaForm")), std::move(dataFolder), iCoyCode, iCurrPntr,
                   owner)
{
    setDateCaptions(QStringLiteral("Date stock expires between :"), QStringLiteral("and :"));
    setReportBuilder([](const ReportDialog& d) {
        data::sql::Connection db(d.dataFolder());
        const ReportPeriod p = d.model.period();
        return layOutStockExpiry(readStockExpiry(db, d.dataFolder(), d.model.iCoyCode(), p.from.value_or(p.to), p.to));
    });
}

bool openStockOrderDialog(const QString& dialogClass, const QString& dataFolder, int iCoyCode, int iCurrPrnt,
                          QWidget* owner)
{
    if (dialogClass == QLatin1String("TStockTurnoverForm")) {
        TStockTurnoverForm dialog(dataFolder, iCoyCode, iCurrPrnt, owner);
        platform::dialogs().runModal(dialog);
        return true;
    }
    if (dialogClass == QLatin1String("TStockReplaceDiaForm")) {
        TStockReplaceDiaForm dialog(dataFolder, iCoyCode, iCurrPrnt, owner);
        platform::dialogs().runModal(dialog);
        return true;
    }
    return false;
}

} // namespace brindle::endofday
