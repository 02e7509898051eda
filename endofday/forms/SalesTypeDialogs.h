#pragma once
// Four dialogs of the sales reports menu in the report dialog frame
// (ReportDialog.h), each with its own options:
//   TSaleTypeSumDia ("By Payment type"): one day or a range, "Print summary"
//     for the 80 mm summary, otherwise the A4 detail (PaymentTypeReport.h);
//   TCashierRptDiaForm ("Cashier sales"): a selected cashier, "Include
//     dockets" and "Include docket details" (CashierReport.h); Preview and
//     Print refuse with "No cashier entries match what you have selected."
//     when no docket matches;
//   TSupplierSalesForm ("Sales by supplier"): the supplier (SupplierSalesReport.h);
//   TCouponSalesForm ("Coupon sales"): all coupon payments, or one
//     customer's coupon dockets (CouponReports.h).
// The report reads the dialog's choices when it runs.
#include "endofday/forms/ReportDialog.h"

class QCheckBox;
class QGroupBox;

namespace brindle::endofday {

class CodeLookupBox;

class TSaleTypeSumDia : public ReportDialog {
    Q_OBJECT
public:
    TSaleTypeSumDia(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner = nullptr);
    QCheckBox* CheckBox1 = nullptr;   // "Print summary"
};

class TCashierRptDiaForm : public ReportDialog {
    Q_OBJECT
public:
    TCashierRptDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner = nullptr);
    QCheckBox* CheckBox2 = nullptr;   // "For selected cashier "
    QCheckBox* CheckBox3 = nullptr;   // "Include dockets"
    QCheckBox* CheckBox4 = nullptr;   // "Include docket details"
    QGroupBox* cashierBox = nullptr;
    CodeLookupBox* cashier = nullptr;
};

class TSupplierSalesForm : public ReportDialog {
    Q_OBJECT
public:
    TSupplierSalesForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner = nullptr);
    CodeLookupBox* supplier = nullptr;

protected:
    // The company's suppliers read again, the first in the code box.
    void onFirstShown() override;
    void onPreviewClosed() override;
};

class TCouponSalesForm : public ReportDialog {
    Q_OBJECT
public:
    TCouponSalesForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner = nullptr);
    QCheckBox* CheckBox2 = nullptr;   // "For selected customer."
    QGroupBox* customerBox = nullptr;
    CodeLookupBox* customer = nullptr;
};

// Runs the dialog of that class modally when it is one of these four;
// false otherwise.
bool openSalesTypeDialog(const QString& dialogClass, const QString& dataFolder, int iCoyCode, int iCurrPrnt,
                         QWidget* owner);

} // namespace brindle::endofday
