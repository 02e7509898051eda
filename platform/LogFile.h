#pragma once
// The lane's log: "brindle.log" in the lane's program folder, where the
// programs of the lane write what they mend or fail at without asking anyone
// (an index mended after a lane stopped half way, a structure change rolled
// forward, an interrupted sale completed, a tag the start-up could not add).
//
//   platform::LogFile log(paths.programDir(), QStringLiteral("brindle"));
//   log.install();        // Qt's messages (qInfo, qWarning, ...) now go to the file too
//   qWarning("The index of table %s ...", name);
//
// Each message is one line:
//
//   2025-03-10 09:15:02.431 till-2 brindle[4711] warning: The index of table ...
//
// the local time by the application clock (platform/Clock.h), the lane (the
// machine's host name), the program and its process id, the kind (info,
// warning, critical, fatal) and the text, its line breaks written as " | ".
// Debug messages are not written.  Installed, the log passes every message
// on to the handler that was there before (standard error), so a program
// started from a terminal still shows them.
//
// Size.  When a line would take the file past its limit (1 MiB unless set),
// the file is first renamed "brindle.log.1", replacing the older part, and
// a new file begins: the two newest parts are kept, never more than twice
// the limit.  The programs of a lane (the program, the backup program, the
// data tool) write the one file: each line is appended under an exclusive
// lock of the file, taken again when another program renamed the file
// between the open and the lock, so lines are never split, lost in a
// rotation or written to the older part.
//
// Failure.  Logging never throws and never stops the program: a line that
// cannot be written (the folder is read-only, the disk full) goes to
// standard error instead.
#include <QString>
#include <QtGlobal>

class QDateTime;

namespace brindle::platform {

inline const QString kLogFileName = QStringLiteral("brindle.log");

class LogFile {
public:
    static constexpr qint64 kDefaultLimit = 1024 * 1024;

    // The log in folder, written as program.  Nothing is opened yet.
    LogFile(const QString& folder, QString program, qint64 limitBytes = kDefaultLimit);
    // Uninstalls the log when it is installed.
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    QString path() const { return path_; }
    QString olderPath() const { return path_ + QStringLiteral(".1"); }

    // Makes this log receive Qt's messages of the whole process until it is
    // destroyed or another log is installed.
    void install();

    // Appends one message; false when it could not be written (it then went
    // to standard error).
    bool write(QtMsgType type, const QString& text);

    // One line of the log, without its line end.
    static QString line(const QDateTime& when, const QString& lane, const QString& program, qint64 pid,
                        QtMsgType type, const QString& text);

private:
    bool append(const QByteArray& line);

    QString path_;
    QString program_;
    QString lane_;
    qint64 limit_;
    bool installed_ = false;
};

} // namespace brindle::platform
