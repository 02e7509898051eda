/*
 * Holds one customer picker and one job card opener for the whole program, so that screens can
 * call each other without knowing the forms behind them.
 */
#include "customers/CustomerScreens.h"

namespace brindle::customers {

namespace {
CustomerPicker& picker()
{
    // Built on first use, so a picker can be set however early the program does it.
    static CustomerPicker p;
    return p;
}
JobCardOpener& jobCards()
{
    static JobCardOpener o;
    return o;
}
} // namespace

void setCustomerPicker(CustomerPicker p)
{
    picker() = std::move(p);
}

std::optional<QString> pickCustomer(int iCoyCode, QWidget* owner)
{
    if (!picker())
        return std::nullopt;
    return picker()(iCoyCode, owner);
}

void setJobCardOpener(JobCardOpener opener)
{
    jobCards() = std::move(opener);
}

bool openJobCards(int iCoyCode, const QString& sCliCode, bool bCustClosed, QWidget* owner)
{
    if (!jobCards())
        return false;
    jobCards()(iCoyCode, sCliCode, bCustClosed, owner);
    return true;
}

} // namespace brindle::customers
