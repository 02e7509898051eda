// The time a docket line and header are stamped with: the workstation's
// long time format without its time zone, whatever times came before.
#include "pos/LinePosting.h"

#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

#include <thread>

using brindle::pos::longTimeText;

namespace {

QString madeAfresh(const QTime& time)
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(time, format.trimmed());
}

TEST(LineTimeText, EachTimeReadsAsItsOwnFormattingWhateverCameBefore)
{
    // Times within one second, into the next, back again, across the hour
    // and noon, midnight and the day's last millisecond, in an order that
    // meets each kind of neighbour.
    const QTime times[] = {
        QTime(9, 15, 30, 0),   QTime(9, 15, 30, 999), QTime(9, 15, 31, 0),  QTime(9, 15, 30, 500),
        QTime(9, 15, 30, 1),   QTime(9, 59, 59, 999), QTime(10, 0, 0, 0),   QTime(11, 59, 59, 0),
        QTime(12, 0, 0, 0),    QTime(23, 59, 59, 999), QTime(0, 0, 0, 0),   QTime(0, 0, 0, 1),
        QTime(13, 15, 30, 0),  QTime(9, 15, 30, 0),   QTime(21, 15, 30, 0), QTime(9, 15, 30, 0),
    };
    for (const QTime& t : times)
        EXPECT_EQ(longTimeText(t).toStdString(), madeAfresh(t).toStdString()) << t.toString("HH:mm:ss.zzz").toStdString();
    // The same second's text twice over from separate calls.
    EXPECT_EQ(longTimeText(QTime(14, 2, 3, 100)), longTimeText(QTime(14, 2, 3, 900)));
    // Two seconds apart never read alike.
    EXPECT_NE(longTimeText(QTime(14, 2, 3, 999)), longTimeText(QTime(14, 2, 4, 0)));
}

TEST(LineTimeText, ATimeThatIsNoTimeReadsAsQtFormatsIt)
{
    longTimeText(QTime(8, 0, 0));
    EXPECT_EQ(longTimeText(QTime()), madeAfresh(QTime()));
    EXPECT_EQ(longTimeText(QTime(8, 0, 0)).toStdString(), madeAfresh(QTime(8, 0, 0)).toStdString());
}

} // namespace

namespace {

// Two sessions on threads of their own, each with its own clock (one going
// forward a few hundred milliseconds at a time, the other back and across
// midnight): every text is its own time's, whatever the other thread made.
TEST(LineTimeText, TwoThreadsWithTheirOwnClocksEachReadTheirOwnTimes)
{
    const auto run = [](int startMs, int stepMs, int count, int& wrong) {
        wrong = 0;
        int ms = startMs;
        for (int i = 0; i < count; ++i) {
            const QTime t = QTime::fromMSecsSinceStartOfDay(ms);
            if (longTimeText(t) != madeAfresh(t))
                ++wrong;
            ms = ((ms + stepMs) % 86'400'000 + 86'400'000) % 86'400'000;
        }
    };
    int wrongForward = -1;
    int wrongBack = -1;
    std::thread forward([&] { run(9 * 3'600'000, 370, 4000, wrongForward); });
    run(30'000, -730, 4000, wrongBack);
    forward.join();
    EXPECT_EQ(wrongForward, 0);
    EXPECT_EQ(wrongBack, 0);
}

} // namespace
