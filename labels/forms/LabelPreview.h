#pragma once
// The report preview of a label or a sheet, told when it was printed and
// when it closed.  A label's preview is the report layer's preview window
// (zoomed to fit, print and save); this only adds what the label screens
// need to know afterwards: whether its Print command printed, so a sheet
// takes the rows it showed off the queue only when they were printed.
//
//   openLabelPreview(std::move(pages), target, owner, [](bool printed) { ... });
//
// The window is not modal and stays open while the screen that opened it
// goes on; onClosed runs once, when it closes.  Should it go with the
// window that owns it instead, onClosed runs only when it had printed.
#include "report/PageList.h"
#include "report/ReportPrint.h"

#include <functional>

class QWidget;

namespace brindle::report {
class ReportPreview;
}

namespace brindle::labels::forms {

// Returns nullptr, opening nothing and never calling onClosed, when a
// preview of the same title is open.
report::ReportPreview* openLabelPreview(report::PageList pages, const report::PrintTarget& target, QWidget* owner,
                                        std::function<void(bool printed)> onClosed);

}  // namespace brindle::labels::forms
