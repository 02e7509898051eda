#include "endofday/forms/ReportPickers.h"

#include "customers/CustomerScreens.h"
#include "platform/Dialogs.h"
#include "shell/forms/MainMenu.h"
#include "shell/forms/StaffListForm.h"

namespace brindle::endofday {

namespace {

ReportPickers*& installedPickers()
{
    static ReportPickers* pickers = nullptr;
    return pickers;
}

std::optional<QString> pickerNotBuilt(const QString& picker)
{
    platform::dialogs().information(shell::TWZMainForm::notBuiltMessage(picker));
    return std::nullopt;
}

} // namespace

std::optional<QString> ReportPickers::pickItem(int, QWidget*)
{
    return pickerNotBuilt(QStringLiteral("The item picker"));
}

std::optional<QString> ReportPickers::pickLine(int, QWidget*)
{
    return pickerNotBuilt(QStringLiteral("The stock line list"));
}

std::optional<QString> ReportPickers::pickSupplier(int, QWidget*)
{
    return pickerNotBuilt(QStringLiteral("The supplier list"));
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

void setReportPickers(ReportPickers* pickers)
{
    installedPickers() = pickers;
}

} // namespace brindle::endofday
