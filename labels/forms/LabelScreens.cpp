/*
 * Turns a request from the stock screens into a label dialog, the queue form or an A4 sheet
 * preview. installLabelScreens registers runLabelScreen as the opener, and that function picks the
 * screen. Dialogs and the queue form are local objects, gone when the call returns. A sheet
 * preview stays open afterwards, so its SheetRun is shared with the closing callback, which
 * settles what leaves the queue.
 */
#include "labels/forms/LabelScreens.h"

#include "data/DataError.h"
#include "labels/LabelQueueEntry.h"
#include "labels/LabelRuns.h"
#include "labels/forms/BarCodesForm.h"
#include "labels/forms/LabelPreview.h"
#include "labels/forms/LabelPrinterForm.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "stock/forms/LabelScreenOpeners.h"

#include <memory>

namespace brindle::labels::forms {

using stock::forms::LabelScreen;
using stock::forms::LabelScreenCall;

namespace {

// Dialog needs a constructor taking the folder and owner, and the public fields iCoyCode and
// sMatCode. They are set before runModal, as the dialog reads them while it runs.
template <class Dialog>
void runDialog(const LabelScreenCall& call)
{
    Dialog dialog(call.dataFolder, call.owner);
    dialog.iCoyCode = call.iCoyCode;
    dialog.sMatCode = call.sMatCode;
    platform::dialogs().runModal(dialog);
}

void runQueueForm(const LabelScreenCall& call)
{
    TBarCodesForm form(call.dataFolder, call.owner);
    form.iCoyCode = call.iCoyCode;
    // Both fields must be set before the form is shown, because showing it builds the queue entry
    // from them.
    form.sBarCode = call.sMatCode;
    form.setWindowTitle(LabelQueueEntry::title(call.sMatCode));
    platform::dialogs().runModal(form);
}

// After the sheet's preview: the rows it showed leave the queue once printed.
void finishQueueSheet(SheetRun& run, bool printed)
{
    // An empty sheet has nothing to take off, so no question is asked.
    if (run.rowsRead().empty())
        return;
    // A printed sheet skips the question. Otherwise only a Yes goes on to the removal, and another
    // answer leaves the rows queued.
    if (!printed &&
        platform::dialogs().ask(SheetText::NotPrinted, platform::MessageButtons::YesNo) != platform::Answer::Yes)
        return;
    const QueueRemoval removed = run.finish();
    if (!removed.ok())
        platform::dialogs().warning(removed.error);
}

}  // namespace

void previewQueueSheet(bool withBarcodes, const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    auto run = std::make_shared<SheetRun>(dataFolder, iCoyCode,
                                          withBarcodes ? SheetKind::A4WithBarcodes : SheetKind::A4NoBarcodes);
    LabelPages out;
    try {
        out = run->start(platform::appClock().today(), kHorizontalLabels);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    // Fails when a preview of the same title is open. The callback then never runs, so the rows
    // stay on the queue.
    if (!openLabelPreview(std::move(out.pages), report::PrintTarget::current(), owner,
                          [run](bool printed) { finishQueueSheet(*run, printed); })) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().warning(SheetText::PreviewActive);
        return;
    }
    if (!out.undrawnCodes.isEmpty())
        platform::dialogs().warning(undrawnBarcodeMessage(out.undrawnCodes));
}

void runLabelScreen(LabelScreen screen, const LabelScreenCall& call)
{
    switch (screen) {
    case LabelScreen::NoBarCode: runDialog<TMatChangePrinterForm>(call); return;
    case LabelScreen::BarCodesPrices: runDialog<TMatBarChangePrinterForm>(call); return;
    case LabelScreen::BarCodesNoPrices: runDialog<TMatBarNPChangePrinterForm>(call); return;
    case LabelScreen::ItemDetailLabels: runDialog<TItemChangePrinterForm>(call); return;
    case LabelScreen::QueueLabels: runQueueForm(call); return;
    case LabelScreen::A4Sheet: previewQueueSheet(true, call.dataFolder, call.iCoyCode, call.owner); return;
    case LabelScreen::A4SheetNoBarCodes:
        previewQueueSheet(false, call.dataFolder, call.iCoyCode, call.owner);
        return;
    }
}

void installLabelScreens()
{
    stock::forms::setLabelScreenOpener(&runLabelScreen);
}

void removeLabelScreens()
{
    stock::forms::setLabelScreenOpener(nullptr);
}

}  // namespace brindle::labels::forms
