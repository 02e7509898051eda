#pragma once
// A clock for tests.  While the object lives it is platform::appClock().
// Time stands still until advance(); timers fire only inside advance(), in
// the order they fall due, each at its due time (now() inside a callback
// is that due time), as often as their interval fits.  Callbacks may start,
// stop, create and destroy timers.
#include "platform/Clock.h"

#include <vector>

namespace brindle::testing {

class FakeTimer;

class FakeClock : public platform::Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    QDateTime now() const override { return now_; }
    std::unique_ptr<platform::Timer> createTimer(int intervalMs, std::function<void()> onTimeout) override;

    // Moves time on by milliseconds, firing the timers that fall due.
    void advance(qint64 milliseconds);
    // Sets the time without firing timers (running timers keep their
    // remaining time).
    void setNow(const QDateTime& now);
    int activeTimers() const;

private:
    friend class FakeTimer;
    QDateTime now_;
    qint64 elapsed_ = 0;  // milliseconds advanced so far; timers are due on this scale
    qint64 nextSerial_ = 0;
    std::vector<FakeTimer*> timers_;
};

} // namespace brindle::testing
