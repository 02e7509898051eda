#pragma once
// Long utility runs (save, restore, packing, re-index) work on the window
// thread and let the window repaint between files, taking no input
// meanwhile.
#include <QCoreApplication>
#include <QEventLoop>

namespace brindle::shell {

inline void keepWindowPainting()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace brindle::shell
