#include "stock/forms/HubScreens.h"

#include "platform/Dialogs.h"
#include "shell/forms/MainMenu.h"
#include "stock/StockHub.h"
#include "stock/forms/LabelScreenOpeners.h"
#include "stock/forms/StockHubForm.h"

#include <QApplication>

#include <map>

namespace brindle::stock::forms {

namespace {

std::map<HubScreen, HubScreenOpener>& hubScreenOpeners()
{
    static std::map<HubScreen, HubScreenOpener> all;
    return all;
}

// The hub whose button was pressed: the modal hub window open now.
TMaterialsForm* openHub()
{
    if (auto* hub = qobject_cast<TMaterialsForm*>(QApplication::activeModalWidget()))
        return hub;
    return qobject_cast<TMaterialsForm*>(QApplication::activeWindow());
}

} // namespace

QString hubScreenName(HubScreen screen)
{
    switch (screen) {
    case HubScreen::AddItem:
    case HubScreen::EditItem:
        return QStringLiteral("The item editor");
    case HubScreen::StockConfig:
        return QStringLiteral("Stock configuration");
    case HubScreen::StockLineButtons:
        return QStringLiteral("Stock line and group maintenance");
    case HubScreen::Suppliers:
        return QStringLiteral("Supplier maintenance");
    case HubScreen::SupplierOrders:
        return QStringLiteral("Supplier orders");
    case HubScreen::Requisitions:
        return QStringLiteral("Requisitions");
    case HubScreen::StockTake:
        return QStringLiteral("Stock take");
    case HubScreen::ReplenishStock:
        return QStringLiteral("Stock replenishment");
    case HubScreen::StockStatistics:
        return QStringLiteral("The stock card");
    case HubScreen::ItemImage:
        return QStringLiteral("The item picture");
    case HubScreen::Export:
        return QStringLiteral("The inventory export");
    case HubScreen::LoadFromFile:
        return QStringLiteral("Loading stock from a price list");
    case HubScreen::UpdateFromFile:
        return QStringLiteral("Updating stock from a price list");
    case HubScreen::UpdatePrices:
        return QStringLiteral("The percentage price change");
    case HubScreen::ListSelect:
        return QStringLiteral("The item picker");
    case HubScreen::FullList:
        return QStringLiteral("The stock reports");
    case HubScreen::BySupplier:
        return QStringLiteral("The stock by supplier report");
    case HubScreen::SuppliersDetails:
        return QStringLiteral("The stock by supplier report with item details");
    case HubScreen::NoBuyPrice:
        return QStringLiteral("The list of items without a buy price");
    case HubScreen::Specials:
        return QStringLiteral("The list of items on special");
    case HubScreen::Packages:
        return QStringLiteral("The list of packages");
    case HubScreen::LevelBelow2:
        return QStringLiteral("The list of items low in stock");
    case HubScreen::ReorderItems:
        return QStringLiteral("The reorder report");
    case HubScreen::PriceLabelsA4:
        return QStringLiteral("The label queue");
    case HubScreen::A4Sheet:
    case HubScreen::A4SheetNoBarCodes:
        return QStringLiteral("The A4 label sheet");
    case HubScreen::BarCodesPrices:
    case HubScreen::BarCodesNoPrices:
    case HubScreen::NoBarCode:
        return QStringLiteral("Shelf label printing");
    case HubScreen::QuantityLabels:
        return QStringLiteral("Quantity labels");
    case HubScreen::WeightLabels:
        return QStringLiteral("Weight labels");
    case HubScreen::LongDescription:
        return QStringLiteral("The long description");
    case HubScreen::BatchReport:
        return QStringLiteral("The batch expiry report");
    case HubScreen::ItemDetails:
        return QStringLiteral("Item details");
    case HubScreen::PackageItems:
        return QStringLiteral("Package items");
    case HubScreen::OptionsSettings:
        return QStringLiteral("Option buttons");
    case HubScreen::MultiItemDiscounts:
        return QStringLiteral("Multi-item discounts");
    case HubScreen::ComboDeals:
        return QStringLiteral("Combo deals");
    case HubScreen::Help:
        break;
    }
    return QStringLiteral("The help file");
}

void setHubScreenOpener(HubScreen screen, HubScreenOpener opener)
{
    if (opener)
        hubScreenOpeners()[screen] = std::move(opener);
    else
        hubScreenOpeners().erase(screen);
}

void openHubScreen(HubScreen screen)
{
    if (openHubLabelScreen(screen))   // the label buttons, once the program set their opener
        return;
    const auto it = hubScreenOpeners().find(screen);
    TMaterialsForm* hub = openHub();
    if (it == hubScreenOpeners().end() || !hub) {
        platform::dialogs().information(shell::TWZMainForm::notBuiltMessage(hubScreenName(screen)));
        return;
    }
    const HubScreenOpener run = it->second;
    StockHub& rules = hub->hub();
    // The stock take changes stock on hand: the hub keeps its place in its
    // item list and returns to it once the list is read again.
    const QString code = rules.currentRow() >= 0 ? rules.row(rules.currentRow()).matCode : QString();
    run(rules.coyCode(), hub);
    // A stock take changes stock on hand, a price-list load or update the
    // items themselves.
    if (screen == HubScreen::StockTake || screen == HubScreen::LoadFromFile || screen == HubScreen::UpdateFromFile) {
        rules.RefreshStock();
        if (!code.isEmpty())
            rules.locateMatCode(code);
    }
}

} // namespace brindle::stock::forms
