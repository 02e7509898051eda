#pragma once
// "Leaving a field" for the logon dialogs: the focus moves from the field to
// another control of the same window.  Focus lost because another window
// (a message box) comes up, or because a popup opens, is not leaving it.
#include <QEvent>
#include <QFocusEvent>

namespace brindle::shell {

inline bool isLeavingField(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace brindle::shell
