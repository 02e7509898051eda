// Brindle Cash Register: one lane's program.  Finds the lane's program and
// data folders (README "Folders"), creates the main menu and runs the window
// event loop until the main menu closes; the main menu's first activation
// runs the start-up.
#include "customers/forms/CustomerScreenOpeners.h"
#include "documents/CounterDocuments.h"
#include "documents/forms/OrdersLayoutForm.h"
#include "tender/forms/TenderForms.h"
#include "documents/forms/ReceiptFormatForm.h"
#include "payment/LaneEftposProvider.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "pos/forms/CompletionDialogs.h"
#include "pos/forms/SaleScreen.h"
#include "pos/seams/StockScreens.h"
#include "report/ReportFonts.h"
#include "shell/BackupProgram.h"
#include "shell/forms/MainMenu.h"
#include "shell/SaleScreenOpener.h"
#include "shell/SetupScreenOpeners.h"
#include "shell/TableUpgrade.h"
#include "stock/forms/ItemImageForm.h"
#include "stock/forms/StockControlForm.h"
#include "stock/forms/StockHubForm.h"
#include "stock/forms/StockLineLookupForms.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

using namespace brindle;

namespace {

// The counter's stock screens.
class ProgramStockScreens : public pos::StockScreens {
public:
    explicit ProgramStockScreens(const platform::Paths& paths) : paths_(paths) {}
    void openStockHub(const pos::StockHubRequest& request) override
    {
        stock::forms::runStockHub(paths_.dataDir(), request, QApplication::activeModalWidget());
    }
    void openStockControl(int iCoyCode) override
    {
        stock::forms::runStockControl(paths_.dataDir(), iCoyCode, QApplication::activeModalWidget());
    }
    std::optional<QString> pickStockLine(int iCoyCode) override
    {
        return stock::forms::pickStockLine(paths_.dataDir(), iCoyCode, QApplication::activeModalWidget());
    }
    void showItemImage(const pos::ItemImageRequest& request) override
    {
        stock::forms::showItemImage(request, QApplication::activeModalWidget());
    }

private:
    const platform::Paths& paths_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("brindle"));
    app.setOrganizationName(QStringLiteral("Brindle"));
    report::installFontSubstitutions();

    platform::Paths paths = platform::Paths::resolve(app.arguments());
    platform::setPaths(&paths);

    // The network EFTPOS providers, for the main menu and every tender.
    payment::LaneEftposProvider eftpos;
    ProgramStockScreens stockScreens(paths);
    shell::setSaleScreenOpener([&paths, &eftpos, &stockScreens](int iCoyCode, bool bEFTPOSon, QWidget* owner) {
        // The counter with the real tender screens and sale documents.
        payment::PaymentScreens screens(eftpos);
        screens.selectRefundType = [owner] { return pos::TSelRefundForm::choose(owner); };
        documents::CounterDocuments saleDocuments;
        pos::SaleScreenJoin join;
        join.tenders = &screens;
        join.documents = &saleDocuments;
        join.stock = &stockScreens;
        join.attached = [&screens](pos::CounterSession& session) { screens.attach(&session); };
        pos::runSaleScreen(paths, iCoyCode, bEFTPOSon, owner, join);
    });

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

    // The customer list as a picker for the screens that look customers up.
    customers::installCustomerScreens();

    shell::SqlUpgradeRunner upgradeRunner;
    shell::TWZMainForm mainMenu(paths, eftpos, upgradeRunner, shell::backupProgram());

    // The stock hub, with the access level of the cashier who logged on.
    shell::setSetupScreenOpener(shell::SetupScreen::StockHub, [&paths, &mainMenu](int iCoyCode, QWidget* owner) {
        stock::StockHubRequest request;
        request.iCoyCode = iCoyCode;
        request.iAccessLevel = mainMenu.AccessLevel;
        request.bfrmCash = true;
        request.bFrmCashReg = true;
        stock::forms::runStockHub(paths.dataDir(), request, owner);
    });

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

    mainMenu.showMaximized();
    const int result = app.exec();
    shell::setSaleScreenOpener(nullptr);
    customers::removeCustomerScreens();
    shell::setSetupScreenOpener(shell::SetupScreen::ReceiptLayouts, nullptr);
    shell::setSetupScreenOpener(shell::SetupScreen::OrderLayout, nullptr);
    shell::setSetupScreenOpener(shell::SetupScreen::StockHub, nullptr);
    platform::setPaths(nullptr);
    return result;
}
