#pragma once
// The label screens as the stock screens open them.  installLabelScreens()
// sets the stock folder's label opener (stock/forms/LabelScreenOpeners.h)
// to runLabelScreen; the program calls it once at start-up (app/main.cpp).
//
//   installLabelScreens();
//   ...
//   removeLabelScreens();
//
// The item details screen reaches its "Print labels - no bar codes" dialog
// through the same opener: openLabelScreen(LabelScreen::ItemDetailLabels,
// call) with sMatCode = the detail row's BARCODE.
//
// The A4 sheets preview the company's queue (TMaterialsLabelForm with bar
// codes, TMaterialsLabelNoBCForm without).  When the preview closes, the
// rows it showed are taken off the queue if the preview printed them;
// otherwise the user is asked whether to take them off all the same (they
// may have been saved as a PDF and printed from there).  Rows queued
// meanwhile, by this lane or another, are never taken.
#include <QString>

class QWidget;

namespace brindle::stock::forms {
enum class LabelScreen;
struct LabelScreenCall;
}  // namespace brindle::stock::forms

namespace brindle::labels::forms {

void installLabelScreens();
void removeLabelScreens();

// Creates the screen, shows it modally over call.owner (a sheet: opens its
// preview) and frees it.
void runLabelScreen(stock::forms::LabelScreen screen, const stock::forms::LabelScreenCall& call);

// The sheet of the company's queue, previewed over owner.
void previewQueueSheet(bool withBarcodes, const QString& dataFolder, int iCoyCode, QWidget* owner);

namespace SheetText {
inline const QString NotPrinted =
    QStringLiteral("The labels of this sheet were not printed.  Take them off the print queue anyway?");
inline const QString PreviewActive = QStringLiteral("The preview is already active.  Reselect it.");
}  // namespace SheetText

}  // namespace brindle::labels::forms
