#include "stock/forms/LabelScreenOpeners.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/StockRecords.h"
#include "stock/forms/HubScreens.h"
#include "stock/forms/StockHubForm.h"

#include <QApplication>

#include <optional>

namespace brindle::stock::forms {

namespace {

LabelScreenOpener& labelOpener()
{
    static LabelScreenOpener current;
    return current;
}

std::optional<LabelScreen> labelScreenOf(HubScreen screen)
{
    switch (screen) {
    case HubScreen::NoBarCode: return LabelScreen::NoBarCode;
    case HubScreen::BarCodesPrices: return LabelScreen::BarCodesPrices;
    case HubScreen::BarCodesNoPrices: return LabelScreen::BarCodesNoPrices;
    case HubScreen::PriceLabelsA4: return LabelScreen::QueueLabels;
    case HubScreen::A4Sheet: return LabelScreen::A4Sheet;
    case HubScreen::A4SheetNoBarCodes: return LabelScreen::A4SheetNoBarCodes;
    default: return std::nullopt;
    }
}

// The hub whose button was clicked: the active modal window, or failing
// that the last stock hub shown.
TMaterialsForm* clickedHub()
{
    if (auto* hub = qobject_cast<TMaterialsForm*>(QApplication::activeModalWidget()))
        return hub;
    TMaterialsForm* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* hub = qobject_cast<TMaterialsForm*>(w); hub && hub->isVisible())
            found = hub;
    return found;
}

} // namespace

void setLabelScreenOpener(LabelScreenOpener opener)
{
    labelOpener() = std::move(opener);
}

bool openLabelScreen(LabelScreen screen, const LabelScreenCall& call)
{
    if (!labelOpener())
        return false;
    LabelScreenOpener run = labelOpener();
    run(screen, call);
    return true;
}

bool openHubLabelScreen(HubScreen screen)
{
    const std::optional<LabelScreen> label = labelScreenOf(screen);
    TMaterialsForm* form = label && labelOpener() ? clickedHub() : nullptr;
    if (!form)
        return false;
    StockHub& hub = form->hub();
    LabelScreenCall call;
    call.dataFolder = hub.context().dataFolder();
    call.iCoyCode = hub.coyCode();
    call.owner = form;
    if (*label != LabelScreen::A4Sheet && *label != LabelScreen::A4SheetNoBarCodes) {
        std::optional<StockItem> item;
        try {
            item = hub.currentItem();
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromStdString(e.what()));
            return true;
        }
        if (item) {
            call.sBarCode = item->barCode;
            call.sMatCode = *label == LabelScreen::QueueLabels && !item->barCode.isEmpty() ? item->barCode
                                                                                            : item->matCode;
        }
        // No item, nothing to queue.
        if (*label == LabelScreen::QueueLabels && call.sMatCode.isEmpty())
            return true;
    }
    return openLabelScreen(*label, call);
}

} // namespace brindle::stock::forms
