#pragma once
// The pickers the sales report dialogs open from their look-up boxes: the
// item picker, the stock line list, the supplier list, the customer list
// and the staff list, each shown modally over the dialog and returning the
// chosen code, or nothing when the user left it without choosing.
//
//   if (auto code = reportPickers().pickLine(iCoyCode, this))
//       lineEdit->setText(*code);
//
// The program sets the pickers it has when it starts (app/main.cpp); tests
// set their own.  Without that, the item, stock line and supplier pickers
// are the stock folder's forms on the program's data folder, the customer
// list is the customers' picker (customers::pickCustomer) and the staff list
// is the shell's TStaffListForm.  A picker's return never counts as the
// dialog becoming active again (ReportDialogs.h).
#include <QString>

#include <optional>

class QWidget;

namespace brindle::endofday {

class ReportPickers {
public:
    virtual ~ReportPickers() = default;
    // The stock pickers with their select button (MATCODE).
    virtual std::optional<QString> pickItem(int iCoyCode, QWidget* owner);
    // The stock line list with its select button (CNTRLCODE).
    virtual std::optional<QString> pickLine(int iCoyCode, QWidget* owner);
    // The supplier list (SUPPCODE).
    virtual std::optional<QString> pickSupplier(int iCoyCode, QWidget* owner);
    // The customer list with "Select" (CLICODE).
    virtual std::optional<QString> pickCustomer(int iCoyCode, QWidget* owner);
    // The staff list (USERNO).
    virtual std::optional<QString> pickCashier(QWidget* owner);
};

// The pickers in use; setReportPickers(nullptr) returns to the defaults.
ReportPickers& reportPickers();
void setReportPickers(ReportPickers* pickers);

} // namespace brindle::endofday
