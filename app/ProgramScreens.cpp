/*
 * Connects the lane's menus and its counter to the forms that do the work, by registering
 * callbacks with the shell and with the screen folders. The constructor registers them and the
 * destructor takes registrations back, so the object has to live as long as the menus may open
 * screens. The callbacks hold references to the paths, the EFTPOS provider and one shared stock
 * screen adapter, and run long after the constructor has returned. Forms and counter parts are
 * built afresh on the stack at each opening and end with it.
 */
#include "app/ProgramScreens.h"

#include "customers/forms/CustomerScreenOpeners.h"
#include "documents/CounterDocuments.h"
#include "documents/forms/OrdersLayoutForm.h"
#include "documents/forms/ReceiptFormatForm.h"
#include "endofday/forms/HousekeepingForms.h"
#include "endofday/forms/SalesBankingForm.h"
#include "endofday/forms/SalesReportsForm.h"
#include "labels/forms/LabelScreens.h"
#include "labels/forms/PriceLabelForms.h"
#include "payables/forms/InvoiceOrderForm.h"
#include "payment/EftposProvider.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SerialPorts.h"
#include "pos/PoleDisplay.h"
#include "pos/forms/ButtonSetupForms.h"
#include "pos/forms/CompletionDialogs.h"
#include "pos/forms/SaleScreen.h"
#include "pos/forms/ScalesForm.h"
#include "pos/seams/StockScreens.h"
#include "pricelists/forms/PriceListForms.h"
#include "purchasing/forms/PurchasingScreens.h"
#include "shell/EndOfDayOpener.h"
#include "shell/SaleScreenOpener.h"
#include "shell/SetupScreenOpeners.h"
#include "stock/forms/DiscountSetForms.h"
#include "stock/forms/ItemImageForm.h"
#include "stock/forms/StockControlForm.h"
#include "stock/forms/StockHubForm.h"
#include "stock/forms/StockLineLookupForms.h"
#include "stockreports/forms/StockReportDialogs.h"
#include "tender/forms/TenderForms.h"

#include <QApplication>

namespace brindle::app {

namespace {

// The counter's stock screens.
class ProgramStockScreens : public pos::StockScreens {
public:
    // Keeps a reference, not a copy, so the Paths object must outlive this one. The data folder is
    // asked for again at each call.
    explicit ProgramStockScreens(const platform::Paths& paths) : paths_(paths) {}
    // The interface passes no owner, so the modal window open at that moment becomes the parent.
    // Qt gives null when there is none. The other methods here find their parent the same way.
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

// Defined here so that the header needs only a forward declaration and stays free of the stock and
// counter headers.
struct ProgramScreens::Counter {
    explicit Counter(const platform::Paths& paths) : stockScreens(paths) {}
    ProgramStockScreens stockScreens;
};

ProgramScreens::ProgramScreens(const platform::Paths& paths, payment::EftposProvider& eftpos,
                               std::function<int()> accessLevel)
    : counter_(std::make_unique<Counter>(paths))
{
    // A reference to the object on the heap, not to a local. The callbacks below capture it and
    // stay valid after the constructor returns, until counter_ is destroyed.
    ProgramStockScreens& stockScreens = counter_->stockScreens;
    shell::setSaleScreenOpener([&paths, &eftpos, &stockScreens](int iCoyCode, bool bEFTPOSon, QWidget* owner) {
        // The lane's pole display, when its LineDisplay.ini names one.
        pos::SerialLineDisplay poleDisplay(paths.programDir());
        // The counter with the real tender screens and sale documents.
        payment::PaymentScreens screens(eftpos);
        // Captures the owner by value, because the callback is kept in screens and called later,
        // during the sale.
        screens.selectRefundType = [owner] { return pos::TSelRefundForm::choose(owner); };
        documents::CounterDocuments saleDocuments;
        // The join carries plain pointers to the locals above and to the shared stock screens.
        // They are good only until runSaleScreen returns, so nothing may keep the join beyond that
        // call.
        pos::SaleScreenJoin join;
        join.tenders = &screens;
        join.documents = &saleDocuments;
        join.stock = &stockScreens;
        join.lineDisplay = &poleDisplay;
        // The tender screens are built before there is a counter session, so they get it through
        // this callback, once the sale screen has one to hand over.
        join.attached = [&screens](pos::CounterSession& session) { screens.attach(&session); };
        pos::runSaleScreen(paths, iCoyCode, bEFTPOSon, owner, join);
    });

    // A plain function serves here, as this opener needs nothing captured from the constructor.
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
        // Set after construction but before runModal, so the form already has its iCoyCode when it
        // is shown.
        chooser.iCoyCode = iCoyCode;
        platform::dialogs().runModal(chooser);
    });
    shell::setSetupScreenOpener(shell::SetupScreen::OrderLayout, [](int iCoyCode, QWidget* owner) {
        documents::TOrdersLayoutForm layout(owner);
        layout.iCoyCode = iCoyCode;
        platform::dialogs().runModal(layout);
    });

    // Registered as a dialog opener because the caller gets an answer: bOk is read after the modal
    // run ends, while the form still exists. The number passed in is ignored, since the form works
    // from the data folder and the serial ports.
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

    // The stock hub, with the access level of the cashier who logged on.
    shell::setSetupScreenOpener(shell::SetupScreen::StockHub, [&paths, accessLevel](int iCoyCode, QWidget* owner) {
        stock::StockHubRequest request;
        request.iCoyCode = iCoyCode;
        // Asked at each opening, not when the callback is registered. In main the menu does not
        // exist yet when this object is made, and its function gives 0 until the menu pointer is
        // set. Reading the level early would fix it at 0 for whoever logs on later.
        request.iAccessLevel = accessLevel();
        request.bfrmCash = true;
        request.bFrmCashReg = true;
        stock::forms::runStockHub(paths.dataDir(), request, owner);
    });

    // "Stock line buttons" of the set-up menu.
    shell::setSetupScreenOpener(shell::SetupScreen::StockLineButtons,
                                [&paths, &stockScreens](int iCoyCode, QWidget* owner) {
                                    // Gets the same stock screen adapter as the sale screen, so
                                    // this callback too depends on counter_.
                                    pos::forms::THospPackageDefForm form(paths.dataDir(), stockScreens, owner);
                                    form.iCoyCode = iCoyCode;
                                    form.bFrmCashReg = true;
                                    platform::dialogs().runModal(form);
                                });

}

// Has to be defined where Counter is complete, because unique_ptr deletes it here. The body runs
// before counter_ is destroyed, so the sale screen's opener is withdrawn while the stock screens
// it refers to still exist.
ProgramScreens::~ProgramScreens()
{
    shell::setSaleScreenOpener(nullptr);
    customers::removeCustomerScreens();
    shell::setEndOfDayOpener(nullptr);
    labels::forms::removeLabelScreens();
    labels::forms::removePriceLabelScreens();
    payables::removePayablesScreens();
    purchasing::removePurchasingScreens();
    pricelists::forms::removePriceListScreens();
    stockreports::forms::removeStockReportScreens();
    // The list is kept by hand. A screen newly registered in the constructor needs its entry here
    // as well, or its callback would stay behind with references to objects that may be gone.
    for (shell::SetupScreen screen :
         {shell::SetupScreen::ReceiptLayouts, shell::SetupScreen::OrderLayout, shell::SetupScreen::StockHub,
          shell::SetupScreen::CheckoutScales, shell::SetupScreen::SalesReports, shell::SetupScreen::Housekeeping,
          shell::SetupScreen::DiscountSets, shell::SetupScreen::StockLineButtons})
        shell::setSetupScreenOpener(screen, nullptr);
}

} // namespace brindle::app
