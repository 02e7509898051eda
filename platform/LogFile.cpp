#include "platform/LogFile.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::platform {

namespace {

// The installed log and the handler it replaced.
std::mutex g_mutex;
LogFile* g_installed = nullptr;
QtMessageHandler g_previous = nullptr;

// A renamed file is noticed after the lock; so many renames in a row mean
// something else is wrong.
constexpr int kOpenTries = 5;

// Set while a thread writes a line: a message raised by the writing itself
// is passed on, not written (nor waited for).
thread_local bool t_writing = false;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QtMessageHandler previous = nullptr;
    if (!t_writing) {
        t_writing = true;
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_installed && type != QtDebugMsg)
            g_installed->write(type, text);
        previous = g_previous;
        t_writing = false;
    } else {
        previous = g_previous;
    }
    if (previous)
        previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

const char* kindOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

bool sameFile(int fd, const QByteArray& path)
{
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

LogFile::LogFile(const QString& folder, QString program, qint64 limitBytes)
    : path_(QDir(folder).filePath(kLogFileName)), program_(std::move(program)),
      lane_(QSysInfo::machineHostName()), limit_(limitBytes)
{
    if (lane_.isEmpty())
        lane_ = QStringLiteral("-");
}

LogFile::~LogFile()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (installed_ && g_installed == this) {
        qInstallMessageHandler(g_previous);
        g_installed = nullptr;
        g_previous = nullptr;
    }
}

void LogFile::install()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_installed == this)
        return;
    const QtMessageHandler before = qInstallMessageHandler(handleMessage);
    if (!g_installed)
        g_previous = before;   // else the first log's predecessor stays the one passed on to
    if (g_installed)
        g_installed->installed_ = false;
    g_installed = this;
    installed_ = true;
}

QString LogFile::line(const QDateTime& when, const QString& lane, const QString& program, qint64 pid,
                      QtMsgType type, const QString& text)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String(" | "));
    body.replace(QLatin1Char('\n'), QLatin1String(" | "));
    body.replace(QLatin1Char('\r'), QLatin1String(" | "));
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(' ') + lane + QLatin1Char(' ')
           + program + QLatin1Char('[') + QString::number(pid) + QLatin1String("] ") + QLatin1String(kindOf(type))
           + QLatin1String(": ") + body;
}

bool LogFile::write(QtMsgType type, const QString& text)
{
    const QByteArray bytes = (line(appClock().now(), lane_, program_, qint64(::getpid()), type, text)
                              + QLatin1Char('\n')).toUtf8();
    if (append(bytes))
        return true;
    std::fprintf(stderr, "(not written to %s) %s", qPrintable(path_), bytes.constData());
    return false;
}

bool LogFile::append(const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(path_);
    const QByteArray older = QFile::encodeName(olderPath());
    for (int attempt = 0; attempt < kOpenTries; ++attempt) {
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX) != 0) {
            ::close(fd);
            return false;
        }
        // Another program may have rotated the file between our open and
        // our lock: then the name stands for a new file.
        if (!sameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return false;
        }
        if (st.st_size > 0 && st.st_size + bytes.size() > limit_) {
            // The lock is held on the file being renamed, so no other
            // program appends to it meanwhile; they find the new name.
            const bool rotated = ::rename(path.constData(), older.constData()) == 0;
            ::close(fd);
            if (!rotated)
                return false;
            continue;
        }
        const bool ok = writeAll(fd, bytes);
        ::close(fd);
        return ok;
    }
    return false;
}

} // namespace brindle::platform
