/*
 * Connects the stock hub's screens and the purchasing look-ups to real forms, all working on one
 * data folder. Installing creates a single pickers object, keeps it in a static holder, hands out
 * a plain pointer to it, and then sets the hub screens' openers and the order companions. Removing
 * undoes this, and has to withdraw the handed-out pointer before the object goes.
 */
#include "purchasing/forms/PurchasingScreens.h"

#include "purchasing/forms/PurchasingCompanionForms.h"
#include "purchasing/forms/StockConfigForm.h"
#include "platform/Paths.h"
#include "purchasing/forms/StockOrderForms.h"
#include "purchasing/forms/StockTakeForms.h"
#include "purchasing/PurchasingPickers.h"
#include "stock/forms/HubScreens.h"
#include "stock/forms/ItemPickerForms.h"
#include "stock/forms/StockLineLookupForms.h"
#include "stock/forms/SupplierForms.h"

#include <memory>

namespace brindle::purchasing {

using stock::forms::HubScreen;
using stock::forms::setHubScreenOpener;

namespace {

// The purchasing screens' look-ups: the stock folder's own forms.
class StockFormPickers : public PurchasingPickers {
public:
    explicit StockFormPickers(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

    std::optional<QString> pickSupplier(int iCoyNo, bool selectEnabled, QWidget* owner) override
    {
        return stock::forms::pickSupplier(dataFolder_, iCoyNo, owner, selectEnabled);
    }
    // The stock picker chooses between the plain picker and the one by
    // line by the same rule (stock::forms::hubPickerKind).
    std::optional<QString> pickItem(ItemPicker, int iCoyCode, bool selectEnabled, QWidget* owner) override
    {
        // The stock picker tells through a flag whether an item was chosen, while this interface
        // uses an empty optional, so the flag is tested before the code is passed on.
        const stock::forms::PickedItem got = stock::forms::pickItem(dataFolder_, iCoyCode, owner, selectEnabled);
        if (!got.bSelected)
            return std::nullopt;
        return got.CodeHolder;
    }
    std::optional<QString> pickStockLine(int iCoyCode, QWidget* owner) override
    {
        return stock::forms::pickStockLine(dataFolder_, iCoyCode, owner);
    }

private:
    QString dataFolder_;
};

// Sole owner of the installed pickers. The function-local static starts out null and is built on
// first use, so it does not depend on the initialisation order of other files.
std::unique_ptr<StockFormPickers>& installedPickers()
{
    static std::unique_ptr<StockFormPickers> pickers;
    return pickers;
}

} // namespace

void installPurchasingScreens(const QString& dataFolder)
{
    installedPickers() = std::make_unique<StockFormPickers>(dataFolder);
    setPurchasingPickers(installedPickers().get());
    // Each opener captures its own copy of the folder, because it runs after this call has
    // returned and the caller's string may be gone by then.
    setHubScreenOpener(HubScreen::StockConfig,
                       [dataFolder](int iCoyCode, QWidget* owner) { runStockConfig(dataFolder, iCoyCode, owner); });
    setHubScreenOpener(HubScreen::StockTake,
                       [dataFolder](int iCoyCode, QWidget* owner) { runStockTake(dataFolder, iCoyCode, owner); });
    setHubScreenOpener(HubScreen::SupplierOrders,
                       [dataFolder](int iCoyCode, QWidget* owner) { runStockOrders(dataFolder, iCoyCode, owner); });
    setHubScreenOpener(HubScreen::ReplenishStock,
                       [dataFolder](int iCoyCode, QWidget* owner) { runReplenishStock(dataFolder, iCoyCode, owner); });
    setHubScreenOpener(HubScreen::Requisitions,
                       [dataFolder](int iCoyCode, QWidget* owner) { runRequisitions(dataFolder, iCoyCode, owner); });
    installOrderCompanions(dataFolder, platform::paths().programDir());
}

void removePurchasingScreens()
{
    // The pointer is withdrawn first; resetting the holder before that would leave it pointing at
    // a destroyed object.
    setPurchasingPickers(nullptr);
    installedPickers().reset();
    // A hub screen given an opener at install needs a matching line here.
    setHubScreenOpener(HubScreen::StockConfig, nullptr);
    setHubScreenOpener(HubScreen::StockTake, nullptr);
    setHubScreenOpener(HubScreen::SupplierOrders, nullptr);
    setHubScreenOpener(HubScreen::ReplenishStock, nullptr);
    setHubScreenOpener(HubScreen::Requisitions, nullptr);
    removeOrderCompanions();
}

} // namespace brindle::purchasing
