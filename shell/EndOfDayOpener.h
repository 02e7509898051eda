#pragma once
// How the main menu's "End of day" opens the banking screen.  The screen
// lives in endofday/, which builds on the shell, so the program sets the
// opener when it starts (app/main.cpp); tests may set their own.  Without
// an opener the button says the screen is not built.
#include <functional>

class QWidget;

namespace brindle::shell {

// Creates the banking screen for the company (bUse60mm: the lane prints
// 57 mm cash-up summaries), shows it modally over owner and frees it.
using EndOfDayOpener = std::function<void(int iCoyCode, bool bUse60mm, QWidget* owner)>;

void setEndOfDayOpener(EndOfDayOpener opener);
// Runs the opener; false when none is set.
bool openEndOfDay(int iCoyCode, bool bUse60mm, QWidget* owner);

} // namespace brindle::shell
