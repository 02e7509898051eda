#include "shell/SetupScreenOpeners.h"

#include <map>

namespace brindle::shell {

namespace {

std::map<SetupScreen, SetupScreenOpener>& openers()
{
    static std::map<SetupScreen, SetupScreenOpener> all;
    return all;
}

} // namespace

void setSetupScreenOpener(SetupScreen screen, SetupScreenOpener opener)
{
    if (opener)
        openers()[screen] = std::move(opener);
    else
        openers().erase(screen);
}

bool openSetupScreen(SetupScreen screen, int iCoyCode, QWidget* owner)
{
    const auto it = openers().find(screen);
    if (it == openers().end())
        return false;
    const SetupScreenOpener run = it->second;
    run(iCoyCode, owner);
    return true;
}

} // namespace brindle::shell
