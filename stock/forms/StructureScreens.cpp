/*
 * Opens the package, combo, option and item detail screens modally for one stock item and passes
 * their outcome back as plain values. Each function builds its form on the program's data folder,
 * runs it and copies the results out before the form goes out of scope. All of this happens inside
 * runStructureScreen, which turns an exception into an error message, so callers get the starting
 * values back instead.
 */
#include "stock/forms/StructureScreens.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "stock/forms/ComponentForms.h"
#include "stock/forms/OptionItemsForm.h"
#include "stock/forms/StockItemsForm.h"

namespace brindle::stock::forms {

namespace {

// Runs a screen; a table that cannot be read is shown as an error and the
// screen's answer stays as nothing changed.
template <typename Run>
void runStructureScreen(Run&& run)
{
    // The form has to be built inside run as well, since a constructor may already read tables, as
    // that of TStockItemsForm does.
    try {
        run();
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
}

} // namespace

// Each screen works on the data folder the program runs on.

namespace {

// The package and combo screens differ only by their form and title.
template <typename ComponentForm>
ComponentScreenResult showComponentScreen(const QString& titlePrefix, int iCoyCode, const QString& sMatCode,
                                          const QString& sDesc, QWidget* owner)
{
    // Declared outside the lambda so that it outlives the form; if the screen throws, the
    // assignment is not reached.
    ComponentScreenResult out;
    runStructureScreen([&] {
        ComponentForm form(platform::paths().dataDir(), iCoyCode, sMatCode, owner);
        form.setWindowTitle(titlePrefix + sDesc);
        platform::dialogs().runModal(form);
        // Filled by position: whether there are components, then whether they were modified.
        // ComponentForm must offer both members and the four-argument constructor used above.
        out = {form.bHasComponents, form.bModified};
    });
    return out;
}

} // namespace

ComponentScreenResult showPackageItemsForm(int iCoyCode, const QString& sMatCode, const QString& sDesc,
                                           QWidget* owner)
{
    return showComponentScreen<TPackageItemsForm>(QStringLiteral("Package items for:  "), iCoyCode, sMatCode, sDesc,
                                                  owner);
}

ComponentScreenResult showComboItemsForm(int iCoyCode, const QString& sMatCode, const QString& sDesc,
                                         QWidget* owner)
{
    return showComponentScreen<TComboItemsForm>(QStringLiteral("Combo deal items for:  "), iCoyCode, sMatCode, sDesc,
                                                owner);
}

void showOptionItemsForm(int iCoyCode, const QString& sMatCode, const QString& sStkLine, const QString& sDesc,
                         QWidget* owner)
{
    runStructureScreen([&] {
        TOptionItemsForm form(platform::paths().dataDir(), iCoyCode, sMatCode, sStkLine, owner);
        form.setWindowTitle(QStringLiteral("Option items for:  ") + sDesc);
        platform::dialogs().runModal(form);
    });
}

double showStockItemsForm(int iCoyCode, const QString& sMatCode, const QString& sDesc, QWidget* owner)
{
    // Stays 0.0 when the screen throws. Otherwise it takes the form's total, which is set on
    // opening and read again on leaving after a change.
    double total = 0.0;
    runStructureScreen([&] {
        // No title is set here, because this form builds its own from sMatCode and sDesc.
        TStockItemsForm form(platform::paths().dataDir(), iCoyCode, sMatCode, sDesc, owner);
        platform::dialogs().runModal(form);
        total = form.dNoOfItems;
    });
    return total;
}

} // namespace brindle::stock::forms
