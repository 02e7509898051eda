/*
 * Keeps one map from screen to opener and runs the entry on request. Both kinds of opener are
 * stored as SetupDialogOpener, so the setters replace each other's entry for a screen.
 */
#include "shell/SetupScreenOpeners.h"

#include <map>

namespace brindle::shell {

namespace {

std::map<SetupScreen, SetupDialogOpener>& openers()
{
    static std::map<SetupScreen, SetupDialogOpener> all;
    return all;
}

} // namespace

void setSetupScreenOpener(SetupScreen screen, SetupScreenOpener opener)
{
    if (!opener) {
        openers().erase(screen);
        return;
    }
    // Wrapped to answer true, since runSetupScreen must return a bool for every opener it finds.
    setSetupDialogOpener(screen, [run = std::move(opener)](int iCoyCode, QWidget* owner) {
        run(iCoyCode, owner);
        return true;
    });
}

void setSetupDialogOpener(SetupScreen screen, SetupDialogOpener opener)
{
    if (opener)
        openers()[screen] = std::move(opener);
    else
        openers().erase(screen);
}

bool openSetupScreen(SetupScreen screen, int iCoyCode, QWidget* owner)
{
    // An opener that answers false still counts as opened; only a missing one gives false.
    return runSetupScreen(screen, iCoyCode, owner).has_value();
}

std::optional<bool> runSetupScreen(SetupScreen screen, int iCoyCode, QWidget* owner)
{
    const auto it = openers().find(screen);
    if (it == openers().end())
        return std::nullopt;
    // A copy: the screen may set or remove openers while it runs.
    const SetupDialogOpener run = it->second;
    return run(iCoyCode, owner);
}

} // namespace brindle::shell
