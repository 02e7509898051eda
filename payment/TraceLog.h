#pragma once
// The trace file of a terminal link: every line written is stamped with the
// time and flushed at once, so the file shows the exchange up to a crash.
// Opening empties the file (each tender screen starts its own trace).
#include <QFile>
#include <QString>

namespace brindle::payment {

class TraceLog {
public:
    TraceLog() = default;
    ~TraceLog() { close(); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Creates the file empty and keeps it open; false when it cannot.
    bool open(const QString& path);
    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }
    // "hh:mm:ss.zzz line", when open.
    void write(const QString& line);
    void close();

private:
    QFile file_;
};

} // namespace brindle::payment
