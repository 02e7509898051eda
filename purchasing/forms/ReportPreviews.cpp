/*
 * Lays a purchasing report out into pages and either shows them in a preview window or prints
 * them, both against the program's current printer.
 */
#include "purchasing/forms/ReportPreviews.h"

#include "documents/forms/ReceiptPreviewForm.h"
#include "platform/Dialogs.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"
#include "report/ReportPrint.h"

namespace brindle::purchasing {

bool previewPurchasingReport(report::Report r, QWidget* parent)
{
    documents::removePreviewMinimiseButtons();
    report::PageList pages = report::layoutReport(r);
    report::ReportPreview* preview = report::ReportPreview::open(std::move(pages), report::PrintTarget::current(), parent);
    // The call above came before this window existed, so a second one is needed to cover it.
    if (preview)
        documents::removePreviewMinimiseButtons();
    return preview != nullptr;
}

bool printPurchasingReport(report::Report r)
{
    documents::removePreviewMinimiseButtons();
    const report::PageList pages = report::layoutReport(r);
    QString error;
    if (report::printReport(pages, report::PrintTarget::current(), 1, &error))
        return true;
    // Callers can ignore the false result, as the user has been told by then.
    platform::dialogs().error(error);
    return false;
}

} // namespace brindle::purchasing
