/*
 * Stamps lines into one open file and ignores them while none is open; open() closes the earlier
 * file first, because a QFile must not be given a name while open.
 */
#include "payment/TraceLog.h"

#include "platform/Clock.h"

namespace brindle::payment {

bool TraceLog::open(const QString& path)
{
    close();
    file_.setFileName(path);
    return file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void TraceLog::write(const QString& line)
{
    if (!file_.isOpen())
        return;
    const QString stamped = platform::appClock().now().toString(QStringLiteral("hh:mm:ss.zzz ")) + line + '\n';
    file_.write(stamped.toUtf8());
    file_.flush();
}

void TraceLog::close()
{
    if (file_.isOpen())
        file_.close();
}

} // namespace brindle::payment
