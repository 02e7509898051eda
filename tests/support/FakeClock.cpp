#include "support/FakeClock.h"

#include <algorithm>

namespace brindle::testing {

class FakeTimer : public platform::Timer {
public:
    FakeTimer(FakeClock* clock, int intervalMs, std::function<void()> onTimeout)
        : clock_(clock), interval_(intervalMs), onTimeout_(std::move(onTimeout))
    {
        clock_->timers_.push_back(this);
    }
    ~FakeTimer() override
    {
        if (clock_)
            std::erase(clock_->timers_, this);
    }
    void start() override
    {
        active_ = true;
        if (clock_) {
            due_ = clock_->elapsed_ + std::max(interval_, 1);
            serial_ = clock_->nextSerial_++;
        }
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    void setInterval(int ms) override
    {
        interval_ = ms;
        if (active_)
            start();
    }
    int interval() const override { return interval_; }

    FakeClock* clock_;
    int interval_;
    std::function<void()> onTimeout_;
    bool active_ = false;
    qint64 due_ = 0;
    qint64 serial_ = 0;  // ties between timers due at once go by start order
};

FakeClock::FakeClock(QDateTime start)
    : now_(std::move(start))
{
    platform::setClock(this);
}

FakeClock::~FakeClock()
{
    platform::setClock(nullptr);
    for (FakeTimer* t : timers_)
        t->clock_ = nullptr;
}

std::unique_ptr<platform::Timer> FakeClock::createTimer(int intervalMs, std::function<void()> onTimeout)
{
    return std::make_unique<FakeTimer>(this, intervalMs, std::move(onTimeout));
}

void FakeClock::advance(qint64 milliseconds)
{
    const qint64 target = elapsed_ + std::max<qint64>(milliseconds, 0);
    for (;;) {
        FakeTimer* next = nullptr;
        for (FakeTimer* t : timers_)
            if (t->active_ && t->due_ <= target
                && (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->serial_ < next->serial_)))
                next = t;
        if (!next)
            break;
        now_ = now_.addMSecs(next->due_ - elapsed_);
        elapsed_ = next->due_;
        // Schedule the next firing first, so a callback that stops or
        // restarts the timer has the last word.
        next->due_ += std::max(next->interval_, 1);
        next->serial_ = nextSerial_++;
        std::function<void()> callback = next->onTimeout_;  // the timer may be destroyed inside
        callback();
    }
    now_ = now_.addMSecs(target - elapsed_);
    elapsed_ = target;
}

void FakeClock::setNow(const QDateTime& now)
{
    now_ = now;
}

int FakeClock::activeTimers() const
{
    return int(std::count_if(timers_.begin(), timers_.end(), [](const FakeTimer* t) { return t->active_; }));
}

} // namespace brindle::testing
