#pragma once
// How the main menu, the set-up menu and the settings form open screens that
// live in folders building on the shell (stock/, documents/, pos/, ...).
// The program sets an opener per screen when it starts (app/main.cpp); tests
// may set their own.  A screen without an opener answers with the main
// menu's "not part of this version yet" message.
#include <functional>
#include <optional>

class QWidget;

namespace brindle::shell {

enum class SetupScreen {
    ReceiptLayouts,   // "Receipt layouts": TWZReceiptSeetingsForm with iCoyCode
    OrderLayout,      // "Display orders format": the order docket layout dialog with iCoyCode
    StockHub,         // main menu "Stock Management": TMaterialsForm with iCoyCode, sGroup empty,
                      // bfrmCash and bFrmCashReg true
    CheckoutScales,   // "Change scales settings": the checkout scale set-up TWZScalesForm; answers bOk
    SalesReports,     // main menu "Sales reports": TSalesReportsForm with iCoyCode
    Housekeeping,     // "Housekeeping": THKOptionForm with iCoyCode
    DiscountSets,     // "Multi-item discounts": TBucketPricesForm with iCoyCode
    StockLineButtons, // "Stock line buttons": THospPackageDefForm with iCoyCode, bFrmCashReg true
};

// Creates the screen for the company, shows it modally over owner, frees it.
using SetupScreenOpener = std::function<void(int iCoyCode, QWidget* owner)>;

// Sets (or, with an empty opener, removes) the opener of a screen.
void setSetupScreenOpener(SetupScreen screen, SetupScreenOpener opener);
// Runs the screen's opener; false when none is set.
bool openSetupScreen(SetupScreen screen, int iCoyCode, QWidget* owner);

// A set-up dialog whose caller reads its answer (the checkout scale set-up
// answers whether it wrote its file).
using SetupDialogOpener = std::function<bool(int iCoyCode, QWidget* owner)>;
void setSetupDialogOpener(SetupScreen screen, SetupDialogOpener opener);
// Runs the screen's opener: nullopt when none is set, else its answer (true
// for a screen that answers nothing).
std::optional<bool> runSetupScreen(SetupScreen screen, int iCoyCode, QWidget* owner);

} // namespace brindle::shell
