#pragma once
// How the main menu's "Cash register" opens the sale screen.  The sale
// screen lives in pos/, which builds on the shell, so the program sets the
// opener when it starts (app/main.cpp); tests may set their own.  Without
// an opener the button says the screen is not built.
#include <functional>

class QWidget;

namespace brindle::shell {

// Creates the sale screen for the company with the EFTPOS flag, shows it
// modally over owner and frees it.
using SaleScreenOpener = std::function<void(int iCoyCode, bool bEFTPOSon, QWidget* owner)>;

void setSaleScreenOpener(SaleScreenOpener opener);
// Runs the opener; false when none is set.
bool openSaleScreen(int iCoyCode, bool bEFTPOSon, QWidget* owner);

} // namespace brindle::shell
