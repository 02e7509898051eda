#pragma once
// The look-ups the purchasing screens open from the stock subsystem: the
// supplier list TSupplierViewForm, the item pickers TListMatCodesForm and
// TListDisCodesForm and the stock-line list TStockLineForm.  The screens
// ask through this seam, so the program can hand them the real forms as
// they are built and tests can answer with a code.  Until a picker is
// installed, each answers with the "not part of this version yet" message
// and nothing is chosen.
//
//   if (std::optional<QString> code = purchasingPickers().pickSupplier(coy, true, this))
//       supplierEdit->setText(*code);
//
// Each call shows its form modally over owner and returns the chosen code,
// or nullopt when the form closed without a choice.
#include <QString>

#include <optional>

class QWidget;

namespace brindle::purchasing {

// Which item picker a screen opens: TListMatCodesForm when the stock-line
// table has no row at all (of any company), else TListDisCodesForm.
enum class ItemPicker { ByCode, ByLine };
// The choice for the data folder (ByCode when StkLine.dbf is missing).
ItemPicker itemPickerFor(const QString& dataFolder);

class PurchasingPickers {
public:
    virtual ~PurchasingPickers() = default;
    // TSupplierViewForm with iCoyNo; its "Select" enabled as asked; sSelCode
    // on a modal result of OK.
    virtual std::optional<QString> pickSupplier(int iCoyNo, bool selectEnabled, QWidget* owner) = 0;
    // The item picker with iCoyCode; its select button enabled as asked;
    // CodeHolder when bSelected.
    virtual std::optional<QString> pickItem(ItemPicker picker, int iCoyCode, bool selectEnabled, QWidget* owner) = 0;
    // TStockLineForm with iCoyCode and "Select" enabled; sCodeHolder on OK.
    virtual std::optional<QString> pickStockLine(int iCoyCode, QWidget* owner) = 0;
};

// The installed pickers, or the stand-ins that say the forms are not built.
PurchasingPickers& purchasingPickers();
// Installs pickers (nullptr: back to the stand-ins); the caller keeps them.
void setPurchasingPickers(PurchasingPickers* pickers);

} // namespace brindle::purchasing
