#include "platform/Clock.h"

#include <QTimer>

#include <cstdlib>

namespace brindle::platform {

namespace {

// The local time zone, looked up once for the process.  With TZ unset the C
// library looks at /etc/localtime again (a stat) every time Qt asks it for
// the local time, several times for each line a counter posts; TZ naming
// that same file is read once, and Qt takes it for the system's zone as
// before.  Set before main() runs, while the process has one thread.  A
// change of the machine's zone shows once the program is started again.
struct ZoneReadOnce {
    ZoneReadOnce()
    {
        if (!std::getenv("TZ"))
            setenv("TZ", ":/etc/localtime", 0);
    }
} const g_zoneReadOnce;

class QtTimer : public Timer {
public:
    QtTimer(int intervalMs, std::function<void()> onTimeout)
    {
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [callback = std::move(onTimeout)] { callback(); });
    }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    void setInterval(int ms) override { timer_.setInterval(ms); }
    int interval() const override { return timer_.interval(); }

private:
    QTimer timer_;
};

Clock* g_clock = nullptr;

} // namespace

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

std::unique_ptr<Timer> SystemClock::createTimer(int intervalMs, std::function<void()> onTimeout)
{
    return std::make_unique<QtTimer>(intervalMs, std::move(onTimeout));
}

Clock& appClock()
{
    if (g_clock)
        return *g_clock;
    static SystemClock system;
    return system;
}

void setClock(Clock* replacement)
{
    g_clock = replacement;
}

} // namespace brindle::platform
