#pragma once
// The screens that give an item its structure: package and combo
// components, option buttons and detail pieces.  The stock hub's "Package
// items", "Combo deals", "Options settings" and "Item details" open them
// for its current item, modally over owner, and act on what they hand back
// (the hub's checks before and its marker writes after live with the hub).
//
//   const ComponentScreenResult r = showPackageItemsForm(coy, code, desc, owner);
//   if (!r.bHasComponents) ...            // the last component went: no longer a package
//   const double total = showStockItemsForm(coy, code, desc, owner);
//
// Each call creates the screen on the program's data folder
// (platform::paths()), shows it through platform::dialogs() and frees it
// before it returns.  The screens report their own failures; nothing is
// thrown.
#include <QString>

class QWidget;

namespace brindle::stock::forms {

// What a component screen hands back when it closes.
struct ComponentScreenResult {
    bool bHasComponents = false; // the item has components now
    bool bModified = false;      // a component was added, changed or deleted
};

// The package components of sMatCode; caption "Package items for:  " + sDesc.
ComponentScreenResult showPackageItemsForm(int iCoyCode, const QString& sMatCode, const QString& sDesc,
                                           QWidget* owner);
// The combo deal components of sMatCode; caption "Combo deal items for:  " + sDesc.
ComponentScreenResult showComboItemsForm(int iCoyCode, const QString& sMatCode, const QString& sDesc,
                                         QWidget* owner);
// The option buttons of sMatCode, whose stock line is sStkLine; caption
// "Option items for:  " + sDesc.
void showOptionItemsForm(int iCoyCode, const QString& sMatCode, const QString& sStkLine, const QString& sDesc,
                         QWidget* owner);
// The detail pieces of sMatCode; answers the sum of their stock quantities.
double showStockItemsForm(int iCoyCode, const QString& sMatCode, const QString& sDesc, QWidget* owner);

} // namespace brindle::stock::forms
