#include "purchasing/forms/ReportPreviews.h"

#include "documents/forms/ReceiptPreviewForm.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"
#include "report/ReportPrint.h"

namespace brindle::purchasing {

bool previewPurchasingReport(report::Report r, QWidget* parent)
{
    documents::removePreviewMinimiseButtons();
    report::PageList pages = report::layoutReport(r);
    report::ReportPreview* preview = report::ReportPreview::open(std::move(pages), report::PrintTarget::current(), parent);
    if (preview)
        documents::removePreviewMinimiseButtons();
    return preview != nullptr;
}

} // namespace brindle::purchasing
