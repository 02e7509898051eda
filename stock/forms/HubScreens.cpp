#include "stock/forms/HubScreens.h"

#include "platform/Dialogs.h"
#include "shell/forms/MainMenu.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/StockRecords.h"
#include "stock/forms/ConditionListForms.h"
#include "stock/forms/ItemEditorForm.h"
#include "stock/forms/ItemImageForm.h"
#include "stock/forms/ItemPickerForms.h"
#include "stock/forms/LabelScreenOpeners.h"
#include "stock/forms/StockControlForm.h"
#include "stock/forms/SupplierForms.h"

#include <map>

namespace brindle::stock::forms {

namespace {

std::map<HubScreen, HubScreenOpener>& hubScreenOpeners()
{
    static std::map<HubScreen, HubScreenOpener> all;
    return all;
}

QString& hubScreenItemCode()
{
    static QString code;
    return code;
}

// Holds the hub's current item for the opener that runs, and forgets it
// when the opener returns or throws.
class HubScreenItemScope {
public:
    explicit HubScreenItemScope(const QString& code) : saved_(hubScreenItemCode()) { hubScreenItemCode() = code; }
    ~HubScreenItemScope() { hubScreenItemCode() = saved_; }
    HubScreenItemScope(const HubScreenItemScope&) = delete;
    HubScreenItemScope& operator=(const HubScreenItemScope&) = delete;

private:
    QString saved_;
};

} // namespace

QString hubScreenName(HubScreen screen)
{
    switch (screen) {
    case HubScreen::AddItem:
    case HubScreen::EditItem:
    case HubScreen::ViewItem:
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

QString hubScreenItem()
{
    return hubScreenItemCode();
}

void setHubScreenOpener(HubScreen screen, HubScreenOpener opener)
{
    if (opener)
        hubScreenOpeners()[screen] = std::move(opener);
    else
        hubScreenOpeners().erase(screen);
}

namespace {

// A condition list returning sCode: the grid goes to the code (or bar code).
void conditionListForHub(ConditionKind kind, StockHub& hub, QWidget* owner)
{
    // Only the specials list has its "Select" set by the hub: on while browsing.
    const bool select = kind != ConditionKind::Specials || hub.bBrowsing;
    const ConditionResult r = runConditionList(hub.context().dataFolder(), kind, hub.coyCode(), owner, select);
    if (r.code.isEmpty())
        return;
    if (conditionMember(kind).selectedFlag) {
        if (!hub.isEmpty())
            hub.locateMatCode(r.code);
    } else {
        hub.FindMatCode(r.code);
    }
}

void itemImageForHub(StockHub& hub, QWidget* owner)
{
    std::optional<StockItem> item;
    try {
        item = hub.currentItem();
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
        return;
    }
    if (!item)
        return;
    showItemImage({PickerText::PictureCaption + item->matCode, matCodeCoy(item->matCode, hub.coyCode()),
                   item->imageLoc, {}},
                  owner);
}

} // namespace

void openHubScreen(HubScreen screen, StockHub& hub, QWidget* owner)
{
    if (openHubLabelScreen(screen))   // the label buttons, once the program set their opener
        return;
    const QString& folder = hub.context().dataFolder();
    switch (screen) {
    case HubScreen::AddItem:
        runItemEditor(hub, EditorMode::Add, owner);
        return;
    case HubScreen::EditItem:
        runItemEditor(hub, EditorMode::Edit, owner);
        return;
    case HubScreen::ViewItem:
        runItemEditor(hub, EditorMode::Browse, owner);
        return;
    case HubScreen::StockLineButtons:
        runStockControl(folder, hub.coyCode(), owner);
        return;
    case HubScreen::Suppliers:
        runSupplierMaintenance(folder, hub.coyCode(), owner);
        return;
    case HubScreen::ItemImage:
        itemImageForHub(hub, owner);
        return;
    case HubScreen::ListSelect: {
        const PickedItem got = pickItem(folder, hub.coyCode(), owner, hub.bBrowsing);
        if (got.bSelected && !got.CodeHolder.isEmpty() && !hub.isEmpty())
            hub.locateMatCode(got.CodeHolder);
        return;
    }
    case HubScreen::NoBuyPrice:
        conditionListForHub(ConditionKind::NoBuyPrice, hub, owner);
        return;
    case HubScreen::Specials:
        conditionListForHub(ConditionKind::Specials, hub, owner);
        return;
    case HubScreen::Packages:
        conditionListForHub(ConditionKind::Packages, hub, owner);
        return;
    case HubScreen::LevelBelow2:
        conditionListForHub(ConditionKind::LowStock, hub, owner);
        return;
    default:
        break;
    }
    const auto it = hubScreenOpeners().find(screen);
    if (it != hubScreenOpeners().end()) {
        const HubScreenOpener run = it->second;
        // A stock take changes stock on hand, a price-list load or update
        // the items themselves: the hub keeps its place in its item list and
        // returns to it once the list is read again.
        const QString code = hub.currentRow() >= 0 ? hub.row(hub.currentRow()).matCode : QString();
        {
            const HubScreenItemScope current(code);
            run(hub.coyCode(), owner);
        }
        if (screen == HubScreen::StockTake || screen == HubScreen::LoadFromFile
            || screen == HubScreen::UpdateFromFile) {
            hub.RefreshStock();
            if (!code.isEmpty())
                hub.locateMatCode(code);
        }
        return;
    }
    platform::dialogs().information(shell::TWZMainForm::notBuiltMessage(hubScreenName(screen)));
}

} // namespace brindle::stock::forms
