#pragma once
// Drive letters as the pickers of the settings form offer them on Linux.
// A drive letter X stands for the folder the path rule of platform/Paths.h
// gives "X:\" (the folder "drives/x" in the program folder, and for C the
// program folder's own drive folder); a drive is offered when that folder
// exists.
#include <QString>
#include <QStringList>

namespace brindle::platform {
class Paths;
}

namespace brindle::shell {

// The letters ("C", "D", ...) whose folder exists, in order.
QStringList availableDrives(const platform::Paths& paths);

// The folder a stored backup location names: a bare letter ("D", or "D:")
// is that drive's folder; anything else is mapped as a path.
QString driveFolder(const platform::Paths& paths, const QString& location);

} // namespace brindle::shell
