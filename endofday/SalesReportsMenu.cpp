/*
 * Supplies the button lists of the sales reports menu and its library submenu, and manages the
 * report printer while the menu is open. FormActivate reads the company's name and printer
 * setting, selects that printer for the whole program and checks whether library data is present;
 * FormClose undoes the printer choice, so the two belong together.
 */
#include "endofday/SalesReportsMenu.h"

#include "endofday/Housekeeping.h"
#include "platform/Dialogs.h"
#include "platform/Printers.h"
#include "shell/CompanyControl.h"
#include "shell/Settings.h"

namespace brindle::endofday {

// The number pairs run over 0 to 4 and 0 to 2 without a repeat, which a new entry has to respect.
// Two entries carry a named constant where the others have a form name.
const std::vector<ReportMenuButton>& salesReportButtons()
{
    static const std::vector<ReportMenuButton> buttons = {
        {"Cash sales", 0, 0, "TSalesDiaForm"},
        {"By Payment type", 0, 1, "TSaleTypeSumDia"},
        {"Linked items - alternate code", 0, 2, "TLinkedSalesDiaForm"},
        {"Dockets by period", 1, 0, "TReceiptsDiaForm"},
        {"Margin analysis", 1, 1, "TSalesMarDiaForm"},
        {"Sales statistics", 1, 2, "TSalesStatsDiaForm"},
        {"Cashier sales", 2, 0, "TCashierRptDiaForm"},
        {"Coupon sales", 2, 1, "TCouponSalesForm"},
        {"Sales by supplier", 2, 2, "TSupplierSalesForm"},
        {"By stock line", 3, 0, "TLinesDiaForm"},
        {"Stock expiration", 3, 1, "TStockReplaceDiaForm"},
        {"Library reports", 3, 2, kLibraryMenu},
        {"Stock lines and groups", 4, 0, "TLineGrpsDiaForm"},
        {"Sales turn", 4, 1, "TStockTurnoverForm"},
        {"Sales graphs", 4, 2, kSalesCharts},
    };
    return buttons;
}

const std::vector<ReportMenuButton>& libraryReportButtons()
{
    static const std::vector<ReportMenuButton> buttons = {
        {"Cash sales", 0, 0, "TLibSalesDiaForm"},
        {"Lines and groups", 1, 0, "TLibLineGrpsDiaForm"},
        {"Sales statistics", 2, 0, "TLibSalesStatsDiaForm"},
    };
    return buttons;
}

QString ReportMenuText::printerNotInstalled(const QString& name)
{
    return QStringLiteral("The report printer \"%1\" is not installed.  Reports go to the default printer.").arg(name);
}

ReportPrinter resolveReportPrinter(const QString& reportPrn)
{
    ReportPrinter p;
    // No configured name is a normal case and gives no message, unlike a name that is not found.
    if (reportPrn.isEmpty())
        return p;
    p.index = platform::Printers::instance().indexOf(reportPrn);
    if (p.index < 0)
        p.message = ReportMenuText::printerNotInstalled(reportPrn);
    return p;
}

SalesReportsMenu::SalesReportsMenu(QString dataFolder, int iCoyCode)
    : dataFolder_(std::move(dataFolder)), iCoyCode_(iCoyCode)
{
}

void SalesReportsMenu::FormActivate()
{
    // Stays empty if reading fails, so the caption is then the prefix alone.
    QString busName;
    try {
        busName = shell::CompanyControl(dataFolder_).businessName(iCoyCode_);
        // sPrinter is replaced only when settings were found; otherwise it keeps its earlier
        // value, which is resolved below.
        if (const auto settings = shell::readCompanySettings(dataFolder_, iCoyCode_))
            sPrinter = settings->reportPrn.trimmed();
    } catch (const std::exception& e) {
        // The error is shown and activation goes on, so the menu still opens.
        platform::dialogs().error(ReportMenuText::ReadFailed + QString::fromUtf8(e.what()));
    }
    caption = ReportMenuText::CaptionPrefix + busName;
    const ReportPrinter printer = resolveReportPrinter(sPrinter);
    iCurrPrntIndx = printer.index;
    // Set before the warning is shown, so the choice is already in force while the dialog is open.
    platform::Printers::instance().setCurrentIndex(printer.index);
    if (printer.message)
        platform::dialogs().warning(*printer.message);
    libraryEnabled = libraryPresent(dataFolder_);
}

void SalesReportsMenu::FormClose()
{
    // The printer list is one shared instance, so the choice would otherwise outlast the menu.
    platform::Printers::instance().resetToDefault();
}

} // namespace brindle::endofday
