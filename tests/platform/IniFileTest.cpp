#include "platform/FileLock.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include "data/LaneProcesses.h"
#include "support/QtPrinting.h"
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using brindle::platform::FileLock;
using brindle::platform::IniFile;
using brindle::testing::laneResult;
using brindle::testing::Signal;
using brindle::testing::startLane;

namespace {

class IniFileTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("YWQCash.ini");

    void put(const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

const QByteArray kSample =
    "; lane placements\r\n"
    "[WZMainForm]\r\n"
    "Left=10\r\n"
    "Top = 20 \r\n"
    "Width=abc\r\n"
    "Height=\r\n"
    "\r\n"
    "[ logonform ]\r\n"
    "LEFT=-5\r\n"
    "left=99\r\n"
    "Name=\"  Kiri  \"\r\n"
    "Other='x'\r\n"
    "Odd=\"half\r\n"
    "Hex=$1F\r\n"
    "Hex2=0x10\r\n"
    "Big=99999999999\r\n"
    "Sign=+7\r\n"
    "Tail=12abc\r\n"
    "Caf\xE9=na\xEFve \x80 5\r\n"
    "NoEquals\r\n"
    ";Left=1234\r\n"
    "[LogonForm]\r\n"
    "Top=777\r\n";

} // namespace

TEST_F(IniFileTest, ReadsWithProfileSemantics)
{
    put(kSample);
    IniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        int def;
        int expected;
    };
    const Case ints[] = {
        {"WZMainForm", "Left", 0, 10},
        {"wzmainform", "TOP", 0, 20},          // case-insensitive, blanks around value
        {"WZMainForm", "Width", 640, 640},     // not a number -> default
        {"WZMainForm", "Height", 480, 480},    // empty -> default
        {"WZMainForm", "State", 2, 2},         // missing key
        {"NoSuchForm", "Left", 33, 33},        // missing section
        {"LogonForm", "Left", 0, -5},          // first of duplicate keys; header blanks
        {"LogonForm", "Top", 1, 1},            // a repeated section is not read
        {"LogonForm", "Hex", 0, 31},
        {"LogonForm", "Hex2", 0, 16},
        {"LogonForm", "Big", 3, 3},            // out of range -> default
        {"LogonForm", "Sign", 0, 7},
        {"LogonForm", "Tail", 4, 4},           // trailing junk -> default
        {"LogonForm", "NoEquals", 8, 8},
        {"LogonForm", ";Left", 9, 9},          // comment line is no key
    };
    for (const Case& c : ints) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.readInteger(c.section, c.key, c.def), c.expected);
    }
    EXPECT_EQ(ini.readString("LogonForm", "Name"), "  Kiri  ");   // quotes removed, inner blanks kept
    EXPECT_EQ(ini.readString("LogonForm", "Other"), "x");
    EXPECT_EQ(ini.readString("LogonForm", "Odd"), "\"half");      // unmatched quote stays
    EXPECT_EQ(ini.readString("LogonForm", QString::fromUtf8("CAFÉ")), QString::fromUtf8("naïve € 5"));
    EXPECT_EQ(ini.readString("LogonForm", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("WZMainForm", "Height", "dflt"), "");  // present but empty
    EXPECT_TRUE(ini.readBool("WZMainForm", "Left", false));
    EXPECT_FALSE(ini.readBool("WZMainForm", "Width", false));
    EXPECT_TRUE(ini.readBool("WZMainForm", "Width", true));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndWriteCreatesIt)
{
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger("A", "B", 42), 42);
    EXPECT_EQ(ini.readString("A", "B", "x"), "x");
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(ini.writeInteger("JXSetupForm", "State", 2));
    EXPECT_EQ(bytes(), QByteArray("[JXSetupForm]\r\nState=2\r\n"));
    EXPECT_EQ(ini.readInteger("jxsetupform", "state", 0), 2);
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLine)
{
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        QString value;
        QByteArray after;
    };
    const Case cases[] = {
        {"replace keeps the stored key spelling and other lines",
         "; c\r\n[Form]\r\nLEFT = 1\r\nTop=2\r\n[Other]\r\nLeft=3\r\n", "form", "left", "15",
         "; c\r\n[Form]\r\nLEFT=15\r\nTop=2\r\n[Other]\r\nLeft=3\r\n"},
        {"new key goes after the last line of its section, before blank lines",
         "[Form]\r\nLeft=1\r\n\r\n[Other]\r\nX=1\r\n", "Form", "Width", "300",
         "[Form]\r\nLeft=1\r\nWidth=300\r\n\r\n[Other]\r\nX=1\r\n"},
        {"new section is appended; a last line without break gets one",
         "[Form]\r\nLeft=1", "SaveForm", "Drive", "E:",
         "[Form]\r\nLeft=1\r\n[SaveForm]\r\nDrive=E:\r\n"},
        {"a replaced line keeps its own line break",
         "[Form]\nLeft=1\nTop=2\n", "Form", "Top", "9",
         "[Form]\nLeft=1\nTop=9\n"},
        {"new key into an LF file",
         "[Form]\nLeft=1\n", "Form", "Top", "9",
         "[Form]\nLeft=1\nTop=9\r\n"},
        {"only the first of duplicate keys changes",
         "[Form]\r\nLeft=1\r\nleft=2\r\n", "Form", "Left", "5",
         "[Form]\r\nLeft=5\r\nleft=2\r\n"},
        {"Windows-1252 text written",
         "", "EmailOrderForm", "Name", QString::fromUtf8("Zoë €"),
         "[EmailOrderForm]\r\nName=Zo\xEB \x80\r\n"},
        {"line breaks in a value cannot inject a key",
         "", "F", "Name", "a\r\nLeft=1",
         "[F]\r\nName=a  Left=1\r\n"},
        {"empty value",
         "[F]\r\nName=x\r\n", "F", "Name", "",
         "[F]\r\nName=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (!c.before.isEmpty())
            put(c.before);
        IniFile ini(path);
        ASSERT_TRUE(ini.writeString(c.section, c.key, c.value));
        EXPECT_EQ(bytes(), c.after);
    }
}

TEST_F(IniFileTest, WrittenValuesReadBack)
{
    put(kSample);
    IniFile ini(path);
    ASSERT_TRUE(ini.writeInteger("WZMainForm", "Width", -1024));
    ASSERT_TRUE(ini.writeBool("WZMainForm", "Flag", true));
    ASSERT_TRUE(ini.writeString("SaveForm", "Folder", "/media/usb/backup"));
    EXPECT_EQ(ini.readInteger("WZMainForm", "Width", 0), -1024);
    EXPECT_TRUE(ini.readBool("WZMainForm", "Flag", false));
    EXPECT_EQ(ini.readString("saveform", "FOLDER"), "/media/usb/backup");
    // Everything else is as it was.
    EXPECT_EQ(ini.readInteger("WZMainForm", "Left", 0), 10);
    EXPECT_EQ(ini.readInteger("LogonForm", "Left", 0), -5);
    EXPECT_TRUE(bytes().contains("NoEquals\r\n;Left=1234\r\n[LogonForm]\r\nTop=777\r\n"));
}

TEST_F(IniFileTest, UnwritableFileReportsFailure)
{
    IniFile ini(dir.filePath("no-such-folder/YWQCash.ini"));
    EXPECT_FALSE(ini.writeString("A", "B", "C"));
    EXPECT_EQ(ini.readString("A", "B", "d"), "d");
}

namespace inifile_update_test {

// How a lane of another build holds the lock file of an ini file: flock()
// only (the build before, for the settings files), the record lock of the
// whole file only (the build before, for the bank deposit), or this build's
// lock.
enum class Holder { FlockOnly, RecordLockOnly, ThisBuild };

// A lane holding the lock file as holder does until done is sent.
pid_t holdLockFile(const QString& lockFile, Holder holder, Signal& ready, Signal& done)
{
    return startLane([&] {
        if (holder != Holder::ThisBuild) {
            const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT, 0664);
            struct flock fl;
            std::memset(&fl, 0, sizeof fl);
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (fd < 0
                || (holder == Holder::FlockOnly ? ::flock(fd, LOCK_EX) : ::fcntl(fd, F_OFD_SETLK, &fl)) != 0)
                return 1;
            ready.send();
            done.wait();
            return 0;
        }
        const FileLock lock(lockFile, 0);
        if (!lock.held())
            return 1;
        ready.send();
        done.wait();
        return 0;
    });
}

// True once a lane waits its turn for the lock of lockFile (it holds the
// turn byte of the file beside it), looked at every millisecond (the
// looking must not take the cores the lane needs).  A lane that never
// queues fails the test after a minute rather than hanging it.
bool laneQueues(const QString& lockFile)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp) {
        const int fd = ::open(QFile::encodeName(lockFile + ".turn").constData(), O_RDONLY);
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = brindle::platform::turnOffset(0);
        fl.l_len = 1;
        const bool queued = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
        if (fd >= 0)
            ::close(fd);
        if (queued)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// True once a lane waits in the kernel for a lock of file (a request of its
// stands blocked on the file in /proc/locks), looked at every millisecond; a
// lane that never does fails the test after a minute.
bool laneWaitsInTheKernel(const QString& file)
{
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return false;
    const QByteArray where = QString::asprintf("%02x:%02x:%llu ", ::major(st.st_dev), ::minor(st.st_dev),
                                               static_cast<unsigned long long>(st.st_ino))
                                 .toLatin1();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp) {
        QFile locks(QStringLiteral("/proc/locks"));
        if (locks.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : locks.readAll().split('\n'))
                if (line.contains("->") && line.contains(where))
                    return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

pid_t updateInLane(const QString& path, const char* key, Signal* gate = nullptr)
{
    return startLane([=] {
        return IniFile(path).update([&](IniFile::Edit& e) {
            e.writeString("Long", key, "1");
            if (gate)
                gate->wait();
        }) ? 0 : 1;
    });
}

class IniUpdateTest : public IniFileTest {
protected:
    // A lane of another build holds the lock of the ini file (as how
    // says), and a lane whose update writes key, and then waits for gate
    // when given, waits its turn behind it: that lane, or -1 when either is
    // not so.
    pid_t updateQueuedBehindHolder(Holder how, const char* key, Signal* gate = nullptr)
    {
        put("[Long]\r\n");
        holder = holdLockFile(heldFile, how, holderReady, holderDone);
        if (!holderReady.wait())
            return -1;
        const pid_t updater = updateInLane(path, key, gate);
        return laneQueues(heldFile) ? updater : -1;
    }
    void letHolderGo()
    {
        holderDone.send();
        EXPECT_EQ(laneResult(holder), "done");
    }

    const QString heldFile = path + ".lock";
    Signal holderReady, holderDone;
    pid_t holder = -1;
};

TEST_F(IniUpdateTest, SeveralChangesAsOneWriteKeepOtherLines)
{
    put("; kept\r\n[A]\r\nOne=1\r\nTwo=2\n[B]\r\nX=y\r\n");
    const bool ok = IniFile(path).update([](IniFile::Edit& e) {
        EXPECT_EQ(e.readInteger("a", "two", 0), 2);
        e.removeKey("A", "One");
        e.writeString("A", "Three", "3");
        e.writeInteger("C", "N", 7);
        e.removeKey("A", "Missing");
        e.removeKey("Nowhere", "One");
        EXPECT_EQ(e.readString("A", "One", "gone"), "gone");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(bytes(), QByteArray("; kept\r\n[A]\r\nTwo=2\nThree=3\r\n[B]\r\nX=y\r\n[C]\r\nN=7\r\n"));
}

TEST_F(IniUpdateTest, AFileThatCannotBeWrittenIsLeftAsItWas)
{
    QTemporaryDir other;
    const QString inMissingFolder = other.filePath("gone/LongDesc.ini");
    EXPECT_FALSE(IniFile(inMissingFolder).update([](IniFile::Edit& e) { e.writeString("A", "B", "C"); }));
    EXPECT_FALSE(QFile::exists(inMissingFolder));
}

// Caught: an update took only the record lock, which a lane of the build
// before (holding flock() on the lock file while it rewrites the shared long
// descriptions) does not see, so both rewrote the file from their own reads.
TEST_F(IniUpdateTest, TheLockOfAnUpdateWaitsForALaneOfTheBuildBefore)
{
    const QString lockFile = path + ".lock";
    for (const bool flockFirst : {true, false}) {
        int ready[2], done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t before = ::fork();
        if (before == 0) {
            // A lane of the build before: flock(), or this build's lock.
            bool held = false;
            if (flockFirst) {
                const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT, 0664);
                held = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
                (void)!::write(ready[1], held ? "y" : "n", 1);
                char c;
                (void)!::read(done[0], &c, 1);
            } else {
                const FileLock lock(lockFile, 0);
                (void)!::write(ready[1], lock.held() ? "y" : "n", 1);
                char c;
                (void)!::read(done[0], &c, 1);
            }
            ::_exit(0);
        }
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ASSERT_EQ(c, 'y');
        EXPECT_FALSE(FileLock(lockFile, 0).held()) << (flockFirst ? "held by flock()" : "held by this build");
        (void)!::write(done[1], "x", 1);
        ::waitpid(before, nullptr, 0);
        EXPECT_TRUE(FileLock(lockFile, 0).held());
        for (int fd : {ready[0], ready[1], done[0], done[1]})
            ::close(fd);
    }
}

// An update waits for a lane holding only flock() on the lock file, and
// makes its change once that lane lets go.
TEST_F(IniUpdateTest, AnUpdateWaitsInTurnForALaneHoldingOnlyFlock)
{
    const pid_t updater = updateQueuedBehindHolder(Holder::FlockOnly, "Mine");
    ASSERT_GT(updater, 0);
    EXPECT_EQ(bytes(), QByteArray("[Long]\r\n")) << "written under the other lane's lock";
    letHolderGo();
    EXPECT_EQ(laneResult(updater), "done");
    EXPECT_EQ(IniFile(path).readString("Long", "Mine"), "1");
}

// Caught: an update polled for the lock every 20 ms, so a lane that came
// later had it first whenever the holder let go between two polls.
TEST_F(IniUpdateTest, ALaneThatComesLaterDoesNotGoAheadOfAnUpdateWaitingItsTurn)
{
    Signal gate;
    const pid_t waiting = updateQueuedBehindHolder(Holder::ThisBuild, "First", &gate);
    ASSERT_GT(waiting, 0);
    letHolderGo();
    // The waiting update holds its turn or the lock (it holds the lock until
    // the gate opens): a lane that only now asks is refused.
    EXPECT_FALSE(FileLock(heldFile, 0).held());
    gate.send();
    EXPECT_EQ(laneResult(waiting), "done");
    EXPECT_TRUE(FileLock(heldFile, 0).held());
    EXPECT_EQ(IniFile(path).readString("Long", "First"), "1");
}

// Caught: with the turn held by a lane stopped (SIGSTOP) while it waited,
// a free lock was to be had only once that lane ran again.
TEST_F(IniUpdateTest, AnUpdateHasAFreeLockWhateverAStoppedWaiterDoes)
{
    const pid_t stopped = updateQueuedBehindHolder(Holder::ThisBuild, "Stopped");
    ASSERT_GT(stopped, 0);
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(stopped, &status, WUNTRACED), stopped);
    ASSERT_TRUE(WIFSTOPPED(status));
    letHolderGo();

    EXPECT_EQ(laneResult(updateInLane(path, "Later")), "done");
    EXPECT_EQ(IniFile(path).readString("Long", "Later"), "1");
    ::kill(stopped, SIGCONT);
    EXPECT_EQ(laneResult(stopped), "done");
    // Neither change is lost.
    const IniFile ini(path);
    EXPECT_EQ(ini.readString("Long", "Later"), "1");
    EXPECT_EQ(ini.readString("Long", "Stopped"), "1");
}


// Caught: a lane waiting for a lock file that a lane of the build before
// held (its record lock alone) took the flock() and waited for the record
// lock holding it; stopped there (SIGSTOP), it kept the lock, once free,
// from every other lane of this build (an ini update waited for ever).
// Whatever a lane of the build before holds, a waiter stopped behind it
// keeps nothing, by either road to the lock.
TEST_F(IniUpdateTest, AWaiterStoppedBehindALaneOfTheBuildBeforeKeepsNoFreeLockFromTheNext)
{
    struct Road {
        const char* name;
        bool writes;   // key, once it has the lock
        std::function<bool(const char* key, int waitMs)> take;
    };
    const Road roads[] = {
        {"FileLock", false, [&](const char*, int waitMs) { return FileLock(heldFile, waitMs).held(); }},
        {"IniFile::update (waits for ever)", true,
         [&](const char* key, int) {
             return IniFile(path).update([&](IniFile::Edit& e) { e.writeString("Long", key, "1"); });
         }},
    };
    for (const Holder how : {Holder::RecordLockOnly, Holder::FlockOnly}) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.name) + (how == Holder::FlockOnly ? ", flock() held" : ", record lock held"));
            put("[Long]\r\n");
            Signal ready, done;
            const pid_t before = holdLockFile(heldFile, how, ready, done);
            ASSERT_TRUE(ready.wait());
            const pid_t waiter = startLane([&] { return road.take("Stopped", 15000) ? 0 : 1; });
            // Stopped in its turn, waiting in the kernel for what the lane of
            // the build before holds.
            ASSERT_TRUE(laneQueues(heldFile));
            ASSERT_TRUE(laneWaitsInTheKernel(heldFile));
            ASSERT_EQ(::kill(waiter, SIGSTOP), 0);
            int status = 0;
            ASSERT_EQ(::waitpid(waiter, &status, WUNTRACED), waiter);
            ASSERT_TRUE(WIFSTOPPED(status));
            done.send();
            EXPECT_EQ(laneResult(before), "done");

            // The next lane has the free lock within its wait.
            EXPECT_EQ(laneResult(startLane([&] { return road.take("Later", 3000) ? 0 : 1; })), "done");
            ::kill(waiter, SIGCONT);
            EXPECT_EQ(laneResult(waiter), "done") << "the stopped lane has it once it runs again";
            if (road.writes) {
                const IniFile ini(path);
                EXPECT_EQ(ini.readString("Long", "Later"), "1");
                EXPECT_EQ(ini.readString("Long", "Stopped"), "1");
            }
        }
    }
}

} // namespace inifile_update_test
