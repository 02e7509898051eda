#pragma once
// The program's help file, JXQuelp.chm in the lane's program folder (where
// C:\VRD maps).  The set-up menu's help button and F1 in the stock hub open
// it with the desktop's "open" action (platform/DesktopOpen.h); the help's
// content is the shop's own file, not part of the program.
#include <QString>

namespace brindle::shell {

inline const QString kHelpFileName = QStringLiteral("JXQuelp.chm");

// Opens the help file.  When the program folder has none, a message says
// which file was looked for and in which folder; when the desktop has no
// program that opens it, a message names the file.
void showHelpFile();

// The messages of the two failures.
QString helpFileMissingMessage(const QString& programDir);
QString helpFileNotOpenedMessage(const QString& path);

} // namespace brindle::shell
