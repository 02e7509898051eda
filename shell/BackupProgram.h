#pragma once
// The separate automatic backup program VRDBackup.exe in the program folder.
// The main menu starts it at start-up when automatic backup is set and asks
// it to close at shutdown.  The running program is known by its window
// title "Varnok - system save.": it listens on a local socket of that name,
// and the close request is the line "close" sent there.
//
// The program is started from its full path in the program folder, with no
// arguments and without a shell, and the start does not wait for it.
#include <QString>

namespace brindle::shell {

inline const QString kBackupWindowTitle = QStringLiteral("Varnok - system save.");
inline const QString kBackupProgramFile = QStringLiteral("VRDBackup.exe");

class BackupProgram {
public:
    virtual ~BackupProgram() = default;
    // A backup program is running (its window is open).
    virtual bool isRunning() = 0;
    // Starts the executable at that path; false when it cannot be started.
    virtual bool start(const QString& executable) = 0;
    // Asks the running program to close; nothing happens when none runs.
    virtual void requestClose() = 0;
};

class LocalBackupProgram : public BackupProgram {
public:
    bool isRunning() override;
    bool start(const QString& executable) override;
    void requestClose() override;
};

// The process-wide backup program: the local one unless a test has set
// another.  setBackupProgram(nullptr) returns to the local one.
BackupProgram& backupProgram();
void setBackupProgram(BackupProgram* replacement);

} // namespace brindle::shell
