#include "shell/BackupProgram.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

namespace brindle::shell {

namespace {
BackupProgram* g_replacement = nullptr;
// How long to wait for the running program's socket; it is local, so a
// running program answers at once.
constexpr int kSocketWaitMs = 200;
} // namespace

bool LocalBackupProgram::isRunning()
{
    QLocalSocket socket;
    socket.connectToServer(kBackupWindowTitle);
    const bool running = socket.waitForConnected(kSocketWaitMs);
    socket.abort();
    return running;
}

bool LocalBackupProgram::start(const QString& executable)
{
    const QFileInfo info(executable);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
}

void LocalBackupProgram::requestClose()
{
    QLocalSocket socket;
    socket.connectToServer(kBackupWindowTitle);
    if (!socket.waitForConnected(kSocketWaitMs))
        return;
    socket.write("close\n");
    socket.waitForBytesWritten(kSocketWaitMs);
    socket.disconnectFromServer();
}

BackupProgram& backupProgram()
{
    static LocalBackupProgram local;
    return g_replacement ? *g_replacement : local;
}

void setBackupProgram(BackupProgram* replacement)
{
    g_replacement = replacement;
}

} // namespace brindle::shell
