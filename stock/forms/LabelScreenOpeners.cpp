/*
 * Keeps one program-wide opener function through which label screens are run, and translates hub
 * buttons into label screens.
 */
#include "stock/forms/LabelScreenOpeners.h"

#include "stock/forms/HubScreens.h"

namespace brindle::stock::forms {

namespace {

LabelScreenOpener& labelOpener()
{
    static LabelScreenOpener current;
    return current;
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
    // Runs a copy, so the function being executed stays alive even if the opener is replaced while
    // the screen is open.
    LabelScreenOpener run = labelOpener();
    run(screen, call);
    return true;
}

bool hubLabelScreen(HubScreen screen, LabelScreen& label)
{
    switch (screen) {
    case HubScreen::NoBarCode: label = LabelScreen::NoBarCode; return true;
    case HubScreen::BarCodesPrices: label = LabelScreen::BarCodesPrices; return true;
    case HubScreen::BarCodesNoPrices: label = LabelScreen::BarCodesNoPrices; return true;
    case HubScreen::PriceLabelsA4: label = LabelScreen::QueueLabels; return true;
    case HubScreen::A4Sheet: label = LabelScreen::A4Sheet; return true;
    case HubScreen::A4SheetNoBarCodes: label = LabelScreen::A4SheetNoBarCodes; return true;
    // For other hub screens label keeps its old value, so callers must test the result first.
    default: return false;
    }
}

} // namespace brindle::stock::forms
