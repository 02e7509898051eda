#pragma once
// How the stock screens open the label screens.  The label screens live in
// labels/, which builds on the stock folder, so the program sets the
// opener when it starts (app/main.cpp); tests may set their own.  Without
// one, the hub's label buttons answer as screens not built yet.
//
//   // the item details screen, "Print labels - no bar codes":
//   openLabelScreen(LabelScreen::ItemDetailLabels, {dataFolder, coyCode, detail.barCode, {}, this});
//
// The hub's buttons "No bar code", "Bar codes (prices)", "Bar codes (no
// prices)", "A4 sheet", "A4 sheet no bar codes" and the check box "Set up
// price labels (A4)" reach their screens through the hub's screen factory
// (HubScreens.h), which hands on the company, the data folder and the
// current item's codes.
#include <QString>

#include <functional>

class QWidget;

namespace brindle::stock {
enum class HubScreen;
}

namespace brindle::stock::forms {

using stock::HubScreen;

enum class LabelScreen {
    NoBarCode,          // TMatChangePrinterForm, sMatCode = the item's MATCODE
    BarCodesPrices,     // TMatBarChangePrinterForm, sMatCode = MATCODE
    BarCodesNoPrices,   // TMatBarNPChangePrinterForm, sMatCode = MATCODE
    QueueLabels,        // TBarCodesForm, sBarCode = BARCODE, or MATCODE without one
    A4Sheet,            // TMaterialsLabelForm previewed from the queue
    A4SheetNoBarCodes,  // TMaterialsLabelNoBCForm previewed from the queue
    ItemDetailLabels,   // TItemChangePrinterForm, sMatCode = the detail row's BARCODE
};

// What a label screen gets from the screen that opens it.
struct LabelScreenCall {
    QString dataFolder;
    int iCoyCode = 0;
    QString sMatCode;   // the code the screen prints or queues
    QString sBarCode;   // the current item's BARCODE, where there is one
    QWidget* owner = nullptr;
};

// Creates the screen, shows it modally over owner (a sheet: previews it)
// and frees it.
using LabelScreenOpener = std::function<void(LabelScreen screen, const LabelScreenCall& call)>;

// Sets (or, with an empty opener, removes) the opener.
void setLabelScreenOpener(LabelScreenOpener opener);
// Runs the opener; false when none is set.
bool openLabelScreen(LabelScreen screen, const LabelScreenCall& call);

// The label screen of a hub button, if it is one.
bool hubLabelScreen(HubScreen screen, LabelScreen& label);

}  // namespace brindle::stock::forms
