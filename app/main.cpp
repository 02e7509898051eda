// Brindle Cash Register: one lane's program.  Finds the lane's program and
// data folders (README "Folders"), creates the main menu and runs the window
// event loop until the main menu closes; the main menu's first activation
// runs the start-up.
#include "customers/forms/CustomerScreenOpeners.h"
#include "documents/CounterDocuments.h"
#include "documents/forms/OrdersLayoutForm.h"
#include "tender/forms/TenderForms.h"
#include "documents/forms/ReceiptFormatForm.h"
#include "labels/forms/LabelScreens.h"
#include "labels/forms/PriceLabelForms.h"
#include "payment/LaneEftposProvider.h"
#include "endofday/BankingPosting.h"
#include "endofday/forms/HousekeepingForms.h"
#include "endofday/forms/SalesBankingForm.h"
#include "endofday/forms/SalesReportsForm.h"
#include "payment/EftposProvider.h"
#include "platform/Dialogs.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/SerialPorts.h"
#include "pos/PoleDisplay.h"
#include "pos/forms/ButtonSetupForms.h"
#include "pos/forms/CompletionDialogs.h"
#include "pos/forms/SaleScreen.h"
#include "pos/forms/ScalesForm.h"
#include "pos/seams/StockScreens.h"
#include "pricelists/ListScreens.h"
#include "pricelists/forms/PriceListForms.h"
#include "payables/forms/InvoiceOrderForm.h"
#include "purchasing/forms/PurchasingScreens.h"
#include "report/ReportFonts.h"
#include "shell/BackupProgram.h"
#include "shell/forms/MainMenu.h"
#include "shell/EndOfDayOpener.h"
#include "shell/SaleScreenOpener.h"
#include "shell/SetupScreenOpeners.h"
#include "shell/TableUpgrade.h"
#include "stock/PriceChange.h"
#include "stock/forms/DiscountSetForms.h"
#include "stock/forms/ItemImageForm.h"
#include "stockreports/forms/StockReportDialogs.h"
#include "stock/forms/StockControlForm.h"
#include "stock/forms/StockHubForm.h"
#include "stock/forms/StockLineLookupForms.h"

#include <QApplication>
#include <QDir>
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
    // What the program mends or fails at on its own goes to the lane's log.
    QDir().mkpath(paths.programDir());
    platform::LogFile log(paths.programDir(), QStringLiteral("brindle"));
    log.install();

    // The network EFTPOS providers, for the main menu and every tender.
    payment::LaneEftposProvider eftpos;
    ProgramStockScreens stockScreens(paths);
    shell::setSaleScreenOpener([&paths, &eftpos, &stockScreens](int iCoyCode, bool bEFTPOSon, QWidget* owner) {
        // The lane's pole display, when its LineDisplay.ini names one.
        pos::SerialLineDisplay poleDisplay(paths.programDir());
        // The counter with the real tender screens and sale documents.
        payment::PaymentScreens screens(eftpos);
        screens.selectRefundType = [owner] { return pos::TSelRefundForm::choose(owner); };
        documents::CounterDocuments saleDocuments;
        pos::SaleScreenJoin join;
        join.tenders = &screens;
        join.documents = &saleDocuments;
        join.stock = &stockScreens;
        join.lineDisplay = &poleDisplay;
        join.attached = [&screens](pos::CounterSession& session) { screens.attach(&session); };
        pos::runSaleScreen(paths, iCoyCode, bEFTPOSon, owner, join);
    });

    shell::setEndOfDayOpener(&endofday::runBankingScreen);
    shell::setSetupScreenOpener(shell::SetupScreen::SalesReports, [&paths](int iCoyCode, QWidget* owner) {
        endofday::runSalesReports(paths.dataDir(), iCoyCode, owner);
    });
    shell::setSetupScreenOpener(shell::SetupScreen::Housekeeping, [&paths](int iCoyCode, QWidget* owner) {
        endofday::runHousekeeping(paths.dataDir(), iCoyCode, owner);
    });

    shell::setSetupScreenOpener(shell::SetupScreen::DiscountSets, [&paths](int iCoyCode, QWidget* owner) {
        stock::TBucketPricesForm form(paths.dataDir(), iCoyCode, owner);
        form.setWindowTitle(QStringLiteral("Maintain bucket prices."));
        platform::dialogs().runModal(form);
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

    shell::setSetupDialogOpener(shell::SetupScreen::CheckoutScales, [&paths](int, QWidget* owner) {
        pos::TWZScalesForm setup(paths.dataDir(), platform::serialPorts(), owner);
        platform::dialogs().runModal(setup);
        return setup.bOk;
    });

    // The customer list as a picker for the screens that look customers up.
    customers::installCustomerScreens();
    // The stock hub's label buttons and the item details' label dialog.
    labels::forms::installLabelScreens();
    // The stock hub's "Quantity labels" and "Weight labels".
    labels::forms::installPriceLabelScreens(paths.dataDir());
    // The stock hub's "Stock config" and "Stock take".
    purchasing::installPurchasingScreens(paths.dataDir());
    // The order screen's "Invoice".
    payables::installPayablesScreens(paths.dataDir());
    // The stock hub's "Load from file", "Update from file" and "Export".
    pricelists::forms::installPriceListScreens(paths.dataDir());
    // The stock hub's "Reorder items".
    stockreports::forms::installStockReportScreens(paths.dataDir());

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

    // "Stock line buttons" of the set-up menu.
    shell::setSetupScreenOpener(shell::SetupScreen::StockLineButtons,
                                [&paths, &stockScreens](int iCoyCode, QWidget* owner) {
                                    pos::forms::THospPackageDefForm form(paths.dataDir(), stockScreens, owner);
                                    form.iCoyCode = iCoyCode;
                                    form.bFrmCashReg = true;
                                    platform::dialogs().runModal(form);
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
    shell::setSaleScreenOpener(nullptr);
    customers::removeCustomerScreens();
    shell::setEndOfDayOpener(nullptr);
    labels::forms::removeLabelScreens();
    labels::forms::removePriceLabelScreens();
    payables::removePayablesScreens();
    purchasing::removePurchasingScreens();
    pricelists::forms::removePriceListScreens();
    stockreports::forms::removeStockReportScreens();
    shell::setSetupScreenOpener(shell::SetupScreen::ReceiptLayouts, nullptr);
    shell::setSetupScreenOpener(shell::SetupScreen::OrderLayout, nullptr);
    shell::setSetupScreenOpener(shell::SetupScreen::StockHub, nullptr);
    shell::setSetupScreenOpener(shell::SetupScreen::CheckoutScales, nullptr);
    shell::setSetupScreenOpener(shell::SetupScreen::SalesReports, nullptr);
    shell::setSetupScreenOpener(shell::SetupScreen::Housekeeping, nullptr);
    shell::setSetupScreenOpener(shell::SetupScreen::DiscountSets, nullptr);
    shell::setSetupScreenOpener(shell::SetupScreen::StockLineButtons, nullptr);
    platform::setPaths(nullptr);
    return result;
}
