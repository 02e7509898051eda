#include "platform/Clock.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>
#include <vector>

using namespace brindle::platform;
using brindle::testing::FakeClock;

TEST(FakeClock, StandsStillUntilAdvancedAndCrossesMidnight)
{
    FakeClock clock(QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59)));
    EXPECT_EQ(appClock().now(), QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59)));
    EXPECT_EQ(appClock().now(), appClock().now());
    clock.advance(1500);
    EXPECT_EQ(appClock().today(), QDate(2024, 3, 16));
    EXPECT_EQ(appClock().now().time(), QTime(0, 0, 0, 500));
}

TEST(FakeClock, FiresTimersInDueOrderAtTheirDueTimes)
{
    FakeClock clock(QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    std::vector<std::pair<char, QTime>> fired;
    auto scale = appClock().createTimer(250, [&] { fired.push_back({'s', appClock().now().time()}); });
    auto poll = appClock().createTimer(400, [&] { fired.push_back({'p', appClock().now().time()}); });
    EXPECT_FALSE(scale->isActive());
    clock.advance(1000);
    EXPECT_TRUE(fired.empty()) << "timers start stopped";

    scale->start();
    poll->start();
    clock.advance(800);
    const std::vector<std::pair<char, QTime>> expected = {
        {'s', QTime(9, 0, 1, 250)}, {'p', QTime(9, 0, 1, 400)}, {'s', QTime(9, 0, 1, 500)},
        {'s', QTime(9, 0, 1, 750)}, {'p', QTime(9, 0, 1, 800)},
    };
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(appClock().now().time(), QTime(9, 0, 1, 800));

    fired.clear();
    scale->stop();
    clock.advance(1000);
    EXPECT_EQ(fired.size(), 2u);  // only the poll, at 2.2 s and 2.6 s
    EXPECT_EQ(clock.activeTimers(), 1);
}

TEST(FakeClock, CallbacksMayStopRestartCreateAndDestroyTimers)
{
    FakeClock clock;
    int aCount = 0, bCount = 0, cCount = 0;
    std::unique_ptr<Timer> b;
    std::unique_ptr<Timer> c;
    std::unique_ptr<Timer> a = appClock().createTimer(100, [&] {
        ++aCount;
        if (aCount == 1) {
            c = appClock().createTimer(30, [&] { ++cCount; });
            c->start();
        }
        if (aCount == 2)
            a->stop();  // stops itself
    });
    b = appClock().createTimer(50, [&] {
        if (++bCount == 3)
            b.reset();  // destroys itself inside its callback
    });
    a->start();
    b->start();
    clock.advance(1000);
    EXPECT_EQ(aCount, 2);
    EXPECT_EQ(bCount, 3);
    EXPECT_EQ(cCount, 30);  // created at 100 ms, fires every 30 ms up to 1000 ms
    EXPECT_FALSE(a->isActive());
}

TEST(FakeClock, ChangingTheIntervalRestartsARunningTimer)
{
    FakeClock clock;
    int count = 0;
    auto t = appClock().createTimer(1000, [&] { ++count; });
    t->start();
    clock.advance(900);
    t->setInterval(500);  // due again 500 ms from now, not at 1000
    clock.advance(400);
    EXPECT_EQ(count, 0);
    clock.advance(100);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(t->interval(), 500);
}

TEST(FakeClock, TimersOutlivingTheClockAreHarmless)
{
    std::unique_ptr<Timer> t;
    {
        FakeClock clock;
        t = appClock().createTimer(10, [] {});
        t->start();
    }
    t->stop();
    t->start();
    t.reset();
    EXPECT_NE(dynamic_cast<SystemClock*>(&appClock()), nullptr);
}

TEST(SystemClock, TimerRunsOnTheEventLoop)
{
    SystemClock system;
    int count = 0;
    auto t = system.createTimer(0, [&] { ++count; });
    t->start();
    EXPECT_TRUE(t->isActive());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GE(count, 1);
    t->stop();
    EXPECT_FALSE(t->isActive());
}
