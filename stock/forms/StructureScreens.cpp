#include "stock/forms/StructureScreens.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "stock/forms/ComponentForms.h"
#include "stock/forms/OptionItemsForm.h"
#include "stock/forms/StockItemsForm.h"

namespace brindle::stock::forms {

// Each screen works on the data folder the program runs on.

ComponentScreenResult showPackageItemsForm(int iCoyCode, const QString& sMatCode, const QString& sDesc,
                                           QWidget* owner)
{
    TPackageItemsForm form(platform::paths().dataDir(), iCoyCode, sMatCode, owner);
    form.setWindowTitle(QStringLiteral("Package items for:  ") + sDesc);
    platform::dialogs().runModal(form);
    return {form.bHasComponents, form.bModified};
}

ComponentScreenResult showComboItemsForm(int iCoyCode, const QString& sMatCode, const QString& sDesc,
                                         QWidget* owner)
{
    TComboItemsForm form(platform::paths().dataDir(), iCoyCode, sMatCode, owner);
    form.setWindowTitle(QStringLiteral("Combo deal items for:  ") + sDesc);
    platform::dialogs().runModal(form);
    return {form.bHasComponents, form.bModified};
}

void showOptionItemsForm(int iCoyCode, const QString& sMatCode, const QString& sStkLine, const QString& sDesc,
                         QWidget* owner)
{
    TOptionItemsForm form(platform::paths().dataDir(), iCoyCode, sMatCode, sStkLine, owner);
    form.setWindowTitle(QStringLiteral("Option items for:  ") + sDesc);
    platform::dialogs().runModal(form);
}

double showStockItemsForm(int iCoyCode, const QString& sMatCode, const QString& sDesc, QWidget* owner)
{
    TStockItemsForm form(platform::paths().dataDir(), iCoyCode, sMatCode, sDesc, owner);
    platform::dialogs().runModal(form);
    return form.dNoOfItems;
}

} // namespace brindle::stock::forms
