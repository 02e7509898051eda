#pragma once
// Files opened with the desktop's "open" action: the program the desktop
// associates with the file's type shows it (the help file, for one).  Tests
// replace the action to see what was opened without a desktop.
//
//     if (!platform::openWithDesktop(path))
//         dialogs().warning(...);
#include <QString>

#include <functional>

namespace brindle::platform {

// Opens path with the desktop's action; false when the desktop has no
// program for it or could not start one.
using DesktopOpener = std::function<bool(const QString& path)>;

bool openWithDesktop(const QString& path);

// Replaces the desktop's action; an empty opener returns to it.
void setDesktopOpener(DesktopOpener opener);

} // namespace brindle::platform
