#include "report/ReportPrint.h"

#include "platform/Printers.h"
#include "report/ReportRender.h"

namespace brindle::report {

QString PrintTarget::printerName() const
{
    auto& printers = platform::Printers::instance();
    switch (kind_) {
    case Kind::Current: return printers.currentName();
    case Kind::Default: return printers.defaultName();
    case Kind::Named:
        return printers.indexOf(name_) >= 0 ? name_ : printers.defaultName();
    case Kind::Index: return printers.resolveReportIndex(index_);
    }
    return {};
}

bool printReport(const PageList& pages, const PrintTarget& target, int copies, QString* error)
{
    const QString printer = target.printerName();
    if (printer.isEmpty()) {
        if (error)
            *error = QStringLiteral("No printer is installed.");
        return false;
    }
    if (pages.pages.empty())
        return true;  // nothing to print is not a failure: a label with no row prints nothing
    platform::PrintJobSetup setup;
    setup.title = pages.title;
    setup.pageSizeMm = QSizeF(pages.setup.widthMm, pages.setup.heightMm);
    setup.copies = copies;
    return platform::Printers::instance().print(
        printer, setup, [&](QPagedPaintDevice& device) { return paintPages(pages, device); }, error);
}

}  // namespace brindle::report
