#include "purchasing/forms/PurchasingScreens.h"

#include "purchasing/forms/StockConfigForm.h"
#include "purchasing/forms/StockOrderForms.h"
#include "purchasing/forms/StockTakeForms.h"
#include "stock/forms/HubScreens.h"

namespace brindle::purchasing {

using stock::forms::HubScreen;
using stock::forms::setHubScreenOpener;

void installPurchasingScreens(const QString& dataFolder)
{
    setHubScreenOpener(HubScreen::StockConfig,
                       [dataFolder](int iCoyCode, QWidget* owner) { runStockConfig(dataFolder, iCoyCode, owner); });
    setHubScreenOpener(HubScreen::StockTake,
                       [dataFolder](int iCoyCode, QWidget* owner) { runStockTake(dataFolder, iCoyCode, owner); });
    setHubScreenOpener(HubScreen::SupplierOrders,
                       [dataFolder](int iCoyCode, QWidget* owner) { runStockOrders(dataFolder, iCoyCode, owner); });
}

void removePurchasingScreens()
{
    setHubScreenOpener(HubScreen::StockConfig, nullptr);
    setHubScreenOpener(HubScreen::StockTake, nullptr);
    setHubScreenOpener(HubScreen::SupplierOrders, nullptr);
}

} // namespace brindle::purchasing
