#include "stock/forms/StructureScreens.h"

#include "platform/Dialogs.h"
#include "shell/forms/MainMenu.h"

namespace brindle::stock::forms {

// The screens are not part of the program yet: each says so and hands back
// that nothing changed.

ComponentScreenResult showPackageItemsForm(int, const QString&, const QString&, QWidget*)
{
    platform::dialogs().information(shell::TWZMainForm::notBuiltMessage(QStringLiteral("Package items")));
    return {};
}

ComponentScreenResult showComboItemsForm(int, const QString&, const QString&, QWidget*)
{
    platform::dialogs().information(shell::TWZMainForm::notBuiltMessage(QStringLiteral("Combo deals")));
    return {};
}

void showOptionItemsForm(int, const QString&, const QString&, const QString&, QWidget*)
{
    platform::dialogs().information(shell::TWZMainForm::notBuiltMessage(QStringLiteral("Option buttons")));
}

double showStockItemsForm(int, const QString&, const QString&, QWidget*)
{
    platform::dialogs().information(shell::TWZMainForm::notBuiltMessage(QStringLiteral("Item details")));
    return 0.0;
}

} // namespace brindle::stock::forms
