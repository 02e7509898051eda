// The receipt previews the layout dialogs show: the receipt of one stored
// docket, laid out as its printed twin with the preview's differences (the
// ReceiptUse::Preview rows of the variant table), in the standard preview
// window, opened maximised and zoomed to fit, PDF first among the save
// types, with no minimise button.  The data folder is the process's
// (platform::paths()), so no sale screen is needed.
//
//   TSalesSlipPreviewForm preview(ReceiptWidth::Mm80, ReceiptHeader::Standard);
//   preview.iCoyCode = 1;
//   preview.dSlipNo = first;
//   preview.sMessage = "Thank you for....";
//   preview.bTest = true;
//   preview.Preview(this);          // returns when the window closes
#pragma once

#include "documents/SaleReceipt.h"

#include <QString>

class QWidget;

namespace brindle::report {
class ReportPreview;
}

namespace brindle::documents {

// Every open report preview window loses its minimise button.
void removePreviewMinimiseButtons();

// One class for the four preview forms (TSalesSlipForm, TSalesSlip60Form,
// TSalesUDSlipForm, TSalesUDSlip60Form).
class TSalesSlipPreviewForm {
public:
    TSalesSlipPreviewForm(ReceiptWidth width, ReceiptHeader header);

    int iCoyCode = 0;
    double dSlipNo = 0;
    QString sMessage;
    bool bTest = false;
    bool bReview = false;
    double dNoPoints = 0;
    double dSavings = 0;
    double dCashOut = 0;  // kept, not printed
    int iPrinter = 0;     // not read

    // The receipt as the preview shows it.
    ReceiptOutcome layOut() const;
    // Opens the preview window and returns it (nullptr, with a message
    // shown, when the receipt could not be made); it is not waited for.
    report::ReportPreview* openPreview(QWidget* parent = nullptr) const;
    // Opens the preview and returns when the manager closes it.
    void Preview(QWidget* parent = nullptr) const;

private:
    ReceiptWidth width_;
    ReceiptHeader header_;
};

}  // namespace brindle::documents
