#include "shell/EndOfDayOpener.h"

namespace brindle::shell {

namespace {

EndOfDayOpener& opener()
{
    static EndOfDayOpener current;
    return current;
}

} // namespace

void setEndOfDayOpener(EndOfDayOpener o)
{
    opener() = std::move(o);
}

bool openEndOfDay(int iCoyCode, bool bUse60mm, QWidget* owner)
{
    if (!opener())
        return false;
    EndOfDayOpener run = opener();
    run(iCoyCode, bUse60mm, owner);
    return true;
}

} // namespace brindle::shell
