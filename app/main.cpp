// Brindle Cash Register: one lane's program.  Finds the lane's program and
// data folders (README "Folders"), creates the main menu and runs the window
// event loop until the main menu closes; the main menu's first activation
// runs the start-up.
#include "app/ProgramScreens.h"
#include "endofday/BankingPosting.h"
#include "payment/LaneEftposProvider.h"
#include "platform/Dialogs.h"
#include "platform/FieldNames.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "pos/CounterSession.h"
#include "pricelists/ListScreens.h"
#include "report/ReportFonts.h"
#include "shell/BackupProgram.h"
#include "shell/TableUpgrade.h"
#include "shell/forms/MainMenu.h"
#include "stock/PriceChange.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

using namespace brindle;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("brindle"));
    app.setOrganizationName(QStringLiteral("Brindle"));
    report::installFontSubstitutions();
    // Every entry field carries its caption as its name for screen readers.
    platform::installFieldNames();

    platform::Paths paths = platform::Paths::resolve(app.arguments());
    platform::setPaths(&paths);
    // What the program mends or fails at on its own goes to the lane's log.
    QDir().mkpath(paths.programDir());
    platform::LogFile log(paths.programDir(), QStringLiteral("brindle"));
    log.install();

    // The network EFTPOS providers, for the main menu and every tender.
    payment::LaneEftposProvider eftpos;
    // The screens the menus open, with the access level of the cashier
    // logged on at the main menu.
    const shell::TWZMainForm* menu = nullptr;
    app::ProgramScreens screens(paths, eftpos, [&menu] { return menu ? menu->AccessLevel : 0; });
    shell::SqlUpgradeRunner upgradeRunner;
    shell::TWZMainForm mainMenu(paths, eftpos, upgradeRunner, shell::backupProgram());

    menu = &mainMenu;

    // The edition: with its icon file in the program folder the program is
    // FerrowPOS, otherwise Brindle.
    const QString ferrowIcon = paths.mapWindowsPath(QStringLiteral("c:\\VRD\\ferrowico.ico"));
    if (QFileInfo(ferrowIcon).isFile()) {
        app.setWindowIcon(QIcon(ferrowIcon));
        app.setApplicationDisplayName(QStringLiteral("FerrowPOS Cash Register V 7.6"));
    } else {
        app.setApplicationDisplayName(QStringLiteral("Brindle Cash Register V 7.6"));
    }

    // A paid sale this lane was storing when it stopped goes into the
    // shared tables before anything else, so the day's tables hold it
    // whether or not the counter is opened again.
    pos::completeSaleLeftInJournal(paths);
    // So does a bank deposit a lane was posting.
    if (const QString done = endofday::completeDepositLeft(paths.dataDir()); !done.isEmpty())
        platform::dialogs().information(done);
    // So does a price-list load or update a lane left cut short.
    if (const QString done = pricelists::completedRunsMessage(pricelists::completePriceRuns(paths.dataDir()));
        !done.isEmpty())
        platform::dialogs().information(done);
    // And a percentage price change cut short.
    if (const QString done = stock::completedPriceChangesMessage(stock::completePriceChanges(paths.dataDir()));
        !done.isEmpty())
        platform::dialogs().information(done);

    mainMenu.showMaximized();
    const int result = app.exec();
    platform::setPaths(nullptr);
    return result;
}
