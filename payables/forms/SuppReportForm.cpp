#include "payables/forms/PayablesScreens.h"

#include "platform/Dialogs.h"

namespace brindle::payables {

// Replaced by the report selection dialog.
void showPayablesReports(const QString&, int, QWidget*)
{
    platform::dialogs().showMessage(QStringLiteral("The payables reports are not part of this version."));
}

} // namespace brindle::payables
