#include "data/DeletePlan.h"
#include "data/PlanJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include "data/LaneProcesses.h"
#include "support/JournalFrame.h"
#include "support/ProcessLocks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace journal_lock_test {

using brindle::data::DataError;
using brindle::data::DeletePlanJournal;
using brindle::data::JournalPlan;
using brindle::data::PlanJournal;
using brindle::testing::damageJournal;
using brindle::testing::fileBytes;
using brindle::testing::putFileBytes;

enum class HeldBy { Flock, RecordLock };

// Another lane holding a journal file with one kind of lock only, as the
// build before did: a child process that locks it and waits to be killed.
class Holder {
public:
    Holder(const QString& path, HeldBy how)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0664);
            bool locked = false;
            if (fd >= 0 && how == HeldBy::Flock) {
                locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            } else if (fd >= 0) {
                struct flock fl;
                std::memset(&fl, 0, sizeof fl);
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                locked = fcntl(fd, F_OFD_SETLK, &fl) == 0;
            }
            const char c = locked ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            for (;;)
                pause();
        }
        ::close(ready[1]);
        char c = 0;
        held_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
    }
    ~Holder()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

TEST(JournalLocks, AJournalHeldByEitherKindOfLockIsLeftToItsLane)
{
    for (const HeldBy how : {HeldBy::Flock, HeldBy::RecordLock}) {
        SCOPED_TRACE(how == HeldBy::Flock ? "flock" : "record lock");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::unique_ptr<PlanJournal> made = PlanJournal::create(dir.path(), "PriceRun-", "plan");
        const QString name = QFileInfo(made->path()).fileName();
        made.reset();
        DeletePlanJournal deletes(dir.path(), "JobDelete", "J1");
        {
            const Holder planHolder(QDir(dir.path()).filePath(name), how);
            const Holder deleteHolder(deletes.path(), how);
            ASSERT_TRUE(planHolder.held());
            ASSERT_TRUE(deleteHolder.held());
            EXPECT_EQ(PlanJournal::claim(dir.path(), name), nullptr);
            EXPECT_FALSE(deletes.acquire());
        }
        // The lane gone, its journals are taken up.
        std::unique_ptr<PlanJournal> claimed = PlanJournal::claim(dir.path(), name);
        ASSERT_NE(claimed, nullptr);
        EXPECT_EQ(claimed->read(), "plan");
        EXPECT_TRUE(deletes.acquire());
    }
}

// Caught: a journal replaced whole (a sale, a deposit, a copy) was plain
// JSON, so a value changed on the disk was acted on as written.
TEST(JournalFrames, AJournalFileReadsBackWholeAndDamageIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Work.json");
    const QByteArray mark = "BRTEST01", payload = R"({"amount":12.30,"slip":7})";
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray&)> onDisk;   // from the bytes written
        bool unframedBefore;
        bool readable;
    };
    const Case cases[] = {
        {"as written", [](const QByteArray& b) { return b; }, false, true},
        {"a value changed", [](QByteArray b) { return b.replace("12.30", "92.30"); }, true, false},
        {"torn", [](const QByteArray& b) { return b.left(b.size() - 5); }, true, false},
        {"another mark", [](QByteArray b) { return b.replace("BRTEST01", "BRTEST02"); }, false, false},
        {"the plain JSON of a build before", [&](const QByteArray&) { return payload; }, true, true},
        {"plain JSON where none is expected", [&](const QByteArray&) { return payload; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brindle::data::writeJournalFile(path, mark, payload);
        ASSERT_TRUE(putFileBytes(path, c.onDisk(fileBytes(path))));
        if (c.readable)
            EXPECT_EQ(brindle::data::readJournalFile(path, {mark}, c.unframedBefore), payload);
        else
            EXPECT_THROW(brindle::data::readJournalFile(path, {mark}, c.unframedBefore), DataError);
    }
    brindle::data::removeJournalFile(path, true);
    EXPECT_EQ(brindle::data::readJournalFile(path, {mark}), std::nullopt);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "a new file left";
}

// Caught: a lane killed between making a journal's new file and renaming it
// over the name left the file for good when that journal was never written
// again (a paying mark of a docket paid at last on another lane).  A file a
// writer at work holds is its own, at a lane's look about or at another write.
TEST(JournalFrames, ANewFileLeftByAStoppedWriterGoesAndAWritersAtWorkStays)
{
    QTemporaryDir dir;
    const QByteArray mark = "BRTEST01", payload = R"({"slip":8})";
    const QString journal = dir.filePath("PayingDocket-8-1.json");
    const QString other = dir.filePath("Other-8-1.json");
    brindle::data::writeJournalFile(journal, mark, payload);
    const QString stopped = journal + ".a1.jnl.part", atWork = journal + ".b2.jnl.part",
                  othersLeft = other + ".c3.jnl.part", linked = journal + ".d4.jnl.part",
                  outside = dir.filePath("outside.txt");
    {
        Holder killed(stopped, HeldBy::RecordLock);   // its writer stops here, killed
        ASSERT_TRUE(killed.held());
    }
    ASSERT_TRUE(putFileBytes(othersLeft, "torn"));
    ASSERT_TRUE(putFileBytes(outside, "kept"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(linked).constData()), 0);
    const auto names = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); };
    {
        Holder writer(atWork, HeldBy::RecordLock);
        ASSERT_TRUE(writer.held());
        brindle::data::removeLeftJournalParts(dir.path(), "PayingDocket-");
        EXPECT_FALSE(QFileInfo::exists(stopped)) << "the stopped writer's file is left";
        EXPECT_TRUE(QFileInfo::exists(atWork)) << "the file of a writer at work was taken";
        EXPECT_TRUE(QFileInfo::exists(othersLeft)) << "another journal's file was taken";
        EXPECT_EQ(fileBytes(outside), "kept");
        EXPECT_EQ(brindle::data::readJournalFile(journal, {mark}), payload);
        // Another write of the same journal leaves the file at work too.
        brindle::data::writeJournalFile(journal, mark, "{\"slip\":9}");
        EXPECT_TRUE(QFileInfo::exists(atWork));
        EXPECT_EQ(brindle::data::readJournalFile(journal, {mark}), "{\"slip\":9}");
    }
    // Its writer killed, the file is a left one.
    brindle::data::removeLeftJournalParts(dir.path(), "PayingDocket-");
    EXPECT_FALSE(QFileInfo::exists(atWork));
    const QStringList left = names();
    EXPECT_EQ(left.filter(".jnl.part").size(), 2) << left.join(' ').toStdString();   // the other's and the link
    EXPECT_TRUE(left.contains("PayingDocket-8-1.json"));
}

// A lane clearing the new files stopped writers left while another lane
// writes a journal again and again, the clearing lane woken by each new
// name in the folder (both lanes on one processor, so that the woken lane
// mostly runs before the writer goes on): it looks at the writer's new
// files the moment they are made.  Every write lands all the same, the
// journal read back whole after each.
TEST(JournalFrames, EveryWriteLandsWhileAnotherLaneClearsLeftFilesAtEachNewName)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString journal = QDir(folder).filePath("PayingDocket-5-1.json");
    const QByteArray mark = "BRTEST01";
    // Where files are made only by name, a lane may take the new file in the
    // moment before its lock, each time: then a write may not land.
    const int probe = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (probe < 0)
        GTEST_SKIP() << "the file system of " << folder.toStdString() << " makes no file without a name";
    ::close(probe);
    if (!QFileInfo(QStringLiteral("/proc/self/fd")).isDir())
        GTEST_SKIP() << "no /proc to name a file made without a name";
    cpu_set_t mine;
    ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &mine))
        ++cpu;
    const auto onTheOneProcessor = [cpu] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return ::sched_setaffinity(0, sizeof one, &one) == 0;
    };
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    brindle::testing::Signal ready;
    const pid_t clearer = brindle::testing::startLane([&] {
        ::close(stop[1]);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        if (!onTheOneProcessor() || watch < 0
            || ::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) < 0)
            return 1;
        ready.send();
        // Until the writer's lane is done (the pipe's writing end closed).
        for (;;) {
            struct pollfd p[2] = {{stop[0], POLLIN, 0}, {watch, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 && errno != EINTR)
                return 1;
            if (p[0].revents != 0)
                return 0;
            if (p[1].revents != 0) {
                alignas(inotify_event) char events[4096];
                (void)!::read(watch, events, sizeof events);
                brindle::data::removeLeftJournalParts(folder, "PayingDocket-");
            }
        }
    });
    ::close(stop[0]);
    ASSERT_TRUE(ready.wait());
    const pid_t writer = brindle::testing::startLane([&] {
        ::close(stop[1]);
        if (!onTheOneProcessor())
            return 1;
        brindle::testing::LaneChecks checks;
        for (int i = 0; i < 200 && checks.failures < 3; ++i) {
            const QByteArray payload = R"({"slip":5,"write":)" + QByteArray::number(i) + "}";
            try {
                brindle::data::writeJournalFile(journal, mark, payload);
                checks.expect(brindle::data::readJournalFile(journal, {mark}) == payload,
                              "write " + std::to_string(i) + " does not read back");
            } catch (const std::exception& e) {
                checks.expect(false, "write " + std::to_string(i) + ": " + e.what());
            }
        }
        return checks.failures;
    });
    EXPECT_EQ(brindle::testing::laneResult(writer), "done");
    ::close(stop[1]);
    EXPECT_EQ(brindle::testing::laneResult(clearer), "done");
    EXPECT_TRUE(QDir(folder).entryList({"*.jnl.part"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A folder on a share that keeps no byte locks: a journal is written there
// as before its new file was locked, and a lane clearing left files, which
// can lock nothing there, takes no file.
int noLocksKept(int, int, struct flock*)
{
    errno = ENOLCK;
    return -1;
}

TEST(JournalFrames, AJournalIsWrittenWhereNoLockIsKeptAndNoFileIsTakenThere)
{
    QTemporaryDir dir;
    const QByteArray mark = "BRTEST01", payload = R"({"slip":11})";
    const QString journal = dir.filePath("PayingDocket-11-1.json");
    const QString left = journal + ".e5.jnl.part";
    ASSERT_TRUE(putFileBytes(left, "half"));
    brindle::testing::ScopedProcessLockCall share(noLocksKept);
    brindle::data::writeJournalFile(journal, mark, payload);
    EXPECT_EQ(brindle::data::readJournalFile(journal, {mark}), payload);
    brindle::data::removeLeftJournalParts(dir.path(), "PayingDocket-");
    EXPECT_TRUE(QFileInfo::exists(left)) << "a file taken where no lock tells a writer at work from a stopped one";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Caught: a pipe, a link or a sparse file of gigabytes under a journal's
// name (in folders every user of the shop's group writes) hung its reader:
// the open waited for a writer, the read ran on without end.
TEST(JournalFrames, WhatNoJournalWriterLeavesUnderAJournalsNameIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QByteArray mark = "BRTEST01", payload = R"({"amount":12.30,"slip":7})";
    const QString good = dir.filePath("Good.json");
    brindle::data::writeJournalFile(good, mark, payload);
    const qint64 goodSize = QFileInfo(good).size();
    struct Case {
        const char* name;
        std::function<bool(const QByteArray& path)> plant;
        qint64 maxBytes;
        bool readable;
    };
    const Case cases[] = {
        {"a journal as its writer leaves it, at the limit", [&](const QByteArray& p) { return QFile::copy(good, p); },
         goodSize, true},
        {"a journal past the limit", [&](const QByteArray& p) { return QFile::copy(good, p); }, goodSize - 1, false},
        {"a pipe", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0666) == 0; },
         brindle::data::kJournalMaxBytes, false},
        {"a link to /dev/zero", [](const QByteArray& p) { return ::symlink("/dev/zero", p.constData()) == 0; },
         brindle::data::kJournalMaxBytes, false},
        {"a link to a journal", [&](const QByteArray& p) { return ::symlink(QFile::encodeName(good), p.constData()) == 0; },
         brindle::data::kJournalMaxBytes, false},
        {"a folder", [](const QByteArray& p) { return ::mkdir(p.constData(), 0777) == 0; },
         brindle::data::kJournalMaxBytes, false},
        {"a sparse file of 3 GB",
         [](const QByteArray& p) {
             const int fd = ::open(p.constData(), O_CREAT | O_WRONLY, 0666);
             const bool made = fd >= 0 && ::ftruncate(fd, off_t(3) << 30) == 0;
             if (fd >= 0)
                 ::close(fd);
             return made;
         },
         brindle::data::kJournalMaxBytes, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("Planted%1.json").arg(++n));
        ASSERT_TRUE(c.plant(QFile::encodeName(path)));
        // In a lane of its own, which an alarm ends should the read hang.
        const std::string read = brindle::testing::laneResult(brindle::testing::startLane([&] {
            try {
                return brindle::data::readJournalFile(path, {mark}, false, c.maxBytes) == payload ? 0 : 1;
            } catch (const DataError&) {
                return 2;
            }
        }));
        EXPECT_EQ(read, c.readable ? "done" : "2 failed checks");
    }
}

// A delete plan the build before left (plain JSON) is taken up and run to
// its end; one of this build damaged on the disk is not run as it reads.
TEST(JournalFrames, ADeletePlanOfTheBuildBeforeIsTakenUpAndADamagedOneIsNot)
{
    QTemporaryDir dir;
    const auto known = [](const QString& step) { return step == "Lines" || step == "Header"; };
    DeletePlanJournal before(dir.path(), "InvoiceDelete", "INV1");
    ASSERT_TRUE(putFileBytes(before.path(), R"({"invoice":"INV1","steps":[{"step":"Lines","done":true},)"
                                            R"({"step":"Header","done":false}]})"));
    std::optional<JournalPlan> plan = before.readPlan(known);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->header.value("invoice").toString(), "INV1");
    ASSERT_EQ(plan->steps.size(), 2u);
    EXPECT_TRUE(plan->steps[0].done);
    ASSERT_TRUE(before.acquire());
    QStringList ran;
    const auto out = brindle::data::runJournalled(
        before, *plan, [](const QString& step) { return step; }, [&](const QString& step) { ran << step; });
    EXPECT_TRUE(out.complete);
    EXPECT_EQ(ran, QStringList({"Lines", "Header"}));
    EXPECT_FALSE(before.exists());

    DeletePlanJournal now(dir.path(), "InvoiceDelete", "INV2");
    ASSERT_TRUE(now.acquire());
    now.writePlan({QJsonObject{{"invoice", "INV2"}}, {{"Lines", false}, {"Header", false}}});
    ASSERT_TRUE(now.readPlan(known).has_value());
    ASSERT_TRUE(damageJournal(now.path(), "INV2", "INV7"));
    EXPECT_FALSE(now.readPlan(known).has_value());
}

} // namespace journal_lock_test
