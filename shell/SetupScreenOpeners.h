#pragma once
// How the main menu, the set-up menu and the settings form open screens that
// live in folders building on the shell (stock/, documents/, pos/, ...).
// The program sets an opener per screen when it starts (app/main.cpp); tests
// may set their own.  A screen without an opener answers with the main
// menu's "not part of this version yet" message.
#include <functional>

class QWidget;

namespace brindle::shell {

enum class SetupScreen {
    ReceiptLayouts,   // "Receipt layouts": TWZReceiptSeetingsForm with iCoyCode
    OrderLayout,      // "Display orders format": the order docket layout dialog with iCoyCode
    StockHub,         // main menu "Stock Management": TMaterialsForm with iCoyCode, sGroup empty,
                      // bfrmCash and bFrmCashReg true
    SalesReports,     // main menu "Sales reports": TSalesReportsForm with iCoyCode
    Housekeeping,     // "Housekeeping": THKOptionForm with iCoyCode
};

// Creates the screen for the company, shows it modally over owner, frees it.
using SetupScreenOpener = std::function<void(int iCoyCode, QWidget* owner)>;

// Sets (or, with an empty opener, removes) the opener of a screen.
void setSetupScreenOpener(SetupScreen screen, SetupScreenOpener opener);
// Runs the screen's opener; false when none is set.
bool openSetupScreen(SetupScreen screen, int iCoyCode, QWidget* owner);

} // namespace brindle::shell
