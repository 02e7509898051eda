// The whole-shop copy: save and restore round trips, copies that fail part
// way, and the locks that keep other lanes out.
#include "shell/SystemSave.h"

#include "data/FolderLock.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "shell/Passwords.h"
#include "restore_kill.h"
#include "support/DataFixture.h"
#include "support/FileSizeLimit.h"
#include "support/JournalFrame.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace system_save_test {

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::DataFixture;
using brindle::testing::FileSizeLimit;
using brindle::testing::restoreKilledAfterRename;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every file below folder (relative name -> bytes), but the data folder's
// lock file, which holds nothing.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName() != data::FolderLock::kFileName)
            files[QDir(folder).relativeFilePath(path)] = readAll(path);
    }
    return files;
}

// A shop with rows in a few tables, a memo file, the password key, a
// picture and a layout file.
struct Shop {
    DataFixture data;
    QTemporaryDir elsewhere;

    // The tables of a small shop; the list takes whatever the folder holds.
    static inline const QStringList kTables = {"JXCntrl.DBF", "StkCntrl.DBF", "SalesDet.dbf", "Clients.DBF",
                                               "Seclog.DBF",  "Materials.DBF", "WZStaff.dbf", "Timcode.DBF",
                                               "StkCust.dbf", "Vuxpword.DBF"};

    Shop()
    {
        QStringList leaveOut;
        for (const auto& t : data::schema::catalogue())
            if (!kTables.contains(QString::fromStdString(t.fileName)))
                leaveOut << QString::fromStdString(t.fileName);
        data.create({.leaveOut = leaveOut});
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Dairy"}});
        data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 1041}});
        data.insertSampleRow(*data::schema::findTable("SalesDet.dbf"));
        data.insertSampleRow(*data::schema::findTable("Clients.DBF"));
        data.insert("Seclog.DBF", {{"USERNO", 100}, {"PURPOSE", "Logon"}});
        writeFile(data.path() + "/" + kPasswordKeyFile, QByteArray(32, '\x5a').toHex() + "\n");
        writeFile(data.path() + "/images/logo.png", "picture");
        writeFile(data.path() + "/Receipt80.ini", "[Layout]\n");
    }

    QString folder(const QString& name) const
    {
        const QString p = elsewhere.path() + "/" + name;
        QDir().mkpath(p);
        return p;
    }
};

// The shop's files a save takes: everything but the picture and layout file.
std::map<QString, QByteArray> savedPart(std::map<QString, QByteArray> files)
{
    files.erase("images/logo.png");
    files.erase("Receipt80.ini");
    return files;
}

QStringList differences(const QString& folder)
{
    QStringList out;
    for (const auto& d : data::checkDataFolder(folder))
        out << d.table + ": " + d.text;
    return out;
}

// Runs body in a child process that holds what it opened until the parent
// lets it go; the parent runs check meanwhile.
template <typename Body, typename Check>
void whileAnotherProcess(Body body, Check check)
{
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        char c = 0;
        {
            auto holder = body();
            (void)!write(ready[1], "r", 1);
            (void)!read(done[0], &c, 1);
        }
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    check();
    (void)!write(done[1], "d", 1);
    int status = 0;
    waitpid(pid, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        close(fd);
}

// A shop saved, then trading on: the saved copy and the live files differ
// in several tables.
struct SavedShop : Shop {
    QString backup = folder("Backup");
    std::map<QString, QByteArray> saved;
    std::map<QString, QByteArray> live;
    SavedShop()
    {
        EXPECT_TRUE(saveShop(data.path(), backup).ok());
        saved = snapshot(backup);
        data.insert("StkCntrl.DBF", {{"COYCODE", 2}, {"LASTSLIPNO", 7}});
        data.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Second Shop"}});
        data.insertSampleRow(*data::schema::findTable("SalesDet.dbf"));
        data.insertSampleRow(*data::schema::findTable("Materials.DBF"));
        live = snapshot(data.path());
    }
    // The saved part of the data folder now.
    std::map<QString, QByteArray> tablesNow() const { return savedPart(snapshot(data.path())); }
    // The data folder as it was before any restore.
    void putBackLive()
    {
        QDir(data.path()).removeRecursively();
        for (const auto& [name, bytes] : live)
            writeFile(data.path() + "/" + name, bytes);
    }
};

} // namespace

TEST(SystemSave, TheListIsEveryTableWithItsIndexAndMemoFiles)
{
    Shop shop;
    const auto tables = shopTables(shop.data.path());
    QStringList names, tableNames;
    for (const auto& t : tables) {
        names << t.files;
        tableNames << t.table;
    }
    EXPECT_EQ(tableNames.size(), Shop::kTables.size());
    for (const QString& t : Shop::kTables)
        EXPECT_TRUE(tableNames.contains(t)) << t.toStdString();
    // Tables the old fixed list left out, each with its index, a memo file,
    // and a table without an index.
    for (const char* name : {"StkCntrl.DBF", "StkCntrl.CDX", "Seclog.DBF", "Seclog.CDX", "Clients.DBF",
                             "SalesDet.dbf", "SalesDet.cdx", "SalesDet.fpt", "StkCust.dbf"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    // Every catalogued table counts.
    QTemporaryDir all;
    data::createDataFolder(all.path() + "/d");
    EXPECT_EQ(shopTables(all.path() + "/d").size(), data::schema::catalogue().size());
}

TEST(SystemSave, SaveAndRestoreRoundTripByteForByte)
{
    Shop shop;
    const auto before = snapshot(shop.data.path());
    // The checker finds nothing but the tables this small shop leaves out.
    const QStringList checked = differences(shop.data.path());
    for (const QString& d : checked)
        EXPECT_TRUE(d.contains("missing", Qt::CaseInsensitive)) << d.toStdString();
    const QString backup = shop.folder("Backup");

    const CopyReport saved = saveShop(shop.data.path(), backup);
    ASSERT_TRUE(saved.ok()) << saved.refusal.toStdString() << saved.failed.join("\n").toStdString();
    EXPECT_EQ(snapshot(backup), savedPart(before));
    EXPECT_EQ(differences(backup), checked);

    // A day of trading later, and the key lost.
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 2}, {"LASTSLIPNO", 7}});
    shop.data.insertSampleRow(*data::schema::findTable("SalesDet.dbf"));
    QFile::remove(shop.data.path() + "/" + kPasswordKeyFile);
    writeFile(shop.data.path() + "/images/logo.png", "new picture");

    const RestorePlan plan = planRestore(backup, shop.data.path());
    EXPECT_TRUE(plan.missing.isEmpty()) << plan.missing.join(",").toStdString();
    const CopyReport restored = restoreShop(backup, shop.data.path(), plan);
    ASSERT_TRUE(restored.ok()) << restored.refusal.toStdString() << restored.failed.join("\n").toStdString();

    auto expected = before;
    expected["images/logo.png"] = "new picture";   // files outside the list are left alone
    EXPECT_EQ(snapshot(shop.data.path()), expected);
    EXPECT_EQ(differences(shop.data.path()), checked);
}

TEST(SystemSave, SaveToTheDataFolderOrAMissingFolderIsRefused)
{
    Shop shop;
    EXPECT_EQ(saveShop(shop.data.path(), shop.data.path() + "/../data/").refusal,
              "Cannot archive to same folder as database. Please change folder.");
    EXPECT_FALSE(saveShop(shop.data.path(), shop.elsewhere.path() + "/nowhere").refusal.isEmpty());
    // A folder without tables is no shop to save.
    const QString empty = shop.folder("Empty");
    EXPECT_EQ(saveShop(empty, shop.folder("Backup")).refusal, "The data folder " + empty + " holds no tables.");
}

TEST(SystemSave, ADestinationThatFillsUpFailsAndKeepsTheEarlierSave)
{
    Shop shop;
    // Enough rows to make one table larger than the space left.
    for (int i = 0; i < 40; ++i)
        shop.data.insertSampleRow(*data::schema::findTable("SalesDet.dbf"));
    const QString backup = shop.folder("Backup");
    ASSERT_TRUE(saveShop(shop.data.path(), backup).ok());
    const auto earlier = snapshot(backup);
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 2}, {"LASTSLIPNO", 7}});

    CopyReport r;
    {
        FileSizeLimit full(16 * 1024);
        r = saveShop(shop.data.path(), backup);
    }
    EXPECT_FALSE(r.ok());
    ASSERT_FALSE(r.failed.isEmpty());
    EXPECT_TRUE(r.failed.join("\n").contains("SalesDet", Qt::CaseInsensitive)) << r.failed.join("\n").toStdString();
    EXPECT_TRUE(r.failed.first().contains("cannot be written")) << r.failed.first().toStdString();
    EXPECT_EQ(snapshot(backup), earlier);   // no half-written save, no temporary files
}

TEST(SystemSave, ARestoreThatFailsHalfWayLeavesTheDataAsItWas)
{
    Shop shop;
    const QString backup = shop.folder("Backup");
    ASSERT_TRUE(saveShop(shop.data.path(), backup).ok());
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 2}, {"LASTSLIPNO", 7}});
    const auto live = snapshot(shop.data.path());
    // Something in the way of one file's copy.
    QDir().mkpath(shop.data.path() + "/Materials.DBF.copying/x");

    const CopyReport r = restoreShop(backup, shop.data.path(), planRestore(backup, shop.data.path()));
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(r.failed.size(), 1);
    EXPECT_TRUE(r.failed.first().startsWith("Materials.DBF: it cannot be written")) << r.failed.first().toStdString();
    QDir(shop.data.path() + "/Materials.DBF.copying").removeRecursively();
    EXPECT_EQ(snapshot(shop.data.path()), live);
}

TEST(SystemSave, RestoreIsRefusedWhileAnotherLaneHasATableOpen)
{
    Shop shop;
    const QString backup = shop.folder("Backup");
    ASSERT_TRUE(saveShop(shop.data.path(), backup).ok());
    const auto live = snapshot(shop.data.path());
    const QString dataDir = shop.data.path();
    whileAnotherProcess(
        [&] {
            auto t = std::make_unique<data::Table>();
            t->open(dataDir, "Materials");
            return t;
        },
        [&] {
            const CopyReport r = restoreShop(backup, dataDir, planRestore(backup, dataDir));
            EXPECT_EQ(r.refusal, "The table Materials is open on another lane.  Close Brindle Cash Register on "
                                 "every other lane and try again.");
            EXPECT_EQ(snapshot(dataDir), live);
        });
}

TEST(SystemSave, SaveWaitsForALaneChangingARowAndThenRefuses)
{
    Shop shop;
    const QString backup = shop.folder("Backup");
    const QString dataDir = shop.data.path();
    whileAnotherProcess(
        [&] {
            auto t = std::make_unique<data::Table>();
            t->open(dataDir, "StkCntrl");
            t->first();
            t->edit();   // holds the row's lock until posted
            return t;
        },
        [&] {
            const CopyReport r = saveShop(dataDir, backup, {}, 50);
            EXPECT_EQ(r.refusal, "The table StkCntrl is being changed on another lane.  Try again in a moment.");
            EXPECT_TRUE(QDir(backup).isEmpty());
        });
    // A lane that only has the tables open does not stop a save.
    whileAnotherProcess(
        [&] {
            auto t = std::make_unique<data::Table>();
            t->open(dataDir, "StkCntrl");
            return t;
        },
        [&] { EXPECT_TRUE(saveShop(dataDir, backup, {}, 50).ok()); });
}

TEST(SystemSave, RestorePlanNamesWhatTheSavedCopyLacks)
{
    Shop shop;
    const QString backup = shop.folder("Backup");
    ASSERT_TRUE(saveShop(shop.data.path(), backup).ok());
    QFile::remove(backup + "/WZStaff.dbf");
    QFile::remove(backup + "/WZStaff.cdx");
    QFile::remove(backup + "/StkCntrl.DBF");
    QFile::remove(backup + "/" + kPasswordKeyFile);
    const RestorePlan plan = planRestore(backup, shop.data.path());
    EXPECT_EQ(plan.missing, QStringList({"StkCntrl.DBF", kPasswordKeyFile}));
    EXPECT_EQ(plan.passedOver, QStringList({"WZStaff.dbf: not in the saved copy; left as it is"}));
    EXPECT_TRUE(plan.hasCompany);
    EXPECT_FALSE(planRestore(shop.folder("Empty"), shop.data.path()).hasCompany);
}

TEST(SystemSave, ACompanionTheSavedTableLacksIsRemovedWithTheRestore)
{
    Shop shop;
    const QString backup = shop.folder("Backup");
    ASSERT_TRUE(saveShop(shop.data.path(), backup).ok());
    // The saved Timcode table has no index; the live one's would not match it.
    QFile::remove(backup + "/Timcode.CDX");
    ASSERT_TRUE(QFileInfo::exists(shop.data.path() + "/Timcode.CDX"));
    ASSERT_TRUE(restoreShop(backup, shop.data.path(), planRestore(backup, shop.data.path())).ok());
    EXPECT_FALSE(QFileInfo::exists(shop.data.path() + "/Timcode.CDX"));
}

TEST(SystemSave, ARestoreKilledAfterAnyRenameIsCompletedAtTheNextStart)
{
    SavedShop shop;
    // Each rename of the first table's files, then every fifth to the end.
    for (int killAt = 1;; killAt += killAt < 4 ? 1 : 5) {
        SCOPED_TRACE(killAt);
        shop.putBackLive();
        if (!restoreKilledAfterRename(shop.backup, shop.data.path(), killAt))
            break;   // every rename has been tried
        // Killed part way, with the journal on the disk.
        EXPECT_TRUE(QFileInfo::exists(shop.data.path() + "/" + kCopyJournalFile));

        const InterruptedCopy done = completeInterruptedRestore(shop.data.path());
        EXPECT_EQ(done.outcome, InterruptedCopy::Outcome::Completed) << done.text.toStdString();
        EXPECT_EQ(shop.tablesNow(), shop.saved);
        EXPECT_EQ(snapshot(shop.data.path()).count("images/logo.png"), 1u);
        // Nothing is left to finish.
        EXPECT_EQ(completeInterruptedRestore(shop.data.path()).outcome, InterruptedCopy::Outcome::None);
        ASSERT_LT(killAt, 200);
    }
}

// A restore the build before left part way (its journal plain JSON) is
// completed at the next start; caught: one of this build with a value
// changed on the disk was acted on as it read.
TEST(SystemSave, ACopyJournalOfTheBuildBeforeIsCompletedAndADamagedOneIsRefused)
{
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "of the build before");
        SavedShop shop;
        ASSERT_TRUE(restoreKilledAfterRename(shop.backup, shop.data.path(), 3));
        const QString journal = shop.data.path() + "/" + kCopyJournalFile;
        if (damaged) {
            ASSERT_TRUE(brindle::testing::damageJournal(journal, "\"copied\":true", "\"copied\":null"));
            EXPECT_EQ(completeInterruptedRestore(shop.data.path()).outcome, InterruptedCopy::Outcome::Failed);
            EXPECT_TRUE(QFileInfo::exists(journal));
            continue;
        }
        ASSERT_TRUE(brindle::testing::unframeAsBefore(journal));
        const InterruptedCopy done = completeInterruptedRestore(shop.data.path());
        EXPECT_EQ(done.outcome, InterruptedCopy::Outcome::Completed) << done.text.toStdString();
        EXPECT_EQ(shop.tablesNow(), shop.saved);
        EXPECT_FALSE(QFileInfo::exists(journal));
    }
}

TEST(SystemSave, ARestoreKilledWhoseCopyIsGoneIsUndoneAtTheNextStart)
{
    SavedShop shop;
    ASSERT_TRUE(restoreKilledAfterRename(shop.backup, shop.data.path(), 5));
    // A copy not yet in place is lost before the next start.
    const QStringList waiting = QDir(shop.data.path()).entryList({"*.copying"}, QDir::Files);
    ASSERT_FALSE(waiting.isEmpty());
    QFile::remove(shop.data.path() + "/" + waiting.last());

    const InterruptedCopy done = completeInterruptedRestore(shop.data.path());
    EXPECT_EQ(done.outcome, InterruptedCopy::Outcome::Undone) << done.text.toStdString();
    EXPECT_EQ(snapshot(shop.data.path()), shop.live);
}

TEST(SystemSave, ARestoreLeftPartWayWaitsForTheLaneThatHasATableOpen)
{
    SavedShop shop;
    ASSERT_TRUE(restoreKilledAfterRename(shop.backup, shop.data.path(), 3));
    const auto cut = snapshot(shop.data.path());
    const QString dataDir = shop.data.path();
    whileAnotherProcess(
        [&] {
            auto t = std::make_unique<data::Table>();
            t->open(dataDir, "SalesDet");
            return t;
        },
        [&] {
            const InterruptedCopy r = completeInterruptedRestore(dataDir);
            EXPECT_EQ(r.outcome, InterruptedCopy::Outcome::Failed);
            EXPECT_TRUE(r.text.contains("SalesDet")) << r.text.toStdString();
            EXPECT_EQ(snapshot(dataDir), cut);
        });
    EXPECT_EQ(completeInterruptedRestore(dataDir).outcome, InterruptedCopy::Outcome::Completed);
    EXPECT_EQ(shop.tablesNow(), shop.saved);
}

TEST(SystemSave, ASaveKilledWhileRenamingIsNotRestoredAndTheNextSaveFinishesIt)
{
    SavedShop shop;
    // A second save into the same folder, killed while renaming.
    const pid_t pid = fork();
    if (pid == 0) {
        int renames = 0;
        std::vector<CopyEntry> entries =
            shopCopyEntries(shop.data.path(), shopTables(shop.data.path()), shop.backup);
        copyChecked(shop.backup, entries, {}, [&] {
            if (++renames == 4)
                std::raise(SIGKILL);
        });
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const RestorePlan plan = planRestore(shop.backup, shop.data.path());
    EXPECT_TRUE(plan.unfinished);
    const CopyReport refused = restoreShop(shop.backup, shop.data.path(), plan);
    EXPECT_EQ(refused.refusal, "The saved copy in " + shop.backup
                                   + " was not finished (the save stopped part way), so it cannot be restored.  "
                                     "Choose another copy.");
    EXPECT_EQ(snapshot(shop.data.path()), shop.live);

    ASSERT_TRUE(saveShop(shop.data.path(), shop.backup).ok());
    EXPECT_EQ(snapshot(shop.backup), savedPart(shop.live));
    EXPECT_FALSE(planRestore(shop.backup, shop.data.path()).unfinished);
}

} // namespace system_save_test
