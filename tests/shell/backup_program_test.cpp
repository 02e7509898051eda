// The automatic backup: its daily save into dated folders, and the backup
// program as the real process the start-up starts and shutdown closes.
#include "shell/AutoBackup.h"

#include "data/Table.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "shell/BackupProgram.h"
#include "support/DataFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::DataFixture;

namespace {

// A lane whose settings ask for a backup at 17:30 to drive E, folder
// Backups; the program folder names the data folder in brindle.ini.
struct BackupLane {
    DataFixture data;
    QString programDir;
    QString backups;

    explicit BackupLane(const QString& buTime = "17:30:00")
    {
        QStringList leaveOut;
        for (const auto& t : data::schema::catalogue()) {
            const QString name = QString::fromStdString(t.fileName);
            if (!QStringList{"JXCntrl.DBF", "WZGlobal.dbf", "StkCntrl.DBF"}.contains(name))
                leaveOut << name;
        }
        data.create({.leaveOut = leaveOut});
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Dairy"}});
        data.insert("WZGlobal.dbf",
                    {{"COYCODE", 1}, {"BUAUTO", 1}, {"BUDRIVE", "E:\\Backups"}, {"BUTIME", buTime}});
        programDir = data.root() + "/program";
        backups = programDir + "/drives/e/Backups";
        QDir().mkpath(backups);
        platform::IniFile ini(programDir + "/brindle.ini");
        ini.writeString("YWQ", "Path", data.path());
    }

    platform::Paths paths() const { return platform::Paths(programDir, data.path()); }

    QStringList copies() const
    {
        return QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
};

QDateTime at(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

} // namespace

// Regression: a bare drive letter, as the settings form's drive picker
// stores a drive, was taken as a folder named "E" beside the program.
TEST(AutoBackup, BareDriveLetterIsThatDrivesRoot)
{
    BackupLane lane;
    {
        data::Table t;
        t.open(lane.data.path(), "WZGlobal.dbf");
        t.first();
        t.edit();
        t.field("BUDRIVE").setString("E");
        t.post();
    }
    const platform::Paths paths = lane.paths();
    AutoBackup backup(paths);
    EXPECT_EQ(backup.tick(at("2026-03-02T17:30:00")), AutoBackup::Outcome::Saved);
    EXPECT_TRUE(QFileInfo(lane.programDir + "/drives/e/Brindle-2026-03-02").isDir());
}

TEST(AutoBackup, SavesOnceADayFromTheStartTime)
{
    BackupLane lane;
    const platform::Paths paths = lane.paths();
    AutoBackup backup(paths);
    EXPECT_EQ(backup.tick(at("2026-03-02T17:29:59")), AutoBackup::Outcome::NotDue);
    EXPECT_TRUE(lane.copies().isEmpty());
    EXPECT_EQ(backup.tick(at("2026-03-02T17:30:00")), AutoBackup::Outcome::Saved);
    EXPECT_EQ(lane.copies(), QStringList{"Brindle-2026-03-02"});
    EXPECT_TRUE(QFile::exists(lane.backups + "/Brindle-2026-03-02/JXCntrl.DBF"));
    EXPECT_TRUE(QFile::exists(lane.backups + "/Brindle-2026-03-02/StkCntrl.CDX"));
    EXPECT_EQ(backup.tick(at("2026-03-02T21:00:00")), AutoBackup::Outcome::DoneToday);
    // A lane started late in the day still saves that day.
    AutoBackup later(paths);
    EXPECT_EQ(later.tick(at("2026-03-03T23:59:00")), AutoBackup::Outcome::Saved);
    QFile log(lane.programDir + "/" + kBackupLogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("2026-03-02 17:30:00 Saved ")) << lines[0].toStdString();
}

TEST(AutoBackup, KeepsTheNewestCopies)
{
    BackupLane lane;
    const platform::Paths paths = lane.paths();
    AutoBackup backup(paths);
    const QDate first(2026, 3, 1);
    for (int day = 0; day < kKeptCopies + 2; ++day)
        ASSERT_EQ(backup.tick(QDateTime(first.addDays(day), QTime(18, 0))), AutoBackup::Outcome::Saved);
    const QStringList copies = lane.copies();
    ASSERT_EQ(copies.size(), kKeptCopies);
    EXPECT_EQ(copies.first(), AutoBackup::datedFolderName(first.addDays(2)));
    EXPECT_EQ(copies.last(), AutoBackup::datedFolderName(first.addDays(kKeptCopies + 1)));
    EXPECT_TRUE(backup.lastLine().contains("Removed the old copy Brindle-2026-03-02")) << backup.lastLine().toStdString();
}

TEST(AutoBackup, AMissingBackupFolderFailsAndIsTriedAgain)
{
    BackupLane lane;
    QDir(lane.backups).removeRecursively();
    const platform::Paths paths = lane.paths();
    AutoBackup backup(paths);
    EXPECT_EQ(backup.tick(at("2026-03-02T18:00:00")), AutoBackup::Outcome::Failed);
    EXPECT_TRUE(backup.lastLine().contains("Save failed: the backup folder")) << backup.lastLine().toStdString();
    QDir().mkpath(lane.backups);   // the disk is connected
    EXPECT_EQ(backup.tick(at("2026-03-02T18:01:00")), AutoBackup::Outcome::Saved);
}

namespace {

// A backup whose rename of the finished working folder fails (a backup disk
// gone at that moment).
struct FailingRename : AutoBackup {
    using AutoBackup::AutoBackup;
    bool failWorking = true;
    bool renameFolder(const QString& from, const QString& to) override
    {
        if (failWorking && from.endsWith(".saving"))
            return false;
        return AutoBackup::renameFolder(from, to);
    }
};

} // namespace

// Regression: the day's copy was deleted before the new one was renamed into
// place, so a failed rename left the day with no copy at all.
TEST(AutoBackup, ASecondSaveOfTheDayKeepsTheFirstUntilItsReplacementIsInPlace)
{
    BackupLane lane;
    const platform::Paths paths = lane.paths();
    const QString day = lane.backups + "/Brindle-2026-03-02";
    ASSERT_EQ(AutoBackup(paths).saveNow(at("2026-03-02T09:00:00")), AutoBackup::Outcome::Saved);
    // A mark of the first copy, to tell it from a later one.
    QFile mark(day + "/first.txt");
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();

    FailingRename failing(paths);
    EXPECT_EQ(failing.saveNow(at("2026-03-02T12:00:00")), AutoBackup::Outcome::Failed);
    EXPECT_TRUE(failing.lastLine().contains("cannot be named")) << failing.lastLine().toStdString();
    EXPECT_TRUE(QFile::exists(day + "/first.txt")) << "the first copy is kept";
    EXPECT_TRUE(QFile::exists(day + "/JXCntrl.DBF"));
    EXPECT_EQ(lane.copies(), QStringList{"Brindle-2026-03-02"}) << "nothing left aside or half made";

    failing.failWorking = false;
    EXPECT_EQ(failing.saveNow(at("2026-03-02T12:01:00")), AutoBackup::Outcome::Saved);
    EXPECT_FALSE(QFile::exists(day + "/first.txt")) << "replaced by the new copy";
    EXPECT_TRUE(QFile::exists(day + "/JXCntrl.DBF"));
    EXPECT_EQ(lane.copies(), QStringList{"Brindle-2026-03-02"});
}

// A save stopped after the day's copy was moved aside: the next one gives
// it its name back before it saves again.
TEST(AutoBackup, ACopyLeftAsideTakesItsNameBack)
{
    BackupLane lane;
    const platform::Paths paths = lane.paths();
    const QString day = lane.backups + "/Brindle-2026-03-02";
    ASSERT_EQ(AutoBackup(paths).saveNow(at("2026-03-02T09:00:00")), AutoBackup::Outcome::Saved);
    ASSERT_TRUE(QDir().rename(day, day + ".old"));
    FailingRename failing(paths);
    EXPECT_EQ(failing.tick(at("2026-03-02T18:00:00")), AutoBackup::Outcome::Failed);
    EXPECT_TRUE(QFile::exists(day + "/JXCntrl.DBF"));
    EXPECT_EQ(lane.copies(), QStringList{"Brindle-2026-03-02"});
}

// Regression: a link on the backup disk named like an old copy, a working
// folder or a copy set aside had the save empty the folder it pointed at
// (the live data folder, say) and then fail to remove the link.
TEST(AutoBackup, ALinkInTheBackupFolderIsRemovedAsALink)
{
    struct Case {
        const char* link;   // planted in the backup folder
        bool sameDaySecond; // the day already has its copy: saveNow replaces it
    };
    const Case cases[] = {
        {"Brindle-2000-01-01", false},         // the oldest of more copies than are kept
        {"Brindle-2026-03-02.saving", false},  // the working folder of the save
        {"Brindle-2026-03-02.old", false},     // a copy set aside, taking its name back
        {"Brindle-2026-03-02.old", true},      // the aside folder of a second save
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + (c.sameDaySecond ? " (second save)" : ""));
        BackupLane lane;
        const platform::Paths paths = lane.paths();
        const QString outside = lane.data.root() + "/outside";
        ASSERT_TRUE(QDir().mkpath(outside + "/inner"));
        for (const QString& f : {outside + "/keep.txt", outside + "/inner/keep.txt"}) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("live");
        }
        for (int day = 1; day <= kKeptCopies; ++day)
            ASSERT_TRUE(QDir().mkpath(lane.backups + "/" + AutoBackup::datedFolderName(QDate(2026, 2, day))));
        if (c.sameDaySecond)
            ASSERT_EQ(AutoBackup(paths).saveNow(at("2026-03-02T09:00:00")), AutoBackup::Outcome::Saved);
        ASSERT_TRUE(QFile::link(outside, lane.backups + "/" + c.link));

        AutoBackup backup(paths);
        const auto outcome = c.sameDaySecond ? backup.saveNow(at("2026-03-02T18:00:00"))
                                             : backup.tick(at("2026-03-02T18:00:00"));
        EXPECT_EQ(outcome, AutoBackup::Outcome::Saved) << backup.lastLine().toStdString();
        EXPECT_TRUE(QFile::exists(outside + "/keep.txt")) << "nothing outside the backup folder is touched";
        EXPECT_TRUE(QFile::exists(outside + "/inner/keep.txt"));
        const QFileInfo link(lane.backups + "/" + c.link);
        EXPECT_FALSE(link.exists() || link.isSymLink()) << "the link is gone";
        EXPECT_TRUE(QFile::exists(lane.backups + "/Brindle-2026-03-02/JXCntrl.DBF"));
        EXPECT_FALSE(QFileInfo(lane.backups + "/Brindle-2026-03-02").isSymLink());
        QFile log(lane.programDir + "/" + kBackupLogFile);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        if (!c.sameDaySecond && QByteArray(c.link) == "Brindle-2000-01-01")
            EXPECT_TRUE(log.readAll().contains("Removed the link Brindle-2000-01-01"));
    }
}

TEST(AutoBackup, NothingWithoutAValidSetting)
{
    BackupLane lane("later");
    const platform::Paths paths = lane.paths();
    EXPECT_EQ(AutoBackup(paths).tick(at("2026-03-02T18:00:00")), AutoBackup::Outcome::Off);
    EXPECT_TRUE(lane.copies().isEmpty());
}

TEST(BackupProgram, StartedAskedForASaveAndClosed)
{
    BackupLane lane;
    // Installed in the program folder, as the start-up finds it.
    QProcess installer;
    installer.start(BRINDLE_BACKUP_EXE, {"--install", "--program-dir", lane.programDir});
    ASSERT_TRUE(installer.waitForFinished(30000));
    ASSERT_EQ(installer.exitCode(), 0) << installer.readAllStandardError().toStdString();
    const QString exe = lane.programDir + "/" + kBackupProgramFile;
    ASSERT_TRUE(QFileInfo(exe).isExecutable());

    // The program's socket lives in the temporary folder: a private one keeps
    // this test apart from any other backup program or test.
    struct PrivateTemp {
        QByteArray old = qgetenv("TMPDIR");
        explicit PrivateTemp(const QString& dir) { qputenv("TMPDIR", QFile::encodeName(dir)); }
        ~PrivateTemp() { old.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", old); }
    } temp(lane.data.root());

    LocalBackupProgram local;
    ASSERT_FALSE(local.isRunning());
    QProcess program;
    program.setProgram(exe);   // no arguments: its own folder is the program folder
    program.start();
    ASSERT_TRUE(program.waitForStarted(30000));
    ASSERT_TRUE(program.waitForReadyRead(30000));
    EXPECT_EQ(program.readLine().trimmed(), "ready");
    EXPECT_TRUE(local.isRunning());

    QLocalSocket socket;
    socket.connectToServer(kBackupWindowTitle);
    ASSERT_TRUE(socket.waitForConnected(5000));
    const auto request = [&](const QByteArray& line) {
        socket.write(line + "\n");
        socket.waitForBytesWritten(5000);
        while (!socket.canReadLine() && socket.waitForReadyRead(30000)) {
        }
        return QString::fromUtf8(socket.readLine()).trimmed();
    };
    EXPECT_EQ(request("tick 2026-03-02T09:00:00"), "NotDue");
    EXPECT_EQ(request("tick 2026-03-02T17:45:00"), "Saved");
    EXPECT_EQ(request("tick 2026-03-02T17:46:00"), "DoneToday");
    EXPECT_TRUE(request("save").startsWith("Saved "));
    socket.disconnectFromServer();
    EXPECT_TRUE(QFile::exists(lane.backups + "/Brindle-2026-03-02/JXCntrl.DBF"));

    // Shutdown's close request ends it.
    local.requestClose();
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(local.isRunning());
}
