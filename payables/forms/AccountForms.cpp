#include "payables/forms/PayablesScreens.h"

#include "platform/Dialogs.h"

namespace brindle::payables {

// Replaced by the account forms.
std::optional<QString> pickLedgerAccount(const QString&, int, bool, QWidget*)
{
    platform::dialogs().showMessage(QStringLiteral("The ledger account list is not part of this version."));
    return std::nullopt;
}

} // namespace brindle::payables
