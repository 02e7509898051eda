#include "payables/forms/PayablesScreens.h"

#include "platform/Dialogs.h"

namespace brindle::payables {

// Replaced by the supplier charges screen.
void showSupplierCharges(const QString&, int, const QString&, const QString&, QWidget*)
{
    platform::dialogs().showMessage(QStringLiteral("Supplier charges are not part of this version."));
}

} // namespace brindle::payables
