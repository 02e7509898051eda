#include "platform/LogFile.h"

#include "support/FakeClock.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

#include <sys/wait.h>
#include <unistd.h>

using brindle::platform::LogFile;
using brindle::testing::FakeClock;

namespace {

QStringList linesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

qint64 sizeOf(const QString& path)
{
    return QFile(path).size();
}

// A whole line as the log writes it: time, lane, program[pid], kind, text.
const QRegularExpression kLine(QStringLiteral(
    R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \S+ [\w-]+\[\d+\] (info|warning|critical|fatal): .*$)"));

} // namespace

TEST(LogFile, InstalledItTakesQtMessagesAsOneLineEachWithTimeLaneAndProcess)
{
    QTemporaryDir dir;
    FakeClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 0, 0, 250)));
    const QString lane = QSysInfo::machineHostName().isEmpty() ? QStringLiteral("-") : QSysInfo::machineHostName();
    const QString process = QStringLiteral("brindle[%1]").arg(::getpid());
    {
        LogFile log(dir.path(), QStringLiteral("brindle"));
        log.install();
        qWarning("The index of table %s was mended.\nIts keys were added.", "SalesDet");
        clock.advance(1000);
        qInfo("Docket 57 was completed.");
        qDebug("not for the log");
    }
    qWarning("after the log was closed");
    const QStringList lines = linesOf(QString(dir.path()) + "/brindle.log");
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "2024-03-15 09:00:00.250 " + lane + " " + process
                            + " warning: The index of table SalesDet was mended. | Its keys were added.");
    EXPECT_EQ(lines[1], "2024-03-15 09:00:01.250 " + lane + " " + process + " info: Docket 57 was completed.");
    for (const QString& l : lines)
        EXPECT_TRUE(kLine.match(l).hasMatch()) << l.toStdString();
}

// The file never grows past its limit: the older part is renamed aside
// (replacing the one before it) and the lines go on in a new file, none
// split or lost between the two newest parts.
TEST(LogFile, PastItsLimitTheOlderPartIsRotatedAndOnlyTwoPartsAreKept)
{
    QTemporaryDir dir;
    FakeClock clock;
    constexpr qint64 kLimit = 400;
    LogFile log(dir.path(), QStringLiteral("brindle"), kLimit);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(log.write(QtWarningMsg, QStringLiteral("line %1").arg(i, 2, 10, QLatin1Char('0'))));
    ASSERT_TRUE(QFile::exists(log.olderPath()));
    EXPECT_LE(sizeOf(log.path()), kLimit);
    EXPECT_LE(sizeOf(log.olderPath()), kLimit);
    const QStringList kept = linesOf(log.olderPath()) + linesOf(log.path());
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(kept.back().endsWith("warning: line 29"));
    // The two parts run on without a gap, and the oldest lines are gone.
    const int first = kept.front().right(2).toInt();
    EXPECT_GT(first, 0);
    for (int i = 0; i < kept.size(); ++i) {
        EXPECT_TRUE(kLine.match(kept[i]).hasMatch()) << kept[i].toStdString();
        EXPECT_TRUE(kept[i].endsWith(QStringLiteral("line %1").arg(first + i, 2, 10, QLatin1Char('0'))))
            << kept[i].toStdString();
    }
}

// Four programs of one lane writing at once, across a rotation: every line
// is in one of the two parts exactly once, and whole.
TEST(LogFile, ProgramsWritingAtOnceAcrossARotationLoseNoLine)
{
    QTemporaryDir dir;
    constexpr int kWriters = 4;
    constexpr int kEach = 50;
    const qint64 lineBytes =
        LogFile::line(QDateTime::currentDateTime(), QSysInfo::machineHostName(), "writer", 99999, QtWarningMsg,
                      "writer 0 line 00")
            .toUtf8()
            .size()
        + 1;
    // Room for a little over half the lines: exactly one rotation.
    const qint64 limit = lineBytes * kWriters * kEach * 6 / 10;
    LogFile log(dir.path(), QStringLiteral("writer"), limit);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kEach; ++i)
                ok = log.write(QtWarningMsg, QStringLiteral("writer %1 line %2").arg(w).arg(i, 2, 10, QLatin1Char('0')))
                     && ok;
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const QStringList older = linesOf(log.olderPath());
    const QStringList newer = linesOf(log.path());
    EXPECT_FALSE(older.isEmpty());
    EXPECT_FALSE(newer.isEmpty());
    std::multiset<QString> seen;
    for (const QString& l : older + newer) {
        EXPECT_TRUE(kLine.match(l).hasMatch()) << l.toStdString();
        seen.insert(l.section(QStringLiteral("warning: "), 1));
    }
    ASSERT_EQ(seen.size(), size_t(kWriters * kEach));
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(seen.count(QStringLiteral("writer %1 line %2").arg(w).arg(i, 2, 10, QLatin1Char('0'))), 1u);
}
