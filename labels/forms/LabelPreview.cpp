#include "labels/forms/LabelPreview.h"

#include "platform/Dialogs.h"
#include "report/ReportPreview.h"

#include <QAction>
#include <memory>

namespace brindle::labels::forms {

report::ReportPreview* openLabelPreview(report::PageList pages, const report::PrintTarget& target, QWidget* owner,
                                        std::function<void(bool printed)> onClosed)
{
    report::ReportPreview* preview = report::ReportPreview::open(std::move(pages), target, owner);
    if (!preview)
        return nullptr;
    auto printed = std::make_shared<bool>(false);
    // The preview's own Print command, taken over so that a print that
    // went through is known.
    for (QAction* action : preview->findChildren<QAction*>()) {
        if (action->text() != QLatin1String("Print"))
            continue;
        QObject::disconnect(action, &QAction::triggered, preview, nullptr);
        QObject::connect(action, &QAction::triggered, preview, [preview, printed] {
            QString error;
            if (preview->print(&error))
                *printed = true;
            else
                platform::dialogs().warning(error);
        });
    }
    auto told = std::make_shared<bool>(false);
    auto tell = std::make_shared<std::function<void(bool)>>(std::move(onClosed));
    QObject::connect(preview, &report::ReportPreview::closed, preview, [printed, told, tell] {
        if (*told || !*tell)
            return;
        *told = true;
        (*tell)(*printed);
    });
    // Closed with the window that owns it (no close of its own): only a
    // printed preview is told, since nothing may be asked while windows go.
    QObject::connect(preview, &QObject::destroyed, [printed, told, tell] {
        if (*told || !*tell || !*printed)
            return;
        *told = true;
        (*tell)(true);
    });
    return preview;
}

}  // namespace brindle::labels::forms
