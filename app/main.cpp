// Brindle Cash Register: one lane's program.  Finds the lane's program and
// data folders (README "Folders"), creates the main menu and runs the window
// event loop until the main menu closes; the main menu's first activation
// runs the start-up.
#include "documents/CounterDocuments.h"
#include "documents/forms/OrdersLayoutForm.h"
#include "tender/forms/TenderForms.h"
#include "documents/forms/ReceiptFormatForm.h"
#include "endofday/forms/SalesBankingForm.h"
#include "payment/EftposProvider.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "pos/forms/CompletionDialogs.h"
#include "pos/forms/SaleScreen.h"
#include "report/ReportFonts.h"
#include "shell/BackupProgram.h"
#include "shell/forms/MainMenu.h"
#include "shell/EndOfDayOpener.h"
#include "shell/SaleScreenOpener.h"
#include "shell/SetupScreenOpeners.h"
#include "shell/TableUpgrade.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

using namespace brindle;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("brindle"));
    app.setOrganizationName(QStringLiteral("Brindle"));
    report::installFontSubstitutions();

    platform::Paths paths = platform::Paths::resolve(app.arguments());
    platform::setPaths(&paths);

    payment::UnavailableEftposProvider eftpos;
    shell::setSaleScreenOpener([&paths, &eftpos](int iCoyCode, bool bEFTPOSon, QWidget* owner) {
        // The counter with the real tender screens and sale documents.
        payment::PaymentScreens screens(eftpos);
        screens.selectRefundType = [owner] { return pos::TSelRefundForm::choose(owner); };
        documents::CounterDocuments saleDocuments;
        pos::SaleScreenJoin join;
        join.tenders = &screens;
        join.documents = &saleDocuments;
        join.attached = [&screens](pos::CounterSession& session) { screens.attach(&session); };
        pos::runSaleScreen(paths, iCoyCode, bEFTPOSon, owner, join);
    });

    shell::setEndOfDayOpener(&endofday::runBankingScreen);

    shell::setSetupScreenOpener(shell::SetupScreen::ReceiptLayouts, [](int iCoyCode, QWidget* owner) {
        documents::TWZReceiptSeetingsForm chooser(owner);
        chooser.iCoyCode = iCoyCode;
        platform::dialogs().runModal(chooser);
    });
    shell::setSetupScreenOpener(shell::SetupScreen::OrderLayout, [](int iCoyCode, QWidget* owner) {
        documents::TOrdersLayoutForm layout(owner);
        layout.iCoyCode = iCoyCode;
        platform::dialogs().runModal(layout);
    });

    shell::SqlUpgradeRunner upgradeRunner;
    shell::TWZMainForm mainMenu(paths, eftpos, upgradeRunner, shell::backupProgram());

    // The edition: with its icon file in the program folder the program is
    // FerrowPOS, otherwise Brindle.
    const QString ferrowIcon = paths.mapWindowsPath(QStringLiteral("c:\\VRD\\ferrowico.ico"));
    if (QFileInfo(ferrowIcon).isFile()) {
        app.setWindowIcon(QIcon(ferrowIcon));
        app.setApplicationDisplayName(QStringLiteral("FerrowPOS Cash Register V 7.6"));
    } else {
        app.setApplicationDisplayName(QStringLiteral("Brindle Cash Register V 7.6"));
    }

    mainMenu.showMaximized();
    const int result = app.exec();
    shell::setSaleScreenOpener(nullptr);
    shell::setEndOfDayOpener(nullptr);
    shell::setSetupScreenOpener(shell::SetupScreen::ReceiptLayouts, nullptr);
    shell::setSetupScreenOpener(shell::SetupScreen::OrderLayout, nullptr);
    platform::setPaths(nullptr);
    return result;
}
