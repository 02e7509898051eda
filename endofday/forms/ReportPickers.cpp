/*
 * Sends each look-up to the stock, customer or shell window that serves it and hands back the
 * chosen code. One replaceable pointer decides whether reportPickers() gives these defaults or an
 * installed object.
 */
#include "endofday/forms/ReportPickers.h"

#include "customers/CustomerScreens.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/forms/StaffListForm.h"
#include "stock/forms/ItemPickerForms.h"
#include "stock/forms/StockLineLookupForms.h"
#include "stock/forms/SupplierForms.h"

namespace brindle::endofday {

namespace {

// A function-local static, so the pointer is ready whenever it is first asked for; the reference
// lets setReportPickers() write through it.
ReportPickers*& installedPickers()
{
    static ReportPickers* pickers = nullptr;
    return pickers;
}

const QString& dataFolder()
{
    return platform::paths().dataDir();
}

} // namespace

std::optional<QString> ReportPickers::pickItem(int iCoyCode, QWidget* owner)
{
    const stock::forms::PickedItem got = stock::forms::pickItem(dataFolder(), iCoyCode, owner);
    // A selection without a code counts as no choice, so callers get no empty string.
    if (!got.bSelected || got.CodeHolder.isEmpty())
        return std::nullopt;
    return got.CodeHolder;
}

std::optional<QString> ReportPickers::pickLine(int iCoyCode, QWidget* owner)
{
    return stock::forms::pickStockLine(dataFolder(), iCoyCode, owner);
}

std::optional<QString> ReportPickers::pickSupplier(int iCoyCode, QWidget* owner)
{
    return stock::forms::pickSupplierFromList(dataFolder(), iCoyCode, owner);
}

std::optional<QString> ReportPickers::pickCustomer(int iCoyCode, QWidget* owner)
{
    return customers::pickCustomer(iCoyCode, owner);
}

std::optional<QString> ReportPickers::pickCashier(QWidget* owner)
{
    shell::TStaffListForm staff(owner);
    platform::dialogs().runModal(staff);
    if (!staff.bSelected)
        return std::nullopt;
    return staff.CodeHolder;
}

ReportPickers& reportPickers()
{
    static ReportPickers defaults;
    ReportPickers* installed = installedPickers();
    return installed ? *installed : defaults;
}

// The pointer is borrowed: the caller keeps the object alive until another one, or null, is set.
void setReportPickers(ReportPickers* pickers)
{
    installedPickers() = pickers;
}

} // namespace brindle::endofday
