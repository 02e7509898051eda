/*
 * Turns a command of the stock hub into a modal screen and hands back what the screen reported.
 * openHubScreen() is the entry: it gives runHubCommand() a factory, normally
 * openProgramHubScreen(), which tries the label screens first, then a switch over the screens it
 * opens directly, then the map of openers set from outside. A screen that none of these can open
 * ends in a message with its name and an unchanged answer. The opener map, the replaced factory
 * and the item code lent to a running opener are function statics that live as long as the
 * program.
 */
#include "stock/forms/HubScreens.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "shell/forms/MainMenu.h"
#include "shell/HelpFile.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/StockRecords.h"
#include "stock/forms/BatchDetailsForm.h"
#include "stock/forms/ConditionListForms.h"
#include "stock/forms/DiscountSetForms.h"
#include "stock/forms/ItemEditorForm.h"
#include "stock/forms/ItemImageForm.h"
#include "stock/forms/ItemPickerForms.h"
#include "stock/forms/LabelScreenOpeners.h"
#include "stock/forms/LongDescForm.h"
#include "stock/forms/NewStockItemsForm.h"
#include "stock/forms/StockControlForm.h"
#include "stock/forms/StructureScreens.h"
#include "stock/forms/SupplierForms.h"
#include "stock/forms/UpdatePricesForm.h"

#include <map>

namespace brindle::stock::forms {

using stock::HubScreenAnswer;
using stock::HubScreenCall;

namespace {

// The map is a local static, so it exists from the first call on, even if an opener is set while
// other globals are still being built.
std::map<HubScreen, HubScreenOpener>& hubScreenOpeners()
{
    static std::map<HubScreen, HubScreenOpener> all;
    return all;
}

// The slot behind hubScreenItem(). HubScreenItemScope writes it, and outside a scope it holds an
// empty string.
QString& hubScreenItemCode()
{
    static QString code;
    return code;
}

// Holds the hub's current item for the opener that runs, and forgets it
// when the opener returns or throws.
class HubScreenItemScope {
public:
    // Saves the earlier code before writing the new one, so scopes can nest: if an opener for item
    // A opens a screen for item B, the slot goes back to A when B's screen ends.
    explicit HubScreenItemScope(const QString& code) : saved_(hubScreenItemCode()) { hubScreenItemCode() = code; }
    ~HubScreenItemScope() { hubScreenItemCode() = saved_; }
    HubScreenItemScope(const HubScreenItemScope&) = delete;
    HubScreenItemScope& operator=(const HubScreenItemScope&) = delete;

private:
    QString saved_;
};

} // namespace

// Screens that are variants of one another share a name, such as the three modes of the item
// editor. The switch has no default, so a value without a case drops to the last return, as Help
// does.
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
    case HubScreen::NewStockLevels:
        return QStringLiteral("Stock level entry");
    case HubScreen::BatchDetails:
        return QStringLiteral("The batch details");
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
    // An empty opener erases the entry instead of storing it, so an entry found in the map can be
    // called without a further test.
    if (opener)
        hubScreenOpeners()[screen] = std::move(opener);
    else
        hubScreenOpeners().erase(screen);
}

namespace {

// Empty until setHubScreenFactory() stores something. openHubScreen() reads empty as the program's
// own factory.
stock::HubScreenFactory& hubScreenFactoryInUse()
{
    static stock::HubScreenFactory current;
    return current;
}

HubScreenAnswer conditionListForHub(ConditionKind kind, const HubScreenCall& call)
{
    HubScreenAnswer answer;
    // The last argument follows the hub's selectEnabled for Specials alone; the other kinds pass
    // true.
    const ConditionResult r = runConditionList(call.dataFolder, kind, call.iCoyCode, call.owner,
                                               kind != ConditionKind::Specials || call.selectEnabled);
    // The kind's selectedFlag decides how the chosen code travels back. With the flag, an empty
    // code means nothing was chosen, so modalOk and bSelected are false; without it the code goes
    // into sCode and both flags keep their defaults.
    if (conditionMember(kind).selectedFlag) {
        answer.modalOk = answer.bSelected = !r.code.isEmpty();
        answer.CodeHolder = r.code;
    } else {
        answer.sCode = r.code;
    }
    return answer;
}

// Returns a default answer, so the hub's after-action sees the same result as from a screen that
// reported nothing.
HubScreenAnswer notBuiltHubScreen(HubScreen screen)
{
    platform::dialogs().information(shell::TWZMainForm::notBuiltMessage(hubScreenName(screen)));
    HubScreenAnswer unchanged;
    return unchanged;
}

} // namespace

// The order of the three stages matters: a screen handled by the label stage or by the switch
// never reaches the opener map, so setting an opener for it has no effect here.
HubScreenAnswer openProgramHubScreen(const HubScreenCall& call)
{
    StockHub& hub = *call.hub;
    HubScreenAnswer answer;
    LabelScreen label{};
    // hubLabelScreen() both tests the screen and fills in label, so label means something only
    // inside this branch.
    if (hubLabelScreen(call.screen, label)) {
        // The two A4 sheet screens are opened without an item. The others get codes only if the
        // hub has a current item; on an empty list both codes stay empty.
        const bool forItem = label != LabelScreen::A4Sheet && label != LabelScreen::A4SheetNoBarCodes;
        LabelScreenCall lc{call.dataFolder, call.iCoyCode, {}, {}, call.owner};
        if (forItem) {
            if (std::optional<StockItem> item = hub.currentItem()) {
                lc.sBarCode = item->barCode;
                // The queue screen receives the call's sBarCode in this field, the other item
                // screens the call's sMatCode.
                lc.sMatCode = label == LabelScreen::QueueLabels ? call.sBarCode : call.sMatCode;
            }
        }
        // A false result means no label screen was opened, so the user gets the message instead of
        // a button that seems to do nothing.
        if (openLabelScreen(label, lc))
            return answer;
        return notBuiltHubScreen(call.screen);
    }
    switch (call.screen) {
    case HubScreen::Help:
        shell::showHelpFile();
        return answer;
    case HubScreen::AddItem:
        showItemEditor(hub, EditorMode::Add, call.owner);
        return answer;
    case HubScreen::EditItem:
        showItemEditor(hub, EditorMode::Edit, call.owner);
        return answer;
    case HubScreen::ViewItem:
        showItemEditor(hub, EditorMode::Browse, call.owner);
        return answer;
    case HubScreen::StockLineButtons:
        runStockControl(call.dataFolder, call.iCoyCode, call.owner);
        return answer;
    case HubScreen::Suppliers:
        runSupplierMaintenance(call.dataFolder, call.iCoyCode, call.owner);
        return answer;
    case HubScreen::ItemImage:
        showItemImage({call.caption, call.sMatCodeCoy, call.sDataPath, {}}, call.owner);
        return answer;
    case HubScreen::ListSelect: {
        // The picker's flag and code are copied as they are; the caller has to test bSelected
        // before it uses CodeHolder.
        const PickedItem got = pickItem(call.dataFolder, call.iCoyCode, call.owner, call.selectEnabled);
        answer.bSelected = got.bSelected;
        answer.CodeHolder = got.CodeHolder;
        return answer;
    }
    case HubScreen::NoBuyPrice:
        return conditionListForHub(ConditionKind::NoBuyPrice, call);
    case HubScreen::Specials:
        return conditionListForHub(ConditionKind::Specials, call);
    case HubScreen::Packages:
        return conditionListForHub(ConditionKind::Packages, call);
    case HubScreen::LevelBelow2:
        return conditionListForHub(ConditionKind::LowStock, call);
    case HubScreen::NewStockLevels: {
        // Like the other forms built in this switch, it lives on the stack: runModal() returns
        // once it is closed, and the form is destroyed on leaving the case.
        TNewStockItems levels(hub, call.owner);
        platform::dialogs().runModal(levels);
        return answer;
    }
    case HubScreen::BatchDetails: {
        TBatchDetailsForm view(hub, call.owner);
        view.setWindowTitle(call.caption);
        platform::dialogs().runModal(view);
        return answer;
    }
    case HubScreen::LongDescription: {
        TLongDescForm form(call.dataFolder, call.iCoyCode, call.sMatCode, call.owner);
        form.setWindowTitle(call.caption);
        platform::dialogs().runModal(form);
        return answer;
    }
    case HubScreen::UpdatePrices: {
        // No field is set: the screen changes the hub's company's items.
        TUpdatePricesForm form(call.dataFolder, hub.coyCode(), call.owner);
        platform::dialogs().runModal(form);
        return answer;
    }
    case HubScreen::MultiItemDiscounts: {
        TBucketPricesForm form(call.dataFolder, call.iCoyCode, call.owner);
        form.setWindowTitle(call.caption);
        platform::dialogs().runModal(form);
        return answer;
    }
    case HubScreen::PackageItems:
    case HubScreen::ComboDeals: {
        // Both functions take the same arguments and return the same result type, so one pointer
        // serves both screens and the flags are copied in one place.
        const auto show = call.screen == HubScreen::PackageItems ? &showPackageItemsForm : &showComboItemsForm;
        const ComponentScreenResult r = show(call.iCoyCode, call.sMatCode, call.sDesc, call.owner);
        answer.bHasComponents = r.bHasComponents;
        answer.bModified = r.bModified;
        return answer;
    }
    case HubScreen::OptionsSettings:
        showOptionItemsForm(call.iCoyCode, call.sMatCode, call.sStkLine, call.sDesc, call.owner);
        return answer;
    case HubScreen::ItemDetails:
        // The screen's return value is the item count, which goes back to the hub in dNoOfItems.
        answer.dNoOfItems = showStockItemsForm(call.iCoyCode, call.sMatCode, call.sDesc, call.owner);
        return answer;
    default:
        break;
    }
    const auto it = hubScreenOpeners().find(call.screen);
    if (it == hubScreenOpeners().end())
        return notBuiltHubScreen(call.screen);
    // Runs a copy, so an opener that replaces or removes its own map entry while its screen is
    // open does not destroy the function being executed.
    const HubScreenOpener run = it->second;
    // A negative current row means the hub stands on no item, and the opener then sees an empty
    // code.
    const QString item = call.hub && call.hub->currentRow() >= 0 ? call.hub->row(call.hub->currentRow()).matCode
                                                                  : QString();
    // Must be set before run() and stay in scope until it returns, because the opener reads the
    // item through hubScreenItem(). The destructor also restores the slot when run() throws.
    const HubScreenItemScope current(item);
    run(call.iCoyCode, call.owner);
    return answer;
}

void setHubScreenFactory(stock::HubScreenFactory factory)
{
    hubScreenFactoryInUse() = std::move(factory);
}

// Takes a copy of the factory, so replacing it while a screen is open affects the next command,
// not this one. A DataError from the checks, the screen or the after-action ends the command with
// a message; other exceptions pass on to the caller.
void openHubScreen(HubScreen screen, StockHub& hub, QWidget* owner)
{
    const stock::HubScreenFactory factory = hubScreenFactoryInUse();
    try {
        runHubCommand(screen, hub, owner, factory ? factory : stock::HubScreenFactory(&openProgramHubScreen));
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
}

} // namespace brindle::stock::forms
