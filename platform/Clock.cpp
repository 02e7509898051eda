#include "platform/Clock.h"

#include <QTimer>

namespace brindle::platform {

namespace {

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
