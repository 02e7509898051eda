#pragma once
// The date, the time and timers.  Screens read the time and create their
// timers through appClock(), so a test can install a clock that it steps by
// hand: time stands still until the test advances it, and timers fire only
// then.
#include <QDateTime>
#include <functional>
#include <memory>

namespace brindle::platform {

// A repeating timer, created stopped.
class Timer {
public:
    virtual ~Timer() = default;
    // Starts (or restarts) counting a full interval.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // A running timer restarts with the new interval.
    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time.
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
    // A stopped timer that calls onTimeout every intervalMs while it runs.
    virtual std::unique_ptr<Timer> createTimer(int intervalMs, std::function<void()> onTimeout) = 0;
};

// The computer's clock; timers run on the Qt event loop.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    std::unique_ptr<Timer> createTimer(int intervalMs, std::function<void()> onTimeout) override;
};

// The process-wide clock: the system's unless a test has set another.
// setClock(nullptr) returns to the system's.
Clock& appClock();
void setClock(Clock* replacement);

} // namespace brindle::platform
