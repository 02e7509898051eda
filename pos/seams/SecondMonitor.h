#pragma once
// The second monitor as the counter reaches it: the customer display form
// TWZCustomerDisplay (pos/forms/CustomerDisplay.h) while it is open.
#include <QString>

namespace brindle::pos {

class SecondMonitor {
public:
    virtual ~SecondMonitor() = default;
    // RefreshCustDisplay: the due amount as the sale screen shows it and the
    // lines of the docket.
    virtual void refresh(const QString& dueText, double slipNo) = 0;
};

} // namespace brindle::pos
