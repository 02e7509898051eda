#include "shell/SaleScreenOpener.h"

namespace brindle::shell {

namespace {

SaleScreenOpener& opener()
{
    static SaleScreenOpener current;
    return current;
}

} // namespace

void setSaleScreenOpener(SaleScreenOpener o)
{
    opener() = std::move(o);
}

bool openSaleScreen(int iCoyCode, bool bEFTPOSon, QWidget* owner)
{
    if (!opener())
        return false;
    // A copy: the sale screen may run for a whole shift.
    SaleScreenOpener run = opener();
    run(iCoyCode, bEFTPOSon, owner);
    return true;
}

} // namespace brindle::shell
