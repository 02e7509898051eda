/*
 * Fills and empties two hooks, the customer picker and the job card opener, through which other
 * code gets these dialogs run modally.
 */
#include "customers/forms/CustomerScreenOpeners.h"

#include "customers/CustomerScreens.h"
#include "customers/forms/ClientListForm.h"
#include "customers/forms/JobCardForms.h"
#include "platform/Dialogs.h"

#include <QPushButton>

namespace brindle::customers {

void installCustomerScreens()
{
    setCustomerPicker([](int iCoyCode, QWidget* owner) -> std::optional<QString> {
        TClientListForm list(owner);
        list.iCoyCode = iCoyCode;
        list.SelectButton->setVisible(true);
        platform::dialogs().runModal(list);
        // No value means the list was closed without a choice, which differs from returning a
        // code.
        if (!list.bSelected)
            return std::nullopt;
        return list.CodeHolder;
    });
    installJobCardScreens();
}

void removeCustomerScreens()
{
    setCustomerPicker(nullptr);
    setJobCardOpener(nullptr);
}

} // namespace brindle::customers
