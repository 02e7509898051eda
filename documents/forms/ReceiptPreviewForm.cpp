/*
 * Turns one stored docket into a preview window. Preview runs openPreview, which runs layOut, so
 * the public fields must be set before either is called. A receipt that cannot be laid out ends in
 * an error message and a null window, and Preview then returns at once.
 */
#include "documents/forms/ReceiptPreviewForm.h"

#include "platform/Dialogs.h"
#include "report/ReportPreview.h"

#include <QApplication>

namespace brindle::documents {

void removePreviewMinimiseButtons()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<report::ReportPreview*>(window) &&
            window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint)) {
            // Read before the flag changes, since the change hides the window; a preview that was
            // already hidden stays hidden.
            const bool visible = window->isVisible();
            window->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
            if (visible)
                window->show();  // changing the flags hides the window
        }
    }
}

TSalesSlipPreviewForm::TSalesSlipPreviewForm(ReceiptWidth width, ReceiptHeader header)
    : width_(width), header_(header)
{
}

ReceiptOutcome TSalesSlipPreviewForm::layOut() const
{
    ReceiptRequest request;
    request.coyCode = iCoyCode;
    request.slipNo = dSlipNo;
    request.width = width_;
    request.header = header_;
    request.inputs.review = bReview;
    request.inputs.test = bTest;
    request.inputs.loyaltyPoints = dNoPoints;
    request.inputs.message = sMessage;
    request.inputs.savings = dSavings;
    return layOutSaleReceipt(request, ReceiptUse::Preview);
}

report::ReportPreview* TSalesSlipPreviewForm::openPreview(QWidget* parent) const
{
    removePreviewMinimiseButtons();
    ReceiptOutcome out = layOut();
    if (!out.ok) {
        platform::dialogs().error(out.error);
        return nullptr;
    }
    report::ReportPreview* preview = report::ReportPreview::open(std::move(out.pages), report::PrintTarget::current(),
                                                                 parent);
    // The pass at the top ran before this window existed, so a second one is needed to reach it.
    if (preview)
        removePreviewMinimiseButtons();
    return preview;
}

void TSalesSlipPreviewForm::Preview(QWidget* parent) const
{
    if (report::ReportPreview* preview = openPreview(parent))
        preview->waitUntilClosed();
}

}  // namespace brindle::documents
