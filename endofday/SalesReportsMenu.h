#pragma once
// The sales reports menu (TSalesReportsForm) and the library reports menu
// (TLibraryReportsForm) without widgets: their buttons, the caption, the
// report printer every dialog receives, and whether the library reports
// are offered.  The forms (forms/SalesReportsForm.h) show it.
//
//   SalesReportsMenu menu(dataFolder, 1);
//   menu.FormActivate();        // caption, report printer, library button
//   ... dialogs get menu.iCurrPrntIndx ...
//   menu.FormClose();           // the application's printer back to the default
//
// The report printer: the settings row's REPORTPRN, found by name in the
// printer list, becomes the application's current printer and its index
// goes to every dialog.  None set, and a name that is not installed, both
// mean the default printer (index -1); a name not installed is also said
// once, naming it.  A database error while the menu opens is shown and the
// menu opens with what it could read.
#include <QString>

#include <optional>
#include <vector>

namespace brindle::endofday {

// One button of a menu and what it opens: a report dialog's class (one of
// ReportDialogs.h), the library menu or the sales charts.
struct ReportMenuButton {
    const char* caption;
    int row;        // from 0, top to bottom
    int column;     // from 0, left to right
    const char* opens;
};
inline constexpr const char* kLibraryMenu = "TLibraryReportsForm";
inline constexpr const char* kSalesCharts = "TTCStockSalesGraph";

// The fifteen report buttons in three columns of five.
const std::vector<ReportMenuButton>& salesReportButtons();
// The library menu's three report buttons (its "Back" apart).
const std::vector<ReportMenuButton>& libraryReportButtons();

// The report printer of a REPORTPRN value.
struct ReportPrinter {
    int index = -1;               // in the printer list; -1 the default printer
    std::optional<QString> message; // said when the name is not installed
};
ReportPrinter resolveReportPrinter(const QString& reportPrn);

class SalesReportsMenu {
public:
    SalesReportsMenu(QString dataFolder, int iCoyCode);

    int iCoyCode() const { return iCoyCode_; }
    const QString& dataFolder() const { return dataFolder_; }

    QString caption;             // "Kestrin reports for :  " + BUSNAME
    QString sPrinter;            // REPORTPRN
    int iCurrPrntIndx = -1;      // the report printer every dialog receives
    bool libraryEnabled = false; // RSalesDet.dbf is in the data folder

    // The menu's first activation: reads the company, the settings and the
    // folder, makes the report printer current; shows what failed.
    void FormActivate();
    // The menu closes: the application's current printer is the default again.
    void FormClose();

private:
    QString dataFolder_;
    int iCoyCode_;
};

namespace ReportMenuText {
inline const QString CaptionPrefix = QStringLiteral("Kestrin reports for :  ");
inline const QString LibraryCaption = QStringLiteral("Library Reports Form");
inline const QString Back = QStringLiteral("Back");
inline const QString ReadFailed = QStringLiteral("The report settings could not be read: ");
QString printerNotInstalled(const QString& name);
} // namespace ReportMenuText

} // namespace brindle::endofday
