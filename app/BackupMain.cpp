// VRDBackup.exe: the automatic backup program of a lane.  The start-up
// starts it from the program folder when automatic backup is set; it saves
// the shop once a day at the settings' time (shell/AutoBackup.h) and closes
// when the main menu asks it to at shutdown.
//
//   VRDBackup.exe [--program-dir DIR]     runs; without DIR the program
//                                         folder is the executable's own
//   VRDBackup.exe --install [PROGRAM-ARGS]  copies itself into the program
//                                         folder that PROGRAM-ARGS name
//                                         (as the program finds it)
//
// It is known by the local socket named after its window title, "Varnok -
// system save." (shell/BackupProgram.h), open to its own user only.  A
// second copy started while one runs ends at once.  Requests, one line
// each, answered with one line:
//   close            "closing", and the program ends
//   save             saves now, whatever the time: "Saved" or "Failed", and
//                    the log line
//   tick [ISO-TIME]  does what the minute timer does, at that time (now when
//                    none is given): "Off", "NotDue", "DoneToday", "Saved"
//                    or "Failed"
// When it is listening it prints "ready" on its standard output.
#include "platform/Clock.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "shell/AutoBackup.h"
#include "shell/BackupProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace brindle;

namespace {

constexpr int kTickMs = 60 * 1000;

QString outcomeName(shell::AutoBackup::Outcome o)
{
    switch (o) {
    case shell::AutoBackup::Outcome::Off:
        return QStringLiteral("Off");
    case shell::AutoBackup::Outcome::NotDue:
        return QStringLiteral("NotDue");
    case shell::AutoBackup::Outcome::DoneToday:
        return QStringLiteral("DoneToday");
    case shell::AutoBackup::Outcome::Saved:
        return QStringLiteral("Saved");
    case shell::AutoBackup::Outcome::Failed:
        return QStringLiteral("Failed");
    }
    return {};
}

// The answer to one request line; sets close when the program is to end.
QString answer(shell::AutoBackup& backup, const QString& line, bool& close)
{
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    if (verb == QLatin1String("close")) {
        close = true;
        return QStringLiteral("closing");
    }
    if (verb == QLatin1String("save")) {
        const auto o = backup.saveNow(platform::appClock().now());
        return outcomeName(o) + QLatin1Char(' ') + backup.lastLine();
    }
    if (verb == QLatin1String("tick")) {
        const QString when = line.section(QLatin1Char(' '), 1).trimmed();
        QDateTime at = platform::appClock().now();
        if (!when.isEmpty())
            at = QDateTime::fromString(when, Qt::ISODate);
        if (!at.isValid())
            return QStringLiteral("? not a time: ") + when;
        return outcomeName(backup.tick(at));
    }
    return QStringLiteral("? unknown request: ") + verb;
}

int install(const QStringList& args)
{
    const platform::Paths paths = platform::Paths::resolve(args);
    const QString target = QDir(paths.programDir()).filePath(shell::kBackupProgramFile);
    QDir().mkpath(paths.programDir());
    const QString self = QCoreApplication::applicationFilePath();
    if (QFileInfo(self).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return 0;
    const QString temporary = target + QStringLiteral(".new");
    QFile::remove(temporary);
    if (!QFile::copy(self, temporary) || !QFile::setPermissions(temporary, QFile::permissions(self))
        || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        std::fprintf(stderr, "VRDBackup: cannot install into %s\n", qPrintable(paths.programDir()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VRDBackup"));
    QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--install")) {
        args.removeAt(1);
        return install(args);
    }
    const bool programDirGiven = std::any_of(args.begin(), args.end(), [](const QString& a) {
        return a == QLatin1String("--program-dir") || a.startsWith(QLatin1String("--program-dir="));
    });
    if (!programDirGiven)
        args << QStringLiteral("--program-dir") << QCoreApplication::applicationDirPath();
    platform::Paths paths = platform::Paths::resolve(args);
    platform::setPaths(&paths);
    platform::LogFile log(paths.programDir(), QStringLiteral("VRDBackup"));
    log.install();

    // One backup program at a time.
    {
        QLocalSocket probe;
        probe.connectToServer(shell::kBackupWindowTitle);
        if (probe.waitForConnected(200))
            return 0;
    }
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(shell::kBackupWindowTitle)) {
        // A socket file left by a program that died.
        QLocalServer::removeServer(shell::kBackupWindowTitle);
        if (!server.listen(shell::kBackupWindowTitle)) {
            std::fprintf(stderr, "VRDBackup: %s\n", qPrintable(server.errorString()));
            return 1;
        }
    }

    shell::AutoBackup backup(paths);
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [&, socket] {
                while (socket->canReadLine()) {
                    bool close = false;
                    const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                    socket->write((answer(backup, line, close) + QLatin1Char('\n')).toUtf8());
                    socket->flush();
                    if (close)
                        QCoreApplication::quit();
                }
            });
        }
    });

    const std::unique_ptr<platform::Timer> timer =
        platform::appClock().createTimer(kTickMs, [&] { backup.tick(platform::appClock().now()); });
    timer->start();
    std::printf("ready\n");
    std::fflush(stdout);
    const int result = app.exec();
    platform::setPaths(nullptr);
    return result;
}
