// The durable steps' door: each write, sync, rename, unlink and write lock
// let go is counted and named while a hook is set; a process stopped after
// its Nth step has done that step and nothing after it; a folder whose share
// went away fails its steps from the Nth, the other folders' going on.
#include "platform/DurableSteps.h"
#include "platform/FileLock.h"
#include "platform/FolderEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
namespace durable = brindle::platform::durable;

namespace {

struct HookOff {
    ~HookOff() { durable::off(); }
};

std::vector<std::string> kindsOf(const std::vector<std::string>& steps)
{
    std::vector<std::string> kinds;
    for (const std::string& s : steps)
        kinds.push_back(s.substr(s.find(' ') + 1, s.find(' ', s.find(' ') + 1) - s.find(' ') - 1));
    return kinds;
}

// The exit status of a forked process that runs body.
int statusOf(const std::function<void()>& body)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(DurableSteps, AFileWrittenWholeIsFourStepsEachNamed)
{
    QTemporaryDir dir;
    HookOff restore;
    const QString path = dir.filePath("Entry.txt");
    durable::count();
    ASSERT_TRUE(platform::writeEntry(path, "abc"));
    EXPECT_EQ(durable::counted(), 4);
    EXPECT_EQ(kindsOf(durable::steps()), (std::vector<std::string>{"write", "sync", "rename", "sync"}));
    EXPECT_NE(durable::steps()[2].find("-> " + QDir(dir.path()).canonicalPath().toStdString() + "/Entry.txt"),
              std::string::npos)
        << durable::steps()[2];
    ASSERT_TRUE(platform::removeEntry(path));
    EXPECT_EQ(durable::counted(), 5);
    EXPECT_EQ(kindsOf(durable::steps()).back(), "unlink");
}

TEST(DurableSteps, WithNoHookNothingIsCounted)
{
    QTemporaryDir dir;
    durable::count();
    durable::off();
    EXPECT_FALSE(durable::hooked());
    ASSERT_TRUE(platform::writeEntry(dir.filePath("Entry.txt"), "abc"));
    EXPECT_EQ(durable::counted(), 0);
    EXPECT_TRUE(durable::steps().empty());
}

// A stop after the write's sync leaves the old entry; after the rename, the
// new one.
TEST(DurableSteps, AProcessStoppedAfterItsNthStepHasDoneThatStepAndNoMore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Entry.txt");
    ASSERT_TRUE(platform::writeEntry(path, "old"));
    struct Case {
        long n;
        QByteArray left;
    };
    for (const Case& c : {Case{2, "old"}, Case{3, "new"}}) {
        const int status = statusOf([&] {
            durable::stopAfter(c.n);
            platform::writeEntry(path, "new");
            platform::writeEntry(path, "after");
        });
        EXPECT_EQ(status, durable::kStoppedExit) << c.n;
        EXPECT_EQ(platform::readPlainFile(path, 100).value_or("?"), c.left) << c.n;
        ASSERT_TRUE(platform::writeEntry(path, "old"));
    }
    // A step count beyond the run: the run ends of itself.
    EXPECT_EQ(statusOf([&] {
                  durable::stopAfter(100);
                  platform::writeEntry(path, "new");
              }),
              0);
}

TEST(DurableSteps, TheShareAwayFailsItsFolderFromTheNthStepAndOnlyThatFolder)
{
    QTemporaryDir share;
    QTemporaryDir program;
    HookOff restore;
    const QString onShare = share.filePath("Entry.txt");
    ASSERT_TRUE(platform::writeEntry(onShare, "old"));
    durable::failFrom(2, share.path().toStdString());
    QString error;
    EXPECT_FALSE(platform::writeEntry(onShare, "new", &error));   // its write is step 1, its sync fails
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << error.toStdString();
    EXPECT_EQ(platform::readPlainFile(onShare, 100).value_or("?"), "old");
    EXPECT_TRUE(platform::writeEntry(program.filePath("Journal.txt"), "kept"));
    EXPECT_EQ(platform::readPlainFile(program.filePath("Journal.txt"), 100).value_or("?"), "kept");
    EXPECT_FALSE(platform::removeEntry(onShare));
    EXPECT_TRUE(QFile::exists(onShare));
    // A rename into the folder away fails too.
    const QString temp = platform::writeTempBeside(program.filePath("Moved.txt"), "x");
    ASSERT_FALSE(temp.isEmpty());
    errno = 0;
    EXPECT_NE(durable::rename(QFile::encodeName(temp).constData(), QFile::encodeName(onShare).constData()), 0);
    EXPECT_EQ(errno, EIO);
}

TEST(DurableSteps, AWriteLockLetGoIsAStepAReadLockIsNot)
{
    QTemporaryDir dir;
    HookOff restore;
    const int fd = ::open(QFile::encodeName(dir.filePath("Locked.dbf")).constData(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    durable::count();
    ASSERT_TRUE(platform::lockWithin(fd, platform::LockKind::Read, 10, 1, 0));
    platform::unlock(fd, 10, 1);
    EXPECT_EQ(durable::counted(), 0);
    ASSERT_TRUE(platform::lockWithin(fd, platform::LockKind::Write, 10, 1, 0));
    platform::unlock(fd, 10, 1);
    EXPECT_EQ(kindsOf(durable::steps()), (std::vector<std::string>{"unlock"}));
    ::close(fd);
}
